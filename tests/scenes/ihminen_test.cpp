// Humans scene: the build's draws, what a frame leaves behind, and how the pictures blend.
#include "support/gl_context.h"
#include "scenes/gl_snapshot.h"

#include "demo/demo.h"
#include "math/matikka.h"
#include "render/texture.h"
#include "scenes/ihminen.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

static GLint geti(GLenum e)
{
    GLint v = 0;
    glGetIntegerv(e, &v);
    return v;
}

static void clear_to(float grey)
{
    glClearColor(grey, grey, grey, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

TEST(IhminenBuild, BuildContinuesTheSharedSequence)
{
    ihminen_free();
    SEED = 4103691330u;
    ihminen_init();
    EXPECT_EQ(SEED, 1524279330u);

    // Picture 0 takes the first four draws: z, y, x, then its half size.
    SEED = 4103691330u;
    float r1 = randFloat(), r2 = randFloat(), r3 = randFloat(), r4 = randFloat();
    EXPECT_EQ(ihmiset[0].x, (float)(3.5 - 3.2 * r3));
    EXPECT_EQ(ihmiset[0].y, (float)(3.0 * r2 - 1.5));
    EXPECT_EQ(ihmiset[0].z, (float)(10.0 * r1 - 5.0));
    EXPECT_EQ(ihmiskoot[0], (float)(0.5 * r4 + 0.2));

    for (int i = 0; i < IHMISET; i++) {
        EXPECT_GE(ihmiskoot[i], 0.2f);
        EXPECT_LE(ihmiskoot[i], 0.7f);
    }
    for (const Vector* a : {(const Vector*)ihmiset, (const Vector*)ihmispisteet}) {
        int n = a == ihmiset ? IHMISET : IHMISPISTEET;
        for (int i = 0; i < n; i++) {
            EXPECT_TRUE(a[i].x >= 0.3f && a[i].x <= 3.5f) << i;
            EXPECT_TRUE(a[i].y >= -1.5f && a[i].y <= 1.5f) << i;
            EXPECT_TRUE(a[i].z >= -5.0f && a[i].z <= 5.0f) << i;
        }
    }
}

TEST(IhminenFrame, NothingVisibleAtTheStart)
{
    gl_demo();
    clearcolor = Vector(0, 0, 0);
    clear_to(0.0f);
    glLoadIdentity();
    ihminen(0.0f);
    std::vector<unsigned char> rgb = gl_pixels();
    EXPECT_EQ(count_pixels(rgb, [](int r, int g, int b) { return r != 0 || g != 0 || b != 0; }), 0);

    // The middle of the scene does show pictures and points.
    clear_to(0.0f);
    glLoadIdentity();
    ihminen(0.5f);
    rgb = gl_pixels();
    EXPECT_GT(count_pixels(rgb, [](int r, int, int) { return r > 16; }), 640 * 480 / 20);
}

TEST(IhminenFrame, StateLeftBehind)
{
    gl_demo();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glLineWidth(4.0f);
    glLoadIdentity();
    ihminen(0.5f);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ((GLuint)geti(GL_TEXTURE_BINDING_2D), kasvot->id);   // picture 249 is odd
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(geti(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(geti(GL_BLEND_DST), GL_ONE);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(geti(GL_DEPTH_WRITEMASK), GL_TRUE);
    GLfloat f = 0;
    glGetFloatv(GL_LINE_WIDTH, &f);
    EXPECT_EQ(f, 1.0f);
    glGetFloatv(GL_POINT_SIZE, &f);
    EXPECT_EQ(f, 3.0f);

    // The modelview holds the camera: at t = 0.5 it looks down +x, so a point far
    // along the view line lands in the middle of the window.
    GLdouble mv[16], pr[16], wx, wy, wz;
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    double ex = -2.5, ey = std::sin(0.95 * PI), ez = -2.0;
    double cx = 2.5 + 3.6 + 10000.0 * std::pow(0.5, 8.0), cz = 1.0;
    gluProject(ex + 0.5 * (cx - ex), ey + 0.5 * (0.0 - ey), ez + 0.5 * (cz - ez), mv, pr, vp, &wx, &wy, &wz);
    EXPECT_NEAR(wx, 320.0, 0.01);
    EXPECT_NEAR(wy, 240.0, 0.01);
    glFinish();   // let the rasteriser's threads finish before the process exits
}

// One picture alone, straight ahead of the camera at t = 0.5; every other picture and
// every point is hidden. Drawn over two grey backgrounds, the picture's centre pixel
// follows the background by 1 - alpha = 0.5 when blended over it and by 1 when its
// light is added, whatever the face shows there.
TEST(IhminenFrame, EveryThirdPictureBlendsOverTheRestAdd)
{
    gl_demo();
    std::vector<Vector> keep(ihmiset, ihmiset + IHMISET);
    std::vector<float> keepsize(ihmiskoot, ihmiskoot + IHMISET);
    std::vector<Vector> keeppoints(ihmispisteet, ihmispisteet + IHMISPISTEET);

    const float t = 0.5f;
    Vector eye(-2.5f, (float)std::sin(0.95 * PI), -2.0f);
    Vector target(45.1f, 0.0f, 1.0f);
    Vector dir = target - eye;
    dir.normalize();
    for (int i = 0; i < IHMISPISTEET; i++) ihmispisteet[i] = eye;   // clipped at the near plane

    struct Case { int index; double follows; };
    for (Case c : {Case{0, 0.5}, Case{1, 1.0}, Case{2, 1.0}, Case{3, 0.5}, Case{4, 1.0}}) {
        for (int i = 0; i < IHMISET; i++) ihmiskoot[i] = 0.0f;
        ihmiskoot[c.index] = 0.5f;
        ihmiset[c.index] = eye + dir * 3.0f;
        int centre[2];
        for (int b = 0; b < 2; b++) {
            clear_to(b == 0 ? 0.2f : 0.4f);
            glLoadIdentity();
            ihminen(t);
            centre[b] = pixel_at(gl_pixels(), 320, 240)[1];
        }
        EXPECT_NEAR((centre[1] - centre[0]) / 51.0, c.follows, 0.1) << "picture " << c.index;
        ihmiset[c.index] = keep[c.index];
    }

    std::copy(keep.begin(), keep.end(), ihmiset);
    std::copy(keepsize.begin(), keepsize.end(), ihmiskoot);
    std::copy(keeppoints.begin(), keeppoints.end(), ihmispisteet);
}
