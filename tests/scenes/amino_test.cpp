// The amino-acid chains: build from the shared sequence, counts over time, the beat, state left.
#include "scenes/amino.h"

#include "demo/demo.h"
#include "support/gl_context.h"
#include "math/matikka.h"
#include "math/stuff.h"
#include "support/feedback_capture.h"
#include "scenes/gl_snapshot.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The seed as the molecule build leaves it.
void build_amino()
{
    // The number is above INT_MAX, so the cast turns it negative; the bits stay the same.
    setSeed((int)3676581313u);
    amino_init();
}

// A projection wide enough that no chain vertex is clipped.
void wide_projection()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Feedback reports only primitives that survive clipping, so a chain cut off at an edge would
    // lower the counts. Anchors lie within 3 of the origin and 80 steps of 0.05 span at most 4,
    // which leaves room inside 10.
    glOrtho(-10, 10, -10, 10, -100, 100);
    glMatrixMode(GL_MODELVIEW);
}

// Pairs with wide_projection(): without the pop, the orthographic matrix would stay current and
// the stack would keep an extra entry.
void restore_projection()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace

TEST(AminoBuild, SeedChainsAnchorsAndAxes)
{
    build_amino();
    // Each chain takes 86 draws: 3 for the anchor, 3 for the axis and 80 for the walk. One draw
    // more or less in any chain moves this seed, and the cells build starts from it.
    EXPECT_EQ(SEED, 4282551849u);
    ASSERT_EQ(aminocount1, 100);
    ASSERT_EQ(aminovertices1, 80);

    // Counts the steps that stay in place among 100 × 80 = 8000. The integer division 8000 / 7
    // gives 1142, so the accepted range is 993 to 1291.
    int still = 0;
    for (int i = 0; i < aminocount1; i++) {
        float r = aminopositions1[i].length();
        EXPECT_GE(r, 1.5f - 1e-5f) << "chain " << i;
        EXPECT_LE(r, 3.0f + 1e-5f) << "chain " << i;
        for (float c : {aminorotations1[i].x, aminorotations1[i].y, aminorotations1[i].z}) {
            EXPECT_GE(c, -0.5f);
            EXPECT_LT(c, 0.5f);
        }
        // Each vertex is one 0.05 step along one axis from the one before (the origin before vertex 0), or the same.
        Vector prev(0, 0, 0);
        for (int j = 0; j < aminovertices1; j++) {
            Vector d = aminodata1[i][j] - prev;
            // Adds three comparisons as 0 or 1, giving the number of axes that changed.
            int moved = (std::fabs(d.x) > 1e-6f) + (std::fabs(d.y) > 1e-6f) + (std::fabs(d.z) > 1e-6f);
            ASSERT_LE(moved, 1) << "chain " << i << " vertex " << j;
            if (moved == 0) still++;
            else EXPECT_NEAR(d.length(), 0.05f, 1e-5f) << "chain " << i << " vertex " << j;
            prev = aminodata1[i][j];
        }
    }
    // About one step in seven stays in place.
    EXPECT_GT(still, 8000 / 7 - 150);
    EXPECT_LT(still, 8000 / 7 + 150);
    amino_free();
}

TEST(AminoFrame, VerticesShownGrowWithProgress)
{
    gl_context();
    build_amino();
    originalaika = 90000;
    wide_projection();
    // Chain i shows min(80, trunc(150 (t + i/250))) vertices; lines join consecutive ones.
    struct Case { float t; int points; int lines; } cases[] = {
        {0.0f, 2930, 2930 - 98},      // chains 0 and 1 still empty
        {0.2f, 5858, 5858 - 100},
        {0.54f, 8000, 7900},          // every chain complete
    };
    // At t = 0 chain 1 gets trunc(0.6) = 0 vertices and chain 2 gets trunc(1.2) = 1, a dot without
    // a line. At t = 0.2 chain 0 has 30, while chain 99 would have 89 and is held at 80. A chain
    // of n vertices gives n - 1 lines, hence one line fewer than points per chain that has begun.
    for (const Case& c : cases) {
        auto prims = capture_feedback([&] { amino(c.t); });
        EXPECT_EQ(count_kind(prims, FeedbackPrimitive::Point), c.points) << "t = " << c.t;
        EXPECT_EQ(count_kind(prims, FeedbackPrimitive::Line), c.lines) << "t = " << c.t;
    }
    restore_projection();
    amino_free();
}

