// capture.cpp: a capture in this process, to PNG frames or through ffmpeg to a video:
// the checks before drawing, the frame grid, the chapters, the frames, the join.
#include "shell/capture.h"

#include "demo/demo.h"
#include "gl/renderer.h"
#include "shell/ffmpeg.h"
#include "shell/output_file.h"
#include "shell/process.h"
#include "shell/progress.h"
#include "shell/screenshot.h"
#include "shell/sound.h"
#include "shell/stop.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

static bool ends_with(const std::string& s, const char* suffix)
{
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool capture_to_folder(const CaptureSettings& s)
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

void capture_unmake_folders(const CaptureSettings& s)
{
    for (auto f = s.made.rbegin(); f != s.made.rend(); ++f) rmdir(f->c_str());   // fails on a folder not empty
}

bool capture_check(CaptureSettings& s, std::string& error)
{
    bool folder = capture_to_folder(s);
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
        if (!music_check(why)) {
            error = music_name() + ": " + why + "; a capture needs its music (--no-music gives a silent track)";
            return false;
        }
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
    std::string error;
    if (!s.silent && !music_render(s.start, CAPTURE_RATE, samples, audio.data(), error)) {
        std::fprintf(stderr, "quenvale: %s: %s; a capture needs its music\n", music_name().c_str(), error.c_str());
        return false;
    }
    if (!write_wav(wav, audio.data(), samples, CAPTURE_RATE, error)) {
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

// w RGBA pixels as RGB: four at a time where the processor shuffles bytes
// (SSSE3). A store of sixteen bytes then reaches four past its twelve, into
// pixels the next store or the last ones write: never past the row.
#if defined(__x86_64__)
__attribute__((target("ssse3"))) static void rgba_to_rgb_ssse3(const unsigned char* in, unsigned char* out, int w, int& x)
{
    const __m128i pick = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128);
    for (; x + 6 <= w; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * x)), pick));
}
#endif

static void rgba_to_rgb(const unsigned char* in, unsigned char* out, int w)
{
    int x = 0;
#if defined(__x86_64__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) rgba_to_rgb_ssse3(in, out, w, x);
#endif
    for (; x < w; x++) {
        out[3 * x] = in[4 * x];
        out[3 * x + 1] = in[4 * x + 1];
        out[3 * x + 2] = in[4 * x + 2];
    }
}

// A frame of the CPU renderer's, handed over by its drawing threads as RGB
// rows, top first, as read_frame_rgb() reads them.
class AheadFrame {
public:
    // Ends the frame drawn now; its rows come into this one.
    void end(int width, int height)
    {
        width_ = width;
        height_ = height;
        // Black where the picture does not reach; the rest is written every frame.
        if (rgb_.size() != (size_t)width * height * 3) rgb_.assign((size_t)width * height * 3, 0);
        ticket_ = gl::cpu_frame_end(&AheadFrame::take_rows, this);
    }
    // The frame's rows, once handed over.
    const unsigned char* wait()
    {
        gl::cpu_frame_wait(ticket_);
        return rgb_.data();
    }

private:
    static void take_rows(void* self, const unsigned char* picture, int width, int height, int y0, int y1)
    {
        (void)height;
        AheadFrame& f = *static_cast<AheadFrame*>(self);
        const int w = std::min(width, f.width_);
        for (int y = y0; y < y1 && y < f.height_; y++)
            rgba_to_rgb(picture + (size_t)y * width * 4, &f.rgb_[(size_t)(f.height_ - 1 - y) * f.width_ * 3], w);
    }

    std::vector<unsigned char> rgb_;
    int width_ = 0, height_ = 0;
    unsigned long ticket_ = 0;
};

// BT.601 in the video range (Y 16-235, U and V 16-240), as ffmpeg converts RGB
// by default; coefficients in 1/65536. A chroma sample is the mean of its 2×2
// pixels: sums of four, so the chroma's coefficients carry the mean's 1/4.
static inline unsigned char luma(int r, int g, int b)
{
    return (unsigned char)((16829 * r + 33039 * g + 6416 * b + (16 << 16) + 32768) >> 16);
}
static inline unsigned char chroma_u(int r4, int g4, int b4)
{
    return (unsigned char)((-9714 * r4 - 19070 * g4 + 28784 * b4 + (128 << 18) + (1 << 17)) >> 18);
}
static inline unsigned char chroma_v(int r4, int g4, int b4)
{
    return (unsigned char)((28784 * r4 - 24103 * g4 - 4681 * b4 + (128 << 18) + (1 << 17)) >> 18);
}

