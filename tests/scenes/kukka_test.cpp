// kukka_test.cpp: the flower meadow — its build on the shared sequence, the bloom
// of one flower, and what a frame draws and leaves behind.
#include "support/gl_context.h"
#include "math/matikka.h"
#include "support/feedback_capture.h"
#include "scenes/gl_snapshot.h"
#include "scenes/kukka.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const unsigned AFTER_EVOLUTION = 1227420333u;   // the seed the evolution build leaves

struct KukkaBuild : ::testing::Test {
    void SetUp() override
    {
        setSeed((int)AFTER_EVOLUTION);
        kukka_init();
    }
    void TearDown() override { kukka_free(); }
};

struct KukkaFrame : KukkaBuild {
    void SetUp() override
    {
        gl_context();
        KukkaBuild::SetUp();
        gl_clear_to(1, 1, 1);
        glLoadIdentity();
    }
};

// The draws one built flower accounts for.
int draws_of(const Flower& f, bool colourless)
{
    return 15 + 2 * f.petalCount + 3 * f.stamenCount - (colourless ? 3 : 0);
}

// The generator one draw back: every state whose randFloat step leads to next.
// Returns how many predecessors (0 to 2) it found.
int previous_states(unsigned next, unsigned out[2])
{
    const unsigned a = 1588635695u, r = 1117695901u;
    unsigned rinv = r;   // inverse of the odd r modulo 2^32 by Newton steps
    for (int k = 0; k < 5; k++) rinv *= 2u - r * rinv;
    int n = 0;
    for (unsigned b = 0; b < 2; b++) {
        unsigned half = rinv * (a * b - next);
        if (half < 0x80000000u) out[n++] = 2u * half + b;
    }
    return n;
}

// Axis-aligned box of every vertex a capture holds, in window coordinates.
struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
};

Box bounds(const std::vector<FeedbackPrimitive>& prims)
{
    Box b;
    for (const FeedbackPrimitive& p : prims)
        for (size_t v = 0; v + 2 < p.xyz.size(); v += 3) {
            b.x0 = std::min(b.x0, p.xyz[v]);
            b.x1 = std::max(b.x1, p.xyz[v]);
            b.y0 = std::min(b.y0, p.xyz[v + 1]);
            b.y1 = std::max(b.y1, p.xyz[v + 1]);
        }
    return b;
}

// One flower drawn alone, seen from above and to the side.
std::vector<FeedbackPrimitive> capture_flower(Flower& f, float growth)
{
    return capture_feedback([&] {
        glLoadIdentity();
        gluLookAt(f.position.x + 0.5, 0.4, f.position.z + 0.5, f.position.x, -0.1, f.position.z, 0, 1, 0);
        f.draw(growth, 0.7f);
    });
}

}  // namespace

TEST_F(KukkaBuild, DrawCountFollowsTheFlowersAndFixesTheSeed)
{
    EXPECT_EQ(SEED, 2366920987u);
    unsigned built = SEED;
    long draws = 0;
    for (int i = 0; i < FLOWER_COUNT; i++) draws += draws_of(kukat[i], kukat[i].color == Vector(0, 0, 0));
    setSeed((int)AFTER_EVOLUTION);
    for (long k = 0; k < draws; k++) randFloat();
    EXPECT_EQ(SEED, built);
}

