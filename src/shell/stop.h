// stop.h: SIGINT, SIGTERM and SIGHUP end a run the way Escape does, so the audio
// device and a capture's partial files are dealt with before the process exits.
#pragma once

// Installs the handlers, over SDL's own ones, which would turn a signal into a plain quit.
void stop_signals_install();
// The signal (SIGINT, SIGTERM or SIGHUP) that asked the run to stop, or 0.
int demo_stop_signal();
