// cpu_frames_test.cpp: the CPU renderer's frames handed over while the next is
// drawn: each hand-over holds its own frame's finished picture, whatever the
// frames after it draw, every row of it exactly once.
#include "gl/renderer.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

const int W = 64, H = 48;

// The rows a hand-over received, as the picture's bytes and a count per row.
struct Received {
    std::mutex lock;   // the drawing threads hand bands over at once
    std::vector<unsigned char> picture = std::vector<unsigned char>((size_t)W * H * 4, 0);
    std::vector<int> times = std::vector<int>(H, 0);

    static void take(void* self, const unsigned char* picture, int width, int height, int y0, int y1)
    {
        Received& r = *static_cast<Received*>(self);
        ASSERT_EQ(width, W);
        ASSERT_EQ(height, H);
        std::lock_guard<std::mutex> hold(r.lock);
        for (int y = y0; y < y1; y++) {
            std::copy(picture + (size_t)y * W * 4, picture + (size_t)(y + 1) * W * 4, r.picture.begin() + (size_t)y * W * 4);
            r.times[y]++;
        }
    }
};

// Window coordinates in pixels, and the picture cleared to (r, g, b).
void pixel_view(float r, float g, float b)
{
    glViewport(0, 0, W, H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, W, 0, H, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// A frame of its own colour: a clear, then a fan of triangles over much of it.
void draw_frame(float r, float g, float b)
{
    pixel_view(r, g, b);
    glBegin(GL_TRIANGLES);
    for (int k = 0; k < 200; k++) {
        glColor3f(g, b, r);
        glVertex2f((float)(k % 20) * 3, (float)(k % 16) * 3);
        glVertex2f((float)(k % 20) * 3 + 9, (float)(k % 16) * 3 + 1);
        glVertex2f((float)(k % 20) * 3 + 2, (float)(k % 16) * 3 + 7);
    }
    glEnd();
}

std::vector<unsigned char> finished_picture()
{
    glFinish();
    const unsigned char* p = gl::cpu_picture();
    return std::vector<unsigned char>(p, p + (size_t)W * H * 4);
}

TEST(CpuFrames, AHandOverHoldsItsOwnFinishedFrame)
{
    gl::use_cpu(W, H, 2);
    // What each frame is, drawn and finished on its own.
    draw_frame(1, 0, 0);
    const std::vector<unsigned char> first = finished_picture();
    draw_frame(0, 0, 1);
    const std::vector<unsigned char> second = finished_picture();
    ASSERT_NE(first, second);

    for (int round = 0; round < 20; round++) {
        Received a, b;
        draw_frame(1, 0, 0);
        unsigned long ta = gl::cpu_frame_end(&Received::take, &a);
        draw_frame(0, 0, 1);   // drawn over the picture while the first is handed over
        unsigned long tb = gl::cpu_frame_end(&Received::take, &b);
        gl::cpu_frame_wait(ta);
        EXPECT_EQ(a.picture, first) << "round " << round;
        EXPECT_EQ(a.times, std::vector<int>(H, 1)) << "round " << round;
        gl::cpu_frame_wait(tb);
        EXPECT_EQ(b.picture, second) << "round " << round;
        EXPECT_EQ(b.times, std::vector<int>(H, 1)) << "round " << round;
    }
    // A frame that draws nothing after its clear is handed over too.
    Received c;
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    gl::cpu_frame_wait(gl::cpu_frame_end(&Received::take, &c));
    EXPECT_EQ(c.times, std::vector<int>(H, 1));
    EXPECT_EQ(c.picture[1], 255);
}

// Smooth lines drawn in one call, many at a time, against the same lines drawn
// one call each: the same bytes, with every fifth line dropped (of no length,
// or beyond the far plane) and more lines than one piece of the frame holds.
TEST(CpuFrames, SmoothLinesInOneCallDrawAsOneByOne)
{
    gl::use_cpu(W, H, 2);
    const int LINES = 9000;   // 18000 vertices: past a piece of 16384
    std::vector<float> p((size_t)LINES * 6);
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (float)(seed >> 8) / 16777216.0f;
    };
    for (int k = 0; k < LINES; k++) {
        float* e = &p[(size_t)k * 6];
        for (int j = 0; j < 2; j++) {
            e[3 * j] = next() * W;
            e[3 * j + 1] = next() * H;
            e[3 * j + 2] = 0;
        }
        if (k % 10 == 3) e[3] = e[0], e[4] = e[1];   // no length
        if (k % 10 == 7) e[2] = e[5] = 5;             // beyond the far plane
    }
    auto setup = [] {
        pixel_view(0, 0, 0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_LINE_SMOOTH);
        glLineWidth(1.5f);
    };
    auto colour = [](int k) { glColor4f((float)(k % 7) / 6, (float)(k % 5) / 4, (float)(k % 3) / 2, 0.3f); };
    for (GLenum mode : {GL_LINES, GL_LINE_STRIP, GL_LINE_LOOP}) {
        const int n = mode == GL_LINES ? 2 * LINES : LINES;   // a strip's vertices: the lines' first ends
        auto vertex = [&](int i) {
            const float* e = mode == GL_LINES ? &p[(size_t)(i / 2) * 6 + (size_t)(i % 2) * 3] : &p[(size_t)i * 6];
            glVertex3fv(e);
        };
        setup();
        glBegin(mode);
        for (int i = 0; i < n; i++) {
            colour(i);
            vertex(i);
        }
        glEnd();
        const std::vector<unsigned char> together = finished_picture();
        setup();
        const int lines = mode == GL_LINES ? LINES : (mode == GL_LINE_STRIP ? n - 1 : n);
        for (int l = 0; l < lines; l++) {
            const int a = mode == GL_LINES ? 2 * l : l, b = mode == GL_LINES ? 2 * l + 1 : (l + 1) % n;
            glBegin(GL_LINES);
            colour(a);
            vertex(a);
            colour(b);
            vertex(b);
            glEnd();
        }
        const std::vector<unsigned char> apart = finished_picture();
        EXPECT_EQ(together, apart) << "mode " << mode;
    }
    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);
    glLineWidth(1);
}

// The count a scene asks before it starts a helper of its own: the frame's own
// thread is one of the drawing threads, and none draw while the CPU does not.
TEST(CpuFrames, DrawingThreadsCountTheCallerAndOnlyWhileTheCpuDraws)
{
    gl::use_system();
    EXPECT_EQ(gl::cpu_threads(), 0);
    gl::use_cpu(W, H, 2);
    EXPECT_EQ(gl::cpu_threads(), 2);
    gl::use_system();
    EXPECT_EQ(gl::cpu_threads(), 0);
}

}   // namespace
