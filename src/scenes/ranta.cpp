// ranta.cpp: an island in a wireframe sea under a sky darkening to night; a town grows,
// gadgets stream in, searchlights sweep, the camera soars up at the end.
// The only scene that writes clearcolor: it leaves the background black for the rest.
#include "scenes/ranta.h"

#include "math/matikka.h"
#include "math/stuff.h"
#include "render/primitives.h"
#include "render/view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

int rantagridx = 60;
int rantagridz = 60;
Vector* rantagrid = nullptr;
Vector* saari = nullptr;
Vector keskusta(0, 0, 4);
int talocount = 50;
Talo* talot = nullptr;
int vekotincount = 500;
Vekotin* vekottimet = nullptr;
int valonheitincount = 11;
float valonheitinradius = 1.7f;
Valonheitin* valonheittimet = nullptr;

static const int RANTA_SEED = 16088;   // the town's layout does not depend on earlier scenes

// Centres (x, z) of the island's seven bumps, each of radius 3 and height 1; the
// fourth lies outside the grid and only its flank reaches it.
static const float bumps[7][2] = {
    {0, 0}, {5, 4}, {2, 3.4f}, {-5, 8}, {-3, 3}, {3, 6}, {-1, 7},
};

// Five draws per house: distance, angle, height, colour, stripes.
static void build_houses()
{
    int n = talocount;
    for (int i = 0; i < n; i++) {
        Talo& h = talot[i];
        float r1 = randFloat();
        float r2 = randFloat();
        float d = (float)(2.0 * r1);   // distance from the centre, 0..2
        float a = (float)(2.0 * (double)PI * r2);
        h.position = Vector((float)std::sin((double)a), 0, (float)std::cos((double)a)) * d + keskusta;
        float r3 = randFloat();
        h.height = (float)((1.3 - d) * 1.2 + (2.5 * r3 + 1.0));
        if (d > 1.5f) h.height = (float)((double)h.height * 0.4);
        h.width = 0.3f;
        h.startTime = (float)(0.4 * i / n + 0.1);
        h.endTime = (float)((double)h.startTime + 0.3 / n);
        float g = (float)(0.3 * randFloat() + 0.4);
        h.color = Vector(g, g, g);
        h.stripePeriod = (int)(4.0 * randFloat()) + 2;
    }
}

// Four draws per gadget: colour, then the jitter's z, y, x.
static void build_gadgets()
{
    static const Vector compass[4] = {
        Vector(-10, 2.1f, 0), Vector(10, 2.1f, 0), Vector(0, 2.1f, 10), Vector(0, 2.1f, -10),
    };
    for (int i = 0; i < vekotincount; i++) {
        Vekotin& v = vekottimet[i];
        v.startTime = (float)(0.001 * i + 0.35);
        v.endTime = (float)((double)v.startTime + 0.27);
        float g = (float)(0.3 * randFloat() + 0.5);
        v.color = Vector(g, g, g);
        float r2 = randFloat();
        float r3 = randFloat();
        float r4 = randFloat();
        Vector jitter = Vector((float)(r4 - 0.5), (float)(r3 - 0.5), (float)(r2 - 0.5)) * 0.6f;
        v.from = (keskusta + compass[i % 4]) + jitter;
        v.to = (keskusta + Vector(0, 2.1f, 0)) + jitter;
    }
}

// Two draws per searchlight: length, speed. They stand evenly on a ring round the centre.
static void build_searchlights()
{
    int n = valonheitincount;
    for (int i = 0; i < n; i++) {
        Valonheitin& l = valonheittimet[i];
        float q = (float)((double)i / n);
        l.startTime = (float)(0.1 * q + 0.5);
        l.endTime = (float)((double)l.startTime + 0.1);
        float theta = (float)(2.0 * (double)PI * q);
        l.position = Vector((float)std::sin((double)theta), 0, (float)std::cos((double)theta)) * valonheitinradius +
                     keskusta;
        l.position.y = 0.5f;
        l.length = (float)(0.3 * randFloat() + 0.9424776);
        l.speed = (float)(7.0 * randFloat() + 15.0);
    }
}

void ranta_init()
{
    int points = rantagridz * rantagridx;
    rantagrid = new Vector[points];
    saari = new Vector[points];
    for (int i = 0; i < rantagridz; i++) {
        for (int j = 0; j < rantagridx; j++) {
            Vector v((float)((j - 0.5 * rantagridx) * 0.2), 0, (float)((i - 0.5 * rantagridz) * 0.2));
            rantagrid[i * rantagridx + j] = v;
            float h = 0;   // summed in single precision
            for (const float* b : bumps) {
                float dist = (v - Vector(b[0], 0, b[1])).length();
                double rise = std::max(0.0, (3.0 - dist) / 3.0);
                h = (float)((double)h + std::sin(rise * (double)PI * 0.5));
            }
            saari[i * rantagridx + j] = v + Vector(0, h, 0);
        }
    }
    talot = new Talo[talocount];
    setSeed(RANTA_SEED);
    build_houses();
    vekottimet = new Vekotin[vekotincount];
    build_gadgets();
    valonheittimet = new Valonheitin[valonheitincount];
    build_searchlights();
}

