// Studying a run with the keys: pausing, seeking, stepping and shots, as a user
// drives the player.
#include "support/picture.h"
#include "support/process.h"
#include "support/sameness.h"
#include "support/trace.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <thread>

static const std::string EXE = QUENVALE_EXE;
static const std::string DATA = std::string(QUENVALE_SOURCE_DIR) + "/data";

static void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The times of the shots in a folder, from their names quenvale_MMMMMM.png.
static std::set<int> shot_times(const std::string& dir)
{
    std::set<int> times;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            int ms = -1;
            char tail[8] = "";
            if (std::sscanf(e->d_name, "quenvale_%6d.%3s", &ms, tail) == 2 && std::string(tail) == "png")
                times.insert(ms);
        }
        closedir(d);
    }
    return times;
}

// A shot is the picture --frame draws at its time: the same by the reference
// measure (llvmpipe's pixels depend slightly on everything drawn before, so a
// few may be a level apart; most shots are equal to the byte).
static void expect_shot_is_frame(const ScratchDir& dir, int ms)
{
    char name[32];
    std::snprintf(name, sizeof name, "quenvale_%06d.png", ms);
    std::string frame = dir.file("frame.png");
    RunResult r = run_program({EXE, "--frame", std::to_string(ms), "--out", frame}, 120, {}, DATA);
    ASSERT_EQ(r.status, 0) << r.err;
    Picture shot, expected;
    ASSERT_TRUE(read_picture(dir.file(name), shot)) << name;
    ASSERT_TRUE(read_picture(frame, expected));
    Sameness same = compare_pictures(shot, expected);
    std::printf("sameness: %s against --frame %d: %s\n", name, ms, summary(same).c_str());
    EXPECT_TRUE(looks_same(same) && same.max <= 2) << name << " is not --frame " << ms << ": " << summary(same);
}

// The shots in a folder once no new one has appeared for three seconds.
static std::set<int> wait_for_quiet_shots(const std::string& dir)
{
    std::set<int> seen = shot_times(dir);
    for (int quiet = 0, i = 0; quiet < 15 && i < 600; i++) {
        pause_ms(200);
        std::set<int> now = shot_times(dir);
        quiet = now == seen ? quiet + 1 : 0;
        seen = now;
    }
    return seen;
}

// Each key waits for the player to have answered the one before: a shot appears.
static void key_and_wait(unsigned long w, unsigned int key, int ms = 300)
{
    send_key(w, key);
    pause_ms(ms);
}

TEST(Study, KeysSeekStepPauseAndShoot)
{
    ScratchDir dir;
    Child c = start_program({EXE, "--no-music", "--paused", "--start", "100000", "--shots", dir.path}, {}, DATA);
    unsigned long w = find_window("Quenvale", c.pid, 20);
    ASSERT_NE(w, 0ul);
    ASSERT_TRUE(wait_for_picture(w, 60));
    for (unsigned int key : {XK_s, XK_Right, XK_s, XK_Up, XK_s, XK_period, XK_s, XK_space}) key_and_wait(w, key, 500);
    pause_ms(1000);
    for (unsigned int key : {XK_s, XK_space, XK_Escape}) key_and_wait(w, key, 500);
    RunResult r = wait_program(c, 20);
    EXPECT_EQ(r.status, 0) << r.err;

    std::set<int> times = shot_times(dir.path);
    ASSERT_EQ(times.size(), 5u);
    std::vector<int> t(times.begin(), times.end());
    EXPECT_EQ(t[0], 100000);
    EXPECT_EQ(t[1], 101000);
    EXPECT_EQ(t[2], 111000);
    EXPECT_EQ(t[3], 111016);   // one 60 fps frame on: floor(6661 * 1000 / 60)
    EXPECT_GT(t[4], 111016);   // a second of play
    EXPECT_LT(t[4], 115000);
    expect_shot_is_frame(dir, 101000);
    expect_shot_is_frame(dir, t[4]);
}

// A storm of every key of the table, fast: the player neither crashes nor hangs,
// and a shot afterwards is still exactly the frame at its time.
TEST(Study, KeyStormLeavesThePlayerConsistent)
{
    ScratchDir dir;
    Child c = start_program({EXE, "--no-music", "--start", "150000", "--shots", dir.path}, {}, DATA);
    unsigned long w = find_window("Quenvale", c.pid, 20);
    ASSERT_NE(w, 0ul);
    ASSERT_TRUE(wait_for_picture(w, 60));
    const unsigned int keys[] = {XK_space, XK_Left, XK_Right, XK_Down, XK_Up, XK_Prior, XK_Next,
                                 XK_Home,  XK_comma, XK_period, XK_o, XK_s, XK_f};
    std::mt19937 random(20261216);
    int fullscreen = 0;
    for (int i = 0; i < 300; i++) {
        unsigned int key = keys[random() % (sizeof keys / sizeof keys[0])];
        fullscreen += key == XK_f;
        send_key(w, key);
        pause_ms(30);
    }
    if (fullscreen % 2) send_key(w, XK_f);
    // The player takes one queued event a frame, and on a loaded machine it may
    // still be working through the storm after a quiet spell: a straggling S can
    // land after the folder is emptied. Every shot from then on must be its frame.
    wait_for_quiet_shots(dir.path);
    for (int ms : shot_times(dir.path)) {
        char name[32];
        std::snprintf(name, sizeof name, "quenvale_%06d.png", ms);
        std::remove(dir.file(name).c_str());
    }
    key_and_wait(w, XK_comma, 1500);   // pauses, one frame back
    key_and_wait(w, XK_s, 3000);
    std::set<int> shots = wait_for_quiet_shots(dir.path);
    send_key(w, XK_Escape);
    RunResult r = wait_program(c, 30);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_GE(shots.size(), 1u);
    for (int ms : shots) expect_shot_is_frame(dir, ms);
}
