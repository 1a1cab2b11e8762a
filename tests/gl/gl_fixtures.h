// gl_fixtures.h: small scenes, each one primitive or state the demo draws with,
// written once against OpenGL 1.1 + GLU. Compiled against the system's GL they
// give the reference pictures; compiled with src/gl/include first on the path
// they draw through the layer (natively with either backend, and in the browser).
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <vector>

const int FIXTURE_WIDTH = 320;    // pixels
const int FIXTURE_HEIGHT = 240;

// The state every fixture starts from: all switches off, GL's defaults, a
// pixel-sized orthographic view, cleared to black.
inline void fixture_reset()
{
    const GLenum caps[] = {GL_BLEND, GL_DEPTH_TEST, GL_TEXTURE_2D, GL_LINE_SMOOTH, GL_POINT_SMOOTH, GL_SCISSOR_TEST};
    for (GLenum c : caps) glDisable(c);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDepthMask(GL_TRUE);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glLineWidth(1);
    glPointSize(1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glViewport(0, 0, FIXTURE_WIDTH, FIXTURE_HEIGHT);
    glScissor(0, 0, FIXTURE_WIDTH, FIXTURE_HEIGHT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, FIXTURE_WIDTH, 0, FIXTURE_HEIGHT, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    glTexCoord2f(0, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

inline void fixture_blend()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Points of the sizes the demo uses, square ones at whole and half-pixel places.
inline void fixture_points(bool smooth)
{
    if (smooth) {
        fixture_blend();
        glEnable(GL_POINT_SMOOTH);
    }
    const float sizes[] = {1, 1.5f, 2, 2.5f, 3, 4, 5, 8};
    for (int i = 0; i < 8; i++) {
        glPointSize(sizes[i]);
        glColor4f(1, 0.5f + 0.06f * i, 0.2f, 1);
        glBegin(GL_POINTS);
        for (int j = 0; j < 6; j++) glVertex2f(20.0f + 38 * i + 0.25f * j, 20.0f + 36 * j + 0.3f * (i % 3));
        glEnd();
    }
}

// Lines of widths 1 to 5 at angles round the circle, from one centre per width.
inline void fixture_lines(bool smooth, float alpha)
{
    if (smooth) {
        fixture_blend();
        glEnable(GL_LINE_SMOOTH);
    }
    const float widths[] = {1, 1.5f, 2, 3, 5};
    for (int w = 0; w < 5; w++) {
        glLineWidth(widths[w]);
        float cx = 40.0f + 60 * w, cy = w % 2 ? 70.0f : 170.0f;
        glBegin(GL_LINES);
        for (int k = 0; k < 12; k++) {
            double a = k * 3.14159265358979 / 6 + 0.1;
            glColor4f(0.3f + 0.05f * k, 1, 1 - 0.07f * k, alpha);
            glVertex2f(cx + 8 * (float)std::cos(a), cy + 8 * (float)std::sin(a));
            glColor4f(1, 0.4f, 0.2f + 0.05f * k, alpha);
            glVertex2f(cx + 50 * (float)std::cos(a), cy + 50 * (float)std::sin(a));
        }
        glEnd();
    }
}

// A smooth line strip and loop with a colour per vertex, blended.
inline void fixture_strips()
{
    fixture_blend();
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(1.5f);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < 40; i++) {
        glColor4f(i / 40.0f, 1 - i / 40.0f, 0.5f, 0.8f);
        glVertex2f(10.0f + 7.5f * i, 60 + 40 * (float)std::sin(i * 0.4));
    }
    glEnd();
    glLineWidth(3);
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 7; i++) {
        double a = i * 6.283184 / 7;
        glColor4f(1, 1, i / 7.0f, 1);
        glVertex2f(160 + 80 * (float)std::cos(a), 165 + 60 * (float)std::sin(a));
    }
    glEnd();
}

// Filled modes: triangles, strip, fan, quads, quad strip, polygon, colour per vertex.
inline void fixture_filled()
{
    glBegin(GL_TRIANGLES);
    glColor3f(1, 0, 0); glVertex2f(10, 10);
    glColor3f(0, 1, 0); glVertex2f(90, 20);
    glColor3f(0, 0, 1); glVertex2f(40, 100);
    glEnd();
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i < 8; i++) {
        glColor3f(i / 8.0f, 0.5f, 1 - i / 8.0f);
        glVertex2f(110.0f + 12 * i, i % 2 ? 20.0f : 90.0f);
    }
    glEnd();
    glBegin(GL_TRIANGLE_FAN);
    glColor3f(1, 1, 1);
    glVertex2f(260, 60);
    for (int i = 0; i <= 6; i++) {
        double a = i * 3.14159265358979 / 4;
        glColor3f(0.2f, i / 6.0f, 1);
        glVertex2f(260 + 45 * (float)std::cos(a), 60 + 45 * (float)std::sin(a));
    }
    glEnd();
    glBegin(GL_QUADS);
    glColor3f(1, 1, 0); glVertex2f(10, 130);
    glColor3f(1, 0, 1); glVertex2f(80, 125);
    glColor3f(0, 1, 1); glVertex2f(85, 220);
    glColor3f(1, 1, 1); glVertex2f(15, 200);
    glColor3f(0.5f, 0.5f, 1); glVertex2f(60, 160);   // a second quad, overlapping
    glVertex2f(100, 160);
    glVertex2f(100, 230);
    glVertex2f(60, 230);
    glEnd();
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i < 6; i++) {
        glColor3f(0.3f, i / 6.0f, 0.3f);
        glVertex2f(115.0f + 18 * i, 130.0f + 5 * i);
        glVertex2f(120.0f + 18 * i, 220.0f - 4 * i);
    }
    glEnd();
    glColor3f(1, 0.6f, 0.1f);
    glBegin(GL_POLYGON);
    for (int i = 0; i < 48; i++) {
        float a = (float)i * 6.283184f / 47.0f;
        glVertex3f(270 + 35 * (float)std::sin((double)a), 180 + 35 * (float)std::cos((double)a), 0);
    }
    glEnd();
}

