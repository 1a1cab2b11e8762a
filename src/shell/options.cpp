// options.cpp: command-line parsing; every value is checked before anything opens.
#include "shell/options.h"

#include "demo/demo.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

const char* options_help()
{
    return "usage: quenvale [options]\n"
           "Plays the demo in a 640x480 window (or --size, --fullscreen) with its music: the module\n"
           "--music names, else music.xm when the working directory has one, else the module built\n"
           "into the program.\n"
           "\n"
           "  --start MS           play from MS milliseconds into the demo\n"
           "  --music FILE         play (and capture) the XM module FILE instead\n"
           "  --no-music           play without music; a capture gets a silent audio track\n"
           "  --frame MS --out F   render the frame shown at MS milliseconds to the PNG file F and exit\n"
           "  --capture FILE       render the demo offline with its music to FILE.mp4 or FILE.mkv\n"
           "                       (through ffmpeg), or to numbered PNG frames and music.wav in FOLDER/\n"
           "  --fps N              frames per second of a capture, 1 to 240 (default 60)\n"
           "  --jobs N             capture with N processes at once, 1 to 64 (default: one per core)\n"
           "  --chunk K/N          capture only chunk K of N of the range, into a part file (FILE.mp4,\n"
           "                       FILE.mkv) or into FOLDER/ (its frames only)\n"
           "  --join OUT PARTS...  join the part files of --chunk, in order, into OUT with the music and\n"
           "                       chapters of the range (--start, --end, --fps as for the capture)\n"
           "  --end MS             end a capture at MS milliseconds (default 300000); --start sets its start\n"
           "  --size WxH           the window, the PNG of --frame or the frames of --capture (default 640x480);\n"
           "                       the 4:3 picture fills the largest centred 4:3 part, black bars the rest\n"
           "  --fullscreen         play on the whole screen at the desktop's size (F switches while playing)\n"
           "  --native             draw at the window's size even on a software renderer, which\n"
           "                       otherwise draws 640x480 and scales it up\n"
           "  --no-vsync           do not wait for the display's refresh to show a frame\n"
           "  --renderer cpu|gl    draw with our own CPU renderer, or with the system's OpenGL (default:\n"
           "                       OpenGL on a GPU, the CPU renderer on a software one or without a display)\n"
           "  --threads N          the CPU renderer's drawing threads, 1 to 64 (default: one per core)\n"
           "  --loop               start again from the beginning at the end\n"
           "  --paused             start held at --start; Space pauses and resumes\n"
           "  --shots DIR          where S saves the picture (default: the working directory)\n"
           "  --help               show this text\n"
           "  --version            show the version\n"
           "\n"
           "Times run from 0 to 300000. Escape or closing the window ends the demo.\n"
           "\n"
           "Keys while playing: Space pause, Left/Right 1 s, Down/Up 10 s, Page Up/Down the previous or\n"
           "next scene, Home the start, comma/period one frame back or on, O the overlay, S a shot,\n"
           "F the whole screen, Escape the end.\n";
}

// A time in ms: digits only, 0 to the end of the run.
static bool parse_ms(const char* name, const char* text, int& value, std::string& error)
{
    if (!text) {
        error = std::string(name) + " needs a time in milliseconds";
        return false;
    }
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    bool digits = *text && std::strspn(text, "0123456789") == std::strlen(text);
    if (!digits || errno || v > DEMO_LENGTH_MS) {
        error = std::string(name) + ": '" + text + "' is not a time from 0 to " + std::to_string(DEMO_LENGTH_MS) + " ms";
        return false;
    }
    value = (int)v;
    return true;
}

// A whole number from low to high, digits only: "NAME: 'TEXT' is not WHAT from LOW to HIGH".
static bool parse_count(const char* name, const char* text, int low, int high, const char* what, int& value,
                        std::string& error)
{
    int v = 0;
    if (!parse_ms(name, text, v, error) || v < low || v > high) {
        error = std::string(name) + ": '" + (text ? text : "") + "' is not " + what + " from " + std::to_string(low) +
                " to " + std::to_string(high);
        return false;
    }
    value = v;
    return true;
}

// WxH with each side digits only, from MIN_WIDTH × MIN_HEIGHT to MAX_SIDE a side.
static bool parse_size(const char* text, int& width, int& height, std::string& error)
{
    std::string t = text ? text : "";
    size_t x = t.find('x');
    auto number = [](const std::string& digits, int& v) {
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
        v = std::atoi(digits.c_str());
        return true;
    };
    int w = 0, h = 0;
    if (x == std::string::npos || !number(t.substr(0, x), w) || !number(t.substr(x + 1), h)) {
        error = "--size: '" + t + "' is not a size such as 1280x960";
        return false;
    }
    if (w < MIN_WIDTH || h < MIN_HEIGHT) {
        error = "--size: " + t + " is smaller than " + std::to_string(MIN_WIDTH) + "x" + std::to_string(MIN_HEIGHT);
        return false;
    }
    if (w > MAX_SIDE || h > MAX_SIDE) {
        error = "--size: " + t + " is larger than " + std::to_string(MAX_SIDE) + " on a side";
        return false;
    }
    width = w;
    height = h;
    return true;
}

