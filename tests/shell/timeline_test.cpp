// Which scenes a frame draws, in which order and with which progress.
#include "demo/demo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Checks the scene schedule as text. The helper asks timeline_at() for the scenes active at a time
// and joins them as name@progress, so one string comparison covers which scenes run, in which
// order and how far along they are. The later tests check the scene windows themselves and the 60
// Hz frame times.
static std::string drawn(int ms)
{
    ActiveScene a[SCENE_COUNT];
    int n = timeline_at(ms, a);
    std::string s;
    for (int i = 0; i < n; i++) {
        if (i) s += " ";
        s += timeline[a[i].index].name;
        s += "@" + std::to_string(a[i].t);
    }
    return s;
}

TEST(Timeline, DispatchAtBoundaries)
{
    // Progress is the elapsed share of a scene's window, printed with six decimals: 100 ms into a
    // 23000 ms window gives 0.004348. Both ends belong to the window, so 299500 still shows
    // 1.000000 and 299501 shows nothing.
    struct Case {
        int ms;
        const char* expected;
    } cases[] = {
        {0, "alku@0.000000"},
        {17000, "alku@1.000000 bigbang@0.000000"},
        {40100, "bigbang@0.995690 atomi@0.004348"},
        {63000, "atomi@1.000000 molekyyli@0.000000"},
        {82500, "molekyyli@0.975000 dna@0.300000 amino@0.020833"},
        {190000, "meduusa@1.000000 evoluutio@0.000000"},
        {218000, "evoluutio@1.000000 kukka@0.000000"},
        {261500, "ranta@0.977876 ihminen@0.010695"},
        {299500, "galaksi@1.000000"},
        {299501, ""},
        {299999, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(drawn(c.ms), c.expected) << c.ms;
}

TEST(Timeline, FifteenScenesInOrderCoveringTheRun)
{
    const char* order[SCENE_COUNT] = {"alku", "bigbang", "atomi",   "molekyyli", "dna",   "amino",   "solut",  "life",
                                      "meri", "meduusa", "evoluutio", "kukka",   "ranta", "ihminen", "galaksi"};
    for (int i = 0; i < SCENE_COUNT; i++) {
        EXPECT_STREQ(timeline[i].name, order[i]);
        EXPECT_LT(timeline[i].interval[0], timeline[i].interval[1]);
        if (i > 0) {
            // Neighbouring windows may touch or overlap; a later start would leave frames with no
            // scene.
            EXPECT_LE(timeline[i].interval[0], timeline[i - 1].interval[1]) << "gap before " << order[i];
        }
    }
    EXPECT_EQ(timeline[0].interval[0], 0);
    EXPECT_EQ(timeline[SCENE_COUNT - 1].interval[1], 299500);
}

TEST(Timeline, SixtyFramesPerSecondGrid)
{
    EXPECT_EQ(frame_time_60(0), 0);
    // 16.67 is cut to 16, yet frame 3 is exactly 50, so the cut must not accumulate.
    EXPECT_EQ(frame_time_60(1), 16);
    EXPECT_EQ(frame_time_60(2), 33);
    EXPECT_EQ(frame_time_60(3), 50);
    EXPECT_EQ(frame_time_60(18000), 300000);
}
