// meduusa_test.cpp: the jellyfish — build, body geometry, dimming and departure, frame state.
#include "demo/demo.h"
#include "support/gl_context.h"
#include "math/matikka.h"
#include "scenes/gl_snapshot.h"
#include "scenes/meduusa.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The build as start-up runs it, from the seed the sea scene leaves.
struct MeduusaBuild : ::testing::Test {
    void SetUp() override
    {
        setSeed((int)2108695418u);
        meduusa_init();
    }
    void TearDown() override { meduusa_free(); }
};

struct MeduusaFrame : MeduusaBuild {
    void SetUp() override
    {
        gl_context();
        MeduusaBuild::SetUp();
        gl_clear_to(1, 1, 1);
        glLoadIdentity();
    }
};

TEST_F(MeduusaBuild, SeedCloudsAndPulses)
{
    EXPECT_EQ(SEED, 965516166u);
    for (int i = 0; i < 500; i++) {
        ASSERT_LE(kelluvat[i].length(), 5.0001f) << i;
        ASSERT_LE(kelluvat2[i].length(), 5.0001f) << i;
    }
    for (int i = 0; i < 200; i++) {
        ASSERT_LE(tikut[i].length(), 5.0001f) << i;
        const Vector& r = tikkurotations[i];
        ASSERT_TRUE(r.x >= 0 && r.x <= PI2 && r.y >= 0 && r.y <= PI2 && r.z >= 0 && r.z <= PI2) << i;
    }
    struct Pulse {
        Sync* sync;
        unsigned start, end;
    } pulses[] = {
        {meduusasync1, 168050, 168350}, {meduusasync2, 168300, 168600}, {meduusasync3, 167800, 168300},
        {meduusasync4, 177000, 177300}, {meduusasync5, 176500, 176800}, {meduusasync6, 176750, 177050},
        {meduusasync7, 185800, 186100}, {meduusasync8, 185550, 185850}, {meduusasync9, 185300, 185600},
    };
    for (const Pulse& p : pulses) {
        EXPECT_EQ(p.sync->start, p.start);
        EXPECT_EQ(p.sync->end, p.end);
    }
}

// Strength of each jellyfish: fade × departure × dimming, at (progress, demo ms).
TEST_F(MeduusaBuild, StrengthsDimInTurnAndVanishOnDeparture)
{
    const double sin5pi6 = std::sin(5 * M_PI / 6);
    struct Case {
        float t;
        int ms;
        double s1, s2, s3, tolerance;
    } cases[] = {
        {0.5f, 167800, 1, 1, 1, 0},                        // before the first pulse: nothing dimmed
        {0.5f, 168300, 1 - 0.8 * sin5pi6, 1, 1, 1e-5},     // 3 just back, 2 starting, 1 at five sixths
        {0.5f, 168050, 1, 1, 1 - 0.8 * std::sin(M_PI / 2), 1e-5},   // 3 at its deepest: 0.2
        {0.5f, 177150, 0.2, 1, 1, 1e-5},
        {0.5f, 176650, 1, 0.2, 1, 1e-5},
        {0.5f, 185450, 1, 1, 0.2, 1e-5},
        {0.5f, 186101, 1, 1, 1, 1e-5},                     // after the last pulse
        {0.9f, 186101, 0, 0, 0, -1},                       // departure under way: below fade
        {1.0f, 186200, 0, 0, 0, 0},                        // gone at t = 1
        {0.0f, 161000, 0, 0, 0, 0},                        // not yet faded in
    };
    for (const Case& c : cases) {
        const MeduusaLook look = meduusa_look(c.t, c.ms);
        const float* s = look.strength;
        double want[3] = {c.s1, c.s2, c.s3};
        for (int n = 0; n < 3; n++) {
            if (c.tolerance < 0) {
                EXPECT_GT(s[n], 0.0f);
                EXPECT_LT(s[n], 1.0f);
            } else {
                EXPECT_NEAR(s[n], want[n], c.tolerance) << "jellyfish " << n + 1 << " at " << c.ms;
            }
        }
    }
    // Before the first pulse the three are exactly equal; just after the last, within 1e-5.
    const MeduusaLook before = meduusa_look(0.3f, 167000), after = meduusa_look(0.3f, 190000);
    const float *a = before.strength, *b = after.strength;
    EXPECT_TRUE(a[0] == a[1] && a[1] == a[2]);
    for (int n = 0; n < 3; n++) EXPECT_NEAR(b[n], a[n], 1e-5);
}

