// renderer.h: who draws the program's OpenGL calls, and the CPU renderer's picture.
//
// The program speaks OpenGL 1.1 through <GL/gl.h> from src/gl/include. Natively
// each call goes through a table that points either at the system's OpenGL (the
// default: a GPU, or Mesa, the reference the layer is checked against) or at our
// layer, which draws with its shader backend in the current context or with its
// CPU backend into a picture of its own, no window or context needed. Chosen
// once, before the first call; the web page always uses the layer.
#pragma once

namespace gl {

// The system's OpenGL draws. The default.
void use_system();
// The layer draws with shaders in the GL context current now.
void use_shaders();
// The layer draws on the CPU into a width × height picture, with `threads`
// threads (0: one per core). Frames are the same bytes for any number. A build
// without threads (WebAssembly without shared memory) draws in the caller.
void use_cpu(int width, int height, int threads = 0);
// Whether the CPU backend draws.
bool using_cpu();
// The threads that draw for the CPU backend (the caller among them): 0 when it
// does not draw.
int cpu_threads();
// The CPU picture's size changes (the window's did): cleared to black.
void cpu_resize(int width, int height);
// The CPU picture, complete up to the last glFinish or glReadPixels: RGBA, rows
// bottom first, cpu_width() × cpu_height() × 4 bytes.
const unsigned char* cpu_picture();
int cpu_width();
int cpu_height();

// The end of a frame, without waiting for it: everything drawn so far goes to
// the drawing threads, which then hand the finished picture, band by band, to
// rows(context, picture, width, height, y0, y1) (rows [y0, y1), on one of those
// threads; `rows` may be null). The caller goes on with the next frame's work
// meanwhile, whose drawing waits for the bands it changes. Returns the frame's
// ticket for cpu_frame_wait.
using CpuRows = void (*)(void* context, const unsigned char* picture, int width, int height, int y0, int y1);
unsigned long cpu_frame_end(CpuRows rows, void* context);
// Waits until the frame with this ticket is drawn and handed over.
void cpu_frame_wait(unsigned long ticket);

}   // namespace gl
