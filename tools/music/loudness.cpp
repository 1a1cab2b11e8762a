// loudness.cpp: EBU R128 / ITU-R BS.1770 loudness of a stereo signal.
#include "loudness.h"

#include <algorithm>
#include <cmath>

namespace {

const double PI = 3.141592653589793;

// A biquad in direct form I.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x)
    {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// BS.1770's two K-weighting stages (a high shelf of +4 dB above 1.5 kHz, then a
// high-pass at 38 Hz), designed for any rate; at 48 kHz they are the standard's
// coefficients.
void k_weighting(double rate, Biquad& shelf, Biquad& highpass)
{
    double f0 = 1681.974450955533, gain_db = 3.999843853973347, q = 0.7071752369554196;
    double k = std::tan(PI * f0 / rate);
    double vh = std::pow(10.0, gain_db / 20.0), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    shelf = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
             2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    f0 = 38.13547087602444, q = 0.5003270373238773;
    k = std::tan(PI * f0 / rate);
    a0 = 1.0 + k / q + k * k;
    highpass = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double lufs(double mean_square) { return mean_square > 0 ? -0.691 + 10.0 * std::log10(mean_square) : -INFINITY; }

// Largest |x| of the signal upsampled 4x: 48-tap windowed-sinc interpolation,
// 12 taps a phase, as BS.1770 Annex 2 suggests.
double oversampled_peak(const float* stereo, size_t frames, int channel)
{
    const int TAPS = 12, PHASES = 4;
    double h[PHASES][TAPS];
    for (int p = 0; p < PHASES; p++)
        for (int j = 0; j < TAPS; j++) {
            double x = (j - TAPS / 2 + 1) - p / (double)PHASES;   // input offset from the output point
            double sinc = x == 0 ? 1.0 : std::sin(PI * x) / (PI * x);
            double w = 0.5 + 0.5 * std::cos(PI * x / (TAPS / 2 + 1));   // Hann over the span
            h[p][j] = sinc * w;
        }
    double peak = 0;
    for (size_t i = 0; i + TAPS <= frames; i++) {
        for (int p = 0; p < PHASES; p++) {
            double y = 0;
            for (int j = 0; j < TAPS; j++) y += h[p][j] * stereo[2 * (i + TAPS - 1 - j) + channel];
            peak = std::max(peak, std::fabs(y));
        }
    }
    return peak;
}

}  // namespace

Loudness measure_loudness(const float* stereo, size_t frames, double rate)
{
    Loudness l;
    l.rate = rate;
    const size_t block = (size_t)std::lround(rate * SHORT_TERM_STEP_S);
    Biquad shelf[2], highpass[2];
    for (int c = 0; c < 2; c++) k_weighting(rate, shelf[c], highpass[c]);

    // Energy of the K-weighted signal in each 100 ms, both channels summed.
    std::vector<double> energy(frames / block, 0.0);
    for (size_t i = 0; i < energy.size() * block; i++) {
        for (int c = 0; c < 2; c++) {
            double x = stereo[2 * i + c];
            l.sample_peak = std::max(l.sample_peak, std::fabs(x));
            double y = highpass[c].run(shelf[c].run(x));
            energy[i / block] += y * y;
        }
    }
    auto window = [&](size_t last, size_t blocks) {   // mean square of `blocks` blocks ending at `last`, zeros before the start
        double sum = 0;
        for (size_t k = last + 1 - std::min(last + 1, blocks); k <= last; k++) sum += energy[k];
        return sum / (double)(blocks * block);
    };

    // Integrated: 400 ms blocks every 100 ms, gated.
    std::vector<double> momentary;
    for (size_t k = 3; k < energy.size(); k++) momentary.push_back(window(k, 4));
    auto gated_mean = [](const std::vector<double>& blocks, double gate_lufs) {
        double sum = 0;
        size_t n = 0;
        for (double m : blocks)
            if (lufs(m) > gate_lufs) sum += m, n++;
        return n ? sum / n : 0.0;
    };
    double relative = lufs(gated_mean(momentary, -70.0)) - 10.0;
    l.integrated = lufs(gated_mean(momentary, std::max(-70.0, relative)));

    // Short-term: 3 s windows every 100 ms; the range from the complete ones.
    std::vector<double> st_energy;
    for (size_t k = 0; k < energy.size(); k++) {
        double m = window(k, 30);
        l.short_term.push_back(lufs(m));
        if (k >= 29) st_energy.push_back(m);
    }
    double st_gate = std::max(-70.0, lufs(gated_mean(st_energy, -70.0)) - 20.0);
    std::vector<double> gated;
    for (double m : st_energy)
        if (lufs(m) > st_gate) gated.push_back(lufs(m));
    std::sort(gated.begin(), gated.end());
    if (!gated.empty()) {
        auto at = [&](double q) { return gated[(size_t)std::lround(q * (gated.size() - 1))]; };
        l.range = at(0.95) - at(0.10);
    }

    double tp = std::max({l.sample_peak, oversampled_peak(stereo, frames, 0), oversampled_peak(stereo, frames, 1)});
    l.true_peak = tp > 0 ? 20.0 * std::log10(tp) : -INFINITY;
    return l;
}

double median_short_term(const Loudness& l, double from_s, double to_s)
{
    std::vector<double> v;
    for (size_t i = 0; i < l.short_term.size(); i++) {
        double end = (i + 1) * SHORT_TERM_STEP_S;
        if (end - 3.0 >= from_s - 1e-9 && end <= to_s + 1e-9) v.push_back(l.short_term[i]);
    }
    if (v.empty()) return -INFINITY;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double max_short_term(const Loudness& l, double from_s, double to_s)
{
    double m = -INFINITY;
    for (size_t i = 0; i < l.short_term.size(); i++) {
        double end = (i + 1) * SHORT_TERM_STEP_S;
        if (end > from_s + 1e-9 && end <= to_s + 1e-9) m = std::max(m, l.short_term[i]);
    }
    return m;
}
