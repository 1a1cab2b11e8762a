// win32.cpp: window creation.
#include "shell/win32.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

Window win;

static std::string last_error;   // SDL's reason for the last failed create()

// Starts SDL's video. A display server that has just started, or a busy one, may
// refuse a connection, so this tries for about three seconds before giving up.
static bool init_video(bool first)
{
    for (int attempt = 0; attempt < 12; attempt++) {
        if (attempt > 0) SDL_Delay(250);
        if ((first ? SDL_Init(SDL_INIT_VIDEO) : SDL_InitSubSystem(SDL_INIT_VIDEO)) == 0) return true;
        last_error = SDL_GetError();
    }
    return false;
}

bool Window::create(const WindowMode& mode)
{
    // SDL 1.2 has OpenGL only through X11; without this it falls back to text-mode
    // drivers that draw into the terminal and then fail anyway.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    if (!init_video(true)) return false;
    // Before the first mode is set this is the desktop's own.
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    desktop_width_ = info ? info->current_w : 0;
    desktop_height_ = info ? info->current_h : 0;
    mode_ = mode;
    SDL_ShowCursor(SDL_DISABLE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, mode.vsync ? 1 : 0);
    if (!open()) {
        SDL_Quit();
        return false;
    }
    if (!mode.untitled) titled();
    return true;
}

void Window::titled()
{
    // Tests and window managers find the run's window by this title.
    SDL_WM_SetCaption("Quenvale", NULL);
}

bool Window::become_cpu()
{
    // Closing the video subsystem is what lets SDL 1.2 drop the OpenGL context.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!init_video(false)) return false;
    SDL_ShowCursor(SDL_DISABLE);
    mode_.cpu = true;
    return open();
}

bool Window::open()
{
    int w = mode_.width, h = mode_.height;
    Uint32 flags = mode_.cpu ? SDL_SWSURFACE : SDL_OPENGL;
    if (mode_.fullscreen && desktop_width_ > 0 && desktop_height_ > 0) {
        w = desktop_width_;
        h = desktop_height_;
    }
    if (mode_.fullscreen) flags |= SDL_FULLSCREEN;
    SDL_Surface* screen = SDL_SetVideoMode(w, h, mode_.cpu ? 32 : 0, flags);
    if (!screen) {
        last_error = SDL_GetError();
        return false;
    }
    width_ = screen->w;
    height_ = screen->h;
    return true;
}

bool Window::set_fullscreen(bool on, bool& context_lost)
{
    context_lost = false;
    if (on == mode_.fullscreen) return true;
    if (mode_.cpu) {
        // No context to lose: the CPU renderer's picture takes the new size.
        mode_.fullscreen = on;
        if (open()) return true;
        mode_.fullscreen = !on;
        return open() && false;
    }
    // SDL makes a new window for the new mode, and may make a new context with it:
    // a texture name that no longer answers tells.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLuint probe = 0;
    glGenTextures(1, &probe);
    glBindTexture(GL_TEXTURE_2D, probe);   // a name is a texture once bound
    glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
    mode_.fullscreen = on;
    bool ok = open();
    if (!ok) {
        mode_.fullscreen = !on;   // back to what was there
        ok = open();
        if (!ok) return false;
    }
    context_lost = !glIsTexture(probe);
    if (!context_lost) glDeleteTextures(1, &probe);
    return mode_.fullscreen == on;
}

void Window::shut()
{
}

const char* window_error()
{
    return last_error.c_str();
}
