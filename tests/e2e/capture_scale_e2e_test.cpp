// Captures shared out among processes and machines: the same frames and music
// whichever way, parts joined at the right frames, chapters, failures cleaned up.
#include "support/picture.h"
#include "support/process.h"
#include "support/sameness.h"
#include "support/trace.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

static const std::string EXE = QUENVALE_EXE;
static const std::string DATA = std::string(QUENVALE_SOURCE_DIR) + "/data";

static std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Whether ffprobe's compact chapter list has one from `start` to `end` s titled `title`.
static bool has_chapter(const std::string& chapters, const std::string& start, const std::string& end,
                        const std::string& title)
{
    std::istringstream in(chapters);
    for (std::string line; std::getline(in, line);)
        if (line.find("|start_time=" + start + "|") != std::string::npos &&
            line.find("|end_time=" + end + "|") != std::string::npos && line.find("|tag:title=" + title) != std::string::npos)
            return true;
    return false;
}

static std::vector<std::string> files_in(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

static RunResult capture(const std::vector<std::string>& args, const std::vector<std::string>& env = {})
{
    std::vector<std::string> argv = {EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, 600, env, DATA);
}

static Picture frame_at(const ScratchDir& dir, int ms)
{
    std::string out = dir.file("frame-" + std::to_string(ms) + ".png");
    RunResult r = run_program({EXE, "--frame", std::to_string(ms), "--out", out}, 120, {}, DATA);
    EXPECT_EQ(r.status, 0) << r.err;
    Picture p;
    EXPECT_TRUE(read_picture(out, p));
    return p;
}

// Frame k of a video, decoded.
static Picture decoded(const ScratchDir& dir, const std::string& video, int k)
{
    std::string out = dir.file("decoded-" + std::to_string(k) + ".png");
    command_output("ffmpeg -v error -y -i '" + video + "' -vf 'select=eq(n\\," + std::to_string(k) + ")' -vframes 1 '" + out + "'");
    Picture p;
    EXPECT_TRUE(read_picture(out, p)) << "frame " << k << " of " << video;
    return p;
}

TEST(CaptureScale, FolderWithOneOrTwoJobsHasTheSameFramesAndMusic)
{
    ScratchDir dir;
    std::string one = dir.file("one/"), two = dir.file("two/");
    mkdir(one.c_str(), 0755);
    mkdir(two.c_str(), 0755);
    // Molecules, DNA and amino acids: 30 frames, the second process from frame 15.
    for (const auto& [out, jobs] : {std::pair<std::string, const char*>{one, "1"}, {two, "2"}}) {
        RunResult r = capture({"--capture", out, "--start", "82000", "--end", "82500", "--jobs", jobs});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    EXPECT_TRUE(slurp(one + "music.wav") == slurp(two + "music.wav"));
    EXPECT_EQ(slurp(one + "music.wav").size(), 44u + 24000 * 4);
    int identical = 0;
    for (int k = 0; k < 30; k++) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.png", k);
        Picture a, b;
        ASSERT_TRUE(read_picture(one + name, a)) << name;
        ASSERT_TRUE(read_picture(two + name, b)) << name;
        Sameness s = compare_pictures(a, b);
        if (a.rgb != b.rgb) std::printf("sameness: %s, one job against two: %s\n", name, summary(s).c_str());
        EXPECT_TRUE(looks_same(s)) << name << ": " << summary(s);
        identical += a.rgb == b.rgb;
    }
    EXPECT_EQ(files_in(two).size(), 31u);
    // The rasteriser's pixels depend slightly on everything drawn before, so a
    // process that starts mid-range differs from one that drew it all in a few
    // pixels by a level: most frames are identical to the byte.
    EXPECT_GE(identical, 25);
    // The second process's first frame is exactly --frame at its time.
    Picture first;
    ASSERT_TRUE(read_picture(two + "frame_000015.png", first));
    EXPECT_TRUE(first.rgb == frame_at(dir, 82250).rgb);
}

// Three parts joined: 60 frames, one second, and at each joint the frames either
// side are those of their own times, not a neighbour's.
TEST(CaptureScale, JoinedVideoHasTheRangesFramesAndChapters)
{
    ScratchDir dir;
    std::string video = dir.file("jellyfish.mp4");
    RunResult r = capture({"--capture", video, "--start", "160500", "--end", "161500", "--jobs", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string probe = command_output("ffprobe -v error -count_frames -select_streams v -show_entries "
                                     "stream=nb_read_frames:format=duration -of compact '" + video + "'");
    EXPECT_NE(probe.find("nb_read_frames=60"), std::string::npos) << probe;
    EXPECT_NE(probe.find("duration=1.0"), std::string::npos) << probe;
    for (int k : {19, 20, 39, 40}) {
        Picture got = decoded(dir, video, k);
        Sameness own = compare_pictures(got, frame_at(dir, 160500 + k * 1000 / 60));
        for (int other : {k - 1, k + 1}) {
            Sameness near = compare_pictures(got, frame_at(dir, 160500 + other * 1000 / 60));
            EXPECT_TRUE(worse(near, own)) << "frame " << k << " (" << summary(own) << ") looks more like frame "
                                          << other << " (" << summary(near) << ")";
        }
    }
    // One chapter per scene: the sea, which the range opens in, then the jellyfish at 161 s.
    std::string chapters = command_output("ffprobe -v error -show_chapters -of compact '" + video + "'");
    EXPECT_TRUE(has_chapter(chapters, "0.000000", "0.500000", "meri")) << chapters;
    EXPECT_TRUE(has_chapter(chapters, "0.500000", "1.000000", "meduusa")) << chapters;
    EXPECT_EQ(std::count(chapters.begin(), chapters.end(), '\n'), 2) << chapters;
    for (const std::string& name : files_in(dir.path)) EXPECT_NE(name[0], '.') << name << " left behind";
}

// The farm script with this machine as both hosts makes the video --jobs makes
// (the farm's hosts draw with the CPU renderer, whatever their GPU).
TEST(CaptureScale, FarmCommandMakesTheSameVideoAsJobs)
{
    ScratchDir dir;
    std::string farm = dir.file("farm.mkv"), jobs = dir.file("jobs.mkv");
    RunResult f = run_program({std::string(QUENVALE_SOURCE_DIR) + "/scripts/farm.sh", ":,:", "3", farm, "--start",
                               "189500", "--end", "190500"},
                              600);
    ASSERT_EQ(f.status, 0) << f.err;
    RunResult j = capture({"--renderer", "cpu", "--capture", jobs, "--start", "189500", "--end", "190500", "--jobs", "3"});
    ASSERT_EQ(j.status, 0) << j.err;
    auto frames = [](const std::string& v) {
        std::string md5 = command_output("ffmpeg -v error -i '" + v + "' -map 0:v -f framemd5 -");
        std::string lines;
        std::istringstream in(md5);
        for (std::string l; std::getline(in, l);)
            if (!l.empty() && l[0] != '#') lines += l + "\n";
        return lines;
    };
    std::string a = frames(farm), b = frames(jobs);
    EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), 60);
    EXPECT_EQ(a, b);
    std::string chapters = command_output("ffprobe -v error -show_chapters -of compact '" + farm + "'");
    EXPECT_TRUE(has_chapter(chapters, "0.500000", "1.000000", "evoluutio")) << chapters;
    EXPECT_TRUE(has_chapter(chapters, "0.000000", "0.500000", "meduusa")) << chapters;
    for (const std::string& name : files_in(QUENVALE_SOURCE_DIR)) EXPECT_NE(name.rfind("farm-", 0), 0u) << name << " left behind";
}

// A worker that dies stops the capture: status 1, one line saying so, and no
// video or part left behind.
TEST(CaptureScale, FailingWorkerLeavesNoFile)
{
    ScratchDir dir;
    std::string stand_in = dir.file("worker.sh");
    std::ofstream(stand_in) << "#!/bin/sh\n"
                               "case \"$*\" in *'--chunk 2/2'*) sleep 1; exit 1 ;; esac\n"
                               "exec '" << EXE << "' \"$@\"\n";
    chmod(stand_in.c_str(), 0755);
    std::string out = dir.file("out/");
    mkdir(out.c_str(), 0755);
    std::string video = out + "broken.mp4";
    RunResult r = capture({"--capture", video, "--start", "100000", "--end", "104000", "--jobs", "2"},
                          {"QUENVALE_CAPTURE_WORKER=" + stand_in});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("quenvale: capture worker 2 of 2 failed (status 1); nothing written to " + video), std::string::npos)
        << r.err;
    for (const std::string& name : files_in(out)) ADD_FAILURE() << name << " left behind";
}
