// cpu_raster_test.cpp: the CPU rasteriser against OpenGL 1.1's rules: fill rule,
// coverage of smoothed lines and points, blending and depth functions, mipmap
// levels, clipping, and byte-identical results across paths and band splits.
//
// Pictures are small; vertices are given in window coordinates through an
// orthographic mapping (w = 1) unless a test needs perspective.
#include "gl/cpu_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace gl;

constexpr uint32_t ZERO = 0, ONE = 1, SRC_COLOR = 0x0300, ONE_MINUS_SRC_COLOR = 0x0301, SRC_ALPHA = 0x0302,
                   ONE_MINUS_SRC_ALPHA = 0x0303, DST_ALPHA = 0x0304, ONE_MINUS_DST_ALPHA = 0x0305,
                   DST_COLOR = 0x0306, ONE_MINUS_DST_COLOR = 0x0307, SRC_ALPHA_SATURATE = 0x0308;
constexpr uint32_t NEVER = 0x0200, LESS = 0x0201, EQUAL = 0x0202, LEQUAL = 0x0203, GREATER = 0x0204,
                   NOTEQUAL = 0x0205, GEQUAL = 0x0206, ALWAYS = 0x0207;
constexpr uint32_t NEAREST = 0x2600, LINEAR = 0x2601, NEAREST_MIPMAP_NEAREST = 0x2700,
                   LINEAR_MIPMAP_NEAREST = 0x2701, NEAREST_MIPMAP_LINEAR = 0x2702, LINEAR_MIPMAP_LINEAR = 0x2703;
constexpr uint32_t REPEAT = 0x2901, CLAMP = 0x2900, CLAMP_TO_EDGE = 0x812F;

struct Canvas {
    int w, h;
    std::vector<uint8_t> colour;
    std::vector<float> depth;
    CpuTarget t;
    Canvas(int w_, int h_, bool alpha = true) : w(w_), h(h_), colour((size_t)w_ * h_ * 4, 0), depth((size_t)w_ * h_, 1.0f)
    {
        t.width = w;
        t.height = h;
        t.colour = colour.data();
        t.depth = depth.data();
        t.alpha = alpha;
    }
    uint8_t* px(int x, int y) { return &colour[((size_t)y * w + x) * 4]; }
    float& z(int x, int y) { return depth[(size_t)y * w + x]; }
};

CpuState state_for(const Canvas& c)
{
    CpuState s;
    s.viewport[2] = c.w;
    s.viewport[3] = c.h;
    s.clip[2] = c.w;
    s.clip[3] = c.h;
    return s;
}

// The state of a canvas drawn additively (ONE, ONE): a pixel touched twice
// shows it.
CpuState additive_for(const Canvas& c)
{
    CpuState s = state_for(c);
    s.blend = true;
    s.blend_src = ONE;
    s.blend_dst = ONE;
    return s;
}

// A vertex at window (x, y), window depth z, through the orthographic mapping of
// a viewport (0, 0, w, h).
Vert wv(const Canvas& c, double x, double y, float z = 0.5f, std::array<float, 4> col = {1, 1, 1, 1})
{
    Vert v{};
    v.pos[0] = (float)(x * 2 / c.w - 1);
    v.pos[1] = (float)(y * 2 / c.h - 1);
    v.pos[2] = z * 2 - 1;
    v.pos[3] = 1;
    for (int k = 0; k < 4; k++) v.col[k] = col[k];
    v.tex[3] = 1;
    v.edge[2] = v.edge[3] = 2;
    return v;
}

void draw(Canvas& c, const CpuState& s, const std::vector<Vert>& v, const std::vector<uint16_t>& idx)
{
    CpuPrims p;
    cpu_setup(&s, v.data(), idx.data(), idx.size(), p);
    cpu_raster(c.t, p, 0, c.h);
}

// Exact edge function in 1/256 pixel: > 0 left of a→b (y up).
int64_t side(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t px, int64_t py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Star-shaped polygons cut into fans, vertices on a half-pixel or 1/256 grid
// (ties through pixel centres are common on the first), each triangle in a random
// winding, drawn additively: every pixel centre strictly inside gets exactly one
// hit, every one outside none.
TEST(CpuRaster, SharedEdgesNeitherOverlapNorLeaveGaps)
{
    std::mt19937 rng(7);
    for (int trial = 0; trial < 200; trial++) {
        Canvas c(64, 64);
        CpuState s = additive_for(c);
        const int step = trial % 2 ? 128 : 1;   // grid in 1/256 pixel
        auto grid = [&](double v) { return (int64_t)std::llround(v * 256 / step) * step; };
        std::uniform_real_distribution<double> U(0, 1);
        const int k = 4 + trial % 9;
        int64_t cx = grid(16 + 32 * U(rng)), cy = grid(16 + 32 * U(rng));
        std::vector<int64_t> px, py;
        for (int i = 0; i < k; i++) {
            double a = (i + 0.1 + 0.8 * U(rng)) * 2 * M_PI / k, r = 4 + 30 * U(rng);
            px.push_back(grid(cx / 256.0 + r * std::cos(a)));
            py.push_back(grid(cy / 256.0 + r * std::sin(a)));
        }
        std::vector<Vert> v;
        std::vector<uint16_t> idx;
        const std::array<float, 4> one = {1 / 255.0f, 0, 0, 0};
        v.push_back(wv(c, cx / 256.0, cy / 256.0, 0.5f, one));
        for (int i = 0; i < k; i++) v.push_back(wv(c, px[i] / 256.0, py[i] / 256.0, 0.5f, one));
        for (int i = 0; i < k; i++) {
            uint16_t a = (uint16_t)(1 + i), b = (uint16_t)(1 + (i + 1) % k);
            if (rng() & 1) std::swap(a, b);
            idx.insert(idx.end(), {0, a, b});
        }
        draw(c, s, v, idx);

        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++) {
                int64_t qx = 256 * x + 128, qy = 256 * y + 128;
                bool inside = false, on_rim = false;
                for (int i = 0; i < k; i++) {
                    int j = (i + 1) % k;
                    int64_t e0 = side(cx, cy, px[i], py[i], qx, qy), e1 = side(px[i], py[i], px[j], py[j], qx, qy),
                            e2 = side(px[j], py[j], cx, cy, qx, qy);
                    if (e0 >= 0 && e1 >= 0 && e2 >= 0) {
                        inside = true;
                        on_rim = on_rim || e1 == 0;
                    }
                }
                if (on_rim) continue;
                ASSERT_EQ(c.px(x, y)[0], inside ? 1 : 0) << "trial " << trial << " pixel " << x << "," << y;
            }
    }
}

