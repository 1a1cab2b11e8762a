// The web page in headless Chromium (WebGL on the CPU), with each renderer it
// can choose: WebGL, and our CPU renderer in WebAssembly (the one it chooses
// here, where WebGL is SwiftShader). Its single frames look like the native
// program's, and it plays, with the music as its clock. Skipped, with the
// reason, where the page was not built or the browser is missing.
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

// The page's renderers, as ?renderer= names them.
static const char* const RENDERERS[] = {"webgl", "cpu"};

TEST(WebPage, PlaysWithTheMusicAsItsClock)
{
    std::string missing = web_page_missing();
    if (!missing.empty()) GTEST_SKIP() << "no browser test: " << missing;
    for (const char* renderer : RENDERERS) {
        SCOPED_TRACE(renderer);
        std::string json;
        RunResult r = run_browser({"play", web_page_dir(), "--seconds", "4", "--renderer", renderer}, 300, &json);
        ASSERT_EQ(r.status, 0) << r.err;
        std::printf("played (%s): %s\n", renderer, json.c_str());
        EXPECT_EQ(json_text(json, "second", "renderer"), renderer);
        if (std::string(renderer) == "cpu") EXPECT_EQ(json_text(json, "second", "simd"), "true") << "drawn without SIMD";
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
}

// Without ?renderer= the page chooses from the browser's WebGL renderer string:
// SwiftShader here, so the CPU renderer.
TEST(WebPage, ChoosesTheCpuRendererOverSwiftShader)
{
    std::string missing = web_page_missing();
    if (!missing.empty()) GTEST_SKIP() << "no browser test: " << missing;
    std::string json;
    RunResult r = run_browser({"play", web_page_dir(), "--seconds", "1"}, 300, &json);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json_text(json, "second", "renderer"), "cpu") << json;
}

// One moment of every scene. `moves`: the picture changes visibly within a
// frame there, so the frame after must not pass for it.
struct Moment {
    int ms;
    bool moves;
};
static const Moment MOMENTS[] = {
    {5000, false},   {23000, true},  {45000, true},   {70000, true},  {90000, true},
    {95000, true},   {118000, false}, {135000, true}, {152000, true}, {175500, false},
    {205000, true},  {229000, true}, {250000, true},  {268000, true}, {290000, false},
};
static const size_t MOMENT_COUNT = sizeof MOMENTS / sizeof MOMENTS[0];

// The page's stills of every moment drawn by `renderer`, into dir/web_MS.png.
// Each page's scene builds drew the same random sequence as ours: its start-up
// left the generator where the builds leave it here.
static void page_stills(const std::string& renderer, const std::string& dir, bool plain = false)
{
    ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
    std::vector<std::string> args = {"stills", web_page_dir(), dir, "--renderer", renderer};
    if (plain) args.push_back("--plain");
    for (const Moment& m : MOMENTS) args.push_back(std::to_string(m.ms));
    std::string json;
    RunResult r = run_browser(args, 900, &json);
    ASSERT_EQ(r.status, 0) << r.err;
    SEED = SEED_AT_LOAD;
    for (const Scene& s : timeline) s.init();
    std::string seed = std::to_string(SEED);
    size_t count = 0;
    for (size_t at = json.find(seed); at != std::string::npos; at = json.find(seed, at + 1)) count++;
    EXPECT_EQ(count, MOMENT_COUNT) << "not every page's builds left " << seed << ": " << json;
    count = 0;
    for (size_t at = json.find("\"" + renderer + "\""); at != std::string::npos; at = json.find("\"" + renderer + "\"", at + 1)) count++;
    EXPECT_EQ(count, MOMENT_COUNT) << "not every still was drawn by " << renderer << ": " << json;
}