TEST_F(KukkaBuild, FlowerFieldsStayInTheirRanges)
{
    int dense = 0;
    for (int i = 0; i < FLOWER_COUNT; i++) {
        const Flower& f = kukat[i];
        float d = (float)i / 500.0f;
        ASSERT_EQ(f.position.y, 0.0f);
        if (i % 2 == 0) {
            ASSERT_LE(std::hypot(f.position.x, f.position.z), 1.2 + 1e-6) << i;
        } else {
            double D = d;
            double px = 0.5 * std::sin(35 * D) + 0.7 * std::cos(25 * D) - 0.3 * std::cos(16 * D + 0.4);
            double pz = 0.78 * std::cos(33.4 * D) - 0.5 * std::cos(21 * D - 0.4) + 0.25 * std::sin(14.2 * D + 2.1);
            ASSERT_LE(std::hypot(f.position.x - px, f.position.z - pz), 0.25 + 1e-6) << i;
        }
        for (float a : {f.rotation.x, f.rotation.y, f.rotation.z}) {
            ASSERT_GE(a, -0.5f);
            ASSERT_LE(a, 0.5f);
        }
        ASSERT_EQ(f.startTime, d);
        ASSERT_NEAR(f.endTime, d + 0.12, 1e-7);
        if (i % 26 == 0) {
            dense++;
            ASSERT_GE(f.petalCount, 50) << i;
            ASSERT_LE(f.petalCount, 60) << i;
        } else {
            ASSERT_GE(f.petalCount, 6) << i;
            ASSERT_LE(f.petalCount, 16) << i;
        }
        for (int k = 0; k < f.petalCount; k++) {
            ASSERT_GE(f.petalAlpha[k], 0.9f);
            ASSERT_LE(f.petalAlpha[k], 1.1f);
            ASSERT_GE(f.petalScale[k], 0.85f);
            ASSERT_LE(f.petalScale[k], 1.15f);
        }
        ASSERT_GE(f.stamenCount, 10);
        ASSERT_LE(f.stamenCount, 21);
        for (int j = 0; j < f.stamenCount; j++) {
            const Vector& foot = f.stamens[2 * j];
            const Vector& tip = f.stamens[2 * j + 1];
            ASSERT_NEAR(foot.length(), 0.01f, 1e-6);
            ASSERT_EQ(foot.y, 0.0f);
            ASSERT_GE(tip.y, 0.02f);
            ASSERT_LE(tip.y, 0.05f);
            // Foot and tip point the same way round the centre.
            ASSERT_GT((double)foot.x * tip.x + (double)foot.z * tip.z, 0.0);
        }
        // One of the five colour classes, each base plus up to 0.1 per channel.
        static const float base[5][3] = {{0.9f, 0.15f, 0.07f}, {0.9f, 0.8f, 0.15f}, {0.9f, 0.25f, 0.7f},
                                         {0.11f, 0.2f, 0.9f}, {0.9f, 0.9f, 0.9f}};
        bool known = false;
        for (const auto& c : base) {
            bool in = true;
            const float rgb[3] = {f.color.x, f.color.y, f.color.z};
            for (int ch = 0; ch < 3; ch++) in &= rgb[ch] >= c[ch] && rgb[ch] <= c[ch] + 0.1f + 1e-6f;
            known |= in;
        }
        ASSERT_TRUE(known) << "flower " << i;
    }
    EXPECT_EQ(dense, 20);
}

// The odd flowers draw their distance first and their angle second.
TEST_F(KukkaBuild, OddFlowersDrawDistanceBeforeAngle)
{
    setSeed((int)AFTER_EVOLUTION);
    for (int k = 0; k < draws_of(kukat[0], false); k++) randFloat();
    float r1 = randFloat();
    float r2 = randFloat();
    const Flower& f = kukat[1];
    double D = 1.0 / 500;
    double px = 0.5 * std::sin(35 * D) + 0.7 * std::cos(25 * D) - 0.3 * std::cos(16 * D + 0.4);
    double pz = 0.78 * std::cos(33.4 * D) - 0.5 * std::cos(21 * D - 0.4) + 0.25 * std::sin(14.2 * D + 2.1);
    double ox = f.position.x - px, oz = f.position.z - pz;
    EXPECT_NEAR(std::hypot(ox, oz), 0.25 * r1, 1e-6);
    EXPECT_NEAR(ox, 0.25 * r1 * std::sin(6.283184 * r2), 1e-6);
    EXPECT_NEAR(oz, 0.25 * r1 * std::cos(6.283184 * r2), 1e-6);
}

