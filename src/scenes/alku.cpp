// alku.cpp: the group caption, the three members in a staggered cascade, then the title,
// each fading in and out on the white background.
#include "scenes/alku.h"

#include "math/stuff.h"
#include "render/captions.h"
#include "render/font.h"

#include <GL/gl.h>

// The first group: caption index k fades over (from, to) of t, lower-left corner at (x, y)
// in screen fractions from the centre.
struct Opening {
    float from, to;
    float x, y;
};
static const Opening first_group[4] = {
    {0.15f, 0.35f, -0.4f, 0.0f},    // group
    {0.20f, 0.40f, 0.0f, 0.0f},     // member 1
    {0.22f, 0.42f, 0.0f, -0.07f},   // member 2
    {0.24f, 0.44f, 0.0f, -0.14f},   // member 3
};
static const int TITLE = 4;          // caption index of the title

void alku_init()
{
}

void alku(float t)
{
    float fade[4];
    for (int k = 0; k < 4; k++) fade[k] = calcSaturate(t, first_group[k].from, first_group[k].to, 2);
    // Drawn even at fade 0: a zero fade leaves the background as it was.
    for (int k = 0; k < 4; k++) {
        glColor4f(fade[k], fade[k], fade[k], fade[k]);
        font_write(first_group[k].x, first_group[k].y, caption_texts[k].key);
    }
    float s4 = calcSaturate(t, 0.5f, 0.9f, 2);
    if (t > 0.5f) {
        glColor4f(s4, s4, s4, s4);
        font_write(-0.17f, 0.0f, caption_texts[TITLE].key);
    }
}

void alku_free()
{
}
