// amino.cpp: amino acids. One hundred thin black random-walk chains with reddish
// dots, each spinning on a shell around the centre, grow from nothing and shrink back; early on
// the lines pulse three times (aminosync). The cells scene takes over their anchors.
#include "scenes/amino.h"

#include "math/matikka.h"
#include "math/matrix.h"
#include "math/stuff.h"
#include "math/sync.h"
#include "render/view.h"

#include <GL/gl.h>

#include <cmath>

int aminocount1 = 100;
int aminovertices1 = 80;
Vector** aminodata1 = nullptr;
Vector* aminopositions1 = nullptr;
Vector* aminorotations1 = nullptr;
static Sync* aminosync = nullptr;   // line beat window, ms of originalaika

void amino_init()
{
    aminodata1 = new Vector*[aminocount1];
    aminopositions1 = new Vector[aminocount1];
    aminorotations1 = new Vector[aminocount1];
    aminosync = new Sync(83000, 84500);

    // 6 + aminovertices1 draws per chain, in this order.
    for (int i = 0; i < aminocount1; i++) {
        aminodata1[i] = new Vector[aminovertices1];

        float azimuth = (float)((double)(2.0f * randFloat()) * PI);
        float polar = (float)((double)PI * randFloat());
        float radius = (float)(1.5 * randFloat() + 1.5);
        aminopositions1[i] = sphereCoord(radius, polar, azimuth);

        float rz = randFloat();
        float ry = randFloat();
        float rx = randFloat();
        aminorotations1[i] = Vector((float)(rx - 0.5), (float)(ry - 0.5), (float)(rz - 0.5));

        Vector w;
        for (int j = 0; j < aminovertices1; j++) {
            switch ((int)(7.0 * randFloat())) {
            case 0: w.x = (float)((double)w.x + 0.05); break;
            case 1: w.x = (float)((double)w.x - 0.05); break;
            case 3: w.y = (float)((double)w.y + 0.05); break;
            case 4: w.y = (float)((double)w.y - 0.05); break;
            case 5: w.z = (float)((double)w.z + 0.05); break;
            case 6: w.z = (float)((double)w.z - 0.05); break;
            default: break;   // 2, and 7 for a draw of exactly 1: stay in place
            }
            aminodata1[i][j] = w;
        }
    }
}

void amino(float t)
{
    float fade = calcSaturate(t, 0, 1, 3);
    float size = calcSaturate(t, 0, 1, 1);
    Matrix scale;
    scale.makeIdentity();
    scale.m[0] = scale.m[4] = scale.m[8] = size;

    glLoadIdentity();
    glTranslatef(0, 0, -5);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    line_width(1);

    // 0.8 outside the window; three swings that die out linearly inside it.
    float v = aminosync->getVal((unsigned int)originalaika);
    float swing = (float)(0.3 * (1.0 - v));
    float wave = (float)std::sin(6.0 * PI * v);
    double beat = 0.8 + (double)swing * wave;

    float lineAlpha = (float)((double)fade * fade * 0.8 * beat);
    float dotAlpha = (float)((double)fade * fade * 0.4);

    for (int i = 0; i < aminocount1; i++) {
        const Vector& p = aminopositions1[i];
        const Vector& axis = aminorotations1[i];
        glPushMatrix();
        glTranslatef(p.x, p.y, p.z);
        glRotatef((float)(150.0 * t), axis.x, axis.y, axis.z);

        // Chain i starts with trunc(0.6 i) vertices and gains one every 1/150 of t.
        int shown = (int)(150.0 * ((double)t + i / 250.0));
        if (shown > aminovertices1) shown = aminovertices1;

        glColor4f(0, 0, 0, lineAlpha);
        glBegin(GL_LINE_STRIP);
        for (int j = 0; j < shown; j++) {
            Vector q = aminodata1[i][j] * scale;
            glVertex3f(q.x, q.y, q.z);
        }
        glEnd();

        glColor4f(0.7f, 0.3f, 0.3f, dotAlpha);
        point_size(2);
        glBegin(GL_POINTS);
        for (int j = 0; j < shown; j++) {
            Vector q = aminodata1[i][j] * scale;
            glVertex3f(q.x, q.y, q.z);
        }
        glEnd();

        glPopMatrix();
    }
}

void amino_free()
{
    delete aminosync;
    aminosync = nullptr;
    for (int i = 0; i < aminocount1; i++) delete[] aminodata1[i];
    delete[] aminodata1;
    delete[] aminopositions1;
    delete[] aminorotations1;
    aminodata1 = nullptr;
    aminopositions1 = nullptr;
    aminorotations1 = nullptr;
}
