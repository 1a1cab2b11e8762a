// The sound layer end to end: the real executable, run from a directory
// holding music.xm, with SDL's disk audio driver standing in for a sound card.
#include "e2e/disk_audio.h"
#include "support/process.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The device output matches libopenmpt's own render of the module from
// where --start puts it: the music plays from that point when the clock starts.
// From a folder without music.xm the module built into the program plays.
TEST(SoundPlayback, DeviceOutputIsTheModuleFromTheStartPosition)
{
    LoadedModule module(read_bytes(music_path()));
    ASSERT_NE(module.mod, nullptr);
    const double seconds = 2.5;
    // 17040 lies 40 ms into a row: the layer must not start at the row.
    for (int start_ms : {0, 17040, -17040}) {
        bool builtin = start_ms < 0;
        start_ms = std::abs(start_ms);
        TempDir dir;
        if (!builtin) write_file(dir.file("music.xm"), read_bytes(music_path()));
        std::string audio = dir.file("audio.raw");
        auto enough = [&] {
            struct stat st;
            if (stat(audio.c_str(), &st) != 0) return false;
            std::vector<int16_t> pcm = read_pcm(audio);
            size_t lead = leading_silence(pcm);
            return lead * 2 < pcm.size() && pcm.size() / 2 - lead > (seconds + 0.5) * 44100;
        };
        std::vector<std::string> args;
        if (start_ms) args = {"--start", std::to_string(start_ms)};
        DemoRun run = run_demo(dir, disk_audio(dir), args, enough);
        EXPECT_EQ(run.status, 128 + SIGTERM) << run.err;
        EXPECT_EQ(run.err.find("playing without music"), std::string::npos) << run.err;

        std::vector<int16_t> got = read_pcm(audio);
        std::vector<int16_t> want = render_s16(module.mod, start_ms / 1000.0, seconds + 1);
        double c = best_correlation(got, want, (size_t)(seconds * 44100), 64);
        EXPECT_GT(c, 0.95) << "start " << start_ms << " ms" << (builtin ? ", built-in module" : "")
                           << ": output does not follow the module";
    }
}

// Held at 100 s, moved on one second and let go: the device plays the module
// from exactly 101 s, and nothing before it.
TEST(SoundPlayback, AfterASeekTheMusicGoesOnFromTheNewTime)
{
    LoadedModule module(read_bytes(music_path()));
    ASSERT_NE(module.mod, nullptr);
    TempDir dir;
    write_file(dir.file("music.xm"), read_bytes(music_path()));
    std::string audio = dir.file("audio.raw");
    Child c = start_program({QUENVALE_EXE, "--paused", "--start", "100000"}, disk_audio(dir), dir.path);
    unsigned long w = find_window("Quenvale", c.pid, 20);
    ASSERT_NE(w, 0ul);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    send_key(w, XK_Right);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    send_key(w, XK_space);
    const double seconds = 2.0;
    for (int i = 0; i < 200; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::vector<int16_t> pcm = read_pcm(audio);
        if (pcm.size() / 2 > leading_silence(pcm) + (seconds + 0.5) * 44100) break;
    }
    send_key(w, XK_Escape);
    RunResult r = wait_program(c, 10);
    EXPECT_EQ(r.status, 0) << r.err;

    std::vector<int16_t> got = read_pcm(audio);
    std::vector<int16_t> want = render_s16(module.mod, 101.0, seconds + 1);
    EXPECT_GT(best_correlation(got, want, (size_t)(seconds * 44100), 64), 0.95) << "not the module from 101 s";
    std::vector<int16_t> before = render_s16(module.mod, 100.0, seconds + 1);
    EXPECT_LT(best_correlation(got, before, (size_t)(seconds * 44100), 64), 0.5) << "still the module from 100 s";
}

// Each unusable file, and a missing audio device, costs one line on stderr;
// the picture runs on to the end of the timeline and the demo exits 0. Cases
// named "music_..." give the file with --music, beside a good music.xm that
// must not stand in for it.
struct BadInput {
    const char* name;
    const char* reason;   // what the line must say
    const char* driver;   // SDL_AUDIODRIVER
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class SoundBadInput : public testing::TestWithParam<BadInput> {};

TEST_P(SoundBadInput, RunsSilentlyToTheEndWithOneLine)
{
    const BadInput& c = GetParam();
    std::string name = c.name;
    if (name == "no_sound_card" && access("/dev/snd", F_OK) == 0) GTEST_SKIP() << "this machine has a sound card";
    std::vector<char> good = read_bytes(music_path());
    ASSERT_FALSE(good.empty());
    TempDir dir;
    bool option = name.rfind("music_", 0) == 0;
    std::string path = dir.file(option ? "other.xm" : "music.xm");
    if (option) {
        write_file(dir.file("music.xm"), good);
        name = name.substr(6);
    }
    if (name == "empty") write_file(path, {});
    if (name == "truncated") write_file(path, std::vector<char>(good.begin(), good.begin() + good.size() / 2));
    if (name == "not_a_module") write_file(path, std::vector<char>(2000, 'x'));
    if (name == "over_64_MiB") {
        write_file(path, std::vector<char>(good.begin(), good.begin() + 4096));
        ASSERT_EQ(truncate(path.c_str(), (64LL << 20) + 1), 0);   // sparse: nothing to read but zeros
    }
    if (name.rfind("no_", 0) == 0) write_file(path, good);
    std::vector<std::string> env = disk_audio(dir);
    env[0] = std::string("SDL_AUDIODRIVER=") + c.driver;
    // 1.2 s before the end of the run: the loop finishes on its own.
    std::vector<std::string> args = {"--start", "298800"};
    if (option) args.insert(args.end(), {"--music", "other.xm"});
    DemoRun run = run_demo(dir, env, args, [] { return false; }, 60);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.rfind("quenvale: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "not exactly one line: " << run.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundBadInput,
    testing::Values(
        BadInput{"empty", "music.xm: empty file; playing without music", "disk"},
        BadInput{"truncated", "music.xm: truncated (", "disk"},
        BadInput{"not_a_module", "music.xm: not an XM module; playing without music", "disk"},
        BadInput{"over_64_MiB", "music.xm: too large (", "disk"},
        BadInput{"music_missing", "other.xm: not found; playing without music", "disk"},
        BadInput{"music_truncated", "other.xm: truncated (", "disk"},
        BadInput{"music_not_a_module", "other.xm: not an XM module; playing without music", "disk"},
        BadInput{"no_such_audio_driver", "no audio device (", "no-such-driver"},
        // What a machine without a sound card does by default; ALSA's own complaints must not show.
        BadInput{"no_sound_card", "no audio device (", "alsa"}),
    [](const testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

}  // namespace
