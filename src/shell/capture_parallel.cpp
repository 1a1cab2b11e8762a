// capture_parallel.cpp: a capture shared out among worker processes, one chunk
// of the frame grid each, counted as they report their frames, then joined.
#include "shell/capture.h"

#include "shell/ffmpeg.h"
#include "shell/output_file.h"
#include "shell/process.h"
#include "shell/progress.h"
#include "shell/sound.h"
#include "shell/stop.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// The part file of chunk k of a video capture, beside it.
static std::string part_name(const CaptureSettings& s, int k)
{
    std::string ext = s.path.substr(s.path.size() - 4);
    return beside(s.path, (".part" + std::to_string(k) + ext).c_str());
}

// The range's music, rendered and encoded as the video's audio track while the
// workers draw, so that the join only copies it. It runs at the lowest priority,
// in the time the workers leave (most of it once the first has finished), and
// into a memory file, so that nothing of it stays on disk however the program ends.
class AudioAhead {
public:
    explicit AudioAhead(const CaptureSettings& s) : track_(memory_file("audio track"))
    {
        if (track_ < 0) {
            error_ = std::string("no memory for the music: ") + std::strerror(errno);
            return;
        }
        std::signal(SIGPIPE, SIG_IGN);   // an encoder that dies shows up as a failed write
        thread_ = std::thread([this, s] { run(s); });
    }
    ~AudioAhead()
    {
        stop();
        if (track_ >= 0) close(track_);
    }
    AudioAhead(const AudioAhead&) = delete;
    AudioAhead& operator=(const AudioAhead&) = delete;

    // Ends the work early: a worker failed, or the capture was stopped.
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            if (encoder_ > 0) kill(encoder_, SIGTERM);
        }
        if (thread_.joinable()) thread_.join();
    }
    // Waits for the track: the name ffmpeg opens it by, or "" with the reason.
    std::string wait(std::string& error)
    {
        if (thread_.joinable()) thread_.join();
        error = error_;
        return error_.empty() ? name() : "";
    }

private:
    // The memory file by a name another process can open.
    std::string name() const { return "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(track_); }

    void run(const CaptureSettings& s)
    {
        // This thread and the encoder it starts (which inherits it) give way to the workers.
        setpriority(PRIO_PROCESS, (id_t)syscall(SYS_gettid), 19);
        long samples = capture_frame_sample(s, capture_frame_count(s));
        std::vector<short> audio((size_t)samples * 2);   // silence for --no-music
        std::string why;
        if (!s.silent && !music_render(s.start, CAPTURE_RATE, samples, audio.data(), why)) {
            error_ = music_name() + ": " + why + "; a capture needs its music";
            return;
        }
        Encoder enc;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
            if (!audio_encoder_start(s.path, CAPTURE_RATE, name(), enc)) {
                error_ = std::string("cannot start ffmpeg: ") + std::strerror(errno);
                return;
            }
            encoder_ = enc.pid;
        }
        bool wrote = write_all(enc.fd, (const unsigned char*)audio.data(), audio.size() * sizeof(short));
        close(enc.fd);
        // Reaped under the lock, so that stop() never signals a process id that is no longer ours.
        int status = 0;
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (process_ended(enc.pid, false, status)) {
                    encoder_ = -1;
                    break;
                }
                if (demo_stop_signal()) kill(enc.pid, SIGTERM);
            }
            usleep(20000);
        }
        why = last_line(enc.err);
        close(enc.err);
        if (!wrote || status != 0)
            error_ = "ffmpeg could not encode the music (" + (why.empty() ? "status " + std::to_string(status) : why) + ")";
    }

    int track_;
    std::string error_;
    std::mutex mutex_;
    bool stopping_ = false;
    pid_t encoder_ = -1;
    std::thread thread_;
};

