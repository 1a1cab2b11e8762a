// progress.h: a capture's progress on stderr, redrawn in place on a terminal, a
// line every few seconds otherwise.
#pragma once

#include <chrono>
#include <cstdio>
#include <unistd.h>

class Progress {
public:
    explicit Progress(long total) : total_(total), tty_(isatty(2)), t0_(now()), last_(-1e9) {}

    // `done` of the total frames are drawn.
    void update(long done)
    {
        double t = now() - t0_;
        if (done < total_ && t - last_ < (tty_ ? 0.25 : 5.0)) return;
        last_ = t;
        double rate = t > 0 ? done / t : 0;
        double left = rate > 0 ? (total_ - done) / rate : 0;
        std::fprintf(stderr, "%scapturing: %3.0f%%  %ld/%ld frames  %.1f fps  %.0f s left%s",
                     tty_ ? "\r" : "", 100.0 * done / total_, done, total_, rate, left, tty_ ? "\033[K" : "\n");
        std::fflush(stderr);
    }

    // The closing line: how many frames in how long.
    void finish(long done)
    {
        double t = now() - t0_;
        std::fprintf(stderr, "%scaptured %ld frames in %.1f s (%.1f frames per second)\n", tty_ ? "\r\033[K" : "", done, t,
                     t > 0 ? done / t : 0.0);
    }

private:
    static double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
    long total_;
    bool tty_;
    double t0_, last_;   // s: the start, the last line
};