// A translucent quad of colour c at (x, y), 70 pixels square.
inline void fixture_square(float x, float y, float r, float g, float b, float a)
{
    glColor4f(r, g, b, a);
    glBegin(GL_QUADS);
    glVertex2f(x, y);
    glVertex2f(x + 70, y);
    glVertex2f(x + 70, y + 70);
    glVertex2f(x, y + 70);
    glEnd();
}

// The demo's blend functions, each over a grey background square and each other.
inline void fixture_blends()
{
    const GLenum modes[4][2] = {
        {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {GL_SRC_ALPHA, GL_ONE},
        {GL_ONE, GL_ONE},
        {GL_ONE_MINUS_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    };
    for (int m = 0; m < 4; m++) {
        float x = 10.0f + 78 * m;
        glDisable(GL_BLEND);
        fixture_square(x, 20, 0.4f, 0.4f, 0.4f, 1);
        glEnable(GL_BLEND);
        glBlendFunc(modes[m][0], modes[m][1]);
        fixture_square(x - 5, 60, 0.9f, 0.2f, 0.1f, 0.6f);
        fixture_square(x + 5, 120, 0.1f, 0.5f, 0.9f, 0.3f);
        fixture_square(x, 160, 0.2f, 0.9f, 0.3f, 0.05f);
    }
}

// Blending switched off and on object by object, as the flowers do: translucent
// quads, each outlined without blending in a colour whose alpha is below 1, which
// must not show; the outlines smooth and aliased in turn.
inline void fixture_blend_toggle()
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(2);
    for (int k = 0; k < 6; k++) {
        float x = 15.0f + 45 * k, y = 40.0f + 40 * (k % 3);
        glEnable(GL_BLEND);
        fixture_square(x, y, 0.9f, 0.3f + 0.1f * k, 0.2f, 0.5f);
        glDisable(GL_BLEND);
        if (k % 2)
            glEnable(GL_LINE_SMOOTH);
        else
            glDisable(GL_LINE_SMOOTH);
        glColor4f(0.2f, 0.8f, 1.0f, 0.3f);
        glBegin(GL_LINE_LOOP);
        glVertex2f(x + 5, y + 5);
        glVertex2f(x + 65, y + 12);
        glVertex2f(x + 58, y + 66);
        glVertex2f(x + 8, y + 60);
        glEnd();
    }
}

// Depth test (GL_LESS) in perspective: crossing quads, then one drawn with the
// depth mask off, which a later, farther quad must not be hidden by.
inline void fixture_depth()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, (double)FIXTURE_WIDTH / FIXTURE_HEIGHT, 0.5, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glTranslatef(0, 0, -6);
    glBegin(GL_QUADS);
    glColor3f(1, 0.2f, 0.2f);
    glVertex3f(-2, -1, -1); glVertex3f(1, -1, 1); glVertex3f(1, 1, 1); glVertex3f(-2, 1, -1);
    glColor3f(0.2f, 1, 0.2f);
    glVertex3f(-1.5f, -0.5f, 0.8f); glVertex3f(1.5f, -0.5f, -0.8f); glVertex3f(1.5f, 1.5f, -0.8f); glVertex3f(-1.5f, 1.5f, 0.8f);
    glEnd();
    glDepthMask(GL_FALSE);
    glColor3f(0.2f, 0.3f, 1);
    glBegin(GL_QUADS);
    glVertex3f(-2.5f, -2, 1.5f); glVertex3f(-0.5f, -2, 1.5f); glVertex3f(-0.5f, -0.2f, 1.5f); glVertex3f(-2.5f, -0.2f, 1.5f);
    glEnd();
    glDepthMask(GL_TRUE);
    glColor3f(1, 1, 0.2f);
    glBegin(GL_QUADS);
    glVertex3f(-2.2f, -1.8f, 1); glVertex3f(-1, -1.8f, 1); glVertex3f(-1, -0.5f, 1); glVertex3f(-2.2f, -0.5f, 1);
    glEnd();
}

