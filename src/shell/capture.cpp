// capture.cpp: offline rendering to PNG frames or, through ffmpeg, to a video file.
#include "shell/capture.h"

#include "demo/demo.h"
#include "shell/output_file.h"
#include "shell/screenshot.h"
#include "shell/sound.h"
#include "shell/stop.h"

#include <GL/gl.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

static bool ends_with(const std::string& s, const char* suffix)
{
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

static bool is_folder_output(const CaptureSettings& s)
{
    return ends_with(s.path, "/");
}

// Full path of a program found on PATH, or "".
static std::string find_on_path(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t pos = 0;
    while (pos <= p.size()) {
        size_t colon = p.find(':', pos);
        std::string dir = p.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string::npos) break;
        pos = colon + 1;
    }
    return "";
}

// Makes the folder `dir` and whichever of its parents are missing, noting them in
// `made`. When one cannot be made, removes those it made and gives the reason.
static bool make_folders(const std::string& dir, std::vector<std::string>& made, std::string& error)
{
    size_t end = 0;
    bool ok = true;
    while (ok && end != std::string::npos) {
        end = dir.find('/', end + 1);
        std::string part = dir.substr(0, end);
        if (mkdir(part.c_str(), 0777) == 0)
            made.push_back(part);
        else if (errno != EEXIST)
            ok = false;
    }
    struct stat st;
    if (ok && (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        errno = ENOTDIR;
        ok = false;
    }
    if (!ok) {
        error = dir + ": cannot make this folder (" + std::strerror(errno) + ")";
        for (auto f = made.rbegin(); f != made.rend(); ++f) rmdir(f->c_str());
        made.clear();
    }
    return ok;
}

void capture_unmake_folders(const CaptureSettings& s)
{
    for (auto f = s.made.rbegin(); f != s.made.rend(); ++f) rmdir(f->c_str());   // fails on a folder not empty
}

bool capture_check(CaptureSettings& s, std::string& error)
{
    bool folder = is_folder_output(s);
    if (!folder && !ends_with(s.path, ".mp4") && !ends_with(s.path, ".mkv")) {
        error = s.path + ": unknown output type; use a name ending in .mp4 or .mkv, or a folder ending in /";
        return false;
    }
    if (s.start >= s.end) {
        error = "--start (" + std::to_string(s.start) + ") must be before --end (" + std::to_string(s.end) + ")";
        return false;
    }
    if (!folder && (OUTPUT_XRES % 2 || OUTPUT_YRES % 2)) {
        error = "a video needs an even width and height (H.264 in 4:2:0); --size " + std::to_string(OUTPUT_XRES) + "x" +
                std::to_string(OUTPUT_YRES) + " is not";
        return false;
    }
    if (!folder && find_on_path("ffmpeg").empty()) {
        error = "ffmpeg is not installed (Debian package: ffmpeg); it is needed to write " + s.path;
        return false;
    }
    if (s.chunk > 0 && capture_chunk_first(s, s.chunk, s.chunks) == capture_chunk_first(s, s.chunk + 1, s.chunks)) {
        long frames = capture_frame_count(s);
        error = "--chunk " + std::to_string(s.chunk) + "/" + std::to_string(s.chunks) + ": the range has " +
                std::to_string(frames) + " frames, so this chunk would be empty (at most " + std::to_string(frames) +
                " chunks)";
        return false;
    }
    // A part of a chunked capture carries no sound: the join brings the music.
    if (s.chunk == 0 && !s.silent) {
        std::string why;
        openmpt_module* mod = music_load(why);
        if (!mod) {
            error = music_name() + ": " + why + "; a capture needs its music (--no-music gives a silent track)";
            return false;
        }
        openmpt_module_destroy(mod);
    }
    // The longest temporary name beside a video is a part's while it is written.
    if (!folder) {
        std::string ext = s.path.substr(s.path.size() - 4);
        std::string longest = s.chunk ? beside(s.path, ".partial") : beside(beside(s.path, (".part64" + ext).c_str()), ".partial");
        if (!output_check(s.path, longest, error)) return false;
    }
    // The folder comes last, so that a capture refused for another reason makes none.
    if (folder) {
        struct stat st;
        if (!make_folders(s.path, s.made, error)) return false;
        if (stat(s.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            error = s.path + ": no such folder";
            return false;
        }
        if (access(s.path.c_str(), W_OK) != 0) {
            error = s.path + ": cannot write into this folder";
            return false;
        }
    }
    return true;
}

int capture_frame_time(const CaptureSettings& s, long k)
{
    return s.start + (int)(k * 1000 / s.fps);
}

long capture_frame_sample(const CaptureSettings& s, long k)
{
    // round(k·48000/fps), exact in integers
    return (k * CAPTURE_RATE * 2 + s.fps) / (2L * s.fps);
}

long capture_frame_count(const CaptureSettings& s)
{
    long k = 0;
    while (capture_frame_time(s, k) < s.end) k++;
    return k;
}

bool capture_render_music(int start_ms, long frames, short* out, bool silent)
{
    std::memset(out, 0, sizeof(short) * 2 * (size_t)frames);
    if (silent) return true;
    std::string why;
    openmpt_module* mod = music_load(why);
    if (!mod) {
        std::fprintf(stderr, "quenvale: %s: %s; a capture needs its music\n", music_name().c_str(), why.c_str());
        return false;
    }
    openmpt_module_ctl_set_integer(mod, "dither", 0);   // the default dither is random: captures would differ
    music_seek(mod, start_ms, CAPTURE_RATE);
    long done = 0;
    while (done < frames) {
        size_t chunk = (size_t)std::min(frames - done, 4096L);
        size_t got = openmpt_module_read_interleaved_stereo(mod, CAPTURE_RATE, chunk, out + 2 * done);
        if (got == 0) break;   // the module ended: the rest stays silent
        done += (long)got;
    }
    openmpt_module_destroy(mod);
    return true;
}

// Writes 16-bit stereo samples as a WAV file.
static bool write_wav(const std::string& path, const short* samples, long frames, std::string& error)
{
    std::string temp = output_temp(path);
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    auto u32 = [&](unsigned v) { unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16), (unsigned char)(v >> 24)}; std::fwrite(b, 1, 4, f); };
    auto u16 = [&](unsigned v) { unsigned char b[2] = {(unsigned char)v, (unsigned char)(v >> 8)}; std::fwrite(b, 1, 2, f); };
    unsigned data_bytes = (unsigned)(frames * 4);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + data_bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);                   // PCM
    u16(2);                   // stereo
    u32(CAPTURE_RATE);
    u32(CAPTURE_RATE * 4);    // bytes per second
    u16(4);                   // bytes per sample frame
    u16(16);                  // bits
    std::fwrite("data", 1, 4, f);
    u32(data_bytes);
    std::fwrite(samples, 4, (size_t)frames, f);   // little-endian host
    bool ok = !std::ferror(f);
    int why = errno;
    if (std::fclose(f) != 0) {
        ok = false;
        why = errno;
    }
    if (!ok) {
        error = std::strerror(why);
        std::remove(temp.c_str());
        return false;
    }
    return output_commit(temp, path, error);
}

