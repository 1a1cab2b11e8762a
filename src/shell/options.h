// options.h: the command line. With no options the demo plays from the start.
#pragma once

#include <string>
#include <vector>

struct Options {
    bool help = false;
    bool version = false;    // --version: print "quenvale VERSION" and exit
    bool no_music = false;   // run as with musicflag other than 1
    std::string music;       // --music FILE: the module to play instead of music.xm or the built-in one
    int frame = -1;          // --frame MS: render one frame to `out` and exit
    std::string out;         // --out FILE.png
    int start = 0;           // --start MS: play (or capture) from MS
    std::string capture;     // --capture FILE: render offline to FILE.mp4, FILE.mkv or FOLDER/
    int fps = 60;            // --fps N: capture rate, 1..240
    int end = -1;            // --end MS: capture up to MS (default the end of the run)
    int width = 640;         // --size WxH: the window, the PNG of --frame, the frames of --capture
    int height = 480;
    bool fullscreen = false; // --fullscreen: play on the whole screen at the desktop's size
    bool native = false;     // --native: draw at the window's size even on a software renderer
    bool vsync = true;       // --no-vsync: swap as soon as a frame is drawn
    std::string renderer;    // --renderer cpu|gl: who draws; empty: chosen (see choose_renderer)
    int threads = 0;         // --threads N: the CPU renderer's drawing threads (0: one per core)
    bool loop = false;       // --loop: start again from 0 at the end
    bool paused = false;     // --paused: start held at --start (Space lets it go)
    std::string shots = "."; // --shots DIR: where S saves the picture
    int jobs = 0;            // --jobs N: capture worker processes (0: one per core)
    int chunk = 0;           // --chunk K/N: render chunk K of N of a capture into a part file
    int chunks = 1;
    std::string join;        // --join OUT PARTS...: join part files into OUT with the music
    std::vector<std::string> parts;
};

const int MIN_WIDTH = 160;    // the smallest --size
const int MIN_HEIGHT = 120;
// The largest side: SDL 1.2 keeps a row's length in bytes in 16 bits. The OpenGL
// driver's own limit is checked once the window is open.
const int MAX_SIDE = 16383;
const int MAX_CHUNKS = 100000;   // the largest N of --chunk K/N

// Fills opt from argv; on a bad option returns false with a one-line reason.
bool parse_options(int argc, char** argv, Options& opt, std::string& error);
// The usage text --help prints, and the manual page is made from: the options
// listed from the same table parse_options reads.
std::string options_help();
