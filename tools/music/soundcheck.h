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

// The figures as a table, for the terminal and the docs.
void print_figures(FILE* out, const Loudness& l, const std::vector<SceneLoudness>& scenes);

// Short-term loudness over the whole piece with the scenes' windows and the plan marked.
bool write_loudness_plot(const char* path, const char* font, const Loudness& l,
                         const std::vector<SceneLoudness>& scenes, std::string& error);
