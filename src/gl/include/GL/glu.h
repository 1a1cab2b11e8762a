// glu.h: the GLU calls the demo makes, for the web build (see gl.h).
#ifndef __glu_h__
#define __glu_h__

#include <GL/gl.h>

#define gluPerspective qglu_Perspective
#define gluLookAt qglu_LookAt
#define gluOrtho2D qglu_Ortho2D
#define gluBuild2DMipmaps qglu_Build2DMipmaps

#endif
