// cpu_setup.cpp: the CPU rasteriser's set-up: each triangle (or a widened line's
// or point's quad) clipped, placed on the window's sub-pixel grid and turned into
// a packed record of edges and attribute planes for the drawing (cpu_raster.cpp).
// The rules it follows are in cpu_prims.h.
#include "cpu_prims.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace gl {

namespace {

using namespace cpu;

constexpr double LIMIT = 524288.0;    // |window coordinate| bound in pixels (2^19)

// floor(x) is exact, and one instruction where the processor rounds (SSE4.1);
// the truncation and comparison it replaced waited on each other.
inline int64_t floor_i64(double x)   // |x| < 2^62
{
    return (int64_t)std::floor(x);
}

// ---------------------------------------------------------------- set-up

constexpr int NATTR = 11;   // r g b a, s t q, u v hu hv

struct ClipVert {
    double p[4];
    double a[NATTR];
};

struct WinVert {
    int64_t X, Y;      // 1/256 pixel
    double z;          // window depth
    double iw;         // 1/w
    double w;
    float a[NATTR];
};

struct Setup {
    const CpuState* s;
    double gx, gy;            // guard band: |x| <= gx·w, |y| <= gy·w
    double vx, vy, hw, hh;    // viewport origin and half size
    bool tex;
    bool no_lod;
    float tw, th;             // level 0's size
};

enum : unsigned { C_NEAR = 1, C_FAR = 2, C_XP = 4, C_XN = 8, C_YP = 16, C_YN = 32 };

inline double plane_dist(const Setup& S, int k, const double* p)
{
    switch (k) {
    case 0: return p[2] + p[3];
    case 1: return p[3] - p[2];
    case 2: return S.gx * p[3] - p[0];
    case 3: return S.gx * p[3] + p[0];
    case 4: return S.gy * p[3] - p[1];
    default: return S.gy * p[3] + p[1];
    }
}

inline unsigned outcode(const Setup& S, const double* p)
{
    unsigned c = 0;
    for (int k = 0; k < 6; k++)
        if (plane_dist(S, k, p) < 0) c |= 1u << k;
    return c;
}

// A window position rounded to the sub-pixel grid, held within the
// fixed-point range (NaN at its lower edge).
inline int64_t snap(double x)
{
    x = x > -LIMIT ? (x < LIMIT ? x : LIMIT) : -LIMIT;
    return floor_i64(x * SUB + 0.5);
}

// The window position, depth and 1/w of clip coordinates (x, y, z, w); false
// when w is not positive. Coordinates past the fixed-point range (only NaN and
// those the guard band let by) are held at its edge.
bool place(const Setup& S, double x, double y, double z, double w, WinVert& o)
{
    if (!(w > 0)) return false;
    double iw = 1.0 / w;
    o.X = snap(S.vx + (x * iw + 1.0) * S.hw);
    o.Y = snap(S.vy + (y * iw + 1.0) * S.hh);
    o.z = (z * iw + 1.0) * 0.5;
    o.iw = iw;
    o.w = w;
    return true;
}

bool to_window(const Setup& S, const ClipVert& c, WinVert& o)
{
    if (!place(S, c.p[0], c.p[1], c.p[2], c.p[3], o)) return false;
    for (int k = 0; k < NATTR; k++) o.a[k] = (float)c.a[k];
    return true;
}

// The same for a vertex as given (no clipping needed).
bool to_window(const Setup& S, const Vert& v, WinVert& o)
{
    if (!place(S, v.pos[0], v.pos[1], v.pos[2], v.pos[3], o)) return false;
    for (int k = 0; k < 4; k++) {
        o.a[k] = v.col[k];
        o.a[7 + k] = v.edge[k];
    }
    o.a[4] = v.tex[0];
    o.a[5] = v.tex[1];
    o.a[6] = v.tex[3];
    return true;
}

// Which clip planes (near, far, guard band) a vertex lies outside; ~0u when a
// coordinate is not finite.
inline unsigned outcode_f(float gx, float gy, const float* p)
{
    if (!(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]) && std::isfinite(p[3]))) return ~0u;
    float x = p[0], y = p[1], z = p[2], w = p[3];
    return (unsigned)(z < -w) | (unsigned)(z > w) << 1 | (unsigned)(x > gx * w) << 2 | (unsigned)(x < -gx * w) << 3 |
           (unsigned)(y > gy * w) << 4 | (unsigned)(y < -gy * w) << 5;
}

