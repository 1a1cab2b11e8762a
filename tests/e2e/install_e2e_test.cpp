// cmake --install into a temporary prefix, and the installed program run as a
// user runs it: from an empty folder, with nothing of the source tree around.
#include "e2e/disk_audio.h"
#include "support/process.h"
#include "support/sameness.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Installs the build once for the suite into a temporary prefix, and the tests then read and run
// that one tree. The prefix and the result of the install are static, so they outlive each test's
// own fixture object; the tests must leave the tree as they found it. A failed install is not
// reported while the suite is set up: SetUp asserts on the stored result, so each test stops with
// the installer's stderr before its body runs. The tests go from the file list and contents,
// through the version and manual page, to a picture and sound compared with references.
class Installed : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        prefix_ = new TempDir;
        install_ = run_program({QUENVALE_CMAKE, "--install", QUENVALE_BUILD_DIR, "--prefix", prefix_->path}, 120);
    }
    static void TearDownTestSuite()
    {
        // Deleting the TempDir also removes the installed tree from disk.
        delete prefix_;
        prefix_ = nullptr;
    }
    void SetUp() override { ASSERT_EQ(install_.status, 0) << install_.err; }
    static std::string installed(const std::string& path) { return prefix_->path + "/" + path; }
    static std::string exe() { return installed("bin/quenvale"); }

    static TempDir* prefix_;
    static RunResult install_;
};
TempDir* Installed::prefix_ = nullptr;
RunResult Installed::install_;

std::string slurp(const std::string& path)
{
    std::vector<char> b = read_bytes(path);
    return std::string(b.begin(), b.end());
}

