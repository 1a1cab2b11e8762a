// Molecules scene: the chains the shared sequence builds, growth up to t = 1, the
// state a frame leaves, and the picture.
#include "support/gl_context.h"
#include "support/feedback_capture.h"
#include "scenes/gl_snapshot.h"

#include "math/matikka.h"
#include "math/stuff.h"
#include "render/texture.h"
#include "scenes/molekyyli.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

static const unsigned int SEED_AFTER_ATOMS = 560121018u;

TEST(MolekyyliBuild, ChainsFromTheSequenceTheAtomsLeave)
{
    SEED = SEED_AFTER_ATOMS;
    molekyyli_init();
    EXPECT_EQ(SEED, 3676581313u);
    const int lengths[KASVUSTOT] = {26, 58, 52, 30, 31, 29, 38, 28, 57, 55, 38, 55, 40, 52, 36,
                                    39, 58, 31, 60, 31, 24, 46, 24, 24, 27, 51, 21, 31, 52, 41};
    int points = 0;
    for (int i = 0; i < KASVUSTOT; i++) {
        EXPECT_EQ(kasvustonkoot[i], lengths[i]) << i;
        points += kasvustonkoot[i];
        for (float c : {kasvustomovedeltas[i].x, kasvustomovedeltas[i].y, kasvustomovedeltas[i].z})
            EXPECT_LE(std::fabs(c), 1.25f) << i;
        // A random walk with steps of 0.2 to 0.25 from a start inside ±2.5.
        for (float c : {kasvustot[i][0].x, kasvustot[i][0].y, kasvustot[i][0].z}) EXPECT_LE(std::fabs(c), 2.5f) << i;
        for (int j = 1; j < kasvustonkoot[i]; j++) {
            float step = (kasvustot[i][j] - kasvustot[i][j - 1]).length();
            EXPECT_TRUE(step >= 0.19999f && step <= 0.25001f) << i << " " << j << " " << step;
        }
    }
    EXPECT_EQ(points, 1185);
    molekyyli_free();
}

TEST(MolekyyliGrowth, CompletePointsAndHeadFraction)
{
    const struct { int count; float t; int k; float f; } cases[] = {
        {20, 0.0f, 0, 0.0f},      // only the transparent head at point 0
        {20, 0.05f, 1, 0.0f},     // a 20-point chain completes a point every 1/20
        {60, 0.01f, 0, 0.6f},
        {26, 0.5f, 13, 0.0f},
        {20, 0.975f, 19, 0.5f},
        {20, 1.0f, 19, 1.0f},     // held on the last point instead of one past it
        {60, 1.0f, 59, 1.0f},
    };
    for (const auto& c : cases) {
        int k;
        float f;
        molekyyli_growth(c.count, c.t, k, f);
        EXPECT_EQ(k, c.k) << c.count << " " << c.t;
        EXPECT_NEAR(f, c.f, 1e-5) << c.count << " " << c.t;
    }
    // Just below the end the head is still inside the chain and still growing.
    for (int count = 20; count <= 60; count++) {
        int k;
        float f;
        molekyyli_growth(count, std::nextafter(1.0f, 0.0f), k, f);
        EXPECT_EQ(k, count - 1);
        EXPECT_LT(f, 1.0f);
    }
}

static void build()
{
    gl_context();
    textures_init();
    SEED = SEED_AFTER_ATOMS;
    molekyyli_init();
}

// The lines take the dark red of the strips once any chain has a complete point; the
// longest chain (60) gets its first at t = 1/60.
TEST(MolekyyliFrame, LeavesDepthWritesOffAndTheStripColour)
{
    build();
    const struct { float t; float r; } cases[] = {{0.01f, 0.0f}, {0.02f, 0.7f}, {0.5f, 0.7f}, {1.0f, 0.7f}};
    for (const auto& c : cases) {
        gl_odd_state(kasvot->id);
        molekyyli(c.t);
        GlSnapshot s = GlSnapshot::read();
        EXPECT_TRUE(s.blend);
        EXPECT_EQ(s.blendSrc, GL_SRC_ALPHA);
        EXPECT_EQ(s.blendDst, GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_FALSE(s.depthTest);
        EXPECT_EQ(s.depthMask, GL_FALSE);
        EXPECT_FALSE(s.texture2d);
        EXPECT_EQ((GLuint)s.boundTexture, pallura->id);
        EXPECT_EQ(s.lineWidth, 1.0f);
        EXPECT_NEAR(s.colour[0], c.r, 1e-6) << c.t;
        EXPECT_EQ(s.colour[1], 0.0f);
        EXPECT_EQ(s.colour[2], 0.0f);
        EXPECT_EQ(s.colour[3], calcSaturate(c.t, 0, 1, 7)) << c.t;
    }
    molekyyli_free();
}

// Faded out at both ends: nothing shows at t = 0, nor at t = 1 where the heads are held.
TEST(MolekyyliFrame, NothingVisibleAtEitherEnd)
{
    build();
    for (float t : {0.0f, 1.0f}) {
        gl_clear_to(1, 1, 1);
        molekyyli(t);
        std::vector<unsigned char> rgb = gl_pixels();
        EXPECT_EQ(count_pixels(rgb, [](int r, int g, int b) { return r != 255 || g != 255 || b != 255; }), 0) << t;
    }
    molekyyli_free();
}

// At 73000 ms: half-grown chains of black dots joined by dark red lines, on white.
TEST(MolekyyliFrame, DarkRedChainsOfBlackDots)
{
    build();
    gl_clear_to(1, 1, 1);
    molekyyli(0.5f);
    std::vector<unsigned char> rgb = gl_pixels();
    int white = count_pixels(rgb, [](int r, int g, int b) { return r == 255 && g == 255 && b == 255; });
    int black = count_pixels(rgb, [](int r, int g, int b) { return r < 40 && g < 40 && b < 40; });
    int red = count_pixels(rgb, [](int r, int g, int b) { return r > 120 && g < 90 && b < 90 && r - g > 60; });
    EXPECT_GT(white, 640 * 480 / 2);
    EXPECT_GT(black, 2000);
    EXPECT_GT(red, 1000);
    molekyyli_free();
}

// The head segments set no colour of their own: chain 0's takes the black of the dots,
// every later one the dark red of the strip before it. At t = 0.51 each chain i sends its
// head segment, then k_i − 1 strip segments (no length times 0.51 is near a whole number).
TEST(MolekyyliFrame, FirstHeadSegmentBlackTheRestDarkRed)
{
    build();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-20, 20, -20, 20, -20, 20);   // nothing is clipped away
    glMatrixMode(GL_MODELVIEW);
    auto prims = capture_feedback([] { molekyyli(0.51f); });
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);

    std::vector<const FeedbackPrimitive*> lines;
    for (const FeedbackPrimitive& p : prims)
        if (p.kind == FeedbackPrimitive::Line) lines.push_back(&p);
    int expected = 0;
    for (int i = 0; i < 30; i++) expected += (int)(kasvustonkoot[i] * 0.51);
    ASSERT_EQ((int)lines.size(), expected);
    for (size_t k = 0; k < lines.size(); k++) {
        EXPECT_FLOAT_EQ(lines[k]->rgba[0], k == 0 ? 0.0f : 0.7f) << "segment " << k;
        EXPECT_FLOAT_EQ(lines[k]->rgba[3], 1.0f) << "segment " << k;
    }
    molekyyli_free();
}
