// Offline capture: frames equal single-frame renders, audio lines up, videos play, errors stop early.
#include "support/picture.h"
#include "support/process.h"
#include "support/sameness.h"

#include "shell/capture.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

static const std::string EXE = QUENVALE_EXE;

// The folders the tests make, removed with their files when the tests end.
static struct MadeDirs {
    std::vector<std::string> paths;
    ~MadeDirs()
    {
        std::error_code ignored;
        for (const std::string& p : paths) std::filesystem::remove_all(p, ignored);
    }
} made_dirs;

static std::string make_temp_dir()
{
    char tmpl[] = "/tmp/quenvale-capture-XXXXXX";
    std::string d = mkdtemp(tmpl);
    made_dirs.paths.push_back(d);
    return d + "/";
}

// A working folder holding the shipped module as its music.xm.
static std::string dir_with_music()
{
    std::string d = make_temp_dir();
    std::ifstream in(std::string(QUENVALE_SOURCE_DIR) + "/data/music.xm", std::ios::binary);
    std::ofstream out(d + "music.xm", std::ios::binary);
    out << in.rdbuf();
    return d;
}

static std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

static std::vector<unsigned char> png_pixels(const std::string& path)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    std::vector<unsigned char> rgb;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return rgb;
    img.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(img));
    png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr);
    return rgb;
}

