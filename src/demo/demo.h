// demo.h: the scene timeline and the frame function.
//
// A frame is a function of its time in ms plus the state carried from earlier
// frames (clearcolor, the life automaton, leftover OpenGL state). Everything
// that draws a frame, in real time or not, goes through demo_frame().
#pragma once

#include "render/view.h"

#include <functional>

// One row of the timeline: a scene's protocol and its window in ms (both ends inclusive).
struct Scene {
    const char* name;
    void (*init)();
    void (*draw)(float t);
    void (*release)();
    void (*advance)(float t);   // state a skipped frame would have changed, or null
    int interval[2];
};

const int SCENE_COUNT = 15;
extern const Scene timeline[SCENE_COUNT];   // drawing order; the only place scene windows live

const int DEMO_LAST_MS = 299999;   // the loop ends after the first frame past this
const int DEMO_LENGTH_MS = 300000; // largest time the renderers accept

// Told each start-up step's name and ms: the uploads (each finished with glFinish
// before the next starts), then the scene builds, which ran beside them.
typedef void (*StartupStepTimer)(const char* step, double ms);
// clearcolor, fixed GL state, textures, captions, scene builds (on a second thread).
void demo_startup(StartupStepTimer timer = nullptr);
void demo_shutdown();           // scene releases, textures, captions
// A scene drawn in a frame: its timeline row and its progress.
struct ActiveScene {
    int index;
    float t;
};
// The scenes a frame at ms draws, in drawing order; returns how many.
int timeline_at(int ms, ActiveScene out[SCENE_COUNT]);

// Told about each step of a frame as it is drawn: the clear (scene -1), then each
// scene by its timeline row. For checks between the steps; drawing nothing.
class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    virtual void after(int scene, int ms) = 0;
};
// Clear, identity, originalaika = ms, walk the timeline.
void demo_frame(int ms, FrameObserver* observer = nullptr);
// Brings carried state to what a run from 0 at exactly 60 frames per second has
// just before a frame at ms, from whatever state the run is in: the OpenGL state
// the scenes leave, clearcolor and the automaton. Kept at the start of each
// stretch of the same scenes (worked out the first time a seek passes it), so a
// seek replays at most one stretch, drawing only its last frames.
// The software rasteriser's pixels also depend slightly on the frames drawn just
// before (a few pixels off by one); they settle after SEEK_EXACT_FRAMES frames,
// which a seek draws by default so the frame at ms is exact to the byte. A
// player's seek may draw fewer: the picture then looks the same, faster.
const int SEEK_EXACT_FRAMES = 4;
// A player's seek: the frame before the new time only, so the picture shows at
// once and looks as --frame draws it (its few rounding pixels settle over the
// next frames); a shot seeks exactly.
const int SEEK_QUICK_FRAMES = 1;
void demo_seek(int ms, int full_frames = SEEK_EXACT_FRAMES);
// Brings carried state to what a run has just before its frame k when it started
// with demo_seek(time_of(0)) and then drew frames at time_of(0), time_of(1), ...
// (a capture's frame grid): exact to the byte, as demo_seek is.
void demo_seek_along(long k, const std::function<int(long)>& time_of);
// Works out the next stretch's start state ahead of need; false once all are known.
// Changes the carried state: seek before drawing again.
bool demo_prepare_seek();
// The player's seek keys, here and on the web page: Left/Right and Down/Up.
const int SEEK_STEP_MS = 1000;
const int SEEK_JUMP_MS = 10000;
int frame_time_60(int k);       // time of frame k of a 60 fps run from 0, in whole ms
int frame_time_before(int ms);  // the 60 fps frame times just before and just after ms
int frame_time_after(int ms);
int scene_start_before(int ms); // the start of the last scene that starts before ms, or 0
int scene_start_after(int ms);  // the start of the first scene that starts after ms, or ms
// Puts back everything start-up left, so that the next frame drawn is as the
// first frame of the run would be: the carried state and the OpenGL state the
// scenes change. For a run that starts again from 0.
void demo_rewind();
// The OpenGL context was made anew (a new window): uploads the textures and
// captions again and brings the OpenGL state the scenes leave to what a run has
// just before a frame at ms. The carried state outside OpenGL stays as it is.
void demo_context_remade(int ms);
