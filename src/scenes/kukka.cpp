// kukka.cpp: a meadow of 500 flowers under a circling camera; each one rises,
// opens its ring of curved petals and closes again, the wave running through the
// flowers in index order (odd ones along a winding path).
#include "scenes/kukka.h"

#include "math/beziercurve.h"
#include "math/matikka.h"
#include "math/stuff.h"
#include "render/view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

Flower* kukat = nullptr;

static const int CURVE_SAMPLES = 10;
static float sampleat[CURVE_SAMPLES];   // curve parameters n × 0.11111111, 0 to 1

// A frame's petal points go to a vertex array and each petal is drawn with two
// indexed calls. The two surface strips (vein with left edge, vein with right
// edge) are joined into one strip by repeated vertices: the four triangles at the
// joint have two equal corners, cover nothing and are dropped, and the right half
// starts on an even position, so its triangles keep their corner order. The two
// edge strips become separate segments, which is how smoothed lines are drawn.
static const int MAX_PETALS = 60;
static const int PETAL_VERTICES = 3 * CURVE_SAMPLES;            // vein, left, right
static const int SURFACE_INDICES = 4 * CURVE_SAMPLES + 2;       // 20 + joint 2 + 20
static const int EDGE_INDICES = 2 * 2 * (CURVE_SAMPLES - 1);    // 2 × 9 segments
static Vector petalpoints[PETAL_VERTICES * MAX_PETALS];
static unsigned short surfaceindex[SURFACE_INDICES * MAX_PETALS];
static unsigned short edgeindex[EDGE_INDICES * MAX_PETALS];

// Petal colour base (r, g, b) per colour class; 0.1 × three draws is added on top.
static const float petalbase[5][3] = {
    {0.9f, 0.15f, 0.07f},   // red
    {0.9f, 0.8f, 0.15f},    // yellow
    {0.9f, 0.25f, 0.7f},    // pink
    {0.11f, 0.2f, 0.9f},    // blue
    {0.9f, 0.9f, 0.9f},     // white
};

static Vector ground_direction(double angle)
{
    return Vector((float)std::sin(angle), 0, (float)std::cos(angle));
}

// Geometry that depends only on the stored fields: the tilt matrix and each
// petal's unscaled tip and edge/vein directions.
static void derive_petals(Flower& f)
{
    f.tilt.makeRotation(f.rotation.x, f.rotation.y, f.rotation.z);
    f.petalFrame = new Vector[4 * f.petalCount];
    const float step = PI2 / (float)f.petalCount;
    for (int k = 0; k < f.petalCount; k++) {
        const float theta = step * (float)k;
        const double th = theta;
        Vector* p = &f.petalFrame[4 * k];
        p[0] = Vector((float)((double)f.petalLength * std::sin(th)), f.petalHeight,
                      (float)((double)f.petalLength * std::cos(th)));
        p[1] = ground_direction(th - f.petalSpread);
        p[2] = ground_direction(th);
        p[3] = ground_direction(th + f.petalSpread);
    }

    // Every petal point is a curve point inside the hull of (0, 0, 0), its edge or vein
    // control and its tip, scaled and turned; every one of those is largest at full
    // size (swell 1). The 1% covers the rounding of the turn and of the products.
    double reach = 0;
    const double dip = std::max(std::fabs(0.5 * f.petalHeight - f.veinDip), (double)f.veinDip);
    for (int k = 0; k < f.petalCount; k++) {
        const double tip = std::hypot((double)f.petalLength, (double)f.petalHeight);
        const double edge = f.edgeBulge * std::hypot(1.0, 0.5 * f.petalHeight);
        const double vein = f.veinBulge * std::hypot(1.0, dip);
        reach = std::max(reach, f.petalScale[k] * std::max(tip, std::max(edge, vein)));
    }
    for (int j = 0; j < 2 * f.stamenCount; j++) reach = std::max(reach, (double)f.stamens[j].length());
    f.reach = (float)(1.01 * reach + 0.001);
}

