// feedback_capture.cpp: GL feedback-mode capture for the tests that draw.
#include "support/feedback_capture.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

// Records what a drawing callback sends to the rasteriser and decodes it into primitives. The
// callback runs in feedback mode, where GL writes tokens and vertices into a float buffer instead
// of drawing pixels; the loop then walks that buffer, with each token deciding how many floats
// follow.
std::vector<FeedbackPrimitive> capture_feedback(const std::function<void()>& draw)
{
    // About 16.8 million floats (64 MB), so it is static and reused between calls.
    static std::vector<GLfloat> buffer(16 << 20);   // a whole shore frame
    glFeedbackBuffer((GLsizei)buffer.size(), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written, or a negative number on
    // overflow; the loop below then does not run and the result is empty.
    GLint n = glRenderMode(GL_RENDER);
    EXPECT_GE(n, 0) << "feedback buffer overflowed";

    std::vector<FeedbackPrimitive> out;
    const int V = 11;   // x, y, z, r, g, b, a, s, t, r, q
    auto take = [&](FeedbackPrimitive& p, int& i) {
        p.xyz.insert(p.xyz.end(), &buffer[i], &buffer[i + 3]);
        p.rgba.insert(p.rgba.end(), &buffer[i + 3], &buffer[i + 7]);
        // Dividing by q gives the coordinates the texture lookup uses, also under a projective
        // texture matrix.
        p.st.push_back(buffer[i + 7] / buffer[i + 10]);
        p.st.push_back(buffer[i + 8] / buffer[i + 10]);
        i += V;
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
        case GL_LINE_RESET_TOKEN:
            p.kind = FeedbackPrimitive::Line;
            take(p, i);
            take(p, i);
            break;
        case GL_POLYGON_TOKEN: {
            p.kind = FeedbackPrimitive::Polygon;
            // A polygon carries its vertex count first, so a triangle takes 1 + 1 + 3 * 11 = 35
            // floats.
            int count = (int)buffer[i++];
            for (int k = 0; k < count; k++) take(p, i);
            break;
        }
        case GL_PASS_THROUGH_TOKEN:
            i++;
            continue;
        default:   // bitmaps and pixel copies: one vertex, not used by the scenes
            i += V;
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
