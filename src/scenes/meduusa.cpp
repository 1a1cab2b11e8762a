// meduusa.cpp: three jellyfish among floating specks and tumbling sticks on white,
// each dimming briefly three times in turn; all rushes away after t = 0.86.
#include "scenes/meduusa.h"

#include "math/matikka.h"
#include "math/matrix.h"
#include "math/stuff.h"
#include "render/view.h"

#include <GL/gl.h>

#include <cmath>

const int MERIDIANS = 30;
const int RINGS = 70;
const int TENTACLES = 11;
const int TENTACLE_POINTS = 30;
const int SPECKS = 500;
const int STICKS = 200;
const int SHELLS = 10;

Vector** meduusaverteksit = nullptr;
Vector** lonkerot = nullptr;
Vector* kelluvat = nullptr;
Vector* kelluvat2 = nullptr;
Vector* tikut = nullptr;
Vector* tikkurotations = nullptr;
Sync* meduusasync1 = nullptr;
Sync* meduusasync2 = nullptr;
Sync* meduusasync3 = nullptr;
Sync* meduusasync4 = nullptr;
Sync* meduusasync5 = nullptr;
Sync* meduusasync6 = nullptr;
Sync* meduusasync7 = nullptr;
Sync* meduusasync8 = nullptr;
Sync* meduusasync9 = nullptr;

// Fixed parts of the body, independent of the phase.
static Matrix meridianturn[MERIDIANS];    // turn of meridian j about y, 2π·j/30
static Matrix tentacleturn[TENTACLES];    // turn of tentacle k about y, 2π·k/11
static Vector tentacleroot[TENTACLES];    // tentacle k's first point before its turn
static float ringu[RINGS];                // ring i's height parameter u = i/70
static float ringangle[RINGS];            // π·u, radians
static float ringbreath[RINGS];           // 4π·i/70, radians
static double meridianbreath[MERIDIANS];  // 8π·j/30, rounded only together with the phase term
static float tentaclealpha[TENTACLE_POINTS];   // sin(π·m/30): clear at the root, darkest midway
static_assert(sizeof(Vector) == 3 * sizeof(float), "vertex arrays read Vectors as packed xyz");

// The shells are copies of the bell at scale k/9: at full size the rings lie 1 to 3
// pixels apart on screen, at smaller scales a fraction of that, so most of the 4140
// triangles of a shell cover no pixel centre and cost the rasteriser all the same.
// Every shell takes every ring near the apex, where the profile bends sharply; below
// it the five inner shells take every sixth ring and the four outer ones every
// third, whose chords lie within a fraction of a pixel of the curve: the outline
// against the water moves by single edge pixels, none a viewer can find. All 30
// meridians are kept.
static const int APEX_RINGS = 5;                                        // rings 0..4 always drawn
static const int LEVELS = 2;
static const int levelstep[LEVELS] = {3, 6};                            // ring steps below the apex
static const int shelllevel[SHELLS] = {0, 1, 1, 1, 0, 0, 0, 0, 0, 0};   // shell k's level (shell 0 is not drawn)
static int levelfirst[LEVELS + 1];                             // level L's corners: shellquads[levelfirst[L]..]

// Vertex arrays: the bell grid packed meridian by meridian, point (j, i) at j·RINGS + i.
// Shells and net are drawn from unindexed copies: indexed quads come out split along
// the other diagonal, which changes pixels where a quad folds over at the silhouette.
static Vector bell[MERIDIANS * RINGS];
static Vector bellquads[MERIDIANS * (RINGS - 1) * 4 * LEVELS];  // shellquads' corners, in order
static Vector bellnet[MERIDIANS * (RINGS - 1 + 10) * 2];   // netlines' ends, in order
static GLushort shellquads[MERIDIANS * (RINGS - 1) * 4 * LEVELS];  // quad corners (j,i) (j+1,i) (j+1,i') (j,i')
static GLushort netlines[MERIDIANS * (RINGS - 1 + 10) * 2]; // each meridian's segments, then its ring step
static int netcount = 0;                                   // indices used in netlines
static float tentaclecolours[TENTACLE_POINTS][4];          // per-call RGBA along a tentacle

