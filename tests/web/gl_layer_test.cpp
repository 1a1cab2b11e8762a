// gl_layer_test.cpp: the OpenGL 1.1 layer over WebGL (src/web/gl) draws each GL
// fixture as the system's OpenGL does. Both fixture programs run on this machine's
// driver; their pictures are compared by the project's sameness measure.
#include "support/browser.h"
#include "support/picture.h"
#include "support/process.h"
#include "support/sameness.h"
#include "web/gl_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// How far the layer's picture of a fixture may lie from the reference. Every
// fixture: at most SAMENESS_UNEXPLAINED_LIMIT pixels unexplained by the other
// picture's neighbourhood, by at most SAMENESS_EXCESS_LIMIT levels, and a mean
// difference under one level. A missing or wrongly split primitive, a wrong blend
// or depth test leaves whole areas unexplained; missing smoothing leaves hundreds
// of unexplained edge pixels. Changed pixels (over 8 levels) are limited too, so a
// point or line a pixel too large fails, except where edges are known to move.
struct Tolerance {
    const char* fixture;
    int changed;   // pixels
};
const Tolerance TOLERANCES[] = {
    // Aliased lines: the layer fills pixel centres inside the widened segment; the
    // driver's diamond-exit rule adds or drops the end pixel of some lines (92 px).
    {"lines_wide", 150},
    // Smooth lines in perspective: edge pixels differ by up to 83 levels, each within
    // its neighbourhood's range; about 2200 px over 8 levels. The demo draws its
    // lines this way, so this fixture keeps the unexplained and mean limits.
    {"matrices", 3000},
};

// In the browser (SwiftShader, not the driver the reference comes from) two more
// edges move: where the depth test's crossing quads meet (77 px), and the ends of
// aliased lines (178 px); no pixel there lies outside its neighbourhood's range.
const Tolerance BROWSER_TOLERANCES[] = {
    {"depth", 150},
    {"lines_wide", 250},
};

int changed_limit(const std::string& name, bool browser)
{
    if (browser)
        for (const Tolerance& t : BROWSER_TOLERANCES)
            if (name == t.fixture) return t.changed;
    for (const Tolerance& t : TOLERANCES)
        if (name == t.fixture) return t.changed;
    return SAMENESS_CHANGED_LIMIT;
}

// Pixels that are not black: a fixture must draw something to prove anything.
int lit_pixels(const Picture& p)
{
    int n = 0;
    for (size_t i = 0; i < p.rgb.size(); i += 3) n += p.rgb[i] || p.rgb[i + 1] || p.rgb[i + 2];
    return n;
}

// Runs a fixture program into a fresh folder; the folder's path.
std::string render(const char* program, const char* kind)
{
    std::string dir = std::string(QUENVALE_BUILD_DIR) + "/gl-fixtures-" + kind + "-" + std::to_string(getpid());
    std::string made = command_output("mkdir -p '" + dir + "' && echo ok");
    EXPECT_EQ(made, "ok\n");
    RunResult r = run_program({program, dir}, 120);
    EXPECT_EQ(r.status, 0) << program << ": " << r.err;
    return dir;
}

// The layer's picture of each fixture against the reference, by the limits above.
void expect_like_reference(const std::string& reference, const std::string& layer, bool browser)
{
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.name);
        Picture a, b;
        ASSERT_TRUE(read_picture(reference + "/" + f.name + ".png", a));
        ASSERT_TRUE(read_picture(layer + "/" + f.name + ".png", b));
        EXPECT_GT(lit_pixels(a), 200) << "the reference draws next to nothing";
        Sameness s = compare_pictures(a, b);
        EXPECT_LE(s.unexplained, SAMENESS_UNEXPLAINED_LIMIT) << summary(s);
        EXPECT_LE(s.excess, SAMENESS_EXCESS_LIMIT) << summary(s);
        EXPECT_LE(s.changed, changed_limit(f.name, browser)) << summary(s);
        EXPECT_LT(mean_difference(a, b), 1.0) << summary(s);
        std::printf("%-20s %s, mean %.3f\n", f.name, summary(s).c_str(), mean_difference(a, b));
    }
}

}   // namespace

TEST(GlLayer, FixturesLookAsTheSystemGlDrawsThem)
{
    std::string reference = render(GL_FIXTURES_SYSTEM, "system");
    std::string layer = render(GL_FIXTURES_LAYER, "layer");
    expect_like_reference(reference, layer, false);
    command_output("rm -rf '" + reference + "' '" + layer + "'");
}

TEST(GlLayer, FixturesInTheBrowserLookAsTheSystemGlDrawsThem)
{
#ifndef GL_FIXTURES_PAGE
    GTEST_SKIP() << "no browser fixtures: em++ was not found when the build was configured, so the fixture page was not built";
#else
    std::string missing = browser_missing();
    if (!missing.empty()) GTEST_SKIP() << "no browser fixtures: " << missing;
    std::string reference = render(GL_FIXTURES_SYSTEM, "system");
    std::string shots = command_output("mktemp -d -p '" + std::string(QUENVALE_BUILD_DIR) + "' gl-fixtures-browser-XXXXXX");
    shots.erase(shots.find_last_not_of("\n") + 1);
    for (const Fixture& f : fixtures()) {
        std::string size = std::to_string(FIXTURE_WIDTH) + "x" + std::to_string(FIXTURE_HEIGHT);
        RunResult r = run_browser({"shot", GL_FIXTURES_PAGE, std::string("gl_fixtures.html?fixture=") + f.name,
                                   shots + "/" + f.name + ".png", "--size", size},
                                  120);
        ASSERT_EQ(r.status, 0) << f.name << ": " << r.err;
    }
    expect_like_reference(reference, shots, true);
    command_output("rm -rf '" + reference + "' '" + shots + "'");
#endif
}
