// meri_test.cpp: the sea floor — its build, its link rules and what a frame draws and leaves.
#include "support/gl_context.h"
#include "math/matikka.h"
#include "render/texture.h"
#include "support/feedback_capture.h"
#include "scenes/gl_snapshot.h"
#include "scenes/meri.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The build as start-up runs it, from the seed the life scene leaves.
struct MeriBuild : ::testing::Test {
    void SetUp() override
    {
        setSeed((int)3763729185u);
        meri_init();
    }
    void TearDown() override { meri_free(); }
};

// The same scene drawn in a real context over a white, freshly cleared frame.
struct MeriFrame : MeriBuild {
    void SetUp() override
    {
        gl_context();
        static bool textures = false;
        if (!textures) textures_init();
        textures = true;
        MeriBuild::SetUp();
        gl_clear_to(1, 1, 1);
        glLoadIdentity();
    }
};

// The link rule written out plainly, without the build's early rejection of far points.
void plain_links(const Vector* p, int count, int (*pairs)[2])
{
    for (int i = 0; i < count; i++) {
        float best = 1000000.0f;
        int index = 0;
        for (int j = 0; j < count; j++) {
            if (j == i) continue;
            float d = (p[i] - p[j]).length();
            if (best > d && pairs[j][1] != i) {
                best = d;
                index = j;
            }
        }
        pairs[i][0] = i;
        pairs[i][1] = index;
    }
}

TEST_F(MeriBuild, SeedLayoutAndLinks)
{
    EXPECT_EQ(SEED, 2108695418u);

    for (int i = 0; i < 2000; i++) {
        const Vector& v = merenpohjavertices[i];
        ASSERT_LE(std::hypot(v.x, v.z), 7.0001) << i;
        ASSERT_TRUE(v.y >= 0 && v.y <= 0.05f) << i;
    }
    for (int i = 0; i < 3000; i++) ASSERT_EQ(kasvipos[i].y, 0.0f);
    EXPECT_EQ(kuplastart[0], 0.5f);
    EXPECT_LT(kuplastart[249], 1.0f);
    EXPECT_GE(kuplastart[250], 1.0f);   // built but never shown
    EXPECT_NEAR(kuplaend[499] - kuplastart[499], 0.2f, 1e-6);

    static int plain[2000][2];
    for (auto& p : plain) p[0] = p[1] = 0;
    plain_links(merenpohjavertices, 2000, plain);
    EXPECT_EQ(merenpohjaindices[0][0], 0);
    EXPECT_EQ(merenpohjaindices[0][1], 0);
    for (int i = 0; i < 2000; i++) {
        ASSERT_EQ(merenpohjaindices[i][0], i);
        ASSERT_EQ(merenpohjaindices[i][1], plain[i][1]) << i;
        int j = merenpohjaindices[i][1];
        if (j != i) {
            ASSERT_NE(merenpohjaindices[j][1], i) << "segment " << i << "-" << j << " stored twice";
        }
    }
}

// Points on the x axis, where the nearest neighbours are easy to see.
TEST(MeriLinks, StrictTiesSkipBackLinksAndPointZero)
{
    struct Case {
        std::vector<float> xs;
        std::vector<int> links;
    } cases[] = {
        // 2 and 3 are both 1 from point 1: the lower index wins; 2's nearest (1) points back.
        {{10, 0, -1, 1}, {0, 2, 3, 1}},
        // 3's nearest is 2, which already links to 3, so 3 takes the next nearest.
        {{0, 1, 3, 4}, {0, 0, 3, 1}},
        // Point 0 stays on itself even when another point sits next to it.
        {{0, 0.1f, 5}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        int n = (int)c.xs.size();
        std::vector<Vector> points;
        for (float x : c.xs) points.push_back(Vector(x, 0, 0));
        std::vector<int> flat(2 * n, 0);
        meri_links(points.data(), n, (int (*)[2])flat.data());
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(flat[2 * i], i);
            EXPECT_EQ(flat[2 * i + 1], c.links[i]) << "point " << i << " of case starting " << c.xs[0];
        }
    }
}

TEST_F(MeriFrame, LeavesDepthTextureBlendAndThinLines)
{
    gl_odd_state(0);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    meri(0.55f);
    GlSnapshot s = GlSnapshot::read();
    EXPECT_TRUE(s.depthTest);
    EXPECT_EQ(s.depthMask, GL_TRUE);
    EXPECT_TRUE(s.texture2d);
    EXPECT_EQ((GLuint)s.boundTexture, pallura2->id);
    EXPECT_TRUE(s.blend);
    EXPECT_EQ(s.blendSrc, GL_SRC_ALPHA);
    EXPECT_EQ(s.blendDst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(s.lineWidth, 1.0f);
    EXPECT_EQ(s.colour[0], 0.0f);   // black bubble colour last
    EXPECT_EQ(s.colour[1], 0.0f);
}

// Bubbles are the only polygons of the scene; the web and plants are lines.
TEST_F(MeriFrame, WhatEachMomentDraws)
{
    EXPECT_TRUE(capture_feedback([] { meri(0); }).empty());

    auto early = capture_feedback([] { meri(0.05f); });   // half the web, no plants yet
    EXPECT_EQ(count_kind(early, FeedbackPrimitive::Polygon), 0);
    EXPECT_GT(count_kind(early, FeedbackPrimitive::Line), 500);
    EXPECT_LE(count_kind(early, FeedbackPrimitive::Line), 1000);

    auto before = capture_feedback([] { meri(0.4999f); });
    EXPECT_EQ(count_kind(before, FeedbackPrimitive::Polygon), 0);
    EXPECT_GT(count_kind(before, FeedbackPrimitive::Line), 2000);   // plants growing

    auto bubbles = capture_feedback([] { meri(0.6f); });
    int quads = count_kind(bubbles, FeedbackPrimitive::Polygon);
    EXPECT_GT(quads, 20);        // bubbles 0..49 are up, clipped ones aside
    EXPECT_LE(quads, 2 * 49);    // a quad may reach the rasteriser as two triangles
}

TEST_F(MeriFrame, RenderedPlantsOverTheWeb)
{
    meri(0.75f);
    std::vector<unsigned char> rgb = gl_pixels();
    int green = count_pixels(rgb, [](int r, int g, int b) { return g > r + 10 && g > b + 10; });
    int dark = count_pixels(rgb, [](int r, int g, int b) { return r < 200 && g < 200 && b < 200; });
    EXPECT_GT(green, 5000) << "plants";
    EXPECT_GT(dark, 500) << "web lines and dense plants";
    EXPECT_GT(count_pixels(rgb, [](int r, int g, int b) { return r == 255 && g == 255 && b == 255; }), 20000)
        << "white water above the floor";
}

}  // namespace
