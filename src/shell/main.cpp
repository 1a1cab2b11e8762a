// main.cpp: the program: options, the window, then the player loop, a single frame or a capture.
#include "shell/main.h"

#include "demo/demo.h"
#include "shell/capture.h"
#include "shell/options.h"
#include "shell/screenshot.h"
#include "shell/sound.h"
#include "shell/stop.h"
#include "shell/win32.h"

#include <SDL.h>

#include <cstdio>
#include <string>

unsigned char musicflag = 1;

// Runs the frame loop in real time from start_ms until quit or the end of the run.
static void play_loop(int start_ms)
{
    bool quit = false;
    Uint32 t0 = SDL_GetTicks() - (Uint32)start_ms;
    while (!quit && !demo_stop_signal()) {
        SDL_Event event;
        if (SDL_PollEvent(&event)) {
            if ((event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) || event.type == SDL_QUIT)
                quit = true;
        }
        demo_frame((int)(SDL_GetTicks() - t0));
        SDL_GL_SwapBuffers();
        if (originalaika > DEMO_LAST_MS) quit = true;
    }
}

int SDL_main(int argc, char** argv)
{
    demo_memory_settings();

    Options opt;
    std::string error;
    if (!parse_options(argc, argv, opt, error)) {
        std::fprintf(stderr, "quenvale: %s (try --help)\n", error.c_str());
        return 2;
    }
    if (opt.help) {
        std::fputs(options_help(), stdout);
        return 0;
    }
    CaptureSettings capture;
    if (!opt.capture.empty()) {
        capture.path = opt.capture;
        capture.fps = opt.fps;
        capture.start = opt.start;
        capture.end = opt.end >= 0 ? opt.end : DEMO_LENGTH_MS;
        if (!capture_check(capture, error)) {
            std::fprintf(stderr, "quenvale: %s\n", error.c_str());
            return 1;
        }
    }
    // Single frames and captures take no live audio; a capture renders the music itself.
    if (opt.no_music || opt.frame >= 0 || !opt.capture.empty()) musicflag = 0;

    Sound sound;
    if (!win.create(false)) {
        std::fprintf(stderr, "quenvale: cannot open a 640x480 OpenGL window: %s\n", window_error());
        return 1;
    }
    stop_signals_install();
    if (musicflag == 1) sound.init();
    std::atexit(SDL_Quit);
    demo_startup();

    if (opt.frame >= 0) {
        demo_seek(opt.frame);
        demo_frame(opt.frame);
        int status = 0;
        if (!write_frame_png(opt.out.c_str(), error)) {
            std::fprintf(stderr, "quenvale: %s: %s\n", opt.out.c_str(), error.c_str());
            status = 1;
        }
        demo_shutdown();
        return status;
    }

    if (!opt.capture.empty()) {
        int status = capture_run(capture);
        demo_shutdown();
        return status;
    }

    demo_memory_warmup();
    if (opt.start > 0) demo_seek(opt.start);
    if (musicflag == 1) sound.play(opt.start);
    play_loop(opt.start);

    demo_shutdown();
    if (musicflag == 1) sound.release();
    return demo_stop_signal() ? 128 + demo_stop_signal() : 0;
}