inline Plane make_plane(double f0, double f1, double f2, const double e[6], double inv_det)
{
    // e: vertex 0's position relative to the box corner's centre, then the
    // offsets of vertices 1 and 2 from vertex 0.
    double d1 = f1 - f0, d2 = f2 - f0;
    double a = (d1 * e[5] - d2 * e[3]) * inv_det;
    double b = (d2 * e[2] - d1 * e[4]) * inv_det;
    double c = f0 - a * e[0] - b * e[1];
    return Plane{(float)a, (float)b, (float)c};
}

// Whether b's colour is a's, channel by channel (as floats: NaN equals nothing).
inline bool same_colour(const WinVert* a, const WinVert* b)
{
#if QV_X86
    return _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(a->a), _mm_loadu_ps(b->a))) == 0xf;
#else
    return (a->a[0] == b->a[0]) & (a->a[1] == b->a[1]) & (a->a[2] == b->a[2]) & (a->a[3] == b->a[3]);
#endif
}

inline int64_t cross(const WinVert* o, const WinVert* a, const WinVert* b)
{
    return (a->X - o->X) * (b->Y - o->Y) - (b->X - o->X) * (a->Y - o->Y);
}

// The extent of the n corners v, in 1/256 pixel.
struct Extent {
    int64_t xmin, xmax, ymin, ymax;
};
inline Extent extent_of(const WinVert* const* v, int n)
{
    Extent e{v[0]->X, v[0]->X, v[0]->Y, v[0]->Y};
    for (int k = 1; k < n; k++) {
        e.xmin = std::min(e.xmin, v[k]->X);
        e.xmax = std::max(e.xmax, v[k]->X);
        e.ymin = std::min(e.ymin, v[k]->Y);
        e.ymax = std::max(e.ymax, v[k]->Y);
    }
    return e;
}

// The box of the pixel centres within the extent of the n corners v, and
// within the clip: x0, y0, x1, y1 (ends exclusive); false when it is empty.
inline bool box_of(const Setup& S, const WinVert* const* v, int n, int64_t box[4])
{
    const Extent e = extent_of(v, n);
    const int* clip = S.s->clip;
    box[0] = std::max<int64_t>(-((128 - e.xmin) >> 8), clip[0]);
    box[1] = std::max<int64_t>(-((128 - e.ymin) >> 8), clip[1]);
    box[2] = std::min<int64_t>(((e.xmax - 128) >> 8) + 1, clip[2]);
    box[3] = std::min<int64_t>(((e.ymax - 128) >> 8) + 1, clip[3]);
    return box[0] < box[2] && box[1] < box[3];
}

// Appends the record of a primitive with these flags over box, its planes'
// room after it; `at` is its offset in out.
Tri* start(const Setup& S, uint32_t flags, const int64_t box[4], CpuPrims& out, size_t& at)
{
    const size_t bytes = record_bytes(flags);
    at = out.data.size();
    out.data.resize(at + bytes);
    Tri* t = reinterpret_cast<Tri*>(out.data.data() + at);
    t->state = S.s;
    t->x0 = (int32_t)box[0];
    t->y0 = (int32_t)box[1];
    t->x1 = (int32_t)box[2];
    t->y1 = (int32_t)box[3];
    t->flags = flags;
    t->bytes = (uint32_t)bytes;
    t->lod = 0;
    t->pad = 0;
    return t;
}

// The edge from a to b, the inside on its left: ea·x + eb·y + ec >= 0 at the
// pixel centres it holds.
inline void edge_of(const WinVert* a, const WinVert* b, int64_t& ea, int64_t& eb, int64_t& ec)
{
    int64_t dx = b->X - a->X, dy = b->Y - a->Y;
    bool top_left = dy < 0 || (dy == 0 && dx < 0);
    ea = -SUB * dy;
    eb = SUB * dx;
    ec = dx * (SUB / 2 - a->Y) - dy * (SUB / 2 - a->X) - (top_left ? 0 : 1);
}

// The edges of the convex polygon v (n = 3 or 4 corners, counter-clockwise);
// a triangle's fourth edge is inside everywhere.
void set_edges(Tri* t, const WinVert* const* v, int n)
{
    for (int k = 0; k < n; k++) edge_of(v[k], v[(k + 1) % n], t->ea[k], t->eb[k], t->ec[k]);
    if (n == 3) t->ea[3] = t->eb[3] = t->ec[3] = 0;
    // An edge function at a pixel centre within the extent is the cross
    // product of two vectors within it, bounded by twice width × height.
    const Extent e = extent_of(v, n);
    if ((e.xmax - e.xmin) * (e.ymax - e.ymin) < ((int64_t)1 << 30)) t->flags |= F_SMALL;
}

