// solut.cpp: cells. One hundred white wobbling membranes with a black double
// outline, a pale green nucleus and three tiny bodies, each where amino-acid chain i stood,
// drifting in to 70 % of that distance from the centre.
#include "scenes/solut.h"

#include "math/matikka.h"
#include "math/stuff.h"
#include "render/view.h"
#include "scenes/amino.h"

#include <GL/gl.h>

#include <cmath>

// One cell per amino-acid chain. aminocount1 is constant-initialised, so it holds 100
// before this dynamic initialisation runs, whatever the order of the files.
static int solucount = aminocount1;
static float* soluradii = nullptr;     // membrane radius of each cell
static float* soluradii2 = nullptr;    // inner outline radius of each cell
static float* soluoutline = nullptr;   // 64 rim radius factors, rewritten for every cell every frame
Vector* tumapos = nullptr;
float* aspects = nullptr;
Vector** solujutut = nullptr;

const int RIM = 64;                     // rim vertices; 63 steps close the ring
const float RIM_STEP = 0.09973308f;     // 2π / 63, radians

void solut_init()
{
    soluradii = new float[solucount];
    soluradii2 = new float[solucount];
    soluoutline = new float[RIM];
    tumapos = new Vector[solucount];
    aspects = new float[solucount];
    solujutut = new Vector*[solucount];

    for (int i = 0; i < solucount; i++) {
        soluradii[i] = 0.09f;
        soluradii2[i] = 0.07f;
        float ry = randFloat();
        float rx = randFloat();
        tumapos[i] = Vector((float)(rx - 0.5), (float)(ry - 0.5), 0) * 0.07f;
        aspects[i] = (float)(randFloat() * 0.4 + 0.4);
        solujutut[i] = new Vector[3];
        for (int j = 0; j < 3; j++) {
            float a = randFloat();
            float d = randFloat();
            float angle = (float)((double)PI2 * a);
            float reach = (float)(d * 0.07 * 0.8);
            solujutut[i][j] = Vector((float)std::sin((double)angle), (float)std::cos((double)angle), 0) * reach;
        }
    }
}

// One ring of RIM vertices of radius r; theta runs on from ring to ring.
static void rim(float& theta, float r)
{
    for (int j = 0; j < RIM; j++) {
        Vector v = Vector((float)std::sin((double)theta), (float)std::cos((double)theta), 0) * r * soluoutline[j];
        glVertex3f(v.x, v.y, v.z);
        theta = (float)((double)theta + RIM_STEP);
    }
}

// A loop of n vertices around centre, x stretched by aspect.
static void ellipse(GLenum mode, const Vector& centre, float aspect, float radius, int n)
{
    glBegin(mode);
    for (int k = 0; k < n; k++) {
        float phi = (float)((double)PI2 * k / n);
        Vector v = centre + Vector((float)(std::sin((double)phi) * aspect), (float)std::cos((double)phi), 0) * radius;
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
}

void solut(float t)
{
    float a = calcSaturate(t, 0, 1, 9);
    float spread = (float)(std::cos((double)calcPosFloat(t, 0, 1) * 0.5 * PI) * 0.3 + 0.7);
    float a2 = (float)((double)a * a);

    glLoadIdentity();
    glTranslatef(0, 0, -5);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    line_width(1);
    glDisable(GL_TEXTURE_2D);

    for (int i = 0; i < solucount; i++) {
        float f = (float)i / (float)(solucount - 1);
        float w = (float)(std::sin(17.0 * f) * t * 7.0);
        // Two bulges around the rim, shifted 6f turns per cell, travelling with w.
        for (int j = 0; j < RIM; j++)
            soluoutline[j] = (float)(1.0 + 0.3 * std::sin((double)PI2 * (2.0 * j / 63.0 + 6.0 * f) + w));

        const Vector& p = aminopositions1[i];
        glPushMatrix();
        glTranslatef((float)((double)spread * p.x), (float)((double)spread * p.y), (float)((double)spread * p.z));

        float theta = 0;
        glColor4f(1, 1, 1, a);
        glBegin(GL_TRIANGLE_FAN);
        rim(theta, soluradii[i]);
        glEnd();

        glColor4f(0, 0, 0, (float)(a2 * 0.8));
        glBegin(GL_LINE_STRIP);
        rim(theta, soluradii[i]);
        glEnd();
        glBegin(GL_LINE_STRIP);
        rim(theta, soluradii2[i]);
        glEnd();

        glPushMatrix();
        glRotatef((float)(40.0 * w), 0, 0, 1);
        glColor4f(0.2f, 0.7f, 0.2f, (float)(a2 * 0.1));
        ellipse(GL_TRIANGLE_FAN, tumapos[i], aspects[i], 0.02f, 32);
        glColor4f(0.15f, 0.3f, 0.1f, (float)(a2 * 0.7));
        ellipse(GL_LINE_LOOP, tumapos[i], aspects[i], 0.02f, 32);
        for (int j = 0; j < 3; j++) ellipse(GL_LINE_LOOP, solujutut[i][j], 1, 0.005f, 7);
        glPopMatrix();

        glPopMatrix();
    }
}

void solut_free()
{
    delete[] soluradii;
    delete[] soluradii2;
    delete[] soluoutline;
    delete[] tumapos;
    delete[] aspects;
    for (int i = 0; i < solucount; i++) delete[] solujutut[i];
    delete[] solujutut;
    soluradii = soluradii2 = soluoutline = aspects = nullptr;
    tumapos = nullptr;
    solujutut = nullptr;
}
