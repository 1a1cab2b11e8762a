// The visual-sameness measure on real pictures: it passes the rasteriser's own
// differences (the jellyfish drawn call by call) and fails what a viewer sees
// (the next frame, a sprite erased, points missing, a tint, a line drawn wider).
// Each case prints its figures ("sameness: ..."); sameness.h quotes them.
#include "reference/reference_pictures.h"
#include "render/view.h"
#include "support/sameness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <functional>

static const int JELLYFISH_MS = 170800;   // three jellyfish, no sea
static const int BIG_BANG_MS = 35000;     // about 130 points on white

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

static unsigned char* at(Picture& p, int x, int y)
{
    return &p.rgb[((size_t)y * p.width + x) * 3];
}

static void fill(Picture& p, int x0, int y0, int w, int h, unsigned char level)
{
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++) std::fill(at(p, x, y), at(p, x, y) + 3, level);
}

// Adds `levels` to every channel of a pixel, clamped to 0-255.
static void shade_pixel(unsigned char* v, int levels)
{
    for (int c = 0; c < 3; c++) v[c] = (unsigned char)std::clamp(v[c] + levels, 0, 255);
}

static void shade(Picture& p, int x0, int y0, int w, int h, int levels)
{
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++) shade_pixel(at(p, x, y), levels);
}

// Moves what the rectangle shows one pixel to the right.
static void nudge_right(Picture& p, int x0, int y0, int w, int h)
{
    Picture before = p;
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++) std::copy(at(before, x - 1, y), at(before, x - 1, y) + 3, at(p, x, y));
}

// The objects drawn on a white background: each 8-connected set of pixels that
// are not white, as a list of pixel indices, in the order of their first row.
static std::vector<std::vector<int>> objects_on_white(Picture p)
{
    std::vector<std::vector<int>> objects;
    auto white = [&](int i) { return p.rgb[3 * i] == 255 && p.rgb[3 * i + 1] == 255 && p.rgb[3 * i + 2] == 255; };
    for (int start = 0; start < p.width * p.height; start++) {
        if (white(start)) continue;
        std::vector<int> object = {start}, todo = {start};
        std::fill(&p.rgb[3 * start], &p.rgb[3 * start + 3], 255);
        while (!todo.empty()) {
            int i = todo.back();
            todo.pop_back();
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) {
                    int x = i % p.width + dx, y = i / p.width + dy, j = y * p.width + x;
                    if (x < 0 || y < 0 || x >= p.width || y >= p.height || white(j)) continue;
                    std::fill(&p.rgb[3 * j], &p.rgb[3 * j + 3], 255);
                    object.push_back(j);
                    todo.push_back(j);
                }
        }
        objects.push_back(object);
    }
    return objects;
}

static void expect_symmetric(const Sameness& s, const Sameness& t, const char* what)
{
    EXPECT_TRUE(s.visible == t.visible && s.block == t.block && s.unexplained == t.unexplained &&
                s.excess == t.excess && s.clustered == t.clustered && s.clustered_excess == t.clustered_excess &&
                s.max == t.max)
        << what;
}

