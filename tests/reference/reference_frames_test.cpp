// Reference frames: every change to drawing code (speed-ups above all) must leave
// these pictures identical, byte for byte. Each frame is rendered by the real
// executable with --frame, as a user would, and compared by a 64-bit hash of its
// pixels with the hash stored in frames.txt.
//
// QUENVALE_UPDATE_REFERENCES=1 rewrites frames.txt from the current code instead.
// Make and check hashes only with a freshly configured build directory: an old
// one has been seen to draw two frames differently from a clean build of the
// same sources, and llvmpipe's pixels also depend on what earlier frames sent.
#include "gl_context.h"
#include "support/process.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

static const std::string DIR = std::string(QUENVALE_SOURCE_DIR) + "/tests/reference/";

struct SceneTimes {
    std::string scene;
    std::vector<int> times;
};

static std::vector<SceneTimes> load_times()
{
    std::vector<SceneTimes> all;
    std::ifstream in(DIR + "times.txt");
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

// frames.txt: a renderer line, then "ms hash" lines.
static std::string stored_renderer;
static std::map<int, std::string> load_hashes()
{
    std::map<int, std::string> h;
    std::ifstream in(DIR + "frames.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("renderer: ", 0) == 0) {
            stored_renderer = line.substr(10);
            continue;
        }
        std::istringstream ss(line);
        int ms;
        std::string hash;
        if (ss >> ms >> hash) h[ms] = hash;
    }
    return h;
}

static std::string current_renderer()
{
    gl_context();
    return std::string((const char*)glGetString(GL_RENDERER)) + " / " + (const char*)glGetString(GL_VERSION);
}

// FNV-1a over the decoded RGB pixels, as 16 hex digits; "" if unreadable.
static std::string pixel_hash(const std::string& png)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, png.c_str())) return "";
    img.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) return "";
    unsigned long long h = 1469598103934665603ull;
    for (unsigned char c : rgb) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", h);
    return hex;
}

static std::string render_hash(int ms, const std::string& keep_as)
{
    RunResult r = run_program({QUENVALE_EXE, "--frame", std::to_string(ms), "--out", keep_as}, 300);
    EXPECT_EQ(r.status, 0) << r.err;
    return pixel_hash(keep_as);
}

void PrintTo(const SceneTimes& s, std::ostream* os)
{
    *os << s.scene;
}

class ReferenceFrames : public testing::TestWithParam<SceneTimes> {};

TEST_P(ReferenceFrames, Identical)
{
    const SceneTimes& s = GetParam();
    if (std::getenv("QUENVALE_UPDATE_REFERENCES")) {
        // Rewrites this scene's lines; run all scenes one after the other (ctest -j1).
        std::map<int, std::string> h = load_hashes();
        for (int ms : s.times) h[ms] = render_hash(ms, "/tmp/quenvale-reference.png");
        std::ofstream out(DIR + "frames.txt");
        out << "renderer: " << current_renderer() << "\n";
        for (auto& [ms, hash] : h) out << ms << " " << hash << "\n";
        return;
    }
    std::map<int, std::string> h = load_hashes();
    if (stored_renderer != current_renderer())
        GTEST_SKIP() << "references were made with " << stored_renderer << ", this machine has " << current_renderer();
    for (int ms : s.times) {
        ASSERT_TRUE(h.count(ms)) << "no reference for " << ms << " ms";
        std::string keep = std::string(QUENVALE_BUILD_DIR) + "/reference-" + std::to_string(ms) + ".png";
        EXPECT_EQ(render_hash(ms, keep), h[ms]) << s.scene << " at " << ms << " ms changed; the new picture is " << keep;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, ReferenceFrames, testing::ValuesIn(load_times()),
                         [](const testing::TestParamInfo<SceneTimes>& i) { return i.param.scene; });
