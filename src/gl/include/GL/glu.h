// glu.h: the GLU calls the program makes, through our layer (see gl.h).
#ifndef QGL_GLU_H
#define QGL_GLU_H

#include <GL/gl.h>
#ifndef __EMSCRIPTEN__
#include_next <GL/glu.h>
#endif

#define gluPerspective QGL(uPerspective)
#define gluLookAt QGL(uLookAt)
#define gluOrtho2D QGL(uOrtho2D)
#define gluBuild2DMipmaps QGL(uBuild2DMipmaps)

#endif