void meduusa_init()
{
    meduusaverteksit = new Vector*[MERIDIANS];
    for (int j = 0; j < MERIDIANS; j++) meduusaverteksit[j] = new Vector[RINGS];
    lonkerot = new Vector*[TENTACLES];
    for (int k = 0; k < TENTACLES; k++) lonkerot[k] = new Vector[TENTACLE_POINTS];
    kelluvat = new Vector[SPECKS];
    kelluvat2 = new Vector[SPECKS];
    tikut = new Vector[STICKS];
    tikkurotations = new Vector[STICKS];
    meduusasync3 = new Sync(167800, 168300);
    meduusasync1 = new Sync(168050, 168350);
    meduusasync2 = new Sync(168300, 168600);
    meduusasync5 = new Sync(176500, 176800);
    meduusasync6 = new Sync(176750, 177050);
    meduusasync4 = new Sync(177000, 177300);
    meduusasync9 = new Sync(185300, 185600);
    meduusasync8 = new Sync(185550, 185850);
    meduusasync7 = new Sync(185800, 186100);

    // Radii 5·(1 − r·r') crowd toward the outer shell.
    for (int i = 0; i < SPECKS; i++) {
        float r[8];
        for (float& v : r) v = randFloat();
        kelluvat[i] = sphereCoord((float)(5.0 * (1.0 - (double)r[0] * r[1])), (float)((double)PI * r[2]),
                                  (float)((double)PI2 * r[3]));
        kelluvat2[i] = sphereCoord((float)(5.0 * (1.0 - (double)r[4] * r[5])), (float)((double)PI * r[6]),
                                   (float)((double)PI2 * r[7]));
    }
    for (int i = 0; i < STICKS; i++) {
        float r[8];   // r[4] is drawn to keep the sequence and not used
        for (float& v : r) v = randFloat();
        tikut[i] = sphereCoord((float)(5.0 * (1.0 - (double)r[0] * r[1])), (float)((double)PI * r[2]),
                               (float)((double)PI2 * r[3]));
        tikkurotations[i] = Vector(r[7], r[6], r[5]) * 2.0f * PI;
    }

    for (int j = 0; j < MERIDIANS; j++) {
        meridianturn[j].makeRotation(0, (float)((double)PI2 * j / MERIDIANS), 0);
        meridianbreath[j] = 8.0 * (double)PI * j / MERIDIANS;
    }
    for (int i = 0; i < RINGS; i++) {
        ringu[i] = (float)(i / (double)RINGS);
        ringangle[i] = (float)((double)PI * ringu[i]);
        ringbreath[i] = (float)(4.0 * (double)PI * i / RINGS);
    }
    for (int k = 0; k < TENTACLES; k++) {
        float f = (float)(k / (double)TENTACLES);
        tentacleroot[k] = Vector((float)(0.1 + 0.05 * (double)(float)std::sin(57.0 * f)), 0, 0);
        tentacleturn[k].makeRotation(0, (float)((double)PI2 * f), 0);
    }
    for (int m = 0; m < TENTACLE_POINTS; m++)
        tentaclealpha[m] = (float)std::sin((double)PI * m / TENTACLE_POINTS);

    int q = 0;
    for (int level = 0; level < LEVELS; level++) {
        levelfirst[level] = q;
        int rings[RINGS], kept = 0;
        for (int i = 0; i < RINGS; i++)
            if (i < APEX_RINGS || (i - (APEX_RINGS - 1)) % levelstep[level] == 0 || i == RINGS - 1) rings[kept++] = i;
        for (int j = 0; j < MERIDIANS; j++) {
            int here = j * RINGS, next = ((j + 1) % MERIDIANS) * RINGS;
            for (int r = 0; r + 1 < kept; r++) {
                shellquads[q++] = (GLushort)(here + rings[r]);
                shellquads[q++] = (GLushort)(next + rings[r]);
                shellquads[q++] = (GLushort)(next + rings[r + 1]);
                shellquads[q++] = (GLushort)(here + rings[r + 1]);
            }
        }
    }
    levelfirst[LEVELS] = q;

    netcount = 0;
    for (int j = 0; j < MERIDIANS; j++) {
        int here = j * RINGS, next = ((j + 1) % MERIDIANS) * RINGS;
        for (int i = 0; i < RINGS - 1; i++) {
            netlines[netcount++] = (GLushort)(here + i);
            netlines[netcount++] = (GLushort)(here + i + 1);
            if ((i + 2) % 7 == 0) {
                netlines[netcount++] = (GLushort)(here + i);
                netlines[netcount++] = (GLushort)(next + i);
            }
        }
    }
}

