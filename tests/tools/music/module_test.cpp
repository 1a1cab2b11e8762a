// The committed soundtrack as libopenmpt plays it: length, level, and the
// accents the picture is timed to.
#include "support/music_render.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const double RATE = 44100.0;

TEST(MusicModule, LoadsAsAnXmOfTheDemosLength)
{
    std::vector<char> bytes = read_bytes(music_path());
    ASSERT_FALSE(bytes.empty());
    EXPECT_LE(bytes.size(), 2u << 20);
    LoadedModule m(bytes);
    ASSERT_NE(m.mod, nullptr);
    const char* type = openmpt_module_get_metadata(m.mod, "type");
    EXPECT_STREQ(type, "xm");
    openmpt_free_string(type);
    const char* warnings = openmpt_module_get_metadata(m.mod, "warnings");
    EXPECT_STREQ(warnings, "");
    openmpt_free_string(warnings);
    EXPECT_GE(openmpt_module_get_num_channels(m.mod), 8);
    double duration = openmpt_module_get_duration_seconds(m.mod);
    EXPECT_GE(duration, 296.0);
    EXPECT_LE(duration, 300.0);
}

// The whole piece at the default gain, in float so that overs show instead of being clipped.
TEST(MusicModule, NeverClipsAndIsSilentAtTheEnd)
{
    LoadedModule m(read_bytes(music_path()));
    ASSERT_NE(m.mod, nullptr);
    std::vector<float> left(4096), right(4096);
    float peak = 0;
    double tail_energy = 0;
    size_t frame = 0, tail_frames = 0;
    while (size_t n = openmpt_module_read_float_stereo(m.mod, 44100, 4096, left.data(), right.data())) {
        for (size_t i = 0; i < n; i++, frame++) {
            peak = std::fmax(peak, std::fmax(std::fabs(left[i]), std::fabs(right[i])));
            if (frame >= 299.0 * RATE) {
                tail_energy += left[i] * left[i] + right[i] * right[i];
                tail_frames++;
            }
        }
    }
    EXPECT_GT(frame, 296.0 * RATE);
    EXPECT_LT(peak, 0.99f);
    EXPECT_GT(peak, 0.3f) << "too quiet to be the soundtrack";
    ASSERT_GT(tail_frames, 0u);
    EXPECT_LT(std::sqrt(tail_energy / (2.0 * tail_frames)), 1e-3) << "still sounding after 299 s";
}

// Onset: the 5 ms frame whose high-passed energy rises most over the 50 ms
// before it, searched within 150 ms of where the accent belongs.
double onset_near(openmpt_module* mod, double t)
{
    const double from = t - 1.0;
    std::vector<int16_t> pcm = render_s16(mod, from, 2.0);
    const size_t hop = 220;   // 5 ms
    std::vector<double> energy(pcm.size() / 2 / hop, 0.0);
    for (size_t k = 0; k < energy.size(); k++)
        for (size_t j = k * hop; j < (k + 1) * hop; j++) {
            if (j == 0) continue;
            double d = (pcm[2 * j] - pcm[2 * j - 2]) + (pcm[2 * j + 1] - pcm[2 * j - 1]);
            energy[k] += d * d;
        }
    size_t centre = (size_t)(1.0 * RATE / hop), reach = (size_t)(0.15 * RATE / hop);
    size_t best = centre;
    double best_rise = 0;
    for (size_t k = centre - reach; k <= centre + reach; k++) {
        double before = 0;
        for (size_t j = 1; j <= 10; j++) before += energy[k - j];
        double rise = (energy[k] + 1.0) / (before / 10 + 1.0);
        if (rise > best_rise) best_rise = rise, best = k;
    }
    return from + (best * hop + hop / 2) / RATE;
}

TEST(MusicModule, AccentsLandOnThePicturesMoments)
{
    LoadedModule m(read_bytes(music_path()));
    ASSERT_NE(m.mod, nullptr);
    // The big bang, the amino-acid pulse, and the first strike of each jellyfish triplet.
    for (double t : {17.0, 83.0, 83.5, 84.0, 167.8, 176.5, 185.3})
        EXPECT_NEAR(onset_near(m.mod, t), t, 0.030) << "accent at " << t << " s";
}

}  // namespace
