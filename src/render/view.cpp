// view.cpp: the fixed OpenGL state and the 2D/3D projection switch.
#include "render/view.h"

#include <GL/gl.h>
#include <GL/glu.h>

Vector clearcolor;
int originalaika = 0;
int OUTPUT_XRES = 640;
int OUTPUT_YRES = 480;
int PICTURE_X = 0;
int PICTURE_Y = 0;
int OPENGL_XRES = 0;
int OPENGL_YRES = 0;

static float scale = 1.0f;   // pixel_scale()

PictureRect picture_in(int width, int height)
{
    PictureRect r;
    if ((long)width * 3 >= (long)height * 4) {   // wider than 4:3: bars left and right
        r.height = height;
        r.width = (int)((long)height * 4 / 3);
    } else {                                     // taller: bars above and below
        r.width = width;
        r.height = (int)((long)width * 3 / 4);
    }
    r.x = (width - r.width) / 2;
    r.y = (height - r.height) / 2;
    return r;
}

void view_set_output(int width, int height)
{
    OUTPUT_XRES = width;
    OUTPUT_YRES = height;
    PictureRect r = picture_in(width, height);
    PICTURE_X = r.x;
    PICTURE_Y = r.y;
    OPENGL_XRES = r.width;
    OPENGL_YRES = r.height;
    scale = (float)((double)OPENGL_YRES / 480.0);
}

static bool has_bars()
{
    return OPENGL_XRES != OUTPUT_XRES || OPENGL_YRES != OUTPUT_YRES;
}

float pixel_scale()
{
    return scale;
}

void line_width(float width)
{
    glLineWidth(width * scale);
}

void point_size(float size)
{
    glPointSize(size * scale);
}

void view_clear(const Vector& colour)
{
    if (has_bars()) {
        // The scissor keeps everything inside the picture: wide lines and points
        // near its edge would otherwise spill into the bars.
        glScissor(0, 0, OUTPUT_XRES, OUTPUT_YRES);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(PICTURE_X, PICTURE_Y, OPENGL_XRES, OPENGL_YRES);
    }
    glClearColor(colour.x, colour.y, colour.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void opengl_setup()
{
    glEnable(GL_POINT_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glDepthMask(GL_TRUE);
    // OpenGL's own defaults, one pixel each, measured in the picture's pixels:
    // scenes that draw without setting them rely on them.
    line_width(1.0f);
    point_size(1.0f);
    view_apply();
}

void view_apply()
{
    glViewport(PICTURE_X, PICTURE_Y, OPENGL_XRES, OPENGL_YRES);
    if (has_bars()) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(PICTURE_X, PICTURE_Y, OPENGL_XRES, OPENGL_YRES);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, (double)OPENGL_XRES / (double)OPENGL_YRES, 0.5, 14000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void perspective2D(float width, float height)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void perspective3D()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