// A quad drawn as one primitive touches exactly the pixels its two triangles,
// drawn one by one, do: the layer's quads (0 1 2) (0 2 3), and pairs of
// triangles that one colour over them lets the set-up join, cut across either
// diagonal as quads and strips cut them: (0 1 2) (0 2 3), (0 1 3) (1 2 3) and
// (0 1 3) (1 3 2). Under a depth test each triangle keeps its own depth: the
// corners' depths lie in no plane, and the depth buffer holds a ramp the test
// passes and fails across. The plain path draws the pairs as the SIMD one. Parallelograms on the half-pixel and 1/256 grids,
// and quads bent out of shape (convex or not, some flat) that must fall back
// to the triangles.
TEST(CpuRaster, QuadsDrawnWholeTouchTheirTrianglesPixels)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> U(0, 1);
    for (int trial = 0; trial < 300; trial++) {
        const int step = trial % 2 ? 128 : 1;
        auto grid = [&](double v) { return std::llround(v * 256 / step) * step / 256.0; };
        double ox = 8 + 24 * U(rng), oy = 8 + 24 * U(rng);
        double ax = 20 * U(rng) - 10, ay = 20 * U(rng) - 10, bx = 20 * U(rng) - 10, by = 20 * U(rng) - 10;
        if (trial % 7 == 0) bx = ax * 0.5, by = ay * 0.5;   // flat
        double x[4] = {ox, ox + ax, ox + ax + bx, ox + bx}, y[4] = {oy, oy + ay, oy + ay + by, oy + by};
        if (trial % 3 == 0) {   // no longer a parallelogram
            x[2] += 12 * U(rng) - 6;
            y[2] += 12 * U(rng) - 6;
        }
        const Canvas blank(64, 64);
        std::vector<Vert> v;
        for (int k = 0; k < 4; k++)
            v.push_back(wv(blank, grid(x[k]), grid(y[k]), (float)(0.2 + 0.6 * U(rng)), {1 / 255.0f, 0, 0, 0}));
        for (bool depth : {false, true}) {
            CpuState s = additive_for(blank);
            s.depth_test = depth;
            auto canvas = [&] {
                Canvas c(64, 64);
                for (int j = 0; j < c.h; j++)
                    for (int i = 0; i < c.w; i++) c.z(i, j) = (float)(i + j) / 128.0f;
                return c;
            };
            for (const auto& idx : {std::vector<uint16_t>{0, 1, 2, 0, 2, 3}, std::vector<uint16_t>{0, 1, 3, 1, 2, 3},
                                    std::vector<uint16_t>{0, 1, 3, 1, 3, 2}}) {
                Canvas halves = canvas(), pair = canvas();
                draw(halves, s, v, {idx[0], idx[1], idx[2]});
                draw(halves, s, v, {idx[3], idx[4], idx[5]});
                draw(pair, s, v, idx);
                ASSERT_EQ(pair.colour, halves.colour) << "trial " << trial << ", depth " << depth << ", pair " << idx[4];
                ASSERT_EQ(pair.depth, halves.depth) << "trial " << trial << ", depth " << depth << ", pair " << idx[4];
                Canvas plain = canvas();
                cpu_raster_force_plain(true);
                draw(plain, s, v, idx);
                cpu_raster_force_plain(false);
                ASSERT_EQ(plain.colour, pair.colour) << "trial " << trial << ", the plain path";
                if (depth || idx[3] != 0) continue;
                Canvas whole = canvas();
                CpuState q = s;
                q.shape = Shape::quads;
                draw(whole, q, v, idx);
                ASSERT_EQ(whole.colour, halves.colour) << "trial " << trial << ", the layer's quad";
            }
        }
    }
}

// The layer's quad for a smoothed line of the given width from a to b.
// A smooth line from (ax, ay) to (bx, by) in the window as the layer hands it
// to the backend: two triangles round it, or its two ends (Shape::lines).
void line_quad(const Canvas& c, double ax, double ay, double bx, double by, float width, std::vector<Vert>& v,
               std::vector<uint16_t>& idx, Shape shape = Shape::triangles)
{
    if (shape == Shape::lines) {
        uint16_t base = (uint16_t)v.size();
        for (int k = 0; k < 2; k++) {
            Vert q = wv(c, 0, 0);
            q.pos[0] = (float)(k ? bx : ax);
            q.pos[1] = (float)(k ? by : ay);
            q.pos[2] = 0;
            q.edge[2] = width / 2 + 0.5f;
            v.push_back(q);
        }
        idx.insert(idx.end(), {base, (uint16_t)(base + 1)});
        return;
    }
    double dx = bx - ax, dy = by - ay, len = std::sqrt(dx * dx + dy * dy);
    double ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
    float half = width / 2, across = half + 0.5f + 0.01f, along = 0.5f + 0.01f;
    float hu = half + 0.5f, hv = (float)len / 2 + 0.5f, end = (float)len / 2 + along;
    const double d[4][2] = {{-ux * along - nx * across, -uy * along - ny * across},
                            {-ux * along + nx * across, -uy * along + ny * across},
                            {ux * along + nx * across, uy * along + ny * across},
                            {ux * along - nx * across, uy * along - ny * across}};
    const float e[4][4] = {{-across, -end, hu, hv}, {across, -end, hu, hv}, {across, end, hu, hv}, {-across, end, hu, hv}};
    uint16_t base = (uint16_t)v.size();
    for (int k = 0; k < 4; k++) {
        bool at_b = k >= 2;
        Vert q = wv(c, (at_b ? bx : ax) + d[k][0], (at_b ? by : ay) + d[k][1]);
        for (int j = 0; j < 4; j++) q.edge[j] = e[k][j];
        v.push_back(q);
    }
    idx.insert(idx.end(), {base, (uint16_t)(base + 1), (uint16_t)(base + 2), base, (uint16_t)(base + 2), (uint16_t)(base + 3)});
}

// The overlap of a pixel [c - 1/2, c + 1/2] with [-h, h] along one axis.
static double box_overlap(double h, double c)
{
    return std::max(0.0, std::min(c + 0.5, h) - std::max(c - 0.5, -h));
}

// Alpha carries the coverage. Each pixel's is GL's box rule computed here from
// the line's geometry, and summed down a column across a level line it is the
// width; a line narrower or shorter than a pixel adds up to its area, no more.
TEST(CpuRaster, SmoothLineCoverageMatchesItsWidth)
{
    for (Shape shape : {Shape::triangles, Shape::lines})
    for (bool plain : {true, false})
    for (double length : {0.25, 0.6}) {
        cpu_raster_force_plain(plain);
        Canvas c(16, 16);
        CpuState s = state_for(c);
        s.coverage = true;
        s.shape = shape;
        std::vector<Vert> v;
        std::vector<uint16_t> idx;
        line_quad(c, 7.8, 8.3, 7.8 + length, 8.3, 0.5, v, idx, shape);
        draw(c, s, v, idx);
        double sum = 0;
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++) sum += c.px(x, y)[3] / 255.0;
        EXPECT_NEAR(sum, length * 0.5, 0.02) << "length " << length << " plain " << plain << " shape " << (int)shape;
    }

    struct Case {
        float width;
        double angle;   // degrees from the x axis
    };
    for (Shape shape : {Shape::triangles, Shape::lines})
    for (bool plain : {true, false})
    for (Case k : {Case{1, 0}, Case{2, 0}, Case{3, 0}, Case{1, 30}, Case{2, 30}, Case{3, 30}, Case{1, 7}, Case{3, 45}}) {
        for (double off : {0.0, 0.25, 0.5, 0.8}) {
            cpu_raster_force_plain(plain);
            Canvas c(64, 64);
            CpuState s = state_for(c);
            s.coverage = true;
            s.shape = shape;
            std::vector<Vert> v;
            std::vector<uint16_t> idx;
            const double a = k.angle * M_PI / 180, ax = 4, ay = 32 + off - 28 * std::tan(a), bx = 60,
                         by = 32 + off + 28 * std::tan(a);
            line_quad(c, ax, ay, bx, by, k.width, v, idx, shape);
            draw(c, s, v, idx);
            const double len = std::hypot(bx - ax, by - ay), ux = (bx - ax) / len, uy = (by - ay) / len;
            for (int x = 0; x < c.w; x++) {
                double sum = 0;
                for (int y = 0; y < c.h; y++) {
                    double px = x + 0.5 - (ax + bx) / 2, py = y + 0.5 - (ay + by) / 2;
                    double across = std::fabs(-uy * px + ux * py), along = std::fabs(ux * px + uy * py);
                    double cov = box_overlap(k.width / 2, across) * box_overlap(len / 2, along);
                    ASSERT_NEAR(c.px(x, y)[3], cov * 255, 1.0) << "width " << k.width << " angle " << k.angle << " pixel " << x
                                                               << "," << y << " plain " << plain << " shape " << (int)shape;
                    sum += c.px(x, y)[3] / 255.0;
                }
                if (k.angle == 0 && x >= 8 && x < 56) {
                    EXPECT_NEAR(sum, k.width, 0.02) << "width " << k.width << " column " << x;
                }
            }
        }
    }
    cpu_raster_force_plain(false);
}

