// main.cpp (web): the demo inside a web page. The page owns the clock (the
// music's, or its own where the browser plays no sound), the keys and the
// canvas's size; it asks for frames and this side draws them, exactly as the
// player's loop does: one frame per animation frame at the clock's time.
//
// Two renderers, chosen by the page before start-up: WebGL, or our CPU
// rasteriser on the page's one thread, whose picture the page puts on a 2D
// canvas after each frame (quenvale_picture).
#include "demo/demo.h"
#include "gl/cpu_raster.h"
#include "gl/renderer.h"
#include "math/matikka.h"
#include "render/view.h"

#include <GL/gl.h>

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
std::vector<unsigned char> picture;   // the CPU renderer's picture, rows top first, as a canvas holds them

int clamp_ms(int ms)
{
    return std::max(0, std::min(ms, DEMO_LAST_MS));
}

}  // namespace

extern "C" {

// Runs start-up for a width × height picture, drawn with WebGL on the page's
// canvas (cpu = 0) or by the CPU renderer (cpu = 1). Returns 0, or 1 when WebGL
// was asked for and the browser gives none.
EMSCRIPTEN_KEEPALIVE int quenvale_start(int width, int height, int keep_buffer, int cpu)
{
    if (cpu) {
        gl::use_cpu(width, height);
    } else {
        EmscriptenWebGLContextAttributes attributes;
        emscripten_webgl_init_context_attributes(&attributes);
        attributes.alpha = false;
        attributes.depth = true;
        attributes.stencil = false;
        attributes.antialias = false;       // the picture is drawn as the software rasteriser draws it
        attributes.premultipliedAlpha = false;
        attributes.preserveDrawingBuffer = keep_buffer != 0;   // a still stays readable after it is shown
        attributes.majorVersion = 1;
        attributes.minorVersion = 0;
        context = emscripten_webgl_create_context("#picture", &attributes);
        if (context <= 0) {
            std::fprintf(stderr, "quenvale: this browser gives no WebGL (%d)\n", (int)context);
            return 1;
        }
        emscripten_webgl_make_context_current(context);
    }
    view_set_output(width, height);
    demo_startup();
    return 0;
}

// The canvas's drawing buffer changed size: the picture fills its largest
// centred 4:3 rectangle, with black bars, drawn natively at that size.
EMSCRIPTEN_KEEPALIVE void quenvale_resize(int width, int height)
{
    width = std::max(width, 160);
    height = std::max(height, 120);
    if (gl::using_cpu()) gl::cpu_resize(width, height);
    view_set_output(width, height);
    view_apply();
}

// The CPU renderer's picture as a canvas's ImageData holds it: width × height
// RGBA, rows top first, complete up to the last frame or still. Valid until the
// next call or resize.
EMSCRIPTEN_KEEPALIVE const unsigned char* quenvale_picture()
{
    const int w = gl::cpu_width(), h = gl::cpu_height();
    const unsigned char* bottom_first = gl::cpu_picture();
    const size_t row = (size_t)w * 4;
    picture.resize(row * h);
    for (int y = 0; y < h; y++) std::memcpy(&picture[(size_t)y * row], bottom_first + (size_t)(h - 1 - y) * row, row);
    return picture.data();
}

// Draws the frame at ms, the next of a run. The flush sends the layer's last
// batch before the browser shows the canvas, as a swap would.
EMSCRIPTEN_KEEPALIVE void quenvale_frame(int ms)
{
    demo_frame(clamp_ms(ms));
    glFlush();
}

// The clock jumped to ms: brings the carried state to what a run has there.
// The next frame drawn should be at ms.
EMSCRIPTEN_KEEPALIVE void quenvale_seek(int ms)
{
    demo_seek(clamp_ms(ms), SEEK_QUICK_FRAMES);
}

// Draws the frame at ms exactly as a run from the start at 60 frames a second
// shows it (a single frame, a shot).
EMSCRIPTEN_KEEPALIVE void quenvale_still(int ms)
{
    ms = clamp_ms(ms);
    demo_seek(ms);
    demo_frame(ms);
    glFinish();
}

// Works out one more seek snapshot ahead of need, for idle time while paused;
// false once all are known. Changes the carried state: seek before drawing again.
EMSCRIPTEN_KEEPALIVE int quenvale_prepare()
{
    return demo_prepare_seek() ? 1 : 0;
}

// Back to the state start-up left, for a run that starts again from 0.
EMSCRIPTEN_KEEPALIVE void quenvale_rewind()
{
    demo_rewind();
}

// Draws with the CPU rasteriser's plain path (1) or its SIMD one (0), for
// measurements: both give the same bytes. Returns whether SIMD is used now (0
// always in the program built without it).
EMSCRIPTEN_KEEPALIVE int quenvale_plain(int plain)
{
    gl::cpu_raster_force_plain(plain != 0);
    return gl::cpu_raster_simd() ? 1 : 0;
}

// The random generator's state, which start-up's builds leave at a known value.
EMSCRIPTEN_KEEPALIVE unsigned int quenvale_seed()
{
    return SEED;
}

// The keys' steps, from the timeline.
EMSCRIPTEN_KEEPALIVE int quenvale_frame_before(int ms) { return frame_time_before(ms); }
EMSCRIPTEN_KEEPALIVE int quenvale_frame_after(int ms) { return frame_time_after(ms); }
EMSCRIPTEN_KEEPALIVE int quenvale_scene_before(int ms) { return scene_start_before(ms); }
EMSCRIPTEN_KEEPALIVE int quenvale_scene_after(int ms) { return scene_start_after(ms); }
EMSCRIPTEN_KEEPALIVE int quenvale_last_ms() { return DEMO_LAST_MS; }
EMSCRIPTEN_KEEPALIVE int quenvale_seek_step() { return SEEK_STEP_MS; }
EMSCRIPTEN_KEEPALIVE int quenvale_seek_jump() { return SEEK_JUMP_MS; }

// The scenes the frame at ms draws with their progress, one "name t" per line,
// for the overlay.
EMSCRIPTEN_KEEPALIVE const char* quenvale_scenes(int ms)
{
    static std::string text;
    ActiveScene active[SCENE_COUNT];
    int n = timeline_at(clamp_ms(ms), active);
    text.clear();
    for (int i = 0; i < n; i++) {
        char line[64];
        std::snprintf(line, sizeof line, "%s %.3f\n", timeline[active[i].index].name, active[i].t);
        text += line;
    }
    return text.c_str();
}

}  // extern "C"

// The page calls in once the module is ready; nothing runs until then.
int main()
{
    return 0;
}
