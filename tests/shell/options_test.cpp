// The command line: what each option sets, and the one line a bad one costs.
#include "shell/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parses `args` as the program's options; the error, or "" when they parse.
std::string parse(std::vector<std::string> args, Options& opt)
{
    // Stands in for the program name, which takes argv[0] as it would in main, so the options
    // under test begin at index 1.
    std::vector<char*> argv = {const_cast<char*>("quenvale")};
    // The pointers lead into the strings of `args`, which is a by-value copy and lives until parse
    // returns. An empty argument still gets a valid pointer, to its terminating zero, so `--music
    // ""` reaches the parser as a real but empty value.
    for (std::string& a : args) argv.push_back(&a[0]);
    std::string error;
    // Success is reported as "" whatever `error` holds, so a refusal that left its message empty
    // would look like success here.
    return parse_options((int)argv.size(), argv.data(), opt, error) ? "" : error;
}

}  // namespace

TEST(Options, BadOptionsAndValuesSayWhich)
{
    // Several rows sit just past a limit: 300001 ms against 300000, 65 threads against 64. The
    // chunk count 4294967297 is 2^32 + 1, which cut to 32 bits would become 1 and pass as a valid
    // 1/1, so the row catches a parser that narrows before it checks the range.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--start"}, "--start needs a time in milliseconds"},
        {{"--start", "12s"}, "--start: '12s' is not a time from 0 to 300000 ms"},
        {{"--start", "300001"}, "--start: '300001' is not a time from 0 to 300000 ms"},
        {{"--music"}, "--music needs a module file"},
        {{"--music", ""}, "--music needs a module file"},
        {{"--capture"}, "--capture needs a file name (.mp4, .mkv) or a folder ending in /"},
        {{"--shots"}, "--shots needs a folder"},
        {{"--frame", "5", "--out"}, "--out needs a file name"},
        {{"--join"}, "--join needs the output file and its parts"},
        {{"--fps", "0", "--capture", "f/"}, "--fps: '0' is not a frame rate from 1 to 240"},
        {{"--threads", "65"}, "--threads: '65' is not a number of threads from 1 to 64"},
        {{"--size", "1280"}, "--size: '1280' is not a size such as 1280x960"},
        {{"--size", "100x100"}, "--size: 100x100 is smaller than 160x120"},
        {{"--renderer", "vulkan"}, "--renderer: 'vulkan' is not cpu or gl"},
        {{"--chunk", "1/4294967297", "--capture", "f/"}, "--chunk: '1/4294967297' is not K/N with 1 <= K <= N <= 100000"},
        {{"--chunk", "3/2", "--capture", "f/"}, "--chunk: '3/2' is not K/N with 1 <= K <= N <= 100000"},
        {{"--music", "a.xm", "--no-music"}, "--music and --no-music cannot be used together"},
        {{"--frame", "5"}, "--frame needs --out FILE.png"},
        {{"--out", "a.png"}, "--out is only used with --frame"},
        {{"--fps", "30"}, "--fps and --end are only used with --capture or --join"},
        {{"--frame", "5", "--out", "a.png", "--loop"}, "--fullscreen, --native, --no-vsync, --loop and --paused are only used when playing"},
        {{"--threads", "2", "--renderer", "gl"}, "--threads is only used with the CPU renderer"},
    };
    // Each row starts from fresh Options, so nothing set by one command line can cause or hide an
    // error in the next.
    for (const auto& c : cases) {
        Options opt;
        // The label is the row's first argument, not always the one at fault: the row that lacks a
        // value for --out is reported under --frame.
        EXPECT_EQ(parse(c.args, opt), c.error) << c.args[0];
    }
}

TEST(Options, ValuesLandWhereTheySay)
{
    Options opt;
    // --join takes the first name as the output and the names after it, up to the next option, as
    // parts. ASSERT stops the test here on a refusal, since the fields would then mean little.
    ASSERT_EQ(parse({"--join", "out.mp4", "a.mp4", "b.mp4", "--fps", "30", "--start", "1000", "--end", "2000",
                     "--music", "x.xm", "--size", "1280x960"},
                    opt),
              "");
    EXPECT_EQ(opt.join, "out.mp4");
    EXPECT_EQ(opt.parts, (std::vector<std::string>{"a.mp4", "b.mp4"}));
    EXPECT_EQ(opt.fps, 30);
    EXPECT_EQ(opt.start, 1000);
    EXPECT_EQ(opt.end, 2000);
    EXPECT_EQ(opt.music, "x.xm");
    EXPECT_EQ(opt.width, 1280);
    EXPECT_EQ(opt.height, 960);

    // Needs its own Options: the playing flags are refused alongside other modes, and --threads
    // goes only with the cpu renderer.
    Options play;
    ASSERT_EQ(parse({"-h", "--fullscreen", "--no-vsync", "--paused", "--renderer", "cpu", "--threads", "3"}, play), "");
    EXPECT_TRUE(play.help);
    EXPECT_TRUE(play.fullscreen);
    EXPECT_FALSE(play.vsync);
    EXPECT_TRUE(play.paused);
    EXPECT_EQ(play.renderer, "cpu");
    EXPECT_EQ(play.threads, 3);

    Options chunk;
    // 100000 is the largest N accepted, so this pins the inclusive end of the range; K lands in
    // `chunk` and N in `chunks`.
    ASSERT_EQ(parse({"--capture", "f/", "--chunk", "2/100000"}, chunk), "");
    EXPECT_EQ(chunk.chunk, 2);
    EXPECT_EQ(chunk.chunks, 100000);
}
