// The soundtrack's dynamics: the loudness meter on signals whose figures EBU
// publishes, then the committed module, rendered as the demo plays it, against
// the dynamic plan of tools/music/plan.h.
#include "demo/demo.h"
#include "support/music_render.h"
#include "plan.h"
#include "score.h"
#include "soundcheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

const double PI = 3.141592653589793;

// Stereo sine pieces, each `seconds` long at `dbfs` peak (-inf: silence).
struct Piece {
    double seconds, dbfs, hz, phase;
};
std::vector<float> sines(const std::vector<Piece>& pieces, double rate)
{
    std::vector<float> out;
    for (const Piece& p : pieces) {
        double a = std::isfinite(p.dbfs) ? std::pow(10.0, p.dbfs / 20.0) : 0.0;
        for (long i = 0; i < std::lround(p.seconds * rate); i++) {
            float v = (float)(a * std::sin(2 * PI * p.hz * i / rate + p.phase));
            out.push_back(v), out.push_back(v);
        }
    }
    return out;
}

// EBU Tech 3341 and 3342 cases and a true-peak case, at both rates the demo uses.
TEST(MusicLoudness, MeterGivesThePublishedFigures)
{
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        double integrated, range, true_peak;   // NAN: not checked
    };
    const Case cases[] = {
        {"1 kHz at -23 dBFS", {{20, -23, 1000, 0}}, -23.0, NAN, -23.0},
        {"1 kHz at -23 dBFS, then silence the gate drops", {{10, -23, 1000, 0}, {10, -INFINITY, 0, 0}}, -23.0, NAN, NAN},
        {"-20 then -30 dBFS, 20 s each (Tech 3342 case 1)", {{20, -20, 1000, 0}, {20, -30, 1000, 0}}, NAN, 10.0, NAN},
        {"a quarter of the rate, struck between its peaks", {{5, -6, 12000, PI / 4}}, NAN, NAN, -6.0},
    };
    for (double rate : {44100.0, 48000.0})
        for (const Case& c : cases) {
            std::vector<Piece> pieces = c.pieces;
            for (Piece& p : pieces)
                if (p.hz == 12000) p.hz = rate / 4;
            std::vector<float> x = sines(pieces, rate);
            Loudness l = measure_loudness(x.data(), x.size() / 2, rate);
            std::string what = std::string(c.name) + " at " + std::to_string((int)rate) + " Hz";
            if (!std::isnan(c.integrated)) {
                EXPECT_NEAR(l.integrated, c.integrated, 0.1) << what;
            }
            if (!std::isnan(c.range)) {
                EXPECT_NEAR(l.range, c.range, 0.2) << what;
            }
            if (!std::isnan(c.true_peak)) {
                EXPECT_NEAR(l.true_peak, c.true_peak, 0.3) << what;
            }
        }
}

// The fault finder on small signals: a pad (two detuned tones above 250 Hz)
// with a gap or a jump in it is caught; whole, crossfaded into another chord,
// or under drum-like hits (noise bursts that ring on), it passes.
TEST(MusicFaults, FinderCatchesGapsAndTicksButNotDrumsOrCrossfades)
{
    const double rate = 48000;
    const size_t frames = (size_t)(3 * rate);
    auto pad = [&](double hz, double from_s, double to_s, double fade_s) {
        std::vector<float> x(2 * frames, 0.0f);
        for (size_t i = 0; i < frames; i++) {
            double t = i / rate, a = 0.2 * std::fmin(1.0, std::fmin((t - from_s) / fade_s, (to_s - t) / fade_s));
            if (a <= 0) continue;
            float v = (float)(a * (std::sin(2 * PI * hz * t) + 0.5 * std::sin(2 * PI * hz * 1.006 * t)));
            x[2 * i] = v, x[2 * i + 1] = v;
        }
        return x;
    };
    auto mix = [](std::vector<float> a, const std::vector<float>& b) {
        for (size_t i = 0; i < a.size(); i++) a[i] += b[i];
        return a;
    };
    struct Case {
        const char* name;
        std::vector<float> signal;
        int dropouts, ticks;
    };
    std::vector<Case> cases;
    cases.push_back({"a held chord", pad(330, -1, 4, 0.01), 0, 0});
    // Cut at 1.5 s in 2 ms and struck again with a slow attack, as the pads were
    // at a chord change: a gap, and the cut's tick.
    cases.push_back({"a chord cut and struck again", mix(pad(330, -1, 1.5, 0.002), pad(392, 1.5, 4, 0.3)), 1, 1});
    cases.push_back({"a chord crossfaded into the next", mix(pad(330, -1, 2.0, 1.0), pad(392, 1.0, 4, 0.3)), 0, 0});
    std::vector<float> jump = pad(330, -1, 4, 0.01);
    for (size_t i = (size_t)(1.5 * rate); i < (size_t)(1.5 * rate) + 3; i++) jump[2 * i] += 0.05f, jump[2 * i + 1] += 0.05f;
    cases.push_back({"a held chord with a three-sample jump", jump, 0, 1});
    std::vector<float> drums = pad(330, -1, 4, 0.01);
    uint32_t seed = 1;
    for (double hit = 0.25; hit < 3; hit += 0.25)
        for (size_t i = (size_t)(hit * rate); i < std::min(frames, (size_t)((hit + 0.2) * rate)); i++) {
            seed = seed * 1664525u + 1013904223u;
            double t = i / rate - hit, noise = (seed >> 8) / 8388608.0 - 1.0;
            float v = (float)(0.6 * noise * std::exp(-t / 0.03));
            drums[2 * i] += v, drums[2 * i + 1] += v;
        }
    cases.push_back({"a held chord under noise hits", drums, 0, 0});

    for (const Case& c : cases) {
        int dropouts = 0, ticks = 0;
        for (const Fault& f : find_faults(c.signal.data(), frames, rate)) (f.tick ? ticks : dropouts)++;
        EXPECT_EQ(dropouts, c.dropouts) << c.name;
        EXPECT_EQ(ticks, c.ticks) << c.name;
    }
}

