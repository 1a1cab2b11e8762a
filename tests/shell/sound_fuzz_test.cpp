// The sound layer against about three thousand damaged copies of the soundtrack:
// each is loaded through Sound::init from music.xm in the working directory and,
// when it is accepted, played for a moment on SDL's disk driver. None may crash
// or hang; each file the layer refuses costs exactly one line on stderr.
#include "support/music_render.h"
#include "shell/sound.h"
#include "support/trace.h"
#include "support/xm_damage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

const double CASE_LIMIT_S = 20;   // far beyond any load; more is a hang

// Runs fn with stderr going to `path`; returns what was written there.
template <class Fn>
std::string stderr_of(const std::string& path, Fn fn)
{
    std::fflush(stderr);
    int saved = dup(2);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    close(fd);
    fn();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::vector<char> b = read_bytes(path);
    return std::string(b.begin(), b.end());
}

TEST(SoundFuzz, DamagedModulesNeverCrashOrHangAndCostOneLineEach)
{
    std::vector<char> raw = read_bytes(music_path());
    ASSERT_FALSE(raw.empty());
    std::vector<unsigned char> good(raw.begin(), raw.end());

    ScratchDir dir;
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    // The device thread runs as fast as it can decode, into nothing.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);

    // A case that runs past the limit is a hang: say which and stop the process.
    std::atomic<long long> case_started{0};
    std::atomic<bool> done{false};
    std::string current;
    std::thread watchdog([&] {
        while (!done) {
            long long t = case_started;
            if (t && monotonic_ns() - t > (long long)(CASE_LIMIT_S * 1e9)) {
                std::fprintf(stderr, "hang: %s\n", current.c_str());
                std::_Exit(1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    int cases = 0, refused = 0, played = 0, player_refused = 0;
    std::vector<std::string> failures;
    for_each_damaged_xm(good, [&](const std::string& name, const unsigned char* data, size_t size) {
        {
            FILE* f = std::fopen(MUSIC_FILE, "wb");
            if (size) std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
        current = name;
        case_started = monotonic_ns();
        std::string err = stderr_of(dir.file("stderr.txt"), [] {
            Sound sound;
            sound.init();
            sound.play(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            sound.release();
        });
        case_started = 0;
        cases++;

        const std::string tail = "; playing without music\n";
        bool one_line = std::count(err.begin(), err.end(), '\n') == 1 && err.rfind("quenvale: music.xm: ", 0) == 0 &&
                        err.size() > tail.size() && err.compare(err.size() - tail.size(), tail.size(), tail) == 0;
        std::string why = size == 0 ? "empty file" : xm_problem(data, size);
        bool ok;
        if (!why.empty()) {
            refused++;
            ok = one_line && err == "quenvale: music.xm: " + why + tail;
        } else if (err.empty()) {
            played++;
            ok = true;
        } else {
            player_refused++;
            ok = one_line && err.rfind("quenvale: music.xm: corrupt (", 0) == 0;
        }
        if (!ok && failures.size() < 20) failures.push_back(name + ": \"" + err + "\"");
    });
    done = true;
    watchdog.join();
    ASSERT_EQ(chdir(here), 0);

    for (const std::string& f : failures) ADD_FAILURE() << f;
    RecordProperty("cases", cases);
    std::printf("sound fuzz: %d cases: %d refused by the check, %d refused by the player, %d played\n", cases, refused,
                player_refused, played);
    EXPECT_GE(cases, 2500);
    // The damage must reach both sides of the check, or the cases test little.
    EXPECT_GT(refused, 500);
    EXPECT_GT(played, 100);
}

}  // namespace
