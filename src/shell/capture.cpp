// capture.cpp: offline rendering to PNG frames or, through ffmpeg, to a video file.
#include "shell/capture.h"

#include "demo/demo.h"
#include "shell/screenshot.h"
#include "shell/sound.h"
#include "shell/stop.h"

#include <GL/gl.h>
#include <libopenmpt/libopenmpt.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

// The folder a file path lives in ("." for a bare name).
static std::string folder_of(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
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

bool capture_check(const CaptureSettings& s, std::string& error)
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
    std::string dir = folder ? s.path : folder_of(s.path);
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = dir + ": no such folder";
        return false;
    }
    if (access(dir.c_str(), W_OK) != 0) {
        error = dir + ": cannot write into this folder";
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

void capture_render_music(int start_ms, long frames, short* out)
{
    std::memset(out, 0, sizeof(short) * 2 * (size_t)frames);
    std::string why;
    openmpt_module* mod = music_load(why);
    if (!mod) {
        std::fprintf(stderr, "quenvale: %s: %s; capturing without music\n", MUSIC_FILE, why.c_str());
        return;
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
}

// Writes 16-bit stereo samples as a WAV file.
static bool write_wav(const std::string& path, const short* samples, long frames, std::string& error)
{
    FILE* f = std::fopen(path.c_str(), "wb");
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
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) error = "cannot write";
    return ok;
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

// ffmpeg reading raw RGB frames on its standard input.
struct Encoder {
    pid_t pid = -1;
    int fd = -1;
};

static bool start_ffmpeg(const CaptureSettings& s, const std::string& wav, const std::string& out, Encoder& enc)
{
    bool mp4 = ends_with(s.path, ".mp4");
    std::string fps = std::to_string(s.fps);
    std::string size = std::to_string(OUTPUT_XRES) + "x" + std::to_string(OUTPUT_YRES);
    std::vector<std::string> args = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
        "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size, "-framerate", fps, "-i", "pipe:0",
        "-i", wav,
        "-map", "0:v", "-map", "1:a",
        "-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p",
        "-c:a", mp4 ? "aac" : "flac",
    };
    if (mp4) {
        args.insert(args.end(), {"-b:a", "192k", "-movflags", "+faststart", "-f", "mp4"});
    } else {
        args.insert(args.end(), {"-f", "matroska"});
    }
    args.push_back(out);

    int fds[2];
    if (pipe(fds) != 0) return false;
    enc.pid = fork();
    if (enc.pid < 0) return false;
    if (enc.pid == 0) {
        dup2(fds[0], 0);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        execvp("ffmpeg", argv.data());
        _exit(127);
    }
    close(fds[0]);
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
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

// Exit status of the encoder once its input is closed; -1 if it died of a signal.
static int finish_ffmpeg(Encoder& enc)
{
    if (enc.fd >= 0) close(enc.fd);
    enc.fd = -1;
    int status = 0;
    while (waitpid(enc.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int capture_run(const CaptureSettings& s)
{
    long frames = capture_frame_count(s);
    long samples = capture_frame_sample(s, frames);
    std::vector<short> audio((size_t)samples * 2);
    capture_render_music(s.start, samples, audio.data());

    bool folder = is_folder_output(s);
    std::string error;
    std::string wav = folder ? s.path + "music.wav" : s.path + ".audio.wav";
    if (!write_wav(wav, audio.data(), samples, error)) {
        std::fprintf(stderr, "quenvale: %s: %s\n", wav.c_str(), error.c_str());
        return 1;
    }

    // The video is written under a temporary name and renamed only when complete.
    std::string partial = folder_of(s.path) + "/." + s.path.substr(s.path.find_last_of('/') + 1) + ".partial";
    Encoder enc;
    if (!folder) {
        std::signal(SIGPIPE, SIG_IGN);   // a dead encoder shows up as a failed write
        if (!start_ffmpeg(s, wav, partial, enc)) {
            std::fprintf(stderr, "quenvale: cannot start ffmpeg: %s\n", std::strerror(errno));
            std::remove(wav.c_str());
            return 1;
        }
    }

    if (s.start > 0) demo_seek(s.start);
    Progress progress(frames);
    bool ok = true;
    for (long k = 0; k < frames && ok; k++) {
        if (demo_stop_signal()) {
            std::fprintf(stderr, "\nquenvale: capture stopped after %ld of %ld frames\n", k, frames);
            ok = false;
            break;
        }
        demo_frame(capture_frame_time(s, k));
        std::vector<unsigned char> rgb = read_frame_rgb(OUTPUT_XRES, OUTPUT_YRES);
        if (folder) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%06ld.png", k);
            if (!write_png((s.path + name).c_str(), OUTPUT_XRES, OUTPUT_YRES, rgb.data(), error)) {
                std::fprintf(stderr, "\nquenvale: %s%s: %s\n", s.path.c_str(), name, error.c_str());
                ok = false;
            }
        } else if (!write_all(enc.fd, rgb.data(), rgb.size())) {
            std::fprintf(stderr, "\nquenvale: ffmpeg stopped after %ld of %ld frames; nothing written to %s\n", k, frames,
                         s.path.c_str());
            ok = false;
        }
        progress.update(k + 1);
    }

    if (!folder) {
        int status = finish_ffmpeg(enc);
        if (ok && status != 0) {
            std::fprintf(stderr, "quenvale: ffmpeg failed (status %d); nothing written to %s\n", status, s.path.c_str());
            ok = false;
        }
        std::remove(wav.c_str());
        if (ok && std::rename(partial.c_str(), s.path.c_str()) != 0) {
            std::fprintf(stderr, "quenvale: %s: %s\n", s.path.c_str(), std::strerror(errno));
            ok = false;
        }
        if (!ok) std::remove(partial.c_str());
    }
    if (ok) progress.finish(frames);
    if (demo_stop_signal()) return 128 + demo_stop_signal();
    return ok ? 0 : 1;
}