TEST(WebPage, StillsLookLikeTheNativeFrames)
{
    std::string missing = web_page_missing();
    if (!missing.empty()) GTEST_SKIP() << "no browser test: " << missing;
    // WebGL's stills, compared by the sameness measure at the other rasteriser's
    // tolerance: the browser's rasteriser is not ours, every smoothed edge and
    // crossing differs a little (see support/sameness.h).
    std::string dir = std::string(QUENVALE_BUILD_DIR) + "/web-stills";
    page_stills("webgl", dir);
    if (HasFatalFailure()) return;
    for (const Moment& m : MOMENTS) {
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

// The CPU renderer's stills against the native CPU renderer's frames: the same
// rasteriser fed the same calls. Byte for byte where the scenes' arithmetic
// comes out the same; the double-precision sines and cosines of the browser's C
// library (musl's, compiled to WebAssembly) and glibc's differ in the last bit
// now and then, which can move a coordinate by one step, so a still may differ
// in a few pixels by a level or two: the sameness measure at the same
// rasteriser's tolerance holds every one, and few pixels may differ at all.
TEST(WebPage, CpuStillsAreTheNativeCpuFrames)
{
    std::string missing = web_page_missing();
    if (!missing.empty()) GTEST_SKIP() << "no browser test: " << missing;
    std::string dir = std::string(QUENVALE_BUILD_DIR) + "/web-stills-cpu";
    page_stills("cpu", dir);
    if (HasFatalFailure()) return;
    int identical = 0;
    for (const Moment& m : MOMENTS) {
        SCOPED_TRACE(m.ms);
        Picture web, native;
        ASSERT_TRUE(read_picture(dir + "/web_" + std::to_string(m.ms) + ".png", web));
        std::string out = dir + "/native_" + std::to_string(m.ms) + ".png";
        RunResult f = run_program({EXE, "--renderer", "cpu", "--frame", std::to_string(m.ms), "--out", out}, 300, {}, DATA);
        ASSERT_EQ(f.status, 0) << f.err;
        ASSERT_TRUE(read_picture(out, native));
        ASSERT_EQ(web.width, native.width);
        ASSERT_EQ(web.height, native.height);
        int differing = 0;
        for (size_t i = 0; i < web.rgb.size(); i += 3)
            differing += web.rgb[i] != native.rgb[i] || web.rgb[i + 1] != native.rgb[i + 1] || web.rgb[i + 2] != native.rgb[i + 2];
        identical += differing == 0;
        Sameness s = compare_pictures(web, native);
        std::printf("cpu still %d ms: %d pixels differ; %s\n", m.ms, differing, summary(s).c_str());
        EXPECT_TRUE(looks_same(s, Tolerance::same_rasteriser))
            << "the page's CPU frame at " << m.ms << " ms looks different: " << summary(s) << " (" << dir << ")";
        EXPECT_LE(differing, 64) << "more than last-bit differences at " << m.ms << " ms (" << dir << ")";
    }
    std::printf("cpu stills byte-identical to the native frames: %d of %zu\n", identical, MOMENT_COUNT);
    // The plain path beside the SIMD one draws the same bytes.
    page_stills("cpu", dir + "/plain", true);
    if (HasFatalFailure()) return;
    for (const Moment& m : MOMENTS) {
        SCOPED_TRACE(m.ms);
        Picture simd, plain;
        ASSERT_TRUE(read_picture(dir + "/web_" + std::to_string(m.ms) + ".png", simd));
        ASSERT_TRUE(read_picture(dir + "/plain/web_" + std::to_string(m.ms) + ".png", plain));
        EXPECT_TRUE(simd.rgb == plain.rgb) << "the plain path's still at " << m.ms << " ms differs from the SIMD path's";
    }
}

// The player's keys on the page, with either renderer: pause, a scene on and
// back, frames either way, the start, resume, ten seconds on.
TEST(WebPage, KeysPauseSeekAndStep)
{
    std::string missing = web_page_missing();
    if (!missing.empty()) GTEST_SKIP() << "no browser test: " << missing;
    for (const char* renderer : RENDERERS) {
        SCOPED_TRACE(renderer);
        struct Step {
            const char* key;
            int low, high;   // the clock after it, ms (wide where it runs: a loaded machine is slow)
            bool paused;
        } steps[] = {
            {"Space", 100000, 104999, true},   {"PageDown", 105000, 105000, true}, {"Period", 105016, 105016, true},
            {"Period", 105033, 105033, true},  {"Comma", 105016, 105016, true},    {"PageUp", 105000, 105000, true},
            {"Home", 0, 0, true},              {"Space", 1, 3000, false},          {"ArrowUp", 10001, 13000, false},
        };
        std::vector<std::string> args = {"keys", web_page_dir(), "100000", "--renderer", renderer};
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
}
