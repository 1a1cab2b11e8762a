// shorebench: per-scene frame cost measured as process CPU time (all threads, the
// rasteriser's included) beside wall time, so busy machines still give comparable
// figures. Usage: shorebench [--fps N] [--from MS] [--to MS] [--repeat R] [--trace 1]
// Each frame is drawn R times in a row (state carries as in a run); CPU times keep the
// median, wall time the minimum (the run least disturbed by other load);
// --trace 1 prints every frame's time, process CPU ms, main-thread CPU ms and wall ms.
#include "shell/main.h"
#include "shell/win32.h"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

static double clock_ms(clockid_t id)
{
    timespec ts;
    clock_gettime(id, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = (size_t)std::min<double>(v.size() - 1, std::ceil(p * v.size()) - 1);
    return v[i];
}

int main(int argc, char** argv)
{
    demo_memory_settings();
    int fps = 10, from = 239000, to = DEMO_LENGTH_MS, repeat = 3, trace = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--fps")) fps = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--from")) from = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--to")) to = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--repeat")) repeat = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--trace")) trace = std::atoi(argv[i + 1]);
    }
    if (!win.create(false)) {
        std::fprintf(stderr, "shorebench: no window: %s\n", window_error());
        return 1;
    }
    std::atexit(SDL_Quit);
    demo_startup();
    glFinish();
    if (from > 0) demo_seek(from);

    std::vector<std::vector<double>> cpu(SCENE_COUNT), wall(SCENE_COUNT), own(SCENE_COUNT);
    for (long k = 0;; k++) {
        int ms = from + (int)(k * 1000 / fps);
        if (ms > to) break;
        std::vector<double> c, w, o;
        for (int r = 0; r < repeat; r++) {
            double c0 = clock_ms(CLOCK_PROCESS_CPUTIME_ID), w0 = clock_ms(CLOCK_MONOTONIC);
            double o0 = clock_ms(CLOCK_THREAD_CPUTIME_ID);
            demo_frame(ms);
            SDL_GL_SwapBuffers();
            glFinish();
            c.push_back(clock_ms(CLOCK_PROCESS_CPUTIME_ID) - c0);
            w.push_back(clock_ms(CLOCK_MONOTONIC) - w0);
            o.push_back(clock_ms(CLOCK_THREAD_CPUTIME_ID) - o0);
        }
        if (trace) std::printf("%d %.2f %.2f %.2f\n", ms, percentile(c, 0.5), percentile(o, 0.5), percentile(w, 0.5));
        ActiveScene active[SCENE_COUNT];
        int n = timeline_at(ms, active);
        for (int i = 0; i < n; i++) {
            cpu[active[i].index].push_back(percentile(c, 0.5));
            wall[active[i].index].push_back(*std::min_element(w.begin(), w.end()));   // least disturbed by other load
            own[active[i].index].push_back(percentile(o, 0.5));
        }
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }
    std::printf("%-10s %6s %9s %9s %9s %9s %9s %9s %9s\n", "scene", "frames", "cpu med", "cpu p95", "cpu max",
                "main med", "main p95", "wmin med", "wmin p95");
    for (int i = 0; i < SCENE_COUNT; i++) {
        if (cpu[i].empty()) continue;
        std::printf("%-10s %6zu %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f\n", timeline[i].name, cpu[i].size(),
                    percentile(cpu[i], 0.5), percentile(cpu[i], 0.95), percentile(cpu[i], 1.0),
                    percentile(own[i], 0.5), percentile(own[i], 0.95), percentile(wall[i], 0.5),
                    percentile(wall[i], 0.95));
    }
    demo_shutdown();
    return 0;
}