void kukka_init()
{
    kukat = new Flower[FLOWER_COUNT];
    for (int n = 0; n < CURVE_SAMPLES; n++) sampleat[n] = (float)n * 0.11111111f;
    for (int k = 0; k < MAX_PETALS; k++) {
        const int vein = PETAL_VERTICES * k, left = vein + CURVE_SAMPLES, right = left + CURVE_SAMPLES;
        unsigned short* si = &surfaceindex[SURFACE_INDICES * k];
        for (int n = 0; n < CURVE_SAMPLES; n++) {
            *si++ = (unsigned short)(vein + n);
            *si++ = (unsigned short)(left + n);
        }
        *si++ = (unsigned short)(left + CURVE_SAMPLES - 1);
        *si++ = (unsigned short)vein;
        for (int n = 0; n < CURVE_SAMPLES; n++) {
            *si++ = (unsigned short)(vein + n);
            *si++ = (unsigned short)(right + n);
        }
        unsigned short* ei = &edgeindex[EDGE_INDICES * k];
        for (int side : {left, right})
            for (int n = 0; n + 1 < CURVE_SAMPLES; n++) {
                *ei++ = (unsigned short)(side + n);
                *ei++ = (unsigned short)(side + n + 1);
            }
    }

    for (int i = 0; i < FLOWER_COUNT; i++) {
        Flower& f = kukat[i];
        const float d = (float)i / (float)FLOWER_COUNT;
        const double D = d;

        if (i % 2 == 0) {
            // Scattered over a disc of radius 1.2: angle first, then distance.
            float r1 = randFloat();
            float r2 = randFloat();
            float a = PI2 * r1;
            f.position = ground_direction(a) * r2 * 1.2f;
        } else {
            // Along a winding path in index order, then scattered by up to 0.25:
            // distance first, then angle.
            f.position = Vector((float)(0.5 * std::sin(35 * D) + 0.7 * std::cos(25 * D) - 0.3 * std::cos(16 * D + 0.4)),
                                0,
                                (float)(0.78 * std::cos(33.4 * D) - 0.5 * std::cos(21 * D - 0.4) +
                                        0.25 * std::sin(14.2 * D + 2.1)));
            float r1 = randFloat();
            float r2 = randFloat();
            float rho = (float)(0.25 * r1);
            float a = (float)((double)PI2 * r2);
            f.position += ground_direction(a) * rho;
        }

        float r1 = randFloat();
        float r2 = randFloat();
        float r3 = randFloat();
        f.rotation = Vector((float)(r3 - 0.5), (float)(r2 - 0.5), (float)(r1 - 0.5));

        f.startTime = d;
        f.endTime = (float)(D + 0.12);

        // Every 26th flower is a dense one with 50 to 60 petals.
        f.petalCount = (int)(5.0 * std::sin(17 * D)) + (i % 26 == 0 ? 55 : 11);
        f.petalLength = (float)(0.17 + 0.06 * randFloat());
        f.petalSpread = (float)((double)(float)(0.24 + 0.12 * randFloat()) + 0.04 * std::sin(25 * D));
        f.edgeBulge = (float)(0.18 + 0.05 * randFloat());
        f.veinBulge = (float)(0.15 + 0.02 * randFloat());
        f.veinDip = (float)(0.1 + 0.05 * std::sin(11 * D));
        f.petalHeight = (float)(0.08 + 0.05 * randFloat());

        f.petalAlpha = new float[f.petalCount];
        f.petalScale = new float[f.petalCount];
        for (int j = 0; j < f.petalCount; j++) {
            f.petalAlpha[j] = (float)(0.9 + 0.2 * randFloat());
            f.petalScale[j] = (float)(0.85 + 0.3 * randFloat());
        }

        f.stamenCount = (int)(11.0 * randFloat()) + 10;
        f.stamens = new Vector[2 * f.stamenCount];
        for (int j = 0; j < f.stamenCount; j++) {
            float a = PI2 * randFloat();
            Vector dir = ground_direction(a);
            f.stamens[2 * j] = dir * 0.01f;
            float rho = (float)(0.01 + 0.02 * randFloat());
            float h = (float)(0.02 + 0.03 * randFloat());
            f.stamens[2 * j + 1] = Vector(0, h, 0) + dir * rho;
        }

        // Class 5 (a draw of exactly 1.0) has no base colour: the flower stays
        // black and the three colour draws are not taken.
        int k = (int)(5.0 * randFloat());
        if (k < 5) {
            float c1 = randFloat();
            float c2 = randFloat();
            float c3 = randFloat();
            f.color = Vector(petalbase[k][0], petalbase[k][1], petalbase[k][2]) + Vector(c3, c2, c1) * 0.1f;
        }

        derive_petals(f);
    }
}

