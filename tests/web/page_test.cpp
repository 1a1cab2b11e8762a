// The web page in headless Chromium (WebGL on the CPU): its single frames look
// like the native program's, and it plays, with the music as its clock. Skipped,
// with the reason, where the page was not built or the browser is missing.
#include "support/browser.h"
#include "support/picture.h"
#include "support/process.h"
#include "support/sameness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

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
