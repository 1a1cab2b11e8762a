// The real executable as a user runs it: options, window, quitting, single frames.
#include "support/process.h"
#include "support/trace.h"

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
        {"--music"},           {"--music", "x.xm", "--no-music"},
        {"--renderer", "vulkan"}, {"--renderer"}, {"--threads", "0"}, {"--renderer", "gl", "--threads", "2"},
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
    EXPECT_NE(r.err.find("quenvale: cannot open a 640x480 "), std::string::npos) << r.err;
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

// A run ended from outside: how it ended and what the tracer saw.
struct Ending {
    RunResult run;
    std::vector<TraceEvent> trace;
    long long sent = 0;   // CLOCK_MONOTONIC ns just before the request to end was sent
};

// Starts the player as play.sh does (--music data/music.xm), with the music on
// SDL's disk driver, 5 s in, where the opening shows its captions; waits for its
// window and for a picture, then ends it with how(window, pid).
template <class How>
static Ending play_and_end(How how)
{
    ScratchDir dir;
    std::vector<std::string> env = trace_env(dir.file("trace.txt"));
    env.push_back("SDL_AUDIODRIVER=disk");
    env.push_back("SDL_DISKAUDIOFILE=" + dir.file("audio.raw"));
    env.push_back("SDL_DISKAUDIODELAY=23");
    Child c = start_program({EXE, "--music", std::string(QUENVALE_SOURCE_DIR) + "/data/music.xm", "--start", "5000"}, env);
    Ending e;
    unsigned long w = find_window("Quenvale", c.pid, 20);
    EXPECT_NE(w, 0ul) << "no window titled Quenvale";
    if (w) {
        int width = 0, height = 0;
        window_size(w, width, height);
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);
        EXPECT_TRUE(wait_for_picture(w, 60)) << "nothing drawn";
        e.sent = monotonic_ns();
        how(w, c.pid);
    }
    e.run = wait_program(c, 5);
    e.trace = read_trace(dir.file("trace.txt"));
    return e;
}

// The run ended with `status` soon after the request, having drawn between
// `min_frames` and `max_frames` frames after it, and the program itself closed
// the audio device after its last frame.
static void expect_ended(const Ending& e, int status, int min_frames, int max_frames)
{
    EXPECT_EQ(e.run.status, status) << e.run.err;
    EXPECT_EQ(e.run.err, "");
    EXPECT_LT(e.run.seconds, 2.0);
    int after = count_events(e.trace, "swap", e.sent);
    EXPECT_GE(after, min_frames);
    EXPECT_LE(after, max_frames);
    EXPECT_EQ(count_events(e.trace, "audio_open"), 1);
    EXPECT_EQ(count_events(e.trace, "audio_close"), 1) << "audio device not released by the program";
    long long last_swap = 0, closed = 0;
    for (const TraceEvent& t : e.trace) {
        if (t.what == "swap") last_swap = t.ns;
        if (t.what == "audio_close") closed = t.ns;
    }
    EXPECT_GT(closed, last_swap) << "audio released before the last frame";
}

// A key or close request reaches the loop through the display server: the frame
// being drawn when it is sent, at most one more whose poll comes before the event
// lands, and the frame that takes it.
TEST(Shell, EscapeEndsTheRunWithStatusZero)
{
    Ending e = play_and_end([](unsigned long w, int) { send_key(w, XK_Escape); });
    expect_ended(e, 0, 1, 3);
}

// Each queued event takes a frame of its own (a key press and its release are
// two), so Escape behind five keys ends the run ten frames later than alone.
TEST(Shell, EscapeBehindQueuedEventsWaitsForThem)
{
    Ending e = play_and_end([](unsigned long w, int) {
        for (unsigned int key : {XK_a, XK_b, XK_c, XK_d, XK_e}) send_key(w, key);
        send_key(w, XK_Escape);
    });
    expect_ended(e, 0, 11, 13);
}

TEST(Shell, ClosingTheWindowEndsTheRun)
{
    Ending e = play_and_end([](unsigned long w, int) { send_close(w); });
    expect_ended(e, 0, 1, 3);
}

// A signal is seen as soon as the frame being drawn is done.
TEST(Shell, SignalsEndTheRunWithTheirStatus)
{
    for (int sig : {SIGINT, SIGTERM}) {
        Ending e = play_and_end([sig](unsigned long, int pid) { kill(pid, sig); });
        expect_ended(e, 128 + sig, 0, 1);
    }
}

TEST(Shell, PlaysToTheEndOnItsOwn)
{
    // Start 1.5 s before the end: the loop must stop after the first frame past 299999 ms.
    RunResult r = run_program({EXE, "--no-music", "--start", "298500"}, 120);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GT(r.seconds, 1.4);
}
