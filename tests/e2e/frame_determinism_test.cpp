// One build draws the same frame to the same bytes every time: the visual
// measure of the reference frames tolerates other builds, never this.
#include "support/picture.h"
#include "support/process.h"

#include <gtest/gtest.h>

TEST(FrameDeterminism, SameFrameTwiceGivesTheSameBytes)
{
    // Three blended jellyfish, and a flower frame.
    for (int ms : {170800, 229000}) {
        Picture first, second;
        for (Picture* p : {&first, &second}) {
            std::string out = std::string(QUENVALE_BUILD_DIR) + "/determinism-" + std::to_string(ms) + ".png";
            RunResult r = run_program({QUENVALE_EXE, "--frame", std::to_string(ms), "--out", out}, 300);
            ASSERT_EQ(r.status, 0) << r.err;
            ASSERT_TRUE(read_picture(out, *p)) << out;
        }
        EXPECT_EQ(first.width * first.height, 640 * 480);
        EXPECT_TRUE(first.rgb == second.rgb) << ms << " ms drew different bytes in two runs";
    }
}