// Luma of row pixels [x, width), and chroma samples [i, width / 2) of the row
// pair a, b: where the eight-at-a-time path leaves off.
static void luma_from(const unsigned char* in, int x, int width, unsigned char* out)
{
    for (; x < width; x++) out[x] = luma(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
}
static void chroma_from(const unsigned char* a, const unsigned char* b, int i, int w2, unsigned char* u, unsigned char* v)
{
    for (; i < w2; i++) {
        const unsigned char *p = a + 6 * i, *q = b + 6 * i;
        const int r = p[0] + p[3] + q[0] + q[3], g = p[1] + p[4] + q[1] + q[4], bl = p[2] + p[5] + q[2] + q[5];
        u[i] = chroma_u(r, g, bl);
        v[i] = chroma_v(r, g, bl);
    }
}

void capture_yuv420_plain(const unsigned char* rgb, int width, int height, unsigned char* yuv)
{
    const int w2 = width / 2, h2 = height / 2;
    unsigned char* up = yuv + (size_t)width * height;
    unsigned char* vp = up + (size_t)w2 * h2;
    for (int y = 0; y < height; y++) luma_from(rgb + (size_t)y * width * 3, 0, width, yuv + (size_t)y * width);
    for (int j = 0; j < h2; j++) {
        const unsigned char* a = rgb + (size_t)(2 * j) * width * 3;
        chroma_from(a, a + (size_t)width * 3, 0, w2, up + (size_t)j * w2, vp + (size_t)j * w2);
    }
}

#if defined(__x86_64__)
#define QV_AVX2 __attribute__((target("avx2")))

// Eight RGB pixels from p (a read of 32 bytes) as 32-bit r, g, b: each 128-bit
// half takes the twelve bytes of its four pixels, and a shuffle spreads them.
QV_AVX2 static inline void rgb8(const unsigned char* p, __m256i& r, __m256i& g, __m256i& b)
{
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    v = _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6));
    const char z = -128;
    r = _mm256_shuffle_epi8(v, _mm256_setr_epi8(0, z, z, z, 3, z, z, z, 6, z, z, z, 9, z, z, z,
                                                0, z, z, z, 3, z, z, z, 6, z, z, z, 9, z, z, z));
    g = _mm256_shuffle_epi8(v, _mm256_setr_epi8(1, z, z, z, 4, z, z, z, 7, z, z, z, 10, z, z, z,
                                                1, z, z, z, 4, z, z, z, 7, z, z, z, 10, z, z, z));
    b = _mm256_shuffle_epi8(v, _mm256_setr_epi8(2, z, z, z, 5, z, z, z, 8, z, z, z, 11, z, z, z,
                                                2, z, z, z, 5, z, z, z, 8, z, z, z, 11, z, z, z));
}

QV_AVX2 static inline __m256i mul(__m256i a, int k) { return _mm256_mullo_epi32(a, _mm256_set1_epi32(k)); }

// The sums of neighbouring values of p, then of q, in order.
QV_AVX2 static inline __m256i pairs(__m256i p, __m256i q)
{
    return _mm256_permute4x64_epi64(_mm256_hadd_epi32(p, q), 0xd8);
}

// Eight 32-bit values of 0..255 as eight bytes.
QV_AVX2 static inline void store8(unsigned char* out, __m256i v)
{
    __m256i p = _mm256_packus_epi32(v, v);
    p = _mm256_packus_epi16(p, p);
    const uint32_t lo = (uint32_t)_mm_cvtsi128_si32(_mm256_castsi256_si128(p));
    const uint32_t hi = (uint32_t)_mm_cvtsi128_si32(_mm256_extracti128_si256(p, 1));
    std::memcpy(out, &lo, 4);
    std::memcpy(out + 4, &hi, 4);
}

