// synth.cpp: each instrument is rendered in double precision, scaled to a
// common peak and stored as 16-bit PCM. Pitched instruments are tuned so the
// XM note named in their comment plays at its equal-tempered pitch (A4 = 440).
#include "synth.h"

#include <cmath>
#include <cstdint>

static const double RATE = 44100.0;   // frames per second of every sample but the long noises
static const double PI2 = 6.283185307179586;
static const double PEAK = 0.9;       // every sample is scaled to this peak of full scale

// Deterministic white noise in [-1, 1): xorshift32.
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed) {}
    double next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s / 2147483648.0 - 1.0;
    }
};

// One-pole low-pass and high-pass, cutoff in Hz.
struct OnePole {
    double a, y = 0;
    OnePole(double hz, double rate) : a(1.0 - std::exp(-PI2 * hz / rate)) {}
    double low(double x) { return y += a * (x - y); }
    double high(double x) { return x - low(x); }
};

// Chamberlin state-variable filter; returns the band-pass output.
struct Svf {
    double low = 0, band = 0;
    double bandpass(double x, double hz, double q, double rate)
    {
        double f = 2.0 * std::sin(PI2 * 0.5 * std::fmin(hz, rate / 6.0) / rate);
        low += f * band;
        double high = x - low - q * band;
        band += f * high;
        return band;
    }
};

static double note_hz(int xm_note) { return 440.0 * std::pow(2.0, (xm_note - 58) / 12.0); }   // A-4 is note 58

static std::vector<int16_t> to_pcm(const std::vector<double>& x)
{
    double peak = 1e-12;
    for (double v : x) peak = std::fmax(peak, std::fabs(v));
    std::vector<int16_t> out(x.size());
    for (size_t i = 0; i < x.size(); i++) out[i] = (int16_t)std::lround(x[i] / peak * PEAK * 32767.0);
    return out;
}

static XmInstrument instrument(const char* name, const std::vector<double>& x, double rate)
{
    XmInstrument in;
    in.name = name;
    in.sample.name = name;
    in.sample.data = to_pcm(x);
    // Unpitched: C-4 plays the sample at its own rate.
    xm_tune(in.sample, 49, rate, rate, rate);
    return in;
}

// Short linear fade-in against clicks, in seconds.
static double attack(double t, double len) { return t < len ? t / len : 1.0; }

static XmInstrument kick()
{
    std::vector<double> x((size_t)(0.45 * RATE));
    Noise n(11);
    OnePole click(3000, RATE);
    double phase = 0;
    for (size_t i = 0; i < x.size(); i++) {
        double t = i / RATE;
        double hz = 46.0 + 120.0 * std::exp(-t / 0.035);
        phase += PI2 * hz / RATE;
        double body = std::sin(phase) * std::exp(-t / 0.22) * attack(t, 0.001);
        double tick = click.low(n.next()) * std::exp(-t / 0.004);
        x[i] = std::tanh(1.6 * body) + 0.6 * tick;
    }
    return instrument("kick", x, RATE);
}

static XmInstrument snare()
{
    std::vector<double> x((size_t)(0.35 * RATE));
    Noise n(23);
    OnePole hp(900, RATE), lp(7000, RATE);
    for (size_t i = 0; i < x.size(); i++) {
        double t = i / RATE;
        double tone = 0.6 * std::sin(PI2 * 185.0 * t) * std::exp(-t / 0.05) + 0.3 * std::sin(PI2 * 330.0 * t) * std::exp(-t / 0.035);
        double hiss = lp.low(hp.high(n.next())) * std::exp(-t / 0.11);
        x[i] = (tone + 1.4 * hiss) * attack(t, 0.0008);
    }
    return instrument("snare", x, RATE);
}

