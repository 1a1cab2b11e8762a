// sound.h: plays "music.xm" from the working directory, on its own thread.
//
// init() loads the module, play() starts it and it runs with no per-frame
// servicing, release() stops it and frees everything.
#pragma once

class Sound {
public:
    Sound() {}
    ~Sound() {}
    bool init();                  // loads the module; the demo goes on silently if it cannot
    void play(int start_ms = 0);  // starts the music start_ms into the module
    void release();
};