// A smooth line's colour runs from one end's to the other's, perspective-correct:
// at the middle of the segment in the window, with the far end three times as
// far away (w = 3), the near end's colour weighs three times the far one's.
TEST(CpuRaster, SmoothLineColourRunsFromEndToEnd)
{
    for (bool plain : {true, false})
    for (float wb : {1.0f, 3.0f}) {
        cpu_raster_force_plain(plain);
        Canvas c(64, 16);
        CpuState s = state_for(c);
        s.coverage = true;
        s.shape = Shape::lines;
        std::vector<Vert> v;
        std::vector<uint16_t> idx;
        line_quad(c, 4, 8, 60, 8, 3, v, idx, Shape::lines);
        v[0].col[0] = 1, v[0].col[1] = 0, v[0].col[2] = 0;
        v[1].col[0] = 0, v[1].col[1] = 0, v[1].col[2] = 1;
        v[1].pos[3] = wb;
        draw(c, s, v, idx);
        const double red = wb == 1 ? 0.5 : 0.75;   // (1/1·½) / (1/1·½ + 1/3·½)
        const unsigned char* mid = c.px(31, 8);    // its centre at x = 31.5, a hair before the middle
        EXPECT_NEAR(mid[0], red * 255, 3) << "w " << wb << " plain " << plain;
        EXPECT_NEAR(mid[2], (1 - red) * 255, 3) << "w " << wb << " plain " << plain;
        EXPECT_EQ(mid[3], 255);
        // Red falls all along.
        for (int x = 5; x < 59; x++)
            EXPECT_GE(c.px(x, 8)[0], c.px(x + 1, 8)[0]) << "pixel " << x << " w " << wb << " plain " << plain;
        EXPECT_GT(c.px(5, 8)[0], 245);
        EXPECT_LT(c.px(58, 8)[0], wb == 1 ? 10 : 30);   // the far end's colour comes late
    }
    cpu_raster_force_plain(false);
}

// A smoothed point covers the pixels whose centres its disc holds, each wholly.
TEST(CpuRaster, SmoothPointCoversThePixelsWhoseCentresItHolds)
{
    // As two triangles and as one quad round the disc, and as the layer hands
    // the backend a point: its centre alone, whose box's rows are drawn and
    // whose pixels the disc test alone picks. The centres include ones on the
    // pixel grid, where whole rings of pixel centres lie on the circle.
    struct Centre {
        double x, y;
    };
    for (Shape shape : {Shape::triangles, Shape::quads, Shape::points})
    for (bool plain : {true, false})
    for (Centre at : {Centre{16.3, 15.6}, Centre{16.5, 15.5}, Centre{16.0, 15.0}})
    for (float r : {1.0f, 2.5f, 4.0f, 5.0f}) {
        cpu_raster_force_plain(plain);
        Canvas c(32, 32);
        CpuState s = state_for(c);
        s.coverage = true;
        s.shape = shape;
        std::vector<Vert> v;
        std::vector<uint16_t> idx;
        if (shape == Shape::points) {
            Vert p = wv(c, 0, 0);
            p.pos[0] = (float)at.x;
            p.pos[1] = (float)at.y;
            p.pos[2] = 0;
            p.edge[0] = p.edge[1] = 0;
            p.edge[2] = r;
            p.edge[3] = -1;
            v.push_back(p);
            idx = {0};
        } else {
            float e = r + 0.5f + 0.01f;
            const float sq[4][2] = {{-e, -e}, {e, -e}, {e, e}, {-e, e}};
            for (auto& d : sq) {
                Vert q = wv(c, at.x + d[0], at.y + d[1]);
                q.edge[0] = d[0];
                q.edge[1] = d[1];
                q.edge[2] = r;
                q.edge[3] = -1;
                v.push_back(q);
            }
            idx = {0, 1, 2, 0, 2, 3};
        }
        draw(c, s, v, idx);
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++) {
                double d = std::hypot(x + 0.5 - at.x, y + 0.5 - at.y);
                // Too close to call in float, but for the point given as such,
                // whose disc holds the centres on its circle exactly.
                if (std::fabs(d - r) < 1e-3 && shape != Shape::points) continue;
                ASSERT_EQ(c.px(x, y)[3], d <= r ? 255 : 0) << "radius " << r << " centre " << at.x << "," << at.y
                                                          << " pixel " << x << "," << y << " plain " << plain
                                                          << " shape " << (int)shape;
            }
    }
    cpu_raster_force_plain(false);
}

// One pixel blended onto a known one, for every factor pair, against
// C = Cs·Fs + Cd·Fd with 8-bit factors, clamped and rounded.
TEST(CpuRaster, BlendFactorsFollowGL)
{
    const uint32_t factors[] = {ZERO, ONE, SRC_COLOR, ONE_MINUS_SRC_COLOR, SRC_ALPHA, ONE_MINUS_SRC_ALPHA,
                                DST_ALPHA, ONE_MINUS_DST_ALPHA, DST_COLOR, ONE_MINUS_DST_COLOR, SRC_ALPHA_SATURATE};
    const uint8_t src[][4] = {{200, 100, 30, 170}, {255, 0, 128, 255}, {17, 240, 99, 1}};
    const uint8_t dst[][4] = {{50, 220, 128, 90}, {255, 255, 255, 0}, {3, 0, 77, 255}};
    for (bool plain : {true, false})
    for (bool alpha : {true, false})
        for (uint32_t fs : factors)
            for (uint32_t fd : factors)
                for (auto& sc : src)
                    for (auto& dc : dst) {
                        cpu_raster_force_plain(plain);
                        Canvas c(16, 4, alpha);   // wide enough for eight-pixel chunks
                        CpuState s = state_for(c);
                        s.blend = true;
                        s.blend_src = fs;
                        s.blend_dst = fd;
                        std::memcpy(c.px(1, 1), dc, 4);
                        std::array<float, 4> col;
                        for (int k = 0; k < 4; k++) col[k] = sc[k] / 255.0f;
                        draw(c, s, {wv(c, 1, 1, .5f, col), wv(c, 2, 1, .5f, col), wv(c, 2, 2, .5f, col), wv(c, 1, 2, .5f, col)},
                             {0, 1, 2, 0, 2, 3});
                        double S[4], D[4];
                        for (int k = 0; k < 4; k++) {
                            S[k] = sc[k] / 255.0;
                            D[k] = dc[k] / 255.0;
                        }
                        if (!alpha) D[3] = 1;
                        auto f = [&](uint32_t which, int k) -> double {
                            switch (which) {
                            case ZERO: return 0;
                            case ONE: return 1;
                            case SRC_COLOR: return S[k];
                            case ONE_MINUS_SRC_COLOR: return 1 - S[k];
                            case SRC_ALPHA: return S[3];
                            case ONE_MINUS_SRC_ALPHA: return 1 - S[3];
                            case DST_ALPHA: return D[3];
                            case ONE_MINUS_DST_ALPHA: return 1 - D[3];
                            case DST_COLOR: return D[k];
                            case ONE_MINUS_DST_COLOR: return 1 - D[k];
                            default: return k == 3 ? 1 : std::min(S[3], 1 - D[3]);
                            }
                        };
                        for (int k = 0; k < 4; k++) {
                            double v = std::min(1.0, S[k] * f(fs, k) + D[k] * f(fd, k));
                            int expect = (int)std::lround(v * 255);
                            if (k == 3 && !alpha) expect = 255;
                            ASSERT_EQ(c.px(1, 1)[k], expect)
                                << "factors " << std::hex << fs << "," << fd << std::dec << " channel " << k << " alpha " << alpha
                                << " plain " << plain;
                        }
                        EXPECT_EQ(c.px(0, 0)[0], 0);   // nothing outside the pixel
                    }
    cpu_raster_force_plain(false);
}