void buildmeduusa(float a)
{
    // Profile: meridian 0, radius 0 at the apex widening to the rim.
    float e = (float)(0.4 + 0.1 * std::sin(17.0 * a));
    float b = (float)(0.8 + 0.1 * std::sin(37.0 * a));
    double swell = 1.0 + 0.2 * std::cos(24.0 * a);
    Vector* profile = meduusaverteksit[0];
    for (int i = 0; i < RINGS; i++) {
        double pu = ringangle[i];
        float ripple = (float)(0.2 * std::sin(1.2 * pu) + 0.01 * std::cos(3.0 * pu + 65.0 * a));
        float r = (float)(0.8 + ripple);
        float pw = (float)std::pow((double)b * ringu[i], (double)e);
        float p = (float)(swell * pw);
        profile[i] = Vector((float)((double)p * r), ringu[i], 0) + Vector(0, -0.5f, 0);
    }
    for (int j = 1; j < MERIDIANS; j++)
        for (int i = 0; i < RINGS; i++) meduusaverteksit[j][i] = profile[i] * meridianturn[j];

    // Tentacles, each in its own turned plane, swinging wider toward the end.
    const float step = (float)(2.0 / 11.0);
    const Vector rise(0, (float)((double)step * 0.7), 0);
    for (int k = 0; k < TENTACLES; k++) {
        Vector p = tentacleroot[k];
        for (int m = 0; m < TENTACLE_POINTS; m++) {
            float g = (float)(m / (double)TENTACLE_POINTS);
            lonkerot[k][m] = p * tentacleturn[k];
            double x = std::sin(1.3 * 15 * a + 12.0 * g) + 0.7 * std::cos(8.0 * g + 1.3 * 4 * a);
            float z = (float)(std::cos(15.3 * g + 1.3 * 17 * a) + 0.5 * std::sin(3.5 * g + 1.3 * 5.2 * a));
            p += rise;
            p += Vector((float)x, 0, z) * 0.06f * (float)(2.0 * g + 0.7) * 0.5f;
        }
    }

    // Breathing: T is a sum of a ring term and a meridian term, so each sine is taken once.
    double s17 = std::sin(17.0 * a);
    double ringterm[RINGS], meridianterm[MERIDIANS];
    for (int i = 0; i < RINGS; i++) ringterm[i] = 0.2 * std::sin(57.0 * a + ringbreath[i]);
    for (int j = 0; j < MERIDIANS; j++)
        meridianterm[j] = 0.25 * std::sin((double)(float)(meridianbreath[j] + 48.0 * a));
    for (int j = 0; j < MERIDIANS; j++)
        for (int i = 0; i < RINGS; i++) {
            float tt = (float)((s17 + ringterm[i]) + meridianterm[j]);
            meduusaverteksit[j][i] *= (float)(0.95 + 0.13 * tt);
        }
}

