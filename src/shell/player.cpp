// player.cpp: one event, one frame, one swap, with the clock running or held.
#include "shell/player.h"

#include "demo/demo.h"
#include "shell/main.h"
#include "shell/options.h"
#include "shell/overlay.h"
#include "shell/present.h"
#include "shell/screenshot.h"
#include "shell/sound.h"
#include "shell/stop.h"
#include "shell/win32.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class Player {
public:
    Player(const Options& opt, Sound& sound) : opt_(opt), sound_(sound) {}

    void run()
    {
        presenter_.configure(win.width(), win.height(), opt_.native);
        paused_ = opt_.paused;
        clock_ = opt_.start;
        t0_ = SDL_GetTicks() - (Uint32)clock_;
        if (musicflag == 1) {
            sound_.seek(clock_);     // the device opened held: a paused start stays silent
            sound_.pause(paused_);
        }
        bool drawn = false;   // the held frame is on screen
        while (!quit_ && !demo_stop_signal()) {
            SDL_Event event;
            if (SDL_PollEvent(&event)) {
                handle(event);
                drawn = false;   // a key may have changed what is shown
            }
            if (paused_ && drawn) {
                // Nothing moves: the frame on screen stays, and the time goes to
                // working out seek snapshots ahead of need, one per turn so keys
                // still answer at once. Each changes the carried state.
                presenter_.settle();   // the held frame itself first
                if (!prepared_ && demo_prepare_seek()) {
                    state_moved_ = true;
                } else {
                    prepared_ = true;
                    SDL_Delay(5);
                }
                continue;
            }
            if (state_moved_) demo_seek(clock_, SEEK_QUICK_FRAMES);
            state_moved_ = false;
            if (!paused_) clock_ = (int)(SDL_GetTicks() - t0_);
            double f0 = now_ms();
            demo_frame(clock_);
            // The overlay goes on the window's picture, after any scaling.
            if (overlay_)
                presenter_.show([](void* self) { static_cast<Player*>(self)->draw_overlay(); }, this);
            else
                presenter_.show();
            frame_ms_ = now_ms() - f0;
            drawn = true;
            if (originalaika > DEMO_LAST_MS) end_of_run();
        }
    }

