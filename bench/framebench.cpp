// framebench: times the start-up and every frame of the whole timeline, scene by scene.
//
// Opens the real window, runs the start-up, then draws the timeline in order at
// 30 frames per second of demo time (so carried state evolves as in a run), each
// frame shown as the player shows it: swapped and finished with glFinish, or with
// the CPU renderer finished while the next is worked out. Prints per scene, over the frames whose
// time lies in its window: frames, median, p95 and max ms per frame; then the empty
// frame (clear and swap) as the floor, the start-up time (and each step's share)
// and the peak memory.
//
//   --size WxH   draws natively at that size (default 640x480)
//   --scaled     with --size: draws 640x480 and scales it to the window, as the
//                player does on a software renderer
//   --list       also prints every frame's time and milliseconds, to find a hitch
//   --seeks N    instead of the timeline: N seeks between times spread over the
//                run, each until its picture is shown; first with the seek
//                snapshots worked out as the seeks need them, then with all known
//   --renderer cpu|gl  our CPU renderer, its picture copied to a plain window as
//                the player shows it, or the system's OpenGL (the default)
//   --threads N  the CPU renderer's drawing threads (default: one per core)
//   --headless   with --renderer cpu: no window; frames are drawn and not shown
#include "demo/demo.h"
#include "gl/renderer.h"
#include "shell/memory.h"
#include "shell/present.h"
#include "shell/win32.h"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

static double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

static double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = (size_t)std::min<double>(v.size() - 1, std::ceil(p * v.size()) - 1);
    return v[i];
}

struct Step {
    const char* name;
    double ms;
};
static std::vector<Step> startup_steps;
static void record_step(const char* name, double ms)
{
    startup_steps.push_back({name, ms});
}

