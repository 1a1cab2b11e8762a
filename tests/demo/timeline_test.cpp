// Which scenes a frame draws, in which order and with which progress.
#include "demo/demo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

static std::string drawn(int ms)
{
    ActiveScene a[SCENE_COUNT];
    int n = timeline_at(ms, a);
    std::string s;
    for (int i = 0; i < n; i++) {
        if (i) s += " ";
        s += timeline[a[i].index].name;
        // std::to_string writes six decimals, so the expected strings need exactly six and smaller
        // float differences vanish.
        s += "@" + std::to_string(a[i].t);
    }
    return s;
}

TEST(Timeline, DispatchAtBoundaries)
{
    // Progress is (ms - start) / (end - start): at 40100 bigbang has 23100 / 23200 = 0.995690 and
    // atomi 100 / 23000 = 0.004348. Both ends count, so 17000 draws two scenes, and 299501, one
    // past galaksi's end, draws none.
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

TEST(Timeline, FifteenScenesInOrderWithTheirWindows)
{
    struct Row {
        const char* name;
        int start, end;   // ms, both inclusive
    } rows[SCENE_COUNT] = {
        {"alku", 0, 17000},           {"bigbang", 17000, 40200},    {"atomi", 40000, 63000},
        {"molekyyli", 63000, 83000},  {"dna", 75000, 100000},       {"amino", 82000, 106000},
        {"solut", 105000, 123000},    {"life", 122000, 140000},     {"meri", 139000, 162000},
        {"meduusa", 161000, 190000},  {"evoluutio", 190000, 218000}, {"kukka", 218000, 240000},
        {"ranta", 239400, 262000},    {"ihminen", 261300, 280000},  {"galaksi", 278500, 299500},
    };
    for (int i = 0; i < SCENE_COUNT; i++) {
        EXPECT_STREQ(timeline[i].name, rows[i].name) << i;
        EXPECT_EQ(timeline[i].interval[0], rows[i].start) << rows[i].name;
        EXPECT_EQ(timeline[i].interval[1], rows[i].end) << rows[i].name;
    }
}

TEST(Timeline, SixtyFramesPerSecondGrid)
{
    // Frame k falls at k * 1000 / 60 rounded down: 16.67 gives 16, yet frame 3 is 50, not 3 * 16 =
    // 48, so the rounding never accumulates.
    EXPECT_EQ(frame_time_60(0), 0);
    EXPECT_EQ(frame_time_60(1), 16);
    EXPECT_EQ(frame_time_60(2), 33);
    EXPECT_EQ(frame_time_60(3), 50);
    EXPECT_EQ(frame_time_60(18000), 300000);
}

// The steps the players' keys take: a frame either way on the 60 fps grid, the
// start of the scene before or after (scenes overlap, so "before" is by start).
TEST(Timeline, StepsToNeighbouringFramesAndSceneStarts)
{
    // Steps are strict: 17000 is itself frame 1020 and a scene start, so it goes to 16983, 17016
    // and scene 0, while 17001 goes back to 17000. At 0 the backward steps stay put.
    struct Case {
        int ms, frame_before, frame_after, scene_before, scene_after;
    } cases[] = {
        {0, 0, 16, 0, 17000},
        {16, 0, 33, 0, 17000},
        {17, 16, 33, 0, 17000},
        {17000, 16983, 17016, 0, 40000},
        {17001, 17000, 17016, 17000, 40000},
        {80000, 79983, 80016, 75000, 82000},     // dna started inside molekyyli
        {239500, 239483, 239516, 239400, 261300},
        {299999, 299983, 300000, 278500, 299999}, // no scene starts later: stays
    };
    for (const Case& c : cases) {
        // Names the case's time in a failure of the four checks below, which do not print it
        // themselves.
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(frame_time_before(c.ms), c.frame_before);
        EXPECT_EQ(frame_time_after(c.ms), c.frame_after);
        EXPECT_EQ(scene_start_before(c.ms), c.scene_before);
        EXPECT_EQ(scene_start_after(c.ms), c.scene_after);
    }
}
