// Galaxy scene: the star build, the greeting slots, and what a frame shows and leaves behind.
#include "support/gl_context.h"
#include "scenes/gl_snapshot.h"

#include "demo/demo.h"
#include "math/matikka.h"
#include "render/captions.h"
#include "render/font.h"
#include "scenes/galaksi.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

static GLint geti(GLenum e)
{
    GLint v = 0;
    glGetIntegerv(e, &v);
    return v;
}

// Pixels brighter than the faintest trace, counting each pixel once.
static int lit_pixels(const std::vector<unsigned char>& rgb)
{
    return count_pixels(rgb, [](int r, int g, int b) { return (r | g | b) > 8; });
}

static std::vector<unsigned char> draw_on_black(float t)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    galaksi(t);
    return gl_pixels();
}

TEST(GalaksiBuild, BuildReseedsAndDrawsInOrder)
{
    galaksi_free();
    SEED = 12345u;   // whatever came before does not matter
    galaksi_init();
    EXPECT_EQ(SEED, 3307299862u);

    // Star 0 sits at the top of the index wave (w = 0.25) and takes the first three draws.
    setSeed(1699);
    float r1 = randFloat(), r2 = randFloat(), r3 = randFloat();
    float rho = (float)(0.25 * (float)(2.0 * r1 * r1));
    float a = (float)(2.0 * r2 * (double)PI);
    EXPECT_EQ(stars[0].x, (float)(rho * std::sin((double)a)));
    EXPECT_EQ(stars[0].y, (float)((r3 - 0.5) * 0.1));
    EXPECT_EQ(stars[0].z, (float)(rho * std::cos((double)a)));

    // The bright stars follow all faint ones; of the colour draws the first is unused.
    for (int i = 3; i < 3 * GALAKSI_STARS + 4; i++) randFloat();
    float r5 = randFloat(), r6 = randFloat(), r7 = randFloat();
    (void)r5;
    EXPECT_EQ(colors[0].x, (float)(1.0 - 0.1 * r7));
    EXPECT_EQ(colors[0].y, (float)(1.0 - 0.1 * r6));
    EXPECT_EQ(colors[0].z, 1.0f);

    for (const Vector* a2 : {(const Vector*)stars, (const Vector*)stars2}) {
        int n = a2 == stars ? GALAKSI_STARS : GALAKSI_STARS2;
        for (int i = 0; i < n; i++) {
            EXPECT_LT(std::hypot(a2[i].x, a2[i].z), 2.0) << i;
            EXPECT_LE(std::fabs(a2[i].y), 0.05f) << i;
        }
    }
    for (int i = 0; i < GALAKSI_STARS2; i++) {
        EXPECT_TRUE(colors[i].x >= 0.9f && colors[i].x <= 1.0f);
        EXPECT_TRUE(colors[i].y >= 0.9f && colors[i].y <= 1.0f);
        EXPECT_EQ(colors[i].z, 1.0f);
    }
}

// Slot k names greeting caption 5 + k; the last slot names no caption at all.
TEST(GalaksiBuild, GreetingSlots)
{
    for (int k = 0; k < GREETING_SLOTS - 1; k++) {
        EXPECT_STREQ(greetings[k], caption_texts[FIRST_GREETING + k].key) << k;
        EXPECT_EQ(fonttext(greetings[k]), FIRST_GREETING + k) << k;
        EXPECT_LT(std::strlen(greetings[k]), 16u) << k;   // the slots hold 16 bytes
    }
    EXPECT_EQ(fonttext(greetings[GREETING_SLOTS - 1]), CAPTION_COUNT);
}

