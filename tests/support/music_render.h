// music_render.h: the committed soundtrack, rendered by libopenmpt the way the
// demo's sound layer renders it, for comparisons in tests.
#pragma once

#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::string music_path() { return std::string(QUENVALE_SOURCE_DIR) + "/data/music.xm"; }

inline std::vector<char> read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Owns a loaded module; null when libopenmpt refuses the bytes.
struct LoadedModule {
    openmpt_module* mod = nullptr;
    explicit LoadedModule(const std::vector<char>& bytes)
    {
        mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                                 openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
        if (mod) openmpt_module_set_repeat_count(mod, 0);
    }
    ~LoadedModule() { openmpt_module_destroy(mod); }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
};

// Interleaved stereo s16 at 44.1 kHz from `start_s` for `seconds` (to the end
// when negative). The player seeks to the next row's start; this seeks back to
// a row before `start_s` and drops the frames in between; notes struck
// earlier and still sounding are heard, as the demo's seek has them.
inline std::vector<int16_t> render_s16(openmpt_module* mod, double start_s, double seconds)
{
    openmpt_module_ctl_set_boolean(mod, "seek.sync_samples", 1);   // as the demo seeks: notes struck before sound on
    double at = openmpt_module_set_position_seconds(mod, start_s);
    for (double back = 0.25; at > start_s && back < 2 * start_s + 1; back *= 2)
        at = openmpt_module_set_position_seconds(mod, std::fmax(0.0, start_s - back));
    std::vector<int16_t> out;
    for (long skip = at < start_s ? std::lround((start_s - at) * 44100) : 0; skip > 0;) {
        std::vector<int16_t> drop(2 * (size_t)skip);
        size_t n = openmpt_module_read_interleaved_stereo(mod, 44100, (size_t)skip, drop.data());
        if (!n) break;
        skip -= (long)n;
    }
    std::vector<int16_t> buf(2 * 4096);
    size_t want = seconds < 0 ? SIZE_MAX : (size_t)(seconds * 44100);
    while (out.size() / 2 < want) {
        size_t n = openmpt_module_read_interleaved_stereo(mod, 44100, 4096, buf.data());
        if (!n) break;
        out.insert(out.end(), buf.begin(), buf.begin() + 2 * n);
    }
    if (out.size() / 2 > want) out.resize(2 * want);
    return out;
}
