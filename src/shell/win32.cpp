// win32.cpp: window creation.
#include "shell/win32.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

Window win;

static std::string last_error;   // SDL's reason for the last failed create()

bool Window::create(bool)
{
    // A display server that has just started may refuse the first connection,
    // so try for about a second before giving up.
    // SDL 1.2 has OpenGL only through X11; without this it falls back to text-mode
    // drivers that draw into the terminal and then fail anyway.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    bool ok = false;
    for (int attempt = 0; attempt < 5 && !ok; attempt++) {
        if (attempt > 0) SDL_Delay(250);
        ok = SDL_Init(SDL_INIT_VIDEO) == 0;
        if (!ok) last_error = SDL_GetError();
    }
    if (!ok) return false;
    SDL_ShowCursor(SDL_DISABLE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (!SDL_SetVideoMode(640, 480, 0, SDL_OPENGL)) {
        last_error = SDL_GetError();
        SDL_Quit();
        return false;
    }
    SDL_WM_SetCaption("Quenvale", NULL);
    return true;
}

void Window::shut()
{
}

const char* window_error()
{
    return last_error.c_str();
}