// A checkered RGBA picture of n × n pixels: squares of `cell` pixels, the odd
// ones coloured and half transparent.
inline std::vector<unsigned char> fixture_checker(int w, int h, int cell, int comps)
{
    std::vector<unsigned char> p((size_t)w * h * comps);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            unsigned char* o = &p[((size_t)y * w + x) * comps];
            bool odd = ((x / cell) + (y / cell)) % 2;
            o[0] = odd ? 255 : (unsigned char)(x * 255 / w);
            o[1] = odd ? 200 : 40;
            o[2] = odd ? 40 : (unsigned char)(y * 255 / h);
            if (comps == 4) o[3] = odd ? 128 : 255;
        }
    return p;
}

// Mipmapped textures as the demo makes them (gluBuild2DMipmaps): an RGBA square
// minified on a tilted quad, and an RGB caption-sized picture (not a power of
// two, so GLU rescales it) at about its own size, both modulated by the colour.
inline void fixture_textures()
{
    GLuint names[2];
    glGenTextures(2, names);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, names[0]);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (float)GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (float)GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (float)GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, (float)GL_LINEAR_MIPMAP_LINEAR);
    std::vector<unsigned char> square = fixture_checker(128, 128, 8, 4);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, square.data());
    glBindTexture(GL_TEXTURE_2D, names[1]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    std::vector<unsigned char> caption = fixture_checker(304, 50, 5, 3);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, 304, 50, GL_RGB, GL_UNSIGNED_BYTE, caption.data());

    fixture_blend();
    glBindTexture(GL_TEXTURE_2D, names[0]);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);   // minified about 3 times, more at the top
    glTexCoord2f(0, 0); glVertex2f(10, 10);
    glTexCoord2f(2, 0); glVertex2f(110, 10);
    glTexCoord2f(2, 2); glVertex2f(90, 90);
    glTexCoord2f(0, 2); glVertex2f(30, 90);
    glEnd();
    glColor4f(0.5f, 1, 0.8f, 0.7f);
    glBegin(GL_QUADS);   // minified 4 times
    glTexCoord2f(0, 0); glVertex2f(130, 10);
    glTexCoord2f(1, 0); glVertex2f(162, 10);
    glTexCoord2f(1, 1); glVertex2f(162, 42);
    glTexCoord2f(0, 1); glVertex2f(130, 42);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, names[1]);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);   // the caption, as font.cpp draws it, t = 0 at the top
    glTexCoord2f(0, 1); glVertex2f(8, 120);
    glTexCoord2f(0, 0); glVertex2f(8, 170);
    glTexCoord2f(1, 0); glVertex2f(312, 170);
    glTexCoord2f(1, 1); glVertex2f(312, 120);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(2, names);
}