// Under a texture whose λ varies, whether the planes tp (s/w, t/w, q/w) give
// one λ throughout (q/w constant); then it is t's.
inline void constant_lod(const Setup& S, Tri* t, const Plane* tp)
{
    if ((t->flags & F_NO_LOD) || tp[2].a != 0.0f || tp[2].b != 0.0f) return;
    t->flags |= F_LOD_CONST;
    float inv_q = 1.0f / tp[2].c;
    t->lod = lod_of_rho2(rho2_at(tp, 0.0f, 0.0f, inv_q, S.tw, S.th), log2_table().v);
}

// Counts the record at `at` in out, and lists it in the bins of rows [y0, y1).
inline void bin(CpuPrims& out, size_t at, int64_t y0, int64_t y1)
{
    out.count++;
    if (out.band_rows > 0) {
        const size_t last = std::min(out.bins.size() - 1, (size_t)((y1 - 1) / out.band_rows));
        for (size_t b = (size_t)(y0 / out.band_rows); b <= last; b++) out.bins[b].push_back((uint32_t)at);
    }
}

// A triangle or convex quad turned counter-clockwise, its box, and what its
// planes are worked out from (the first three corners).
struct Frame {
    const WinVert* v[4];
    int n;
    int64_t box[4];
    double e[6];        // corner 0 relative to the box's first pixel centre, then corners 1 and 2 relative to 0
    double inv_det;
    template <class F> Plane plane(F f) const { return make_plane(f(v[0]), f(v[1]), f(v[2]), e, inv_det); }
};

// The frame of the corners p0 p1 p2, and p3 unless it is null; false when they
// enclose no area or no pixel centre within the clip. The corners come one by
// one: copied from a small array stored just before, they were read back in one
// wide load that waited for the stores (a third of the jellyfish's set-up).
bool frame(const Setup& S, const WinVert* p0, const WinVert* p1, const WinVert* p2, const WinVert* p3, Frame& f)
{
    const int n = p3 ? 4 : 3;
    f.n = n;
    f.v[0] = p0;
    f.v[1] = p1;
    f.v[2] = p2;
    f.v[3] = p3;
    int64_t area = cross(f.v[0], f.v[1], f.v[2]);
    if (area == 0) return false;
    if (area < 0) {
        // Counter-clockwise, as the edges' signs expect.
        std::reverse(f.v + 1, f.v + n);
        area = cross(f.v[0], f.v[1], f.v[2]);
    }
    if (!box_of(S, f.v, n, f.box)) return false;
    const WinVert *v0 = f.v[0], *v1 = f.v[1], *v2 = f.v[2];
    f.e[0] = v0->X / (double)SUB - ((double)f.box[0] + 0.5);
    f.e[1] = v0->Y / (double)SUB - ((double)f.box[1] + 0.5);
    f.e[2] = (v1->X - v0->X) / (double)SUB;
    f.e[3] = (v1->Y - v0->Y) / (double)SUB;
    f.e[4] = (v2->X - v0->X) / (double)SUB;
    f.e[5] = (v2->Y - v0->Y) / (double)SUB;
    f.inv_det = (double)(SUB * SUB) / (double)area;
    return true;
}

double depth_of(const WinVert* p) { return p->z; }

