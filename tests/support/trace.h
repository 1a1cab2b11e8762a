// trace.h: reading what the sdl_trace preload library saw the real executable do
// (frames swapped, the audio device opened and closed), with the same clock.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <time.h>
#include <vector>

struct TraceEvent {
    std::string what;   // "swap", "audio_open", "audio_close", "audio_close_by_sdl"
    long long ns;       // CLOCK_MONOTONIC when the call returned
};

inline long long monotonic_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

inline std::vector<TraceEvent> read_trace(const std::string& path)
{
    std::vector<TraceEvent> events;
    std::ifstream in(path);
    TraceEvent e;
    while (in >> e.what >> e.ns) events.push_back(e);
    return events;
}

// How many events named `what` the trace holds at or after time `from`.
inline int count_events(const std::vector<TraceEvent>& t, const std::string& what, long long from = 0)
{
    int n = 0;
    for (const TraceEvent& e : t) n += e.what == what && e.ns >= from;
    return n;
}

// The environment that loads the tracer and points it at `path`.
inline std::vector<std::string> trace_env(const std::string& path)
{
    return {std::string("LD_PRELOAD=") + SDL_TRACE_LIB, "QUENVALE_TRACE=" + path};
}

// A scratch directory under /tmp, removed with its contents.
struct ScratchDir {
    std::string path;
    ScratchDir()
    {
        char pattern[] = "/tmp/quenvale-rel-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~ScratchDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
};