static XmInstrument hat(const char* name, double seconds, double decay, uint32_t seed)
{
    std::vector<double> x((size_t)(seconds * RATE));
    Noise n(seed);
    OnePole hp1(6500, RATE), hp2(6500, RATE);
    for (size_t i = 0; i < x.size(); i++) {
        double t = i / RATE;
        // Six detuned square waves give the metallic colour under the noise.
        static const double partials[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
        double metal = 0;
        for (double p : partials) metal += std::sin(PI2 * p * 1.7 * t) > 0 ? 1.0 : -1.0;
        double v = hp2.high(hp1.high(0.7 * n.next() + 0.12 * metal));
        x[i] = v * std::exp(-t / decay) * attack(t, 0.0005);
    }
    return instrument(name, x, RATE);
}

static XmInstrument crash()
{
    const double rate = 44100;
    std::vector<double> x((size_t)(2.2 * rate));
    Noise n(37);
    OnePole hp(3000, rate), lp(11000, rate);
    for (size_t i = 0; i < x.size(); i++) {
        double t = i / rate;
        double v = lp.low(hp.high(n.next()));
        double env = 0.25 * std::exp(-t / 0.08) + 0.75 * std::exp(-t / 0.75);
        x[i] = v * env * attack(t, 0.001);
    }
    XmInstrument in = instrument("crash", x, rate);
    return in;
}

static XmInstrument tom()
{
    std::vector<double> x((size_t)(0.8 * RATE));
    Noise n(41);
    OnePole lp(2500, RATE);
    double phase = 0;
    for (size_t i = 0; i < x.size(); i++) {
        double t = i / RATE;
        phase += PI2 * (85.0 + 75.0 * std::exp(-t / 0.07)) / RATE;
        double body = std::sin(phase) * std::exp(-t / 0.3);
        double skin = lp.low(n.next()) * std::exp(-t / 0.02);
        x[i] = std::tanh(1.4 * body + 0.5 * skin) * attack(t, 0.0008);
    }
    return instrument("tom", x, RATE);
}

static XmInstrument boom()
{
    const double rate = 22050;
    std::vector<double> x((size_t)(3.0 * rate));
    Noise n(53);
    OnePole lp(1, rate);
    double phase = 0;
    for (size_t i = 0; i < x.size(); i++) {
        double t = i / rate;
        phase += PI2 * (32.0 + 70.0 * std::exp(-t / 0.25)) / rate;
        double sub = std::sin(phase) * std::exp(-t / 0.9);
        lp.a = 1.0 - std::exp(-PI2 * (150.0 + 7000.0 * std::exp(-t / 0.3)) / rate);
        double burst = lp.low(n.next()) * std::exp(-t / 0.6);
        x[i] = std::tanh(1.5 * sub + 0.9 * burst) * attack(t, 0.001);
    }
    return instrument("boom", x, rate);
}

static XmInstrument riser()
{
    const double rate = 22050;
    const double seconds = 4.0;
    std::vector<double> x((size_t)(seconds * rate));
    Noise n(67);
    Svf f;
    for (size_t i = 0; i < x.size(); i++) {
        double t = i / rate, u = t / seconds;
        double hz = 250.0 * std::pow(7000.0 / 250.0, u);
        double v = f.bandpass(n.next(), hz, 0.5, rate);
        double tail = std::fmin(1.0, (seconds - t) / 0.004);   // no click at the cut
        x[i] = v * (0.05 + 0.95 * u * u) * tail;
    }
    return instrument("riser", x, rate);
}

// Additive loop: `cycles` whole periods of each voice fit the loop exactly, so
// it repeats without a seam. amp(k, hz) weighs harmonic k of a voice at hz.
template <class Amp>
static std::vector<double> additive_loop(int length, const std::vector<int>& cycles, const std::vector<double>& gains, double top_hz, Amp amp)
{
    std::vector<double> x(length, 0.0);
    for (size_t v = 0; v < cycles.size(); v++) {
        double hz = cycles[v] * RATE / length;
        double offset = 0.37 * (double)v;   // voices start out of phase
        for (int k = 1; k * hz < top_hz; k++) {
            double a = gains[v] * amp(k, hz);
            if (a == 0) continue;
            for (int i = 0; i < length; i++) x[i] += a * std::sin(PI2 * ((double)k * cycles[v] * i / length + offset * k));
        }
    }
    return x;
}

// Low-pass of the given order as a weight on a harmonic's frequency.
static double lowpass(double hz, double cutoff, int order) { return 1.0 / std::sqrt(1.0 + std::pow(hz / cutoff, 2 * order)); }

static XmInstrument looped(const char* name, const std::vector<double>& x, int root_note, double sample_hz)
{
    XmInstrument in;
    in.name = name;
    in.sample.name = name;
    in.sample.data = to_pcm(x);
    in.sample.loop_start = 0;
    in.sample.loop_length = (int)x.size();
    xm_tune(in.sample, root_note, note_hz(root_note), RATE, sample_hz);
    return in;
}

static XmInstrument bass()
{
    // One period of 674 frames: 65.43 Hz, tuned to C-2.
    const int length = 674;
    auto saw = [](int k, double hz) { return (1.0 / k) * lowpass(k * hz, 420.0, 2); };
    std::vector<double> x = additive_loop(length, {1}, {1.0}, 9000.0, saw);
    std::vector<double> sub = additive_loop(length, {1}, {0.8}, 200.0, [](int k, double) { return k == 1 ? 1.0 : 0.0; });
    for (int i = 0; i < length; i++) x[i] += sub[i];
    XmInstrument in = looped("bass", x, 25, RATE / length);
    in.volume_envelope = {{{0, 64}, {10, 50}, {40, 40}}, 2};
    in.fadeout = 2000;
    return in;
}

static XmInstrument pad()
{
    // 16800 frames hold 99, 100 and 101 periods: three saws about 17 cents
    // apart around 262.5 Hz (C-4), beating slowly against each other.
    const int length = 16800;
    auto saw = [](int k, double hz) { return (1.0 / k) * lowpass(k * hz, 1500.0, 2); };
    std::vector<double> x = additive_loop(length, {99, 100, 101}, {0.8, 1.0, 0.8}, 9000.0, saw);
    XmInstrument in = looped("pad", x, 49, 100 * RATE / length);
    in.volume_envelope = {{{0, 0}, {35, 64}, {100, 54}}, 2};
    in.fadeout = 440;
    return in;
}

static XmInstrument glass()
{
    const int length = 16800;
    auto tri = [](int k, double hz) { return (k % 2 ? 1.0 / (k * k) : 0.15 / (k * k)) * lowpass(k * hz, 3000.0, 1); };
    std::vector<double> x = additive_loop(length, {100, 101, 200, 199}, {1.0, 0.9, 0.35, 0.3}, 9000.0, tri);
    XmInstrument in = looped("glass", x, 49, 100 * RATE / length);
    in.volume_envelope = {{{0, 0}, {75, 64}, {200, 58}}, 2};
    in.fadeout = 360;   // about 1.8 s to silence after key off: gone before its bank takes the chord after next
    return in;
}

static XmInstrument lead()
{
    // 8400 frames: 100 and 101 periods around 525 Hz (C-5).
    const int length = 8400;
    const double width = 0.3;   // pulse width
    auto pulse = [&](int k, double hz) { return std::sin(3.141592653589793 * k * width) / k * lowpass(k * hz, 2600.0, 2); };
    std::vector<double> x = additive_loop(length, {100, 101}, {1.0, 0.7}, 12000.0, pulse);
    XmInstrument in = looped("lead", x, 61, 100 * RATE / length);
    in.volume_envelope = {{{0, 0}, {2, 64}, {25, 52}}, 2};
    in.fadeout = 960;
    in.vibrato_type = 0;    // sine
    in.vibrato_sweep = 60;  // ticks to full depth: long notes start straight
    in.vibrato_depth = 3;
    in.vibrato_rate = 9; 
    return in;
}

static XmInstrument pluck()
{
    // C-5: 523.25 Hz, 0.9 s.
    const double hz = note_hz(61);
    std::vector<double> x((size_t)(0.9 * RATE));
    for (int k = 1; k * hz < 12000.0; k++) {
        double a = 1.0 / std::pow(k, 1.3), decay = 1.0 / (2.5 + 2.2 * k);
        for (size_t i = 0; i < x.size(); i++) {
            double t = i / RATE;
            x[i] += a * std::sin(PI2 * k * hz * t + 0.5 * k) * std::exp(-t / decay);
        }
    }
    for (size_t i = 0; i < x.size(); i++) x[i] *= attack(i / RATE, 0.002);
    XmInstrument in = instrument("pluck", x, RATE);
    xm_tune(in.sample, 61, hz, RATE, hz);
    return in;
}

static XmInstrument bell()
{
    // C-5 with modulator at 3.5 times the carrier: the partials of a struck bell.
    const double hz = note_hz(61);
    std::vector<double> x((size_t)(2.0 * RATE));
    for (size_t i = 0; i < x.size(); i++) {
        double t = i / RATE;
        double index = 2.2 * std::exp(-t / 0.5) + 0.3;
        double body = std::sin(PI2 * hz * t + index * std::sin(PI2 * 3.5 * hz * t)) * std::exp(-t / 0.7);
        double shimmer = 0.25 * std::sin(PI2 * 2.76 * hz * t) * std::exp(-t / 0.25);
        double tail = std::fmin(1.0, (2.0 - t) / 0.05);
        x[i] = (body + shimmer) * attack(t, 0.0008) * tail;
    }
    XmInstrument in = instrument("bell", x, RATE);
    xm_tune(in.sample, 61, hz, RATE, hz);
    return in;
}

std::vector<XmInstrument> make_instruments()
{
    std::vector<XmInstrument> all;
    all.push_back(kick());
    all.push_back(snare());
    all.push_back(hat("hat", 0.09, 0.022, 71));
    all.push_back(hat("open hat", 0.5, 0.14, 73));
    all.push_back(crash());
    all.push_back(tom());
    all.push_back(boom());
    all.push_back(riser());
    all.push_back(bass());
    all.push_back(pad());
    all.push_back(glass());
    all.push_back(lead());
    all.push_back(pluck());
    all.push_back(bell());
    return all;
}
