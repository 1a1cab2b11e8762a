// bigbang_test.cpp: the shell of end positions, the random draws, and what a frame leaves.
#include "gl_context.h"
#include "math/matikka.h"
#include "scenes/bigbang.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Builds from the generator's initial seed, once per test process.
void built()
{
    static bool done = false;
    if (done) return;
    SEED = 93186752;
    bigbang_init();
    done = true;
}

// The modelview gluLookAt(eye, centre, up (0, 1, 0)) makes from the identity.
void look_at(const Vector& eye, const Vector& centre, GLfloat out[16])
{
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, 0, 1, 0);
    glGetFloatv(GL_MODELVIEW_MATRIX, out);
    glPopMatrix();
}

}  // namespace

TEST(BigbangTest, BuildDraws90000AndFillsAShell)
{
    SEED = 93186752;
    bigbang_init();
    EXPECT_EQ(SEED, 1864594392u);
    float shortest = 1e9f, longest = 0;
    for (int i = 0; i < BIGBANG_POINTS; i++) {
        ASSERT_EQ(bigbang_start[i], Vector(0, 0, 0));
        float r = bigbang_end[i].length();
        shortest = std::min(shortest, r);
        longest = std::max(longest, r);
    }
    EXPECT_GE(shortest, 10.0f);
    EXPECT_LE(longest, 35.0f);
    EXPECT_LT(shortest, 10.1f);   // the shell is filled out to both radii
    EXPECT_GT(longest, 34.9f);
    bigbang_free();
    EXPECT_EQ(bigbang_end, nullptr);
}

TEST(BigbangTest, FrameLeavesCameraPointSizeAndBlend)
{
    built();
    gl_context();
    const Vector v = bigbang_end[26012];
    struct Case {
        float t;
        float size, alpha;
        Vector eye, centre;
    } cases[] = {
        {0, 2.5f, 0, Vector(0, 0, -6), Vector(0, 0, 0)},
        // p = 1/2: centre V/4, eye 0.94/8 of the way to just beside it.
        {0.5f, 4, 0.8f, lerpVector(Vector(0, 0, -6), v * 0.25f + Vector(0.06f, 0.06f, 0.06f), 0.1175f), v * 0.25f},
        {1, 2.5f, 0.8f, lerpVector(Vector(0, 0, -6), v + Vector(0.06f, 0.06f, 0.06f), 0.94f), v},
    };
    for (const Case& c : cases) {
        glLoadIdentity();
        bigbang(c.t);
        GLfloat size, colour[4], m[16], expected[16];
        glGetFloatv(GL_POINT_SIZE, &size);
        glGetFloatv(GL_CURRENT_COLOR, colour);
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        look_at(c.eye, c.centre, expected);
        EXPECT_NEAR(size, c.size, 1e-5) << c.t;
        EXPECT_EQ(colour[0] + colour[1] + colour[2], 0.0f);
        EXPECT_NEAR(colour[3], c.alpha, 1e-5) << c.t;
        for (int i = 0; i < 16; i++) EXPECT_NEAR(m[i], expected[i], 2e-4) << c.t << " element " << i;
        GLint src, dst;
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(src, GL_SRC_ALPHA);
        EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    }
}

TEST(BigbangTest, MiddleFrameShowsDarkPointsOnWhite)
{
    built();
    gl_context();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    bigbang(0.5f);
    auto rgb = gl_pixels();
    int dark = 0, white = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        ASSERT_TRUE(rgb[i] == rgb[i + 1] && rgb[i] == rgb[i + 2]);
        dark += rgb[i] < 128;
        white += rgb[i] == 255;
    }
    EXPECT_GT(dark, 5000);
    EXPECT_GT(white, 5000);
}

TEST(BigbangTest, FirstFrameShowsNothing)
{
    built();
    gl_context();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    bigbang(0);
    auto rgb = gl_pixels();
    EXPECT_EQ(*std::min_element(rgb.begin(), rgb.end()), 255);
}
