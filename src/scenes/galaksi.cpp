// galaksi.cpp: galaxy — a flat disc of 16000 faint and 200 tinted stars seen from above and
// behind, turning slowly; the greetings fade in at their stars from t = 0.65.
#include "scenes/galaksi.h"

#include "math/matikka.h"
#include "math/stuff.h"
#include "render/captions.h"
#include "render/font.h"
#include "render/primitives.h"
#include "render/view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

Vector* stars = nullptr;
Vector* stars2 = nullptr;
Vector* colors = nullptr;

const int greetingstars[GREETING_SLOTS] = {
    925, 1002, 808, 1601, 1025, 708, 920, 1123, 1717, 1124,
    1294, 1174, 1615, 1024, 6097, 819, 1422, 1274, 954,
};

// Slot k shows greeting caption FIRST_GREETING + k. The last slot names no caption, so it
// draws a zero-sized one and only its marker point shows.
const char* const greetings[GREETING_SLOTS] = {
    caption_texts[FIRST_GREETING + 0].key,  caption_texts[FIRST_GREETING + 1].key,
    caption_texts[FIRST_GREETING + 2].key,  caption_texts[FIRST_GREETING + 3].key,
    caption_texts[FIRST_GREETING + 4].key,  caption_texts[FIRST_GREETING + 5].key,
    caption_texts[FIRST_GREETING + 6].key,  caption_texts[FIRST_GREETING + 7].key,
    caption_texts[FIRST_GREETING + 8].key,  caption_texts[FIRST_GREETING + 9].key,
    caption_texts[FIRST_GREETING + 10].key, caption_texts[FIRST_GREETING + 11].key,
    caption_texts[FIRST_GREETING + 12].key, caption_texts[FIRST_GREETING + 13].key,
    caption_texts[FIRST_GREETING + 14].key, caption_texts[FIRST_GREETING + 15].key,
    caption_texts[FIRST_GREETING + 16].key, caption_texts[FIRST_GREETING + 17].key,
    "",
};

static float starcolours[4 * GALAKSI_STARS];   // faint stars: white, alpha per frame

void galaksi_init()
{
    for (int i = 0; i < GALAKSI_STARS; i++) starcolours[4 * i] = starcolours[4 * i + 1] = starcolours[4 * i + 2] = 1.0f;
    stars = new Vector[GALAKSI_STARS];
    stars2 = new Vector[GALAKSI_STARS2];
    colors = new Vector[GALAKSI_STARS2];

    // The galaxy does not depend on the scenes built before it.
    setSeed(1699);

    for (int i = 0; i < GALAKSI_STARS; i++) {
        float q = (float)((double)i / GALAKSI_STARS);
        float r1 = randFloat();
        float m = (float)(2.0 * r1 * r1);   // squared: crowded towards the centre
        // Three waves over the index range scale the radius between full and nothing.
        float wave = (float)(0.5 * std::sin(18.849552 * q) + 0.5);
        float w = (float)((double)wave * wave);
        float rho = (float)((double)w * m);
        float a = (float)(2.0 * randFloat() * (double)PI);
        float r3 = randFloat();
        stars[i] = Vector((float)(rho * std::sin((double)a)), (float)((r3 - 0.5) * 0.1),
                          (float)(rho * std::cos((double)a)));
    }
    for (int i = 0; i < GALAKSI_STARS2; i++) {
        float r1 = randFloat();
        float r2 = randFloat();
        float rho = (float)(2.0 * r1 * r2);
        float a = (float)(2.0 * randFloat() * (double)PI);
        float r4 = randFloat();
        stars2[i] = Vector((float)(rho * std::sin((double)a)), (float)((r4 - 0.5) * 0.1),
                           (float)(rho * std::cos((double)a)));
        float r5 = randFloat();
        float r6 = randFloat();
        float r7 = randFloat();
        colors[i] = Vector((float)(1.0 - 0.1 * r7), (float)(1.0 - 0.1 * r6), (float)(1.0 - 0.0 * r5));
    }
}

void galaksi(float t)
{
    const double T = t;
    float s = calcSaturate(t, 0.0f, 1.0f, 9.0f);

    glLoadIdentity();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);

    gluLookAt(0.4 * T, 0.4 * T + 1.0, T - 4.0, 0.0, 0.0, 0.0, 0.2, 1.0, 0.0);
    glRotatef((float)(10.0 * T), 0.0f, 1.0f, 0.0f);

    // Stars switch on in index order while the fade rises; all stay on while it falls.
    int cf = GALAKSI_STARS, cb = GALAKSI_STARS2;
    if (t < 0.5f) {
        cf = (int)(GALAKSI_STARS * (double)s);
        cb = (int)(GALAKSI_STARS2 * (double)s);
    }

    point_size(3.0f);
    for (int i = 0; i < cf; i++) {
        // A twinkle wave runs along the index.
        double twinkle = 0.4 * std::sin(27.0 * T + 70.0 * i / GALAKSI_STARS) + 0.8;
        starcolours[4 * i + 3] = (float)(twinkle * (0.4 * s));
    }
    if (cf > 0) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(Vector), stars);
        glColorPointer(4, GL_FLOAT, 0, starcolours);
        draw_smoothed(GL_POINTS, 0, cf);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glColor4fv(&starcolours[4 * (cf - 1)]);   // the colour the last star's glColor would leave
    }

    point_size(5.0f);
    glBegin(GL_POINTS);
    for (int i = 0; i < cb; i++) {
        double twinkle = 0.4 * std::sin(30.0 * T + 170.0 * i / GALAKSI_STARS2) + 0.8;
        glColor4f(colors[i].x, colors[i].y, colors[i].z, (float)(twinkle * (0.5 * s)));
        glVertex3f(stars2[i].x, stars2[i].y, stars2[i].z);
    }
    glEnd();

    float g = (float)((double)calcPosFloat(t, 0.65f, 0.69f) * s);
    glColor4f(1.0f, 1.0f, 1.0f, g);
    const float c = -499.99997f;   // -1 / 0.002 in single precision
    for (int k = 0; k < GREETING_SLOTS; k++) {
        const Vector& p = stars[greetingstars[k]];
        // font_write3d turns blending off, so every marker after the first is an opaque dot.
        glBegin(GL_POINTS);
        glVertex3f(p.x, p.y, p.z);
        glEnd();

        // 0.002 units per caption pixel, turned to face the camera; the caption's origin
        // lands at the star mirrored in height, within 0.1 of it.
        glPushMatrix();
        glScalef(0.002f, 0.002f, 0.002f);
        glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
        glTranslatef((float)((double)c * p.x), (float)((double)c * p.y), (float)((double)c * p.z));
        font_write3d(greetings[k]);
        glPopMatrix();
    }
}

void galaksi_free()
{
    delete[] stars;
    delete[] stars2;
    delete[] colors;
    stars = nullptr;
    stars2 = nullptr;
    colors = nullptr;
}
