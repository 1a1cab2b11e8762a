// dna.cpp: a blue and a red double helix grow over the first quarter of the scene,
// then turn and rise; white ribbons, two-tone rungs, sprites.
#include "scenes/dna.h"

#include "math/matrix.h"
#include "math/stuff.h"
#include "render/primitives.h"
#include "render/texture.h"
#include "render/view.h"

#include <GL/gl.h>

#include <cmath>

Vector* dnapoints;
Vector* dnastrip1;
Vector* dnastrip2;

void dna_init()
{
    dnapoints = new Vector[2 * DNASTEPS];
    dnastrip1 = new Vector[2 * DNASTEPS];
    dnastrip2 = new Vector[2 * DNASTEPS];

    // Descends 0.1 and turns −0.1 rad per step: from height 0 to −25.9, about 4.1 turns.
    float h = 0, theta = 0;
    for (int i = 0; i < DNASTEPS; i++) {
        Matrix r;
        r.makeRotation(0, theta, 0);
        Vector height(0, h, 0);
        dnapoints[2 * i] = Vector(1, 0, 0) * r + height;
        dnapoints[2 * i + 1] = Vector(-1, 0, 0) * r + height;
        dnastrip1[2 * i] = Vector(1.01f, 0, 0.1f) * r + height;
        dnastrip1[2 * i + 1] = Vector(1.01f, 0, -0.1f) * r + height;
        dnastrip2[2 * i] = Vector(-1.01f, 0, 0.1f) * r + height;
        dnastrip2[2 * i + 1] = Vector(-1.01f, 0, -0.1f) * r + height;
        h = (float)(h - 0.1);
        theta = (float)(theta - 0.1);
    }
}

int dnasteps(float growth)
{
    int n = (int)(1000.0 * growth);
    if (n > DNASTEPS - 1) n = DNASTEPS - 1;   // the edge pass reads step n
    if (n < 0) n = 0;
    return n;
}

void drawhelix(float growth, float alpha, Vector color)
{
    int n = dnasteps(growth);
    Vector right, up, towards;
    antiRotate(&right, &up, &towards);

    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, alpha);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);

    // Sprites ride 1.05..1.15 from the axis, the distance waving slowly along it.
    // Every third sprite is the disc, the others the ring: both from one texture.
    if (n > 0) glBindTexture(GL_TEXTURE_2D, palluraboth->id);
    for (int i = 0; i < 2 * n; i++) {
        Vector p = dnapoints[i];
        float wave = (float)std::cos(15.0 * i / 520.0);
        float s = (float)(1.1 + 0.05 * wave);
        p.x = (float)((double)p.x * s);
        p.z = (float)((double)p.z * s);
        if (i % 3 == 0) billboard(p, right, up, towards, 0.1f, 0, 0.5f);
        else billboard(p, right, up, towards, 0.1f, 0.5f, 1);
    }
    // Left bound as if each sprite had bound its own picture.
    if (n > 0) glBindTexture(GL_TEXTURE_2D, (2 * n - 1) % 3 == 0 ? pallura->id : pallura2->id);

    // Rungs: each half runs from its backbone point to the axis; the coloured half
    // swaps sides at every step.
    line_width(2);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
    const Vector black(0, 0, 0);
    glBegin(GL_LINES);
    for (int j = 0; j < n; j++) {
        Vector p = dnapoints[2 * j];
        Vector q = dnapoints[2 * j + 1];
        Vector m = (p + q) * 0.5f;
        const Vector& pc = j % 2 == 1 ? color : black;
        const Vector& qc = j % 2 == 1 ? black : color;
        glColor4f(pc.x, pc.y, pc.z, alpha);
        glVertex3fv(&p.x);
        glVertex3fv(&m.x);
        glColor4f(qc.x, qc.y, qc.z, alpha);
        glVertex3fv(&q.x);
        glVertex3fv(&m.x);
    }
    glEnd();

    glColor4f(0, 0, 0, alpha);
    glBegin(GL_LINES);
    for (int j = 0; j < n; j++) {
        glVertex3fv(&dnastrip1[2 * j].x);
        glVertex3fv(&dnastrip1[2 * j + 2].x);
        glVertex3fv(&dnastrip1[2 * j + 1].x);
        glVertex3fv(&dnastrip1[2 * j + 3].x);
        glVertex3fv(&dnastrip2[2 * j].x);
        glVertex3fv(&dnastrip2[2 * j + 2].x);
        glVertex3fv(&dnastrip2[2 * j + 1].x);
        glVertex3fv(&dnastrip2[2 * j + 3].x);
    }
    glEnd();

    // The fill stays opaque white whatever the fade.
    glColor4f(1, 1, 1, 1);
    glEnable(GL_DEPTH_TEST);
    glBegin(GL_QUAD_STRIP);
    for (int j = 0; j < n; j++) {
        glVertex3fv(&dnastrip1[2 * j].x);
        glVertex3fv(&dnastrip1[2 * j + 1].x);
    }
    glEnd();
    glBegin(GL_QUAD_STRIP);
    for (int j = 0; j < n; j++) {
        glVertex3fv(&dnastrip2[2 * j].x);
        glVertex3fv(&dnastrip2[2 * j + 1].x);
    }
    glEnd();
}

void dna(float t)
{
    float fade = calcSaturate(t, 0, 1, 3);

    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glTranslatef(t, (float)(4.0 * t + 4.0), -7);
    glRotatef((float)(150.0 * t), 0, 1, 0.1f);

    glPushMatrix();
    glTranslatef((float)(0.6 * t * t + 2.0), 0, 0);
    drawhelix(t, fade, Vector(0.1f, 0.1f, 0.9f));
    glPopMatrix();

    // Upside down and 20 lower: this one grows upwards while the blue one grows down.
    glPushMatrix();
    glTranslatef(-1.7f, (float)((double)t - 20.0), 0);
    glRotatef(180, 0, 0, 1);
    drawhelix(t, fade, Vector(0.8f, 0.2f, 0.15f));
    glPopMatrix();
}

void dna_free()
{
    delete[] dnapoints;
    delete[] dnastrip1;
    delete[] dnastrip2;
    dnapoints = dnastrip1 = dnastrip2 = nullptr;
}
