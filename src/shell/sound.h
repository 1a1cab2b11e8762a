// sound.h: plays the music on its own thread: the module --music names, else
// "music.xm" in the working directory when there is one, else the module built
// into the program (data/music.xm at build time).
//
// init() loads the module and opens the audio device paused, play() starts it
// and it runs with no per-frame servicing, release() stops it and frees
// everything. A file or device that cannot be used costs one line on stderr
// and the demo runs on in silence.
#pragma once

#include <cstddef>
#include <string>

class Sound {
public:
    Sound() {}
    ~Sound() {}
    bool init();                  // loads the module; always true: the demo goes on, silently if it must
    void play(int start_ms = 0);  // starts the music start_ms into the module
    void pause(bool paused);      // holds the music where it is, or lets it go on
    void seek(int ms);            // places the music ms into the module, playing or held as it was
    void release();               // closes the device, then frees the module
};

const char* const MUSIC_FILE = "music.xm";         // read from the working directory when it is there
const long long MUSIC_MAX_BYTES = 64LL << 20;      // larger files are refused unread
const int MUSIC_RATE = 44100;                      // output frames per second, stereo s16
const int MUSIC_BUFFER_FRAMES = 1024;              // device buffer: about 23 ms at 44.1 kHz

// Names the module file to play instead of music.xm or the built-in one; "" for those.
void music_choose(const std::string& file);
// The module the music comes from, as messages name it: the --music file,
// "music.xm", or "the built-in music".
std::string music_name();
// Whether that module can be loaded; false with the reason in `why`.
bool music_check(std::string& why);
// The module rendered from start_ms, as a capture hears it: `frames` stereo
// samples at `rate`, the same on every run (no dither); silence after its end.
// False with the reason in `why` when the module cannot be loaded.
bool music_render(int start_ms, int rate, long frames, short* out, std::string& why);
// Writes 16-bit stereo samples at `rate` as a WAV file, under a temporary name
// renamed when complete; false with the system's reason.
bool write_wav(const std::string& path, const short* samples, long frames, int rate, std::string& error);

// Walks the XM headers of a whole file in memory: empty when every pattern,
// instrument and sample it declares lies inside the file, else why not.
std::string xm_problem(const void* data, size_t size);