TEST(CpuRaster, DepthFunctionsTestAndWriteOnlyPassingFragments)
{
    struct Case {
        uint32_t func;
        bool below, equal, above;   // passes when the fragment is nearer, level, farther
    };
    const Case cases[] = {{NEVER, 0, 0, 0}, {LESS, 1, 0, 0}, {EQUAL, 0, 1, 0}, {LEQUAL, 1, 1, 0},
                          {GREATER, 0, 0, 1}, {NOTEQUAL, 1, 0, 1}, {GEQUAL, 0, 1, 1}, {ALWAYS, 1, 1, 1}};
    for (bool plain : {true, false})
    for (const Case& k : cases)
        for (bool mask : {true, false}) {
            cpu_raster_force_plain(plain);
            // Three columns of stored depth: above, at and below the fragment's 0.5.
            Canvas c(24, 4);
            for (int y = 0; y < 4; y++)
                for (int x = 0; x < 24; x++) c.z(x, y) = x < 8 ? 0.75f : (x < 16 ? 0.5f : 0.25f);
            CpuState s = state_for(c);
            s.depth_test = true;
            s.depth_func = k.func;
            s.depth_mask = mask;
            draw(c, s, {wv(c, 0, 0, 0.5f), wv(c, 24, 0, 0.5f), wv(c, 24, 4, 0.5f), wv(c, 0, 4, 0.5f)}, {0, 1, 2, 0, 2, 3});
            const bool pass[3] = {k.below, k.equal, k.above};
            const float stored[3] = {0.75f, 0.5f, 0.25f};
            for (int x = 0; x < 24; x++) {
                int col = x / 8;
                EXPECT_EQ(c.px(x, 2)[0], pass[col] ? 255 : 0) << "func " << std::hex << k.func << std::dec << " x " << x << " plain " << plain;
                EXPECT_EQ(c.z(x, 2), pass[col] && mask ? 0.5f : stored[col]) << "func " << std::hex << k.func << " x " << x;
            }
        }
    cpu_raster_force_plain(false);
}

// Depth is interpolated in window space across a sloped triangle.
TEST(CpuRaster, DepthIsLinearInWindowSpace)
{
    Canvas c(32, 8);
    CpuState s = state_for(c);
    s.depth_test = true;
    s.depth_func = ALWAYS;
    draw(c, s, {wv(c, 0, 0, 0.0f), wv(c, 32, 0, 1.0f), wv(c, 32, 8, 1.0f), wv(c, 0, 8, 0.0f)}, {0, 1, 2, 0, 2, 3});
    for (int x = 0; x < 32; x++) EXPECT_NEAR(c.z(x, 3), (x + 0.5) / 32, 1e-6);
}

struct MipTexture {
    std::vector<std::vector<uint8_t>> data;
    CpuTexture tex;
    // Level l is a solid colour: level_colour(l).
    static std::array<uint8_t, 4> level_colour(int l)
    {
        static const uint8_t c[7][4] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},  {255, 255, 0, 255},
                                        {0, 255, 255, 255}, {255, 0, 255, 255}, {90, 90, 90, 255}};
        return {c[l][0], c[l][1], c[l][2], c[l][3]};
    }
    explicit MipTexture(int size)
    {
        for (int l = 0; size >> l; l++) {
            int n = size >> l;
            auto col = level_colour(l);
            data.emplace_back();
            for (int i = 0; i < n * n; i++) data.back().insert(data.back().end(), col.begin(), col.end());
        }
        tex.levels = (int)data.size();
        for (int l = 0; l < tex.levels; l++) tex.level[l] = CpuLevel{size >> l, size >> l, data[l].data()};
        tex.wrap_s = tex.wrap_t = REPEAT;
    }
};

// A texture of 16×16 texels drawn onto 16, 8 and 4 pixels picks levels 0, 1, 2;
// between them the nearest-level filters switch where λ passes n + 1/2.
TEST(CpuRaster, MipmapLevelFollowsScale)
{
    {
        MipTexture mt(16);
        struct Case {
            double lambda;
            int level;
        };
        for (uint32_t minf : {NEAREST_MIPMAP_NEAREST, LINEAR_MIPMAP_NEAREST})
            for (Case k : {Case{0.3, 0}, Case{0.7, 1}, Case{1.3, 1}, Case{1.7, 2}}) {
                mt.tex.min_filter = minf;
                mt.tex.mag_filter = NEAREST;
                Canvas c(32, 32);
                CpuState s = state_for(c);
                s.texture = &mt.tex;
                double n = 16 / std::pow(2.0, k.lambda);
                std::vector<Vert> v = {wv(c, 2, 2), wv(c, 2 + n, 2), wv(c, 2 + n, 2 + n), wv(c, 2, 2 + n)};
                const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                for (int i = 0; i < 4; i++) {
                    v[i].tex[0] = st[i][0];
                    v[i].tex[1] = st[i][1];
                }
                draw(c, s, v, {0, 1, 2, 0, 2, 3});
                auto want = MipTexture::level_colour(k.level);
                EXPECT_EQ(std::memcmp(c.px(3, 3), want.data(), 4), 0) << "filter " << std::hex << minf << std::dec << " λ " << k.lambda;
            }
    }
    MipTexture mt(16);
    for (uint32_t minf : {NEAREST_MIPMAP_NEAREST, LINEAR_MIPMAP_NEAREST, NEAREST_MIPMAP_LINEAR, LINEAR_MIPMAP_LINEAR})
        for (int level = 0; level < 3; level++) {
            mt.tex.min_filter = minf;
            mt.tex.mag_filter = LINEAR;
            Canvas c(32, 32);
            CpuState s = state_for(c);
            s.texture = &mt.tex;
            double n = 16 >> level;
            std::vector<Vert> v = {wv(c, 2, 2), wv(c, 2 + n, 2), wv(c, 2 + n, 2 + n), wv(c, 2, 2 + n)};
            const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k = 0; k < 4; k++) {
                v[k].tex[0] = st[k][0];
                v[k].tex[1] = st[k][1];
            }
            draw(c, s, v, {0, 1, 2, 0, 2, 3});
            auto want = MipTexture::level_colour(level);
            for (int k = 0; k < 4; k++) EXPECT_NEAR(c.px(3, 3)[k], want[k], 1) << "filter " << std::hex << minf << " level " << level;
        }
}

