// sameness.cpp: the visual-sameness measure (see sameness.h for what it tolerates).
#include "support/sameness.h"

#include <algorithm>
#include <cstdlib>

// Levels by which pixel (x, y) of p lies outside the range of q's 3x3 neighbourhood
// around (x, y) in its worst channel; 0 when every channel lies within it.
static int outside_neighbourhood(const Picture& p, const Picture& q, int x, int y)
{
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
        out = std::max(out, std::max(lo - v[c], v[c] - hi));
    }
    return out;
}

Sameness compare_pictures(const Picture& a, const Picture& b)
{
    Sameness s;
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size() ||
        a.rgb.size() != (size_t)a.width * a.height * 3) {
        s.changed = s.unexplained = std::max(a.width * a.height, b.width * b.height);
        s.excess = s.max = 255;
        return s;
    }
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++) {
            size_t i = ((size_t)y * a.width + x) * 3;
            int d = 0;
            for (int c = 0; c < 3; c++) d = std::max(d, std::abs(a.rgb[i + c] - b.rgb[i + c]));
            if (d == 0) continue;
            s.max = std::max(s.max, d);
            if (d > SAMENESS_CHANGED_LEVEL) s.changed++;
            int out = std::max(outside_neighbourhood(a, b, x, y), outside_neighbourhood(b, a, x, y));
            s.excess = std::max(s.excess, out);
            if (out > SAMENESS_TOLERANCE) s.unexplained++;
        }
    return s;
}

bool looks_same(const Sameness& s)
{
    return s.unexplained <= SAMENESS_UNEXPLAINED_LIMIT && s.excess <= SAMENESS_EXCESS_LIMIT &&
           s.changed <= SAMENESS_CHANGED_LIMIT;
}

std::string summary(const Sameness& s)
{
    return "changed " + std::to_string(s.changed) + " px, unexplained " + std::to_string(s.unexplained) +
           " px (by up to " + std::to_string(s.excess) + "), max " + std::to_string(s.max);
}

bool worse(const Sameness& s, const Sameness& t)
{
    if (s.unexplained != t.unexplained) return s.unexplained > t.unexplained;
    if (s.changed != t.changed) return s.changed > t.changed;
    if (s.excess != t.excess) return s.excess > t.excess;
    return s.max > t.max;
}
