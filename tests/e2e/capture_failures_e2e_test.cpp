// Captures that fail: the farm's options reach the workers as they were given,
// a hang-up or a full disk leaves no file and no process behind, and a capture
// that cannot do what was asked says so instead of ending with status 0.
#include "support/process.h"
#include "support/trace.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <fstream>
#include <sstream>
#include <thread>

static const std::string EXE = QUENVALE_EXE;
static const std::string FARM = std::string(QUENVALE_SOURCE_DIR) + "/scripts/farm.sh";

// Every file and folder under dir, hidden ones too, as paths relative to it.
static std::vector<std::string> everything_under(const std::string& dir, const std::string& prefix = "")
{
    std::vector<std::string> names;
    if (DIR* d = opendir((dir + "/" + prefix).c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            names.push_back(prefix + name);
            if (e->d_type == DT_DIR) {
                std::vector<std::string> inner = everything_under(dir, prefix + name + "/");
                names.insert(names.end(), inner.begin(), inner.end());
            }
        }
        closedir(d);
    }
    return names;
}

static std::string joined(const std::vector<std::string>& names)
{
    std::string s;
    for (const std::string& n : names) s += n + " ";
    return s;
}

// The processes, other than this one, whose command line mentions `tag`.
static std::vector<std::string> processes_mentioning(const std::string& tag)
{
    std::vector<std::string> found;
    if (DIR* d = opendir("/proc")) {
        while (dirent* e = readdir(d)) {
            int pid = std::atoi(e->d_name);
            if (pid <= 0 || pid == getpid()) continue;
            std::ifstream in(std::string("/proc/") + e->d_name + "/cmdline", std::ios::binary);
            std::string cmd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (char& c : cmd)
                if (c == 0) c = ' ';
            if (cmd.find(tag) != std::string::npos) found.push_back(std::string(e->d_name) + ": " + cmd);
        }
        closedir(d);
    }
    return found;
}

// The lines of stderr other than the progress ones.
static std::vector<std::string> message_lines(const std::string& err)
{
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string l; std::getline(in, l);)
        if (!l.empty() && l.rfind("capturing:", 0) != 0 && l.rfind("captured ", 0) != 0) lines.push_back(l);
    return lines;
}

static bool wait_until(const std::function<bool()>& done, double seconds)
{
    for (auto t0 = std::chrono::steady_clock::now();
         std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() < seconds;
         std::this_thread::sleep_for(std::chrono::milliseconds(50)))
        if (done()) return true;
    return done();
}

// A value with everything a shell acts on reaches a farm worker as one word: the
// worker's own complaint quotes it whole, and nothing it holds was run. Names the
// farm cannot make (another extension, or one holding a command) are refused.
TEST(CaptureFailures, FarmPassesEveryArgumentLiterally)
{
    ScratchDir dir;
    const std::string value = "640x480;touch " + dir.file("semicolon") + " $(touch " + dir.file("substituted") +
                              ") `touch " + dir.file("backquoted") + "` 'single' \"double\" {} {.}";
    RunResult r = run_program({FARM, ":", "1", dir.file("farm.mkv"), "--start", "1000", "--end", "1050", "--size", value},
                              300);
    EXPECT_NE(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("quenvale: --size: '" + value + "' is not a size such as 1280x960"), std::string::npos) << r.err;

    for (const std::string& out : {dir.file("farm.avi"), dir.file("x.$(touch " + dir.file("extension") + ")")}) {
        RunResult e = run_program({FARM, ":", "1", out, "--start", "1000", "--end", "1050"}, 60);
        EXPECT_EQ(e.status, 2) << out;
        EXPECT_EQ(message_lines(e.err).size(), 1u) << e.err;
        EXPECT_NE(e.err.find("must end in .mp4 or .mkv"), std::string::npos) << e.err;
    }
    EXPECT_EQ(joined(everything_under(dir.path)), "") << "the farm ran part of an option as a command";
}

