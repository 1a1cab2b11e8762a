// win32.h: the one 640×480 OpenGL window and the screen-space projection switch.
#pragma once

extern int OPENGL_XRES;   // viewport width in pixels, 640 once start-up has run
extern int OPENGL_YRES;   // viewport height in pixels, 480 once start-up has run

class Window {
public:
    // Opens the window. Unlike a bare SDL call sequence it reports failure: false
    // when SDL cannot open the display or the OpenGL window (see window_error()).
    bool create(bool fullscreen);
    void shut();
};

extern Window win;        // the one window object

const char* window_error();       // why the last create() failed
void opengl_setup();              // the fixed OpenGL state and projection held for the whole run
void perspective2D(float width, float height);   // origin lower left, saves both matrices
void perspective3D();                            // restores what perspective2D saved