// The stamens' state, which is also all that a flower's draw leaves behind: the
// stem's line width, blending on and the stamens' colour.
static void stamen_state(float alpha)
{
    line_width(1);
    glEnable(GL_BLEND);
    glColor4f(0.9f, 0.7f, 0.2f, alpha);
}

void Flower::draw(float growth, float alpha)
{
    const float s = calcSaturate(growth, 0, 1, 1);   // sin(π·growth): full size at 0.5
    if (growth <= 0.0001f || growth >= 0.9999f) return;

    const float stemalpha = alpha * s;
    line_width(1);
    glEnable(GL_BLEND);
    glBegin(GL_LINES);
    glColor4f(1, 1, 1, stemalpha);
    Vector foot = position + Vector(0, -0.4f, 0);
    glVertex3fv(&foot.x);
    glColor4f(0.1f, 0.4f, 0.05f, stemalpha);
    glVertex3fv(&position.x);
    glEnd();

    // All petal points of the flower, PETAL_VERTICES per petal: vein, left edge, right edge.
    const float edgegrey = 1.0f - alpha;
    Vector origin(0, 0, 0);
    for (int k = 0; k < petalCount; k++) {
        const Vector* p = &petalFrame[4 * k];
        Vector T = p[0] * s;
        const float edgey = (float)(0.5 * T.y);
        Vector L = Vector(p[1].x, edgey, p[1].z) * edgeBulge * s;
        Vector M = Vector(p[2].x, (float)(0.5 * T.y - veinDip), p[2].z) * veinBulge * s;
        Vector Q = Vector(p[3].x, edgey, p[3].z) * edgeBulge * s;
        QuadraticBezierCurve vc, lc, rc;
        vc.set(origin, M, T);
        lc.set(origin, L, T);
        rc.set(origin, Q, T);
        const float scale = petalScale[k];
        Vector* vein = &petalpoints[PETAL_VERTICES * k];
        Vector* left = vein + CURVE_SAMPLES;
        Vector* right = left + CURVE_SAMPLES;
        for (int n = 0; n < CURVE_SAMPLES; n++) {
            const float u = sampleat[n];
            vein[n] = position + vc.getValue(u) * scale * tilt;
            left[n] = position + lc.getValue(u) * scale * tilt;
            right[n] = position + rc.getValue(u) * scale * tilt;
        }
    }

    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);   // petals take the current colour
    glVertexPointer(3, GL_FLOAT, sizeof(Vector), petalpoints);
    for (int k = 0; k < petalCount; k++) {
        // Two strips meeting along the vein.
        glEnable(GL_BLEND);
        glColor4f(color.x, color.y, color.z, alpha * petalAlpha[k]);
        glDrawElements(GL_TRIANGLE_STRIP, SURFACE_INDICES, GL_UNSIGNED_SHORT, &surfaceindex[SURFACE_INDICES * k]);

        // Opaque outlines: white while the scene fades, grey at full strength.
        glDisable(GL_BLEND);
        glColor4f(edgegrey, edgegrey, edgegrey, alpha);
        glDrawElements(GL_LINES, EDGE_INDICES, GL_UNSIGNED_SHORT, &edgeindex[EDGE_INDICES * k]);
    }
    glDisableClientState(GL_VERTEX_ARRAY);

    stamen_state(alpha);
    glBegin(GL_LINES);
    for (int j = 0; j < 2 * stamenCount; j++) {
        Vector v = stamens[j] * s + position;
        glVertex3fv(&v.x);
    }
    glEnd();
}