// The program, its desktop entry, both icons, the manual page and the Debian
// documents, and nothing else.
TEST_F(Installed, PutsEachFileInItsPlace)
{
    std::set<std::string> want = {"bin/quenvale",
                                  "share/applications/quenvale.desktop",
                                  "share/icons/hicolor/256x256/apps/quenvale.png",
                                  "share/icons/hicolor/48x48/apps/quenvale.png",
                                  "share/man/man6/quenvale.6.gz",
                                  "share/doc/quenvale/copyright",
                                  "share/doc/quenvale/changelog.gz"};
    // find prints paths as "./bin/quenvale"; sed drops the "./" so that they compare equal to the
    // entries of want.
    std::string listing = command_output("cd '" + prefix_->path + "' && find . -type f | sed 's|^\\./||' | sort");
    std::set<std::string> got;
    for (size_t i = 0; i < listing.size();) {
        // sort ends its last line with a newline too, so each pass finds one and i lands on the
        // next path.
        size_t nl = listing.find('\n', i);
        got.insert(listing.substr(i, nl - i));
        i = nl + 1;
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(access(exe().c_str(), X_OK), 0);

    std::string desktop = slurp(installed("share/applications/quenvale.desktop"));
    EXPECT_NE(desktop.find("\nExec=quenvale --fullscreen\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nIcon=quenvale\n"), std::string::npos) << desktop;
    for (int side : {256, 48}) {
        std::string s = std::to_string(side);
        Picture icon;
        ASSERT_TRUE(read_picture(installed("share/icons/hicolor/" + s + "x" + s + "/apps/quenvale.png"), icon)) << side;
        EXPECT_EQ(icon.width, side);
        EXPECT_EQ(icon.height, side);
        std::set<int> colours;   // a drawn picture, not a flat square
        // Packs a pixel into one integer, so that the set counts distinct colours: 255, 128, 0
        // becomes 0xFF8000.
        for (size_t i = 0; i + 2 < icon.rgb.size(); i += 3)
            colours.insert(icon.rgb[i] << 16 | icon.rgb[i + 1] << 8 | icon.rgb[i + 2]);
        EXPECT_GT(colours.size(), 50u) << side;
    }
}

// --version is the project's version; the manual page carries it and every
// option --help lists, and man reads it without a warning.
TEST_F(Installed, VersionAndManualPageFollowTheProgram)
{
    RunResult v = run_program({exe(), "--version"}, 30);
    std::string out = command_output("'" + exe() + "' --version");
    EXPECT_EQ(v.status, 0) << v.err;
    EXPECT_EQ(out, std::string("quenvale ") + QUENVALE_PROJECT_VERSION + "\n");

    std::string page = command_output("gzip -dc '" + installed("share/man/man6/quenvale.6.gz") + "'");
    EXPECT_NE(page.find(".TH QUENVALE 6 \"\" \"quenvale " QUENVALE_PROJECT_VERSION "\""), std::string::npos) << page;
    std::string help = command_output("'" + exe() + "' --help");
    int options = 0;
    // For "\n  --size WxH", i + 3 is the first dash and the name ends at the space, giving
    // "--size"; the page must then hold "\fB\-\-size\fR".
    for (size_t i = help.find("\n  --"); i != std::string::npos; i = help.find("\n  --", i + 1)) {
        std::string option = help.substr(i + 3, help.find_first_of(" \n", i + 3) - i - 3);
        std::string escaped;   // roff's minus sign for each '-'
        for (char c : option) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(page.find("\\fB" + escaped + "\\fR"), std::string::npos) << option << " missing from the manual page";
        options++;
    }
    // Without this, help text laid out differently would match nothing and the loop would pass
    // unchecked.
    EXPECT_GT(options, 15);
    // The order of the redirections matters: stderr is pointed at the captured output first, then
    // stdout alone is discarded, leaving just the warnings.
    std::string warnings = command_output("man --warnings -E UTF-8 -l -Tutf8 -Z '" +
                                          installed("share/man/man6/quenvale.6.gz") + "' 2>&1 >/dev/null");
    EXPECT_EQ(warnings, "");
}

// From an empty folder the installed program draws what the build's program
// draws, and plays the module built into it.
TEST_F(Installed, RunsFromAnEmptyFolderWithItsOwnMusic)
{
    TempDir here, there;
    const std::string ms = "101000";
    // The relative output name also shows that the program writes into its working directory.
    RunResult a = run_program({exe(), "--frame", ms, "--out", "installed.png"}, 120, {}, here.path);
    RunResult b = run_program({QUENVALE_EXE, "--frame", ms, "--out", there.file("built.png")}, 120, {}, there.path);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    Picture pa, pb;
    ASSERT_TRUE(read_picture(here.file("installed.png"), pa));
    ASSERT_TRUE(read_picture(there.file("built.png"), pb));
    Sameness s = compare_pictures(pa, pb);
    EXPECT_TRUE(looks_same(s)) << summary(s);

    LoadedModule module(read_bytes(music_path()));
    ASSERT_NE(module.mod, nullptr);
    TempDir empty;
    const double seconds = 2.5;
    std::string audio = empty.file("audio.raw");
    // Polled while the demo is still writing. It holds once 3 s (132300 frames) follow the first
    // sound, half a second more than is compared, which leaves room for the shifts tried; a file
    // that is silent so far never counts.
    auto enough = [&] {
        std::vector<int16_t> pcm = read_pcm(audio);
        size_t lead = leading_silence(pcm);
        return lead * 2 < pcm.size() && pcm.size() / 2 - lead > (seconds + 0.5) * 44100;
    };
    // The string from exe() lives until this whole statement ends, so its pointer stays valid
    // throughout the run.
    DemoRun run = run_demo(empty, disk_audio(empty), {}, enough, 60, exe().c_str());
    EXPECT_EQ(run.status, 128 + SIGTERM) << run.err;
    EXPECT_EQ(run.err, "");
    // The extra second keeps 110250 frames available after the reference's own leading silence; a
    // range running off the end would be skipped and score -1.
    std::vector<int16_t> want = render_s16(module.mod, 0, seconds + 1);
    EXPECT_GT(best_correlation(read_pcm(audio), want, (size_t)(seconds * 44100), 64), 0.95)
        << "the installed program does not play the built-in module";
}

}  // namespace