// Sets up the triangle p0 p1 p2, or the quad p0 p1 p2 p3 when p3 is given
// (convex, with attributes affine over it: their planes are taken from the
// first three).
void emit(const Setup& S, const WinVert* p0, const WinVert* p1, const WinVert* p2, const WinVert* p3, CpuPrims& out)
{
    Frame f;
    if (!frame(S, p0, p1, p2, p3, f)) return;
    const int n = f.n;
    const WinVert* const* v = f.v;
    const WinVert* v0 = v[0];

    uint32_t flags = 0;
    if (S.s->depth_test) flags |= F_DEPTH;
    const bool flat = same_colour(v0, v[1]) & same_colour(v0, v[2]) & (n == 3 || same_colour(v0, v[3]));
    if (flat) flags |= F_FLAT;
    bool affine = v0->w == v[1]->w && v0->w == v[2]->w && (n == 3 || v0->w == v[3]->w);
    if (!flat && !affine) flags |= F_PERSP;
    if (S.tex) flags |= F_TEX | (S.no_lod ? (uint32_t)F_NO_LOD : 0u);
    if (S.s->coverage) {
        flags |= F_COV;
        bool neg = true, pos = true;
        for (int k = 0; k < n; k++) {
            neg = neg && v[k]->a[10] < 0;
            pos = pos && v[k]->a[10] >= 0;
        }
        flags |= neg ? (uint32_t)F_POINT : (pos ? (uint32_t)F_LINE : 0u);
    }
    size_t at;
    Tri* t = start(S, flags, f.box, out, at);
    Plane* pl = reinterpret_cast<Plane*>(t + 1);
    set_edges(t, v, n);

    int m = 0;
    if (flags & F_DEPTH) pl[m++] = f.plane(depth_of);
    if (flags & F_PERSP) {
        pl[m++] = f.plane([](const WinVert* p) { return p->iw; });
        for (int k = 0; k < 4; k++) pl[m++] = f.plane([k](const WinVert* p) { return p->a[k] * p->iw; });
    } else if (flat) {
        for (int k = 0; k < 4; k++) pl[m++] = Plane{0.0f, 0.0f, (float)v0->a[k]};
    } else {
        for (int k = 0; k < 4; k++) pl[m++] = f.plane([k](const WinVert* p) { return p->a[k]; });
    }
    if (flags & F_TEX) {
        Plane* tp = pl + m;
        for (int k = 4; k < 7; k++) pl[m++] = f.plane([k](const WinVert* p) { return p->a[k] * p->iw; });
        constant_lod(S, t, tp);
    }
    if (flags & F_COV)
        for (int k = 7; k < 11; k++) pl[m++] = f.plane([k](const WinVert* p) { return p->a[k]; });
    bin(out, at, f.box[1], f.box[3]);
}

// Sets up the triangles t1 and t2, one colour over both, untextured and
// without coverage, that make the convex quad q (t1's corners 0 and 2 are
// q's 0 and 2, or its 1 and 3): as the quad, with each triangle's depth
// plane as it would have alone. False where a triangle holds no pixel centre
// within the clip; they are then set up one by one.
bool emit_pair(const Setup& S, const WinVert* const* q, const WinVert* const* t1, const WinVert* const* t2, CpuPrims& out)
{
    Frame f1, f2;
    if (!frame(S, t1[0], t1[1], t1[2], nullptr, f1) || !frame(S, t2[0], t2[1], t2[2], nullptr, f2)) return false;
    // The quad's box is the two boxes', its corners turned as the triangles are.
    const int64_t box[4] = {std::min(f1.box[0], f2.box[0]), std::min(f1.box[1], f2.box[1]),
                            std::max(f1.box[2], f2.box[2]), std::max(f1.box[3], f2.box[3])};
    const WinVert* v[4] = {q[0], q[1], q[2], q[3]};
    if (cross(v[0], v[1], v[2]) < 0) std::reverse(v + 1, v + 4);
    const uint32_t flags = F_DEPTH | F_FLAT | F_PAIR;
    size_t at;
    Tri* t = start(S, flags, box, out, at);
    set_edges(t, v, 4);
    Plane* pl = reinterpret_cast<Plane*>(t + 1);
    pl[0] = f1.plane(depth_of);
    for (int k = 0; k < 4; k++) pl[1 + k] = Plane{0.0f, 0.0f, (float)v[0]->a[k]};
    Pair* p = reinterpret_cast<Pair*>(reinterpret_cast<unsigned char*>(t) + pair_offset(flags));
    p->z[0] = pl[0];
    p->z[1] = f2.plane(depth_of);
    p->x0[0] = (int32_t)f1.box[0];
    p->y0[0] = (int32_t)f1.box[1];
    p->x0[1] = (int32_t)f2.box[0];
    p->y0[1] = (int32_t)f2.box[1];
    // The diagonal: t1's edge across from its corner that t2 lacks.
    int j = 0;
    while (j < 2 && (f1.v[j] == t2[0] || f1.v[j] == t2[1] || f1.v[j] == t2[2])) j++;
    edge_of(f1.v[(j + 1) % 3], f1.v[(j + 2) % 3], p->ea, p->eb, p->ec);
    bin(out, at, box[1], box[3]);
    return true;
}

// Whether the quad q turns one way at every corner (none straight or back):
// then its four edges bound exactly the pixels of its two triangles.
bool convex(const WinVert* const* q)
{
    int64_t c[4];
    for (int k = 0; k < 4; k++) c[k] = cross(q[k], q[(k + 1) & 3], q[(k + 2) & 3]);
    return (c[0] > 0 && c[1] > 0 && c[2] > 0 && c[3] > 0) || (c[0] < 0 && c[1] < 0 && c[2] < 0 && c[3] < 0);
}