// Client arrays: a coloured line strip (glDrawArrays), quads and a triangle strip
// by index (glDrawElements), and points, as meduusa, meri and evoluutio draw them.
inline void fixture_arrays()
{
    struct V {
        float x, y, z;
    };
    std::vector<V> strip;
    std::vector<float> colours;
    for (int i = 0; i < 30; i++) {
        strip.push_back({10.0f + 10 * i, 40 + 25 * (float)std::cos(i * 0.5), 0});
        float c[4] = {1, i / 30.0f, 0.3f, 0.9f};
        colours.insert(colours.end(), c, c + 4);
    }
    fixture_blend();
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(2);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(V), &strip[0].x);
    glColorPointer(4, GL_FLOAT, 0, colours.data());
    glDrawArrays(GL_LINE_STRIP, 0, (GLsizei)strip.size());

    // a 4 × 3 grid of corners: quads by index, colour per corner
    std::vector<V> grid;
    std::vector<float> gridcol;
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 4; i++) {
            grid.push_back({20.0f + 45 * i + 5 * j, 90.0f + 35 * j, 0});
            float c[4] = {i / 3.0f, j / 2.0f, 1, 0.8f};
            gridcol.insert(gridcol.end(), c, c + 4);
        }
    const GLushort quads[] = {0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6, 4, 5, 9, 8, 6, 7, 11, 10};
    glVertexPointer(3, GL_FLOAT, sizeof(V), &grid[0].x);
    glColorPointer(4, GL_FLOAT, 0, gridcol.data());
    glDrawElements(GL_QUADS, 20, GL_UNSIGNED_SHORT, quads);

    glDisableClientState(GL_COLOR_ARRAY);
    glColor4f(0.9f, 0.9f, 0.3f, 1);
    const GLushort tristrip[] = {8, 4, 9, 5, 10, 6, 11, 7};
    glTranslatef(140, 0, 0);
    glDrawElements(GL_TRIANGLE_STRIP, 8, GL_UNSIGNED_SHORT, tristrip);
    glLoadIdentity();

    glEnable(GL_POINT_SMOOTH);
    glPointSize(3);
    glColor4f(0.5f, 1, 1, 1);
    glVertexPointer(3, GL_FLOAT, sizeof(V), &strip[0].x);
    glTranslatef(0, 150, 0);
    glDrawArrays(GL_POINTS, 0, (GLsizei)strip.size());
    glLoadIdentity();
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Draws the edges of a unit cube as lines.
inline void fixture_cube()
{
    static const float c[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                  {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    static const int e[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    glBegin(GL_LINES);
    for (auto& k : e) {
        glVertex3fv(c[k[0]]);
        glVertex3fv(c[k[1]]);
    }
    glEnd();
}

// The matrix stack: gluPerspective and gluLookAt as view.cpp and the scenes set
// them, cubes placed by push, translate, rotate, scale and pop, smooth wide lines;
// one cube reaches behind the eye, so its lines are cut at the near plane.
inline void fixture_matrices()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, (double)FIXTURE_WIDTH / FIXTURE_HEIGHT, 0.5, 14000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(3, 4, 12, 0, 0, 0, 0, 1, 0);
    fixture_blend();
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(2);
    for (int i = 0; i < 5; i++) {
        glPushMatrix();
        glTranslatef(-6.0f + 3 * i, 0, -i * 2.0f);
        glRotatef(20.0f * i + 10, 0.3f, 1, 0.1f);
        glScalef(1, 0.5f + 0.2f * i, 1);
        glColor4f(1, 0.3f + 0.15f * i, 0.2f, 1);
        fixture_cube();
        glPopMatrix();
    }
    glPushMatrix();
    glTranslatef(3, 4, 10);   // around the eye
    glScalef(4, 4, 4);
    glColor4f(0.3f, 0.8f, 1, 1);
    fixture_cube();
    glPopMatrix();
    // 2D on top, as perspective2D() switches to it
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 1024, 0, 768, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    fixture_square(900, 650, 1, 1, 1, 0.5f);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// The picture inside bars, as view_clear() and view_apply() make it: a scissored
// clear to colour, a smaller viewport, wide points and lines at its edges cut by
// the scissor.
inline void fixture_scissor()
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(40, 30, 240, 180);
    glViewport(40, 30, 240, 180);
    glClearColor(0.1f, 0.2f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 240, 0, 180, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPointSize(8);
    glColor3f(1, 1, 0);
    glBegin(GL_POINTS);
    glVertex2f(1, 90);
    glVertex2f(120, 179);
    glVertex2f(239, 2);
    glEnd();
    glLineWidth(5);
    glColor3f(0, 1, 0.5f);
    glBegin(GL_LINES);
    glVertex2f(-20, -10);
    glVertex2f(260, 200);
    glEnd();
}

struct Fixture {
    const char* name;
    void (*draw)();
};

inline const std::vector<Fixture>& fixtures()
{
    static const std::vector<Fixture> table = {
        {"points_square", [] { fixture_points(false); }},
        {"points_smooth", [] { fixture_points(true); }},
        {"lines_wide", [] { fixture_lines(false, 1); }},
        {"lines_smooth", [] { fixture_lines(true, 1); }},
        {"lines_smooth_faint", [] { fixture_lines(true, 0.4f); }},
        {"strips_loops", fixture_strips},
        {"filled_modes", fixture_filled},
        {"blend_modes", fixture_blends},
        {"blend_toggle", fixture_blend_toggle},
        {"depth", fixture_depth},
        {"textures", fixture_textures},
        {"arrays", fixture_arrays},
        {"matrices", fixture_matrices},
        {"scissor", fixture_scissor},
    };
    return table;
}
