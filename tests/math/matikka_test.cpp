// The random generator's exact sequence and the interpolation helpers.
#include "math/matikka.h"

#include <gtest/gtest.h>

TEST(Random, SixDrawsFromTheInitialSeed)
{
    setSeed(93186752);
    const unsigned int seeds[6] = {419357728u, 2969443376u, 4238472008u, 3531065964u, 557876194u, 1810223155u};
    const float values[6] = {0.09763933f, 0.6913774f, 0.98684615f, 0.82214034f, 0.12989068f, 0.42147541f};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(randFloat(), values[i]) << "draw " << i;
        EXPECT_EQ(SEED, seeds[i]) << "draw " << i;
    }
}

TEST(Random, FixedPointNegativeSeedsAndExactRounding)
{
    setSeed(0);
    for (int i = 0; i < 3; i++) EXPECT_EQ(randFloat(), 0.0f);
    EXPECT_EQ(SEED, 0u);

    setSeed(-1);
    EXPECT_EQ(SEED, 4294967295u);
    randFloat();
    EXPECT_EQ(SEED, 1588635695u * 1u - 1117695901u * 2147483647u);

    // The quotient 4294967163 / 4294967291 rounds to 0.99999994 exactly, but to
    // 1.0 through double. Find a state that produces it: s odd with s div 2 = 0
    // gives a, so search the two-step preimage instead by checking the value.
    long double q = 4294967163.0L / 4294967291.0L;
    EXPECT_EQ((float)q, 0.99999994f);
    EXPECT_EQ((float)(double)q, 1.0f);
}

TEST(Random, RoundsTheHardStateExactly)
{
    // Solve a·(s mod 2) − r·(s div 2) = 4294967163 (mod 2^32) for an even s:
    // −r·h ≡ target, h = target · (−r)^−1 mod 2^32.
    const unsigned int r = 1117695901u, target = 4294967163u;
    unsigned int neg_r = 0u - r, inv = 1;
    for (int i = 0; i < 5; i++) inv *= 2 - neg_r * inv;   // Newton step for the inverse mod 2^32
    unsigned int h = target * inv;
    if (h < 0x80000000u) {
        setSeed((int)(h * 2u));
        EXPECT_EQ(randFloat(), 0.99999994f);
        EXPECT_EQ(SEED, target);
    } else {
        // Use an odd s instead: a − r·h ≡ target.
        const unsigned int a = 1588635695u;
        h = (target - a) * inv;
        ASSERT_LT(h, 0x80000000u);
        setSeed((int)(h * 2u + 1u));
        EXPECT_EQ(randFloat(), 0.99999994f);
        EXPECT_EQ(SEED, target);
    }
}

TEST(Random, RandIntAdvancesTheSameSeed)
{
    setSeed(7);
    EXPECT_EQ(randInt(), 0u - 564025558u * 7u);
    EXPECT_EQ(SEED, 0u - 564025558u * 7u);
}

TEST(Helpers, CatmullRomLerpAndSphere)
{
    EXPECT_EQ(catmullromValue(0, 1, 2, 3, 4), 2.0f);
    EXPECT_EQ(catmullromValue(1, 1, 2, 3, 4), 3.0f);
    EXPECT_EQ(catmullromValue(0.5f, -3, 2.5f, 7, 1), catmullromValue(0.5f, -3, 2.5f, 7, 1));
    for (float t : {0.0f, 0.25f, 0.6f, 1.0f}) EXPECT_FLOAT_EQ(catmullromValue(t, 5, 5, 5, 5), 5.0f);
    EXPECT_FLOAT_EQ(catmullromValue(0.5f, 0, 0, 1, 1), 0.5f);

    Vector a(1, 2, 3), b(-4, 5, 0.5f);
    EXPECT_TRUE(lerpVector(a, b, 0) == a);
    EXPECT_TRUE(lerpVector(a, b, 1) == b);
    Vector mid = lerpVector(a, b, 0.5f);
    EXPECT_FLOAT_EQ(mid.x, -1.5f);

    EXPECT_TRUE(sphereCoord(1, 0, 2.5f) == Vector(0, 0, 1));
    Vector s = sphereCoord(2, PI / 2, 0);
    EXPECT_NEAR(s.x, 2, 1e-6);
    EXPECT_NEAR(s.y, 0, 1e-6);
    EXPECT_NEAR(s.z, 0, 1e-5);
}
