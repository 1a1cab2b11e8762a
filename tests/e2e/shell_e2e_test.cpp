// The real executable as a user runs it: options, window, quitting, single frames.
#include "support/process.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

static const std::string EXE = QUENVALE_EXE;

// Reads an RGB PNG; false if it is not one.
static bool read_png(const std::string& path, int& w, int& h, std::vector<unsigned char>& rgb)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(img));
    bool ok = png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr);
    w = img.width;
    h = img.height;
    return ok;
}

TEST(Shell, BadOptionsExitTwoWithOneLine)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--frobnicate"}, {"--frame"},        {"--frame", "-5"},        {"--frame", "12x"},
        {"--frame", "300001"}, {"--start", "abc"}, {"--frame", "100"}, {"--out", "x.png"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> argv = {EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        RunResult r = run_program(argv, 10);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.err.rfind("quenvale: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    RunResult help = run_program({EXE, "--help"}, 10);
    EXPECT_EQ(help.status, 0);
}

TEST(Shell, NoDisplayFailsWithStatusOne)
{
    RunResult r = run_program({EXE, "--no-music"}, 20, {"DISPLAY="});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("quenvale: cannot open a 640x480 OpenGL window"), std::string::npos) << r.err;
}

TEST(Shell, FrameZeroIsAllWhite)
{
    std::string out = "/tmp/quenvale-frame0-" + std::to_string(getpid()) + ".png";
    RunResult r = run_program({EXE, "--frame", "0", "--out", out}, 30);
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    ASSERT_TRUE(read_png(out, w, h, rgb));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    size_t non_white = 0;
    for (unsigned char c : rgb) non_white += c != 255;
    EXPECT_EQ(non_white, 0u);
    std::remove(out.c_str());
}

TEST(Shell, FrameToAnUnwritablePathFails)
{
    RunResult r = run_program({EXE, "--frame", "0", "--out", "/nonexistent-dir/f.png"}, 30);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("/nonexistent-dir/f.png"), std::string::npos) << r.err;
}

// Starts the player, waits for its window and checks it, then ends it with `how`.
static RunResult play_and_end(void (*how)(unsigned long))
{
    // From 5 s the opening shows its captions, so a picture means the clock runs.
    Child c = start_program({EXE, "--no-music", "--start", "5000"});
    unsigned long w = find_window("Quenvale", c.pid, 20);
    EXPECT_NE(w, 0ul) << "no window titled Quenvale";
    if (w) {
        int width = 0, height = 0;
        window_size(w, width, height);
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);
        EXPECT_TRUE(wait_for_picture(w, 60)) << "nothing drawn";
        how(w);
    }
    return wait_program(c, 5);
}

TEST(Shell, EscapeEndsTheRunWithStatusZero)
{
    RunResult r = play_and_end([](unsigned long w) { send_key(w, XK_Escape); });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_LT(r.seconds, 1.0);
}

TEST(Shell, ClosingTheWindowEndsTheRun)
{
    RunResult r = play_and_end([](unsigned long w) { send_close(w); });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_LT(r.seconds, 1.0);
}

TEST(Shell, SignalsEndTheRunWithTheirStatus)
{
    for (int sig : {SIGINT, SIGTERM}) {
        Child c = start_program({EXE, "--no-music", "--start", "5000"});
        unsigned long w = find_window("Quenvale", c.pid, 20);
        ASSERT_NE(w, 0ul);
        EXPECT_TRUE(wait_for_picture(w, 60)) << "nothing drawn";
        kill(c.pid, sig);
        RunResult r = wait_program(c, 5);
        EXPECT_EQ(r.status, 128 + sig);
        EXPECT_LT(r.seconds, 1.0);
    }
}

TEST(Shell, PlaysToTheEndOnItsOwn)
{
    // Start 1.5 s before the end: the loop must stop after the first frame past 299999 ms.
    RunResult r = run_program({EXE, "--no-music", "--start", "298500"}, 120);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GT(r.seconds, 1.4);
}
