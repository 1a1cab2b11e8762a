// sameness.cpp: the visual-sameness measure (see sameness.h for what it tolerates).
#include "support/sameness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Levels by which pixel (x, y) of p lies outside the range of q's 3x3 neighbourhood
// around (x, y) in its worst channel; 0 when every channel lies within it.
static int outside_neighbourhood(const Picture& p, const Picture& q, int x, int y)
{
    // The cast comes first so the index is computed in size_t. The caller has already checked that
    // p and q have equal sizes, so (x, y) is valid in both.
    const unsigned char* v = &p.rgb[((size_t)y * p.width + x) * 3];
    int out = 0;
    for (int c = 0; c < 3; c++) {
        int lo = 255, hi = 0;
        for (int yy = std::max(y - 1, 0); yy <= std::min(y + 1, q.height - 1); yy++)
            for (int xx = std::max(x - 1, 0); xx <= std::min(x + 1, q.width - 1); xx++) {
                int w = q.rgb[((size_t)yy * q.width + xx) * 3 + c];
                lo = std::min(lo, w);
                hi = std::max(hi, w);
            }
        // At most one of the two differences is positive. With a range of 40 to 60, a value of 75
        // gives max(-35, 15) = 15, while 50 gives -10 and leaves out at 0.
        out = std::max(out, std::max(lo - v[c], v[c] - hi));
    }
    return out;
}

// The picture blurred by the 3x3 binomial kernel (1 2 1 by 1 2 1), edges clamped;
// values are 16 times the levels, so the sums stay exact.
static std::vector<int> blurred(const Picture& p)
{
    const int w = p.width, h = p.height;
    std::vector<int> rows((size_t)w * h * 3), out((size_t)w * h * 3);
    auto at = [&](int x, int y) { return ((size_t)y * w + x) * 3; };
    // Each pass has weights summing to 4, hence the factor 16 after both. Clamping repeats the
    // border pixel, so the sum holds at the edges too.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int c = 0; c < 3; c++)
                rows[at(x, y) + c] = p.rgb[at(std::max(x - 1, 0), y) + c] + 2 * p.rgb[at(x, y) + c] +
                                     p.rgb[at(std::min(x + 1, w - 1), y) + c];
    // The vertical pass needs its own buffer: written in place, row y - 1 would already be blurred
    // when row y reads it.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int c = 0; c < 3; c++)
                out[at(x, y) + c] = rows[at(x, std::max(y - 1, 0)) + c] + 2 * rows[at(x, y) + c] +
                                    rows[at(x, std::min(y + 1, h - 1)) + c];
    return out;
}

// Largest mean of a - b in one channel over any SAMENESS_BLOCK-square window
// (the whole picture when it is smaller), levels.
static double largest_block_mean(const Picture& a, const Picture& b)
{
    const int w = a.width, h = a.height;
    const int bw = std::min(SAMENESS_BLOCK, w), bh = std::min(SAMENESS_BLOCK, h);
    // Row 0 and column 0 stay zero for all three channels, so neither the recurrence nor the
    // window sums need a border case.
    std::vector<long> sum((size_t)(w + 1) * (h + 1));   // sum[y][x]: a - b over the x by y rectangle at the origin
    auto s = [&](int x, int y) -> long& { return sum[(size_t)y * (w + 1) + x]; };
    long largest = 0;
    for (int c = 0; c < 3; c++) {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                size_t i = ((size_t)y * w + x) * 3 + c;
                // The rectangles above and to the left both contain s(x, y), so it is subtracted
                // once. Each channel overwrites the table of the one before.
                s(x + 1, y + 1) = (long)a.rgb[i] - b.rgb[i] + s(x + 1, y) + s(x, y + 1) - s(x, y);
            }
        // Four corners give a window's sum in constant time. Taking the absolute value keeps the
        // result the same when a and b are swapped.
        for (int y = 0; y + bh <= h; y++)
            for (int x = 0; x + bw <= w; x++)
                largest = std::max(largest, std::labs(s(x + bw, y + bh) - s(x, y + bh) - s(x + bw, y) + s(x, y)));
    }
    // A 3x3 patch off by 215 levels in one channel gives 1935 / 256 = 7.56. The caller rejects
    // empty pictures, so the divisor is not zero.
    return (double)largest / (bw * bh);
}

