// evoluutio_test.cpp: the evolution scene — its seeded build, the wind field, and
// what a frame draws and leaves behind.
#include "support/gl_context.h"
#include "math/matikka.h"
#include "scenes/evoluutio.h"
#include "support/feedback_capture.h"
#include "scenes/gl_snapshot.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

struct EvoluutioBuild : ::testing::Test {
    void SetUp() override
    {
        setSeed(4242);   // the build reseeds: whatever came before must not matter
        evoluutio_init();
    }
    void TearDown() override { evoluutio_free(); }
};

struct EvoluutioFrame : EvoluutioBuild {
    void SetUp() override
    {
        gl_context();
        EvoluutioBuild::SetUp();
        gl_clear_to(1, 1, 1);
        glLoadIdentity();
    }
};

// The ten grid points exactly 20 steps from the centre.
bool on_rim(int n)
{
    int i = n / EVO_GRID - 20, j = n % EVO_GRID - 20;
    return i * i + j * j == 400;
}

}  // namespace

TEST_F(EvoluutioBuild, LeavesTheSeedAfter124847Draws)
{
    EXPECT_EQ(SEED, 1227420333u);
    unsigned built = SEED;
    setSeed(115);
    for (int k = 0; k < 124847; k++) randFloat();
    EXPECT_EQ(SEED, built);
}

TEST_F(EvoluutioBuild, GroundFadesToNothingAtTheRim)
{
    int inside = 0, rim = 0, lowrim = 0;
    for (int n = 0; n < EVO_GRID * EVO_GRID; n++) {
        int i = n / EVO_GRID - 20, j = n % EVO_GRID - 20;
        EXPECT_EQ(evogrid[n].x, (float)((double)(float)j * 0.3f));
        EXPECT_EQ(evogrid[n].z, (float)((double)(float)i * 0.3f));
        EXPECT_GE(evogrid[n].y, 0.0f);
        EXPECT_LT(evogrid[n].y, 0.03f);
        if (i * i + j * j < 400) {
            inside++;
            EXPECT_GT(evogridalpha[n], 0.0f);
            EXPECT_LE(evogridalpha[n], 1.2f);
        } else {
            EXPECT_EQ(evogridalpha[n], 0.0f) << i << "," << j;
        }
        if (on_rim(n)) {
            rim++;
            // Below 0.3 × 0.0062 the single-precision length is exactly 20.
            if (evogrid[n].y < 0.3f * 0.0062f) lowrim++;
        }
    }
    EXPECT_EQ(inside, 1245);
    EXPECT_EQ(rim, 10);
    EXPECT_EQ(lowrim, 2);   // the two rim points that took the second draw
}

TEST_F(EvoluutioBuild, WindStreaksAndTheSpecialOne)
{
    // Element 0 comes right after the grid's 1600 + 1245 + 2 draws.
    setSeed(115);
    for (int k = 0; k < 2847; k++) randFloat();
    float r1 = randFloat(), r2 = randFloat();
    const WindStreak& w0 = tuuli[0];
    EXPECT_NEAR(w0.start.x, (r1 - 0.5) * 0.4, 1e-6);
    EXPECT_NEAR(w0.start.y, std::fabs((r2 - 0.5) * 0.5) + 0.4, 1e-6);
    EXPECT_TRUE(w0.end == Vector(w0.start.x, w0.start.y, 0));
    EXPECT_EQ(w0.start.z, -3.0f);
    EXPECT_GT(w0.strength, 0.0f);   // (−0.098, 0.025) lies well inside its half disc of radius 0.2
    EXPECT_LE(w0.strength, 1.2f);

    int faint = 0;
    for (int k = 1; k < EVO_STREAKS; k++) {
        const WindStreak& w = tuuli[k];
        ASSERT_EQ(w.start.z, 3.0f);
        ASSERT_EQ(w.end.z, -3.0f);
        ASSERT_TRUE(w.start.x == w.end.x && w.start.y == w.end.y);
        ASSERT_GE(w.start.y, 0.0f);
        ASSERT_LE(std::fabs(w.start.x), 3.5f);
        ASSERT_LE(w.start.y, 1.75f);
        ASSERT_TRUE(w.color == Vector(0.2f, 0.2f, 0.2f));
        double e = std::hypot(w.start.x, w.start.y);
        if (e > 3.5 + 1e-6) {
            ASSERT_EQ(w.strength, 0.0f) << k;
        }
        if (e < 3.49) {
            ASSERT_GT(w.strength, 0.0f) << k;
        }
        ASSERT_LE(w.strength, 1.2f);
        faint += w.strength == 0.0f;
    }
    // Only the two top corners of the 7 × 1.75 draw rectangle lie outside the
    // disc of radius 3.5: 4.3% of its area.
    EXPECT_NEAR(faint / 19999.0, 0.0434, 0.005);
}

