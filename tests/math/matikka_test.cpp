// The random generator's exact sequence and the interpolation helpers.
#include "math/matikka.h"

#include <gtest/gtest.h>

TEST(Random, SixDrawsFromTheInitialSeed)
{
    setSeed(SEED_AT_LOAD);
    const unsigned int seeds[6] = {419357728u, 2969443376u, 4238472008u, 3531065964u, 557876194u, 1810223155u};
    const float values[6] = {0.09763933f, 0.6913774f, 0.98684615f, 0.82214034f, 0.12989068f, 0.42147541f};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(randFloat(), values[i]) << "draw " << i;
        EXPECT_EQ(SEED, seeds[i]) << "draw " << i;
    }
}

TEST(Random, FixedPointAndNegativeSeeds)
{
    setSeed(0);
    for (int i = 0; i < 3; i++) EXPECT_EQ(randFloat(), 0.0f);
    EXPECT_EQ(SEED, 0u);

    setSeed(-1);
    EXPECT_EQ(SEED, 4294967295u);
    randFloat();
    EXPECT_EQ(SEED, 1588635695u * 1u - 1117695901u * 2147483647u);
}

// State 4294967163 divided by 4294967291 rounds to 0.99999994 when rounded once, but to
// 1.0 through double. The odd state 2096905865 leads to it:
// 1588635695 − 1117695901 · 1048452932 ≡ 4294967163 (mod 2^32).
TEST(Random, RoundsTheHardStateOnce)
{
    setSeed(2096905865);
    EXPECT_EQ(randFloat(), 0.99999994f);
    EXPECT_EQ(SEED, 4294967163u);
}

TEST(Random, RandIntAdvancesTheSameSeed)
{
    setSeed(7);
    EXPECT_EQ(randInt(), 0u - 564025558u * 7u);
    EXPECT_EQ(SEED, 0u - 564025558u * 7u);
}

TEST(Helpers, CatmullRomEndsAndConstants)
{
    EXPECT_EQ(catmullromValue(0, 1, 2, 3, 4), 2.0f);
    EXPECT_EQ(catmullromValue(1, 1, 2, 3, 4), 3.0f);
    for (float t : {0.0f, 0.25f, 0.6f, 1.0f}) EXPECT_FLOAT_EQ(catmullromValue(t, 5, 5, 5, 5), 5.0f);
    EXPECT_FLOAT_EQ(catmullromValue(0.5f, 0, 0, 1, 1), 0.5f);
    // 0.5 · (−9.5/8 + (10/2 + 5) + 8.5/4) = 5.46875
    EXPECT_EQ(catmullromValue(0.5f, -3, 2.5f, 7, 1), 5.46875f);
}

// lerpVector rounds each product and the sum to float; one rounding of the whole
// expression gives the value in the comment instead.
TEST(Helpers, LerpRoundsEveryOperation)
{
    Vector a(1, 2, 3), b(-4, 5, 0.5f);
    EXPECT_TRUE(lerpVector(a, b, 0) == a);
    EXPECT_TRUE(lerpVector(a, b, 1) == b);
    EXPECT_FLOAT_EQ(lerpVector(a, b, 0.5f).x, -1.5f);

    struct Case {
        float from, to, t, expected;
    } cases[] = {
        {0.7f, 1.42f, 0.004f, 0.702880025f},   // once: 0.702879965
        {3.1f, -0.26f, 0.028f, 3.00591969f},   // once: 3.00591993
        {3.3f, -0.4f, 0.03f, 3.18899989f},     // once: 3.18900013
    };
    for (const Case& c : cases) {
        Vector v = lerpVector(Vector(c.from, c.to, c.from), Vector(c.to, c.from, c.to), c.t);
        EXPECT_EQ(v.x, c.expected) << c.from << " " << c.to << " " << c.t;
        EXPECT_EQ(v.z, c.expected) << c.from << " " << c.to << " " << c.t;
    }
}

// Each sine-cosine product is rounded to float before it is scaled by the radius; the
// comments give what a single rounding would.
TEST(Helpers, SphereCoordRoundsTwice)
{
    EXPECT_TRUE(sphereCoord(1, 0, 2.5f) == Vector(0, 0, 1));
    Vector s = sphereCoord(2, PI / 2, 0);
    EXPECT_NEAR(s.x, 2, 1e-6);
    EXPECT_NEAR(s.y, 0, 1e-6);
    EXPECT_NEAR(s.z, 0, 1e-5);

    struct Case {
        float radius, polar, azimuth;
        Vector expected;
    } cases[] = {
        {6.92f, 1.6f, 1.12f, Vector(3.01363683f, 6.22603893f, -0.202060863f)},       // once: 3.01363707, 6.22603941
        {10.99f, 2.7f, 1.89f, Vector(-1.47393823f, 4.45964336f, -9.93575287f)},      // once: -1.47393811, 4.45964289
    };
    for (const Case& c : cases) {
        Vector v = sphereCoord(c.radius, c.polar, c.azimuth);
        EXPECT_EQ(v.x, c.expected.x) << c.radius;
        EXPECT_EQ(v.y, c.expected.y) << c.radius;
        EXPECT_EQ(v.z, c.expected.z) << c.radius;
    }
}