// Progress on stderr: redrawn in place on a terminal, a line every few seconds otherwise.
class Progress {
public:
    explicit Progress(long total) : total_(total), tty_(isatty(2)), t0_(now()), last_(-1e9) {}

    void update(long done)
    {
        double t = now() - t0_;
        if (done < total_ && t - last_ < (tty_ ? 0.25 : 5.0)) return;
        last_ = t;
        double rate = t > 0 ? done / t : 0;
        double left = rate > 0 ? (total_ - done) / rate : 0;
        std::fprintf(stderr, "%scapturing: %3.0f%%  %ld/%ld frames  %.1f fps  %.0f s left%s",
                     tty_ ? "\r" : "", 100.0 * done / total_, done, total_, rate, left, tty_ ? "\033[K" : "\n");
        std::fflush(stderr);
    }

    void finish(long done)
    {
        double t = now() - t0_;
        std::fprintf(stderr, "%scaptured %ld frames in %.1f s (%.1f frames per second)\n", tty_ ? "\r\033[K" : "", done, t,
                     t > 0 ? done / t : 0.0);
    }

private:
    static double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
    long total_;
    bool tty_;
    double t0_, last_;
};

// An in-memory file for a child's standard error: read only when the child fails,
// never fills up, and needs no disk (the disk may be what is full).
static int memory_file(const char* name)
{
    return memfd_create(name, MFD_CLOEXEC);
}