int capture_parallel(const CaptureSettings& s, int jobs, const std::vector<std::string>& worker_args)
{
    bool folder = capture_to_folder(s);
    long total = capture_frame_count(s);
    jobs = (int)std::max(1L, std::min((long)jobs, total));
    const char* stand_in = std::getenv("QUENVALE_CAPTURE_WORKER");
    std::string worker = stand_in && *stand_in ? stand_in : "/proc/self/exe";

    int report[2];
    if (pipe(report) != 0) {
        std::fprintf(stderr, "quenvale: cannot start the capture workers: %s\n", std::strerror(errno));
        return 1;
    }
    fcntl(report[0], F_SETFD, FD_CLOEXEC);
    std::string report_env = "QUENVALE_PROGRESS_FD=" + std::to_string(report[1]);
    std::vector<pid_t> workers;
    std::vector<int> errors;   // each worker's standard error, for the line that says why it failed
    std::vector<std::string> parts;
    for (int k = 1; k <= jobs; k++) {
        std::string out = folder ? s.path : part_name(s, k);
        parts.push_back(out);
        std::vector<std::string> args = {worker, "--capture", out, "--start", std::to_string(s.start), "--end",
                                         std::to_string(s.end), "--fps", std::to_string(s.fps), "--chunk",
                                         std::to_string(k) + "/" + std::to_string(jobs)};
        args.insert(args.end(), worker_args.begin(), worker_args.end());
        int err = memory_file("worker errors");
        pid_t pid = process_start(args, -1, -1, err, report_env.c_str());
        if (pid <= 0) {
            close(err);
            break;
        }
        workers.push_back(pid);
        errors.push_back(err);
    }
    close(report[1]);
    std::unique_ptr<AudioAhead> audio;
    if (!folder && (int)workers.size() == jobs) audio.reset(new AudioAhead(s));

    // Frames done by all workers together and by each, until every worker has
    // ended. The first that fails, or a stop signal, ends the others.
    Progress progress(total);
    long done = 0;
    std::vector<long> done_by(jobs + 1, 0);
    int failed = 0;   // the chunk whose worker failed, or -1 for a stop signal
    int failed_status = 0;
    size_t running = workers.size();
    if ((int)running < jobs) failed = (int)running + 1;
    while (running > 0) {
        char buf[256];
        ssize_t n = read(report[0], buf, sizeof buf);
        for (ssize_t i = 0; i < n; i++)
            if (buf[i] >= 1 && buf[i] <= jobs) done_by[(int)buf[i]]++;
        if (n > 0) {
            done += n;
            progress.update(done);
        }
        if (!failed && demo_stop_signal()) failed = -1;
        for (size_t i = 0; i < workers.size(); i++) {
            int status = 0;
            // Once the reports end (n == 0) only exits are left to wait for.
            if (workers[i] <= 0 || !process_ended(workers[i], n == 0, status)) continue;
            workers[i] = -1;
            running--;
            if (!failed && status != 0) {
                failed = (int)i + 1;
                failed_status = status;
            }
        }
        if (failed)
            for (pid_t pid : workers)
                if (pid > 0) kill(pid, SIGTERM);
    }
    close(report[0]);

    bool ok = !failed;
    if (failed > 0) {
        std::string why = (size_t)failed <= errors.size() ? last_line(errors[failed - 1]) : std::strerror(errno);
        if (why.empty()) why = "status " + std::to_string(failed_status);
        std::fprintf(stderr, "\nquenvale: capture worker %d of %d failed (%s); nothing written to %s\n", failed, jobs,
                     why.c_str(), s.path.c_str());
    }
    for (int err : errors) close(err);
    if (failed < 0) std::fprintf(stderr, "\nquenvale: capture stopped after %ld of %ld frames\n", done, total);
    std::string track;
    if (audio && !ok) audio->stop();
    if (audio && ok) {
        std::string why;
        track = audio->wait(why);
        if (track.empty()) {
            if (!demo_stop_signal()) std::fprintf(stderr, "\nquenvale: %s; nothing written to %s\n", why.c_str(), s.path.c_str());
            ok = false;
        }
    }
    if (ok) ok = capture_join(s, folder ? std::vector<std::string>() : parts, track) == 0;
    if (!folder) {
        remove_files(parts);
        for (const std::string& p : parts) std::remove(beside(p, ".partial").c_str());
    } else if (!ok) {
        // A worker removes its own frames when it fails; one that could not (it
        // was killed) leaves those it reported and the one it was writing.
        for (int k = 1; k <= jobs; k++) {
            long first = capture_chunk_first(s, k, jobs), end = capture_chunk_first(s, k + 1, jobs);
            for (long f = first; f < std::min(end, first + done_by[k] + 1); f++) {
                std::remove(capture_frame_name(s, f).c_str());
                std::remove(output_temp(capture_frame_name(s, f)).c_str());
            }
        }
    }
    if (ok) progress.finish(total);
    if (demo_stop_signal()) return 128 + demo_stop_signal();
    return ok ? 0 : 1;
}
