// ihminen.cpp: humans — face pictures rise from below, grow one by one, rock, then shrink
// away in turn while flung off along +x; faint points around them, on black.
#include "scenes/ihminen.h"

#include "math/matikka.h"
#include "math/matrix.h"
#include "math/stuff.h"
#include "render/primitives.h"
#include "render/texture.h"
#include "render/view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

Vector* ihmiset = nullptr;
float* ihmiskoot = nullptr;
Vector* ihmispisteet = nullptr;

// A random point of the slab; the first draw gives z, the last x.
static Vector slab_point()
{
    float r1 = randFloat();
    float r2 = randFloat();
    float r3 = randFloat();
    return Vector((float)(3.5 - 3.2 * r3), (float)(3.0 * r2 - 1.5), (float)(10.0 * r1 - 5.0));
}

void ihminen_init()
{
    ihmiset = new Vector[IHMISET];
    ihmiskoot = new float[IHMISET];
    ihmispisteet = new Vector[IHMISPISTEET];
    for (int i = 0; i < IHMISET; i++) {
        ihmiset[i] = slab_point();
        ihmiskoot[i] = (float)(0.5 * randFloat() + 0.2);
    }
    for (int i = 0; i < IHMISPISTEET; i++) ihmispisteet[i] = slab_point();
}

void ihminen(float t)
{
    const double T = t;
    float s = calcSaturate(t, 0.0f, 1.0f, 9.0f);

    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);

    // The t^8 term swings the target far down +x towards the end.
    float w = (float)(0.2 * std::sin((double)PI * T));
    gluLookAt(-1.0 - 3.0 * T, std::sin(1.9 * (double)PI * T), 10.0 * T - 7.0,
              5.0 * T + 3.6 + 10000.0 * std::pow(T, 8.0), 0.0, 2.0 * T,
              0.0, 0.7 * std::cos((double)w), 0.7 * std::sin((double)w));

    line_width(1.0f);

    // The pictures rise 7 units into place over the first 4 % of the scene.
    float rise = calcPosFloat(t, 0.0f, 0.04f);
    float h = (float)std::pow(1.0 - std::sin((double)rise * PI * 0.5), 1.5);
    Vector drop(0.0f, (float)(-7.0 * h), 0.0f);

    for (int i = 0; i < IHMISET; i++) {
        float grow = calcPosFloat(t, (float)(0.004 * i), (float)(0.004 * i + 0.01));
        float leave = calcPosFloat(t, (float)(0.8 + 0.0004 * i), (float)(0.9 + 0.0004 * i));
        float e = (float)((float)(std::sin(0.5 * grow * (double)PI) * ihmiskoot[i]) * (1.0 - leave));
        Vector push((float)(100.0 * std::pow((double)leave, 11.0)), 0.0f, 0.0f);
        Vector c = (ihmiset[i] + push) + drop;

        float r = (float)(std::sin((double)i / 250.0 * 100.0 + 6.0 * T) * 0.1);
        Matrix rock;
        rock.makeRotation(r, r, r);
        // The picture lies in the plane x = 0 before the rock, facing the camera's main direction.
        Vector v1 = c + Vector(0.0f, -e, -e) * rock;
        Vector v2 = c + Vector(0.0f, e, -e) * rock;
        Vector v3 = c + Vector(0.0f, e, e) * rock;
        Vector v4 = c + Vector(0.0f, -e, e) * rock;

        // Zero-sized pictures are still sent; alpha and size alone hide them.
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, (i % 2 == 1) ? kasvot->id : kasvot2->id);
        glColor4f(1.0f, 1.0f, 1.0f, (float)(0.5 * s));
        if (i % 3 == 0)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 1.0f); vertex(v1);
        glTexCoord2f(0.0f, 0.0f); vertex(v2);
        glTexCoord2f(1.0f, 0.0f); vertex(v3);
        glTexCoord2f(1.0f, 1.0f); vertex(v4);
        glEnd();

        glDisable(GL_TEXTURE_2D);
        glColor4f(1.0f, 1.0f, 1.0f, (float)(0.4 * s));
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glBegin(GL_LINE_LOOP);
        vertex(v1);
        vertex(v2);
        vertex(v3);
        vertex(v4);
        glEnd();
    }

    // The points neither rise nor move; only they meet the depth test.
    point_size(3.0f);
    glColor4f(1.0f, 1.0f, 1.0f, (float)(0.3 * s));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_DEPTH_TEST);
    glBegin(GL_POINTS);
    for (int i = 0; i < IHMISPISTEET; i++) vertex(ihmispisteet[i]);
    glEnd();
}

void ihminen_free()
{
    delete[] ihmiskoot;
    delete[] ihmiset;
    delete[] ihmispisteet;
    ihmiskoot = nullptr;
    ihmiset = nullptr;
    ihmispisteet = nullptr;
}