// The last non-empty line written to a memory file, without our own "quenvale: ".
static std::string last_line(int fd)
{
    std::string text;
    char buf[4096];
    if (fd < 0 || lseek(fd, 0, SEEK_SET) != 0) return text;
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, (size_t)n);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    size_t nl = text.find_last_of("\r\n");
    if (nl != std::string::npos) text = text.substr(nl + 1);
    if (text.compare(0, 10, "quenvale: ") == 0) text = text.substr(10);
    return text;
}

// Starts `args` (args[0] found on PATH, or a path) with its standard input from
// `in`, its output to `out` and its errors to `err` (-1: ours). The child ends
// with this process: it gets SIGTERM when we are gone, however we went.
static pid_t spawn(std::vector<std::string> args, int in, int out, int err, const char* env = nullptr)
{
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);   // gone before the line above
    if (in >= 0) dup2(in, 0);
    if (out >= 0) dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    if (env) putenv((char*)env);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Waits for a child; its status, or 128 + the signal that ended it. A stop
// signal to us is passed on to it, so that a long join ends when asked.
static int wait_child(pid_t pid)
{
    int status = 0;
    bool passed_on = false;
    for (;;) {
        pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid) break;
        if (got < 0 && errno != EINTR) return 127;
        if (demo_stop_signal() && !passed_on) {
            kill(pid, SIGTERM);
            passed_on = true;
        }
        usleep(20000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// ffmpeg reading raw RGB frames on its standard input.
struct Encoder {
    pid_t pid = -1;
    int fd = -1;    // its standard input
    int err = -1;   // its standard error (a memory file)
};

// The encoder settings every video and every part shares, so parts join without
// encoding again. Preset veryfast at CRF 15 keeps a decoded frame at least as close
// to the drawn one as medium at CRF 18 does, for well under half the encoder's time
// (which at medium is as much as the drawing), at files about 40% larger.
static void video_codec(std::vector<std::string>& args)
{
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "15", "-pix_fmt", "yuv420p"});
}

// The audio codec, the chapters and the container for a finished video.
static void finish_args(const std::string& path, std::vector<std::string>& args, int chapters_input)
{
    bool mp4 = ends_with(path, ".mp4");
    std::string c = std::to_string(chapters_input);
    args.insert(args.end(), {"-map_metadata", c, "-map_chapters", c, "-c:a", mp4 ? "aac" : "flac"});
    if (mp4)
        args.insert(args.end(), {"-b:a", "192k", "-movflags", "+faststart", "-f", "mp4"});
    else
        args.insert(args.end(), {"-f", "matroska"});
}

// Starts ffmpeg reading raw frames on its standard input into `out`: with the
// music from `wav` and the chapters file, or (a chunk's part) the video alone.
static bool start_ffmpeg(const CaptureSettings& s, const std::string& wav, const std::string& chapters,
                         const std::string& out, Encoder& enc)
{
    std::string fps = std::to_string(s.fps);
    std::string size = std::to_string(OUTPUT_XRES) + "x" + std::to_string(OUTPUT_YRES);
    std::vector<std::string> args = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
        "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size, "-framerate", fps, "-i", "pipe:0",
    };
    if (wav.empty()) {
        video_codec(args);
        args.insert(args.end(), {"-an", "-f", ends_with(s.path, ".mp4") ? "mp4" : "matroska"});
    } else {
        args.insert(args.end(), {"-i", wav, "-i", chapters, "-map", "0:v", "-map", "1:a"});
        video_codec(args);
        finish_args(s.path, args, 2);
    }
    args.push_back(out);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    enc.err = memory_file("ffmpeg errors");
    enc.pid = spawn(args, fds[0], -1, enc.err);
    close(fds[0]);
    if (enc.pid < 0) {
        close(fds[1]);
        return false;
    }
    enc.fd = fds[1];
    return true;
}

static bool write_all(int fd, const unsigned char* p, size_t n)
{
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= (size_t)w;
    }
    return true;
}

