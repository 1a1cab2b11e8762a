// Output sizes, the whole screen, the scaled software path and looping, as a user
// runs them.
#include "support/picture.h"
#include "support/process.h"
#include "support/sameness.h"
#include "support/trace.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

static const std::string EXE = QUENVALE_EXE;
static const std::string DATA = std::string(QUENVALE_SOURCE_DIR) + "/data";

// The frame at ms drawn by --frame at `size` ("" for the default) by `renderer`
// ("" for the one the program chooses), read back.
static Picture frame(const ScratchDir& dir, int ms, const std::string& size = "", const std::string& renderer = "")
{
    std::string out = dir.file(std::to_string(ms) + "-" + size + renderer + ".png");
    std::vector<std::string> argv = {EXE, "--frame", std::to_string(ms), "--out", out};
    if (!size.empty()) argv.insert(argv.end(), {"--size", size});
    if (!renderer.empty()) argv.insert(argv.end(), {"--renderer", renderer});
    RunResult r = run_program(argv, 120, {}, DATA);
    EXPECT_EQ(r.status, 0) << r.err;
    Picture p;
    EXPECT_TRUE(read_picture(out, p)) << out;
    return p;
}

TEST(Sizes, BadSizesExitTwoWithOneLine)
{
    for (const char* size : {"640", "640x", "x480", "640x480x3", "-640x480", "64ox480", "159x120", "160x119", "0x0",
                             "20000x200"}) {
        RunResult r = run_program({EXE, "--frame", "0", "--out", "/tmp/unused.png", "--size", size}, 30);
        EXPECT_EQ(r.status, 2) << size << ": " << r.err;
        EXPECT_EQ(r.err.rfind("quenvale: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// At twice the size the picture is drawn anew, not enlarged: brought back to
// 640×480 it is the default picture; line widths and point sizes grow with it
// (the atoms' orbits are drawn in OpenGL's default width, which must grow too).
TEST(Sizes, DoubleSizeIsTheSamePictureDrawnNatively)
{
    ScratchDir dir;
    for (int ms : {10000, 50000, 270000}) {
        Picture big = frame(dir, ms, "1280x960"), small = frame(dir, ms);
        ASSERT_EQ(big.width, 1280);
        ASSERT_EQ(big.height, 960);
        // A picture drawn small and doubled has every aligned 2x2 block uniform.
        int detailed = 0, blocks = 0;
        for (int y = 0; y < 960; y += 2)
            for (int x = 0; x < 1280; x += 2, blocks++) {
                const unsigned char* p = &big.rgb[((size_t)y * 1280 + x) * 3];
                detailed += !std::equal(p, p + 3, p + 3) || !std::equal(p, p + 6, p + 1280 * 3);
            }
        EXPECT_GT(detailed, blocks / 200) << ms << " ms looks enlarged, not drawn at 1280x960";
        // Thin lines and small points are rasterised anew at each size, so edges
        // differ as another rasteriser's would: halved, the big picture must look
        // the same as the small one at the other rasteriser's tolerance.
        Sameness s = compare_pictures(box_down(big, 2), small);
        std::printf("sameness: %d ms at 1280x960, halved: %s\n", ms, summary(s).c_str());
        EXPECT_TRUE(looks_same(s, Tolerance::other_rasteriser)) << ms << " ms: " << summary(s);
    }
}

// Bars are black whatever the background: frame 0 is all white.
TEST(Sizes, PictureFillsTheLargestCentred43RectangleWithBlackBars)
{
    ScratchDir dir;
    struct Case {
        const char* size;
        int width, height, x, y, w, h;   // output, then the picture in it
    };
    for (const Case& c : {Case{"1920x1080", 1920, 1080, 240, 0, 1440, 1080}, Case{"800x900", 800, 900, 0, 150, 800, 600}}) {
        Picture p = frame(dir, 0, c.size);
        ASSERT_EQ(p.width, c.width);
        ASSERT_EQ(p.height, c.height);
        int wrong = 0;
        for (int y = 0; y < p.height; y++)
            for (int x = 0; x < p.width; x++) {
                bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                const unsigned char* px = &p.rgb[((size_t)y * p.width + x) * 3];
                for (int k = 0; k < 3; k++) wrong += px[k] != (inside ? 255 : 0);
            }
        EXPECT_EQ(wrong, 0) << c.size;
    }
}

// A player started for the test: its window, and the frame it holds.
struct Played {
    Child child;
    unsigned long window = 0;
};

static Played start_player(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {EXE, "--no-music"};
    argv.insert(argv.end(), args.begin(), args.end());
    Played p;
    p.child = start_program(argv, {}, DATA);
    p.window = find_window("Quenvale", p.child.pid, 20);
    EXPECT_NE(p.window, 0ul) << "no window titled Quenvale";
    return p;
}

static void end_player(Played& p)
{
    if (p.window) send_key(p.window, XK_Escape);
    RunResult r = wait_program(p.child, 10);
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Player, WindowHasTheAskedSizeAndTheWholeScreenTheScreensSize)
{
    Played windowed = start_player({"--paused", "--size", "800x600"});
    int w = 0, h = 0;
    window_size(windowed.window, w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    end_player(windowed);

    Played full = start_player({"--paused", "--fullscreen"});
    int sw = 0, sh = 0;
    screen_size(sw, sh);
    window_size(full.window, w, h);
    EXPECT_EQ(w, sw);
    EXPECT_EQ(h, sh);
    end_player(full);
}

// Shows the window's picture until it looks like `expected` (the window may take
// a moment to show the held frame); the last measure.
static Sameness shown_like(const Played& p, const Picture& expected)
{
    Sameness s;
    for (int i = 0; i < 50; i++) {
        Picture shown;
        if (window_picture(p.window, shown)) s = compare_pictures(shown, expected);
        if (looks_same(s)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return s;
}

// On a software OpenGL renderer a big window shows the 640x480 picture scaled up
// by OpenGL's linear filter: exactly --frame, scaled.
TEST(Player, SoftwareRendererShowsThePictureScaledToTheWindow)
{
    ScratchDir dir;
    Picture expected = linear_scale(frame(dir, 100000, "", "gl"), 1280, 960);
    Played p = start_player({"--renderer", "gl", "--paused", "--start", "100000", "--size", "1280x960"});
    ASSERT_TRUE(wait_for_picture(p.window, 60));
    Sameness s = shown_like(p, expected);
    EXPECT_TRUE(looks_same(s)) << summary(s);
    end_player(p);
}

// The CPU renderer draws a big window at its own size: the window shows --frame
// at that size.
TEST(Player, CpuRendererShowsThePictureAtTheWindowsSize)
{
    ScratchDir dir;
    Picture expected = frame(dir, 100000, "1280x960", "cpu");
    Played p = start_player({"--renderer", "cpu", "--paused", "--start", "100000", "--size", "1280x960"});
    ASSERT_TRUE(wait_for_picture(p.window, 60));
    Sameness s = shown_like(p, expected);
    EXPECT_TRUE(looks_same(s)) << summary(s);
    end_player(p);
}

// Started near the end with --loop, the run goes on past it: the opening's white
// comes back after the black the shore leaves.
TEST(Player, LoopStartsAgainAtTheEnd)
{
    Played p = start_player({"--loop", "--start", "298500"});
    ASSERT_TRUE(wait_for_picture(p.window, 60));
    bool white_again = false;
    for (int i = 0; i < 100 && !white_again; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Picture shown;
        if (!window_picture(p.window, shown)) continue;
        white_again = std::count(shown.rgb.begin(), shown.rgb.end(), 255) == (long)shown.rgb.size();
    }
    EXPECT_TRUE(white_again) << "the opening's white picture never came after the end";
    end_player(p);
}
