// main.cpp: the program: options, the window, then the player loop, a single frame or a capture.
#include "shell/main.h"

#include "demo/demo.h"
#include "gl/renderer.h"
#include "shell/build_info.h"
#include "shell/capture.h"
#include "shell/options.h"
#include "shell/output_file.h"
#include "shell/memory.h"
#include "shell/player.h"
#include "shell/present.h"
#include "shell/screenshot.h"
#include "shell/sound.h"
#include "shell/stop.h"
#include "shell/win32.h"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

unsigned char musicflag = 1;

// Whether an X display is there to open a window on.
static bool display_present()
{
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

int SDL_main(int argc, char** argv)
{
    memory_settings();

    Options opt;
    std::string error;
    if (!parse_options(argc, argv, opt, error)) {
        std::fprintf(stderr, "quenvale: %s (try --help)\n", error.c_str());
        return 2;
    }
    if (opt.help) {
        std::fputs(options_help().c_str(), stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("quenvale %s\n", QUENVALE_VERSION);
        return 0;
    }
    // From here on a stop signal is seen by the loops, which clean up after themselves.
    stop_signals_install();
    music_choose(opt.music);
    // Captures and single frames are drawn at --size; the player's window takes
    // --size too, or the whole screen, and the presenter decides.
    view_set_output(opt.width, opt.height);
    CaptureSettings capture;
    if (!opt.capture.empty() || !opt.join.empty()) {
        capture.path = opt.join.empty() ? opt.capture : opt.join;
        capture.fps = opt.fps;
        capture.start = opt.start;
        capture.end = opt.end >= 0 ? opt.end : DEMO_LENGTH_MS;
        capture.chunk = opt.chunk;
        capture.chunks = opt.chunks;
        capture.silent = opt.no_music;
        if (!capture_check(capture, error)) {
            std::fprintf(stderr, "quenvale: %s\n", error.c_str());
            return 1;
        }
    }
    if (opt.frame >= 0 && !output_check(opt.out, beside(opt.out, ".partial"), error)) {
        std::fprintf(stderr, "quenvale: %s\n", error.c_str());
        return 1;
    }
    // Without a display only our CPU renderer can draw.
    std::string renderer = opt.renderer;
    if (renderer.empty() && !display_present()) renderer = "cpu";
    // Joining and sharing a capture out among worker processes need no window.
    if (!opt.join.empty()) {
        int status = capture_join(capture, opt.parts);
        if (status != 0) capture_unmake_folders(capture);
        return status;
    }
    int jobs = opt.jobs ? opt.jobs : (int)std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    if (!opt.capture.empty() && !opt.chunk && jobs > 1) {
        std::vector<std::string> worker_args = {"--size", std::to_string(opt.width) + "x" + std::to_string(opt.height)};
        if (!renderer.empty()) worker_args.insert(worker_args.end(), {"--renderer", renderer});
        // The CPU renderer's threads share the cores among the workers.
        if (renderer == "cpu")
            worker_args.insert(worker_args.end(), {"--threads", std::to_string(opt.threads ? opt.threads : 1)});
        int status = capture_parallel(capture, jobs, worker_args);
        if (status != 0) capture_unmake_folders(capture);
        return status;
    }
    // Single frames and captures take no live audio; a capture renders the music itself.
    const bool offline = opt.frame >= 0 || !opt.capture.empty();
    if (opt.no_music || offline) musicflag = 0;

    Sound sound;
    if (renderer == "cpu" && offline) {
        // Single frames and captures on the CPU need no window at all.
        gl::use_cpu(opt.width, opt.height, opt.threads);
    } else {
        WindowMode mode;
        mode.width = opt.width;
        mode.height = opt.height;
        mode.fullscreen = opt.fullscreen;
        mode.vsync = opt.vsync;
        mode.cpu = renderer == "cpu";
        mode.untitled = renderer.empty();
        if (!win.create(mode)) {
            std::fprintf(stderr, "quenvale: cannot open a %dx%d %swindow: %s\n", opt.width, opt.height,
                         mode.cpu ? "" : "OpenGL ", window_error());
            capture_unmake_folders(capture);
            return 1;
        }
        if (renderer.empty()) {
            // OpenGL on a GPU; our renderer where the system's draws on the CPU too.
            renderer = software_renderer() ? "cpu" : "gl";
            if (renderer == "cpu" && !offline && !win.become_cpu()) {
                std::fprintf(stderr, "quenvale: cannot open a %dx%d window: %s\n", opt.width, opt.height, window_error());
                return 1;
            }
            win.titled();
        }
        if (renderer == "cpu") {
            gl::use_cpu(offline ? opt.width : win.width(), offline ? opt.height : win.height(), opt.threads);
        } else {
            GLint largest[2] = {0, 0};
            glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largest);
            if (win.width() > largest[0] || win.height() > largest[1]) {
                std::fprintf(stderr, "quenvale: --size: %dx%d is larger than this OpenGL allows (%dx%d)\n", win.width(),
                             win.height(), largest[0], largest[1]);
                capture_unmake_folders(capture);
                return 2;
            }
        }
    }
    stop_signals_install();
    if (musicflag == 1) sound.init();
    std::atexit(SDL_Quit);
    demo_startup();

    if (opt.frame >= 0) {
        demo_seek(opt.frame);
        demo_frame(opt.frame);
        int status = 0;
        if (demo_stop_signal()) {
            status = 128 + demo_stop_signal();
        } else if (!write_frame_png(opt.out.c_str(), error)) {
            std::fprintf(stderr, "quenvale: %s: %s\n", opt.out.c_str(), error.c_str());
            status = 1;
        }
        demo_shutdown();
        return status;
    }

    if (!opt.capture.empty()) {
        int status = capture_run(capture);
        if (status != 0) capture_unmake_folders(capture);
        demo_shutdown();
        return status;
    }

    // The warm-up covers the fresh pages of the system renderer's frames; ours
    // reuses its buffers from the first frame.
    if (!gl::using_cpu()) memory_warmup();
    if (opt.start > 0) demo_seek(opt.start);
    play(opt, sound);

    memory_warmup_stop();
    demo_shutdown();
    if (musicflag == 1) sound.release();
    return demo_stop_signal() ? 128 + demo_stop_signal() : 0;
}
