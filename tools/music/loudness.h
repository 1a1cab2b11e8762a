// loudness.h: loudness of a stereo signal as EBU R128 measures it (ITU-R BS.1770):
// K-weighting, 400 ms momentary and 3 s short-term windows, gated integrated
// loudness, loudness range, and true peak by 4x oversampling. Checked against
// ffmpeg's ebur128 filter on the soundtrack (docs/soundtrack.md).
#pragma once

#include <cstddef>
#include <vector>

struct Loudness {
    double rate = 0;                  // frames per second of the measured signal
    std::vector<double> short_term;   // LUFS of the 3 s ending at (i + 1) * 100 ms; -inf in silence
    double integrated = 0;            // LUFS, gated (-70 LUFS, then 10 LU under the mean)
    double range = 0;                 // LU: 10th to 95th percentile of gated short-term loudness
    double true_peak = 0;             // dBTP, of both channels
    double sample_peak = 0;           // largest |sample|, full scale 1
};

const double SHORT_TERM_STEP_S = 0.1;   // one short-term value per 100 ms

// Measures interleaved stereo floats (full scale 1).
Loudness measure_loudness(const float* stereo, size_t frames, double rate);

// The median of the short-term values whose whole 3 s window lies in [from_s, to_s).
double median_short_term(const Loudness& l, double from_s, double to_s);
// The largest short-term value whose window ends in (from_s, to_s].
double max_short_term(const Loudness& l, double from_s, double to_s);
