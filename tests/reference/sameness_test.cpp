// The visual-sameness measure on real pictures: it passes the rasteriser's own
// differences (the jellyfish drawn call by call) and fails what a viewer sees
// (a sprite erased or moved, a tint, the next frame, another second).
#include "reference/reference_pictures.h"
#include "support/sameness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <functional>

static const int JELLYFISH_MS = 170800;   // three jellyfish, no sea

// Every stored picture's time, from the folder itself.
static std::vector<int> stored_times()
{
    std::vector<int> times;
    DIR* d = opendir((REFERENCE_DIR + "pictures").c_str());
    for (dirent* e; d && (e = readdir(d));)
        if (std::string(e->d_name).find(".png") != std::string::npos) times.push_back(std::atoi(e->d_name));
    if (d) closedir(d);
    return times;
}

static Picture load(const std::string& path)
{
    Picture p;
    EXPECT_TRUE(read_picture(path, p)) << path;
    return p;
}

static void fill(Picture& p, int x0, int y0, int w, int h, unsigned char level)
{
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++)
            for (int c = 0; c < 3; c++) p.rgb[((size_t)y * p.width + x) * 3 + c] = level;
}

// Adds `levels` to every channel in the rectangle, clamped to 0-255.
static void shade(Picture& p, int x0, int y0, int w, int h, int levels)
{
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++)
            for (int c = 0; c < 3; c++) {
                unsigned char& v = p.rgb[((size_t)y * p.width + x) * 3 + c];
                v = (unsigned char)std::clamp(v + levels, 0, 255);
            }
}

// Moves what the rectangle shows one pixel to the right.
static void nudge_right(Picture& p, int x0, int y0, int w, int h)
{
    Picture before = p;
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++)
            for (int c = 0; c < 3; c++)
                p.rgb[((size_t)y * p.width + x) * 3 + c] = before.rgb[((size_t)y * p.width + x - 1) * 3 + c];
}

static bool same_measure(const Sameness& s, const Sameness& t)
{
    return s.changed == t.changed && s.unexplained == t.unexplained && s.excess == t.excess && s.max == t.max;
}

TEST(Sameness, EveryPictureEqualsItself)
{
    std::vector<int> times = stored_times();
    ASSERT_GE(times.size(), 90u);
    for (int ms : times) {
        Picture p = load(reference_picture_path(ms));
        ASSERT_EQ(p.width * p.height, 640 * 480) << ms;
        Sameness s = compare_pictures(p, p);
        EXPECT_TRUE(same_measure(s, Sameness())) << ms << " ms: " << summary(s);
    }
}

// The call-by-call drawing path puts the same vertices through llvmpipe in
// another order of flushes: a few pixels differ, none a viewer could see.
TEST(Sameness, JellyfishDrawnCallByCallLooksTheSame)
{
    Picture arrays = load(reference_picture_path(JELLYFISH_MS));
    Picture calls = load(REFERENCE_DIR + "fixtures/170800-call-by-call.png");
    ASSERT_NE(arrays.rgb, calls.rgb) << "the fixture no longer shows the rasteriser's differences";
    Sameness s = compare_pictures(arrays, calls);
    EXPECT_TRUE(looks_same(s)) << summary(s);
    EXPECT_TRUE(same_measure(s, compare_pictures(calls, arrays)));
}

// Edits of the jellyfish picture; (16, 48) to (40, 80) is white background.
TEST(Sameness, EditsOfAPicture)
{
    Picture original = load(reference_picture_path(JELLYFISH_MS));
    for (int y = 48; y < 80; y++)
        for (int x = 16; x < 40; x++) ASSERT_EQ(original.rgb[((size_t)y * 640 + x) * 3], 255) << "no white area";
    Picture sprite = original;
    fill(sprite, 24, 60, 3, 3, 40);
    struct Case {
        const char* what;
        std::function<void(Picture&)> edit;   // applied to the picture with the sprite
        bool looks_same;
    } cases[] = {
        {"sprite erased", [&](Picture& p) { p = original; }, false},
        {"sprite one pixel right", [&](Picture& p) { p = original, fill(p, 25, 60, 3, 3, 40); }, true},
        {"sprite three pixels right", [&](Picture& p) { p = original, fill(p, 27, 60, 3, 3, 40); }, false},
        {"a one-pixel speck added", [&](Picture& p) { fill(p, 32, 70, 1, 1, 40); }, false},
        {"sprite a little lighter", [&](Picture& p) { fill(p, 24, 60, 3, 3, 46); }, true},
        {"two levels darker everywhere", [&](Picture& p) { shade(p, 0, 0, 640, 480, -2); }, true},
        {"40x40 of a jellyfish 12 levels darker", [&](Picture& p) { shade(p, 300, 220, 40, 40, -12); }, false},
        {"5x5 of a jellyfish 30 levels lighter", [&](Picture& p) { shade(p, 300, 220, 5, 5, 30); }, false},
        {"everything one pixel right", [&](Picture& p) { nudge_right(p, 1, 0, 639, 480); }, false},
    };
    for (const Case& c : cases) {
        Picture edited = sprite;
        c.edit(edited);
        Sameness s = compare_pictures(sprite, edited);
        EXPECT_EQ(looks_same(s), c.looks_same) << c.what << ": " << summary(s);
        EXPECT_TRUE(same_measure(s, compare_pictures(edited, sprite))) << c.what;
    }
}

// Other moments, rendered now, against the stored jellyfish picture.
TEST(Sameness, OtherMomentsLookDifferent)
{
    if (stored_renderer() != current_renderer())
        GTEST_SKIP() << "pictures were made with " << stored_renderer() << ", this machine has " << current_renderer();
    Picture reference = load(reference_picture_path(JELLYFISH_MS));
    for (int ms : {JELLYFISH_MS + 17, JELLYFISH_MS - 1000, JELLYFISH_MS + 1000}) {
        std::string out = std::string(QUENVALE_BUILD_DIR) + "/sameness-" + std::to_string(ms) + ".png";
        Sameness s = compare_pictures(render_frame(ms, out), reference);
        std::printf("sameness: %d ms against %d ms: %s\n", ms, JELLYFISH_MS, summary(s).c_str());
        EXPECT_FALSE(looks_same(s)) << ms << " ms: " << summary(s);
    }
}
