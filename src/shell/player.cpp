// player.cpp: one event, one frame, one swap, with the clock running or held.
#include "shell/player.h"

#include "demo/demo.h"
#include "shell/main.h"
#include "shell/options.h"
#include "shell/present.h"
#include "shell/sound.h"
#include "shell/stop.h"
#include "shell/win32.h"

#include <SDL.h>

#include <cstdio>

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
            sound_.play(clock_);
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
                SDL_Delay(5);    // nothing moves: the frame on screen stays
                continue;
            }
            if (!paused_) clock_ = (int)(SDL_GetTicks() - t0_);
            demo_frame(clock_);
            presenter_.show();
            drawn = true;
            if (originalaika > DEMO_LAST_MS) end_of_run();
        }
    }

private:
    void handle(const SDL_Event& event)
    {
        if (event.type == SDL_QUIT) quit_ = true;
        if (event.type != SDL_KEYDOWN) return;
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
        default:
            break;
        }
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
    int clock_ = 0;    // ms of the frame shown, held while paused
    Uint32 t0_ = 0;    // SDL_GetTicks() at the clock's 0 while it runs
};

}  // namespace

void play(const Options& opt, Sound& sound)
{
    Player(opt, sound).run();
}