// A colour-class draw of exactly 1.0 gives class 5: no colour, no colour draws.
TEST(KukkaColours, ColourClassFiveKeepsBlackAndSkipsItsDraws)
{
    // Flower 0 has 55 petals; its class draw comes after 121 + 3 × stamens draws.
    // Walk the generator back from a state that yields 1.0 until a start seed
    // makes the stamen count come out as assumed.
    unsigned start = 0;
    bool found = false;
    for (unsigned top = 4294967295u; top > 4294967200u && !found; top--) {
        if ((float)((long double)top / 4294967291.0L) != 1.0f) continue;   // the draw that lands on top
        for (int stamens = 10; stamens <= 21 && !found; stamens++) {
            // States before the class draw: the chain back through 121 + 3·stamens draws.
            unsigned frontier[64];
            int count = 1;
            frontier[0] = top;
            for (int step = 0; step < 121 + 3 * stamens + 1 && count > 0; step++) {
                unsigned next[64];
                int n = 0;
                for (int c = 0; c < count; c++) {
                    unsigned prev[2];
                    int p = previous_states(frontier[c], prev);
                    for (int q = 0; q < p && n < 64; q++) next[n++] = prev[q];
                }
                std::copy(next, next + n, frontier);
                count = n;
            }
            for (int c = 0; c < count && !found; c++) {
                setSeed((int)frontier[c]);
                for (int k = 0; k < 120; k++) randFloat();
                if ((int)(11.0 * randFloat()) + 10 == stamens) {
                    start = frontier[c];
                    found = true;
                }
            }
        }
    }
    ASSERT_TRUE(found) << "no start seed leads flower 0 to class 5";

    setSeed((int)start);
    kukka_init();
    unsigned built = SEED;
    EXPECT_TRUE(kukat[0].color == Vector(0, 0, 0));
    long draws = 0;
    for (int i = 0; i < FLOWER_COUNT; i++) draws += draws_of(kukat[i], i == 0 || kukat[i].color == Vector(0, 0, 0));
    setSeed((int)start);
    for (long k = 0; k < draws; k++) randFloat();
    EXPECT_EQ(SEED, built);
    kukka_free();
}

TEST_F(KukkaFrame, FlowerIsEqualSizeAtGrowthAndItsMirror)
{
    Flower& f = kukat[26];   // a dense one
    Box peak = bounds(capture_flower(f, 0.5f));
    Box earlier = peak;
    for (float g : {0.1f, 0.25f, 0.4f}) {
        Box a = bounds(capture_flower(f, g));
        Box b = bounds(capture_flower(f, 1.0f - g));
        EXPECT_NEAR(a.width(), b.width(), 0.05) << g;
        EXPECT_NEAR(a.height(), b.height(), 0.05) << g;
        EXPECT_LT(a.width(), peak.width()) << g;
        if (g > 0.1f) {
            EXPECT_GT(a.width(), earlier.width()) << g;
        }
        earlier = a;
    }
    // At the very ends of its window nothing at all is drawn.
    for (float g : {0.0f, 0.0001f, 0.9999f, 1.0f}) EXPECT_TRUE(capture_flower(f, g).empty()) << g;
    EXPECT_FALSE(capture_flower(f, 0.0002f).empty());
}

TEST_F(KukkaFrame, NothingBeforeTheFirstFlowerStarts)
{
    glLoadIdentity();
    EXPECT_TRUE(capture_feedback([] { kukka(0.0f); }).empty());
    glLoadIdentity();
    EXPECT_TRUE(capture_feedback([] { kukka(0.000011f); }).empty());   // flower 0 at growth < 0.0001
    glLoadIdentity();
    EXPECT_FALSE(capture_feedback([] { kukka(0.0001f); }).empty());
}