TEST(GalaksiFrame, StateLeftBehind)
{
    gl_demo();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glPointSize(1.0f);
    glLoadIdentity();
    galaksi(0.8f);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(geti(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(geti(GL_BLEND_DST), GL_ONE);
    GLfloat f = 0, colour[4];
    glGetFloatv(GL_POINT_SIZE, &f);
    EXPECT_EQ(f, 5.0f);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[3], 1.0f);   // g = s = 1 at t = 0.8

    // The modelview holds the camera and the 8-degree turn of the galaxy.
    GLfloat mv[16], expected[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    glLoadIdentity();
    gluLookAt(0.32, 1.32, -3.2, 0, 0, 0, 0.2, 1, 0);
    glRotatef(8.0f, 0, 1, 0);
    glGetFloatv(GL_MODELVIEW_MATRIX, expected);
    for (int i = 0; i < 16; i++) EXPECT_NEAR(mv[i], expected[i], 1e-5) << i;
    glFinish();
}

// At t = 0 the fade is 0: no star is sent, yet the markers of greetings 1 to 18 show as
// opaque white dots because the caption drawing of greeting 0 turns blending off.
TEST(GalaksiFrame, OnlyGreetingMarkersAtTheStart)
{
    gl_demo();
    std::vector<unsigned char> rgb = draw_on_black(0.0f);
    GLdouble mv[16], pr[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);

    double sx[GREETING_SLOTS], sy[GREETING_SLOTS], wz;
    for (int k = 0; k < GREETING_SLOTS; k++) {
        const Vector& p = stars[greetingstars[k]];
        gluProject(p.x, p.y, p.z, mv, pr, vp, &sx[k], &sy[k], &wz);
    }
    for (int k = 1; k < GREETING_SLOTS; k++) {
        const unsigned char* c = pixel_at(rgb, (int)sx[k], 479 - (int)sy[k]);
        EXPECT_GT(c[0], 200) << "marker " << k;
    }
    // Marker 0 is drawn with alpha 0; where no other marker covers it, it stays black.
    bool alone = true;
    for (int k = 1; k < GREETING_SLOTS; k++) alone = alone && std::hypot(sx[k] - sx[0], sy[k] - sy[0]) > 6;
    if (alone) {
        EXPECT_EQ(pixel_at(rgb, (int)sx[0], 479 - (int)sy[0])[0], 0);
    }
    EXPECT_LE(lit_pixels(rgb), 18 * 40);   // a few pixels per dot, no stars
    EXPECT_GT(lit_pixels(rgb), 18 * 4);
}

// Each greeting alone (every other star moved out of view): from t = 0.65 slots 0 to 17
// show their caption, while slot 18 and every slot before 0.65 show only a marker.
TEST(GalaksiFrame, GreetingCaptionsFromTwoThirds)
{
    gl_demo();
    ASSERT_EQ(font_inc, CAPTION_COUNT) << "caption pictures not uploaded";
    std::vector<Vector> keep(stars, stars + GALAKSI_STARS);
    std::vector<Vector> keep2(stars2, stars2 + GALAKSI_STARS2);
    const Vector away(0.0f, 1000.0f, 0.0f);
    for (int i = 0; i < GALAKSI_STARS2; i++) stars2[i] = away;

    for (int k = 0; k < GREETING_SLOTS; k++) {
        for (int i = 0; i < GALAKSI_STARS; i++) stars[i] = away;
        stars[greetingstars[k]] = keep[greetingstars[k]];
        int before = lit_pixels(draw_on_black(0.64f));
        int after = lit_pixels(draw_on_black(0.8f));
        EXPECT_LE(before, 40) << "slot " << k;
        if (k < GREETING_SLOTS - 1) {
            EXPECT_GT(after, 120) << "slot " << k;
        } else {
            EXPECT_LE(after, 40) << "slot " << k;
        }
    }

    std::copy(keep.begin(), keep.end(), stars);
    std::copy(keep2.begin(), keep2.end(), stars2);
}

TEST(GalaksiFrame, StarsFillTheFrameMidScene)
{
    gl_demo();
    std::vector<unsigned char> rgb = draw_on_black(0.3f);
    EXPECT_GT(lit_pixels(rgb), 20000);
}

// The galaxy is the last scene; the half second after it shows the black the shore left.
TEST(GalaksiFrame, DemoEndsOnBlack)
{
    gl_demo();
    clearcolor = Vector(1, 1, 1);
    demo_frame(261000);   // the shore at night writes a black background
    demo_frame(299500);   // the galaxy's last frame
    ActiveScene active[SCENE_COUNT];
    for (int ms : {299501, 299750, 299999}) {
        EXPECT_EQ(timeline_at(ms, active), 0) << ms;
        demo_frame(ms);
        EXPECT_EQ(lit_pixels(gl_pixels()), 0) << ms;
    }
}
