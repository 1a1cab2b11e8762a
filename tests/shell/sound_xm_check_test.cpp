// The structural check the sound layer runs before handing a file to the player.
#include "support/music_render.h"
#include "shell/sound.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SoundXmCheck, AcceptsTheSoundtrack)
{
    std::vector<char> bytes = read_bytes(music_path());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(xm_problem(bytes.data(), bytes.size()), "");
}

// Every cut of the real file, from inside the header to one byte short, is
// reported as truncated: libopenmpt itself would play most of them.
TEST(SoundXmCheck, FindsEveryTruncation)
{
    std::vector<char> bytes = read_bytes(music_path());
    ASSERT_GT(bytes.size(), 100000u);
    for (size_t cut : {40ul, 79ul, 80ul, 335ul, 336ul, 345ul, 5000ul, 50000ul, bytes.size() / 2, bytes.size() - 1}) {
        std::string why = xm_problem(bytes.data(), cut);
        EXPECT_EQ(why.rfind("truncated", 0), 0u) << "cut at " << cut << ": " << why;
    }
}

TEST(SoundXmCheck, RejectsWhatIsNoXm)
{
    std::vector<char> bytes = read_bytes(music_path());
    ASSERT_GT(bytes.size(), 100u);
    std::vector<char> no_channels = bytes;
    no_channels[68] = no_channels[69] = 0;
    std::vector<char> huge_pattern = bytes;
    // First pattern header sits right after the 60 + 276 header bytes: rows at +5.
    huge_pattern[336 + 5] = 0x01;
    huge_pattern[336 + 6] = 0x10;
    const char text[] = "Extended Madness: this is a letter, not a module";
    struct Case {
        const char* name;
        const void* data;
        size_t size;
        const char* reason;
    } cases[] = {
        {"empty", bytes.data(), 0, "empty file"},
        {"text", text, sizeof text, "not an XM module"},
        {"no channels", no_channels.data(), no_channels.size(), "corrupt header"},
        {"4097 rows", huge_pattern.data(), huge_pattern.size(), "corrupt pattern 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(xm_problem(c.data, c.size), c.reason) << c.name;
}

}  // namespace
