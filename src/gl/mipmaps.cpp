// mipmaps.cpp: GLU's scaling to powers of two and its box-filter halving.
#include "mipmaps.h"

#include <cmath>

namespace gl {

int glu_side(int n)
{
    if (n <= 0) return 0;
    int p = 1;
    while (n > 3) {   // halve down to 1, 2 or 3, counting the halvings
        n >>= 1;
        p <<= 1;
    }
    return n == 3 ? p * 4 : p * n;
}

// Box filter from w × h to ow × oh: each output pixel the area-weighted mean of
// the source pixels its box covers, truncated, in single precision as GLU sums.
static MipLevel scale(const MipLevel& in, int ow, int oh, int comps)
{
    MipLevel out;
    out.width = ow;
    out.height = oh;
    out.pixels.resize((size_t)ow * oh * comps);
    float cx = (float)in.width / ow, cy = (float)in.height / oh, area = cx * cy;
    for (int i = 0; i < oh; i++) {
        float y0 = cy * i, y1 = cy * (i + 1);
        for (int j = 0; j < ow; j++) {
            float x0 = cx * j, x1 = cx * (j + 1);
            float total[4] = {0, 0, 0, 0};
            for (int y = (int)std::floor(y0); y < y1 && y < in.height; y++) {
                float wy = std::fmin(y1, (float)(y + 1)) - std::fmax(y0, (float)y);
                for (int x = (int)std::floor(x0); x < x1 && x < in.width; x++) {
                    float w = wy * (std::fmin(x1, (float)(x + 1)) - std::fmax(x0, (float)x));
                    const unsigned char* p = &in.pixels[((size_t)y * in.width + x) * comps];
                    for (int k = 0; k < comps; k++) total[k] += p[k] * w;
                }
            }
            unsigned char* o = &out.pixels[((size_t)i * ow + j) * comps];
            for (int k = 0; k < comps; k++) o[k] = (unsigned char)std::fmin(255.0f, total[k] / area);
        }
    }
    return out;
}

// Half the size: the rounded mean of each 2 × 2 block, or the truncated mean of
// each pair when one side is already 1.
static MipLevel halve(const MipLevel& in, int comps)
{
    MipLevel out;
    out.width = in.width > 1 ? in.width / 2 : 1;
    out.height = in.height > 1 ? in.height / 2 : 1;
    out.pixels.resize((size_t)out.width * out.height * comps);
    for (int i = 0; i < out.height; i++)
        for (int j = 0; j < out.width; j++)
            for (int k = 0; k < comps; k++) {
                auto at = [&](int x, int y) { return (int)in.pixels[((size_t)y * in.width + x) * comps + k]; };
                int v;
                if (in.width > 1 && in.height > 1)
                    v = (at(2 * j, 2 * i) + at(2 * j + 1, 2 * i) + at(2 * j, 2 * i + 1) + at(2 * j + 1, 2 * i + 1) + 2) / 4;
                else if (in.width > 1)
                    v = (at(2 * j, 0) + at(2 * j + 1, 0)) / 2;
                else
                    v = (at(0, 2 * i) + at(0, 2 * i + 1)) / 2;
                out.pixels[((size_t)i * out.width + j) * comps + k] = (unsigned char)v;
            }
    return out;
}

std::vector<MipLevel> glu_mipmaps(const unsigned char* pixels, int width, int height, int comps)
{
    std::vector<MipLevel> levels(1);
    levels[0].width = width;
    levels[0].height = height;
    levels[0].pixels.assign(pixels, pixels + (size_t)width * height * comps);
    int w = glu_side(width), h = glu_side(height);
    if (w != width || h != height) levels[0] = scale(levels[0], w, h, comps);
    while (levels.back().width > 1 || levels.back().height > 1) levels.push_back(halve(levels.back(), comps));
    return levels;
}

}   // namespace gl