// The plan has a row for each scene of the timeline, in its order, and the
// score's section for it starts with the scene, or within a second after it
// where the scene starts between beats.
TEST(MusicDynamics, PlanAndScoreFollowTheTimeline)
{
    const int plan_rows = (int)(sizeof dynamics / sizeof dynamics[0]);
    const int section_count = (int)(sizeof sections / sizeof sections[0]);
    ASSERT_EQ(plan_rows, SCENE_COUNT);
    ASSERT_EQ(section_count, SCENE_COUNT);
    for (int i = 0; i < SCENE_COUNT; i++) {
        EXPECT_STREQ(dynamics[i].scene, timeline[i].name);
        const int start = timeline[i].interval[0];
        EXPECT_GE(sections[i].start_ms, start) << timeline[i].name;
        EXPECT_LT(sections[i].start_ms, start + 1000) << timeline[i].name;
    }
    EXPECT_GE(SONG_END_MS, timeline[SCENE_COUNT - 1].interval[1]) << "the music stops before the picture";
}

// The committed module against the plan, measured as EBU R128 measures it; it
// carries on without a dropout or a tick outside the planned places, and
// climbs from evolution to the shore. One test, so the module is rendered once.
TEST(MusicDynamics, RenderedModuleFollowsThePlan)
{
    std::vector<float> audio = render_module(read_bytes(music_path()), SOUNDCHECK_RATE);
    ASSERT_FALSE(audio.empty());
    Loudness l = measure_loudness(audio.data(), audio.size() / 2, SOUNDCHECK_RATE);
    std::vector<SceneLoudness> scenes = scene_loudness(l);
    print_figures(stdout, l, scenes);

    EXPECT_GE(l.range, 6.0) << "loudness range, LU";
    EXPECT_NEAR(l.integrated, -16.0, 1.0) << "integrated loudness, LUFS";
    EXPECT_LE(l.true_peak, -1.0) << "true peak, dBTP";
    EXPECT_LT(l.sample_peak, 1.0) << "a clipped sample";

    ASSERT_EQ(scenes.size(), (size_t)SCENE_COUNT);
    double loudest = -INFINITY;
    for (const SceneLoudness& s : scenes) {
        EXPECT_NEAR(s.measured, s.planned, 3.0) << s.scene << ", " << s.from_s << " to " << s.to_s << " s";
        loudest = std::fmax(loudest, s.measured);
    }
    EXPECT_LE(max_short_term(l, 0.0, 10.0), loudest - 12.0) << "the first 10 s against the loudest scene";

    const std::vector<Fault> faults = find_faults(audio.data(), audio.size() / 2, SOUNDCHECK_RATE);
    const Climb climb = measure_climb(l);
    print_faults(stdout, faults, climb);
    for (const Fault& f : faults)
        EXPECT_TRUE(fault_planned(f.at_s)) << (f.tick ? "a tick" : "a dropout") << " at " << f.at_s << " s, " << f.db << " dB";

    EXPECT_GE(climb.shore, climb.evolution + 2.0) << "the shore against evolution, LUFS";
    EXPECT_GE(climb.evolution_late, climb.evolution_early + 2.0) << "evolution's last 10 s against its 10 s after the opening bars";
}

}  // namespace