void ranta_tausta(float t)
{
    glDepthMask(GL_FALSE);
    perspective2D(1, 1);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    // The depth test stays as the previous scene left it: during the overlap the
    // flowers nearer than the bands stay in front of them.

    double d = calcPosFloat(t, 0.2f, 1);    // darkening of the upper sky
    double n = calcPosFloat(t, 0.7f, 0.9f); // fall of night
    float a = (float)(1.0 - n);
    clearcolor = Vector(a, a, a);

    glBegin(GL_QUADS);
    for (int k = 0; k < 32; k++) {
        float b = (float)((1.0 - (k / 32.0) * d) * a);
        float y0 = (float)(0.5 + k / 64.0);
        float y1 = (float)(0.5 + (k + 1) / 64.0);
        glColor3f(b, b, b);
        glVertex3f(0, y0, 0);
        glVertex3f(1, y0, 0);
        glVertex3f(1, y1, 0);
        glVertex3f(0, y1, 0);
    }
    glEnd();

    perspective3D();
    glLoadIdentity();
    glDepthMask(GL_TRUE);
}

// Eye and target of the camera: a slow drift in over the water, then a climb
// straight up in the last tenth.
static void camera(float t)
{
    double tt = t;
    double lift = 40.0 * std::pow(tt, 60);
    double swing = std::pow(tt, 53);
    Vector eye = Vector((float)(4.5 * tt), (float)(2.4 * tt + 0.35), (float)(2.4 * tt - 6.5)) + Vector(0, (float)lift, 0);
    Vector centre = Vector((float)(2.0 * tt * tt * tt + 10.0 * swing),
                           (float)(1.5 * tt + 25.0 * swing - std::pow(1.0 - tt, 33)), 0) +
                    Vector(0, (float)lift, 0);
    gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, 0, 1, 0);
}

// Any of the given points above sea level.
static bool on_island(const Vector& a, const Vector& b, const Vector& c)
{
    return a.y > 0 || b.y > 0 || c.y > 0;
}

void ranta(float t)
{
    float s = calcSaturate(t, 0, 1, 7);
    ranta_tausta(t);

    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    camera(t);

    // A fresh depth buffer, so the island never collides with the flowers.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);

    // Opaque from the first frame, gone from t = 0.62, faintly back as s falls.
    float k = (float)(1.0 - (double)calcPosFloat(t, 0.6f, 0.62f) * s);
    if (k > 0) monoliitti(Vector(-3, 1, 3), k, 0.4f);

    const int nx = rantagridx;
    double tt = t;
    double green = 1.0 - tt * tt, grey = tt * tt;
    glBegin(GL_QUADS);
    for (int i = 0; i < rantagridz - 1; i++) {
        for (int j = 0; j < nx - 1; j++) {
            const Vector& p00 = saari[i * nx + j];
            const Vector& p01 = saari[i * nx + j + 1];
            const Vector& p11 = saari[(i + 1) * nx + j + 1];
            const Vector& p10 = saari[(i + 1) * nx + j];
            // Cells wholly at sea level are left out; one raised corner draws the whole cell.
            if (!(on_island(p00, p01, p11) || p10.y > 0)) continue;
            double g = ((i ^ j) % 4) / 3.0 * 0.3 + 0.7;   // fixed dither: 0.7, 0.8, 0.9, 1.0
            glColor4f((float)((0.85 * green + 0.8 * grey) * g), (float)((0.95 * green + 0.8 * grey) * g),
                      (float)((0.85 * green + 0.8 * grey) * g), s);
            vertex(p00);
            vertex(p01);
            vertex(p11);
            vertex(p10);
        }
    }
    glEnd();

    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    for (int i = 0; i < talocount; i++) talot[i].draw(t, s);

    // One strip for the whole island: consecutive cells join up, which hatches
    // the island with diagonals. Lifted a little so it floats over the surface.
    glDepthMask(GL_FALSE);
    glPushMatrix();
    glScalef(1, 1.03f, 1);
    glColor4f((float)(0.13 * tt), (float)(0.2 * tt), (float)(0.1 * tt), (float)(0.7 * s));
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < rantagridz - 1; i++) {
        for (int j = 0; j < nx - 1; j++) {
            const Vector& a = saari[i * nx + j];
            const Vector& b = saari[i * nx + j + 1];
            const Vector& c = saari[(i + 1) * nx + j];
            if (!on_island(a, b, c)) continue;
            vertex(a);
            vertex(b);
            vertex(a);
            vertex(c);
        }
    }
    glEnd();
    glPopMatrix();

    glColor4f(0.1f, 0.2f, 0.4f, (float)(0.6 * s));
    glBegin(GL_LINES);
    for (int i = 0; i < rantagridz - 1; i++) {
        for (int j = 0; j < nx - 1; j++) {
            const Vector& a = rantagrid[i * nx + j];
            vertex(a);
            vertex(rantagrid[i * nx + j + 1]);
            vertex(a);
            vertex(rantagrid[(i + 1) * nx + j]);
        }
    }
    glEnd();

    // Gadgets keep the alpha blend, the depth test and the read-only depth buffer.
    for (int i = 0; i < vekotincount; i++) vekottimet[i].draw(t, s);
    for (int i = 0; i < valonheitincount; i++) valonheittimet[i].draw(t, s);
}

void ranta_free()
{
    delete[] talot;
    delete[] vekottimet;
    delete[] valonheittimet;
    delete[] rantagrid;
    delete[] saari;
    talot = nullptr;
    vekottimet = nullptr;
    valonheittimet = nullptr;
    rantagrid = nullptr;
    saari = nullptr;
}
