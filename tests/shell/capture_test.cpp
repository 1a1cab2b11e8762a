// capture_test.cpp: a frame's conversion to the encoder's 4:2:0 YUV, eight pixels
// at a time, against the plain path's sums.
#include "shell/capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Random RGB with the extremes sprinkled in, where a sum's rounding or a pack's
// saturation would show.
std::vector<unsigned char> frame(int width, int height, uint32_t seed)
{
    std::vector<unsigned char> rgb((size_t)width * height * 3);
    for (size_t i = 0; i < rgb.size(); i++) {
        seed = seed * 1664525u + 1013904223u;
        const unsigned v = seed >> 24;
        rgb[i] = (unsigned char)(v < 16 ? 0 : v > 240 ? 255 : v);
    }
    return rgb;
}

// Both paths at sizes whose rows and row pairs end inside, and exactly at the
// end of, an eight-pixel step, and at the captures' own sizes.
TEST(CaptureYuv, EightAtATimeGivesThePlainPathsBytes)
{
    const int sizes[][2] = {{640, 480}, {1440, 1080}, {16, 2}, {18, 6}, {2, 2}, {30, 4}};
    for (const auto& wh : sizes) {
        const int w = wh[0], h = wh[1];
        const std::vector<unsigned char> rgb = frame(w, h, (uint32_t)(w * 7919 + h));
        std::vector<unsigned char> fast((size_t)w * h * 3 / 2, 1), plain((size_t)w * h * 3 / 2, 2);
        capture_yuv420(rgb.data(), w, h, fast.data());
        capture_yuv420_plain(rgb.data(), w, h, plain.data());
        EXPECT_EQ(fast, plain) << w << "x" << h;
    }
    // White, black and grey land on the video range's ends and middle.
    std::vector<unsigned char> grey(16 * 2 * 3, 255), yuv(16 * 2 * 3 / 2);
    for (int x = 0; x < 16; x++) grey[3 * x] = grey[3 * x + 1] = grey[3 * x + 2] = x < 8 ? 0 : 255;
    capture_yuv420(grey.data(), 16, 2, yuv.data());
    EXPECT_EQ(yuv[0], 16);
    EXPECT_EQ(yuv[15], 235);
    EXPECT_EQ(yuv[32], 128);   // U of the black pixels
    EXPECT_EQ(yuv[44], 128);   // V of the white ones
}

}   // namespace
