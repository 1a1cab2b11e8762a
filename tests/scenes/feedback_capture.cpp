// feedback_capture.cpp: GL feedback-mode capture for the scene tests.
#include "scenes/feedback_capture.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

// Sends what draw issues through GL's feedback mode, which returns clipped, window-space
// primitives and leaves the framebuffer untouched.
std::vector<FeedbackPrimitive> capture_feedback(const std::function<void()>& draw)
{
    // Static, so the 4194304 floats are allocated once; a line uses 15 of them, its token plus two
    // vertices.
    static std::vector<GLfloat> buffer(1 << 22);
    // GL rejects entering feedback mode until a buffer has been set.
    glFeedbackBuffer((GLsizei)buffer.size(), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode yields the number of floats written, negative on overflow; the loop
    // below then never runs and the result is empty.
    GLint n = glRenderMode(GL_RENDER);
    EXPECT_GE(n, 0) << "feedback buffer overflowed";

    std::vector<FeedbackPrimitive> out;
    // Copies one vertex, x y z then r g b a, and moves i past it, so repeated calls walk the
    // buffer.
    auto take = [&](FeedbackPrimitive& p, int& i) {
        p.xyz.insert(p.xyz.end(), &buffer[i], &buffer[i + 3]);
        p.rgba.insert(p.rgba.end(), &buffer[i + 3], &buffer[i + 7]);
        i += 7;
    };
    for (int i = 0; i < n;) {
        int token = (int)buffer[i++];
        FeedbackPrimitive p;
        switch (token) {
        case GL_POINT_TOKEN:
            p.kind = FeedbackPrimitive::Point;
            take(p, i);
            break;
        case GL_LINE_TOKEN:
        // The reset variant only marks a stipple restart; its layout is the same.
        case GL_LINE_RESET_TOKEN:
            p.kind = FeedbackPrimitive::Line;
            take(p, i);
            take(p, i);
            break;
        // A vertex count precedes the vertices, so a triangle takes 2 + 3 × 7 = 23 floats.
        case GL_POLYGON_TOKEN: {
            p.kind = FeedbackPrimitive::Polygon;
            int count = (int)buffer[i++];
            for (int k = 0; k < count; k++) take(p, i);
            break;
        }
        case GL_PASS_THROUGH_TOKEN:
            i++;
            continue;
        default:   // bitmaps and pixel copies: one vertex, not used by the scenes
            i += 7;
            continue;
        }
        out.push_back(std::move(p));
    }
    return out;
}

int count_kind(const std::vector<FeedbackPrimitive>& prims, FeedbackPrimitive::Kind kind)
{
    int n = 0;
    for (const FeedbackPrimitive& p : prims) n += p.kind == kind;
    return n;
}
