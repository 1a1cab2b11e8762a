// screenshot.h: reading the drawn frame back and writing it as PNG.
#pragma once

#include <string>
#include <vector>

// The back buffer as RGB bytes, top row first (640×480×3 for the demo window).
std::vector<unsigned char> read_frame_rgb(int width, int height);
// Writes RGB pixels, top row first, to a PNG file under a temporary name renamed
// when complete; false with the system's reason on failure, nothing left behind.
bool write_png(const char* path, int width, int height, const unsigned char* rgb, std::string& error);
// The current back buffer of the demo window, written as PNG.
bool write_frame_png(const char* path, std::string& error);