void drawmeduusa(Vector colour, float a, float strength)
{
    buildmeduusa(a);

    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);

    for (int j = 0; j < MERIDIANS; j++)
        for (int i = 0; i < RINGS; i++) bell[j * RINGS + i] = meduusaverteksit[j][i];
    for (int q = 0; q < levelfirst[LEVELS]; q++) bellquads[q] = bell[shellquads[q]];
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vector), &bellquads[0].x);

    // Ten nested shells, scale k/9; shell 0 has scale 0 and covers no pixel, so it is skipped.
    float throb = (float)std::sin(36.0 * a);
    for (int k = 1; k < SHELLS; k++) {
        float f = (float)(k / 9.0);
        glColor4f(colour.x, colour.y, colour.z,
                  (float)(((double)throb * 0.3 + 0.7) * strength * 0.3 * (1.0 - 0.5 * f)));
        glPushMatrix();
        glScalef(f, f, f);
        int level = shelllevel[k];
        glDrawArrays(GL_QUADS, levelfirst[level], levelfirst[level + 1] - levelfirst[level]);
        glPopMatrix();
    }

    // Net: 30 meridians and 10 rings, just outside the bell, tested but not written to depth.
    // Separate segments, so one batch draws them as one batch per meridian would.
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glColor4f(0, 0, 0, (float)(0.4 * strength));
    glPushMatrix();
    glScalef(1.03f, 1.03f, 1.03f);
    for (int q = 0; q < netcount; q++) bellnet[q] = bell[netlines[q]];
    glVertexPointer(3, GL_FLOAT, sizeof(Vector), &bellnet[0].x);
    glDrawArrays(GL_LINES, 0, netcount);
    glPopMatrix();

    for (int m = 0; m < TENTACLE_POINTS; m++) {
        tentaclecolours[m][0] = 0;
        tentaclecolours[m][1] = 0;
        tentaclecolours[m][2] = 0;
        tentaclecolours[m][3] = (float)((double)tentaclealpha[m] * 0.4 * strength);
    }
    glColorPointer(4, GL_FLOAT, 0, tentaclecolours);
    glEnableClientState(GL_COLOR_ARRAY);
    for (int k = 0; k < TENTACLES; k++) {
        glVertexPointer(3, GL_FLOAT, sizeof(Vector), &lonkerot[k][0].x);
        glDrawArrays(GL_LINE_STRIP, 0, TENTACLE_POINTS);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glColor4fv(tentaclecolours[TENTACLE_POINTS - 1]);

    glDepthMask(GL_TRUE);
}

// How far the group has left, 0 until t = 0.86 and 1 at t = 1.
static float departure(float t)
{
    double s = std::sin((double)calcPosFloat(t, 0.86f, 1) * PI * 0.5);
    return (float)std::pow(s, 15.0);
}

// sin(π·x) of a pulse's ramp: a half wave inside its interval, about 0 outside.
static float pulse(Sync* sync, int ms)
{
    return (float)std::sin((double)PI * sync->getVal((unsigned int)ms));
}

MeduusaLook meduusa_look(float t, int ms)
{
    MeduusaLook look;
    look.fade = calcSaturate(t, 0, 1, 5);
    look.departure = departure(t);
    float k = (float)(1.0 - (double)look.departure * look.departure);
    Sync* pulses[3][3] = {
        {meduusasync1, meduusasync4, meduusasync7},
        {meduusasync2, meduusasync5, meduusasync8},
        {meduusasync3, meduusasync6, meduusasync9},
    };
    for (int n = 0; n < 3; n++) {
        float sum = (float)(((double)pulse(pulses[n][0], ms) + pulse(pulses[n][1], ms)) + pulse(pulses[n][2], ms));
        float dim = (float)(1.0 - 0.8 * sum);
        look.strength[n] = (float)((double)look.fade * k * dim);
    }
    return look;
}

