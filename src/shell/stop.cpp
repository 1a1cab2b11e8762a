// stop.cpp: the stop signals, recorded for the loops to see.
#include "shell/stop.h"

#include <csignal>

static volatile sig_atomic_t stop_signal = 0;   // SIGINT, SIGTERM or SIGHUP once received

static void on_stop_signal(int sig)
{
    stop_signal = sig;
}

void stop_signals_install()
{
    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGTERM, on_stop_signal);
    // A closed terminal or a lost ssh session: a capture cleans up as for TERM.
    std::signal(SIGHUP, on_stop_signal);
}

int demo_stop_signal()
{
    return stop_signal;
}