// Trilinear between levels: at 1:√2 λ is 1/2, an even mix of levels 0 and 1; and
// a quad receding in perspective goes down the levels with distance.
TEST(CpuRaster, TrilinearMixesLevelsAndPerspectiveRaisesThem)
{
    MipTexture mt(64);
    mt.tex.min_filter = LINEAR_MIPMAP_LINEAR;
    mt.tex.mag_filter = LINEAR;
    {
        Canvas c(64, 64);
        CpuState s = state_for(c);
        s.texture = &mt.tex;
        double n = 64 / std::sqrt(2.0);
        std::vector<Vert> v = {wv(c, 0, 0), wv(c, n, 0), wv(c, n, n), wv(c, 0, n)};
        const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; k++) {
            v[k].tex[0] = st[k][0];
            v[k].tex[1] = st[k][1];
        }
        draw(c, s, v, {0, 1, 2, 0, 2, 3});
        EXPECT_NEAR(c.px(10, 10)[0], 128, 2);
        EXPECT_NEAR(c.px(10, 10)[1], 128, 2);
    }
    {
        // A floor: near edge at the bottom, far edge w = 8 times further.
        Canvas c(64, 64);
        CpuState s = state_for(c);
        s.texture = &mt.tex;
        mt.tex.min_filter = NEAREST_MIPMAP_NEAREST;
        auto at = [&](float x, float y, float w, float sx, float ty) {
            Vert q = wv(c, x, y);
            for (int k = 0; k < 4; k++) q.pos[k] *= w;
            q.tex[0] = sx;
            q.tex[1] = ty;
            return q;
        };
        draw(c, s, {at(0, 0, 1, 0, 0), at(64, 0, 1, 1, 0), at(64, 64, 8, 1, 8), at(0, 64, 8, 0, 8)}, {0, 1, 2, 0, 2, 3});
        int prev = -1;
        for (int y = 1; y < 64; y += 6) {
            int level = -1;
            for (int l = 0; l < 7; l++)
                if (std::memcmp(c.px(32, y), MipTexture::level_colour(l).data(), 4) == 0) level = l;
            ASSERT_GE(level, 0) << "row " << y;
            EXPECT_GE(level, prev) << "row " << y;
            prev = level;
        }
        EXPECT_GE(prev, 2);
    }
}

// Bilinear and nearest sampling at texel centres and between them, with the
// wraps, on a 2×2 texture drawn 1:1 at a chosen texel offset.
TEST(CpuRaster, TextureFiltersAndWraps)
{
    const uint8_t texels[16] = {0, 0, 0, 255, 200, 0, 0, 255, 0, 100, 0, 255, 200, 100, 0, 255};   // red by s, green by t
    CpuTexture tex;
    tex.levels = 1;
    tex.level[0] = CpuLevel{2, 2, texels};
    struct Case {
        uint32_t filter, wrap;
        float s, t;     // at the pixel's centre
        int r, g;
    };
    const Case cases[] = {
        {NEAREST, REPEAT, 0.25f, 0.25f, 0, 0},        {NEAREST, REPEAT, 0.75f, 0.25f, 200, 0},
        {LINEAR, REPEAT, 0.25f, 0.25f, 0, 0},         {LINEAR, REPEAT, 0.5f, 0.5f, 100, 50},
        {LINEAR, REPEAT, 0.0f, 0.25f, 100, 0},        // halfway across the seam, wrapped
        {LINEAR, CLAMP_TO_EDGE, 0.0f, 0.25f, 0, 0},  // clamped: only the first texel
        {LINEAR, CLAMP, 1.0f, 1.0f, 200, 100},        {LINEAR, REPEAT, 1.375f, 0.25f, 50, 0},
        {NEAREST, REPEAT, -0.25f, 0.25f, 200, 0},     {NEAREST, CLAMP_TO_EDGE, -0.25f, 1.5f, 0, 100},
    };
    for (const Case& k : cases) {
        tex.min_filter = tex.mag_filter = k.filter;
        tex.wrap_s = tex.wrap_t = k.wrap;
        Canvas c(4, 4);
        CpuState s = state_for(c);
        s.texture = &tex;
        // One pixel, (1, 1), texture coordinates in texel units of a 2-wide texture: 1:1.
        std::vector<Vert> v = {wv(c, 1, 1), wv(c, 2, 1), wv(c, 2, 2), wv(c, 1, 2)};
        const float d[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        for (int i = 0; i < 4; i++) {
            v[i].tex[0] = k.s + d[i][0] / 2;
            v[i].tex[1] = k.t + d[i][1] / 2;
        }
        draw(c, s, v, {0, 1, 2, 0, 2, 3});
        EXPECT_NEAR(c.px(1, 1)[0], k.r, 1) << "filter " << std::hex << k.filter << " wrap " << k.wrap << " s " << k.s;
        EXPECT_NEAR(c.px(1, 1)[1], k.g, 1) << "filter " << std::hex << k.filter << " wrap " << k.wrap << " t " << k.t;
    }
}

// Colour follows the perspective-correct rule: along a quad receding to w = 4 the
// colour at a pixel is the eye-space value, not the window-space one.
TEST(CpuRaster, ColourIsPerspectiveCorrect)
{
    Canvas c(64, 8);
    CpuState s = state_for(c);
    auto at = [&](float x, float y, float w, float red) {
        Vert q = wv(c, x, y, 0.5f, {red, 0, 0, 1});
        for (int k = 0; k < 4; k++) q.pos[k] *= w;
        return q;
    };
    draw(c, s, {at(0, 0, 1, 0), at(64, 0, 4, 1), at(64, 8, 4, 1), at(0, 8, 1, 0)}, {0, 1, 2, 0, 2, 3});
    for (int x = 0; x < 64; x += 7) {
        double f = (x + 0.5) / 64;             // window-space fraction
        double red = (f / 4) / ((1 - f) + f / 4);   // hyperbolic in window space
        EXPECT_NEAR(c.px(x, 4)[0], red * 255, 1.0) << "x " << x;
    }
}

// A random busy scene: every state, filter, wrap and coverage mode, some
// perspective, some clipped.
struct Scene {
    std::vector<std::vector<uint8_t>> texels;
    std::vector<CpuTexture> textures;
    std::vector<CpuState> states;
    CpuPrims prims;

    Scene(const Canvas& c, uint32_t seed, int batches = 60)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> U(0, 1);
        const uint32_t factors[] = {ZERO, ONE, SRC_COLOR, ONE_MINUS_SRC_COLOR, SRC_ALPHA, ONE_MINUS_SRC_ALPHA,
                                    DST_ALPHA, ONE_MINUS_DST_ALPHA, DST_COLOR, ONE_MINUS_DST_COLOR, SRC_ALPHA_SATURATE};
        const uint32_t mins[] = {NEAREST, LINEAR, NEAREST_MIPMAP_NEAREST, LINEAR_MIPMAP_NEAREST, NEAREST_MIPMAP_LINEAR, LINEAR_MIPMAP_LINEAR};
        const uint32_t wraps[] = {REPEAT, CLAMP, CLAMP_TO_EDGE};
        textures.resize(8);
        for (auto& t : textures) {
            int w = 1 << (rng() % 6), h = 1 << (rng() % 6);
            t.levels = 0;
            for (int lw = w, lh = h;; lw = std::max(1, lw / 2), lh = std::max(1, lh / 2)) {
                texels.emplace_back((size_t)lw * lh * 4);
                for (auto& b : texels.back()) b = (uint8_t)rng();
                t.level[t.levels++] = CpuLevel{lw, lh, texels.back().data()};
                if (lw == 1 && lh == 1) break;
            }
            t.min_filter = mins[rng() % 6];
            t.mag_filter = rng() % 2 ? LINEAR : NEAREST;
            t.wrap_s = wraps[rng() % 3];
            t.wrap_t = wraps[rng() % 3];
        }
        states.resize(batches);   // no reallocation: the prims point at them
        for (int b = 0; b < batches; b++) {
            CpuState& s = states[b];
            s = state_for(c);
            s.blend = rng() % 3 != 0;
            s.blend_src = factors[rng() % 11];
            s.blend_dst = factors[rng() % 11];
            s.depth_test = rng() % 2;
            s.depth_func = 0x0200 + rng() % 8;
            s.depth_mask = rng() % 4 != 0;
            s.texture = rng() % 2 ? &textures[rng() % textures.size()] : nullptr;
            s.coverage = rng() % 3 == 0;
            if (rng() % 4 == 0) {   // a scissor
                s.clip[0] = rng() % 20;
                s.clip[1] = rng() % 20;
                s.clip[2] = c.w - rng() % 20;
                s.clip[3] = c.h - rng() % 20;
            }
            std::vector<Vert> v;
            std::vector<uint16_t> idx;
            const int n = 1 + rng() % 30;
            const bool flat = rng() % 3 == 0, persp = rng() % 3 == 0;
            const float big = rng() % 4 == 0 ? 2.0f : 0.15f;   // a few cover much of the picture
            for (int i = 0; i < 3 * n; i++) {
                Vert q{};
                float cx = U(rng) * 2.4f - 1.2f, cy = U(rng) * 2.4f - 1.2f;
                if (i % 3) {
                    cx = v[v.size() - 1].pos[0] / v[v.size() - 1].pos[3] + (U(rng) - 0.5f) * big;
                    cy = v[v.size() - 1].pos[1] / v[v.size() - 1].pos[3] + (U(rng) - 0.5f) * big;
                }
                float w = persp ? 0.3f + 3 * U(rng) : 1.0f;
                if (persp && rng() % 10 == 0) w = -0.5f;   // behind the eye: clipped
                q.pos[0] = cx * w;
                q.pos[1] = cy * w;
                q.pos[2] = (U(rng) * 2.2f - 1.1f) * w;
                q.pos[3] = w;
                for (int k = 0; k < 4; k++) q.col[k] = flat ? 0.7f - 0.2f * k : U(rng) * 1.2f - 0.1f;
                q.tex[0] = U(rng) * 4 - 2;
                q.tex[1] = U(rng) * 4 - 2;
                q.tex[3] = rng() % 4 ? 1.0f : 0.5f + U(rng);
                q.edge[0] = (U(rng) - 0.5f) * 6;
                q.edge[1] = (U(rng) - 0.5f) * 6;
                q.edge[2] = U(rng) * 3;
                q.edge[3] = rng() % 3 == 0 ? -1.0f : U(rng) * 3;
                v.push_back(q);
                idx.push_back((uint16_t)i);
            }
            cpu_setup(&s, v.data(), idx.data(), idx.size(), prims);
        }
    }
};

