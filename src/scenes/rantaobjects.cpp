// rantaobjects.cpp: drawing the shore's houses, gadgets and searchlights.
#include "scenes/rantaobjects.h"

#include "math/stuff.h"
#include "render/primitives.h"
#include "render/view.h"

#include <GL/gl.h>

#include <cmath>

static const int TALO_LAYERS = 130;   // layers of a finished house

void Talo::draw(float t, float s)
{
    Vector dark = color * 0.8f;
    dark.z = (float)((double)dark.z + 0.04);   // a slightly bluer band
    float p = calcPosFloat(t, startTime, endTime);
    if (p < 0.0001f) return;

    float layer = (float)((double)height / TALO_LAYERS);
    int count = (int)((double)TALO_LAYERS * p);   // whole layers only
    float w = (float)(0.5 * width);
    // Consecutive layers of one colour are drawn as one band, from the first
    // layer's bottom to the last one's top: fewer, larger quads for the rasteriser.
    // All bands go in one draw, each as the two quads its strip would make: where a
    // house crosses the edge of the view the renderer clips on the drawing thread,
    // and a draw per band cost it 20 ms a frame as the camera tilts up at the end.
    glBegin(GL_QUADS);
    for (int k = 0; k < count;) {
        bool stripe = k % stripePeriod == 0;
        int last = k;
        while (last + 1 < count && ((last + 1) % stripePeriod == 0) == stripe) last++;
        float y0 = (float)(((double)k / TALO_LAYERS) * height);
        float top = (float)(((double)last / TALO_LAYERS) * height);
        float y1 = (float)((double)top + layer);
        k = last + 1;
        const Vector& c = stripe ? dark : color;
        glColor4f(c.x, c.y, c.z, s);
        // The walls at z = -w and x = +w: the sides the camera sees.
        const Vector a0 = position + Vector(-w, y0, -w), a1 = position + Vector(-w, y1, -w);
        const Vector b0 = position + Vector(w, y0, -w), b1 = position + Vector(w, y1, -w);
        const Vector c0 = position + Vector(w, y0, w), c1 = position + Vector(w, y1, w);
        vertex(a0);
        vertex(a1);
        vertex(b1);
        vertex(b0);
        vertex(b0);
        vertex(b1);
        vertex(c1);
        vertex(c0);
    }
    glEnd();

    if (height > 3) {
        glColor4f(0, 0, 0, (float)(0.6 * s));
        Vector bottom = position + Vector(0, height, 0) * p;
        Vector top = position + Vector(0, (float)((double)height + 0.2 * p), 0) * p;
        glBegin(GL_LINES);
        vertex(bottom);
        vertex(top);
        glEnd();
        point_size((float)(2.5 * p));
        glBegin(GL_POINTS);
        vertex(top);
        glEnd();
    }
}

void Vekotin::draw(float t, float s)
{
    float p = calcPosFloat(t, startTime, endTime);
    if (p < 0.0001f || p > 0.9999f) return;   // not yet launched, or landed
    float f = calcSaturate(t, startTime, endTime, 3);
    Vector c = from * (float)(1.0 - p) + to * p;

    const float e = 0.03f;   // half the edge of the cube
    Vector k1 = c + Vector(-e, e, -e), k2 = c + Vector(e, e, -e);
    Vector k3 = c + Vector(e, e, e), k4 = c + Vector(-e, e, e);
    Vector k5 = c + Vector(-e, -e, -e), k6 = c + Vector(e, -e, -e);
    Vector k7 = c + Vector(e, -e, e), k8 = c + Vector(-e, -e, e);

    glColor4f(color.x, color.y, color.z, (float)((double)s * f));
    // Three side faces; the one at -x faces away from the camera.
    glBegin(GL_QUAD_STRIP);
    vertex(k1);
    vertex(k5);
    vertex(k2);
    vertex(k6);
    vertex(k3);
    vertex(k7);
    vertex(k4);
    vertex(k8);
    glEnd();
    glBegin(GL_QUADS);
    vertex(k1);
    vertex(k2);
    vertex(k3);
    vertex(k4);
    vertex(k5);
    vertex(k6);
    vertex(k7);
    vertex(k8);
    glEnd();
}

void Valonheitin::draw(float t, float s)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);

    double heading = (double)t * speed;   // radians
    Vector far = position + Vector((float)std::sin(heading), 4.8f, (float)std::cos(heading)) * length;
    const float e = 0.15f;   // half the side of the far square
    Vector corners[4] = {far + Vector(-e, 0, -e), far + Vector(e, 0, -e), far + Vector(e, 0, e),
                         far + Vector(-e, 0, e)};
    float alpha = (float)((double)(float)((double)calcPosFloat(t, startTime, endTime) * 0.4) * s);

    // A pyramid of light, bright at the source, fading to nothing at the far end.
    // Off, it adds nothing (alpha 0 under SRC_ALPHA, ONE) and writes no depth.
    if (alpha == 0) {
        glColor4f(1, 1, 1, 0);
        glDepthMask(GL_TRUE);
        return;
    }
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 4; i++) {
        glColor4f(1, 1, 1, alpha);
        vertex(position);
        glColor4f(1, 1, 1, 0);
        vertex(corners[i]);
        vertex(corners[(i + 1) % 4]);
    }
    glEnd();

    glDepthMask(GL_TRUE);
}