TEST(Sameness, EveryPictureEqualsItself)
{
    std::vector<int> times = stored_times();
    ASSERT_GE(times.size(), 90u);
    for (int ms : times) {
        Picture p = load(reference_picture_path(ms));
        ASSERT_EQ(p.width * p.height, 640 * 480) << ms;
        Sameness s = compare_pictures(p, p);
        EXPECT_TRUE(s.visible == 0 && s.block == 0 && s.unexplained == 0 && s.max == 0) << ms << " ms: " << summary(s);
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
    std::printf("sameness: jellyfish call by call: %s\n", summary(s).c_str());
    EXPECT_TRUE(looks_same(s)) << summary(s);
    expect_symmetric(s, compare_pictures(calls, arrays), "call by call");
}

// Edits of stored pictures. In the jellyfish picture (16, 48) to (40, 80) is
// white background and (440, 360) lies inside the lower right jellyfish.
TEST(Sameness, EditsOfAPicture)
{
    Picture jellyfish = load(reference_picture_path(JELLYFISH_MS));
    for (int y = 48; y < 80; y++)
        for (int x = 16; x < 40; x++) ASSERT_EQ(*at(jellyfish, x, y), 255) << "no white area";
    Picture sprite = jellyfish;
    fill(sprite, 24, 60, 3, 3, 40);
    std::vector<int> one_jellyfish;
    for (const std::vector<int>& o : objects_on_white(sprite))
        if (std::find(o.begin(), o.end(), 360 * 640 + 440) != o.end()) one_jellyfish = o;
    ASSERT_GT(one_jellyfish.size(), 10000u) << "no jellyfish at (440, 360)";
    Picture big_bang = load(reference_picture_path(BIG_BANG_MS));
    std::vector<std::vector<int>> points = objects_on_white(big_bang);
    ASSERT_GT(points.size(), 100u) << "the big bang picture no longer shows its points";
    struct Case {
        const char* what;
        const Picture& before;
        std::function<void(Picture&)> edit;
        bool looks_same;
    } cases[] = {
        {"sprite erased", sprite, [&](Picture& p) { p = jellyfish; }, false},
        {"sprite one pixel right", sprite, [&](Picture& p) { p = jellyfish, fill(p, 25, 60, 3, 3, 40); }, true},
        {"sprite three pixels right", sprite, [&](Picture& p) { p = jellyfish, fill(p, 27, 60, 3, 3, 40); }, false},
        {"a one-pixel speck added", sprite, [&](Picture& p) { fill(p, 32, 70, 1, 1, 40); }, false},
        {"twenty lone pixels in a jellyfish 40 levels darker", sprite,
         [&](Picture& p) {
             for (int k = 0; k < 20; k++) shade(p, 420 + 3 * (k % 5), 340 + 3 * (k / 5), 1, 1, -40);
         },
         true},
        {"a lone pixel in a jellyfish 64 levels darker", sprite, [&](Picture& p) { shade(p, 440, 360, 1, 1, -64); },
         false},
        {"a 2x2 speck in a jellyfish 30 levels darker", sprite, [&](Picture& p) { shade(p, 440, 360, 2, 2, -30); },
         false},
        {"sprite a little lighter", sprite, [&](Picture& p) { fill(p, 24, 60, 3, 3, 46); }, true},
        {"two levels darker everywhere", sprite, [&](Picture& p) { shade(p, 0, 0, 640, 480, -2); }, true},
        {"one jellyfish 16 levels darker", sprite,
         [&](Picture& p) {
             for (int i : one_jellyfish) shade_pixel(&p.rgb[3 * i], -16);
         },
         false},
        {"5x5 of a jellyfish 30 levels lighter", sprite, [&](Picture& p) { shade(p, 300, 220, 5, 5, 30); }, false},
        {"everything one pixel right", sprite, [&](Picture& p) { nudge_right(p, 1, 0, 639, 480); }, false},
        {"every fourth big bang point erased", big_bang,
         [&](Picture& p) {
             for (size_t k = 3; k < points.size(); k += 4)
                 for (int i : points[k]) std::fill(&p.rgb[3 * i], &p.rgb[3 * i + 3], 255);
         },
         false},
    };
    for (const Case& c : cases) {
        Picture edited = c.before;
        c.edit(edited);
        Sameness s = compare_pictures(c.before, edited);
        std::printf("sameness: %s: %s\n", c.what, summary(s).c_str());
        EXPECT_EQ(looks_same(s), c.looks_same) << c.what << ": " << summary(s);
        expect_symmetric(s, compare_pictures(edited, c.before), c.what);
    }
}

// A smoothed, blended outline (a circle of radius 150, 940 px long, as the
// jellyfish, cells and flowers draw theirs) drawn one pixel wider.
TEST(Sameness, OutlineOnePixelWiderLooksDifferent)
{
    gl_context();
    auto outline = [](float width, float grey, float alpha) {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        perspective2D(640, 480);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_LINE_SMOOTH);
        glLineWidth(width);
        glColor4f(grey, grey, grey, alpha);
        glBegin(GL_LINE_LOOP);
        for (int k = 0; k < 120; k++)
            glVertex2f(320 + 150 * (float)std::cos(k * 6.283184 / 120), 240 + 150 * (float)std::sin(k * 6.283184 / 120));
        glEnd();
        perspective3D();
        glPopAttrib();
        glFinish();
        Picture p;
        p.width = 640;
        p.height = 480;
        p.rgb = gl_pixels();
        return p;
    };
    struct Case {
        float width, grey, alpha;
    } cases[] = {{1, 0, 1}, {2, 0, 1}, {1, 0.2f, 0.5f}};
    for (const Case& c : cases) {
        Sameness s = compare_pictures(outline(c.width, c.grey, c.alpha), outline(c.width + 1, c.grey, c.alpha));
        std::printf("sameness: outline of grey %.1f, alpha %.1f, width %.0f to %.0f: %s\n", c.grey, c.alpha, c.width,
                    c.width + 1, summary(s).c_str());
        EXPECT_FALSE(looks_same(s)) << "width " << c.width << ": " << summary(s);
    }
}

// The frame one 60 fps frame later, rendered now, against the stored picture,
// at moments where the picture visibly moves in 1/60 s.
TEST(Sameness, NextFrameLooksDifferent)
{
    if (stored_renderer() != current_renderer())
        GTEST_SKIP() << "pictures were made with " << stored_renderer() << ", this machine has " << current_renderer();
    for (int ms : {23000, 45000, 90000, 135000, 152000, 170800, 205000, 229000, 250000, 268000}) {
        std::string out = std::string(QUENVALE_BUILD_DIR) + "/sameness-" + std::to_string(ms + 17) + ".png";
        Sameness s = compare_pictures(render_frame(ms + 17, out), load(reference_picture_path(ms)));
        std::printf("sameness: %d ms against %d ms: %s\n", ms + 17, ms, summary(s).c_str());
        EXPECT_FALSE(looks_same(s)) << ms << " ms: " << summary(s);
    }
}