void fill_random(Canvas& c, uint32_t seed)
{
    std::mt19937 rng(seed);
    for (auto& b : c.colour) b = (uint8_t)rng();
    for (auto& z : c.depth) z = (rng() % 1000) / 999.0f;
}

TEST(CpuRaster, PlainAndSimdPathsGiveTheSameBytes)
{
    cpu_raster_force_plain(false);
    if (!cpu_raster_simd()) GTEST_SKIP() << "no SIMD path on this machine";
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        for (bool alpha : {true, false}) {
            Canvas a(157, 93, alpha), b(157, 93, alpha);
            fill_random(a, seed);
            fill_random(b, seed);
            Scene scene(a, seed);
            cpu_raster_force_plain(true);
            cpu_raster(a.t, scene.prims, 0, a.h);
            cpu_raster_force_plain(false);
            cpu_raster(b.t, scene.prims, 0, b.h);
            size_t diff = 0;
            for (size_t i = 0; i < a.colour.size(); i++) diff += a.colour[i] != b.colour[i];
            EXPECT_EQ(diff, 0u) << "seed " << seed;
            EXPECT_EQ(std::memcmp(a.depth.data(), b.depth.data(), a.depth.size() * 4), 0) << "seed " << seed;
        }
    }
}

// Draws prims into two canvases filled alike, one by each path; the number of
// bytes that differ.
size_t plain_simd_diff(int w, int h, uint32_t seed, const CpuPrims& prims)
{
    Canvas a(w, h), b(w, h);
    fill_random(a, seed);
    fill_random(b, seed);
    cpu_raster_force_plain(true);
    cpu_raster(a.t, prims, 0, h);
    cpu_raster_force_plain(false);
    cpu_raster(b.t, prims, 0, h);
    size_t diff = 0;
    for (size_t i = 0; i < a.colour.size(); i++) diff += a.colour[i] != b.colour[i];
    return diff + (std::memcmp(a.depth.data(), b.depth.data(), a.depth.size() * 4) != 0);
}

// Every filter pair and wrap on non-square textures with odd sizes, on floors
// receding in perspective (λ crosses several levels within eight pixels, and
// magnification meets minification), with q varying and texture coordinates far
// outside [0, 1].
// Narrow rows of slivers whose extent lies about the bound under which their
// edge functions fit in 32 bits (width × height 2^30 in sub-pixel units) find
// the same spans on both paths: the SIMD path scans such rows in 32-bit lanes
// below it, in 64 bits above, where up to four times the bound some values
// in the picture's rows no longer fit.
TEST(CpuRaster, NarrowRowsNearThe32BitBoundScanAsThePlainPath)
{
    cpu_raster_force_plain(false);
    if (!cpu_raster_simd()) GTEST_SKIP() << "no SIMD path on this machine";
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> U(0, 1);
    Canvas a(64, 64), b(64, 64);
    CpuState s = additive_for(a);
    std::vector<Vert> v;
    std::vector<uint16_t> idx;
    for (int i = 0; i < 200; i++) {
        const double w = 4 + 7.9 * U(rng), h = 16384 / w * (0.5 + 3.5 * U(rng)) / 2, x = 2 + 48 * U(rng);
        const double lean = 2 * U(rng) - 1;
        v.push_back(wv(a, x, 32 - h, 0.5f, {1 / 255.0f, 0, 0, 0}));
        v.push_back(wv(a, x + w, 32 + 40 * lean, 0.5f, {1 / 255.0f, 0, 0, 0}));
        v.push_back(wv(a, x + w * U(rng), 32 + h, 0.5f, {1 / 255.0f, 0, 0, 0}));
        idx.insert(idx.end(), {(uint16_t)(3 * i), (uint16_t)(3 * i + 1), (uint16_t)(3 * i + 2)});
    }
    cpu_raster_force_plain(true);
    draw(a, s, v, idx);
    cpu_raster_force_plain(false);
    draw(b, s, v, idx);
    EXPECT_EQ(a.colour, b.colour);
}

