// win32.h: the one window: an OpenGL one, or a plain surface that the CPU
// renderer's picture is copied to.
#pragma once

struct WindowMode {
    int width = 640;          // the window's size; the whole screen takes the desktop's size
    int height = 480;
    bool fullscreen = false;
    bool vsync = false;       // each swap waits for the display's refresh
    bool cpu = false;         // a plain surface for the CPU renderer, no OpenGL
    bool untitled = false;    // no title yet: opened to ask who draws, it may be replaced (see titled())
};

class Window {
public:
    // Opens the window. Unlike a bare SDL call sequence it reports failure: false
    // when SDL cannot open the display or the OpenGL window (see window_error()).
    bool create(const WindowMode& mode = WindowMode());
    // Switches between the window and the whole screen. Returns false (see
    // window_error()) when no mode could be set. `context_lost` tells whether
    // the OpenGL context had to be made anew, its textures and state gone.
    bool set_fullscreen(bool on, bool& context_lost);
    int width() const { return width_; }      // of what the frames fill now
    int height() const { return height_; }
    bool fullscreen() const { return mode_.fullscreen; }
    // The same window again as a plain surface for the CPU renderer, its OpenGL
    // context gone. False (see window_error()) when no surface could be made.
    bool become_cpu();
    // Gives the window its title, once it is the one the run keeps.
    void titled();
    void shut();

private:
    bool open();
    WindowMode mode_;
    int desktop_width_ = 0, desktop_height_ = 0;   // the screen's size before any mode was set
    int width_ = 0, height_ = 0;
};

extern Window win;        // the one window object

const char* window_error();       // why the last create() failed
