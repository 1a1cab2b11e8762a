// options.cpp: the command line, from one table of options (name, argument, help,
// what it sets); every value is checked before anything opens.
#include "shell/options.h"

#include "demo/demo.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

// A time in ms: digits only, 0 to the end of the run.
static bool parse_ms(const char* name, const char* text, int& value, std::string& error)
{
    // The text is null when the option was the last word of the command line: parse_options passes
    // it on unchecked for a row whose `needs` is null, so the setter has to give the reason
    // itself.
    if (!text) {
        error = std::string(name) + " needs a time in milliseconds";
        return false;
    }
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would make a good number look out of range.
    errno = 0;
    long v = std::strtol(text, &end, 10);
    // strtol by itself takes leading blanks and a sign, and stops quietly at the first other
    // character. Requiring digits from end to end turns away "+5", " 5", "-1" and "5s", and the
    // test of *text turns away an empty word, whose span and length are both 0.
    bool digits = *text && std::strspn(text, "0123456789") == std::strlen(text);
    if (!digits || errno || v > DEMO_LENGTH_MS) {
        error = std::string(name) + ": '" + text + "' is not a time from 0 to " + std::to_string(DEMO_LENGTH_MS) + " ms";
        return false;
    }
    // The cast keeps the value, since v is now between 0 and DEMO_LENGTH_MS. The caller's variable
    // is untouched on the failing paths.
    value = (int)v;
    return true;
}

// A whole number from low to high, digits only: "NAME: 'TEXT' is not WHAT from LOW to HIGH".
static bool parse_count(const char* name, const char* text, int low, int high, const char* what, int& value,
                        std::string& error)
{
    // A local takes the number first, so a count that is out of range does not reach `value`.
    int v = 0;
    // parse_ms does the digit and overflow checks, which also caps a count at DEMO_LENGTH_MS
    // whatever `high` says. Its message speaks of a time, so it is replaced below: "--fps 0"
    // passes parse_ms, fails v < 1 and reads "--fps: '0' is not a frame rate from 1 to 240".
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
    // A missing argument becomes an empty string, which has no 'x' and so ends in the first
    // message below.
    std::string t = text ? text : "";
    size_t x = t.find('x');
    auto number = [](const std::string& digits, int& v) {
        // Five digits at most keep atoi within an int (99999 at the largest), so a long number is
        // refused here before it can overflow.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
        v = std::atoi(digits.c_str());
        return true;
    };
    int w = 0, h = 0;
    // The split is at the first 'x': "1280x960" gives "1280" and "960", while "1x2x3" leaves "2x3"
    // for the height and fails on its 'x'. The npos test has to come first, because x + 1 would
    // otherwise wrap to 0.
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
    // Both sides are stored together, after every check, so a refused size leaves the earlier
    // width and height in place.
    width = w;
    height = h;
    return true;
}