TEST(AminoFrame, LineBeatBetween83And84_5Seconds)
{
    gl_context();
    build_amino();
    wide_projection();
    // At t = 0.5 the fade is 1: line alpha is 0.8 B, dot alpha 0.4 whatever the beat.
    struct Case { int ms; float beat; } cases[] = {
        {82000, 0.8f},
        {83000, 0.8f},
        {83125, 0.8f + 0.3f * 11.0f / 12.0f},   // v = 1/12: first crest
        {83375, 0.8f - 0.3f * 0.75f},           // v = 1/4: first trough
        {84500, 0.8f},
        {100000, 0.8f},
    };
    // v is the share of the 1500 ms window gone by: 125 / 1500 = 1/12 and 375 / 1500 = 1/4. The
    // swing of 0.3 is scaled by 1 - v, so line alpha is 0.86 at the crest, 0.46 at the trough and
    // 0.64 outside the window.
    for (const Case& c : cases) {
        originalaika = c.ms;
        auto prims = capture_feedback([] { amino(0.5f); });
        int lines = 0, points = 0;
        for (const FeedbackPrimitive& p : prims) {
            if (p.kind == FeedbackPrimitive::Line) {
                lines++;
                EXPECT_NEAR(p.rgba[3], 0.8f * c.beat, 1e-4f) << c.ms << " ms";
                EXPECT_EQ(p.rgba[0], 0.0f);
            } else if (p.kind == FeedbackPrimitive::Point) {
                points++;
                EXPECT_NEAR(p.rgba[3], 0.4f, 1e-4f) << c.ms << " ms";
            }
        }
        // The alpha checks run only for primitives found, so an empty capture would pass without
        // these two.
        EXPECT_GT(lines, 0);
        EXPECT_GT(points, 0);
    }
    restore_projection();
    amino_free();
}

TEST(AminoFrame, LeavesBlendNoDepthTestAndDotColour)
{
    gl_context();
    build_amino();
    originalaika = 84000;
    // Every setting here differs from what amino() should leave, so a match below shows that it
    // set the value itself; the depth mask alone must survive.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glLineWidth(3);
    glPointSize(5);
    const float t = 0.05f;
    amino(t);

    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE) << "depth writes are left as they were";
    float width = 0, size = 0, colour[4], mv[16];
    glGetFloatv(GL_LINE_WIDTH, &width);
    glGetFloatv(GL_POINT_SIZE, &size);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    EXPECT_EQ(width, 1.0f);
    EXPECT_EQ(size, 2.0f);
    float fade = calcSaturate(t, 0, 1, 3);
    // At 0 or 1 the square equals the fade, and the alpha check could not tell one from the other.
    ASSERT_GT(fade, 0.0f);
    ASSERT_LT(fade, 1.0f);
    EXPECT_FLOAT_EQ(colour[0], 0.7f);
    EXPECT_FLOAT_EQ(colour[1], 0.3f);
    EXPECT_FLOAT_EQ(colour[2], 0.3f);
    EXPECT_NEAR(colour[3], fade * fade * 0.4f, 1e-6f);
    // Column-major, so the -5 is a z translation; a transform left over from a chain would show
    // here.
    const float base[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    for (int i = 0; i < 16; i++) EXPECT_EQ(mv[i], base[i]) << "modelview element " << i;
    amino_free();
}

TEST(AminoFrame, InvisibleAtStartDarkChainsAndRedDotsMidway)
{
    gl_context();
    build_amino();
    originalaika = 94000;
    auto draw_on_white = [](float t) {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        amino(t);
        return gl_pixels();
    };

    auto start = draw_on_white(0.0f);
    // 98 chains already have vertices at t = 0, so only their zero alpha keeps the frame white.
    int touched = count_pixels(start, [](int r, int g, int b) { return r != 255 || g != 255 || b != 255; });
    EXPECT_EQ(touched, 0) << "at t = 0 every chain is fully transparent";

    auto mid = draw_on_white(0.5f);
    // With the beat at rest, line alpha 0.64 over white leaves 0.36 · 255 ≈ 92, under the bound of
    // 120.
    EXPECT_GT(count_pixels(mid, [](int r, int g, int b) { return r < 120 && g < 120 && b < 120; }), 2000);
    // One dot gives red a lead of 0.4 · (0.7 - 0.3) · 255 ≈ 41, right at the bound; overlapping
    // dots widen it.
    EXPECT_GT(count_pixels(mid, [](int r, int g, int b) { return r > g + 40 && r > b + 40; }), 200);
    amino_free();
}
