// soundcheck.h: the soundtrack rendered as the demo plays it and measured
// against the dynamic plan (plan.h): figures per scene, and the plot of its
// short-term loudness that docs/ shows.
#pragma once

#include "loudness.h"

#include <cstdio>
#include <string>
#include <vector>

const int SOUNDCHECK_RATE = 48000;   // frames per second rendered, as the capture's music

// The module played once by libopenmpt at its default settings, interleaved
// stereo floats (so overs show instead of being clipped); empty if it does not load.
std::vector<float> render_module(const std::vector<char>& bytes, int rate);

// One scene of the plan: its section's window in the music and the loudness planned and measured.
struct SceneLoudness {
    const char* scene;
    double from_s, to_s;   // the section under the scene
    double planned;        // LUFS
    double measured;       // median short-term loudness of the 3 s windows inside the section, LUFS
};
std::vector<SceneLoudness> scene_loudness(const Loudness& l);

// A place where the music breaks off. A dropout: the level above 250 Hz (5 ms
// windows) of the 20 ms after falls more than 10 dB under the 20 ms before. A
// tick: a 1 ms burst above 3 kHz more than 12 dB over the 10 ms on each side of
// it, what a jump in the waveform leaves (a drum's onset is followed by its own
// noise, so it does not count).
struct Fault {
    double at_s;
    bool tick;
    double db;   // a dropout: the level before against the lowest 5 ms in the 200 ms after; a tick: how far it stands out
};
// Every fault in interleaved stereo floats, in time order.
std::vector<Fault> find_faults(const float* stereo, size_t frames, double rate);
// Whether a fault at `at_s` is planned: near an accent the picture is timed
// to, while the opening's first chord swells in, or in the last fade.
bool fault_planned(double at_s);

// The climb from evolution to the shore: evolution's 10 s after its opening
// bars (before the kit comes in) and its last 10 s, and the shore, as medians
// of short-term loudness in LUFS.
struct Climb {
    double evolution_early, evolution_late, flowers, shore, evolution;
};
Climb measure_climb(const Loudness& l);

// The figures as a table, for the terminal and the docs.
void print_figures(FILE* out, const Loudness& l, const std::vector<SceneLoudness>& scenes);
// The faults found and the climb, for the terminal and the docs.
void print_faults(FILE* out, const std::vector<Fault>& faults, const Climb& climb);

// Short-term loudness over the whole piece with the scenes' windows and the plan marked.
bool write_loudness_plot(const char* path, const char* font, const Loudness& l,
                         const std::vector<SceneLoudness>& scenes, std::string& error);
