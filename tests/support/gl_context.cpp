// gl_context.cpp: one real SDL window per test process (under Xvfb when there is no display).
#include "support/gl_context.h"

#include "demo/demo.h"
#include "shell/memory.h"
#include "shell/screenshot.h"
#include "shell/win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <GL/gl.h>
#include <SDL.h>

// Tests draw with the same allocator settings as the demo, or frames run many times slower.
static const bool memory_set = (memory_settings(), true);

void gl_window()
{
    static bool open = false;
    if (open) return;
    if (!win.create()) {
        std::fprintf(stderr, "no OpenGL window: %s\n", window_error());
        std::abort();
    }
    std::atexit(SDL_Quit);
    // Runs before SDL_Quit: the rasteriser's threads must be idle when the window goes.
    std::atexit([] { glFinish(); });
    open = true;
}

void gl_context()
{
    static bool set = false;
    if (set) return;
    gl_window();
    view_set_output(640, 480);
    opengl_setup();
    set = true;
}

void gl_demo()
{
    static bool built = false;
    if (built) return;
    gl_context();
    demo_startup();
    built = true;
}

std::vector<unsigned char> gl_pixels()
{
    return read_frame_rgb(640, 480);
}

const unsigned char* pixel_at(const std::vector<unsigned char>& rgb, int x, int y)
{
    return &rgb[((size_t)y * 640 + x) * 3];
}