// Sets up the smooth point whose window centre, depth and disc v holds (see
// Shape::points): its box is the pixel centres within the disc's square, its
// pixels those whose centres the disc holds, its planes constant but for the
// offsets u and v of the pixel's centre from the disc's.
void setup_point(const Setup& S, const Vert& v, CpuPrims& out)
{
    const double x = v.pos[0], y = v.pos[1], zn = v.pos[2], w = v.pos[3], r = std::fabs(v.edge[2]);
    if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(zn) && w > 0 && r < LIMIT)) return;
    const int* clip = S.s->clip;
    // Pixel i's centre i + 1/2 within [x - r, x + r].
    const double fx0 = std::max(std::ceil(x - r - 0.5), (double)clip[0]);
    const double fx1 = std::min(std::floor(x + r - 0.5) + 1.0, (double)clip[2]);
    const double fy0 = std::max(std::ceil(y - r - 0.5), (double)clip[1]);
    const double fy1 = std::min(std::floor(y + r - 0.5) + 1.0, (double)clip[3]);
    if (!(fx0 < fx1 && fy0 < fy1)) return;
    const int64_t box[4] = {(int64_t)fx0, (int64_t)fy0, (int64_t)fx1, (int64_t)fy1};

    uint32_t flags = F_FLAT | F_COV | F_POINT | F_BOX;
    if (S.s->depth_test) flags |= F_DEPTH;
    if (S.tex) flags |= F_TEX | (S.no_lod ? (uint32_t)F_NO_LOD : 0u);
    size_t at;
    Tri* t = start(S, flags, box, out, at);
    for (int k = 0; k < 4; k++) t->ea[k] = t->eb[k] = t->ec[k] = 0;   // a box's rows need no edges

    Plane* pl = reinterpret_cast<Plane*>(t + 1);
    int m = 0;
    if (flags & F_DEPTH) pl[m++] = Plane{0.0f, 0.0f, (float)((zn + 1.0) * 0.5)};
    for (int k = 0; k < 4; k++) pl[m++] = Plane{0.0f, 0.0f, v.col[k]};
    if (flags & F_TEX) {
        const double iw = 1.0 / w;
        Plane* tp = pl + m;
        for (int k : {0, 1, 3}) pl[m++] = Plane{0.0f, 0.0f, (float)(v.tex[k] * iw)};
        constant_lod(S, t, tp);
    }
    pl[m++] = Plane{1.0f, 0.0f, (float)(fx0 + 0.5 - x)};
    pl[m++] = Plane{0.0f, 1.0f, (float)(fy0 + 0.5 - y)};
    pl[m++] = Plane{0.0f, 0.0f, (float)r};
    pl[m++] = Plane{0.0f, 0.0f, -1.0f};
    bin(out, at, box[1], box[3]);
}

// How far a smooth line's rectangle reaches past where its coverage ends,
// pixels: its corners are rounded to the sub-pixel grid.
constexpr double LINE_MARGIN = 0.125;

