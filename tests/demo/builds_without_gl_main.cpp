// builds_without_gl_main.cpp: every scene build in a process that has no OpenGL.
// The program is linked without any OpenGL, GLU or window library, their functions
// left at address 0: a build that calls one of them crashes here, where without a
// context the call would silently do nothing. The crash prints the addresses of the
// calls that led to it; addr2line -f -e builds_without_gl names the build.
#include "demo/demo.h"
#include "math/matikka.h"

#include <csignal>
#include <cstdio>
#include <execinfo.h>
#include <fstream>
#include <string>
#include <unistd.h>

static void crashed(int)
{
    static const char said[] = "a build called a library this process does not have:\n";
    write(2, said, sizeof said - 1);
    void* calls[32];
    backtrace_symbols_fd(calls, backtrace(calls, 32), 2);
    _exit(4);
}

int main()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("libGL") != std::string::npos || line.find("libOpenGL") != std::string::npos) {
            std::fprintf(stderr, "an OpenGL library is loaded: %s\n", line.c_str());
            return 2;
        }
    void* first[1];
    backtrace(first, 1);   // loads what it needs now, not in the handler
    std::signal(SIGSEGV, crashed);
    for (const Scene& s : timeline) s.init();
    // The whole sequence was drawn: the seed the last build leaves.
    if (SEED != 3307299862u) {
        std::fprintf(stderr, "the builds leave the seed at %u\n", SEED);
        return 3;
    }
    return 0;
}
