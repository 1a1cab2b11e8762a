// primitives.cpp: camera-facing sprites, circles and the monolith.
#include "render/primitives.h"

#include "math/matikka.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

// Draws simple shapes in immediate mode and splits large array draws into pieces. antiRotate reads
// the view axes out of the current modelview matrix, in the form billboard takes for its across
// and upward vectors. The shapes set no blending or texture state, so the caller prepares that
// first.
void antiRotate(Vector* first, Vector* second, Vector* third)
{
    float m[16];
    // OpenGL returns the matrix column by column, so entries 0, 4 and 8 form its first row. Any
    // scale in the matrix stays in the axes.
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    *first = Vector(m[0], m[4], m[8]);
    *second = Vector(m[1], m[5], m[9]);
    *third = Vector(m[2], m[6], m[10]);
}

void billboard(Vector& centre, Vector& across, Vector& upward, Vector&, float size, float s0, float s1)
{
    // size is half a side: with unit axes the quad is 2 · size wide and high.
    Vector a = across * size;
    Vector b = upward * size;
    Vector v;
    glBegin(GL_QUADS);
    glTexCoord2f(s0, 0);
    v = centre - a - b;
    // Passes x, y and z as an array, which relies on their being adjacent floats in Vector.
    glVertex3fv(&v.x);
    glTexCoord2f(s1, 0);
    v = centre + a - b;
    glVertex3fv(&v.x);
    glTexCoord2f(s1, 1);
    v = centre + a + b;
    glVertex3fv(&v.x);
    glTexCoord2f(s0, 1);
    v = centre - a + b;
    glVertex3fv(&v.x);
    glEnd();
}

static void circle_points(GLenum primitive, Vector& centre, float radius)
{
    glBegin(primitive);
    for (int i = 0; i < 48; i++) {
        float angle = (float)i * PI2 / 47.0f;   // float arithmetic: point 47 closes the ring
        Vector v = centre + Vector((float)std::sin((double)angle), (float)std::cos((double)angle), 0) * radius;
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
}

void filledcircle(Vector& centre, float radius)
{
    circle_points(GL_POLYGON, centre, radius);
}

void circle(Vector& centre, float radius)
{
    circle_points(GL_LINE_STRIP, centre, radius);
}

void monoliitti(Vector base, float alpha, float size)
{
    // base is the centre of the bottom face. For size 10 the box is 4 wide, 1 deep and 9 high.
    float hw = (float)(0.5 * (double)(float)(0.4 * (double)size));
    float hd = (float)(0.5 * (double)(float)(0.1 * (double)size));
    float ht = (float)(0.9 * (double)size);
    Vector p[8] = {
        base + Vector(-hw, 0, -hd), base + Vector(hw, 0, -hd), base + Vector(-hw, 0, hd), base + Vector(hw, 0, hd),
        base + Vector(-hw, ht, -hd), base + Vector(hw, ht, -hd), base + Vector(-hw, ht, hd), base + Vector(hw, ht, hd),
    };
    // In a corner index, 1 means +x, 2 means +z and 4 means top, so corner 5 is top, +x, -z.
    static const int faces[6][4] = {
        {0, 1, 3, 2}, {4, 5, 7, 6},   // bottom, top
        {0, 2, 6, 4}, {1, 3, 7, 5},   // -x, +x
        {4, 0, 1, 5}, {6, 2, 3, 7},   // -z, +z
    };
    static const float greys[3] = {0.25f, 0.14f, 0.2f};
    glBegin(GL_QUADS);
    for (int f = 0; f < 6; f++) {
        // Set once per pair of opposite faces; the colour stays current for the second.
        if (f % 2 == 0) glColor4f(greys[f / 2], greys[f / 2], greys[f / 2], alpha);
        for (int c = 0; c < 4; c++) glVertex3fv(&p[faces[f][c]].x);
    }
    glEnd();
}

void draw_smoothed(GLenum mode, int first, int count)
{
    // With a limit of 4, 10 vertices go out as 0-3, 3-6 and 6-9. Without the shared vertex the
    // line would have gaps.
    if (mode == GL_LINE_STRIP) {
        // Each piece starts on the vertex the one before ended on.
        for (int at = 0; at + 1 < count; at += SMOOTH_DRAW_VERTICES - 1)
            glDrawArrays(mode, first + at, std::min(SMOOTH_DRAW_VERTICES, count - at));
        return;
    }
    // Pieces share no vertices here, so this suits separate primitives, and the limit must be a
    // multiple of the vertices in one, such as 3 for GL_TRIANGLES.
    for (int at = 0; at < count; at += SMOOTH_DRAW_VERTICES)
        glDrawArrays(mode, first + at, std::min(SMOOTH_DRAW_VERTICES, count - at));
}