bool parse_options(int argc, char** argv, Options& opt, std::string& error)
{
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            opt.help = true;
        } else if (!std::strcmp(a, "--version")) {
            opt.version = true;
        } else if (!std::strcmp(a, "--music")) {
            if (!next || !*next) {
                error = "--music needs a module file";
                return false;
            }
            opt.music = next;
            i++;
        } else if (!std::strcmp(a, "--no-music")) {
            opt.no_music = true;
        } else if (!std::strcmp(a, "--frame")) {
            if (!parse_ms(a, next, opt.frame, error)) return false;
            i++;
        } else if (!std::strcmp(a, "--start")) {
            if (!parse_ms(a, next, opt.start, error)) return false;
            i++;
        } else if (!std::strcmp(a, "--end")) {
            if (!parse_ms(a, next, opt.end, error)) return false;
            i++;
        } else if (!std::strcmp(a, "--fps")) {
            if (!parse_count(a, next, 1, 240, "a frame rate", opt.fps, error)) return false;
            i++;
        } else if (!std::strcmp(a, "--capture")) {
            if (!next || !*next) {
                error = "--capture needs a file name (.mp4, .mkv) or a folder ending in /";
                return false;
            }
            opt.capture = next;
            i++;
        } else if (!std::strcmp(a, "--size")) {
            if (!parse_size(next, opt.width, opt.height, error)) return false;
            i++;
        } else if (!std::strcmp(a, "--fullscreen")) {
            opt.fullscreen = true;
        } else if (!std::strcmp(a, "--native")) {
            opt.native = true;
        } else if (!std::strcmp(a, "--no-vsync")) {
            opt.vsync = false;
        } else if (!std::strcmp(a, "--renderer")) {
            if (!next || (std::strcmp(next, "cpu") && std::strcmp(next, "gl"))) {
                error = std::string("--renderer: '") + (next ? next : "") + "' is not cpu or gl";
                return false;
            }
            opt.renderer = next;
            i++;
        } else if (!std::strcmp(a, "--threads")) {
            if (!parse_count(a, next, 1, 64, "a number of threads", opt.threads, error)) return false;
            i++;
        } else if (!std::strcmp(a, "--loop")) {
            opt.loop = true;
        } else if (!std::strcmp(a, "--paused")) {
            opt.paused = true;
        } else if (!std::strcmp(a, "--shots")) {
            if (!next || !*next) {
                error = "--shots needs a folder";
                return false;
            }
            opt.shots = next;
            i++;
        } else if (!std::strcmp(a, "--jobs")) {
            if (!parse_count(a, next, 1, 64, "a number of processes", opt.jobs, error)) return false;
            i++;
        } else if (!std::strcmp(a, "--chunk")) {
            // Read as 64-bit and range-checked, so no count wraps into a smaller one.
            std::string t = next ? next : "";
            size_t slash = t.find('/');
            unsigned long long k = 0, n = 0;
            auto number = [](const std::string& digits, unsigned long long& v) {
                if (digits.empty() || digits.size() > 19 || digits.find_first_not_of("0123456789") != std::string::npos)
                    return false;
                v = std::strtoull(digits.c_str(), nullptr, 10);
                return true;
            };
            if (slash == std::string::npos || !number(t.substr(0, slash), k) || !number(t.substr(slash + 1), n) ||
                n < 1 || n > 100000 || k < 1 || k > n) {
                error = "--chunk: '" + t + "' is not K/N with 1 <= K <= N <= 100000";
                return false;
            }
            opt.chunk = (int)k;
            opt.chunks = (int)n;
            i++;
        } else if (!std::strcmp(a, "--join")) {
            if (!next || !*next) {
                error = "--join needs the output file and its parts";
                return false;
            }
            opt.join = next;
            i++;
            while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) opt.parts.push_back(argv[++i]);
        } else if (!std::strcmp(a, "--out")) {
            if (!next || !*next) {
                error = "--out needs a file name";
                return false;
            }
            opt.out = next;
            i++;
        } else {
            error = std::string("unknown option '") + a + "'";
            return false;
        }
    }
    if (opt.no_music && !opt.music.empty()) {
        error = "--music and --no-music cannot be used together";
        return false;
    }
    if (opt.frame >= 0 && opt.out.empty()) {
        error = "--frame needs --out FILE.png";
        return false;
    }
    if (opt.frame >= 0 && !opt.capture.empty()) {
        error = "--frame and --capture cannot be used together";
        return false;
    }
    if (!opt.join.empty() && (opt.frame >= 0 || !opt.capture.empty())) {
        error = "--join cannot be used with --frame or --capture";
        return false;
    }
    if (!opt.join.empty() && opt.parts.empty() && opt.join.back() != '/') {
        error = "--join needs the part files to join";
        return false;
    }
    if (opt.capture.empty() && opt.join.empty() && (opt.end >= 0 || opt.fps != 60)) {
        error = "--fps and --end are only used with --capture or --join";
        return false;
    }
    if (opt.capture.empty() && (opt.jobs || opt.chunk)) {
        error = "--jobs and --chunk are only used with --capture";
        return false;
    }
    if (opt.jobs && opt.chunk) {
        error = "--jobs and --chunk cannot be used together";
        return false;
    }
    if ((opt.frame >= 0 || !opt.capture.empty() || !opt.join.empty()) && (opt.fullscreen || opt.native || !opt.vsync || opt.loop || opt.paused)) {
        error = "--fullscreen, --native, --no-vsync, --loop and --paused are only used when playing";
        return false;
    }
    if (opt.threads && opt.renderer == "gl") {
        error = "--threads is only used with the CPU renderer";
        return false;
    }
    if (opt.frame < 0 && !opt.out.empty()) {
        error = "--out is only used with --frame";
        return false;
    }
    return true;
}
