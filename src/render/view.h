// view.h: what every scene draws into: the frame's clock, the background colour,
// the picture's place in the window, and the switch between the 3D projection
// and the screen-space one.
#pragma once

#include "math/vector.h"

extern Vector clearcolor;   // background colour (r, g, b), white after start-up
extern int originalaika;    // ms since the clock started, written once per frame

extern int OPENGL_XRES;     // viewport width in pixels, 640 once start-up has run
extern int OPENGL_YRES;     // viewport height in pixels, 480 once start-up has run

void opengl_setup();        // the fixed OpenGL state and projection held for the whole run
void perspective2D(float width, float height);   // origin lower left, saves both matrices
void perspective3D();                            // restores what perspective2D saved