// The four side planes of the view, widened by 2% of the screen so that a box
// beyond one of them lies several pixels off screen, smoothing included.
struct Frustum {
    double plane[4][4];   // (a, b, c, d): a point is beyond when a·x + b·y + c·z + d < 0

    static Frustum current()
    {
        GLfloat mv[16], pr[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, mv);
        glGetFloatv(GL_PROJECTION_MATRIX, pr);
        double m[16];   // projection × modelview, column-major
        for (int c = 0; c < 4; c++)
            for (int r = 0; r < 4; r++) {
                double sum = 0;
                for (int k = 0; k < 4; k++) sum += (double)pr[4 * k + r] * mv[4 * c + k];
                m[4 * c + r] = sum;
            }
        const double widen = 1.02;
        Frustum f;
        for (int p = 0; p < 4; p++) {
            const int row = p / 2;                  // x for left/right, y for bottom/top
            const double sign = p % 2 ? -1.0 : 1.0;   // clip x + 1.02·w ≥ 0, −x + 1.02·w ≥ 0, ...
            for (int c = 0; c < 4; c++) f.plane[p][c] = sign * m[4 * c + row] + widen * m[4 * c + 3];
        }
        return f;
    }

    // Whether the box from the stem foot to reach above and around the head lies
    // wholly beyond one side plane.
    bool outside(const Vector& foot, const Vector& head, float reach) const
    {
        const double x[2] = {(double)head.x - reach, (double)head.x + reach};
        const double y[2] = {std::min((double)foot.y, (double)head.y - reach), (double)head.y + reach};
        const double z[2] = {(double)head.z - reach, (double)head.z + reach};
        for (const auto& p : plane) {
            bool beyond = true;
            for (int c = 0; c < 8 && beyond; c++)
                beyond = p[0] * x[c & 1] + p[1] * y[(c >> 1) & 1] + p[2] * z[c >> 2] + p[3] < 0;
            if (beyond) return true;
        }
        return false;
    }
};

void kukka(float t)
{
    const float fade = calcSaturate(t, 0, 1, 6);
    const double T = t;

    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);

    // Circles a little more than once at a breathing distance; from t ≈ 0.8 the
    // target (t^17) lifts away to (0, 1, 3).
    const float R = (float)(0.6 * std::sin(16 * T) + 1.8);
    const float p = (float)std::pow(T, 17.0);
    const float up = (float)(0.3 * std::sin(4.0 * (double)PI * T));
    gluLookAt((float)(R * std::cos(8 * T)), (float)(0.4 * std::sin(15 * T) + 1.3), (float)(R * std::sin(8 * T)),
              0, p, (float)(3.0 * p), up, (float)(1.0 - up), 0);

    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);

    const Frustum view = Frustum::current();
    const float alpha = 0.7f * fade;
    for (int i = 0; i < FLOWER_COUNT; i++) {
        Flower& f = kukat[i];
        const float growth = calcPosFloat(t, f.startTime, f.endTime);
        if (growth <= 0.0001f || growth >= 0.9999f) continue;
        // A flower wholly off screen draws no pixel and no depth; the state it
        // would have left is set instead.
        if (view.outside(f.position + Vector(0, -0.4f, 0), f.position, f.reach)) {
            stamen_state(alpha);
            continue;
        }
        f.draw(growth, alpha);
    }
}

void kukka_free()
{
    if (!kukat) return;
    for (int i = 0; i < FLOWER_COUNT; i++) {
        delete[] kukat[i].petalAlpha;
        delete[] kukat[i].petalScale;
        delete[] kukat[i].stamens;
        delete[] kukat[i].petalFrame;
    }
    delete[] kukat;
    kukat = nullptr;
}
