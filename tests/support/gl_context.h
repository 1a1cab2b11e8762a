// gl_context.h: a real OpenGL context for tests that draw or read GL state.
#pragma once

#include <vector>

// Opens the demo window once per test process, its OpenGL state as the driver made it.
void gl_window();
// gl_window() plus the fixed GL state.
void gl_context();
// gl_context() plus textures, captions and every scene build, as the demo starts up.
void gl_demo();
// The back buffer as RGB, top row first.
std::vector<unsigned char> gl_pixels();
// Pixel (x, y) of an RGB buffer from gl_pixels(), y counted from the top.
const unsigned char* pixel_at(const std::vector<unsigned char>& rgb, int x, int y);
