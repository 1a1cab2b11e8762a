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
