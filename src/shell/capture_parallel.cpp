// capture_parallel.cpp: a capture shared out among worker processes, one chunk
// of the frame grid each, counted as they report their frames, then joined.
#include "shell/capture.h"

#include "shell/output_file.h"
#include "shell/process.h"
#include "shell/progress.h"
#include "shell/stop.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// The part file of chunk k of a video capture, beside it.
static std::string part_name(const CaptureSettings& s, int k)
{
    std::string ext = s.path.substr(s.path.size() - 4);
    return beside(s.path, (".part" + std::to_string(k) + ext).c_str());
}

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
    if (ok) ok = capture_join(s, folder ? std::vector<std::string>() : parts) == 0;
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