TEST_F(KukkaFrame, LeavesCameraAndStateBehind)
{
    gl_odd_state(0);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    kukka(0.5f);
    GlSnapshot s = GlSnapshot::read();
    EXPECT_FALSE(s.texture2d);
    EXPECT_TRUE(s.blend);
    EXPECT_EQ(s.blendSrc, GL_SRC_ALPHA);
    EXPECT_EQ(s.blendDst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(s.depthTest);
    EXPECT_NE(s.depthMask, 0);
    EXPECT_EQ(s.lineWidth, 1.0f);
    // The last thing drawn is the stamens of the last open flower, at full fade.
    const float stamen[4] = {0.9f, 0.7f, 0.2f, 0.7f};
    for (int c = 0; c < 4; c++) EXPECT_FLOAT_EQ(s.colour[c], stamen[c]);

    // At t = 0 the eye stands at (1.8, 1.3, 0) looking at the origin, upright.
    kukka(0.0f);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    auto apply = [&](double x, double y, double z, int row) {
        return m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    };
    for (int row = 0; row < 3; row++) EXPECT_NEAR(apply(1.8, 1.3, 0, row), 0.0, 1e-5);
    EXPECT_NEAR(apply(0, 0, 0, 2), -std::hypot(1.8, 1.3), 1e-5);
    EXPECT_NEAR(apply(0, 0, 0, 0), 0.0, 1e-5);
    EXPECT_GT(apply(0, 1, 0, 1) - apply(0, 0, 0, 1), 0.0);   // world up is screen up
}

// With the scene faded out (alpha 0) a flower's petals, stem and stamens are
// transparent, while its edges are drawn opaque in white: nothing shows on white.
TEST_F(KukkaFrame, FadedFlowerLeavesOnlyWhiteEdges)
{
    Flower& f = kukat[470];
    auto draw = [&] {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);   // as the scene's frame sets it
        glLoadIdentity();
        gluLookAt(f.position.x + 0.5, 0.4, f.position.z + 0.5, f.position.x, -0.1, f.position.z, 0, 1, 0);
        f.draw(0.3f, 0.0f);
    };
    auto prims = capture_feedback(draw);
    int edges = 0;
    for (const FeedbackPrimitive& p : prims) {
        for (size_t v = 0; v + 3 < p.rgba.size(); v += 4) EXPECT_EQ(p.rgba[v + 3], 0.0f);
        if (p.kind == FeedbackPrimitive::Line && p.rgba[0] == 1.0f && p.rgba[1] == 1.0f && p.rgba[2] == 1.0f)
            edges++;
    }
    EXPECT_GE(edges, 2 * f.petalCount * 9 / 2);   // most of the 9-segment edge strips are in view
    gl_clear_to(1, 1, 1);
    draw();
    auto rgb = gl_pixels();
    EXPECT_EQ(count_pixels(rgb, [](int r, int g, int b) { return r + g + b < 765; }), 0);
}

// Mid-scene: a few dozen open flowers in their five colours on white.
TEST_F(KukkaFrame, MidSceneShowsColouredFlowers)
{
    kukka(0.5f);
    auto rgb = gl_pixels();
    int blue = count_pixels(rgb, [](int r, int g, int b) { return b > r + 60 && b > g + 60; });
    int yellow = count_pixels(rgb, [](int r, int g, int b) { return r > 180 && g > 160 && b < 120; });
    int red = count_pixels(rgb, [](int r, int g, int b) { return r > 180 && g < 130 && b < 130; });
    int white = count_pixels(rgb, [](int r, int g, int b) { return r == 255 && g == 255 && b == 255; });
    EXPECT_GT(blue + yellow + red, 10000);
    EXPECT_GT(white, 640 * 480 / 4);   // the background still shows between them
}

// Flowers off screen are left out by a box of half-width reach round the head:
// every petal and stamen point must lie within reach of it, seen from above.
TEST_F(KukkaFrame, PetalsAndStamensStayWithinReach)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -2, 2);   // 160 pixels per unit across, 120 up
    glMatrixMode(GL_MODELVIEW);
    for (int i : {0, 1, 26, 137, 260, 499}) {
        Flower& f = kukat[i];
        for (float g : {0.1f, 0.5f, 0.8f}) {
            auto prims = capture_feedback([&] {
                glLoadIdentity();
                glRotatef(90, 1, 0, 0);   // world y away from the viewer: x across, −z up
                f.draw(g, 0.7f);
            });
            ASSERT_FALSE(prims.empty());
            double farthest = 0;
            for (const FeedbackPrimitive& p : prims)
                for (size_t v = 0; v + 2 < p.xyz.size(); v += 3) {
                    double dx = (p.xyz[v] - 320.0) / 160.0 - f.position.x;
                    double dz = -(p.xyz[v + 1] - 240.0) / 120.0 - f.position.z;
                    farthest = std::max(farthest, std::hypot(dx, dz));
                }
            EXPECT_LE(farthest, f.reach) << i << " at growth " << g;
            if (g == 0.5f) {
                EXPECT_GT(farthest, 0.7 * f.reach) << i;   // and the bound is not loose
            }
        }
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