private:
    void handle(const SDL_Event& event)
    {
        if (event.type == SDL_QUIT) quit_ = true;
        if (event.type != SDL_KEYDOWN) return;
        // The arrows move the clock back or on: Left/Right by a step, Down/Up by a jump.
        static const struct {
            SDLKey key;
            int ms;
        } steps[] = {{SDLK_LEFT, -SEEK_STEP_MS}, {SDLK_RIGHT, SEEK_STEP_MS}, {SDLK_DOWN, -SEEK_JUMP_MS}, {SDLK_UP, SEEK_JUMP_MS}};
        for (const auto& step : steps)
            if (event.key.keysym.sym == step.key) seek_to(clock_ + step.ms);
        switch (event.key.keysym.sym) {
        case SDLK_ESCAPE:
            quit_ = true;
            break;
        case SDLK_f:
            toggle_fullscreen();
            break;
        case SDLK_SPACE:
            set_paused(!paused_);
            break;
        case SDLK_PAGEUP:
            seek_to(scene_start_before(clock_));
            break;
        case SDLK_PAGEDOWN:
            seek_to(scene_start_after(clock_));
            break;
        case SDLK_HOME:
            seek_to(0);
            break;
        case SDLK_COMMA:
            set_paused(true);
            seek_to(frame_time_before(clock_));
            break;
        case SDLK_PERIOD:
            set_paused(true);
            seek_to(frame_time_after(clock_));
            break;
        case SDLK_o:
            overlay_ = !overlay_;
            break;
        case SDLK_s:
            shot();
            break;
        default:
            break;
        }
    }

    // Shows the picture at ms (clamped to the run) as a run from the start at 60
    // frames per second shows it, with the music from exactly there.
    void seek_to(int ms)
    {
        ms = std::max(0, std::min(ms, DEMO_LAST_MS));
        clock_ = ms;
        t0_ = SDL_GetTicks() - (Uint32)ms;
        demo_seek(ms, SEEK_QUICK_FRAMES);
        state_moved_ = false;
        if (musicflag == 1) sound_.seek(ms);
    }

    // Saves the picture at the held time, drawn at the output size whatever the
    // window shows: exactly what --frame draws at that time.
    void shot()
    {
        int w = std::min(opt_.width, win.width()), h = std::min(opt_.height, win.height());
        view_set_output(w, h);
        view_apply();
        demo_seek(clock_);
        demo_frame(clock_);
        char name[32];
        std::snprintf(name, sizeof name, "quenvale_%06d.png", clock_);
        std::string path = opt_.shots + "/" + name, error;
        if (!write_frame_png(path.c_str(), error)) std::fprintf(stderr, "quenvale: %s: %s\n", path.c_str(), error.c_str());
        presenter_.configure(win.width(), win.height(), opt_.native);
        demo_seek(clock_, SEEK_QUICK_FRAMES);   // the shot drew its frames at its size
        state_moved_ = false;
    }

    void draw_overlay() const
    {
        overlay_draw(overlay_lines(), win.width(), win.height());
    }

    std::vector<std::string> overlay_lines() const
    {
        std::vector<std::string> lines;
        char line[96];
        std::snprintf(line, sizeof line, "%d:%02d.%03d%s", clock_ / 60000, clock_ / 1000 % 60, clock_ % 1000,
                      paused_ ? "  paused" : "");
        lines.push_back(line);
        ActiveScene active[SCENE_COUNT];
        int n = timeline_at(clock_, active);
        for (int i = 0; i < n; i++) {
            std::snprintf(line, sizeof line, "%s t=%.3f", timeline[active[i].index].name, active[i].t);
            lines.push_back(line);
        }
        std::snprintf(line, sizeof line, "%.1f ms  %.0f fps", frame_ms_, frame_ms_ > 0 ? 1000.0 / frame_ms_ : 0.0);
        lines.push_back(line);
        return lines;
    }

    static double now_ms()
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    void set_paused(bool paused)
    {
        if (paused == paused_) return;
        paused_ = paused;
        // The clock goes on from where it was held.
        if (!paused_) t0_ = SDL_GetTicks() - (Uint32)clock_;
        if (musicflag == 1) sound_.pause(paused_);
    }

    void toggle_fullscreen()
    {
        bool context_lost = false;
        if (!win.set_fullscreen(!win.fullscreen(), context_lost))
            std::fprintf(stderr, "quenvale: cannot switch the screen mode: %s\n", window_error());
        presenter_.configure(win.width(), win.height(), opt_.native);
        if (context_lost) {
            presenter_.forget();
            demo_context_remade(clock_);
        }
    }

    void end_of_run()
    {
        if (!opt_.loop) {
            quit_ = true;
            return;
        }
        // The next round starts as the first did: from start-up's state, with the music.
        demo_rewind();
        clock_ = 0;
        t0_ = SDL_GetTicks();
        if (musicflag == 1) sound_.play(0);
    }

    const Options& opt_;
    Sound& sound_;
    Presenter presenter_;
    bool quit_ = false;
    bool paused_ = false;
    bool overlay_ = false;
    bool prepared_ = false;      // every seek snapshot is worked out
    bool state_moved_ = false;   // working them out left the carried state elsewhere
    double frame_ms_ = 0;     // how long the last frame took to draw and show
    int clock_ = 0;    // ms of the frame shown, held while paused
    Uint32 t0_ = 0;    // SDL_GetTicks() at the clock's 0 while it runs
};

}  // namespace

void play(const Options& opt, Sound& sound)
{
    Player(opt, sound).run();
}
