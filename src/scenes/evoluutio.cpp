// evoluutio.cpp: life reaches land. Wind streaks blow over a faint bumpy grid; a
// monolith fades in, the ground turns green, red, yellow and white berries spread
// out from the centre, and the view swings away at the end. 3:10.0–3:38.0.
#include "scenes/evoluutio.h"

#include "math/matikka.h"
#include "render/primitives.h"
#include "shell/stuff.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

Vector* evogrid = nullptr;
float* evogridalpha = nullptr;
WindStreak* tuuli = nullptr;
Vector* marjapos = nullptr;
Vector* marjacol = nullptr;
float* marjaalpha = nullptr;

static const int GRID_POINTS = EVO_GRID * EVO_GRID;
static Vector groundcorners[GRID_POINTS];   // evogrid lowered 0.005, so the green sits under the lines
static int nextcol[GRID_POINTS];            // index of (row, column + 1 mod 40)
static int nextrow[GRID_POINTS];            // index of (row + 1 mod 40, column)

// Power of a float in double, rounded to float.
static float powf_d(float base, double exponent)
{
    return (float)std::pow((double)base, exponent);
}

void evoluutio_init()
{
    evogrid = new Vector[GRID_POINTS];
    evogridalpha = new float[GRID_POINTS];
    tuuli = new WindStreak[EVO_STREAKS];
    marjapos = new Vector[EVO_BERRIES];
    marjacol = new Vector[EVO_BERRIES];
    marjaalpha = new float[EVO_BERRIES];

    setSeed(115);

    const float rim = Vector(20, 0, 0).length();
    for (int i = 0; i < EVO_GRID; i++) {
        for (int j = 0; j < EVO_GRID; j++) {
            int n = EVO_GRID * i + j;
            float r = randFloat();
            Vector v((float)(j - 20), (float)(0.1 * r), (float)(i - 20));
            evogrid[n] = v * 0.3f;
            // Single-precision length: whether a point on the rim takes the second
            // draw depends on its bump height, and the whole sequence after it too.
            float d = v.length();
            if (d <= rim) {
                float r2 = randFloat();
                float f = powf_d((float)(1.0 - (double)d / rim), 2.0);
                evogridalpha[n] = (float)((0.7 * r2 + 0.5) * f);
            } else {
                evogridalpha[n] = 0.0f;
            }
            nextcol[n] = EVO_GRID * i + (j + 1) % EVO_GRID;
            nextrow[n] = EVO_GRID * ((i + 1) % EVO_GRID) + j;
            groundcorners[n] = evogrid[n] - Vector(0, 0.005f, 0);
        }
    }

    for (int k = 0; k < EVO_STREAKS; k++) {
        const bool special = k == 0;
        const float w = special ? 0.4f : 7.0f;
        const float h = special ? 0.5f : 3.5f;
        float r1 = randFloat();
        float r2 = randFloat();
        float x = (float)(((double)r1 - 0.5) * w);
        float y = (float)std::fabs(((double)r2 - 0.5) * h);
        float R = Vector((float)(w / 2.0), 0, 0).length();
        float e = Vector(x, y, 0).length();
        float f = e <= R ? powf_d((float)(1.0 - (double)e / R), 2.0) : 0.0f;
        float r3 = randFloat();
        float g = powf_d(f, (double)0.30000001f);
        WindStreak& s = tuuli[k];
        s.strength = (float)((0.5 * r3 + 0.7) * g);
        if (special) {
            s.start = Vector(x, (float)(y + 0.4), -3);
            s.end = Vector(x, (float)(y + 0.4), 0);
        } else {
            s.start = Vector(x, y, 3);
            s.end = Vector(x, y, -3);
        }
        s.color = Vector(0.2f, 0.2f, 0.2f);
    }

    int q = 0;
    for (int n = 0; n < EVO_BERRIES / 6; n++) {
        float h = (float)(6.0 * n / 2000.0);
        float theta = (float)((double)PI2 * randFloat());
        Vector c = Vector((float)std::sin((double)theta), 0, (float)std::cos((double)theta)) * h;
        float a = (float)(1.0 - (double)h / 6.0);
        for (int m = 0; m < 6; m++) {
            float phi = (float)((double)PI2 * m / 6.0);
            float rho = randFloat();
            marjapos[q] = c + Vector((float)std::sin((double)phi), 0, (float)std::cos((double)phi)) * rho * 0.03f;
            int kind = (int)(3.0 * randFloat());
            float rA = randFloat();
            float rB = randFloat();
            float rC = randFloat();
            float red = (float)(0.9 + 0.1 * rC);
            switch (kind) {
            case 0:
                marjacol[q] = Vector(red, (float)(0.15 + 0.1 * rB), (float)(0.07 + 0.1 * rA));
                break;
            case 1:
                marjacol[q] = Vector(red, (float)(0.8 + 0.1 * rB), (float)(0.15 + 0.1 * rA));
                break;
            default:   // 2, and 3 from a draw of exactly 1.0: white
                marjacol[q] = Vector(red, (float)(0.9 + 0.1 * rB), (float)(0.9 + 0.1 * rA));
                break;
            }
            marjaalpha[q] = a;
            q++;
        }
    }
}