// SIGHUP (a closed terminal, a lost ssh session) to the whole process group or to
// the program alone ends a video capture as SIGTERM does: status 129, nothing in
// the folder, no ffmpeg or worker left running. SIGKILL cannot be cleaned up
// after, but the children still end with the program.
TEST(CaptureFailures, HangUpOrKillLeavesNoFileAndNoProcess)
{
    struct Case {
        const char* jobs;
        bool group;   // the signal to the process group, as a terminal sends it
        int sig;
    } cases[] = {{"1", true, SIGHUP}, {"2", true, SIGHUP}, {"2", false, SIGHUP}, {"1", false, SIGKILL}, {"2", false, SIGKILL}};
    for (const Case& c : cases) {
        ScratchDir dir;
        std::string label = std::string("--jobs ") + c.jobs + (c.group ? ", group " : ", program ") + strsignal(c.sig);
        // setsid: the program leads a process group of its own, as in a terminal.
        Child child = start_program({"/usr/bin/setsid", EXE, "--capture", dir.file("v.mp4"), "--start", "100000", "--end",
                                     "130000", "--jobs", c.jobs},
                                    {}, dir.path);
        // Signalled once the encoders have started on their temporary files.
        bool started = wait_until(
            [&] {
                for (const std::string& n : everything_under(dir.path))
                    if (n.find(".partial") != std::string::npos) return true;
                return false;
            },
            120);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        kill(c.group ? -child.pid : child.pid, c.sig);
        RunResult r = wait_program(child, 60);
        EXPECT_TRUE(started) << label << ": " << r.err;
        EXPECT_EQ(r.status, 128 + c.sig) << label << ": " << r.err;
        if (c.sig == SIGHUP) {
            EXPECT_EQ(message_lines(r.err).size(), 1u) << label << ": " << r.err;
            EXPECT_NE(r.err.find("quenvale: capture stopped after "), std::string::npos) << label << ": " << r.err;
        }
        EXPECT_TRUE(wait_until([&] { return processes_mentioning(dir.path).empty(); }, 10))
            << label << ": left running: " << joined(processes_mentioning(dir.path));
        for (const std::string& p : processes_mentioning(dir.path)) kill(std::atoi(p.c_str()), SIGKILL);
        // After SIGKILL the workers clean up their own parts; the program's files stay.
        if (c.sig == SIGHUP || std::string(c.jobs) == "2") {
            EXPECT_EQ(joined(everything_under(dir.path)), "") << label << ": left behind";
        }
    }
}

