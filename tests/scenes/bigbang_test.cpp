// bigbang_test.cpp: the shell of end positions, the random draws, and what a frame leaves.
#include "support/gl_context.h"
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
    SEED = SEED_AT_LOAD;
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

TEST(BigbangBuild, BuildDraws90000AndFillsAShell)
{
    SEED = SEED_AT_LOAD;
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

TEST(BigbangFrame, FrameLeavesCameraPointSizeAndBlend)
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

TEST(BigbangFrame, MiddleFrameShowsDarkPointsOnWhite)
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

TEST(BigbangFrame, FirstFrameShowsNothing)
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

// The frames skipped as too faint to show are those whose points, drawn, would change
// no pixel; a little fainter than where a point starts to show. Thousands of points
// on one spot, at a pixel's centre (where a smoothed point weighs most) and off it.
TEST(BigbangFrame, PointsCalledTraceless_LeaveNoTraceAndTheBoundIsTight)
{
    gl_context();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 640, 0, 480, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    const float sizes[] = {1.5f, 2.5f, 4, 9};   // 9: the middle of the burst at 1920x1440
    for (float size : sizes) {
        float alpha = 0.01f;   // the largest alpha called traceless, to 0.1%
        for (float step = 0.005f; step > 1e-7f; step /= 2)
            if (!bigbang_points_leave_no_trace(alpha, size)) alpha -= step;
            else if (bigbang_points_leave_no_trace(alpha + step, size)) alpha += step;
        ASSERT_TRUE(bigbang_points_leave_no_trace(alpha, size)) << size;
        ASSERT_FALSE(bigbang_points_leave_no_trace(alpha * 1.001f, size)) << size;
        struct Case {
            float alpha;
            bool shows;
        } cases[] = {{alpha, false}, {alpha * 1.25f, true}};
        for (const Case& c : cases) {
            glClearColor(1, 1, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glPointSize(size);
            glColor4f(0, 0, 0, c.alpha);
            glBegin(GL_POINTS);
            for (int i = 0; i < 3000; i++) glVertex2f(100.5f, 100.5f);
            for (int i = 0; i < 3000; i++) glVertex2f(300.3f + 0.0001f * i, 200.8f - 0.0002f * i);
            glEnd();
            auto rgb = gl_pixels();
            int lightest = *std::min_element(rgb.begin(), rgb.end());
            EXPECT_EQ(lightest < 255, c.shows) << "size " << size << " alpha " << c.alpha << ": darkest " << lightest;
        }
    }
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
