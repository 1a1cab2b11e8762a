// demo.cpp: the timeline table, the frame function, the seek that brings carried
// state forward, start-up and shut-down.
#include "demo/demo.h"

#include "demo/gl_state.h"
#include "math/stuff.h"
#include "platform.h"
#include "render/font.h"
#include "render/texture.h"
#include "scenes/alku.h"
#include "scenes/amino.h"
#include "scenes/atomi.h"
#include "scenes/bigbang.h"
#include "scenes/dna.h"
#include "scenes/evoluutio.h"
#include "scenes/galaksi.h"
#include "scenes/ihminen.h"
#include "scenes/kukka.h"
#include "scenes/life.h"
#include "scenes/meduusa.h"
#include "scenes/meri.h"
#include "scenes/molekyyli.h"
#include "scenes/ranta.h"
#include "scenes/solut.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#define SCENE(name, start, end, advance) {#name, name##_init, name, name##_free, advance, {start, end}}

const Scene timeline[SCENE_COUNT] = {
    SCENE(alku, 0, 17000, nullptr),
    SCENE(bigbang, 17000, 40200, nullptr),
    SCENE(atomi, 40000, 63000, nullptr),
    SCENE(molekyyli, 63000, 83000, nullptr),
    SCENE(dna, 75000, 100000, nullptr),
    SCENE(amino, 82000, 106000, nullptr),
    SCENE(solut, 105000, 123000, nullptr),
    SCENE(life, 122000, 140000, life_advance),
    SCENE(meri, 139000, 162000, nullptr),
    SCENE(meduusa, 161000, 190000, nullptr),
    SCENE(evoluutio, 190000, 218000, nullptr),
    SCENE(kukka, 218000, 240000, nullptr),
    SCENE(ranta, 239400, 262000, nullptr),
    SCENE(ihminen, 261300, 280000, nullptr),
    SCENE(galaksi, 278500, 299500, nullptr),
};

static void keep_start_state();

