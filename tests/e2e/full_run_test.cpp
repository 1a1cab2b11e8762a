// The whole run as a user starts it: from data/ with music.xm, under the display
// server, with SDL's disk audio driver writing the sound in real time.
#include "e2e/disk_audio.h"
#include "support/music_render.h"
#include "support/process.h"
#include "support/trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const double RATE = 44100;

// Normalised correlation of `frames` stereo frames of a from frame ia and b from
// frame ib, best over shifts of a by up to `reach` frames either way; -2 when a
// range runs off the end. `shift`, when given, gets the best shift (a's frame
// minus ia).
double correlation(const std::vector<int16_t>& a, size_t ia, const std::vector<int16_t>& b, size_t ib, size_t frames,
                   size_t reach, long* shift = nullptr)
{
    double best = -2;
    for (size_t s = 0; s <= 2 * reach; s++) {
        if (ia + s < reach || (ia + s - reach + frames) * 2 > a.size() || (ib + frames) * 2 > b.size()) continue;
        const int16_t* x = &a[2 * (ia + s - reach)];
        const int16_t* y = &b[2 * ib];
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = 0; i < 2 * frames; i++) xy += (double)x[i] * y[i], xx += (double)x[i] * x[i], yy += (double)y[i] * y[i];
        if (xx > 0 && yy > 0 && xy / std::sqrt(xx * yy) > best) {
            best = xy / std::sqrt(xx * yy);
            if (shift) *shift = (long)s - (long)reach;
        }
    }
    return best;
}

TEST(FullRun, PlaysFiveMinutesWithTheWholeModuleAndEndsOnItsOwn)
{
    ScratchDir dir;
    std::string audio = dir.file("audio.raw"), trace = dir.file("trace.txt");
    std::vector<std::string> env = trace_env(trace);
    env.push_back("SDL_AUDIODRIVER=disk");
    env.push_back("SDL_DISKAUDIOFILE=" + audio);
    // The disk driver sleeps this long after writing each 1024-frame (23.2 ms) buffer,
    // on top of decoding it: at 23 ms a loaded machine wrote only 241 s of music in
    // the 300 s run. 12 ms keeps the writer at or ahead of real time.
    env.push_back("SDL_DISKAUDIODELAY=12");
    Child c = start_program({QUENVALE_EXE}, env, std::string(QUENVALE_SOURCE_DIR) + "/data");
    RunResult r = wait_program(c, 420);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    // Frames: from the first to the last the demo clock ran its 300 s, with no stall.
    std::vector<TraceEvent> t = read_trace(trace);
    std::vector<long long> swaps;
    for (const TraceEvent& e : t)
        if (e.what == "swap") swaps.push_back(e.ns);
    ASSERT_GT(swaps.size(), 300u);
    double span = (swaps.back() - swaps.front()) / 1e9;
    double longest = 0;
    for (size_t i = 1; i < swaps.size(); i++) longest = std::max(longest, (swaps[i] - swaps[i - 1]) / 1e9);
    EXPECT_GT(span, 299.5);
    EXPECT_LT(span, 301.0);
    EXPECT_LT(longest, 5.0) << "a frame took " << longest << " s";
    RecordProperty("frames", (int)swaps.size());
    std::printf("full run: %zu frames in %.2f s (%.1f per second, longest %.0f ms), status %d, %.1f s wall\n",
                swaps.size(), span, swaps.size() / span, longest * 1000, r.status, r.seconds);

    // The device was opened once and released by the program after the last frame.
    EXPECT_EQ(count_events(t, "audio_open"), 1);
    ASSERT_EQ(count_events(t, "audio_close"), 1);
    for (const TraceEvent& e : t) {
        if (e.what == "audio_close") {
            EXPECT_GT(e.ns, swaps.back());
        }
    }

    // The sound: the module from its first note to its end, in step.
    LoadedModule module(read_bytes(music_path()));
    ASSERT_NE(module.mod, nullptr);
    openmpt_module_ctl_set_integer(module.mod, "dither", 0);
    std::vector<int16_t> want = render_s16(module.mod, 0, -1);
    std::vector<int16_t> got = read_pcm(audio);
    size_t w0 = leading_silence(want), g0 = leading_silence(got);
    size_t module_frames = want.size() / 2;
    ASSERT_GT(got.size() / 2, g0);
    double written = (got.size() / 2 - g0 + w0) / RATE;
    std::printf("full run: module %.2f s, written from the first note %.2f s\n", module_frames / RATE, written);
    EXPECT_GE(written, module_frames / RATE - 0.05) << "the music stopped before the module's end";
    // The first sound above the threshold only places the streams roughly: the
    // opening fades in, and the device's dithered samples cross it some frames
    // apart from the reference's. The exact offset comes from the big bang (20 s),
    // where the music is dense, searched 0.1 s either way.
    long shift = 0;
    const size_t dense = (size_t)(20 * RATE);
    ASSERT_GT(correlation(got, g0 + dense - w0, want, dense, (size_t)(RATE / 2), (size_t)(RATE / 10), &shift), 0.98);
    const size_t g = (size_t)((long)g0 + shift);
    for (double at : {1.0, 30.0, 75.0, 120.0, 165.0, 210.0, 255.0, module_frames / RATE - 2.5}) {
        size_t iw = (size_t)(at * RATE);
        double c1 = correlation(got, g + iw - w0, want, iw, (size_t)RATE, 32);
        EXPECT_GT(c1, 0.98) << "at " << at << " s of the module";
    }
    // Played once: silence after the module's end, whatever the device wrote next.
    double tail = 0;
    size_t end = g + module_frames - w0;
    for (size_t i = 2 * end; i < got.size(); i++) tail = std::max(tail, (double)std::abs(got[i]));
    EXPECT_LT(tail, 4) << "sound after the module's end";
}

}  // namespace
