// The CPU renderer end to end: it needs no display, and a frame's bytes depend on
// its time alone: a capture in one process or in chunks, a single frame, and any
// number of drawing threads give the same picture.
#include "support/picture.h"
#include "support/process.h"

#include "shell/capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

static const std::string EXE = QUENVALE_EXE;

namespace {

std::string temp_dir()
{
    char tmpl[] = "/tmp/quenvale-cpu-XXXXXX";
    return std::string(mkdtemp(tmpl)) + "/";
}

// The environment of a machine without a display: the program must not look for one.
const std::vector<std::string> NO_DISPLAY = {"DISPLAY=", "WAYLAND_DISPLAY="};

Picture frame_file(const std::string& path)
{
    Picture p;
    EXPECT_TRUE(read_picture(path, p)) << path;
    return p;
}

std::string frame_name(long k)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06ld.png", k);
    return name;
}

}   // namespace

TEST(CpuRenderer, DrawsSingleFramesAndCapturesWithoutADisplay)
{
    std::string dir = temp_dir();
    RunResult f = run_program({EXE, "--frame", "205000", "--out", dir + "one.png"}, 120, NO_DISPLAY, dir);
    ASSERT_EQ(f.status, 0) << f.err;
    Picture one = frame_file(dir + "one.png");
    EXPECT_EQ(one.width, 640);
    EXPECT_EQ(one.height, 480);

    RunResult c = run_program({EXE, "--capture", dir + "clip.mp4", "--start", "205000", "--end", "205500"}, 300,
                              NO_DISPLAY, dir);
    ASSERT_EQ(c.status, 0) << c.err;
    std::string streams = command_output("ffprobe -v error -show_entries stream=codec_type,nb_frames -of csv=p=0 '" +
                                         dir + "clip.mp4'");
    EXPECT_NE(streams.find("video,30"), std::string::npos) << streams;
    EXPECT_NE(streams.find("audio"), std::string::npos) << streams;
    command_output("rm -rf '" + dir + "'");
}

// Five moments of heavy drawing: the big bang's points, the cells, the jellyfish,
// the flowers, the galaxy.
TEST(CpuRenderer, EveryWayOfDrawingAFrameGivesTheSameBytes)
{
    const int starts[] = {20000, 118000, 175500, 229000, 290000};
    const int LENGTH = 250;   // ms: 15 frames at 60 fps
    for (int start : starts) {
        SCOPED_TRACE(start);
        std::string dir = temp_dir();
        std::string range_start = std::to_string(start), range_end = std::to_string(start + LENGTH);
        for (const char* jobs : {"1", "3"}) {
            std::string out = dir + "jobs" + jobs + "/";
            RunResult r = run_program({EXE, "--renderer", "cpu", "--capture", out, "--start", range_start, "--end",
                                       range_end, "--jobs", jobs},
                                      300, NO_DISPLAY, dir);
            ASSERT_EQ(r.status, 0) << r.err;
        }
        CaptureSettings s;
        s.start = start;
        s.end = start + LENGTH;
        long frames = capture_frame_count(s);
        for (long k = 0; k < frames; k++) {
            Picture one = frame_file(dir + "jobs1/" + frame_name(k));
            Picture three = frame_file(dir + "jobs3/" + frame_name(k));
            EXPECT_TRUE(one.rgb == three.rgb) << "frame " << k << ": --jobs 1 and --jobs 3 differ";
        }
        // The last frame drawn alone after a seek, by one, two and four threads.
        long last = frames - 1;
        Picture captured = frame_file(dir + "jobs1/" + frame_name(last));
        for (const char* threads : {"1", "2", "4"}) {
            std::string out = dir + "single-" + threads + ".png";
            RunResult r = run_program({EXE, "--renderer", "cpu", "--threads", threads, "--frame",
                                       std::to_string(capture_frame_time(s, last)), "--out", out},
                                      120, NO_DISPLAY, dir);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(frame_file(out).rgb == captured.rgb)
                << "--frame with " << threads << " threads differs from the capture's frame " << last;
        }
        command_output("rm -rf '" + dir + "'");
    }
}
