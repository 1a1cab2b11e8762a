// The sample times the OpenGL error checks and the sanitizer run draw at.
#include "support/checked_frame.h"

#include <gtest/gtest.h>

// Every scene gets its frames inside its window, both ends when there are two or
// more; one frame a scene is the window's start.
TEST(SceneSampleTimes, EachSceneGetsItsFramesInsideItsWindow)
{
    for (int per_scene : {1, 2, 5}) {
        std::vector<int> times = scene_sample_times(per_scene);
        EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
        for (int i = 0; i < SCENE_COUNT; i++) {
            const int* w = timeline[i].interval;
            long inside = std::count_if(times.begin(), times.end(), [&](int t) { return t >= w[0] && t <= w[1]; });
            EXPECT_GE(inside, per_scene) << timeline[i].name << ", " << per_scene << " a scene";
            EXPECT_TRUE(std::count(times.begin(), times.end(), w[0])) << timeline[i].name;
            if (per_scene > 1) {
                EXPECT_TRUE(std::count(times.begin(), times.end(), w[1])) << timeline[i].name;
            }
        }
    }
}