// The same sums as the plain path, eight pixels or chroma samples at a time;
// a read never passes the frame's end.
QV_AVX2 static void yuv420_avx2(const unsigned char* rgb, int width, int height, unsigned char* yuv)
{
    const int w2 = width / 2, h2 = height / 2;
    unsigned char* up = yuv + (size_t)width * height;
    unsigned char* vp = up + (size_t)w2 * h2;
    const unsigned char* end = rgb + (size_t)width * height * 3;
    for (int y = 0; y < height; y++) {
        const unsigned char* in = rgb + (size_t)y * width * 3;
        unsigned char* out = yuv + (size_t)y * width;
        int x = 0;
        for (; x + 8 <= width && in + 3 * x + 32 <= end; x += 8) {
            __m256i r, g, b;
            rgb8(in + 3 * x, r, g, b);
            const __m256i s = _mm256_add_epi32(_mm256_add_epi32(mul(r, 16829), mul(g, 33039)),
                                               _mm256_add_epi32(mul(b, 6416), _mm256_set1_epi32((16 << 16) + 32768)));
            store8(out + x, _mm256_srai_epi32(s, 16));
        }
        luma_from(in, x, width, out);
    }
    const __m256i half = _mm256_set1_epi32((128 << 18) + (1 << 17));
    for (int j = 0; j < h2; j++) {
        const unsigned char* a = rgb + (size_t)(2 * j) * width * 3;
        const unsigned char* b = a + (size_t)width * 3;
        int i = 0;
        for (; i + 8 <= w2 && b + 6 * i + 56 <= end; i += 8) {   // sixteen pixels of each row
            __m256i r0, g0, b0, r1, g1, b1, r2, g2, b2, r3, g3, b3;
            rgb8(a + 6 * i, r0, g0, b0);
            rgb8(a + 6 * i + 24, r1, g1, b1);
            rgb8(b + 6 * i, r2, g2, b2);
            rgb8(b + 6 * i + 24, r3, g3, b3);
            const __m256i r = _mm256_add_epi32(pairs(r0, r1), pairs(r2, r3));
            const __m256i g = _mm256_add_epi32(pairs(g0, g1), pairs(g2, g3));
            const __m256i bl = _mm256_add_epi32(pairs(b0, b1), pairs(b2, b3));
            const __m256i u = _mm256_add_epi32(_mm256_add_epi32(mul(r, -9714), mul(g, -19070)), _mm256_add_epi32(mul(bl, 28784), half));
            const __m256i v = _mm256_add_epi32(_mm256_add_epi32(mul(r, 28784), mul(g, -24103)), _mm256_add_epi32(mul(bl, -4681), half));
            store8(up + (size_t)j * w2 + i, _mm256_srai_epi32(u, 18));
            store8(vp + (size_t)j * w2 + i, _mm256_srai_epi32(v, 18));
        }
        chroma_from(a, b, i, w2, up + (size_t)j * w2, vp + (size_t)j * w2);
    }
}
#endif

void capture_yuv420(const unsigned char* rgb, int width, int height, unsigned char* yuv)
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        yuv420_avx2(rgb, width, height, yuv);
        return;
    }
#endif
    capture_yuv420_plain(rgb, width, height, yuv);
}

std::string capture_frame_name(const CaptureSettings& s, long k)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06ld.png", k);
    return s.path + name;
}

