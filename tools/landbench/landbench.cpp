// landbench: frame cost and frame identity over a stretch of the timeline.
//   landbench time [--from MS] [--to MS] [--step MS] [--repeat R]
//     each frame drawn R times in a row; prints per frame the median process CPU ms
//     (all threads, the rasteriser's included), main-thread CPU ms and wall ms, then
//     median and p95 of each: CPU time stays comparable on a busy machine.
//   landbench hash [--from MS] [--to MS] [--step MS]
//     prints per frame a hash of its colour and depth buffers, frames drawn in order
//     as a run would; two builds that print the same lines draw the same pictures.
#include "demo/demo.h"
#include "shell/memory.h"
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

// FNV-1a, 64 bits.
static unsigned long long fnv(const unsigned char* p, size_t n, unsigned long long h = 1469598103934665603ull)
{
    for (size_t i = 0; i < n; i++) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

int main(int argc, char** argv)
{
    memory_settings();
    if (argc < 2 || (std::strcmp(argv[1], "time") && std::strcmp(argv[1], "hash"))) {
        std::fprintf(stderr, "usage: landbench time|hash [--from MS] [--to MS] [--step MS] [--repeat R]\n");
        return 2;
    }
    const bool hashing = !std::strcmp(argv[1], "hash");
    int from = 190000, to = 240000, step = 100, repeat = 3;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--from")) from = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--to")) to = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--step")) step = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--repeat")) repeat = std::max(1, std::atoi(argv[i + 1]));
    }
    if (!win.create()) {
        std::fprintf(stderr, "landbench: no window: %s\n", window_error());
        return 1;
    }
    std::atexit(SDL_Quit);
    demo_startup();
    glFinish();
    if (from > 0) demo_seek(from);

    const int W = OPENGL_XRES, H = OPENGL_YRES;
    std::vector<unsigned char> rgb(W * H * 3);
    std::vector<unsigned> depth(W * H);
    std::vector<double> cpu, own, wall, submit;
    for (int ms = from; ms <= to; ms += step) {
        if (hashing) {
            demo_frame(ms);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
            glReadPixels(0, 0, W, H, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depth.data());
            unsigned long long h = fnv(rgb.data(), rgb.size());
            std::printf("%d %016llx %016llx\n", ms, h, fnv((const unsigned char*)depth.data(), depth.size() * 4));
            SDL_GL_SwapBuffers();
        } else {
            std::vector<double> c, o, w, sub;
            for (int r = 0; r < repeat; r++) {
                double c0 = clock_ms(CLOCK_PROCESS_CPUTIME_ID), w0 = clock_ms(CLOCK_MONOTONIC);
                double o0 = clock_ms(CLOCK_THREAD_CPUTIME_ID);
                demo_frame(ms);
                sub.push_back(clock_ms(CLOCK_MONOTONIC) - w0);
                SDL_GL_SwapBuffers();
                glFinish();
                c.push_back(clock_ms(CLOCK_PROCESS_CPUTIME_ID) - c0);
                o.push_back(clock_ms(CLOCK_THREAD_CPUTIME_ID) - o0);
                w.push_back(clock_ms(CLOCK_MONOTONIC) - w0);
            }
            cpu.push_back(percentile(c, 0.5));
            own.push_back(percentile(o, 0.5));
            wall.push_back(percentile(w, 0.5));
            submit.push_back(percentile(sub, 0.5));
            std::printf("%d %.2f %.2f %.2f %.2f\n", ms, cpu.back(), own.back(), wall.back(), submit.back());
        }
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }
    if (!hashing)
        std::printf("cpu median %.2f p95 %.2f; main median %.2f p95 %.2f; wall median %.2f p95 %.2f; "
                    "submitted after median %.2f p95 %.2f\n",
                    percentile(cpu, 0.5), percentile(cpu, 0.95), percentile(own, 0.5), percentile(own, 0.95),
                    percentile(wall, 0.5), percentile(wall, 0.95), percentile(submit, 0.5), percentile(submit, 0.95));
    demo_shutdown();
    return 0;
}