// Sets up the smooth line from a to b, whose window ends, depths and coverage
// width they hold (see Shape::lines): the rectangle round the segment that its
// coverage reaches, half a pixel past the segment's sides and ends, and a hair
// more. Every attribute varies along the segment alone, spread over the
// rectangle's length as a quad with a's values at its two corners behind a and
// b's at the two past b carries them (llvmpipe draws so, and depth ties with
// the surfaces a line outlines then fall as there); colour and texture
// coordinates perspective-correct.
void setup_line(const Setup& S, const Vert& a, const Vert& b, CpuPrims& out)
{
    const double ax = a.pos[0], ay = a.pos[1], bx = b.pos[0], by = b.pos[1], hu = std::fabs(a.edge[2]);
    if (!(std::isfinite(ax) && std::isfinite(ay) && std::isfinite(bx) && std::isfinite(by) &&
          std::isfinite(a.pos[2]) && std::isfinite(b.pos[2]) && a.pos[3] > 0 && b.pos[3] > 0 && hu < LIMIT))
        return;
    const double dx = bx - ax, dy = by - ay, length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0)) return;
    const double ux = dx / length, uy = dy / length;   // along
    const double nx = -uy, ny = ux;                    // across
    const double across = hu + LINE_MARGIN, along = 0.5 + LINE_MARGIN;
    const double ox[4] = {-ux * along - nx * across, -ux * along + nx * across, ux * along + nx * across,
                          ux * along - nx * across};
    const double oy[4] = {-uy * along - ny * across, -uy * along + ny * across, uy * along + ny * across,
                          uy * along - ny * across};
    WinVert c[4];
    for (int k = 0; k < 4; k++) {
        c[k].X = snap((k < 2 ? ax : bx) + ox[k]);
        c[k].Y = snap((k < 2 ? ay : by) + oy[k]);
    }
    // Counter-clockwise. Rounding moves a corner by at most half a sub-pixel,
    // which cannot turn a rectangle whose sides are a quarter of a pixel or
    // more; only corners held at the fixed-point range's edge can.
    const WinVert* v[4] = {&c[0], &c[3], &c[2], &c[1]};
    const double reach = std::max({std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by)}) + across + along;
    if (!(reach < LIMIT)) {
        v[1] = &c[1];
        v[3] = &c[3];
        if (!convex(v)) return;
        if (cross(v[0], v[1], v[2]) < 0) std::reverse(v + 1, v + 4);
    }
    int64_t box[4];
    if (!box_of(S, v, 4, box)) return;

    uint32_t flags = F_COV | F_LINE;
    if (S.s->depth_test) flags |= F_DEPTH;
    const bool flat = (a.col[0] == b.col[0]) & (a.col[1] == b.col[1]) & (a.col[2] == b.col[2]) & (a.col[3] == b.col[3]);
    if (flat) flags |= F_FLAT;
    if (!flat && a.pos[3] != b.pos[3]) flags |= F_PERSP;
    if (S.tex) flags |= F_TEX | (S.no_lod ? (uint32_t)F_NO_LOD : 0u);
    size_t at;
    Tri* t = start(S, flags, box, out, at);
    set_edges(t, v, 4);

    // A plane from its values at the rectangle's ends: its slope along the
    // segment, and its value at the centre of the box's first pixel, s0 along
    // from a.
    const double cx = (double)box[0] + 0.5 - ax, cy = (double)box[1] + 0.5 - ay;
    const double s0 = cx * ux + cy * uy;
    auto plane = [&](double fa, double fb) {
        const double g = (fb - fa) / (length + 2 * along);
        return Plane{(float)(g * ux), (float)(g * uy), (float)(fa + g * (s0 + along))};
    };
    const double iwa = 1.0 / a.pos[3], iwb = 1.0 / b.pos[3];
    Plane* pl = reinterpret_cast<Plane*>(t + 1);
    int m = 0;
    if (flags & F_DEPTH) pl[m++] = plane((a.pos[2] + 1.0) * 0.5, (b.pos[2] + 1.0) * 0.5);
    if (flags & F_PERSP) {
        pl[m++] = plane(iwa, iwb);
        for (int k = 0; k < 4; k++) pl[m++] = plane(a.col[k] * iwa, b.col[k] * iwb);
    } else if (flat) {
        for (int k = 0; k < 4; k++) pl[m++] = Plane{0.0f, 0.0f, a.col[k]};
    } else {
        for (int k = 0; k < 4; k++) pl[m++] = plane(a.col[k], b.col[k]);
    }
    if (flags & F_TEX) {
        Plane* tp = pl + m;
        for (int k : {0, 1, 3}) pl[m++] = plane(a.tex[k] * iwa, b.tex[k] * iwb);
        constant_lod(S, t, tp);
    }
    // Across from the segment, along from its middle, and the half sizes.
    pl[m++] = Plane{(float)nx, (float)ny, (float)(cx * nx + cy * ny)};
    pl[m++] = Plane{(float)ux, (float)uy, (float)(s0 - length / 2)};
    pl[m++] = Plane{0.0f, 0.0f, (float)hu};
    pl[m++] = Plane{0.0f, 0.0f, (float)(length / 2 + 0.5)};
    bin(out, at, box[1], box[3]);
}

void load_clip_vert(const Vert& v, ClipVert& c)
{
    for (int k = 0; k < 4; k++) {
        c.p[k] = v.pos[k];
        c.a[k] = v.col[k];
        c.a[7 + k] = v.edge[k];
    }
    c.a[4] = v.tex[0];
    c.a[5] = v.tex[1];
    c.a[6] = v.tex[3];
}