TEST_F(EvoluutioBuild, BerryClustersSpreadOutAndFade)
{
    int kinds[3] = {0, 0, 0};
    for (int n = 0; n < EVO_BERRIES / 6; n++) {
        float h = (float)(6.0 * n / 2000.0);
        for (int m = 0; m < 6; m++) {
            int q = 6 * n + m;
            double r = std::hypot(marjapos[q].x, marjapos[q].z);
            ASSERT_EQ(marjapos[q].y, 0.0f);
            ASSERT_NEAR(r, h, 0.03 + 1e-5) << q;
            ASSERT_NEAR(marjaalpha[q], 1.0 - h / 6.0, 1e-7);
            const Vector& c = marjacol[q];
            ASSERT_GE(c.x, 0.9f);
            ASSERT_LE(c.x, 1.0f);
            if (c.y < 0.26f && c.z < 0.18f) kinds[0]++;        // red
            else if (c.y >= 0.8f && c.y <= 0.9f && c.z < 0.26f) kinds[1]++;   // yellow
            else if (c.y >= 0.9f && c.z >= 0.9f) kinds[2]++;   // white
            else ADD_FAILURE() << "berry " << q << " is no known colour";
        }
    }
    for (int k : kinds) EXPECT_NEAR(k / 12000.0, 1 / 3.0, 0.02);
}

// Values worked out from the field's rule: 7y in x′ and z′, 3T in y′ and 5T in x′ rounded to
// float, 5T in z′ not. The last case tells every one of those roundings apart: rounding 5T in
// z′ gives z′ 0.748682857, leaving 7y unrounded 0.748683155, leaving 3T unrounded y′ 1.84416831,
// leaving 5T in x′ unrounded x′ 0.396027952.
TEST(EvoluutioWind, WindFieldValues)
{
    struct Case {
        Vector p;
        float s;
        Vector want;
    } cases[] = {
        {Vector(0, 0, 0), 0.0f, Vector(1, 1, 1)},
        {Vector(0.1f, 0.2f, -0.3f), 0.5f, Vector(1.30028367f, 1.37044716f, -0.277283639f)},
        {Vector(-1.5f, 0.3f, 2.0f), 4.0f, Vector(-0.852714062f, 1.29462278f, 0.966622651f)},
        {Vector(-1.57f, 0.09f, -0.78f), 3.624f, Vector(0.396026164f, 1.84416938f, 0.748683214f)},
    };
    for (const Case& c : cases) {
        Vector v = tuulifunktio(c.p, c.s);
        EXPECT_EQ(v.x, c.want.x) << c.s;
        EXPECT_EQ(v.y, c.want.y) << c.s;
        EXPECT_EQ(v.z, c.want.z) << c.s;
    }
}

// At t = 0.742 (210776 ms) M is 0.20999999, so 12000·M is 2519.9999 and 2519 berries show;
// multiplied out in float the product rounds up to 2520.
TEST_F(EvoluutioFrame, BerryCountTruncatesTheExactProduct)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-50, 50, -50, 50, -50, 50);   // nothing is clipped away
    glMatrixMode(GL_MODELVIEW);
    auto prims = capture_feedback([] {
        glLoadIdentity();
        evoluutio(0.742f);
    });
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(count_kind(prims, FeedbackPrimitive::Point), 2519);
}