// A value of a --chunk K/N: digits only, read as 64-bit so that no count wraps
// into a smaller one.
static bool parse_chunk(const char* text, Options& opt, std::string& error)
{
    std::string t = text ? text : "";
    size_t slash = t.find('/');
    unsigned long long k = 0, n = 0;
    auto number = [](const std::string& digits, unsigned long long& v) {
        // Nineteen digits reach 9999999999999999999 at most, which still fits in 64 bits, so
        // strtoull cannot overflow. A 32-bit read would turn 4294967298 into 2 and let it through
        // as a small count.
        if (digits.empty() || digits.size() > 19 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        v = std::strtoull(digits.c_str(), nullptr, 10);
        return true;
    };
    // The order matters: k and n are compared only after both have been read, and a K of 0 is
    // refused because chunks count from 1.
    if (slash == std::string::npos || !number(t.substr(0, slash), k) || !number(t.substr(slash + 1), n) || n < 1 ||
        n > MAX_CHUNKS || k < 1 || k > n) {
        error = "--chunk: '" + t + "' is not K/N with 1 <= K <= N <= " + std::to_string(MAX_CHUNKS);
        return false;
    }
    // Narrowing to int comes after the checks, when k <= n <= MAX_CHUNKS holds. Since k is at
    // least 1, a chunk of 0 can stand for "not given" in parse_options and in main.
    opt.chunk = (int)k;
    opt.chunks = (int)n;
    return true;
}

// A value the option takes as it is: anything but nothing.
static bool parse_text(const char* text, std::string& value)
{
    // No message is set here. The rows that use this setter all have `needs` text, so
    // parse_options reports a missing or empty value before it calls them.
    if (!text || !*text) return false;
    value = text;
    return true;
}

// A setter returns false with the reason in `error`. Its `value` is simply the next word of the
// command line, so it is null at the end of the line and is some unrelated word for an option
// without an argument.
typedef bool (*SetOption)(const char* value, Options& opt, std::string& error);

// One row per option: its name, its argument as --help writes it (null: none),
// what a missing argument needs (null: the setter says), its help (lines after
// the first indented under it), and what it sets.
struct OptionRow {
    const char* name;
    // Also decides parsing: when it is not null, parse_options skips the next word as used up.
    const char* arg;
    // When it is not null, an empty argument is refused as well as a missing one, before `set`
    // runs.
    const char* needs;
    const char* help;
    SetOption set;
};

// The lambda captures nothing, which is what lets it convert to the plain function pointer
// SetOption. The (void) casts quiet warnings about parameters a body leaves unused. A comma in a
// body must stand inside parentheses, since braces do not stop the preprocessor from splitting the
// macro's argument there.
#define SETS(body) [](const char* v, Options& o, std::string& e) -> bool { (void)v; (void)o; (void)e; body }

// The order of the rows is the order of the help text. A name given to a setter for its messages
// repeats the row's own, so renaming an option means changing both.
static const OptionRow option_table[] = {
    {"--start", "MS", nullptr, "play from MS milliseconds into the demo",
     SETS(return parse_ms("--start", v, o.start, e);)},
    {"--music", "FILE", "a module file", "play (and capture) the XM module FILE instead",
     SETS(return parse_text(v, o.music);)},
    {"--no-music", nullptr, nullptr, "play without music; a capture gets a silent audio track",
     SETS(o.no_music = true; return true;)},
    {"--frame", "MS", nullptr, "render the frame shown at MS milliseconds to the PNG file --out\n"
     "names, and exit",
     SETS(return parse_ms("--frame", v, o.frame, e);)},
    {"--out", "FILE.png", "a file name", "the PNG file --frame writes",
     SETS(return parse_text(v, o.out);)},
    {"--capture", "FILE", "a file name (.mp4, .mkv) or a folder ending in /",
     "render the demo offline with its music to FILE.mp4 or FILE.mkv\n"
     "(through ffmpeg), or to numbered PNG frames and music.wav in FOLDER/",
     SETS(return parse_text(v, o.capture);)},
    {"--fps", "N", nullptr, "frames per second of a capture, 1 to 240 (default 60)",
     SETS(return parse_count("--fps", v, 1, 240, "a frame rate", o.fps, e);)},
    {"--jobs", "N", nullptr, "capture with N processes at once, 1 to 64 (default: one per core)",
     SETS(return parse_count("--jobs", v, 1, 64, "a number of processes", o.jobs, e);)},
    {"--chunk", "K/N", nullptr,
     "capture only chunk K of N of the range, into a part file (FILE.mp4,\n"
     "FILE.mkv) or into FOLDER/ (its frames only)",
     SETS(return parse_chunk(v, o, e);)},
    {"--join", "OUT PARTS...", "the output file and its parts",
     "join the part files of --chunk, in order, into OUT with the music and\n"
     "chapters of the range (--start, --end, --fps as for the capture)",
     SETS(return parse_text(v, o.join);)},
    {"--end", "MS", nullptr, "end a capture at MS milliseconds (default 300000); --start sets its start",
     SETS(return parse_ms("--end", v, o.end, e);)},
    {"--size", "WxH", nullptr,
     "the window, the PNG of --frame or the frames of --capture (default 640x480);\n"
     "the 4:3 picture fills the largest centred 4:3 part, black bars the rest",
     SETS(return parse_size(v, o.width, o.height, e);)},
    {"--fullscreen", nullptr, nullptr, "play on the whole screen at the desktop's size (F switches while playing)",
     SETS(o.fullscreen = true; return true;)},
    {"--native", nullptr, nullptr,
     "draw at the window's size even on a software renderer, which\n"
     "otherwise draws 640x480 and scales it up",
     SETS(o.native = true; return true;)},
    {"--no-vsync", nullptr, nullptr, "do not wait for the display's refresh to show a frame",
     SETS(o.vsync = false; return true;)},
    {"--renderer", "cpu|gl", nullptr,
     "draw with our own CPU renderer, or with the system's OpenGL (default:\n"
     "OpenGL on a GPU, the CPU renderer on a software one or without a display)",
     SETS(if (!v || (std::strcmp(v, "cpu") && std::strcmp(v, "gl"))) {
         e = std::string("--renderer: '") + (v ? v : "") + "' is not cpu or gl";
         return false;
     } o.renderer = v;
     return true;)},
    {"--threads", "N", nullptr, "the CPU renderer's drawing threads, 1 to 64 (default: one per core)",
     SETS(return parse_count("--threads", v, 1, 64, "a number of threads", o.threads, e);)},
    {"--loop", nullptr, nullptr, "start again from the beginning at the end",
     SETS(o.loop = true; return true;)},
    {"--paused", nullptr, nullptr, "start held at --start; Space pauses and resumes",
     SETS(o.paused = true; return true;)},
    {"--shots", "DIR", "a folder", "where S saves the picture (default: the working directory)",
     SETS(return parse_text(v, o.shots);)},
    {"--help", nullptr, nullptr, "show this text", SETS(o.help = true; return true;)},
    {"--version", nullptr, nullptr, "show the version", SETS(o.version = true; return true;)},
};

std::string options_help()
{
    std::string text = "usage: quenvale [options]\n"
                       "Plays the demo in a 640x480 window (or --size, --fullscreen) with its music: the module\n"
                       "--music names, else music.xm when the working directory has one, else the module built\n"
                       "into the program.\n"
                       "\n";
    const size_t column = 23;   // where the help starts, after "  --option ARG" and a gap
    for (const OptionRow& row : option_table) {
        // "  --join OUT PARTS..." is 21 characters, so its two spaces bring it to exactly 23; "
        // --start MS" is 12 and is padded with 11. A longer row would push its own first help line
        // to the right.
        std::string words = std::string("  ") + row.name + (row.arg ? std::string(" ") + row.arg : "");
        words.resize(std::max(words.size() + 2, column), ' ');   // two spaces at least: the manual page splits there
        std::string help = row.help;
        // Each step goes past the newline and the 23 spaces just put in after it.
        for (size_t at = 0; (at = help.find('\n', at)) != std::string::npos; at += column + 1)
            help.insert(at + 1, column, ' ');
        text += words + help + "\n";
    }
    text += "\n"
            "Times run from 0 to 300000. Escape or closing the window ends the demo.\n"
            "\n"
            "Keys while playing: Space pause, Left/Right " + std::to_string(SEEK_STEP_MS / 1000) + " s, Down/Up " +
            std::to_string(SEEK_JUMP_MS / 1000) + " s, Page Up/Down the previous or\n"
            "next scene, Home the start, comma/period one frame back or on, O the overlay, S a shot,\n"
            "F the whole screen, Escape the end.\n";
    return text;
}

// Works in two passes: the loop applies the words from left to right through the table, then the
// checks below look at combinations, which can only be judged once all options are in, as they may
// come in any order. On failure `opt` may be partly filled. --help and --version do not cut this
// short, so a wrong option beside them is still an error.
bool parse_options(int argc, char** argv, Options& opt, std::string& error)
{
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!std::strcmp(a, "-h")) a = "--help";
        const OptionRow* row = nullptr;
        for (const OptionRow& r : option_table)
            if (!std::strcmp(a, r.name)) row = &r;
        if (!row) {
            error = std::string("unknown option '") + a + "'";
            return false;
        }
        if (row->needs && (!next || !*next)) {
            error = std::string(row->name) + " needs " + row->needs;
            return false;
        }
        // `next` is passed even to options without an argument, whose setters ignore it. A setter
        // that wants a value fails on null, so the skip below happens only when there was a word
        // to skip.
        if (!row->set(next, opt, error)) return false;
        if (row->arg) i++;
        // The parts of a join run up to the next option.
        if (!std::strcmp(row->name, "--join"))
            while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) opt.parts.push_back(argv[++i]);
    }
    if (opt.no_music && !opt.music.empty()) {
        error = "--music and --no-music cannot be used together";
        return false;
    }
    // A negative frame or end stands for "not given", because 0 is a valid time: --frame 0 draws
    // the first moment.
    if (opt.frame >= 0 && opt.out.empty()) {
        error = "--frame needs --out FILE.png";
        return false;
    }
    if (opt.frame >= 0 && !opt.capture.empty()) {
        error = "--frame and --capture cannot be used together";
        return false;
    }
    // With the check above, at most one of --frame, --capture and --join is left, which main
    // relies on when it picks a path.
    if (!opt.join.empty() && (opt.frame >= 0 || !opt.capture.empty())) {
        error = "--join cannot be used with --frame or --capture";
        return false;
    }
    // An output ending in '/' is a folder and may be joined without naming parts. back() is
    // reached only when the string is not empty.
    if (!opt.join.empty() && opt.parts.empty() && opt.join.back() != '/') {
        error = "--join needs the part files to join";
        return false;
    }
    // The frame rate is compared with its default, so a --fps 60 without a capture passes as if it
    // had not been given.
    if (opt.capture.empty() && opt.join.empty() && (opt.end >= 0 || opt.fps != 60)) {
        error = "--fps and --end are only used with --capture or --join";
        return false;
    }
    // Zero means "not given" for both, as their setters accept nothing below 1. This turns them
    // away beside --join too, where `capture` is empty.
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
    // An empty renderer passes, since main may still settle on the CPU one.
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
