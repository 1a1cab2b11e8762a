// atomi.cpp: eight atoms; the central one pops up from a point, seven more fade in
// from mid-scene, then all shrink back into the origin, on white.
#include "scenes/atomi.h"

#include "math/matikka.h"
#include "math/matrix.h"
#include "math/stuff.h"
#include "render/primitives.h"
#include "render/texture.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

// Builds eight atoms from fixed seeds, then draws each frame from progress t alone, without
// changing the atoms. A frame sets the camera and one common scale in the modelview matrix, then
// has each atom draw itself there with its own clock rate and opacity. The atoms must be built and
// the shared textures uploaded before the first frame. Depth testing is off while drawing, so
// whatever is painted later covers what came before, whichever is nearer.
static Atomi* a1;   // the central atom, at the world origin
static Atomi* a2;
static Atomi* a3;
static Atomi* a4;
static Atomi* a5;
static Atomi* a6;
static Atomi* a8;
static Atomi* a9;

static const int ORBIT_VERTICES = 256;   // GL_LINES pairs them: 128 dashes per orbit

// Electrons take their random draws before the nucleons, so another electronCount also changes the
// nucleus. With 16 electrons and 31 nucleons, 16 × 6 + 31 × 3 = 189 draws are used.
Atomi::Atomi(int seed, int electronCount_, int nucleonCount_, float orbitScale, Vector position_)
{
    position = position_;
    electronCount = electronCount_;
    nucleonCount = nucleonCount_;
    setSeed(seed);
    orbitAngles = new float*[electronCount];
    angularSpeeds = new float[electronCount];
    phases = new float[electronCount];
    orbitRadii = new float[electronCount];
    nucleons = new Vector[nucleonCount];

    for (int i = 0; i < electronCount; i++) {
        orbitAngles[i] = new float[3];
        for (int j = 0; j < 3; j++)
            orbitAngles[i][j] = (float)(2.0 * randFloat() * PI);
        angularSpeeds[i] = (float)(30.0 * randFloat() + 10.0);
        phases[i] = (float)(2.0 * randFloat() * PI);
        orbitRadii[i] = (float)((2.4 * randFloat() + 1.3) * orbitScale);
    }
    for (int k = 0; k < nucleonCount; k++) {
        // One draw per statement keeps their order fixed; C++ leaves the evaluation order of call
        // arguments open.
        float theta = (float)((double)PI * randFloat());
        float phi = (float)(2.0 * (float)((double)PI * randFloat()));
        float rho = (float)(0.1 * randFloat() + 0.1);
        nucleons[k] = sphereCoord(rho, theta, phi);
    }
}

Atomi::~Atomi()
{
    // Relies on electronCount still having its construction value, as it is the only record of how
    // many angle arrays exist.
    for (int i = 0; i < electronCount; i++) delete[] orbitAngles[i];
    delete[] orbitAngles;
    delete[] angularSpeeds;
    delete[] phases;
    delete[] orbitRadii;
    delete[] nucleons;
}

// Paints orbits, then electrons, then the nucleus on top. Blending stays on, and depth test and
// texturing off, afterwards.
void Atomi::draw(float time, float alpha)
{
    if (alpha <= 0) return;
    Matrix tumble;
    tumble.makeRotation((float)(7.0 * time), (float)(5.0 * time), (float)(-2.1 * time));

    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    glColor4f(0, 0, 0, (float)(0.7 * alpha));
    for (int i = 0; i < electronCount; i++) {
        Matrix orbit;
        orbit.makeRotation(orbitAngles[i][0], orbitAngles[i][1], orbitAngles[i][2]);
        glBegin(GL_LINES);
        for (int j = 0; j < ORBIT_VERTICES; j++) {
            // Dividing by 255, not 256, puts the last vertex at PI2 itself.
            float theta = (float)((double)PI2 * j / 255.0);
            // Applied left to right: size, orbit tilt, tumble, then position. Adding position last
            // makes the atom turn about its own centre instead of circling the world origin.
            Vector v = Vector((float)std::sin(theta), (float)std::cos(theta), 0) * orbitRadii[i] * orbit * tumble + position;
            glVertex3f(v.x, v.y, v.z);
        }
        glEnd();
    }

    Vector right, up, towards;
    // Reads the current modelview matrix, so the camera must already be set; one reading serves
    // all electrons.
    antiRotate(&right, &up, &towards);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, pallura->id);
    glColor4f(0, 0, 0, alpha);
    for (int i = 0; i < electronCount; i++) {
        Matrix orbit;
        orbit.makeRotation(orbitAngles[i][0], orbitAngles[i][1], orbitAngles[i][2]);
        // Same circle and matrices as the dashes, so the electron stays on its orbit. At speed 30,
        // one unit of time is 30 radians, about 4.8 turns.
        float theta = (float)((double)time * angularSpeeds[i] + phases[i]);
        Vector p = Vector((float)std::sin(theta), (float)std::cos(theta), 0) * orbitRadii[i] * orbit * tumble + position;
        // Half-size 0.1 spans 64 texels, so the dot's radius is 25 / 64 × 0.1, about 0.039.
        billboard(p, right, up, towards, 0.1f);
    }

    // The nucleus turns with the atom but not with any orbit; its discs lie in the
    // frame's x–y plane rather than facing the camera.
    glDisable(GL_TEXTURE_2D);
    for (int k = 0; k < nucleonCount; k++) {
        Vector q = nucleons[k] * tumble + position;
        // Even indices are white with a black outline, odd ones dark red without: 31 nucleons give
        // 16 white and 15 red.
        if (k % 2 == 1) {
            glColor4f(0.5f, 0, 0, alpha);
            filledcircle(q, 0.06f);
        } else {
            glColor4f(1, 1, 1, alpha);
            filledcircle(q, 0.06f);
            glColor4f(0, 0, 0, alpha);
            circle(q, 0.06f);
        }
        glColor4f(0, 0, 0, (float)(0.8 * alpha));
        circle(q, 0.1f);
    }
}

