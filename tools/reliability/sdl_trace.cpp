// sdl_trace.cpp: a preload library for the end-to-end tests. It passes the
// calls below through to SDL and appends one line per call to the file named by
// QUENVALE_TRACE: the call's name and CLOCK_MONOTONIC in nanoseconds, taken when
// the call returns. Frames show as "swap" (an OpenGL window's swap, or the
// update of the plain window the CPU renderer shows its picture in: a flip, or
// its changed rows, none when nothing changed), the audio device as "audio_open" and
// "audio_close", so a test sees how many frames ran after it sent an event and
// whether the device was released before the process ended.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

static int trace_fd()
{
    static int fd = -2;
    if (fd == -2) {
        const char* path = std::getenv("QUENVALE_TRACE");
        fd = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    return fd;
}

// One write per line: lines stay whole even when the audio thread is running.
static void note(const char* what)
{
    int fd = trace_fd();
    if (fd < 0) return;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    char line[96];
    int n = std::snprintf(line, sizeof line, "%s %lld\n", what, (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
    if (write(fd, line, (size_t)n) != n) {
        // Nothing to do: a short trace makes the test that reads it fail.
    }
}

template <class F>
static F next(const char* name)
{
    return (F)dlsym(RTLD_NEXT, name);
}

extern "C" {

void SDL_GL_SwapBuffers(void)
{
    static auto real = next<void (*)(void)>("SDL_GL_SwapBuffers");
    real();
    note("swap");
}

int SDL_Flip(SDL_Surface* screen)
{
    static auto real = next<int (*)(SDL_Surface*)>("SDL_Flip");
    int r = real(screen);
    note("swap");
    return r;
}

void SDL_UpdateRects(SDL_Surface* screen, int numrects, SDL_Rect* rects)
{
    static auto real = next<void (*)(SDL_Surface*, int, SDL_Rect*)>("SDL_UpdateRects");
    real(screen, numrects, rects);
    note("swap");
}

int SDL_OpenAudio(SDL_AudioSpec* desired, SDL_AudioSpec* obtained)
{
    static auto real = next<int (*)(SDL_AudioSpec*, SDL_AudioSpec*)>("SDL_OpenAudio");
    int r = real(desired, obtained);
    if (r == 0) note("audio_open");
    return r;
}

// SDL_Quit closes the device too; only a close from the program counts as its release.
void SDL_CloseAudio(void)
{
    static auto real = next<void (*)(void)>("SDL_CloseAudio");
    Dl_info caller, sdl;
    bool from_sdl = dladdr(__builtin_return_address(0), &caller) && dladdr((void*)real, &sdl) &&
                    caller.dli_fbase == sdl.dli_fbase;
    real();
    note(from_sdl ? "audio_close_by_sdl" : "audio_close");
}

}
