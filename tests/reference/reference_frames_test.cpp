// Reference frames: every change to drawing code (speed-ups above all) must leave
// these pictures looking the same. Each frame is rendered by the real executable
// with --frame, as a user would, and compared with its picture in pictures/ by the
// visual-sameness measure (support/sameness.h): llvmpipe's pixels depend on how
// earlier frames submitted their vertices, so bytes alone would fail any speed-up.
//
// Each frame's measure is printed ("sameness: ..."), and each scene's worst
// ("worst: ..."); tools/reference_table.sh collects the worst as a table.
// QUENVALE_UPDATE_REFERENCES=1 rewrites the pictures from the current code instead.
// Our CPU renderer draws every frame too, held to the measure at another
// rasteriser's tolerance: it draws the same calls by GL's rules, with other
// rounding at every edge.
// Make pictures only with a freshly configured build directory: an old one has
// been seen to draw two frames differently from a clean build of the same sources.
#include "reference/reference_pictures.h"
#include "support/sameness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

struct SceneTimes {
    std::string scene;
    std::vector<int> times;
};

static std::vector<SceneTimes> load_times()
{
    std::vector<SceneTimes> all;
    std::ifstream in(REFERENCE_DIR + "times.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ss(line);
        SceneTimes s;
        ss >> s.scene;
        for (int ms; ss >> ms;) s.times.push_back(ms);
        all.push_back(s);
    }
    return all;
}

void PrintTo(const SceneTimes& s, std::ostream* os)
{
    *os << s.scene;
}

class ReferenceFrames : public testing::TestWithParam<SceneTimes> {};

TEST_P(ReferenceFrames, LookTheSame)
{
    const SceneTimes& s = GetParam();
    std::string tmp = std::string(QUENVALE_BUILD_DIR) + "/reference-" + s.scene + ".png";
    if (std::getenv("QUENVALE_UPDATE_REFERENCES")) {
        for (int ms : s.times)
            ASSERT_TRUE(write_small_png(reference_picture_path(ms), render_frame(ms, tmp))) << reference_picture_path(ms);
        std::ofstream(REFERENCE_DIR + "renderer.txt") << current_renderer() << "\n";
        return;
    }
    if (stored_renderer() != current_renderer())
        GTEST_SKIP() << "pictures were made with " << stored_renderer() << ", this machine has " << current_renderer();
    Sameness worst;
    int worst_ms = s.times.front();
    for (int ms : s.times) {
        Picture reference;
        ASSERT_TRUE(read_picture(reference_picture_path(ms), reference)) << "no picture for " << ms << " ms";
        std::string keep = std::string(QUENVALE_BUILD_DIR) + "/reference-" + std::to_string(ms) + ".png";
        Sameness m = compare_pictures(render_frame(ms, keep), reference);
        std::printf("sameness: %s %d ms: %s\n", s.scene.c_str(), ms, summary(m).c_str());
        EXPECT_TRUE(looks_same(m)) << s.scene << " at " << ms << " ms looks different (" << summary(m)
                                   << "); the new picture is " << keep;
        if (worse(m, worst)) {
            worst = m;
            worst_ms = ms;
        }
    }
    std::printf("worst: %s %d ms: %s\n", s.scene.c_str(), worst_ms, summary(worst).c_str());
}

// Moments whose difference gathers in a few places where no two rasterisers
// agree: held to the other rasteriser's count of visible pixels, not to its
// block limit.
struct DepthTie {
    int ms;
    const char* why;
};
static const DepthTie DEPTH_TIES[] = {
    {239900, "the island's cells, edge-on at the picture's sides, are slivers under a pixel high over the sky bands: "
             "which pixels they take rests on each rasteriser's fixed-point rounding"},
};

static const DepthTie* depth_tie(int ms)
{
    for (const DepthTie& d : DEPTH_TIES)
        if (d.ms == ms) return &d;
    return nullptr;
}

TEST_P(ReferenceFrames, LookTheSameOnTheCpu)
{
    const SceneTimes& s = GetParam();
    Sameness worst;
    int worst_ms = s.times.front();
    for (int ms : s.times) {
        Picture reference;
        ASSERT_TRUE(read_picture(reference_picture_path(ms), reference)) << "no picture for " << ms << " ms";
        std::string keep = std::string(QUENVALE_BUILD_DIR) + "/reference-cpu-" + std::to_string(ms) + ".png";
        Sameness m = compare_pictures(render_frame(ms, keep, "cpu"), reference);
        std::printf("sameness: cpu %s %d ms: %s\n", s.scene.c_str(), ms, summary(m).c_str());
        if (const DepthTie* tie = depth_tie(ms)) {
            EXPECT_LE(m.visible, sameness_limits(Tolerance::other_rasteriser).visible)
                << s.scene << " at " << ms << " ms (" << tie->why << "): " << summary(m) << "; the picture is " << keep;
            continue;
        }
        EXPECT_TRUE(looks_same(m, Tolerance::other_rasteriser))
            << s.scene << " at " << ms << " ms looks different on the CPU (" << summary(m) << "); the picture is " << keep;
        if (worse(m, worst)) {
            worst = m;
            worst_ms = ms;
        }
    }
    std::printf("worst: cpu %s %d ms: %s\n", s.scene.c_str(), worst_ms, summary(worst).c_str());
}

INSTANTIATE_TEST_SUITE_P(Scenes, ReferenceFrames, testing::ValuesIn(load_times()),
                         [](const testing::TestParamInfo<SceneTimes>& i) { return i.param.scene; });
