// bigbang.cpp: black points burst out of one point into a spherical shell and darken in
// while the camera flies towards one of them, on the white background.
#include "scenes/bigbang.h"

#include "math/matikka.h"
#include "math/stuff.h"
#include "render/primitives.h"
#include "render/view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

Vector* bigbang_start = nullptr;
Vector* bigbang_end = nullptr;

static const int FOLLOWED = 26012;   // the point the camera flies towards

void bigbang_init()
{
    bigbang_start = new Vector[BIGBANG_POINTS];
    bigbang_end = new Vector[BIGBANG_POINTS];
    for (int i = 0; i < BIGBANG_POINTS; i++) {
        bigbang_start[i] = Vector(0, 0, 0);
        float polar = (float)((double)PI * randFloat());
        float azimuth = (float)(2.0 * (float)((double)PI * randFloat()));
        float radius = (float)((double)(float)(25.0 * randFloat()) + 10.0);
        bigbang_end[i] = sphereCoord(radius, polar, azimuth);
    }
}

// Blending into 8-bit colour rounds a fragment's share away below half a level.
// Mesa's smoothed points scale a fragment's alpha by up to r²/(2r − 1) at a point's
// centre (r its radius in pixels, at least 1), other renderers by at most 1. The
// burst's first half second (at 640×480) is drawn this faintly: 30000 points that
// leave the white as it was, at the cost of the scene's heaviest frames.
bool bigbang_points_leave_no_trace(float alpha, float size)
{
    const double r = std::max(1.0, 0.5 * size);
    return alpha * 255.0 * (r * r / (2.0 * r - 1.0)) < 0.45;   // 0.5 less a margin
}

void bigbang(float t)
{
    // Expansion p = sin²(πt/2): slow at both ends.
    float s = (float)std::sin(0.5 * ((double)PI * t));
    float p = (float)((double)s * s);
    float alpha = (float)(calcPosFloat(p, 0, 0.5f) * 0.8);

    Vector target = bigbang_end[FOLLOWED];
    float q = (float)((double)p * p);
    // The centre moves with p² while the point moves with p, so it lags behind it.
    Vector centre = lerpVector(Vector(0, 0, 0), target, q);
    Vector beside = centre + Vector(0.06f, 0.06f, 0.06f);
    Vector eye = lerpVector(Vector(0, 0, -6), beside, (float)((double)q * p * 0.94));

    glLoadIdentity();
    gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, 0, 1, 0);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, alpha);
    const float size = (float)(2.5 + 1.5 * (float)std::sin((double)PI * p));   // 4 at p = 0.5
    point_size(size);

    // Too faint to show, the first point alone still has the renderer compile what
    // the points need, here and not in the first frame that shows them.
    const int count = bigbang_points_leave_no_trace(alpha, size * pixel_scale()) ? 1 : BIGBANG_POINTS;
    static Vector at[BIGBANG_POINTS];
    for (int i = 0; i < count; i++) at[i] = lerpVector(bigbang_start[i], bigbang_end[i], p);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vector), at);
    draw_smoothed(GL_POINTS, 0, count);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void bigbang_free()
{
    delete[] bigbang_start;
    delete[] bigbang_end;
    bigbang_start = nullptr;
    bigbang_end = nullptr;
}
