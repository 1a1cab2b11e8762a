// disk_audio.h: the real executable run with SDL's disk audio driver standing in
// for a sound card, and what it played compared with libopenmpt's own render.
#pragma once

#include "support/music_render.h"

#include <gtest/gtest.h>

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

inline void write_file(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), (std::streamsize)bytes.size());
}

struct DemoRun {
    int status = -1;   // exit status, or 128 + signal when the shell reports one
    std::string err;   // everything written to stderr
};

// Runs the demo (`exe`) in `dir` with extra environment and arguments. `done` is
// polled every 50 ms; once it holds (or after `limit_s`) the demo gets SIGTERM.
template <class Done>
DemoRun run_demo(const TempDir& dir, const std::vector<std::string>& env, const std::vector<std::string>& args, Done done,
                 double limit_s = 60, const char* exe = QUENVALE_EXE)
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
        std::vector<char*> argv{(char*)exe};
        for (const std::string& a : args) argv.push_back((char*)a.c_str());
        argv.push_back(nullptr);
        execv(exe, argv.data());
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

inline std::vector<std::string> disk_audio(const TempDir& dir)
{
    return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + dir.file("audio.raw"), "SDL_DISKAUDIODELAY=" + std::to_string(BUFFER_MS)};
}

// Frames of interleaved stereo s16 before the first one that is not silent.
inline size_t leading_silence(const std::vector<int16_t>& pcm)
{
    size_t i = 0;
    while (i < pcm.size() && std::abs(pcm[i]) < 4) i++;
    return i / 2;
}

inline std::vector<int16_t> read_pcm(const std::string& path)
{
    std::vector<char> bytes = read_bytes(path);
    std::vector<int16_t> pcm(bytes.size() / 2);
    std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    return pcm;
}

// Best normalised correlation of `got` against `want` over `frames`, both
// taken from their first sound, with `got` shifted by up to `reach` frames.
inline double best_correlation(const std::vector<int16_t>& got, const std::vector<int16_t>& want, size_t frames, size_t reach)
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
