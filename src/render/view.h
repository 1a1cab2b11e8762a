// view.h: what every scene draws into: the frame's clock, the background colour,
// the picture's place in the window, and the switch between the 3D projection
// and the screen-space one.
#pragma once

#include "math/vector.h"

extern Vector clearcolor;   // background colour (r, g, b), white after start-up
extern int originalaika;    // ms since the clock started, written once per frame

// The output is what a frame fills: the window, a PNG or a video frame, 640×480
// unless told otherwise. The picture is 4:3 and fills the largest centred 4:3
// rectangle of it; what is left either side (or above and below) is black.
extern int OUTPUT_XRES;     // output width in pixels
extern int OUTPUT_YRES;     // output height in pixels
extern int PICTURE_X;       // the picture's lower left corner in the output
extern int PICTURE_Y;
extern int OPENGL_XRES;     // the picture's (the viewport's) width, 640 at the default size
extern int OPENGL_YRES;     // the picture's height, 480 at the default size

// The largest centred 4:3 rectangle of a width × height output.
struct PictureRect {
    int x, y;            // lower left corner
    int width, height;
};
PictureRect picture_in(int width, int height);

// Sets the output size and places the picture in it. Start-up applies it with
// opengl_setup(); a later change needs view_apply().
void view_set_output(int width, int height);
// What one pixel of the 640×480 picture measures here: OPENGL_YRES / 480.
float pixel_scale();
// glLineWidth and glPointSize in pixels of the 640×480 picture, so that every size
// draws the same picture: exactly the given width at 640×480.
void line_width(float width);
void point_size(float size);
// Clears the picture to `colour` and its depth, and any bars to black.
void view_clear(const Vector& colour);

void opengl_setup();        // the fixed OpenGL state, then view_apply()
void view_apply();          // viewport, scissor and projection for the current output
void perspective2D(float width, float height);   // origin lower left, saves both matrices
void perspective3D();                            // restores what perspective2D saved
