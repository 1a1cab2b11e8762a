// primitives.h: small immediate-mode shapes shared by the scenes.
//
// None of them sets texture, blend, depth or matrix state; callers set what they want.
#pragma once

#include "math/vector.h"

#include <GL/gl.h>

// One vertex at v, inside glBegin/glEnd.
inline void vertex(const Vector& v)
{
    glVertex3f(v.x, v.y, v.z);
}

// The camera's right, up and towards-viewer axes in current object coordinates.
void antiRotate(Vector* first, Vector* second, Vector* third);
// A textured square 2·size on a side, centred on centre, spanned by across and upward;
// it shows the texture from s = s0 to s = s1 (all of it by default).
void billboard(Vector& centre, Vector& across, Vector& upward, Vector& ignored, float size, float s0 = 0,
               float s1 = 1);
// A 48-point disc in the x–y plane, first point straight above the centre.
void filledcircle(Vector& centre, float radius);
// The same 48 points as an open line strip whose last point meets the first.
void circle(Vector& centre, float radius);
// A flat-shaded grey box 0.4 × 0.9 × 0.1 of size, its bottom centred on base.
void monoliitti(Vector base, float alpha, float size);

// Many smoothed points or lines from the enabled arrays: vertices [first, first +
// count) as GL_POINTS, GL_LINES or GL_LINE_STRIP, the same primitives in the same
// order as one glDrawArrays, in draws of at most SMOOTH_DRAW_VERTICES. Mesa's
// anti-aliasing stages hand on about 21 points or lines at a time, and each time
// walk every vertex of the draw they are in (up to 1024): in draws of 256 the walks
// are a quarter as long, which saves more than the extra draws cost (30000 big bang
// points: 6.7 to 5.0 ms of the drawing thread).
const int SMOOTH_DRAW_VERTICES = 256;
void draw_smoothed(GLenum mode, int first, int count);
