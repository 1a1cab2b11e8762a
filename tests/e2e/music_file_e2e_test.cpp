// music.xm that is no readable file: a directory, a file its user may not read,
// a named pipe nobody writes to, a link to nowhere. The demo says so in one line
// and plays on in silence to the end, exit status 0.
#include "support/process.h"
#include "support/trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const uid_t NOBODY = 65534;

struct FileCase {
    const char* name;
    const char* line;   // the whole line on stderr
};

class MusicFile : public testing::TestWithParam<FileCase> {};

TEST_P(MusicFile, OneLineThenSilenceToTheEnd)
{
    const FileCase& c = GetParam();
    std::string name = c.name;
    ScratchDir dir;
    std::string music = dir.file("music.xm");
    std::vector<std::string> argv = {QUENVALE_EXE, "--start", "298800"};   // ends on its own 1.2 s later
    std::vector<std::string> env = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null", "SDL_DISKAUDIODELAY=23"};
    if (name == "directory") { ASSERT_EQ(mkdir(music.c_str(), 0755), 0); }
    if (name == "named_pipe") { ASSERT_EQ(mkfifo(music.c_str(), 0644), 0); }
    if (name == "dangling_link") { ASSERT_EQ(symlink("/nonexistent/music.xm", music.c_str()), 0); }
    if (name == "unreadable") {
        // Root reads any file, so the demo runs as nobody, with a copy of the
        // display's key it can read, against a good module it may not open.
        std::ifstream src(std::string(QUENVALE_SOURCE_DIR) + "/data/music.xm", std::ios::binary);
        std::ofstream(music, std::ios::binary) << src.rdbuf();
        ASSERT_EQ(chmod(music.c_str(), 0000), 0);
        ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
        if (getuid() == 0) {
            const char* auth = std::getenv("XAUTHORITY");
            if (auth && *auth) {
                std::string copy = dir.file("Xauthority");
                std::ifstream a(auth, std::ios::binary);
                std::ofstream(copy, std::ios::binary) << a.rdbuf();
                ASSERT_EQ(chown(copy.c_str(), NOBODY, NOBODY), 0);
                env.push_back("XAUTHORITY=" + copy);
            }
            argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        }
    }
    RunResult r = run_program(argv, 60, env, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, std::string(c.line) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, MusicFile,
    testing::Values(
        FileCase{"directory", "quenvale: music.xm: not a regular file; playing without music"},
        FileCase{"unreadable", "quenvale: music.xm: Permission denied; playing without music"},
        FileCase{"named_pipe", "quenvale: music.xm: not a regular file; playing without music"},
        FileCase{"dangling_link", "quenvale: music.xm: not found; playing without music"}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

}  // namespace
