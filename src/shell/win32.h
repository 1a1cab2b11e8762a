// win32.h: the one OpenGL window.
#pragma once

class Window {
public:
    // Opens the window. Unlike a bare SDL call sequence it reports failure: false
    // when SDL cannot open the display or the OpenGL window (see window_error()).
    bool create(bool fullscreen);
    void shut();
};

extern Window win;        // the one window object

const char* window_error();       // why the last create() failed
