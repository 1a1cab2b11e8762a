// alku_test.cpp: the opening captions, frame by frame on the white background.
#include "support/gl_context.h"
#include "math/stuff.h"
#include "render/font.h"
#include "scenes/alku.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Draws the opening as the frame at ms shows it (only the opening runs before 17000 ms).
std::vector<unsigned char> opening_frame(int ms)
{
    gl_context();
    if (font_inc == 0) font_init();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    alku((float)(ms / 17000.0));
    return gl_pixels();
}

// A caption rectangle in window pixels, y from the top as gl_pixels() rows run.
struct Rect {
    int x0, y0, x1, y1;   // inclusive
    bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Where font_write(fx, fy) puts a w × h caption: 0.625 window pixels per unit.
Rect caption_rect(float fx, float fy, int w, int h)
{
    double left = (fx + 0.5) * 640, bottom = (fy + 0.5) * 480;
    double right = left + w * 0.625, top = bottom + h * 0.625;
    return {(int)left, 479 - (int)top, (int)right, 479 - (int)bottom};
}

const Rect group = caption_rect(-0.4f, 0, 304, 50);
const Rect member1 = caption_rect(0, 0, 304, 50);
const Rect member2 = caption_rect(0, -0.07f, 204, 50);
const Rect member3 = caption_rect(0, -0.14f, 112, 60);
const Rect title = caption_rect(-0.17f, 0, 304, 50);

int darkest(const std::vector<unsigned char>& rgb, const Rect& r)
{
    int v = 255;
    for (int y = r.y0; y <= r.y1; y++)
        for (int x = r.x0; x <= r.x1; x++) v = std::min(v, (int)pixel_at(rgb, x, y)[0]);
    return v;
}

// The darkest pixel outside all the given rectangles.
int darkest_outside(const std::vector<unsigned char>& rgb, std::initializer_list<Rect> rects)
{
    int v = 255;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            bool inside = false;
            for (const Rect& r : rects) inside |= r.contains(x, y);
            if (!inside) v = std::min(v, (int)pixel_at(rgb, x, y)[0]);
        }
    return v;
}

}  // namespace

TEST(AlkuFrame, NothingShowsOutsideTheCaptionWindows)
{
    // Before 2550 ms, between 7480 and 8500 ms (the title is not drawn at exactly
    // t = 0.5), and from 15300 ms to the end.
    for (int ms : {0, 1000, 2550, 7480, 7600, 8000, 8500, 15300, 16000, 17000}) {
        auto rgb = opening_frame(ms);
        EXPECT_EQ(*std::min_element(rgb.begin(), rgb.end()), 255) << ms << " ms";
    }
}

TEST(AlkuFrame, FirstGroupAtFullBrightnessInItsRectangles)
{
    auto rgb = opening_frame(4700);   // all four fades are 1 here
    for (const Rect& r : {group, member1, member2, member3}) {
        EXPECT_EQ(darkest(rgb, r), 0);
        // The field just inside the lower-left corner replaces the white exactly.
        EXPECT_EQ(pixel_at(rgb, r.x0 + 2, r.y1 - 2)[0], 254);
    }
    EXPECT_EQ(darkest_outside(rgb, {group, member1, member2, member3}), 255);
}

TEST(AlkuFrame, TitleAloneAt12000)
{
    auto rgb = opening_frame(12000);
    EXPECT_EQ(darkest(rgb, title), 0);
    EXPECT_EQ(pixel_at(rgb, title.x0 + 2, title.y1 - 2)[0], 254);
    EXPECT_EQ(darkest_outside(rgb, {title}), 255);
}

TEST(AlkuFrame, TitleFadesInJustAfterHalfway)
{
    // At 8600 ms the fade is about 0.09: the lettering is a faint grey.
    auto rgb = opening_frame(8600);
    int v = darkest(rgb, title);
    EXPECT_GT(v, 200);
    EXPECT_LT(v, 245);
    EXPECT_EQ(darkest_outside(rgb, {title}), 255);
}

TEST(AlkuFrame, LeavesTheLastFadeAsColourAndTheMatrixAlone)
{
    struct Case {
        int ms;
        float t0, t1;   // the window whose fade is left as the colour
    } cases[] = {{4300, 0.24f, 0.44f}, {9000, 0.5f, 0.9f}};
    for (const Case& c : cases) {
        opening_frame(c.ms);
        float t = (float)(c.ms / 17000.0);
        float s = calcSaturate(t, c.t0, c.t1, 2);
        ASSERT_GT(s, 0.2f);
        ASSERT_LT(s, 0.9f);
        GLfloat colour[4], m[16];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(colour[i], s) << c.ms;
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        for (int i = 0; i < 16; i++) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    }
}
