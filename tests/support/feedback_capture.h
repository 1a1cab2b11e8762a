// feedback_capture.h: what a piece of drawing sends to the rasteriser, read through GL feedback mode.
#pragma once

#include <functional>
#include <vector>

// One primitive as the feedback buffer reports it (after clipping), in window coordinates.
struct FeedbackPrimitive {
    enum Kind { Point, Line, Polygon } kind;
    std::vector<float> xyz;    // 3 per vertex
    std::vector<float> rgba;   // 4 per vertex
    std::vector<float> st;     // 2 per vertex: texture coordinates s, t
};

// Runs draw() in GL_FEEDBACK mode (GL_3D_COLOR_TEXTURE) and returns its primitives in order.
std::vector<FeedbackPrimitive> capture_feedback(const std::function<void()>& draw);
// How many primitives of one kind a capture holds.
int count_kind(const std::vector<FeedbackPrimitive>& prims, FeedbackPrimitive::Kind kind);
