// The web page in headless Chromium (WebGL on the CPU): its single frames look
// like the native program's, and it plays, with the music as its clock. Skipped,
// with the reason, where the page was not built or the browser is missing.
#include "demo/demo.h"
#include "math/matikka.h"
#include "support/browser.h"
#include "support/picture.h"
#include "support/process.h"
#include "support/sameness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

static const std::string EXE = QUENVALE_EXE;
static const std::string DATA = std::string(QUENVALE_SOURCE_DIR) + "/data";

// The number after "key": in the part of a JSON text that follows `from`.
static double json_number(const std::string& json, const std::string& from, const std::string& key)
{
    size_t at = json.find("\"" + from + "\"");
    at = json.find("\"" + key + "\":", at == std::string::npos ? 0 : at);
    if (at == std::string::npos) return NAN;
    return std::strtod(json.c_str() + at + key.size() + 3, nullptr);
}

static std::string json_text(const std::string& json, const std::string& from, const std::string& key)
{
    size_t at = json.find("\"" + from + "\"");
    at = json.find("\"" + key + "\":", at == std::string::npos ? 0 : at);
    if (at == std::string::npos) return "";
    size_t start = json.find_first_not_of("\"", at + key.size() + 3);
    return json.substr(start, json.find_first_of("\",}", start) - start);
}

TEST(WebPage, PlaysWithTheMusicAsItsClock)
{
    std::string missing = web_page_missing();
    if (!missing.empty()) GTEST_SKIP() << "no browser test: " << missing;
    std::string json;
    RunResult r = run_browser({"play", web_page_dir(), "--seconds", "4"}, 300, &json);
    ASSERT_EQ(r.status, 0) << r.err;
    std::printf("played: %s\n", json.c_str());
    double clock1 = json_number(json, "first", "clock"), clock2 = json_number(json, "second", "clock");
    double frames1 = json_number(json, "first", "frames"), frames2 = json_number(json, "second", "frames");
    // Four seconds of the run went by, and frames were drawn all along.
    EXPECT_NEAR(clock2 - clock1, 4000, 600);
    EXPECT_GT(frames2 - frames1, 4 * 10);
    EXPECT_NE(json_text(json, "first", "picture"), json_text(json, "second", "picture")) << "the picture stood still";
    // Headless Chromium plays sound into a null device: the audio clock runs, and
    // the picture's clock is the music's.
    ASSERT_EQ(json_text(json, "first", "sound"), "true") << "the page played without its music";
    double audio1 = json_number(json, "first", "audio"), audio2 = json_number(json, "second", "audio");
    EXPECT_NEAR((audio2 - audio1) * 1000, clock2 - clock1, 100);
}

TEST(WebPage, StillsLookLikeTheNativeFrames)
{
    std::string missing = web_page_missing();
    if (!missing.empty()) GTEST_SKIP() << "no browser test: " << missing;
    // One moment of every scene, compared by the sameness measure at the other
    // rasteriser's tolerance: the browser's rasteriser is not llvmpipe, every
    // smoothed edge and crossing differs a little (see support/sameness.h).
    // `moves`: the picture changes visibly within a frame there, so the frame
    // after must not pass for it.
    struct Moment {
        int ms;
        bool moves;
    } moments[] = {
        {5000, false},   {23000, true},  {45000, true},   {70000, true},  {90000, true},
        {95000, true},   {118000, false}, {135000, true}, {152000, true}, {175500, false},
        {205000, true},  {229000, true}, {250000, true},  {268000, true}, {290000, false},
    };
    std::string dir = std::string(QUENVALE_BUILD_DIR) + "/web-stills";
    ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
    std::vector<std::string> args = {"stills", web_page_dir(), dir};
    for (const Moment& m : moments) args.push_back(std::to_string(m.ms));
    std::string json;
    RunResult r = run_browser(args, 900, &json);
    ASSERT_EQ(r.status, 0) << r.err;
    // The page's scene builds drew the same random sequence as ours: each page's
    // start-up left the generator where the builds leave it here.
    SEED = SEED_AT_LOAD;
    for (const Scene& s : timeline) s.init();
    std::string seed = std::to_string(SEED);
    size_t count = 0;
    for (size_t at = json.find(seed); at != std::string::npos; at = json.find(seed, at + 1)) count++;
    EXPECT_EQ(count, sizeof moments / sizeof moments[0]) << "not every page's builds left " << seed << ": " << json;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.ms);
        Picture web, native, later;
        ASSERT_TRUE(read_picture(dir + "/web_" + std::to_string(m.ms) + ".png", web));
        std::string out = dir + "/native_" + std::to_string(m.ms) + ".png";
        RunResult f = run_program({EXE, "--frame", std::to_string(m.ms), "--out", out}, 300, {}, DATA);
        ASSERT_EQ(f.status, 0) << f.err;
        ASSERT_TRUE(read_picture(out, native));
        Sameness s = compare_pictures(web, native);
        std::printf("web still %d ms: %s\n", m.ms, summary(s).c_str());
        EXPECT_TRUE(looks_same(s, Tolerance::other_rasteriser))
            << "the page's frame at " << m.ms << " ms looks different: " << summary(s) << " (" << dir << ")";
        if (!m.moves) continue;
        int next = m.ms + 17;
        out = dir + "/native_" + std::to_string(next) + ".png";
        f = run_program({EXE, "--frame", std::to_string(next), "--out", out}, 300, {}, DATA);
        ASSERT_EQ(f.status, 0) << f.err;
        ASSERT_TRUE(read_picture(out, later));
        Sameness l = compare_pictures(web, later);
        std::printf("  against %d ms: %s\n", next, summary(l).c_str());
        EXPECT_FALSE(looks_same(l, Tolerance::other_rasteriser))
            << "the measure cannot tell " << m.ms << " ms from the frame after: " << summary(l);
    }
}

// The player's keys on the page: pause, a scene on and back, frames either way,
// the start, resume, ten seconds on.
TEST(WebPage, KeysPauseSeekAndStep)
{
    std::string missing = web_page_missing();
    if (!missing.empty()) GTEST_SKIP() << "no browser test: " << missing;
    struct Step {
        const char* key;
        int low, high;   // the clock after it, ms (wide where it runs: a loaded machine is slow)
        bool paused;
    } steps[] = {
        {"Space", 100000, 104999, true},   {"PageDown", 105000, 105000, true}, {"Period", 105016, 105016, true},
        {"Period", 105033, 105033, true},  {"Comma", 105016, 105016, true},    {"PageUp", 105000, 105000, true},
        {"Home", 0, 0, true},              {"Space", 1, 3000, false},          {"ArrowUp", 10001, 13000, false},
    };
    std::vector<std::string> args = {"keys", web_page_dir(), "100000"};
    for (const Step& s : steps) args.push_back(s.key);
    std::string json;
    RunResult r = run_browser(args, 300, &json);
    ASSERT_EQ(r.status, 0) << r.err;
    size_t at = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        at = json.find("{\"clock\":", at);
        ASSERT_NE(at, std::string::npos) << json;
        int clock = std::atoi(json.c_str() + at + 9);
        bool paused = json.compare(json.find("\"paused\":", at) + 9, 4, "true") == 0;
        at++;
        EXPECT_GE(clock, s.low);
        EXPECT_LE(clock, s.high);
        EXPECT_EQ(paused, s.paused);
    }
}