TEST_F(EvoluutioFrame, LeavesItsStateThroughTheScene)
{
    struct Case {
        float t;
        bool depthTest, depthMaskOn;
    } cases[] = {
        {0.1f, false, false}, {0.39f, false, true}, {0.6f, false, true}, {0.75f, true, true}, {0.95f, true, true},
    };
    for (const Case& c : cases) {
        gl_odd_state(0);
        glDepthMask(GL_FALSE);
        glPointSize(1);
        glLoadIdentity();
        evoluutio(c.t);
        GlSnapshot s = GlSnapshot::read();
        EXPECT_FALSE(s.texture2d) << c.t;
        EXPECT_TRUE(s.blend) << c.t;
        EXPECT_EQ(s.blendSrc, GL_SRC_ALPHA) << c.t;
        EXPECT_EQ(s.blendDst, GL_ONE_MINUS_SRC_ALPHA) << c.t;
        EXPECT_EQ(s.lineWidth, 1.0f) << c.t;
        EXPECT_EQ((bool)s.depthTest, c.depthTest) << c.t;
        EXPECT_EQ(s.depthMask != 0, c.depthMaskOn) << c.t;
        GLfloat point;
        glGetFloatv(GL_POINT_SIZE, &point);
        EXPECT_EQ(point, c.t >= 0.7f ? 3.0f : 1.0f) << c.t;
    }
}

// Which passes run: grid strip always, wind until 0.8, ground from 0.5,
// monolith from 0.38, berries from 0.7.
TEST_F(EvoluutioFrame, PassesComeAndGoOnTime)
{
    struct Case {
        float t;
        bool polygons, points, wind;
    } cases[] = {
        {0.2f, false, false, true},
        {0.45f, true, false, true},   // the monolith's six faces only
        {0.6f, true, false, true},
        {0.75f, true, true, true},
        {0.85f, true, true, false},
    };
    for (const Case& c : cases) {
        auto prims = capture_feedback([&] {
            glLoadIdentity();
            evoluutio(c.t);
        });
        int polys = count_kind(prims, FeedbackPrimitive::Polygon);
        EXPECT_EQ(polys > 0, c.polygons) << c.t;
        if (c.t == 0.45f) {
            EXPECT_LE(polys, 12);   // six quads, perhaps as triangle pairs
        }
        if (c.t == 0.6f) {
            EXPECT_GT(polys, 100);
        }
        EXPECT_EQ(count_kind(prims, FeedbackPrimitive::Point) > 0, c.points) << c.t;
        // The grid strip has 6399 segments; the wind adds up to 20000 more.
        int lines = count_kind(prims, FeedbackPrimitive::Line);
        EXPECT_LE(lines, c.wind ? 26399 : 6399) << c.t;
        EXPECT_EQ(lines > 6399, c.wind) << c.t;
    }
}

TEST_F(EvoluutioFrame, FadedOutAtBothEnds)
{
    for (float t : {0.0f, 1.0f}) {
        gl_clear_to(1, 1, 1);
        glLoadIdentity();
        evoluutio(t);
        auto rgb = gl_pixels();
        EXPECT_EQ(count_pixels(rgb, [](int r, int g, int b) { return r + g + b < 765; }), 0) << t;
    }
}

// t = 0.875: green ground with dark grid lines, the monolith, coloured berries.
TEST_F(EvoluutioFrame, LateFrameShowsMonolithGroundAndBerries)
{
    evoluutio(0.875f);
    auto rgb = gl_pixels();
    int green = count_pixels(rgb, [](int r, int g, int b) { return g > r + 10 && g > b + 10; });
    int monolith = count_pixels(rgb, [](int r, int g, int b) { return r < 70 && g < 70 && b < 70 && r == b; });
    int red = count_pixels(rgb, [](int r, int g, int b) { return r > 180 && g < 140 && b < 120; });
    int upper = 0;
    for (int y = 0; y < 120; y++)
        for (int x = 0; x < 640; x++) upper += pixel_at(rgb, x, y)[0] < 250;
    EXPECT_GT(green, 30000);
    EXPECT_GT(monolith, 5000);
    EXPECT_GT(red, 100);
    EXPECT_EQ(upper, 0);   // sky above the horizon stays clear once the wind is gone
}