TEST_F(MeduusaBuild, BodyIsAFunctionOfPhaseAlone)
{
    buildmeduusa(0.37f);
    static Vector bell[30][70], arms[11][30];
    for (int j = 0; j < 30; j++)
        for (int i = 0; i < 70; i++) bell[j][i] = meduusaverteksit[j][i];
    for (int k = 0; k < 11; k++)
        for (int m = 0; m < 30; m++) arms[k][m] = lonkerot[k][m];
    buildmeduusa(-0.4f);   // the third jellyfish's first phase: finite everywhere
    for (int j = 0; j < 30; j++)
        for (int i = 0; i < 70; i++) ASSERT_TRUE(std::isfinite(meduusaverteksit[j][i].y));
    buildmeduusa(0.37f);
    for (int j = 0; j < 30; j++)
        for (int i = 0; i < 70; i++) ASSERT_TRUE(bell[j][i] == meduusaverteksit[j][i]) << j << " " << i;
    for (int k = 0; k < 11; k++)
        for (int m = 0; m < 30; m++) ASSERT_TRUE(arms[k][m] == lonkerot[k][m]) << k << " " << m;

    // Apex on the axis near y = -0.5, at heights that vary with the meridian.
    float lowest = 1, highest = -1;
    for (int j = 0; j < 30; j++) {
        const Vector& apex = meduusaverteksit[j][0];
        EXPECT_EQ(apex.x, 0.0f);
        EXPECT_EQ(apex.z, 0.0f);
        lowest = std::min(lowest, apex.y);
        highest = std::max(highest, apex.y);
    }
    EXPECT_LT(lowest, highest);
    EXPECT_NEAR(lowest, -0.5f, 0.1f);
    // The rim is open and wide, about 0.49 above the apex's −0.5 before breathing.
    for (int j = 0; j < 30; j++) {
        const Vector& rim = meduusaverteksit[j][69];
        EXPECT_GT(rim.y, 0.3f);
        EXPECT_GT(std::hypot(rim.x, rim.z), 0.5) << j;
    }
    // Meridian 7 is meridian 0 turned by 84° about y: same radius ratio to height.
    double r0 = std::hypot(meduusaverteksit[0][40].x, meduusaverteksit[0][40].z) / meduusaverteksit[0][40].y;
    double r7 = std::hypot(meduusaverteksit[7][40].x, meduusaverteksit[7][40].z) / meduusaverteksit[7][40].y;
    EXPECT_NEAR(r0, r7, 1e-5);
    EXPECT_NEAR(std::atan2(meduusaverteksit[7][40].z, meduusaverteksit[7][40].x), 7 * 2 * M_PI / 30, 1e-5);
    // Tentacles start 0.05..0.15 from the axis and rise about 3.7.
    for (int k = 0; k < 11; k++) {
        double root = std::hypot(lonkerot[k][0].x, lonkerot[k][0].z);
        EXPECT_TRUE(root >= 0.05 - 1e-6 && root <= 0.15 + 1e-6) << k;
        EXPECT_EQ(lonkerot[k][0].y, 0.0f);
        EXPECT_NEAR(lonkerot[k][29].y, 29 * 0.7 * 2 / 11.0, 1e-4);
    }
}

TEST_F(MeduusaFrame, BodyLeavesDepthOnAndTheRestAsFound)
{
    gl_odd_state(0);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glTranslatef(0.5f, 0, -6);
    GlSnapshot before = GlSnapshot::read();
    drawmeduusa(Vector(0.5f, 0.2f, 0.6f), 0.2f, 0.75f);
    GlSnapshot after = GlSnapshot::read();
    EXPECT_TRUE(after.depthTest);
    EXPECT_EQ(after.depthMask, GL_TRUE);
    EXPECT_EQ(after.blend, before.blend);
    EXPECT_EQ(after.texture2d, before.texture2d);
    EXPECT_EQ(after.lineWidth, before.lineWidth);
    EXPECT_EQ(std::memcmp(after.modelview, before.modelview, sizeof before.modelview), 0);
    EXPECT_EQ(after.colour[0], 0.0f);
    EXPECT_EQ(after.colour[2], 0.0f);
    EXPECT_NEAR(after.colour[3], std::sin(3.141592 * 29 / 30) * 0.4 * 0.75, 1e-6);   // last tentacle point
}

TEST_F(MeduusaFrame, FrameStateAndItsLookThenDeparture)
{
    originalaika = 175500;   // t = 0.5, between pulses
    gl_odd_state(0);
    glDisable(GL_POINT_SMOOTH);
    glPointSize(7);
    meduusa(0.5f);
    GlSnapshot s = GlSnapshot::read();
    EXPECT_TRUE(s.depthTest);
    EXPECT_EQ(s.depthMask, GL_TRUE);
    EXPECT_TRUE(s.blend);
    EXPECT_EQ(s.blendSrc, GL_SRC_ALPHA);
    EXPECT_EQ(s.blendDst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(s.texture2d);
    EXPECT_TRUE(glIsEnabled(GL_POINT_SMOOTH));
    GLfloat point = 0;
    glGetFloatv(GL_POINT_SIZE, &point);
    EXPECT_EQ(point, 2.0f);
    EXPECT_EQ(s.lineWidth, 1.0f);
    EXPECT_EQ(s.colour[0], 0.0f);
    EXPECT_FLOAT_EQ(s.colour[3], 0.45f);   // fade 1, specks not yet leaving

    std::vector<unsigned char> rgb = gl_pixels();
    // Translucent pink-violet bells on white: red and blue above green.
    int bell = count_pixels(rgb, [](int r, int g, int b) { return r > g + 15 && b > g + 5; });
    int black = count_pixels(rgb, [](int r, int g, int b) { return r < 150 && g < 150 && b < 150; });
    EXPECT_GT(bell, 10000);
    EXPECT_GT(black, 300) << "nets, tentacles and specks";

    // At t = 1 the group is 1000 units away and fully transparent: plain white.
    originalaika = 190000;
    gl_clear_to(1, 1, 1);
    meduusa(1.0f);
    rgb = gl_pixels();
    EXPECT_EQ(count_pixels(rgb, [](int r, int g, int b) { return r != 255 || g != 255 || b != 255; }), 0);
}

}  // namespace