Sameness compare_pictures(const Picture& a, const Picture& b)
{
    Sameness s;
    // Everything below indexes both pictures with a's dimensions, so mismatched or empty buffers
    // must leave here.
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size() ||
        a.rgb.size() != (size_t)a.width * a.height * 3 || a.rgb.empty()) {
        s.pixels = std::max(a.width * a.height, b.width * b.height);
        s.visible = s.unexplained = s.clustered = s.pixels;
        // For two empty pictures the counts above are 0, but a block of 255 still exceeds the
        // limit of either tolerance.
        s.block = s.excess = s.clustered_excess = s.max = 255;
        return s;
    }
    s.pixels = a.width * a.height;
    if (a.rgb == b.rgb) return s;
    std::vector<int> fa = blurred(a), fb = blurred(b);
    std::vector<int> outside((size_t)s.pixels, 0);   // levels each pixel lies outside, when unexplained
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++) {
            size_t i = ((size_t)y * a.width + x) * 3;
            int d = 0, seen = 0;
            for (int c = 0; c < 3; c++) {
                d = std::max(d, std::abs(a.rgb[i + c] - b.rgb[i + c]));
                seen = std::max(seen, std::abs(fa[i + c] - fb[i + c]));
            }
            // Counted before the skip below, because the blur carries a neighbour's difference
            // into a pixel that is itself equal. A lone pixel off by 40 gives 160 at its centre,
            // over the threshold of 128, and 80 beside it, under it.
            s.visible += seen > 16 * SAMENESS_VISIBLE_LEVEL;
            // An equal pixel lies within both neighbourhoods, so skipping it loses nothing.
            if (d == 0) continue;
            s.max = std::max(s.max, d);
            // Both directions are needed: a speck present only in b lies outside a's range, yet
            // a's plain pixel still lies within b's.
            int out = std::max(outside_neighbourhood(a, b, x, y), outside_neighbourhood(b, a, x, y));
            // Recorded before the tolerance test, so excess can be 1 to 8 while unexplained is 0.
            s.excess = std::max(s.excess, out);
            if (out > SAMENESS_TOLERANCE) {
                s.unexplained++;
                outside[(size_t)y * a.width + x] = out;
            }
        }
    // A separate pass, since the neighbours to the right and below are only known once the whole
    // map is filled. Diagonal neighbours count.
    if (s.unexplained > 0)
        for (int y = 0; y < a.height; y++)
            for (int x = 0; x < a.width; x++) {
                int out = outside[(size_t)y * a.width + x];
                if (!out) continue;
                bool neighbour = false;
                for (int yy = std::max(y - 1, 0); yy <= std::min(y + 1, a.height - 1); yy++)
                    for (int xx = std::max(x - 1, 0); xx <= std::min(x + 1, a.width - 1); xx++)
                        neighbour |= (xx != x || yy != y) && outside[(size_t)yy * a.width + xx] > 0;
                if (!neighbour) continue;
                s.clustered++;
                s.clustered_excess = std::max(s.clustered_excess, out);
            }
    s.block = largest_block_mean(a, b);
    return s;
}

const SamenessLimits& sameness_limits(Tolerance t)
{
    // The initialisers are positional and must follow the member order of SamenessLimits. Being
    // static, the returned reference stays valid after the call.
    static const SamenessLimits same = {SAME_VISIBLE_LIMIT,     SAME_BLOCK_LIMIT,     SAME_UNEXPLAINED_LIMIT,
                                        SAME_EXCESS_LIMIT,      SAME_CLUSTERED_LIMIT, SAME_CLUSTERED_EXCESS_LIMIT};
    static const SamenessLimits other = {OTHER_VISIBLE_LIMIT, OTHER_BLOCK_LIMIT,     OTHER_UNEXPLAINED_LIMIT,
                                         OTHER_EXCESS_LIMIT,  OTHER_CLUSTERED_LIMIT, OTHER_CLUSTERED_EXCESS_LIMIT};
    return t == Tolerance::same_rasteriser ? same : other;
}

bool looks_same(const Sameness& s, Tolerance t)
{
    const SamenessLimits& l = sameness_limits(t);
    // Only the visible limit scales with size: 128 becomes 512 at 1280x960 and 32 at 320x240.
    // Working in double avoids truncation and int overflow.
    double visible = (double)l.visible * s.pixels / (640 * 480);
    return s.visible <= visible && s.block <= l.block && s.unexplained <= l.unexplained && s.excess <= l.excess &&
           s.clustered <= l.clustered && s.clustered_excess <= l.clustered_excess;
}

std::string summary(const Sameness& s)
{
    char text[160];
    std::snprintf(text, sizeof text,
                  "visible %d px, block %.2f, unexplained %d px (by up to %d), clustered %d px (by up to %d), max %d",
                  s.visible, s.block, s.unexplained, s.excess, s.clustered, s.clustered_excess, s.max);
    return text;
}

bool worse(const Sameness& s, const Sameness& t)
{
    // The first differing figure decides, and equal results are not worse either way. The
    // clustered figures take no part.
    if (s.visible != t.visible) return s.visible > t.visible;
    if (s.unexplained != t.unexplained) return s.unexplained > t.unexplained;
    if (s.block != t.block) return s.block > t.block;
    if (s.excess != t.excess) return s.excess > t.excess;
    return s.max > t.max;
}
