// gl_layer_test.cpp: our OpenGL 1.1 layer (src/gl) draws each GL fixture as the
// system's OpenGL does, with its shaders on this machine's driver, with its CPU
// backend, and in the browser; the pictures are compared by the project's
// sameness measure.
#include "support/browser.h"
#include "support/picture.h"
#include "support/process.h"
#include "support/sameness.h"
#include "gl/gl_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Pixels that are not black: a fixture must draw something to prove anything.
int lit_pixels(const Picture& p)
{
    int n = 0;
    for (size_t i = 0; i < p.rgb.size(); i += 3) n += p.rgb[i] || p.rgb[i + 1] || p.rgb[i + 2];
    return n;
}

// Runs the fixture program with one renderer (system, shaders or cpu) into a
// fresh folder; the folder's path.
std::string render(const char* kind)
{
    std::string dir = std::string(QUENVALE_BUILD_DIR) + "/gl-fixtures-" + kind + "-" + std::to_string(getpid());
    std::string made = command_output("mkdir -p '" + dir + "' && echo ok");
    EXPECT_EQ(made, "ok\n");
    RunResult r = run_program({GL_FIXTURES, kind, dir}, 120);
    EXPECT_EQ(r.status, 0) << kind << ": " << r.err;
    return dir;
}

// The layer's picture of each fixture against the reference, by the sameness
// measure at the other rasteriser's tolerance: the layer draws smoothed lines and
// points, wide lines and square points as its own quads, so their edges differ
// from the driver's (matrices: about 1100 visible pixels, lines_wide 500 natively
// and 1100 in the browser; every fixture leaves at most 1 pixel unexplained). A
// missing or wrongly split primitive, a wrong blend or depth test shows as a
// whole area (block) or many thousand visible pixels.
void expect_like_reference(const std::string& reference, const std::string& layer)
{
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.name);
        Picture a, b;
        ASSERT_TRUE(read_picture(reference + "/" + f.name + ".png", a));
        ASSERT_TRUE(read_picture(layer + "/" + f.name + ".png", b));
        EXPECT_GT(lit_pixels(a), 200) << "the reference draws next to nothing";
        Sameness s = compare_pictures(a, b);
        std::printf("%-20s %s\n", f.name, summary(s).c_str());
        EXPECT_TRUE(looks_same(s, Tolerance::other_rasteriser)) << summary(s);
    }
}

}   // namespace

TEST(GlLayer, FixturesLookAsTheSystemGlDrawsThem)
{
    std::string reference = render("system");
    std::string layer = render("shaders");
    expect_like_reference(reference, layer);
    command_output("rm -rf '" + reference + "' '" + layer + "'");
}

TEST(GlLayer, FixturesOnTheCpuLookAsTheSystemGlDrawsThem)
{
    std::string reference = render("system");
    std::string cpu = render("cpu");
    expect_like_reference(reference, cpu);
    command_output("rm -rf '" + reference + "' '" + cpu + "'");
}

TEST(GlLayer, FixturesInTheBrowserLookAsTheSystemGlDrawsThem)
{
#ifndef GL_FIXTURES_PAGE
    GTEST_SKIP() << "no browser fixtures: em++ was not found when the build was configured, so the fixture page was not built";
#else
    std::string missing = browser_missing();
    if (!missing.empty()) GTEST_SKIP() << "no browser fixtures: " << missing;
    std::string reference = render("system");
    std::string shots = command_output("mktemp -d -p '" + std::string(QUENVALE_BUILD_DIR) + "' gl-fixtures-browser-XXXXXX");
    shots.erase(shots.find_last_not_of("\n") + 1);
    for (const Fixture& f : fixtures()) {
        std::string size = std::to_string(FIXTURE_WIDTH) + "x" + std::to_string(FIXTURE_HEIGHT);
        RunResult r = run_browser({"shot", GL_FIXTURES_PAGE, std::string("gl_fixtures.html?fixture=") + f.name,
                                   shots + "/" + f.name + ".png", "--size", size},
                                  120);
        ASSERT_EQ(r.status, 0) << f.name << ": " << r.err;
    }
    expect_like_reference(reference, shots);
    command_output("rm -rf '" + reference + "' '" + shots + "'");
#endif
}
