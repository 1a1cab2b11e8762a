// mipmaps.h: GLU's mipmap chain for 8-bit pictures, computed without GL, so the
// layer's textures hold what gluBuild2DMipmaps would have given the driver.
#pragma once

#include <vector>

namespace gl {

struct MipLevel {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;   // tightly packed, comps bytes a pixel, bottom row first as given
};

// The power of two GLU scales a side to: the nearest one, ties (a side of 3 × 2^k) upward.
int glu_side(int n);
// A picture of width × height pixels scaled to the sides GLU picks, then halved
// down to 1 × 1: level 0 first. comps is 3 (RGB) or 4 (RGBA).
std::vector<MipLevel> glu_mipmaps(const unsigned char* pixels, int width, int height, int comps);

}   // namespace gl