// One cloud of specks as points in the current colour.
static void draw_specks(const Vector* specks)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vector), &specks[0].x);
    glDrawArrays(GL_POINTS, 0, SPECKS);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void meduusa(float t)
{
    const MeduusaLook look = meduusa_look(t, originalaika);
    const float fade = look.fade;
    const float* strength = look.strength;

    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    glTranslatef(0, 0, (float)(-6.0 - 1000.0 * look.departure));
    glRotatef(180, 0, 0, 1);

    glPushMatrix();
    glTranslatef(-t, (float)(-1.6 * t), (float)(-2.4 * t));
    glRotatef((float)(40.0 * t), 0.89f, 0.5f, -1);
    drawmeduusa(Vector(0.5f, 0.2f, 0.6f), t, strength[0]);
    glPopMatrix();

    glPushMatrix();
    glTranslatef((float)(-0.5 * t - 1.0), (float)(1.5 - 0.9 * t), (float)(1.0 - 1.2 * t));
    glRotatef((float)(40.0 * t), 0.59f, 0.25f, -0.7f);
    drawmeduusa(Vector(0.6f, 0.3f, 0.4f), (float)(0.6 * t - 0.1), strength[1]);
    glPopMatrix();

    glPushMatrix();
    glTranslatef((float)(2.0 - 0.1 * t), (float)(0.7 - 0.6 * t), (float)(2.0 - t));
    glRotatef((float)(40.0 * t + 10.0), 0.19f, 0.25f, -0.7f);
    drawmeduusa(Vector(0.8f, 0.3f, 0.8f), (float)(0.8 * t - 0.4), strength[2]);
    glPopMatrix();

    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glEnable(GL_POINT_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);

    // Specks and sticks are gone from t = 0.94.
    float late = (float)(1.0 - calcPosFloat(t, 0.8f, 0.94f));
    float speckalpha = (float)((double)fade * 0.3 * late);

    glPushMatrix();
    glRotatef((float)(30.0 * t), 1, 1, 1);
    glTranslatef(0, t, 0);
    point_size(3);
    glColor4f(0, 0, 0, speckalpha);
    draw_specks(kelluvat);
    glPopMatrix();

    glPushMatrix();
    glRotatef((float)(-20.0 * t), 0.4f, -0.7f, 0.6f);
    glTranslatef(0, (float)(0.8 * t), 0);
    point_size(2);
    draw_specks(kelluvat2);
    glPopMatrix();

    // Sticks 0.05 long, each tumbling at its own rates.
    glPushMatrix();
    glRotatef((float)(-20.0 * t), 0.4f, -0.7f, 0.6f);
    glTranslatef(0, (float)(0.8 * t), 0);
    line_width(1);
    glColor4f(0, 0, 0, (float)((double)fade * 0.45 * late));
    float turn = (float)(t + 0.1);
    Vector half(0, 0.025f, 0);
    Matrix rot;
    glBegin(GL_LINES);
    for (int i = 0; i < STICKS; i++) {
        Vector r = tikkurotations[i] * turn;
        rot.makeRotation(r.x, r.y, r.z);
        Vector h = half * rot;
        Vector end1 = tikut[i] + h;
        Vector end2 = tikut[i] - h;
        glVertex3fv(&end1.x);
        glVertex3fv(&end2.x);
    }
    glEnd();
    glPopMatrix();
}

void meduusa_free()
{
    for (int j = 0; j < MERIDIANS; j++) delete[] meduusaverteksit[j];
    delete[] meduusaverteksit;
    for (int k = 0; k < TENTACLES; k++) delete[] lonkerot[k];
    delete[] lonkerot;
    delete[] kelluvat;
    delete[] kelluvat2;
    delete[] tikut;
    delete[] tikkurotations;
    delete meduusasync1;
    delete meduusasync2;
    delete meduusasync3;
    delete meduusasync4;
    delete meduusasync5;
    delete meduusasync6;
    delete meduusasync7;
    delete meduusasync8;
    delete meduusasync9;
    meduusaverteksit = nullptr;
    lonkerot = nullptr;
    kelluvat = kelluvat2 = tikut = tikkurotations = nullptr;
    meduusasync1 = meduusasync2 = meduusasync3 = nullptr;
    meduusasync4 = meduusasync5 = meduusasync6 = nullptr;
    meduusasync7 = meduusasync8 = meduusasync9 = nullptr;
}