void atomi_init()
{
    a1 = new Atomi(146011160, 16, 31, 1.0f, Vector(0, 0, 0));
    a2 = new Atomi(69137629, 3, 8, 0.35f, Vector(5.3f, 1.6f, 3));
    a3 = new Atomi(11134, 6, 14, 0.3f, Vector(5.7f, -2.8f, 4));
    a4 = new Atomi(1123534, 8, 14, 0.4f, Vector(2.7f, 2.8f, 4));
    a5 = new Atomi(11341, 7, 13, 0.37f, Vector(-4.7f, -2.3f, 5));
    a6 = new Atomi(11374, 8, 15, 0.37f, Vector(2.7f, -2.3f, 6));
    a8 = new Atomi(11834, 3, 5, 0.27f, Vector(1.9f, 2.3f, 4.3f));
    a9 = new Atomi(11234, 5, 10, 0.57f, Vector(-3, -3.3f, 5.1f));
}

// Opacity of an outer atom: the scene fade times its own fade-in window.
static float fadein(float fade, float t, float from, float to)
{
    return (float)((double)fade * calcPosFloat(t, from, to));
}

void atomi(float t)
{
    float popin = calcPosFloat(t, 0, 0.03f);
    float popin2 = (float)((double)popin * popin);
    // Squaring, then the sine, gives a soft start and end: popin 0.5 becomes 0.25, then about
    // 0.38.
    float grow = (float)std::sin(0.5 * popin2 * PI);
    float fade = calcPosFloat(t, 0, 0.05f);
    float shrink = calcPosFloat(t, 0.96f, 1);
    float k = (float)((double)grow - shrink);
    // A negative scale would turn the scene inside out through the origin.
    if (k < 0) k = 0;

    glLoadIdentity();
    Vector eye = lerpVector(Vector(0, 0, -8), Vector(1, 1.4f, -6.5f), t);
    Vector centre = lerpVector(Vector(0, 0, 0), Vector(1.5f, 0.8f, 0), t);
    gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, 0, 1, 0);
    // Scaling about the world origin (a1's centre) makes the whole scene pop out
    // of and collapse into that one point.
    glScalef(k, k, k);

    a1->draw(t, fade);
    a2->draw((float)(1.5 * t), fadein(fade, t, 0.53f, 0.63f));
    a3->draw((float)(1.7 * t), fadein(fade, t, 0.58f, 0.68f));
    a4->draw((float)(1.2 * t), fadein(fade, t, 0.63f, 0.73f));
    a5->draw((float)(1.4 * t), fadein(fade, t, 0.68f, 0.78f));
    a6->draw((float)(2.4 * t), fadein(fade, t, 0.73f, 0.83f));
    a8->draw((float)(1.8 * t), fadein(fade, t, 0.83f, 0.93f));
    // This window runs to 0.98, past the start of the collapse at 0.96, so the last atom is still
    // fading in as everything shrinks.
    a9->draw((float)(1.6 * t), fadein(fade, t, 0.88f, 0.98f));
}

void atomi_free()
{
    delete a1;
    delete a2;
    delete a3;
    delete a4;
    delete a5;
    delete a6;
    delete a8;
    delete a9;
    // Cleared pointers make a repeated call harmless, since deleting null does nothing.
    a1 = a2 = a3 = a4 = a5 = a6 = a8 = a9 = nullptr;
}
