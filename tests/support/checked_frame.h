// checked_frame.h: frames drawn scene by scene with glGetError after each draw,
// at times that sample every scene's window evenly. Shared by the OpenGL error
// test and the sanitizer run, so both cover the same frames.
#pragma once

#include "demo/demo.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// Times (ms) that put `per_scene` frames evenly across each scene's window, both
// ends included (one frame: the window's start), for the scenes whose index is
// in [first, last]; ascending.
inline std::vector<int> scene_sample_times(int per_scene, int first = 0, int last = SCENE_COUNT - 1)
{
    std::vector<int> times;
    for (int i = first; i <= last; i++) {
        const int* w = timeline[i].interval;
        for (int k = 0; k < per_scene; k++)
            times.push_back(per_scene > 1 ? w[0] + (int)((long long)(w[1] - w[0]) * k / (per_scene - 1)) : w[0]);
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

// Draws the frame at ms with demo_frame(), checking for an OpenGL error after
// the clear and after each scene. Returns how many scenes it drew; each error
// found is appended to `errors` as "scene at ms: 0x0502".
inline int checked_frame(int ms, std::vector<std::string>& errors)
{
    struct Checker : FrameObserver {
        std::vector<std::string>& errors;
        int scenes = 0;
        explicit Checker(std::vector<std::string>& e) : errors(e) {}
        void after(int scene, int ms) override
        {
            if (scene >= 0) scenes++;
            for (GLenum e; (e = glGetError()) != GL_NO_ERROR;) {
                char line[96];
                std::snprintf(line, sizeof line, "%s at %d ms: 0x%04x",
                              scene < 0 ? "clear" : timeline[scene].name, ms, e);
                errors.push_back(line);
            }
        }
    } checker(errors);
    demo_frame(ms, &checker);
    return checker.scenes;
}