TEST(CpuRaster, PlainAndSimdTexturingGiveTheSameBytes)
{
    cpu_raster_force_plain(false);
    if (!cpu_raster_simd()) GTEST_SKIP() << "no SIMD path on this machine";
    const uint32_t mins[] = {NEAREST, LINEAR, NEAREST_MIPMAP_NEAREST, LINEAR_MIPMAP_NEAREST, NEAREST_MIPMAP_LINEAR, LINEAR_MIPMAP_LINEAR};
    const uint32_t wraps[] = {REPEAT, CLAMP, CLAMP_TO_EDGE};
    std::mt19937 rng(5);
    std::vector<std::vector<uint8_t>> texels;
    CpuTexture tex;
    for (int lw = 37, lh = 12;; lw = std::max(1, lw / 2), lh = std::max(1, lh / 2)) {
        texels.emplace_back((size_t)lw * lh * 4);
        for (auto& b : texels.back()) b = (uint8_t)rng();
        tex.level[tex.levels++] = CpuLevel{lw, lh, texels.back().data()};
        if (lw == 1 && lh == 1) break;
    }
    const int W = 96, H = 64;
    Canvas shape(W, H);
    std::uniform_real_distribution<float> U(0, 1);
    for (uint32_t minf : mins)
        for (uint32_t magf : {NEAREST, LINEAR})
            for (uint32_t ws : wraps)
                for (uint32_t wt : wraps) {
                    tex.min_filter = minf;
                    tex.mag_filter = magf;
                    tex.wrap_s = ws;
                    tex.wrap_t = wt;
                    CpuState s = state_for(shape);
                    s.texture = &tex;
                    s.blend = true;
                    s.blend_src = SRC_ALPHA;
                    s.blend_dst = ONE_MINUS_SRC_ALPHA;
                    std::vector<Vert> v;
                    std::vector<uint16_t> idx;
                    for (int q = 0; q < 7; q++) {
                        // q = 6: q is 0 throughout, so s/q and t/q are infinite or NaN
                        const float wfar = 1 + 15 * U(rng), span = std::exp2(12 * U(rng) - 4);
                        const float s0 = (U(rng) - 0.5f) * 40, t0 = (U(rng) - 0.5f) * 40;
                        const float corner[4][3] = {{0, 0, 1}, {1, 0, 1}, {1, 1, wfar}, {0, 1, wfar}};
                        for (auto& k : corner) {
                            Vert p = wv(shape, k[0] * W, k[1] * H, 0.5f, {U(rng), U(rng), U(rng), U(rng)});
                            for (float& x : p.pos) x *= k[2];
                            p.tex[0] = (s0 + k[0] * span) * k[2];
                            p.tex[1] = (t0 + k[1] * span / 3) * k[2];
                            p.tex[3] = (q == 6 ? 0.0f : q % 2 ? 1.0f : 0.5f + U(rng)) * k[2];
                            if (q == 6) p.tex[1] = 0;
                            v.push_back(p);
                        }
                        for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back((uint16_t)(4 * q + k));
                    }
                    CpuPrims prims;
                    cpu_setup(&s, v.data(), idx.data(), idx.size(), prims);
                    EXPECT_EQ(plain_simd_diff(W, H, minf ^ magf ^ ws ^ wt, prims), 0u)
                        << std::hex << "min " << minf << " mag " << magf << " wrap " << ws << " " << wt;
                }
}

// A primitive of colour 0 (a caption faded out) is left out where drawing it
// would change nothing. A colour of NaN comes out as 0 too but is drawn: in
// every state both leave the same picture, and where 0 changes it (its colour
// or depth written) the picture is not what it was.
TEST(CpuRaster, ColourZeroIsLeftOutOnlyWhereItChangesNothing)
{
    struct Case {
        bool blend;
        uint32_t src, dst;
        bool depth_test, depth_mask, textured, changes;
    };
    const Case cases[] = {
        {true, ONE, ONE, false, true, false, false},
        {true, ONE_MINUS_DST_ALPHA, ONE_MINUS_SRC_ALPHA, false, true, true, false},
        {true, SRC_ALPHA, ONE_MINUS_SRC_COLOR, true, false, true, false},
        {true, ONE, ZERO, false, true, false, true},
        {true, ZERO, SRC_ALPHA, false, true, false, true},
        {false, ONE, ZERO, false, true, true, true},
        {true, ONE, ONE, true, true, false, true},   // depth written
    };
    uint8_t texels[4 * 4] = {200, 10, 30, 255, 7, 90, 255, 128, 0, 0, 0, 0, 255, 255, 255, 255};
    CpuTexture tex;
    tex.levels = 1;
    tex.level[0] = CpuLevel{2, 2, texels};
    tex.min_filter = tex.mag_filter = LINEAR;
    tex.wrap_s = tex.wrap_t = REPEAT;
    for (const Case& k : cases) {
        for (bool plain : {true, false}) {
            cpu_raster_force_plain(plain);
            Canvas before(24, 16), zero(24, 16), nan(24, 16);
            for (Canvas* c : {&before, &zero, &nan}) fill_random(*c, 3);
            CpuState s = state_for(before);
            s.blend = k.blend;
            s.blend_src = k.src;
            s.blend_dst = k.dst;
            s.depth_test = k.depth_test;
            s.depth_func = ALWAYS;
            s.depth_mask = k.depth_mask;
            s.texture = k.textured ? &tex : nullptr;
            for (float c : {0.0f, NAN}) {
                std::vector<Vert> v;
                for (auto [x, y] : {std::pair{0, 0}, {24, 0}, {24, 16}, {0, 16}}) {
                    v.push_back(wv(before, x, y, 0.25f, {c, c, c, c}));
                    v.back().tex[0] = x / 5.0f;
                    v.back().tex[1] = y / 3.0f;
                }
                draw(c == 0.0f ? zero : nan, s, v, {0, 1, 2, 0, 2, 3});
            }
            const bool same = zero.colour == before.colour && zero.depth == before.depth;
            EXPECT_EQ(zero.colour, nan.colour) << "case " << (&k - cases) << " plain " << plain;
            EXPECT_EQ(zero.depth, nan.depth) << "case " << (&k - cases) << " plain " << plain;
            EXPECT_EQ(same, !k.changes) << "case " << (&k - cases) << " plain " << plain;
        }
    }
    cpu_raster_force_plain(false);
}

TEST(CpuRaster, BandSplitsAndThreadsGiveTheSameBytes)
{
    for (bool plain : {true, false}) {
        cpu_raster_force_plain(plain);
        Canvas whole(157, 93);
        fill_random(whole, 9);
        Scene scene(whole, 9);
        cpu_raster(whole.t, scene.prims, 0, whole.h);
        for (int k : {1, 13, 46, 92}) {
            Canvas split(157, 93);
            fill_random(split, 9);
            cpu_raster(split.t, scene.prims, k, split.h);   // the later rows first: order between bands is free
            cpu_raster(split.t, scene.prims, 0, k);
            EXPECT_EQ(split.colour, whole.colour) << "split at " << k << " plain " << plain;
            EXPECT_EQ(split.depth, whole.depth) << "split at " << k << " plain " << plain;
        }
        Canvas threaded(157, 93);
        fill_random(threaded, 9);
        std::vector<std::thread> th;
        for (int i = 0; i < 5; i++)
            th.emplace_back([&, i] {
                for (int y = 7 * i; y < threaded.h; y += 35) cpu_raster(threaded.t, scene.prims, y, std::min(y + 7, threaded.h));
            });
        for (auto& t : th) t.join();
        EXPECT_EQ(threaded.colour, whole.colour) << "plain " << plain;
    }
    cpu_raster_force_plain(false);
}