// Clips the polygon to the planes in mask; returns its vertex count (0: gone).
// New vertices are interpolated from the inside end, so a shared edge splits at
// the same point whichever triangle it belongs to.
int clip_polygon(const Setup& S, ClipVert* poly, int n, unsigned mask)
{
    ClipVert tmp[16];
    for (int k = 0; k < 6 && n > 0; k++) {
        if (!(mask & (1u << k))) continue;
        int m = 0;
        for (int i = 0; i < n; i++) {
            const ClipVert& a = poly[i];
            const ClipVert& b = poly[(i + 1) % n];
            double da = plane_dist(S, k, a.p), db = plane_dist(S, k, b.p);
            if (da >= 0) tmp[m++] = a;
            if ((da >= 0) != (db >= 0)) {
                const ClipVert& in = da >= 0 ? a : b;
                const ClipVert& outv = da >= 0 ? b : a;
                double din = da >= 0 ? da : db, dout = da >= 0 ? db : da;
                double f = din / (din - dout);
                ClipVert& r = tmp[m++];
                for (int j = 0; j < 4; j++) r.p[j] = in.p[j] + f * (outv.p[j] - in.p[j]);
                for (int j = 0; j < NATTR; j++) r.a[j] = in.a[j] + f * (outv.a[j] - in.a[j]);
            }
        }
        n = m;
        std::copy(tmp, tmp + n, poly);
    }
    return n;
}

// Whether fragments of colour 0 leave the picture as it was: blended with the
// destination's factor 1 and writing no depth. Colour 0 stays 0 under a
// texture (GL_MODULATE) and under coverage, whatever the source's factor.
bool zero_leaves_picture(const CpuState& s)
{
    const uint32_t d = s.blend_dst;
    return s.blend && (d == GL_ONE || d == GL_ONE_MINUS_SRC_ALPHA || d == GL_ONE_MINUS_SRC_COLOR) &&
           !(s.depth_test && s.depth_mask);
}

// Whether every vertex that idx names has colour 0.
bool all_colour_zero(const Vert* v, const uint16_t* idx, size_t nidx)
{
    for (size_t i = 0; i < nidx; i++) {
        const float* c = v[idx[i]].col;
        if (!(c[0] == 0.0f && c[1] == 0.0f && c[2] == 0.0f && c[3] == 0.0f)) return false;
    }
    return true;
}

}   // namespace

