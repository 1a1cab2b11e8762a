// sanitize_run.cpp: the demo's start-up, frames and shut-down, built against the
// core compiled with AddressSanitizer and UndefinedBehaviorSanitizer. Any finding
// aborts the run; LeakSanitizer checks the heap at exit.
//
//   sanitize_run frames N        start-up, N >= 1 frames across every scene's window in
//                                timeline order (OpenGL errors counted), shut-down
//   sanitize_run music FILE      the music file check on FILE and on damaged copies
#include "demo/demo.h"
#include "shell/sound.h"
#include "shell/win32.h"
#include "support/checked_frame.h"
#include "support/xm_damage.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <cstdlib>
#include <fstream>
#include <iterator>

// Keeps every shared object loaded now mapped until the process ends. The GL
// library unloads its driver at shut-down; whatever the driver's globals still point
// to would then look leaked, since LeakSanitizer no longer sees those globals.
static void pin_loaded_libraries()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

static int run_frames(int per_scene)
{
    if (!win.create()) {
        std::fprintf(stderr, "sanitize_run: no OpenGL window: %s\n", window_error());
        return 1;
    }
    pin_loaded_libraries();
    std::vector<std::string> errors;
    demo_startup();
    for (GLenum e; (e = glGetError()) != GL_NO_ERROR;) errors.push_back("start-up: " + std::to_string(e));
    std::vector<int> times = scene_sample_times(per_scene);
    long draws = 0;
    for (int ms : times) {
        draws += checked_frame(ms, errors);
        SDL_GL_SwapBuffers();
    }
    // Past the last scene: the frames that show only the background.
    for (int ms : {299700, 300000}) {
        draws += checked_frame(ms, errors);
        SDL_GL_SwapBuffers();
    }
    glFinish();
    demo_shutdown();
    SDL_Quit();
    for (const std::string& e : errors) std::fprintf(stderr, "sanitize_run: OpenGL error after %s\n", e.c_str());
    std::printf("sanitize_run: %zu frames, %ld scene draws, %zu OpenGL errors\n", times.size() + 2, draws,
                errors.size());
    return errors.empty() ? 0 : 1;
}

static int run_music(const char* path)
{
    // A folder or a device is refused here, before a stream read would throw.
    struct stat st;
    const char* why = stat(path, &st) != 0 ? std::strerror(errno) : !S_ISREG(st.st_mode) ? "not a regular file" : nullptr;
    if (why) {
        std::fprintf(stderr, "sanitize_run: cannot read %s: %s\n", path, why);
        return 1;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (good.empty()) {
        std::fprintf(stderr, "sanitize_run: cannot read %s\n", path);
        return 1;
    }
    size_t accepted = 0, count = 0;
    for_each_damaged_xm(good, [&](const std::string&, const unsigned char* data, size_t size) {
        accepted += xm_problem(data, size).empty();
        count++;
    });
    std::printf("sanitize_run: %zu damaged files checked, %zu accepted\n", count, accepted);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "frames" && std::atoi(argv[2]) >= 1) return run_frames(std::atoi(argv[2]));
    if (argc == 3 && std::string(argv[1]) == "music") return run_music(argv[2]);
    std::fprintf(stderr, "usage: sanitize_run frames N | music FILE\n");
    return 2;
}