// Clip coordinates at ±1e30, w near 0, behind the eye, zero area, NaN: nothing
// crashes; what is visible is drawn, what is not is not.
TEST(CpuRaster, DegenerateAndHugeTrianglesDrawSanely)
{
    struct Case {
        const char* what;
        float p[3][4];
        int covered;   // pixels of the 32×32 picture expected drawn; -1: some but not all; -2: any
    };
    const float inf = INFINITY, nan = NAN;
    const Case cases[] = {
        {"huge, covers all", {{-1e12f, -1e12f, 0, 1}, {1e12f, -1e12f, 0, 1}, {0, 1e12f, 0, 1}}, 32 * 32},
        {"huge, misses all", {{2, -1e12f, 0, 1}, {1e12f, -1e12f, 0, 1}, {1e12f, 1e12f, 0, 1}}, 0},
        {"half-plane edge", {{0, -1e12f, 0, 1}, {1e12f, -1e12f, 0, 1}, {0, 1e12f, 0, 1}}, 16 * 32},
        // Beyond about 1e15 the clipped corners lose their place: bounded, not exact.
        {"enormous", {{-1e30f, -1e30f, 0, 1}, {1e30f, -1e30f, 0, 1}, {0, 1e30f, 0, 1}}, -2},
        {"enormous, thin", {{-1e30f, -1e30f, 0, 1}, {1e30f, 1e30f, 0, 1}, {1e30f, 1.0001e30f, 0, 1}}, -2},
        {"w near 0", {{-1, -1, 0, 1}, {1, -1, 0, 1}, {1e-30f, 1e-30f, 0, 1e-30f}}, -1},
        {"behind the eye", {{-1, -1, 0, -1}, {1, -1, 0, -1}, {0, 1, 0, -1}}, 0},
        {"zero area", {{-1, -1, 0, 1}, {1, 1, 0, 1}, {0, 0, 0, 1}}, 0},
        {"one point", {{0.1f, 0.1f, 0, 1}, {0.1f, 0.1f, 0, 1}, {0.1f, 0.1f, 0, 1}}, 0},
        {"infinite", {{-inf, -1, 0, 1}, {1, -1, 0, 1}, {0, 1, 0, 1}}, 0},
        {"nan", {{nan, -1, 0, 1}, {1, -1, 0, 1}, {0, 1, 0, 1}}, 0},
        {"all w = 0", {{-1, -1, 0, 0}, {1, -1, 0, 0}, {0, 1, 0, 0}}, 0},
        {"one vertex at the origin", {{-1, -1, 0, 1}, {1, -1, 0, 1}, {0, 0, 0, 0}}, -2},
        {"nearer than the near plane", {{-1, -1, -2, 1}, {1, -1, -2, 1}, {0, 1, -2, 1}}, 0},
        {"beyond the far plane", {{-1, -1, 2, 1}, {1, -1, 2, 1}, {0, 1, 2, 1}}, 0},
        // Its edge y = x/4 + 0.3 crosses the picture, fixed by one vertex far away:
        // 664 pixel centres lie below it.
        {"huge, shallow edge", {{-1e12f, -0.25e12f, 0, 1}, {8, -1e12f, 0, 1}, {8, 2.3f, 0, 1}}, 664},
        {"huge and far, beyond the far plane", {{-1e12f, -1e12f, 2e12f, 1e12f}, {1e12f, -1e12f, 2e12f, 1e12f}, {0, 0.5f, 0, 1}}, -1},
    };
    for (const Case& k : cases)
        for (bool plain : {true, false}) {
            cpu_raster_force_plain(plain);
            Canvas c(32, 32);
            CpuState s = additive_for(c);
            std::vector<Vert> v(3);
            for (int i = 0; i < 3; i++) {
                v[i] = wv(c, 0, 0, 0.5f, {1 / 255.0f, 0, 0, 0});
                for (int j = 0; j < 4; j++) v[i].pos[j] = k.p[i][j];
            }
            draw(c, s, v, {0, 1, 2});
            int n = 0;
            for (int y = 0; y < 32; y++)
                for (int x = 0; x < 32; x++) {
                    ASSERT_LE(c.px(x, y)[0], 1) << k.what;
                    n += c.px(x, y)[0];
                }
            if (k.covered >= 0) {
                EXPECT_EQ(n, k.covered) << k.what;
            } else if (k.covered == -1) {
                EXPECT_TRUE(n > 0 && n < 32 * 32) << k.what << ": " << n;
            }
        }
    cpu_raster_force_plain(false);
}

// A triangle crossing w = 0 under a perspective projection (near 0.5): drawn as
// its part in front of the near plane, cut there by hand in eye space, with
// colour continuous across the cut.
TEST(CpuRaster, NearPlaneClipsTriangleCrossingTheEye)
{
    const double n = 0.5, f = 10;
    auto project = [&](double x, double y, double z, float red) {   // eye space (looking down -z), 90° field
        Vert v{};
        v.pos[0] = (float)x;
        v.pos[1] = (float)y;
        v.pos[2] = (float)(-(f + n) / (f - n) * z - 2 * f * n / (f - n));
        v.pos[3] = (float)-z;
        v.col[0] = red;
        v.col[3] = 1;
        v.tex[3] = 1;
        v.edge[2] = v.edge[3] = 2;
        return v;
    };
    // One vertex far in front, two behind the eye (w < 0).
    const double a[3] = {0.0, 0.3, -4}, b[3] = {-2, -1, 2}, cc[3] = {2.5, -0.5, 1};
    auto cut = [&](const double* p, const double* q, double* r, double& t) {   // where p→q meets z = -n
        t = (-n - p[2]) / (q[2] - p[2]);
        for (int i = 0; i < 3; i++) r[i] = p[i] + t * (q[i] - p[i]);
    };
    double ab[3], ac[3], tab, tac;
    cut(a, b, ab, tab);
    cut(a, cc, ac, tac);

    Canvas whole(64, 64), manual(64, 64);
    CpuState s = state_for(whole);
    draw(whole, s, {project(a[0], a[1], a[2], 0), project(b[0], b[1], b[2], 1), project(cc[0], cc[1], cc[2], 1)}, {0, 1, 2});
    // Red is 0 at a and 1 at b and c; at the cut, linear in eye space.
    draw(manual, s, {project(a[0], a[1], a[2], 0), project(ab[0], ab[1], ab[2], (float)tab), project(ac[0], ac[1], ac[2], (float)tac)},
         {0, 1, 2});
    int drawn = 0, differ = 0;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            bool in_whole = whole.px(x, y)[3] != 0, in_manual = manual.px(x, y)[3] != 0;
            drawn += in_whole;
            if (in_whole != in_manual) {
                differ++;
                continue;
            }
            if (in_whole) {
                EXPECT_NEAR(whole.px(x, y)[0], manual.px(x, y)[0], 1) << x << "," << y;
            }
        }
    EXPECT_GT(drawn, 300);
    EXPECT_LE(differ, 2);   // the cut's snapped ends may round apart
}

TEST(CpuRaster, ClearFillsTheRectangleWithinTheRows)
{
    for (bool alpha : {true, false}) {
        Canvas c(16, 16, alpha);
        const int rect[4] = {2, 3, 12, 14};
        const uint8_t rgba[4] = {10, 20, 30, 40};
        const float z = 0.25f;
        cpu_clear(c.t, rect, rgba, &z, 8, 16);
        cpu_clear(c.t, rect, nullptr, &z, 0, 8);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) {
                bool in = x >= 2 && x < 12 && y >= 3 && y < 14;
                EXPECT_EQ(c.px(x, y)[0], in && y >= 8 ? 10 : 0);
                EXPECT_EQ(c.px(x, y)[3], in && y >= 8 ? (alpha ? 40 : 255) : 0);
                EXPECT_EQ(c.z(x, y), in ? 0.25f : 1.0f);
            }
    }
}

}   // namespace
