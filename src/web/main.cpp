// main.cpp (web): the demo inside a web page. The page owns the clock (the
// music's, or its own where the browser plays no sound), the keys and the
// canvas's size; it asks for frames and this side draws them, exactly as the
// player's loop does: one frame per animation frame at the clock's time.
#include "demo/demo.h"
#include "math/matikka.h"
#include "render/view.h"

#include <GL/gl.h>

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;

int clamp_ms(int ms)
{
    return std::max(0, std::min(ms, DEMO_LAST_MS));
}

}  // namespace

extern "C" {

// Makes the WebGL context on the page's canvas (its drawing buffer width × height)
// and runs start-up. Returns 0, or 1 when the browser gives no WebGL.
EMSCRIPTEN_KEEPALIVE int quenvale_start(int width, int height, int keep_buffer)
{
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
    view_set_output(width, height);
    demo_startup();
    return 0;
}

// The canvas's drawing buffer changed size: the picture fills its largest
// centred 4:3 rectangle, with black bars, drawn natively at that size.
EMSCRIPTEN_KEEPALIVE void quenvale_resize(int width, int height)
{
    view_set_output(std::max(width, 160), std::max(height, 120));
    view_apply();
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
