// picture.h: RGB pictures in memory and in PNG files, for tests that compare what
// was drawn. No GL: the pixels come from files the executable wrote.
#pragma once

#include <string>
#include <vector>

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;   // width*height*3 bytes, top row first
};

// Reads any PNG as 8-bit RGB; false if the file is missing or not a PNG.
bool read_picture(const std::string& path, Picture& out);
// Writes a lossless PNG as small as zlib's best level makes it: palette or grey
// when the pixels allow, and the row filters that give the smallest file.
bool write_small_png(const std::string& path, const Picture& picture);

// The picture made `factor` times smaller, each pixel the rounded mean of its
// factor × factor block.
Picture box_down(const Picture& p, int factor);
// The picture scaled to width × height as OpenGL's linear filter does it, with
// texel centres at half-integers and the edges clamped.
Picture linear_scale(const Picture& p, int width, int height);
