// Timing curves, Sync, and the timeline interval helpers.
#include "math/stuff.h"
#include "math/sync.h"

#include <gtest/gtest.h>

TEST(TimingCurves, RampsClampAndStep)
{
    EXPECT_EQ(calcPosInt(5, 5, 10), 0.0f);
    EXPECT_EQ(calcPosInt(10, 5, 10), 1.0f);
    EXPECT_EQ(calcPosInt(7, 5, 10), 0.4f);
    EXPECT_EQ(calcPosInt(-3, 5, 10), 0.0f);
    EXPECT_EQ(calcPosInt(7, 10, 5), 0.0f);   // reversed: decided before any division

    EXPECT_EQ(calcPosFloat(0.5f, 0.5f, 0.5f), 0.0f);
    EXPECT_EQ(calcPosFloat(0.6f, 0.5f, 0.5f), 1.0f);
    EXPECT_EQ(calcPosFloat(0.25f, 0, 1), 0.25f);
}

TEST(TimingCurves, SaturateArchAndPlateau)
{
    struct Case {
        float t, a, b, k, expected;
    } cases[] = {
        {0, 0, 1, 1, 0},  {1, 0, 1, 1, 0},   {0, 0, 1, 7, 0}, {1, 0, 1, 7, 0},
        {0.5f, 0, 1, 1, 1},                  // the sine rounds to 1 as a float
        {0.1f, 0, 1, 4, 1},                  // about 1.236 before clamping
        {0.3f, 0, 1, 0, 0}, {0.3f, 0, 1, -2, 0},
        {0.5f, 1, 0, 1, 0},                  // reversed interval
        {0.5f, 0, 1, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(calcSaturate(c.t, c.a, c.b, c.k), c.expected) << c.t << " " << c.a << " " << c.b << " " << c.k;

    // π is the float 3.141592, a little short of π: the arch peaks just after the middle,
    // so it stands higher at 0.75 than at 0.25 (with true π both give 0.707106769).
    EXPECT_EQ(calcSaturate(0.25f, 0, 1, 1), 0.70710665f);
    EXPECT_EQ(calcSaturate(0.75f, 0, 1, 1), 0.707107127f);

    // k = 2 holds 1 from x = 1/6 to 5/6.
    EXPECT_LT(calcSaturate(0.16f, 0, 1, 2), 1.0f);
    EXPECT_EQ(calcSaturate(0.17f, 0, 1, 2), 1.0f);
    EXPECT_EQ(calcSaturate(0.83f, 0, 1, 2), 1.0f);
    EXPECT_LT(calcSaturate(0.84f, 0, 1, 2), 1.0f);
}

TEST(TimingCurves, SyncIsAnAbsoluteRamp)
{
    Sync s(83000, 84500);
    EXPECT_EQ(s.getVal(83000), 0.0f);
    EXPECT_EQ(s.getVal(83750), 0.5f);
    EXPECT_EQ(s.getVal(84500), 1.0f);
    EXPECT_EQ(s.getVal(99999), 1.0f);
    s.set(10, 20);
    EXPECT_EQ(s.getVal(15), 0.5f);
}

TEST(TimingIntervals, IntervalHelpers)
{
    const int iv[2] = {40000, 63000};
    EXPECT_FALSE(testaaPos(39999, iv));
    EXPECT_TRUE(testaaPos(40000, iv));
    EXPECT_TRUE(testaaPos(63000, iv));
    EXPECT_FALSE(testaaPos(63001, iv));
    EXPECT_EQ(laskePos(40000, iv), 0.0);
    EXPECT_EQ(laskePos(63000, iv), 1.0);
    EXPECT_EQ(laskePos(10, iv), 0.0);
    EXPECT_EQ(laskePos(51500, iv), 0.5);
}