TEST(Capture, FramesMatchSingleFramesAndAudioLinesUp)
{
    std::string dir = dir_with_music();
    std::string out = dir + "frames/";
    mkdir(out.c_str(), 0755);
    // 82000 ms: molecules, DNA and amino acids overlap.
    RunResult r = run_program({EXE, "--capture", out, "--start", "82000", "--end", "82250", "--jobs", "1"}, 300, {}, dir);
    ASSERT_EQ(r.status, 0) << r.err;

    CaptureSettings s;
    s.start = 82000;
    s.end = 82250;
    long frames = capture_frame_count(s);
    EXPECT_EQ(frames, 15);
    for (long k : {0L, 7L, 14L}) {
        int ms = capture_frame_time(s, k);
        std::string single = dir + "single.png";
        RunResult f = run_program({EXE, "--frame", std::to_string(ms), "--out", single}, 120, {}, dir);
        ASSERT_EQ(f.status, 0) << f.err;
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06ld.png", k);
        Picture a, b;
        ASSERT_TRUE(read_picture(out + name, a)) << name;
        ASSERT_TRUE(read_picture(single, b));
        ASSERT_EQ(a.rgb.size(), 640u * 480 * 3) << name;
        // The first frame follows the same seek as --frame and is it to the byte. Later
        // ones were drawn after other frames, on which the rasteriser's pixels depend
        // by a level here and there.
        if (k == 0)
            EXPECT_TRUE(a.rgb == b.rgb) << "frame 0 at " << ms << " ms differs from --frame";
        else
            EXPECT_TRUE(looks_same(compare_pictures(a, b))) << "frame " << k << " at " << ms << " ms: "
                                                            << summary(compare_pictures(a, b));
    }

    // music.wav: 44-byte header, then exactly the samples of those frames: the
    // module as played from its start, 82 s in (a seek keeps notes already struck).
    std::string wav = slurp(out + "music.wav");
    long samples = capture_frame_sample(s, frames);
    EXPECT_EQ(samples, 12000);
    ASSERT_EQ(wav.size(), 44 + (size_t)samples * 4);
    std::string module = slurp(dir + "music.xm");
    openmpt_module* mod = openmpt_module_create_from_memory2(module.data(), module.size(), nullptr, nullptr, nullptr,
                                                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(mod, nullptr);
    openmpt_module_ctl_set_integer(mod, "dither", 0);
    std::vector<short> expected((size_t)samples * 2), skipped(2 * 4096);
    for (long left = 82L * 48000; left > 0;) {
        size_t n = openmpt_module_read_interleaved_stereo(mod, 48000, std::min(left, 4096L), skipped.data());
        ASSERT_GT(n, 0u);
        left -= (long)n;
    }
    ASSERT_EQ(openmpt_module_read_interleaved_stereo(mod, 48000, samples, expected.data()), (size_t)samples);
    openmpt_module_destroy(mod);
    const short* got = (const short*)(wav.data() + 44);
    double dot = 0, ee = 0, gg = 0;
    for (size_t i = 0; i < expected.size(); i++) {
        dot += (double)got[i] * expected[i];
        ee += (double)expected[i] * expected[i];
        gg += (double)got[i] * got[i];
    }
    EXPECT_GT(dot / std::sqrt(ee * gg), 0.99) << "the captured music is not the module at 82 s";
    bool any_sound = false;
    for (short v : expected) any_sound |= v != 0;
    EXPECT_TRUE(any_sound) << "the stretch should not be silent";
}

// The encoder reads our own 4:2:0 conversion of each frame: it must be ffmpeg's
// own conversion of the frame (BT.601, video range) but for rounding and the
// chroma's filter. Wrong coefficients, range or plane order would be levels off.
TEST(Capture, FramesReachTheEncoderAsFfmpegConvertsThem)
{
    std::string dir = make_temp_dir();
    std::string png = dir + "f.png";
    // The flowers: saturated colours on dark ground, fine edges.
    RunResult f = run_program({EXE, "--renderer", "cpu", "--frame", "229000", "--out", png}, 120);
    ASSERT_EQ(f.status, 0) << f.err;
    Picture p;
    ASSERT_TRUE(read_picture(png, p));
    ASSERT_EQ(p.rgb.size(), 640u * 480 * 3);
    std::vector<unsigned char> ours(640 * 480 * 3 / 2);
    capture_yuv420(p.rgb.data(), 640, 480, ours.data());
    std::string theirs = command_output("ffmpeg -v error -i '" + png + "' -f rawvideo -pix_fmt yuv420p -");
    ASSERT_EQ(theirs.size(), ours.size());
    const size_t luma = 640 * 480;
    struct Plane {
        const char* name;
        size_t at, size;
        double mean_limit;
        int max_limit;
    } planes[] = {{"Y", 0, luma, 0.05, 1}, {"U", luma, luma / 4, 0.5, 24}, {"V", luma + luma / 4, luma / 4, 0.5, 24}};
    for (const Plane& pl : planes) {
        double sum = 0;
        int worst = 0;
        for (size_t i = pl.at; i < pl.at + pl.size; i++) {
            int d = std::abs((int)ours[i] - (int)(unsigned char)theirs[i]);
            sum += d;
            worst = std::max(worst, d);
        }
        // The chroma's filters differ (ffmpeg's reaches past the 2×2 pixels): at sharp edges by more.
        EXPECT_LT(sum / pl.size, pl.mean_limit) << pl.name;
        EXPECT_LE(worst, pl.max_limit) << pl.name;
        std::printf("%s: mean difference %.3f, largest %d\n", pl.name, sum / pl.size, worst);
    }
}

TEST(Capture, VideosHaveTheRateFormatAndOneAudioStream)
{
    std::string dir = dir_with_music();
    for (const char* ext : {".mp4", ".mkv"}) {
        std::string file = dir + "clip" + ext;
        RunResult r = run_program({EXE, "--capture", file, "--start", "17000", "--end", "18000", "--fps", "25"}, 300, {}, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        std::string probe = command_output("ffprobe -v error -show_entries stream=codec_type,codec_name,pix_fmt,r_frame_rate:"
                                         "format=duration -of compact '" + file + "'");
        EXPECT_NE(probe.find("codec_type=video"), std::string::npos) << probe;
        EXPECT_NE(probe.find("pix_fmt=yuv420p"), std::string::npos) << probe;
        EXPECT_NE(probe.find("r_frame_rate=25/1"), std::string::npos) << probe;
        EXPECT_NE(probe.find(std::string("codec_name=") + (ext == std::string(".mp4") ? "aac" : "flac")), std::string::npos)
            << probe;
        size_t audio = 0;
        for (size_t p = probe.find("codec_type=audio"); p != std::string::npos; p = probe.find("codec_type=audio", p + 1))
            audio++;
        EXPECT_EQ(audio, 1u) << probe;
        size_t d = probe.find("duration=");
        ASSERT_NE(d, std::string::npos);
        EXPECT_NEAR(std::stod(probe.substr(d + 9)), 1.0, 0.05) << probe;
        EXPECT_NE(access((file + ".audio.wav").c_str(), F_OK), 0) << "temporary audio left behind";
    }
}

TEST(Capture, ErrorsStopBeforeRendering)
{
    std::string dir = make_temp_dir();
    std::string empty_path = make_temp_dir();
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        const char* message;
    } cases[] = {
        {{"--capture", dir + "x.avi"}, {}, "unknown output type"},
        {{"--capture", dir + "missing/x.mp4"}, {}, "no such folder"},
        {{"--capture", dir + "x.mp4"}, {"PATH=" + empty_path}, "ffmpeg is not installed (Debian package: ffmpeg)"},
        {{"--capture", dir, "--start", "5000", "--end", "5000"}, {}, "must be before --end"},
        {{"--capture", dir, "--fps", "241"}, {}, "--fps"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {EXE};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        RunResult r = run_program(argv, 30, c.env, dir);
        EXPECT_NE(r.status, 0) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// A folder capture makes its folder and the parents it lacks. One that cannot be
// made (a file in the way, a name too long for the file system) is one line,
// status 1, and the folders made on the way there are gone again; so are those
// made for a capture that then finds no window to draw in.
TEST(Capture, MakesMissingFoldersOrNone)
{
    std::string dir = make_temp_dir();
    RunResult r = run_program({EXE, "--capture", dir + "a/b/c/", "--start", "1000", "--end", "1050", "--jobs", "1"}, 120,
                              {}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(png_pixels(dir + "a/b/c/frame_000000.png").size(), 640u * 480 * 3) << "no first frame";
    EXPECT_EQ(access((dir + "a/b/c/music.wav").c_str(), F_OK), 0) << "no music.wav";

    std::ofstream(dir + "plain") << "a file";
    const std::string too_long(300, 'n');
    for (const std::string& target : {dir + "plain/sub/", dir + "plain/", dir + "new/deeper/" + too_long + "/"}) {
        RunResult f = run_program({EXE, "--capture", target, "--start", "1000", "--end", "1050"}, 30, {}, dir);
        EXPECT_EQ(f.status, 1) << target;
        EXPECT_NE(f.err.find("cannot make this folder"), std::string::npos) << f.err;
        EXPECT_EQ(std::count(f.err.begin(), f.err.end(), '\n'), 1) << f.err;
        EXPECT_EQ(slurp(dir + "plain"), "a file");
        EXPECT_NE(access((dir + "new").c_str(), F_OK), 0) << target << ": left a folder behind";
    }
    for (const char* jobs : {"1", "2"}) {
        RunResult f = run_program({EXE, "--capture", dir + "new/deeper/", "--start", "1000", "--end", "1050", "--jobs", jobs},
                                  60, {"DISPLAY=:87"}, dir);
        EXPECT_EQ(f.status, 1) << jobs << " jobs: " << f.err;
        EXPECT_NE(f.err.find("cannot open"), std::string::npos) << f.err;
        EXPECT_NE(access((dir + "new").c_str(), F_OK), 0) << jobs << " jobs, no window: left a folder behind";
    }
}

TEST(Capture, EncoderDyingLeavesNoFile)
{
    // A stand-in ffmpeg that reads a little and fails.
    std::string dir = dir_with_music();
    std::string bin = make_temp_dir();
    std::ofstream(bin + "ffmpeg") << "#!/bin/sh\nhead -c 100000 >/dev/null\nexit 1\n";
    chmod((bin + "ffmpeg").c_str(), 0755);
    std::string file = dir + "broken.mp4";
    RunResult r = run_program({EXE, "--capture", file, "--start", "1000", "--end", "3000"}, 300,
                              {"PATH=" + bin + ":/usr/bin:/bin"}, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ffmpeg"), std::string::npos) << r.err;
    EXPECT_NE(access(file.c_str(), F_OK), 0) << "a half-written file was left under the final name";
    EXPECT_NE(access((dir + ".broken.mp4.partial").c_str(), F_OK), 0);
}
