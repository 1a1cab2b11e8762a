// process.h: running the real executable from tests, and driving its window.
#pragma once

#include "support/picture.h"

#include <string>
#include <vector>

struct RunResult {
    int status = -1;        // exit status, or 128 + signal
    std::string err;        // what it wrote on stderr
    double seconds = 0;     // wall time
};

// A started program: stderr goes to a temporary file.
struct Child {
    int pid = -1;
    std::string err_path;
};

// Starts argv[0] with the given arguments; env entries "NAME=value" are set,
// "NAME=" entries (empty value) are removed from the environment.
Child start_program(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                    const std::string& cwd = "");
// Waits up to timeout seconds, then kills it; status is -1 after a timeout.
RunResult wait_program(Child& c, double timeout);
RunResult run_program(const std::vector<std::string>& argv, double timeout, const std::vector<std::string>& env = {},
                      const std::string& cwd = "");

// What a shell command writes on its standard output.
std::string command_output(const std::string& command);

// The X11 window titled `title` that process `pid` opened on $DISPLAY, waiting up
// to timeout seconds for it (tests run in parallel on one display).
unsigned long find_window(const char* title, int pid, double timeout);
void window_size(unsigned long window, int& width, int& height);
// Waits until the window shows something other than white (the demo is drawing).
bool wait_for_picture(unsigned long window, double timeout);
// What the window shows, read from the display; false if it cannot be read.
bool window_picture(unsigned long window, Picture& out);
// The size of the screen of $DISPLAY.
void screen_size(int& width, int& height);
void send_key(unsigned long window, unsigned int keysym);   // a key press and release
void send_close(unsigned long window);                       // what a window manager's close does