// Exit status of the encoder once its input is closed (128 + signal if one ended
// it), and its last line of errors in `why`.
static int finish_ffmpeg(Encoder& enc, std::string& why)
{
    if (enc.fd >= 0) close(enc.fd);
    enc.fd = -1;
    int status = 0;
    while (waitpid(enc.pid, &status, 0) < 0 && errno == EINTR) {
    }
    why = last_line(enc.err);
    if (enc.err >= 0) close(enc.err);
    enc.err = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

long capture_chunk_first(const CaptureSettings& s, int k, int n)
{
    return capture_frame_count(s) * (k - 1) / n;
}

std::string capture_chapters(const CaptureSettings& s)
{
    // A scene's chapter runs from its start to the next chapter's.
    std::vector<std::pair<int, const char*>> starts;
    ActiveScene active[SCENE_COUNT];
    int n = timeline_at(s.start, active);
    int opening = -1;   // the scene drawn at the range's start that started last
    for (int i = 0; i < n; i++)
        if (opening < 0 || timeline[active[i].index].interval[0] >= timeline[opening].interval[0]) opening = active[i].index;
    for (const Scene& scene : timeline)
        if (scene.interval[0] > s.start && scene.interval[0] < s.end) starts.push_back({scene.interval[0] - s.start, scene.name});
    if (opening >= 0) starts.insert(starts.begin(), {0, timeline[opening].name});
    std::string text = ";FFMETADATA1\n";
    for (size_t i = 0; i < starts.size(); i++) {
        int end = i + 1 < starts.size() ? starts[i + 1].first : s.end - s.start;
        text += "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" + std::to_string(starts[i].first) + "\nEND=" + std::to_string(end) +
                "\ntitle=" + starts[i].second + "\n";
    }
    return text;
}

static bool write_text(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return (std::fclose(f) == 0) && ok;
}

// The range's music as WAV at `wav`; false with the reason printed.
static bool write_music(const CaptureSettings& s, const std::string& wav)
{
    long samples = capture_frame_sample(s, capture_frame_count(s));
    std::vector<short> audio((size_t)samples * 2);
    if (!capture_render_music(s.start, samples, audio.data(), s.silent)) return false;
    std::string error;
    if (!write_wav(wav, audio.data(), samples, error)) {
        std::fprintf(stderr, "quenvale: %s: %s\n", wav.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Where a worker reports each frame it finishes (one byte), or -1.
static int progress_fd()
{
    const char* fd = std::getenv("QUENVALE_PROGRESS_FD");
    return fd ? std::atoi(fd) : -1;
}

// Removes the files named; empty names are skipped.
static void remove_files(const std::vector<std::string>& files)
{
    for (const std::string& f : files)
        if (!f.empty()) std::remove(f.c_str());
}

static bool probe_part(const std::string& part, long& frames, std::string& rate, std::string& why);

// The file of frame k of a capture to a folder.
static std::string frame_name(const CaptureSettings& s, long k)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06ld.png", k);
    return s.path + name;
}

int capture_run(const CaptureSettings& s)
{
    bool folder = is_folder_output(s);
    bool part = s.chunk > 0;   // a chunk: its frames only, the music comes with the join
    long first = part ? capture_chunk_first(s, s.chunk, s.chunks) : 0;
    long frames = part ? capture_chunk_first(s, s.chunk + 1, s.chunks) : capture_frame_count(s);
    std::string error;

    std::string wav, chapters;
    if (!part) {
        wav = folder ? s.path + "music.wav" : beside(s.path, ".audio.wav");
        if (!write_music(s, wav)) return 1;
        if (!folder) chapters = beside(s.path, ".chapters.txt");
        if (!folder && !write_text(chapters, capture_chapters(s))) {
            std::fprintf(stderr, "quenvale: %s: cannot write\n", chapters.c_str());
            remove_files({wav, chapters});
            return 1;
        }
    }

    // The video is written under a temporary name and renamed only when complete.
    std::string partial = beside(s.path, ".partial");
    Encoder enc;
    if (!folder) {
        std::signal(SIGPIPE, SIG_IGN);   // a dead encoder shows up as a failed write
        if (!start_ffmpeg(s, wav, chapters, partial, enc)) {
            std::fprintf(stderr, "quenvale: cannot start ffmpeg: %s\n", std::strerror(errno));
            remove_files({wav, chapters});
            return 1;
        }
    }

    // A chunk starts where the whole capture would be at its first frame.
    if (first > 0)
        demo_seek_along(first, [&s](long k) { return capture_frame_time(s, k); });
    else if (s.start > 0)
        demo_seek(s.start);
    int report = progress_fd();
    Progress progress(frames - first);
    bool ok = true, encoder_stopped = false;
    long k = first;   // frames [first, k) are done: in the folder, or given to the encoder
    for (; k < frames && ok && !demo_stop_signal(); k++) {
        demo_frame(capture_frame_time(s, k));
        std::vector<unsigned char> rgb = read_frame_rgb(OUTPUT_XRES, OUTPUT_YRES);
        if (folder) {
            if (!write_png(frame_name(s, k).c_str(), OUTPUT_XRES, OUTPUT_YRES, rgb.data(), error)) {
                if (!demo_stop_signal()) std::fprintf(stderr, "\nquenvale: %s: %s\n", frame_name(s, k).c_str(), error.c_str());
                ok = false;
                break;
            }
        } else if (!write_all(enc.fd, rgb.data(), rgb.size())) {
            encoder_stopped = true;
            ok = false;
            break;
        }
        if (report >= 0) {
            // One byte a frame, naming the chunk, for capture_parallel to count.
            char chunk = (char)s.chunk;
            ok = write_all(report, (const unsigned char*)&chunk, 1);
        } else {
            progress.update(k + 1 - first);
        }
    }
    int stopped = demo_stop_signal();
    if (stopped) {
        std::fprintf(stderr, "\nquenvale: capture stopped after %ld of %ld frames\n", k - first, frames - first);
        ok = false;
    }

    if (!folder) {
        std::string why;
        int status = finish_ffmpeg(enc, why);
        if (!stopped && (encoder_stopped || (ok && status != 0))) {
            std::fprintf(stderr, "\nquenvale: ffmpeg failed after %ld of %ld frames (%s); nothing written to %s\n",
                         k - first, frames - first, why.empty() ? ("status " + std::to_string(status)).c_str() : why.c_str(),
                         s.path.c_str());
            ok = false;
        }
        // ffmpeg can end with status 0 on a full disk (Matroska does): the file
        // must hold every frame given to it.
        long got = 0;
        std::string rate;
        if (ok && (!probe_part(partial, got, rate, why) || got != frames - first)) {
            std::fprintf(stderr, "quenvale: ffmpeg wrote only %ld of %ld frames (%s); nothing written to %s\n", got,
                         frames - first, why.empty() ? "is the disk full?" : why.c_str(), s.path.c_str());
            ok = false;
        }
        remove_files({wav, chapters});
        if (ok && !output_commit(partial, s.path, error)) {
            std::fprintf(stderr, "quenvale: %s: %s\n", s.path.c_str(), error.c_str());
            ok = false;
        }
        if (!ok) std::remove(partial.c_str());
    } else if (!ok) {
        // Nothing of a failed capture stays in the folder: the frames this run
        // wrote and its music.
        for (long f = first; f < k; f++) std::remove(frame_name(s, f).c_str());
        remove_files({wav});
    }
    if (ok && report < 0) progress.finish(frames - first);
    if (stopped) return 128 + stopped;
    return ok ? 0 : 1;
}

// The video frames of a part file and their rate ("60/1"), as ffprobe counts
// them; false with the reason.
static bool probe_part(const std::string& part, long& frames, std::string& rate, std::string& why)
{
    int out = memory_file("ffprobe output"), err = memory_file("ffprobe errors");
    pid_t pid = spawn({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                       "stream=r_frame_rate,nb_read_packets", "-of", "default=noprint_wrappers=1", part},
                      -1, out, err);
    int status = pid > 0 ? wait_child(pid) : 127;
    std::string text;
    char buf[1024];
    lseek(out, 0, SEEK_SET);
    for (ssize_t n; (n = read(out, buf, sizeof buf)) > 0;) text.append(buf, (size_t)n);
    why = status == 127 ? "ffprobe could not be run" : last_line(err);
    close(out);
    close(err);
    size_t r = text.find("r_frame_rate="), n = text.find("nb_read_packets=");
    if (status != 0 || r == std::string::npos || n == std::string::npos) {
        if (why.empty()) why = "no video stream";
        return false;
    }
    rate = text.substr(r + 13, text.find('\n', r) - r - 13);
    frames = std::atol(text.c_str() + n + 16);
    return true;
}

// Whether the parts hold exactly the range's frames at its rate; else why not.
static bool parts_cover_range(const CaptureSettings& s, const std::vector<std::string>& parts, std::string& error)
{
    long expected = capture_frame_count(s), total = 0;
    std::string fps = std::to_string(s.fps) + "/1";
    for (const std::string& p : parts) {
        long frames = 0;
        std::string rate, why;
        if (!probe_part(p, frames, rate, why)) {
            error = p + ": not a video part (" + why + ")";
            return false;
        }
        if (rate != fps) {
            error = p + ": " + rate + " frames per second, not the --fps " + std::to_string(s.fps) + " of the join";
            return false;
        }
        total += frames;
    }
    if (total != expected) {
        error = "the parts hold " + std::to_string(total) + " frames, but " + std::to_string(s.start) + " to " +
                std::to_string(s.end) + " ms at " + std::to_string(s.fps) + " fps is " + std::to_string(expected) +
                " (give the join the capture's --start, --end and --fps)";
        return false;
    }
    return true;
}

int capture_join(const CaptureSettings& s, const std::vector<std::string>& parts)
{
    // A folder's join is its music alone (the web page's build renders its music so).
    if (is_folder_output(s)) return write_music(s, s.path + "music.wav") ? 0 : 1;
    std::string error;
    if (!parts_cover_range(s, parts, error)) {
        std::fprintf(stderr, "quenvale: %s; nothing written to %s\n", error.c_str(), s.path.c_str());
        return demo_stop_signal() ? 128 + demo_stop_signal() : 1;
    }
    std::string wav = beside(s.path, ".audio.wav"), chapters = beside(s.path, ".chapters.txt");
    std::string list = beside(s.path, ".parts.txt"), partial = beside(s.path, ".partial");
    std::string text;
    for (const std::string& p : parts) {
        std::string quoted;   // the concat list's quoting: ' ends a string, \' is a quote
        for (char c : p) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        text += "file '" + quoted + "'\n";
    }
    bool ok = write_music(s, wav);
    if (ok && (!write_text(list, text) || !write_text(chapters, capture_chapters(s)))) {
        std::fprintf(stderr, "quenvale: cannot write beside %s: %s\n", s.path.c_str(), std::strerror(errno));
        ok = false;
    }
    if (ok) {
        std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                         "-f", "concat", "-safe", "0", "-i", list, "-i", wav, "-i", chapters,
                                         "-map", "0:v", "-map", "1:a", "-c:v", "copy"};
        finish_args(s.path, args, 2);
        args.push_back(partial);
        int err = memory_file("ffmpeg errors");
        pid_t pid = spawn(args, -1, -1, err);
        int status = pid > 0 ? wait_child(pid) : 127;
        ok = status == 0;
        if (!ok && !demo_stop_signal())
            std::fprintf(stderr, "quenvale: ffmpeg could not join the parts (%s); nothing written to %s\n",
                         last_line(err).empty() ? ("status " + std::to_string(status)).c_str() : last_line(err).c_str(),
                         s.path.c_str());
        close(err);
    }
    long got = 0;
    std::string rate, why;
    if (ok && (!probe_part(partial, got, rate, why) || got != capture_frame_count(s))) {
        std::fprintf(stderr, "quenvale: ffmpeg joined only %ld of %ld frames (%s); nothing written to %s\n", got,
                     capture_frame_count(s), why.empty() ? "is the disk full?" : why.c_str(), s.path.c_str());
        ok = false;
    }
    if (demo_stop_signal()) {
        std::fprintf(stderr, "quenvale: join stopped; nothing written to %s\n", s.path.c_str());
        ok = false;
    }
    if (ok && !output_commit(partial, s.path, error)) {
        std::fprintf(stderr, "quenvale: %s: %s\n", s.path.c_str(), error.c_str());
        ok = false;
    }
    remove_files({wav, chapters, list, partial});
    if (demo_stop_signal()) return 128 + demo_stop_signal();
    return ok ? 0 : 1;
}

// The part file of chunk k of a video capture, beside it.
static std::string part_name(const CaptureSettings& s, int k)
{
    std::string ext = s.path.substr(s.path.size() - 4);
    return beside(s.path, (".part" + std::to_string(k) + ext).c_str());
}

int capture_parallel(const CaptureSettings& s, int jobs, const std::vector<std::string>& worker_args)
{
    bool folder = is_folder_output(s);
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
        pid_t pid = spawn(args, -1, -1, err, report_env.c_str());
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
            if (workers[i] <= 0 || waitpid(workers[i], &status, n == 0 ? 0 : WNOHANG) <= 0) continue;
            workers[i] = -1;
            running--;
            if (!failed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
                failed = (int)i + 1;
                failed_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
                std::remove(frame_name(s, f).c_str());
                std::remove(output_temp(frame_name(s, f)).c_str());
            }
        }
    }
    if (ok) progress.finish(total);
    if (demo_stop_signal()) return 128 + demo_stop_signal();
    return ok ? 0 : 1;
}
