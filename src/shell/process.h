// process.h: the programs a capture runs (ffmpeg, ffprobe, its own workers):
// starting one, waiting for it, and reading what it wrote.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Starts `args` (args[0] found on PATH, or a path) with its standard input from
// `in`, its output to `out` and its errors to `err` (-1: ours), and `env`
// ("NAME=value") added to its environment. The child ends with this process: it
// gets SIGTERM when we are gone, however we went. The child's id, or -1.
pid_t process_start(std::vector<std::string> args, int in, int out, int err, const char* env = nullptr);
// Whether `pid` has ended, waiting for it when `block`; its status (or 128 + the
// signal that ended it) in `status`. False while it runs, and when a signal to us
// interrupted the wait, so the caller can look at the stop signal.
bool process_ended(pid_t pid, bool block, int& status);
// Waits for `pid` to end; its status, or 128 + the signal that ended it (127 when
// it cannot be waited for). A stop signal to us is passed on to it as SIGTERM, so
// that a long child ends when asked.
int process_wait(pid_t pid);

// An in-memory file for a child's output or errors: read only when needed, never
// fills up, and needs no disk (the disk may be what is full).
int memory_file(const char* name);
// All that was written to a memory file.
std::string memory_file_text(int fd);
// The last non-empty line written to a memory file, without our own "quenvale: ".
std::string last_line(int fd);
// Writes all n bytes to fd (a pipe), through interruptions; false when it cannot.
bool write_all(int fd, const unsigned char* p, size_t n);