int main(int argc, char** argv)
{
    memory_settings();

    int fps = 30;
    int from = 0, to = DEMO_LENGTH_MS;
    WindowMode mode;
    bool scaled = false;
    bool list = false;
    int seeks = 0;
    bool cpu = false, headless = false;
    int threads = 0;
    for (int i = 1; i < argc; i++) {
        const char* next = i + 1 < argc ? argv[i + 1] : "";
        if (!std::strcmp(argv[i], "--scaled")) {
            scaled = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--headless")) {
            headless = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--list")) {
            list = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--fps")) fps = std::max(1, std::atoi(next));
        else if (!std::strcmp(argv[i], "--from")) from = std::atoi(next);
        else if (!std::strcmp(argv[i], "--to")) to = std::atoi(next);
        else if (!std::strcmp(argv[i], "--seeks")) seeks = std::max(1, std::atoi(next));
        else if (!std::strcmp(argv[i], "--renderer")) cpu = !std::strcmp(next, "cpu");
        else if (!std::strcmp(argv[i], "--threads")) threads = std::max(1, std::atoi(next));
        else if (!std::strcmp(argv[i], "--size") && std::sscanf(next, "%dx%d", &mode.width, &mode.height) != 2) {
            std::fprintf(stderr, "framebench: --size WxH, for example 1280x960\n");
            return 2;
        }
        i++;
    }

    mode.cpu = cpu;
    if (headless && !cpu) {
        std::fprintf(stderr, "framebench: --headless needs --renderer cpu\n");
        return 2;
    }
    if (!headless && !win.create(mode)) {
        std::fprintf(stderr, "framebench: cannot open a %dx%d window: %s\n", mode.width, mode.height, window_error());
        return 1;
    }
    std::atexit(SDL_Quit);
    Presenter presenter;
    if (cpu) {
        gl::use_cpu(mode.width, mode.height, threads);
        view_set_output(mode.width, mode.height);
    } else if (scaled) {
        presenter.configure(win.width(), win.height(), false);
        if (!presenter.scaled()) std::fprintf(stderr, "framebench: not scaled: the renderer draws on a GPU or the window is 640x480\n");
    } else {
        view_set_output(win.width(), win.height());
    }
    std::printf("%dx%d %s, picture drawn at %dx%d by %s\n", mode.width, mode.height, headless ? "picture, no window" : "window",
                OPENGL_XRES, OPENGL_YRES, (const char*)glGetString(GL_RENDERER));

    // Shows a drawn frame as the player does. The system's OpenGL swaps and
    // finishes each; the CPU renderer's frame is finished and copied out while
    // the next is worked out, and shown when that one is handed over (headless:
    // handed over alone, as a capture's).
    unsigned long last_frame = 0;
    auto show = [&] {
        if (cpu && headless) {
            unsigned long ticket = gl::cpu_frame_end(nullptr, nullptr);
            gl::cpu_frame_wait(last_frame);
            last_frame = ticket;
        } else if (cpu) {
            presenter.show();
        } else {
            if (scaled)
                presenter.show();
            else
                SDL_GL_SwapBuffers();
            glFinish();
        }
    };

    double t0 = now_ms();
    demo_startup(record_step);
    glFinish();
    double startup = now_ms() - t0;

    if (seeks > 0) {
        // The same pseudo-random times for every run: forwards and backwards, near and far.
        unsigned x = 12345;
        auto next_time = [&x] {
            x = x * 1103515245u + 12345u;
            return (int)((x >> 8) % (unsigned)DEMO_LAST_MS);
        };
        for (int pass = 0; pass < 2; pass++) {
            std::vector<double> times;
            for (int i = 0; i < seeks; i++) {
                int ms = next_time();
                double s0 = now_ms();
                demo_seek(ms, SEEK_QUICK_FRAMES);   // as the player seeks
                demo_frame(ms);
                show();
                times.push_back(now_ms() - s0);
            }
            std::printf("%s: %d seeks, median %.0f ms, p95 %.0f ms, max %.0f ms\n",
                        pass ? "all snapshots known" : "snapshots as needed", seeks, percentile(times, 0.5),
                        percentile(times, 0.95), *std::max_element(times.begin(), times.end()));
            while (demo_prepare_seek()) {
            }
        }
        demo_shutdown();
        return 0;
    }

    std::vector<std::vector<double>> per_scene(SCENE_COUNT);
    // As the player does; its opening gives the warm-up 17 s, which this loop
    // would draw in half a second, so it waits for the warm-up instead.
    if (!cpu) {
        memory_warmup();
        memory_warmup_wait();
    }
    if (from > 0) demo_seek(from);
    for (long k = 0;; k++) {
        int ms = from + (int)(k * 1000 / fps);
        if (ms > to) break;
        double f0 = now_ms();
        demo_frame(ms);
        show();
        double dt = now_ms() - f0;
        if (list) std::printf("frame %d %.2f\n", ms, dt);
        ActiveScene active[SCENE_COUNT];
        int n = timeline_at(ms, active);
        for (int i = 0; i < n; i++) per_scene[active[i].index].push_back(dt);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }

    // The floor: a frame that only clears and swaps.
    std::vector<double> empty;
    for (int i = 0; i < 60; i++) {
        double f0 = now_ms();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        show();
        empty.push_back(now_ms() - f0);
    }
    double floor = percentile(empty, 0.5);

    std::printf("%-10s %7s %9s %9s %9s\n", "scene", "frames", "median", "p95", "max");
    double worst = -1;
    std::string worst_name = "-";
    for (int i = 0; i < SCENE_COUNT; i++) {
        const std::vector<double>& v = per_scene[i];
        if (v.empty()) continue;
        double p95 = percentile(v, 0.95);
        std::printf("%-10s %7zu %9.2f %9.2f %9.2f\n", timeline[i].name, v.size(), percentile(v, 0.5), p95,
                    *std::max_element(v.begin(), v.end()));
        if (p95 > worst) {
            worst = p95;
            worst_name = timeline[i].name;
        }
    }
    std::printf("%-10s %7zu %9.2f %9.2f %9.2f\n", "(empty)", empty.size(), floor, percentile(empty, 0.95),
                *std::max_element(empty.begin(), empty.end()));
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    std::printf("startup %.1f ms; peak memory %.1f MiB\n", startup, ru.ru_maxrss / 1024.0);
    std::sort(startup_steps.begin(), startup_steps.end(), [](const Step& a, const Step& b) { return a.ms > b.ms; });
    std::printf("startup steps (the scene builds run beside the uploads):");
    for (const Step& s : startup_steps) std::printf(" %s %.1f", s.name, s.ms);
    std::printf("\n");
    std::printf("worst p95: %.1f ms (%s); budget 16.7 ms; floor %.1f ms; startup %.0f ms\n", worst, worst_name.c_str(),
                floor, startup);

    demo_shutdown();
    return 0;
}