// Where the processor has AVX2, a copy of the whole set-up built for it (all
// of it inlined, so the planes' sums in double go four at a time): the same
// operations in the same order, no multiply-add, so the same bytes.
#if QV_X86
__attribute__((target_clones("avx2", "default"), flatten))
#endif
void cpu_setup(const CpuState* s, const Vert* v, const uint16_t* idx, size_t nidx, CpuPrims& out)
{
    Setup S;
    S.s = s;
    const int* vp = s->viewport;
    if (vp[2] <= 0 || vp[3] <= 0) return;
    // A caption faded out is still drawn, in black added to the picture: nothing
    // to set up or draw.
    if (zero_leaves_picture(*s) && all_colour_zero(v, idx, nidx)) return;
    S.vx = vp[0];
    S.vy = vp[1];
    S.hw = vp[2] * 0.5;
    S.hh = vp[3] * 0.5;
    // |x_w| <= |vx| + (1 + G)·vw/2 must stay within LIMIT.
    S.gx = std::max(1.0, (LIMIT - std::fabs(S.vx)) / S.hw - 1.0);
    S.gy = std::max(1.0, (LIMIT - std::fabs(S.vy)) / S.hh - 1.0);
    const CpuTexture* tx = s->texture;
    S.tex = tx && tx->levels > 0 && tx->level[0].width > 0 && tx->level[0].height > 0 && tx->level[0].texels;
    S.no_lod = S.tex && tx->min_filter == tx->mag_filter && (tx->min_filter == GL_NEAREST || tx->min_filter == GL_LINEAR);
    S.tw = S.tex ? (float)tx->level[0].width : 0.0f;
    S.th = S.tex ? (float)tx->level[0].height : 0.0f;

    if (s->shape == Shape::points) {
        for (size_t i = 0; i < nidx; i++) setup_point(S, v[idx[i]], out);
        return;
    }
    if (s->shape == Shape::lines) {
        for (size_t i = 0; i + 2 <= nidx; i += 2) setup_line(S, v[idx[i]], v[idx[i + 1]], out);
        return;
    }

    const float gx = (float)S.gx, gy = (float)S.gy;
    // Each vertex to the window once, however many triangles share it; one
    // inside every plane but with w = 0 has no window position (NO_WINDOW).
    const unsigned NO_WINDOW = 1u << 16;
    size_t lo = SIZE_MAX, hi = 0;   // the vertices the triangles use: [lo, hi)
    for (size_t i = 0; i < nidx; i++) {
        lo = std::min(lo, (size_t)idx[i]);
        hi = std::max(hi, (size_t)idx[i] + 1);
    }
    if (lo >= hi) return;
    thread_local std::vector<unsigned> codes;   // by vertex - lo
    thread_local std::vector<WinVert> wins;
    codes.resize(hi - lo);
    wins.resize(hi - lo);
    for (size_t k = lo; k < hi; k++) {
        unsigned& code = codes[k - lo];
        code = outcode_f(gx, gy, v[k].pos);
        if (code == 0 && !to_window(S, v[k], wins[k - lo])) code = NO_WINDOW;
    }
    // Pairs of triangles that make a quad are set up and drawn as one where
    // all that differs between them is which pixels they cover and their
    // depth: one colour, no texture, no coverage.
    const bool pairs = s->shape == Shape::triangles && !S.tex && !s->coverage;
    for (size_t i = 0; i + 3 <= nidx; i += 3) {
        const size_t ia = idx[i] - lo, ib = idx[i + 1] - lo, ic = idx[i + 2] - lo;
        const Vert& a = v[idx[i]];
        const Vert& b = v[idx[i + 1]];
        const Vert& c = v[idx[i + 2]];
        unsigned ca = codes[ia], cb = codes[ib], cc = codes[ic];
        if (i + 6 <= nidx && (s->shape == Shape::quads ? i % 6 == 0 : pairs)) {
            // The quad (a b c) (a c d), or (a b d) (b c d) as indexed quads
            // and strips cut it, as one primitive, where it needs no clipping
            // and is convex in the window (its corners are rounded to the
            // sub-pixel grid one by one). Its edges then hold exactly the
            // pixels of its two triangles, which the top-left rule gives the
            // shared edge's centres one of.
            size_t id = SIZE_MAX;
            const WinVert* q[4];
            const WinVert* const t1[3] = {&wins[ia], &wins[ib], &wins[ic]};
            if (s->shape == Shape::quads || (idx[i + 3] == idx[i] && idx[i + 4] == idx[i + 2])) {
                id = idx[i + 5] - lo;
                q[0] = &wins[ia], q[1] = &wins[ib], q[2] = &wins[ic], q[3] = &wins[id];
            } else if (idx[i + 3] == idx[i + 1] && (idx[i + 5] == idx[i + 2] || idx[i + 4] == idx[i + 2])) {
                id = (idx[i + 5] == idx[i + 2] ? idx[i + 4] : idx[i + 5]) - lo;
                q[0] = &wins[ia], q[1] = &wins[ib], q[2] = &wins[id], q[3] = &wins[ic];
            }
            if (id != SIZE_MAX && (ca | cb | cc | codes[id]) == 0 &&
                (s->shape == Shape::quads || (same_colour(q[0], q[1]) && same_colour(q[0], q[2]) && same_colour(q[0], q[3]))) &&
                convex(q)) {
                const WinVert* const t2[3] = {&wins[idx[i + 3] - lo], &wins[idx[i + 4] - lo], &wins[idx[i + 5] - lo]};
                if (s->shape == Shape::quads || !s->depth_test)
                    emit(S, q[0], q[1], q[2], q[3], out);
                else if (!emit_pair(S, q, t1, t2, out)) {
                    emit(S, t1[0], t1[1], t1[2], nullptr, out);
                    emit(S, t2[0], t2[1], t2[2], nullptr, out);
                }
                i += 3;
                continue;
            }
        }
        if ((ca | cb | cc) == 0) {
            emit(S, &wins[ia], &wins[ib], &wins[ic], nullptr, out);
            continue;
        }
        if ((ca | cb | cc) & NO_WINDOW) {
            if (((ca | cb | cc) & ~NO_WINDOW) == 0) continue;   // all inside: as before, nothing drawn
            if (ca == NO_WINDOW) ca = 0;
            if (cb == NO_WINDOW) cb = 0;
            if (cc == NO_WINDOW) cc = 0;
        }
        if ((ca | cb | cc) == ~0u) continue;   // not finite
        ClipVert poly[16];
        load_clip_vert(a, poly[0]);
        load_clip_vert(b, poly[1]);
        load_clip_vert(c, poly[2]);
        unsigned c0 = outcode(S, poly[0].p), c1 = outcode(S, poly[1].p), c2 = outcode(S, poly[2].p);
        if (c0 & c1 & c2) continue;
        int n = 3;
        if (c0 | c1 | c2) n = clip_polygon(S, poly, 3, c0 | c1 | c2);
        if (n < 3) continue;
        WinVert w[16];
        bool ok = true;
        for (int k = 0; k < n && ok; k++) ok = to_window(S, poly[k], w[k]);
        if (!ok) continue;
        for (int k = 1; k + 1 < n; k++) emit(S, &w[0], &w[k], &w[k + 1], nullptr, out);
    }
}

}   // namespace gl
