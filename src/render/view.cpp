// view.cpp: the fixed OpenGL state and the 2D/3D projection switch.
#include "render/view.h"

#include <GL/gl.h>
#include <GL/glu.h>

Vector clearcolor;
int originalaika = 0;
int OPENGL_XRES = 0;
int OPENGL_YRES = 0;

void opengl_setup()
{
    glEnable(GL_POINT_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glDepthMask(GL_TRUE);
    glViewport(0, 0, OPENGL_XRES, OPENGL_YRES);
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
