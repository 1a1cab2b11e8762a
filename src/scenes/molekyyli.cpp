// molekyyli.cpp: thirty chains of black dots joined by dark red lines grow out of
// nothing and drift while the group turns, on white, under the DNA.
#include "scenes/molekyyli.h"

#include "math/matikka.h"
#include "math/stuff.h"
#include "render/primitives.h"
#include "render/texture.h"
#include "render/view.h"

#include <GL/gl.h>

Vector** kasvustot;
int* kasvustonkoot;
Vector* kasvustomovedeltas;

void molekyyli_init()
{
    kasvustot = new Vector*[KASVUSTOT];
    kasvustonkoot = new int[KASVUSTOT];
    kasvustomovedeltas = new Vector[KASVUSTOT];

    for (int i = 0; i < KASVUSTOT; i++) {
        // Named draws: the first of each triple goes to z, the last to x.
        float m = (float)(2.5 * randFloat());
        float r2 = randFloat(), r3 = randFloat(), r4 = randFloat();
        kasvustomovedeltas[i] = Vector((float)(r4 - 0.5), (float)(r3 - 0.5), (float)(r2 - 0.5)) * m;

        kasvustonkoot[i] = (int)(41.0 * randFloat()) + 20;
        kasvustot[i] = new Vector[kasvustonkoot[i]];

        float l = (float)(4.0 * randFloat() + 1.0);
        float r7 = randFloat(), r8 = randFloat(), r9 = randFloat();
        Vector p = Vector((float)(r9 - 0.5), (float)(r8 - 0.5), (float)(r7 - 0.5)) * l;

        // Steps of 0.2..0.25 with uniform polar angle and azimuth.
        for (int j = 0; j < kasvustonkoot[i]; j++) {
            float theta = (float)((double)PI * randFloat());
            float phi = (float)(2.0 * (float)((double)PI * randFloat()));
            float rho = (float)(0.05 * randFloat() + 0.2);
            kasvustot[i][j] = p;
            p = p + sphereCoord(rho, theta, phi);
        }
    }
}

void molekyyli_growth(int count, float t, int& k, float& f)
{
    double g = (double)count * t;
    k = (int)g;
    f = (float)(g - k);
    // At t = 1 the head would be point count, one past the chain: hold it on the
    // last point instead, which is where it was heading as t approached 1.
    if (k >= count) {
        k = count - 1;
        f = 1;
    }
    if (k < 0) {
        k = 0;
        f = 0;
    }
}

void molekyyli(float t)
{
    float fade = calcSaturate(t, 0, 1, 7);

    glLoadIdentity();
    line_width(1);
    glTranslatef(0, 0, -5);
    glRotatef((float)(100.0 * t), 1, 1, 0.2f);

    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Vector right, up, towards;
    antiRotate(&right, &up, &towards);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);   // stays off until a later scene turns it back on
    glBindTexture(GL_TEXTURE_2D, pallura->id);

    for (int i = 0; i < KASVUSTOT; i++) {
        int k;
        float f;
        molekyyli_growth(kasvustonkoot[i], t, k, f);
        Vector drift = kasvustomovedeltas[i] * t;
        Vector head = kasvustot[i][k] + drift;
        glColor4f(0, 0, 0, (float)((double)fade * f));
        billboard(head, right, up, towards, 0.05f);
        glColor4f(0, 0, 0, fade);
        for (int j = 0; j < k; j++) {
            Vector p = kasvustot[i][j] + drift;
            billboard(p, right, up, towards, 0.05f);
        }
    }

    glDisable(GL_TEXTURE_2D);
    for (int i = 0; i < KASVUSTOT; i++) {
        int k;
        float f;
        molekyyli_growth(kasvustonkoot[i], t, k, f);
        Vector drift = kasvustomovedeltas[i] * t;
        // The head segment sets no colour of its own: it takes the dark red of the
        // previous chain's strip, or black before any chain has a complete point.
        glBegin(GL_LINES);
        if (k > 0) {
            Vector from = kasvustot[i][k - 1] + drift;
            Vector to = lerpVector(kasvustot[i][k - 1], kasvustot[i][k], f) + drift;
            glVertex3fv(&from.x);
            glVertex3fv(&to.x);
        }
        glEnd();
        glBegin(GL_LINE_STRIP);
        for (int j = 0; j < k; j++) {
            Vector p = kasvustot[i][j] + drift;
            glColor4f(0.7f, 0, 0, fade);
            glVertex3fv(&p.x);
        }
        glEnd();
    }
}

void molekyyli_free()
{
    for (int i = 0; i < KASVUSTOT; i++) delete[] kasvustot[i];
    delete[] kasvustot;
    delete[] kasvustonkoot;
    delete[] kasvustomovedeltas;
    kasvustot = nullptr;
    kasvustonkoot = nullptr;
    kasvustomovedeltas = nullptr;
}