// A full disk at any point leaves nothing in the folder (nor the folder, when the
// run made it) and costs one line of ours. Needs root for a small tmpfs.
TEST(CaptureFailures, FullDiskLeavesNothing)
{
    if (getuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
    struct Case {
        const char* size;                 // of the tmpfs
        std::vector<std::string> args;    // DISK stands for the mount point
        const char* message;
    } cases[] = {
        // 82 s: molecules, DNA and amino acids, about 240 kB a frame as PNG and 3 MB a second as video
        {"16k", {"--frame", "82000", "--out", "DISK/f.png"}, "quenvale: DISK/f.png: No space left on device"},
        // music.wav fits, the frames do not
        {"1m", {"--capture", "DISK/frames/", "--start", "82000", "--end", "82500", "--jobs", "1"}, "No space left on device"},
        {"1m", {"--capture", "DISK/a/b/", "--start", "82000", "--end", "82500", "--jobs", "2"},
         "of 2 failed (DISK/a/b/frame_0000"},
        // the WAV beside the video does not fit
        {"64k", {"--capture", "DISK/v.mp4", "--start", "17000", "--end", "18000", "--jobs", "1"},
         "quenvale: DISK/.v.mp4.audio.wav: No space left on device"},
        // the WAV fits, the video does not; the parts do not
        // (ffmpeg ends Matroska with status 0 on a full disk: the frames are counted)
        {"400k", {"--capture", "DISK/v.mkv", "--start", "82000", "--end", "83000", "--jobs", "1"}, "ffmpeg wrote only"},
        {"400k", {"--capture", "DISK/v.mp4", "--start", "82000", "--end", "83000", "--jobs", "2"}, "No space left on device"},
    };
    ScratchDir dir;
    std::string disk = dir.file("disk");
    mkdir(disk.c_str(), 0755);
    for (Case& c : cases) {
        ASSERT_EQ(mount("tmpfs", disk.c_str(), "tmpfs", 0, (std::string("size=") + c.size).c_str()), 0) << strerror(errno);
        std::vector<std::string> argv = {EXE};
        std::string label;
        for (std::string a : c.args) {
            if (a.rfind("DISK", 0) == 0) a = disk + a.substr(4);
            argv.push_back(a);
            label += a + " ";
        }
        RunResult r = run_program(argv, 300, {}, dir.path);
        std::string message = c.message;
        if (message.find("DISK") != std::string::npos) message.replace(message.find("DISK"), 4, disk);
        EXPECT_EQ(r.status, 1) << label << r.err;
        std::vector<std::string> lines = message_lines(r.err);
        EXPECT_EQ(lines.size(), 1u) << label << r.err;
        EXPECT_EQ(lines.empty() ? "" : lines[0].substr(0, 10), "quenvale: ") << label << r.err;
        EXPECT_NE(r.err.find(message), std::string::npos) << label << r.err;
        EXPECT_EQ(joined(everything_under(disk)), "") << label << ": left behind";
        umount(disk.c_str());
    }
}

// What used to end with status 0 without doing what was asked: each is now one
// line and a non-zero status, and is found before a frame is drawn.
TEST(CaptureFailures, NoFalseSuccess)
{
    ScratchDir dir;
    mkdir(dir.file("taken.mp4").c_str(), 0755);
    const std::string too_long = dir.file(std::string(245, 'n') + ".mp4");   // fits, but its temporary names do not
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        // counts that wrapped around in 32 bits
        {{"--capture", dir.file("a.mp4"), "--start", "1000", "--end", "1050", "--chunk", "1/4294967297"}, 2,
         "--chunk: '1/4294967297' is not K/N"},
        {{"--capture", dir.file("a.mp4"), "--start", "1000", "--end", "1050", "--chunk", "4294967298/4294967299"}, 2,
         "is not K/N"},
        // 60 frames cannot make 100000 chunks
        {{"--capture", dir.file("a.mp4"), "--start", "1000", "--end", "2000", "--chunk", "5/100000"}, 1,
         "the range has 60 frames, so this chunk would be empty"},
        // the music asked for cannot be had
        {{"--capture", dir.file("a.mp4"), "--start", "1000", "--end", "1050", "--music", dir.file("missing.xm")}, 1,
         "missing.xm: not found; a capture needs its music"},
        {{"--capture", dir.file("f/"), "--start", "1000", "--end", "1050", "--music", dir.path}, 1,
         "a capture needs its music"},
        // names that cannot be written, found before drawing
        {{"--capture", dir.file("taken.mp4"), "--start", "1000", "--end", "1050", "--jobs", "1"}, 1, "taken.mp4: is a folder"},
        {{"--capture", too_long, "--start", "1000", "--end", "1050", "--jobs", "2"}, 1, "File name too long"},
        {{"--frame", "1000", "--out", dir.file("taken.mp4")}, 1, "taken.mp4: is a folder"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {EXE};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        RunResult r = run_program(argv, 300, {}, dir.path);
        EXPECT_EQ(r.status, c.status) << c.message << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // One line and no progress: nothing was drawn.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_EQ(joined(everything_under(dir.path)), "taken.mp4 ") << "left behind";
}

// --no-music gives a capture a silent audio track.
TEST(CaptureFailures, NoMusicCaptureIsSilent)
{
    ScratchDir dir;
    std::string out = dir.file("quiet/");
    // 82 s: the music is playing there.
    RunResult r = run_program({EXE, "--capture", out, "--start", "82000", "--end", "82050", "--jobs", "1", "--no-music"},
                              300, {}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(out + "music.wav", std::ios::binary);
    std::string wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(wav.size(), 44u + 2400 * 4);
    EXPECT_EQ(wav.find_first_not_of('\0', 44), std::string::npos) << "the track is not silent";
}

// A join checks that its parts hold the range's frames at its rate: parts of
// another range or rate are refused before any music is rendered or file made.
TEST(CaptureFailures, JoinRefusesPartsThatDoNotCoverTheRange)
{
    ScratchDir dir;
    std::string part = dir.file("part.mkv");
    RunResult p = run_program({EXE, "--capture", part, "--start", "1000", "--end", "2000", "--chunk", "1/1"}, 300, {},
                              dir.path);
    ASSERT_EQ(p.status, 0) << p.err;
    struct Case {
        std::vector<std::string> range;
        int status;
        const char* message;
    } cases[] = {
        {{"--start", "1000", "--end", "2000"}, 0, ""},
        {{}, 1, "the parts hold 60 frames, but 0 to 300000 ms at 60 fps is 18000"},
        {{"--start", "1000", "--end", "1500"}, 1, "the parts hold 60 frames, but 1000 to 1500 ms at 60 fps is 30"},
        {{"--start", "1000", "--end", "2000", "--fps", "30"}, 1, "part.mkv: 60/1 frames per second, not the --fps 30"},
    };
    for (const Case& c : cases) {
        std::string out = dir.file("joined.mkv");
        std::vector<std::string> argv = {EXE, "--join", out, part};
        argv.insert(argv.end(), c.range.begin(), c.range.end());
        RunResult r = run_program(argv, 300, {}, dir.path);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        if (c.status) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_EQ(joined(everything_under(dir.path)), "part.mkv ") << "left behind";
        } else {
            EXPECT_EQ(access(out.c_str(), F_OK), 0);
            unlink(out.c_str());
        }
    }
}