Vector tuulifunktio(Vector p, float s)
{
    const double x = p.x, y = p.y, z = p.z;
    const float T = (float)(4.2 * s);
    const double y7 = (float)(7.0 * y);
    const double T3 = (float)(3.0 * T);
    const double T5 = (float)(5.0 * T);
    return Vector((float)(std::cos(0.7 * (5.0 * x + y7) + T5) + std::sin(6.0 * T + 0.7 * (8.0 * x))),
                  (float)(std::cos(0.7 * (7.0 * x + 5.0 * y + 0.4 * y * z) + T3) +
                          std::sin(4.0 * T + 0.7 * (5.5 * z + 4.0 * y))),
                  (float)(std::cos(3.0 * T + 0.7 * (6.0 * x + y7)) + std::sin(0.7 * (12.0 * y + 11.0 * z) + T5)));
}

void evoluutio(float t)
{
    const float F = calcSaturate(t, 0, 1, 10);
    const double T = t;

    glLoadIdentity();
    Vector eye((float)(-0.6 - 2.0 * T), (float)(0.4 + 0.3 * T), (float)(4.0 * T - 5.0));
    const double t3 = (float)(3.0 * T), t2 = (float)(2.0 * T);
    // t^245 keeps the swing under 0.03 units until t = 0.97, then turns the view away.
    Vector swing = Vector((float)std::sin(t3), (float)(0.1 * std::sin(t2)), (float)std::cos(t3)) * 50.0f *
                   (float)std::pow(T, 245.0);
    Vector centre = Vector(0.4f, (float)(0.2 + 0.5 * T), 0) - swing;
    gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, 0, 1, (float)(-0.2 * T));

    const float A = calcPosFloat(t, 0.5f, 0.75f);         // green ground
    const float B = calcPosFloat(t, 0.38f, 0.4f);         // monolith
    const float W = 1.0f - calcPosFloat(t, 0.0f, 0.8f);   // wind
    const float M = calcPosFloat(t, 0.7f, 0.9f);          // berries

    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(1.5f);

    // One strip: each point's two edges, plus a diagonal into the next point that
    // the falloff leaves nearly invisible (the wrapped edges likewise).
    glBegin(GL_LINE_STRIP);
    for (int n = 0; n < GRID_POINTS; n++) {
        const int c = nextcol[n], r = nextrow[n];
        glColor4f(0.2f, 0.1f, 0.05f, F * evogridalpha[n]);
        glVertex3fv(&evogrid[n].x);
        glColor4f(0.2f, 0.1f, 0.05f, F * evogridalpha[c]);
        glVertex3fv(&evogrid[c].x);
        glColor4f(0.2f, 0.1f, 0.05f, F * evogridalpha[n]);
        glVertex3fv(&evogrid[n].x);
        glColor4f(0.2f, 0.1f, 0.05f, F * evogridalpha[r]);
        glVertex3fv(&evogrid[r].x);
    }
    glEnd();

    if (A > 0) {
        glBegin(GL_QUADS);
        for (int n = 0; n < GRID_POINTS; n++) {
            const int corner[4] = {n, nextcol[n], nextrow[nextcol[n]], nextrow[n]};
            for (int v : corner) {
                glColor4f(0.1f, 0.3f, 0.07f, F * evogridalpha[v] * A);
                glVertex3fv(&groundcorners[v].x);
            }
        }
        glEnd();
    }

    if (B > 0) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        monoliitti(Vector(0, -0.007f, 0), F * B, 1);
    }

    if (W > 0) {
        glLineWidth(1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_DEPTH_TEST);
        const float t16 = 16.0f * t;   // exact: a power of two
        const float phase = t16 - (float)(int)t16;
        const float s = (float)(6.0 * T);
        glBegin(GL_LINES);
        for (int k = 0; k < EVO_STREAKS; k++) {
            // Each streak wraps from end to start where its weight sin(π·u) is 0.
            float u = (float)((double)k / EVO_STREAKS) + phase;
            if (u > 1.0f) u -= 1.0f;
            const WindStreak& w = tuuli[k];
            float weight = (float)std::sin((double)PI * u) * F * W;
            Vector P = lerpVector(w.start, w.end, u);
            Vector Q = P + tuulifunktio(P, s) * 0.01f;
            glColor4f(w.color.x, w.color.y, w.color.z, weight * w.strength * 0.8f);
            glVertex3fv(&P.x);
            glVertex3fv(&Q.x);
        }
        glEnd();
    }

    if (M > 0) {
        glLineWidth(1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_DEPTH_TEST);
        glPointSize(3);
        const int shown = (int)(M * 2000.0f * 6.0f);
        glBegin(GL_POINTS);
        for (int q = 0; q < shown; q++) {
            glColor4f(marjacol[q].x, marjacol[q].y, marjacol[q].z, M * marjaalpha[q] * 0.6f * F);
            glVertex3fv(&marjapos[q].x);
        }
        glEnd();
    }
}

void evoluutio_free()
{
    delete[] evogrid;
    delete[] evogridalpha;
    delete[] tuuli;
    delete[] marjapos;
    delete[] marjacol;
    delete[] marjaalpha;
    evogrid = nullptr;
    evogridalpha = nullptr;
    tuuli = nullptr;
    marjapos = nullptr;
    marjacol = nullptr;
    marjaalpha = nullptr;
}