int capture_run(const CaptureSettings& s)
{
    bool folder = capture_to_folder(s);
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
    int report = progress_fd();
    if (!folder) {
        std::signal(SIGPIPE, SIG_IGN);   // a dead encoder shows up as a failed write
        // A worker of a capture here shares the cores with the others, each drawing
        // and encoding its own chunk: an encoder's threads beyond its share only
        // cost their switching.
        int threads = report >= 0 ? (int)std::max(1L, sysconf(_SC_NPROCESSORS_ONLN) / std::max(1, s.chunks)) : 0;
        if (!encoder_start(s.path, s.fps, OUTPUT_XRES, OUTPUT_YRES, wav, chapters, partial, threads, enc)) {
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
    Progress progress(frames - first);
    bool ok = true, encoder_stopped = false;
    // With the CPU renderer, frame k + 1 is worked out while the drawing threads
    // finish frame k and hand its rows over.
    const bool ahead = gl::using_cpu();
    AheadFrame drawn[2];
    auto draw_ahead = [&](long f) {
        demo_frame(capture_frame_time(s, f));
        drawn[f % 2].end(OUTPUT_XRES, OUTPUT_YRES);
    };
    if (ahead && first < frames) draw_ahead(first);
    std::vector<unsigned char> yuv(folder ? 0 : (size_t)OUTPUT_XRES * OUTPUT_YRES * 3 / 2);   // what the encoder reads
    long k = first;   // frames [first, k) are done: in the folder, or given to the encoder
    for (; k < frames && ok && !demo_stop_signal(); k++) {
        std::vector<unsigned char> read;
        const unsigned char* rgb;
        if (ahead) {
            if (k + 1 < frames) draw_ahead(k + 1);
            rgb = drawn[k % 2].wait();
        } else {
            demo_frame(capture_frame_time(s, k));
            read = read_frame_rgb(OUTPUT_XRES, OUTPUT_YRES);
            rgb = read.data();
        }
        if (folder) {
            if (!write_png(capture_frame_name(s, k).c_str(), OUTPUT_XRES, OUTPUT_YRES, rgb, error)) {
                if (!demo_stop_signal()) std::fprintf(stderr, "\nquenvale: %s: %s\n", capture_frame_name(s, k).c_str(), error.c_str());
                ok = false;
                break;
            }
        } else {
            capture_yuv420(rgb, OUTPUT_XRES, OUTPUT_YRES, yuv.data());
            if (!write_all(enc.fd, yuv.data(), yuv.size())) {
                encoder_stopped = true;
                ok = false;
                break;
            }
        }
        if (report >= 0) {
            // One byte a frame, naming the chunk, for capture_parallel to count.
            char chunk = (char)s.chunk;
            ok = write_all(report, (const unsigned char*)&chunk, 1);
        } else {
            progress.update(k + 1 - first);
        }
    }
    for (AheadFrame& f : drawn) f.wait();   // none is still being handed over
    int stopped = demo_stop_signal();
    if (stopped) {
        std::fprintf(stderr, "\nquenvale: capture stopped after %ld of %ld frames\n", k - first, frames - first);
        ok = false;
    }

    if (!folder) {
        std::string why;
        int status = encoder_finish(enc, why);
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
        if (ok && (!video_frames(partial, got, rate, why) || got != frames - first)) {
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
        for (long f = first; f < k; f++) std::remove(capture_frame_name(s, f).c_str());
        remove_files({wav});
    }
    if (ok && report < 0) progress.finish(frames - first);
    if (stopped) return 128 + stopped;
    return ok ? 0 : 1;
}

// Whether the parts hold exactly the range's frames at its rate; else why not.
static bool parts_cover_range(const CaptureSettings& s, const std::vector<std::string>& parts, std::string& error)
{
    long expected = capture_frame_count(s), total = 0;
    std::string fps = std::to_string(s.fps) + "/1";
    for (const std::string& p : parts) {
        long frames = 0;
        std::string rate, why;
        if (!video_frames(p, frames, rate, why)) {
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

int capture_join(const CaptureSettings& s, const std::vector<std::string>& parts, const std::string& audio)
{
    // A folder's join is its music alone (the web page's build renders its music so).
    if (capture_to_folder(s)) return write_music(s, s.path + "music.wav") ? 0 : 1;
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
    bool ok = !audio.empty() || write_music(s, wav);
    if (ok && (!write_text(list, text) || !write_text(chapters, capture_chapters(s)))) {
        std::fprintf(stderr, "quenvale: cannot write beside %s: %s\n", s.path.c_str(), std::strerror(errno));
        ok = false;
    }
    if (ok) {
        std::string why;
        int status = encoder_concat(s.path, list, audio.empty() ? wav : audio, !audio.empty(), chapters, partial, why);
        ok = status == 0;
        if (!ok && !demo_stop_signal())
            std::fprintf(stderr, "quenvale: ffmpeg could not join the parts (%s); nothing written to %s\n",
                         why.empty() ? ("status " + std::to_string(status)).c_str() : why.c_str(), s.path.c_str());
    }
    long got = 0;
    std::string rate, why;
    if (ok && (!video_frames(partial, got, rate, why) || got != capture_frame_count(s))) {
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