void demo_startup(StartupStepTimer timer)
{
    using Clock = std::chrono::steady_clock;
    auto ms_since = [](Clock::time_point t0) {
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    clearcolor = Vector(1, 1, 1);
    view_set_output(OUTPUT_XRES, OUTPUT_YRES);   // the picture's place in the size the shell chose

    // The scene builds touch no OpenGL state and nothing the uploads write, so they
    // run on a second core while this thread uploads the textures and captions.
    // They stay in timeline order: they draw from one random sequence.
    double build_ms[SCENE_COUNT];
    auto build_all = [&build_ms, ms_since] {
        for (int i = 0; i < SCENE_COUNT; i++) {
            Clock::time_point t0 = Clock::now();
            timeline[i].init();
            build_ms[i] = ms_since(t0);
        }
    };
    std::thread builds;
    if (HELPER_THREADS)
        builds = std::thread(build_all);
    else
        build_all();   // first, then the uploads: the same result

    Clock::time_point t0 = Clock::now();
    auto step = [&](const char* name) {
        if (!timer) return;
        glFinish();
        timer(name, ms_since(t0));
        t0 = Clock::now();
    };
    opengl_setup();
    step("GL state");
    textures_init();
    step("textures");
    font_init();
    step("captions");
    // The opening's first frame, drawn once unseen and its state put back: the
    // renderer compiles the shaders it needs here rather than in the run's first
    // frame (about 25 ms of compiling on the software rasteriser).
    const GlState before = gl_state_save();
    demo_frame(0);
    glFinish();
    gl_state_restore(before);
    step("shaders");

    if (builds.joinable()) builds.join();
    if (timer)
        for (int i = 0; i < SCENE_COUNT; i++) timer(timeline[i].name, build_ms[i]);
    keep_start_state();
}

void demo_shutdown()
{
    for (const Scene& s : timeline) s.release();
    textures_free();
    font_free();
}

void demo_frame(int ms, FrameObserver* observer)
{
    view_clear(clearcolor);
    glLoadIdentity();
    originalaika = ms;
    if (observer) observer->after(-1, ms);
    ActiveScene active[SCENE_COUNT];
    int n = timeline_at(ms, active);
    for (int i = 0; i < n; i++) {
        timeline[active[i].index].draw(active[i].t);
        if (observer) observer->after(active[i].index, ms);
    }
}

int timeline_at(int ms, ActiveScene out[SCENE_COUNT])
{
    int n = 0;
    for (int i = 0; i < SCENE_COUNT; i++)
        if (testaaPos(ms, timeline[i].interval)) out[n++] = {i, (float)laskePos(ms, timeline[i].interval)};
    return n;
}

int frame_time_60(int k)
{
    return (int)((long long)k * 1000 / 60);
}

int frame_time_before(int ms)
{
    int k = 0;
    while (frame_time_60(k + 1) < ms) k++;
    return frame_time_60(k);
}

int frame_time_after(int ms)
{
    int k = 0;
    while (frame_time_60(k) <= ms) k++;
    return frame_time_60(k);
}

int scene_start_before(int ms)
{
    int best = 0;
    for (const Scene& s : timeline)
        if (s.interval[0] < ms) best = std::max(best, s.interval[0]);
    return best;
}

int scene_start_after(int ms)
{
    int best = ms;
    for (const Scene& s : timeline)
        if (s.interval[0] > ms && (best == ms || s.interval[0] < best)) best = s.interval[0];
    return best;
}

// Which scenes a frame at ms draws, one bit per timeline row.
static unsigned active_set(int ms)
{
    unsigned set = 0;
    for (int i = 0; i < SCENE_COUNT; i++)
        if (testaaPos(ms, timeline[i].interval)) set |= 1u << i;
    return set;
}

// Everything a frame carries to the next, just before frame k of the 60 fps run
// from 0: the OpenGL state the scenes leave, the background colour, the automaton.
struct Snapshot {
    int k;
    GlState gl;
    Vector clearcolor;
    LifeState life;
};

// The frames of the 60 fps run at which the set of scenes drawn changes (frame 0
// first): what a frame leaves behind depends on which scenes it drew, so within
// one stretch only the automaton moves on.
static std::vector<int> stretch_starts;
// The state before each stretch's first frame, in order, as far as it has been
// worked out; [0] is what start-up leaves.
static std::vector<Snapshot> snapshots;

static Snapshot take_snapshot(int k)
{
    return {k, gl_state_save(), clearcolor, life_save()};
}

static void put_back(const Snapshot& s)
{
    gl_state_restore(s.gl);
    clearcolor = s.clearcolor;
    life_restore(s.life);
}

static void keep_start_state()
{
    if (stretch_starts.empty()) {
        stretch_starts.push_back(0);
        for (int k = 1; frame_time_60(k) <= DEMO_LAST_MS; k++)
            if (active_set(frame_time_60(k)) != active_set(frame_time_60(k - 1))) stretch_starts.push_back(k);
    }
    snapshots.assign(1, take_snapshot(0));
}

// A frame at f as a seek passes it: drawn in full (and finished, as a swap would)
// or only advancing the scenes that carry state of their own.
static void pass_at(int f, bool full)
{
    if (full) {
        demo_frame(f);
        // Every shown frame ends in a swap, which flushes the renderer; the
        // software rasteriser's pixels depend on where flushes fall.
        glFinish();
        return;
    }
    for (const Scene& s : timeline)
        if (s.advance && testaaPos(f, s.interval)) s.advance((float)laskePos(f, s.interval));
}

// Frame k of the 60 fps run as a seek passes it.
static void pass_frame(int k, bool full)
{
    pass_at(frame_time_60(k), full);
}

// Works out the next snapshot from the last one: its stretch replayed, the last
// frame drawn in full. Leaves the carried state as that snapshot has it.
static bool extend_snapshots()
{
    size_t n = snapshots.size();
    if (n >= stretch_starts.size()) return false;
    const Snapshot& last = snapshots.back();
    put_back(last);
    int end = stretch_starts[n];
    for (int k = last.k; k < end; k++) pass_frame(k, k == end - 1);
    snapshots.push_back(take_snapshot(end));
    return true;
}

bool demo_prepare_seek()
{
    return extend_snapshots();
}

void demo_seek(int ms, int full_frames)
{
    int target = 0;   // the first frame of the run at or after ms
    while (frame_time_60(target) < ms) target++;
    // At least the frame before: it leaves what the frame at ms finds.
    int first_full = std::max(0, target - std::max(1, full_frames));
    // The last stretch that starts at or before the first full frame.
    size_t s = std::upper_bound(stretch_starts.begin(), stretch_starts.end(), first_full) - stretch_starts.begin() - 1;
    while (snapshots.size() <= s) extend_snapshots();
    put_back(snapshots[s]);
    for (int k = snapshots[s].k; k < target; k++) {
        bool stretch_ends = std::binary_search(stretch_starts.begin(), stretch_starts.end(), k + 1);
        pass_frame(k, k >= first_full || stretch_ends);
    }
}

void demo_seek_along(long k, const std::function<int(long)>& time_of)
{
    demo_seek(time_of(0));
    for (long j = 0; j < k; j++) {
        int f = time_of(j);
        pass_at(f, j + SEEK_EXACT_FRAMES >= k || active_set(time_of(j + 1)) != active_set(f));
    }
}

void demo_rewind()
{
    view_apply();   // the fixed projection, identities
    put_back(snapshots[0]);
}

void demo_context_remade(int ms)
{
    Snapshot run = take_snapshot(0);
    opengl_setup();
    textures_init();
    font_init();
    // The seek puts back what the snapshots keep, then the run's own automaton and
    // background come back.
    demo_seek(ms);
    clearcolor = run.clearcolor;
    life_restore(run.life);
}
