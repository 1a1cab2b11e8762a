// The sound layer end to end: the real executable, run from a directory
// holding music.xm, with SDL's disk audio driver standing in for a sound card.
#include "e2e/music_render.h"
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

const int BUFFER_MS = 23;   // 1024 frames at 44.1 kHz: the disk driver then writes in real time

// A fresh directory under the system temp dir, removed with its files.
struct TempDir {
    std::string path;
    TempDir()
    {
        char pattern[] = "/tmp/quenvale-sound-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const char* name) const { return path + "/" + name; }
};

void write_file(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), (std::streamsize)bytes.size());
}

struct DemoRun {
    int status = -1;   // exit status, or 128 + signal when the shell reports one
    std::string err;   // everything written to stderr
};

// Runs the demo in `dir` with extra environment and arguments. `done` is
// polled every 50 ms; once it holds (or after `limit_s`) the demo gets SIGTERM.
template <class Done>
DemoRun run_demo(const TempDir& dir, const std::vector<std::string>& env, const std::vector<std::string>& args, Done done, double limit_s = 60)
{
    std::string err_path = dir.file("stderr.txt");
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.path.c_str()) != 0) _exit(126);
        for (const std::string& e : env) putenv(strdup(e.c_str()));
        int fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        std::vector<char*> argv{(char*)QUENVALE_EXE};
        for (const std::string& a : args) argv.push_back((char*)a.c_str());
        argv.push_back(nullptr);
        execv(QUENVALE_EXE, argv.data());
        _exit(127);
    }
    DemoRun run;
    auto start = std::chrono::steady_clock::now();
    bool signalled = false;
    int wstatus = 0;
    for (;;) {
        if (waitpid(pid, &wstatus, WNOHANG) == pid) break;
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!signalled && (done() || elapsed > limit_s)) {
            kill(pid, SIGTERM);
            signalled = true;
        }
        if (elapsed > limit_s + 20) kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    std::vector<char> err = read_bytes(err_path);
    run.err.assign(err.begin(), err.end());
    return run;
}

std::vector<std::string> disk_audio(const TempDir& dir)
{
    return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + dir.file("audio.raw"), "SDL_DISKAUDIODELAY=" + std::to_string(BUFFER_MS)};
}

// Frames of interleaved stereo s16 before the first one that is not silent.
size_t leading_silence(const std::vector<int16_t>& pcm)
{
    size_t i = 0;
    while (i < pcm.size() && std::abs(pcm[i]) < 4) i++;
    return i / 2;
}

std::vector<int16_t> read_pcm(const std::string& path)
{
    std::vector<char> bytes = read_bytes(path);
    std::vector<int16_t> pcm(bytes.size() / 2);
    std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    return pcm;
}

// Best normalised correlation of `got` against `want` over `frames`, both
// taken from their first sound, with `got` shifted by up to `reach` frames.
double best_correlation(const std::vector<int16_t>& got, const std::vector<int16_t>& want, size_t frames, size_t reach)
{
    size_t g0 = leading_silence(got), w0 = leading_silence(want);
    double best = -1;
    for (size_t shift = 0; shift <= 2 * reach; shift++) {
        if (g0 + shift < reach) continue;
        size_t g = g0 + shift - reach;
        if ((g + frames) * 2 > got.size() || (w0 + frames) * 2 > want.size()) continue;
        double gw = 0, gg = 0, ww = 0;
        for (size_t i = 0; i < 2 * frames; i++) {
            double a = got[2 * g + i], b = want[2 * w0 + i];
            gw += a * b, gg += a * a, ww += b * b;
        }
        if (gg > 0 && ww > 0) best = std::fmax(best, gw / std::sqrt(gg * ww));
    }
    return best;
}

// The device output matches libopenmpt's own render of the module from
// where --start puts it: the music plays from that point when the clock starts.
TEST(SoundPlayback, DeviceOutputIsTheModuleFromTheStartPosition)
{
    LoadedModule module(read_bytes(music_path()));
    ASSERT_NE(module.mod, nullptr);
    const double seconds = 2.5;
    // 17040 lies 40 ms into a row: the layer must not start at the row.
    for (int start_ms : {0, 17040}) {
        TempDir dir;
        write_file(dir.file("music.xm"), read_bytes(music_path()));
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
        EXPECT_GT(c, 0.95) << "start " << start_ms << " ms: output does not follow the module";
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
// the picture runs on to the end of the timeline and the demo exits 0.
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
    std::string path = dir.file("music.xm");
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
    DemoRun run = run_demo(dir, env, {"--start", "298800"}, [] { return false; }, 60);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.rfind("quenvale: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "not exactly one line: " << run.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundBadInput,
    testing::Values(
        BadInput{"missing", "music.xm: not found; playing without music", "disk"},
        BadInput{"empty", "music.xm: empty file; playing without music", "disk"},
        BadInput{"truncated", "music.xm: truncated (", "disk"},
        BadInput{"not_a_module", "music.xm: not an XM module; playing without music", "disk"},
        BadInput{"over_64_MiB", "music.xm: too large (", "disk"},
        BadInput{"no_such_audio_driver", "no audio device (", "no-such-driver"},
        // What a machine without a sound card does by default; ALSA's own complaints must not show.
        BadInput{"no_sound_card", "no audio device (", "alsa"}),
    [](const testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

}  // namespace
