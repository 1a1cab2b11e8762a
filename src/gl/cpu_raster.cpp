// cpu_raster.cpp: the CPU backend's rasteriser: triangle set-up (clipping, window
// coordinates in fixed point, attribute planes) and drawing by rows.
//
// Notes
// - Window positions are snapped to 1/256 pixel (8 fraction bits) and kept in
//   int64. The guard band keeps every window coordinate within ±2^19 pixels, so
//   positions need 28 bits and every edge product fits in 59.
// - Clipping is in double, new vertices interpolated from the inside end. An
//   edge whose two ends both lie beyond about 1e15 in clip coordinates cannot be
//   placed on the guard band exactly (the difference of such values has no
//   digits left at the band's scale): it is drawn bounded, not exactly.
// - Fill rule: pixel centres at (i + 0.5, j + 0.5). With the triangle turned
//   counter-clockwise (y up), a centre exactly on an edge belongs to it when the
//   edge is a left edge (runs downward) or a top edge (horizontal, running
//   towards -x, the triangle below it). Both windings are drawn.
// - A row's covered span comes from the three edge functions by exact integer
//   division; the pixels inside it are never tested again.
// - Attributes are float planes, evaluated from the pixel's absolute position
//   relative to the primitive's own box corner (x0, y0): first the row's part
//   c + b·(y - y0), then + a·(x - x0). The AVX2 path performs the same IEEE
//   operations in the same order (no FMA), so both paths give the same bytes
//   and no value depends on how the rows were split.
// - Colour and texture coordinates are perspective-correct (planes of a/w with
//   1/w; s, t and q over w, then s/q and t/q); window z and the coverage box are
//   linear in window space. Triangles whose three w are equal skip the 1/w.
// - Level of detail per pixel, analytically: the derivatives of s/q and t/q with
//   respect to window x and y at the pixel centre, scaled by level 0's size;
//   ρ = max(|∂(u,v)/∂x|, |∂(u,v)/∂y|), λ = log2 ρ in 1/256 steps from a table of
//   the mantissa. A triangle whose q/w is constant has one λ throughout. The
//   switch from magnification to minification is at λ = 0 for every filter.
// - Colour to 8 bits: clamp to [0, 1], then trunc(c·255 + 0.5). Coverage scales
//   the float alpha before that.
// - GL_MODULATE and blending are integer: a product of 8-bit values over 255 is
//   rounded to nearest; a blend sum s·fs + d·fd saturates at 255·255 first, so
//   the result is min(255, round((s·fs + d·fd) / 255)).
// - Bilinear weights are 8-bit (the texel position in 1/256 texel), filtered as
//   two lerps per row and one across, each rounded; trilinear lerps the two
//   levels with λ's 8-bit fraction.
// - GL_CLAMP has no border here: it samples like GL_CLAMP_TO_EDGE.
// - Build with -ffp-contract=off; the pragmas below ask for it too.
#include "cpu_raster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#define QV_X86 1
#include <immintrin.h>
#define QV_AVX2 __attribute__((target("avx2")))
#else
#define QV_X86 0
#endif
#if defined(__wasm_simd128__)
#define QV_WASM_SIMD 1
#include <wasm_simd128.h>
#else
#define QV_WASM_SIMD 0
#endif

#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace gl {

namespace {

constexpr uint32_t GL_ZERO = 0, GL_ONE = 1;
constexpr uint32_t GL_SRC_COLOR = 0x0300, GL_ONE_MINUS_SRC_COLOR = 0x0301, GL_SRC_ALPHA = 0x0302,
                   GL_ONE_MINUS_SRC_ALPHA = 0x0303, GL_DST_ALPHA = 0x0304, GL_ONE_MINUS_DST_ALPHA = 0x0305,
                   GL_DST_COLOR = 0x0306, GL_ONE_MINUS_DST_COLOR = 0x0307, GL_SRC_ALPHA_SATURATE = 0x0308;
constexpr uint32_t GL_NEVER = 0x0200, GL_LESS = 0x0201, GL_EQUAL = 0x0202, GL_LEQUAL = 0x0203,
                   GL_GREATER = 0x0204, GL_NOTEQUAL = 0x0205, GL_GEQUAL = 0x0206, GL_ALWAYS = 0x0207;
constexpr uint32_t GL_NEAREST = 0x2600, GL_LINEAR = 0x2601, GL_NEAREST_MIPMAP_NEAREST = 0x2700,
                   GL_LINEAR_MIPMAP_NEAREST = 0x2701, GL_NEAREST_MIPMAP_LINEAR = 0x2702,
                   GL_LINEAR_MIPMAP_LINEAR = 0x2703;
constexpr uint32_t GL_REPEAT = 0x2901;

constexpr int SUB = 256;              // sub-pixel steps per pixel
constexpr double LIMIT = 524288.0;    // |window coordinate| bound in pixels (2^19)

// Triangle flags.
enum : uint32_t {
    F_DEPTH = 1,      // depth test: z plane present
    F_PERSP = 2,      // colour divided by the 1/w plane
    F_FLAT = 4,       // one colour: its planes are constant
    F_TEX = 8,        // textured: s/w, t/w, q/w planes
    F_LOD_CONST = 16, // λ is Tri::lod throughout
    F_NO_LOD = 32,    // min and mag filters agree and use no mipmap: λ unused
    F_COV = 64,       // coverage planes present
    F_POINT = 128,    // every vertex's hv < 0: all point coverage
    F_LINE = 256,     // every vertex's hv >= 0: all line coverage
};

struct Plane {
    float a, b, c;   // value at pixel (x, y) = (c + b·(y - y0)) + a·(x - x0)
};

std::atomic<bool> force_plain{false};

inline float clamp01(float c)
{
    c = c > 0.0f ? c : 0.0f;   // NaN becomes 0
    return c < 1.0f ? c : 1.0f;
}

inline uint32_t to8(float c) { return (uint32_t)(int)(clamp01(c) * 255.0f + 0.5f); }

// round(a·b / 255) for a, b in 0..255.
inline uint32_t mul255(uint32_t a, uint32_t b)
{
    uint32_t x = a * b + 128;
    return (x + (x >> 8)) >> 8;
}

// round(y / 255) for y in 0..65025.
inline uint32_t div255(uint32_t y)
{
    y += 128;
    return (y + (y >> 8)) >> 8;
}

// floor(x) as std::floor gives it (inf and NaN pass through).
inline float floor_f(float x)
{
    if (!(std::fabs(x) < 8388608.0f)) return x;   // 2^23: already whole, or not finite
    float t = (float)(int)x;
    return t > x ? t - 1.0f : t;
}

inline int64_t floor_i64(double x)   // |x| < 2^62
{
    int64_t i = (int64_t)x;
    return (double)i > x ? i - 1 : i;
}

inline int64_t floordiv(int64_t n, int64_t d)   // d > 0
{
    int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// log2(1 + m/256) in 1/256, for the level of detail.
struct Log2Table {
    int32_t v[256];
    Log2Table()
    {
        for (int m = 0; m < 256; m++) v[m] = (int32_t)std::floor(256.0 * std::log2(1.0 + m / 256.0) + 0.5);
    }
};
const Log2Table& log2_table()
{
    static const Log2Table t;
    return t;
}

// λ = log2 ρ = log2(ρ²) / 2 in 1/256 (floor), from ρ².
inline int lod_of_rho2(float r2, const int32_t* tab)
{
    uint32_t bits;
    std::memcpy(&bits, &r2, 4);
    bits &= 0x7fffffffu;
    int e = (int)(bits >> 23) - 127;
    int m = (int)((bits >> 15) & 255);
    return (e * 256 + tab[m]) >> 1;
}

// ρ² at a pixel: s and t are s/q and t/q there, inv_q = 1/(q/w).
inline float rho2_at(const Plane* p, float s, float t, float inv_q, float w, float h)
{
    float dsx = (p[0].a - s * p[2].a) * inv_q, dtx = (p[1].a - t * p[2].a) * inv_q;
    float dsy = (p[0].b - s * p[2].b) * inv_q, dty = (p[1].b - t * p[2].b) * inv_q;
    float ux = dsx * w, vx = dtx * h, uy = dsy * w, vy = dty * h;
    float rx = ux * ux + vx * vx, ry = uy * uy + vy * vy;
    return rx > ry ? rx : ry;
}

inline int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The texel position along one axis in 1/256 texel (u = s·n - 0.5), wrapped for
// GL_REPEAT to one period first, and kept within [-1, n] texels.
inline int texel_pos(float s, int n, uint32_t wrap)
{
    if (wrap == GL_REPEAT) s = s - floor_f(s);
    float u = s * (float)n - 0.5f;
    u = u > -1.0f ? u : -1.0f;
    u = u < (float)n ? u : (float)n;
    return (int)floor_f(u * 256.0f);
}

inline int wrap_index(int i, int n, uint32_t wrap)
{
    if (wrap == GL_REPEAT) {
        if (i < 0) i += n;
        if (i >= n) i -= n;
    }
    return clampi(i, 0, n - 1);
}

inline uint32_t texel(const CpuLevel& l, int i, int j)
{
    uint32_t p;
    std::memcpy(&p, l.texels + ((size_t)j * l.width + i) * 4, 4);
    return p;
}

// (a·(256 - f) + b·f + 128) / 256 per channel, f in 0..255: two channels at a
// time in 16-bit lanes, whose sums stay below 65536.
inline uint32_t lerp8(uint32_t a, uint32_t b, uint32_t f)
{
    const uint32_t m = 0x00ff00ffu, g = 256 - f;
    uint32_t rb = (((a & m) * g + (b & m) * f + 0x00800080u) >> 8) & m;
    uint32_t ga = ((((a >> 8) & m) * g + ((b >> 8) & m) * f + 0x00800080u) >> 8) & m;
    return rb | (ga << 8);
}

uint32_t sample_level(const CpuTexture& tx, int lv, bool linear, float s, float t)
{
    const CpuLevel& l = tx.level[lv];
    int us = texel_pos(s, l.width, tx.wrap_s), vt = texel_pos(t, l.height, tx.wrap_t);
    if (!linear) {
        int i = wrap_index((us + 128) >> 8, l.width, tx.wrap_s);
        int j = wrap_index((vt + 128) >> 8, l.height, tx.wrap_t);
        return texel(l, i, j);
    }
    int i0 = wrap_index(us >> 8, l.width, tx.wrap_s), i1 = wrap_index((us >> 8) + 1, l.width, tx.wrap_s);
    int j0 = wrap_index(vt >> 8, l.height, tx.wrap_t), j1 = wrap_index((vt >> 8) + 1, l.height, tx.wrap_t);
    uint32_t fx = us & 255, fy = vt & 255;
    uint32_t r0 = lerp8(texel(l, i0, j0), texel(l, i1, j0), fx);
    uint32_t r1 = lerp8(texel(l, i0, j1), texel(l, i1, j1), fx);
    return lerp8(r0, r1, fy);
}

// The filtered texel (r, g, b, a bytes) at (s, t) with level of detail lod (1/256).
uint32_t sample(const CpuTexture& tx, float s, float t, int lod)
{
    if (lod <= 0) return sample_level(tx, 0, tx.mag_filter == GL_LINEAR, s, t);
    const int last = tx.levels - 1;
    switch (tx.min_filter) {
    case GL_NEAREST: return sample_level(tx, 0, false, s, t);
    case GL_LINEAR: return sample_level(tx, 0, true, s, t);
    case GL_NEAREST_MIPMAP_NEAREST:
    case GL_LINEAR_MIPMAP_NEAREST: {
        // d = ceil(λ + 1/2) - 1, level 0 up to λ = 1/2
        int d = std::min((lod + 127) >> 8, last);
        return sample_level(tx, d, tx.min_filter == GL_LINEAR_MIPMAP_NEAREST, s, t);
    }
    case GL_NEAREST_MIPMAP_LINEAR:
    case GL_LINEAR_MIPMAP_LINEAR:
    default: {
        bool linear = tx.min_filter == GL_LINEAR_MIPMAP_LINEAR;
        int d = lod >> 8;
        if (d >= last) return sample_level(tx, last, linear, s, t);
        uint32_t a = sample_level(tx, d, linear, s, t), b = sample_level(tx, d + 1, linear, s, t);
        return lerp8(a, b, (uint32_t)(lod & 255));
    }
    }
}

inline uint32_t modulate(uint32_t c, uint32_t t)
{
    uint32_t r = 0;
    for (int k = 0; k < 32; k += 8) r |= mul255((c >> k) & 255, (t >> k) & 255) << k;
    return r;
}

inline bool depth_pass(uint32_t func, float z, float d)
{
    switch (func) {
    case GL_NEVER: return false;
    case GL_LESS: return z < d;
    case GL_EQUAL: return z == d;
    case GL_LEQUAL: return z <= d;
    case GL_GREATER: return z > d;
    case GL_NOTEQUAL: return z != d;
    case GL_GEQUAL: return z >= d;
    case GL_ALWAYS:
    default: return true;
    }
}

inline uint32_t factor(uint32_t f, int k, const uint32_t s[4], const uint32_t d[4])
{
    switch (f) {
    case GL_ONE: return 255;
    case GL_SRC_COLOR: return s[k];
    case GL_ONE_MINUS_SRC_COLOR: return 255 - s[k];
    case GL_SRC_ALPHA: return s[3];
    case GL_ONE_MINUS_SRC_ALPHA: return 255 - s[3];
    case GL_DST_ALPHA: return d[3];
    case GL_ONE_MINUS_DST_ALPHA: return 255 - d[3];
    case GL_DST_COLOR: return d[k];
    case GL_ONE_MINUS_DST_COLOR: return 255 - d[k];
    case GL_SRC_ALPHA_SATURATE: return k == 3 ? 255 : std::min(s[3], 255 - d[3]);
    default: return 0;
    }
}

// dst alpha reads as 255 when the target keeps none.
inline uint32_t blend_pixel(uint32_t src, uint32_t dst, uint32_t fsrc, uint32_t fdst, bool alpha)
{
    // The demo's modes first: the same sums, none of which can pass 255·255.
    if (fsrc == GL_SRC_ALPHA && (fdst == GL_ONE_MINUS_SRC_ALPHA || fdst == GL_ONE)) {
        uint32_t a = src >> 24, na = fdst == GL_ONE ? 255 : 255 - a, r = 0;
        for (int k = 0; k < 32; k += 8) {
            uint32_t y = ((src >> k) & 255) * a + ((dst >> k) & 255) * na;
            r |= div255(std::min(y, 65025u)) << k;
        }
        return r;
    }
    if (fsrc == GL_ONE && fdst == GL_ONE) {
        uint32_t r = 0;
        for (int k = 0; k < 32; k += 8) r |= std::min(((src >> k) & 255) + ((dst >> k) & 255), 255u) << k;
        return r;
    }
    if (fsrc == GL_ONE && fdst == GL_ZERO) return src;
    uint32_t s[4], d[4];
    for (int k = 0; k < 4; k++) {
        s[k] = (src >> (8 * k)) & 255;
        d[k] = (dst >> (8 * k)) & 255;
    }
    if (!alpha) d[3] = 255;
    uint32_t r = 0;
    for (int k = 0; k < 4; k++) {
        uint32_t y = s[k] * factor(fsrc, k, s, d) + d[k] * factor(fdst, k, s, d);
        r |= div255(std::min(y, 65025u)) << (8 * k);
    }
    return r;
}

inline float min_f(float a, float b) { return a < b ? a : b; }

// The overlap of a pixel's extent [c - 1/2, c + 1/2] with a primitive's [-h, h]
// along one axis, given e = h + 1/2 (which the edge box carries): e - |c| near
// an end, but never more than the primitive's own length 2h = 2e - 1, which a
// segment or a line narrower than a pixel is.
inline float overlap(float e, float c) { return clamp01(min_f(e - std::fabs(c), e * 2.0f - 1.0f)); }

inline float coverage(uint32_t flags, float u, float v, float hu, float hv)
{
    bool point = (flags & F_POINT) || (!(flags & F_LINE) && hv < 0.0f);
    if (point) return std::sqrt(u * u + v * v) <= std::fabs(hu) ? 1.0f : 0.0f;   // the pixels whose centres the disc holds
    return overlap(std::fabs(hu), u) * overlap(hv, v);
}

}   // namespace

// A set-up triangle, or a convex quad; its planes follow it: z (F_DEPTH), 1/w (F_PERSP), r g b a,
// s/w t/w q/w (F_TEX), u v hu hv (F_COV).
struct CpuPrims::Tri {
    const CpuState* state;
    int32_t x0, y0, x1, y1;       // the pixels it may touch, clip included, ends exclusive
    uint32_t flags;
    uint32_t bytes;               // this record with its planes
    int32_t lod;                  // λ in 1/256 under F_LOD_CONST
    int32_t pad;
    // Edge k at pixel (x, y): ea·x + eb·y + ec >= 0 inside. A triangle's
    // fourth edge is 0, inside everywhere.
    int64_t ea[4], eb[4], ec[4];
};

namespace {

using Tri = CpuPrims::Tri;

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

// The window position, depth and 1/w of clip coordinates (x, y, z, w); false
// when w is not positive. Coordinates past the fixed-point range (only NaN and
// those the guard band let by) are held at its edge.
bool place(const Setup& S, double x, double y, double z, double w, WinVert& o)
{
    if (!(w > 0)) return false;
    double iw = 1.0 / w;
    double xw = S.vx + (x * iw + 1.0) * S.hw;
    double yw = S.vy + (y * iw + 1.0) * S.hh;
    xw = xw > -LIMIT ? (xw < LIMIT ? xw : LIMIT) : -LIMIT;   // NaN to -LIMIT
    yw = yw > -LIMIT ? (yw < LIMIT ? yw : LIMIT) : -LIMIT;
    o.X = floor_i64(xw * SUB + 0.5);
    o.Y = floor_i64(yw * SUB + 0.5);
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

// Sets up the triangle p0 p1 p2, or the quad p0 p1 p2 p3 when p3 is given
// (convex, with attributes affine over it: their planes are taken from the
// first three).
void emit(const Setup& S, const WinVert* p0, const WinVert* p1, const WinVert* p2, const WinVert* p3, CpuPrims& out)
{
    const int n = p3 ? 4 : 3;
    const WinVert* v[4] = {p0, p1, p2, p3};
    int64_t area = cross(v[0], v[1], v[2]);
    if (area == 0) return;
    if (area < 0) {
        // Counter-clockwise, as the edges' signs expect.
        std::reverse(v + 1, v + n);
        area = cross(v[0], v[1], v[2]);
    }
    const WinVert *v0 = v[0], *v1 = v[1], *v2 = v[2];

    // Box of the pixel centres inside the vertices' extent, within the clip.
    int64_t xmin = v0->X, xmax = v0->X, ymin = v0->Y, ymax = v0->Y;
    for (int k = 1; k < n; k++) {
        xmin = std::min(xmin, v[k]->X);
        xmax = std::max(xmax, v[k]->X);
        ymin = std::min(ymin, v[k]->Y);
        ymax = std::max(ymax, v[k]->Y);
    }
    const int* clip = S.s->clip;
    int64_t bx0 = std::max<int64_t>(-((128 - xmin) >> 8), clip[0]);
    int64_t bx1 = std::min<int64_t>(((xmax - 128) >> 8) + 1, clip[2]);
    int64_t by0 = std::max<int64_t>(-((128 - ymin) >> 8), clip[1]);
    int64_t by1 = std::min<int64_t>(((ymax - 128) >> 8) + 1, clip[3]);
    if (bx0 >= bx1 || by0 >= by1) return;

    uint32_t flags = 0;
    if (S.s->depth_test) flags |= F_DEPTH;
    const bool flat = same_colour(v0, v1) & same_colour(v0, v2) & (n == 3 || same_colour(v0, v[3]));
    if (flat) flags |= F_FLAT;
    bool affine = v0->w == v1->w && v0->w == v2->w && (n == 3 || v0->w == v[3]->w);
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
    int nplanes = ((flags & F_DEPTH) ? 1 : 0) + ((flags & F_PERSP) ? 1 : 0) + 4 + ((flags & F_TEX) ? 3 : 0) +
                  ((flags & F_COV) ? 4 : 0);
    size_t bytes = (sizeof(Tri) + nplanes * sizeof(Plane) + 7) & ~(size_t)7;
    size_t at = out.data.size();
    out.data.resize(at + bytes);
    Tri* t = reinterpret_cast<Tri*>(out.data.data() + at);
    Plane* pl = reinterpret_cast<Plane*>(t + 1);
    t->state = S.s;
    t->x0 = (int32_t)bx0;
    t->y0 = (int32_t)by0;
    t->x1 = (int32_t)bx1;
    t->y1 = (int32_t)by1;
    t->flags = flags;
    t->bytes = (uint32_t)bytes;
    t->lod = 0;
    t->pad = 0;

    for (int k = 0; k < n; k++) {
        const WinVert* a = v[k];
        const WinVert* b = v[(k + 1) % n];
        int64_t dx = b->X - a->X, dy = b->Y - a->Y;
        bool top_left = dy < 0 || (dy == 0 && dx < 0);
        t->ea[k] = -SUB * dy;
        t->eb[k] = SUB * dx;
        t->ec[k] = dx * (SUB / 2 - a->Y) - dy * (SUB / 2 - a->X) - (top_left ? 0 : 1);
    }
    if (n == 3) t->ea[3] = t->eb[3] = t->ec[3] = 0;

    double e[6];
    e[0] = v0->X / (double)SUB - ((double)bx0 + 0.5);
    e[1] = v0->Y / (double)SUB - ((double)by0 + 0.5);
    e[2] = (v1->X - v0->X) / (double)SUB;
    e[3] = (v1->Y - v0->Y) / (double)SUB;
    e[4] = (v2->X - v0->X) / (double)SUB;
    e[5] = (v2->Y - v0->Y) / (double)SUB;
    const double inv_det = (double)(SUB * SUB) / (double)area;
    auto plane = [&](auto f) { return make_plane(f(v0), f(v1), f(v2), e, inv_det); };

    int m = 0;
    if (flags & F_DEPTH) pl[m++] = plane([](const WinVert* p) { return p->z; });
    if (flags & F_PERSP) {
        pl[m++] = plane([](const WinVert* p) { return p->iw; });
        for (int k = 0; k < 4; k++) pl[m++] = plane([k](const WinVert* p) { return p->a[k] * p->iw; });
    } else if (flat) {
        for (int k = 0; k < 4; k++) pl[m++] = Plane{0.0f, 0.0f, (float)v0->a[k]};
    } else {
        for (int k = 0; k < 4; k++) pl[m++] = plane([k](const WinVert* p) { return p->a[k]; });
    }
    if (flags & F_TEX) {
        Plane* tp = pl + m;
        for (int k = 4; k < 7; k++) pl[m++] = plane([k](const WinVert* p) { return p->a[k] * p->iw; });
        if (!(flags & F_NO_LOD) && tp[2].a == 0.0f && tp[2].b == 0.0f) {
            // q/w constant: the derivatives of s/q and t/q are too.
            t->flags |= F_LOD_CONST;
            float inv_q = 1.0f / tp[2].c;
            t->lod = lod_of_rho2(rho2_at(tp, 0.0f, 0.0f, inv_q, S.tw, S.th), log2_table().v);
        }
    }
    if (flags & F_COV)
        for (int k = 7; k < 11; k++) pl[m++] = plane([k](const WinVert* p) { return p->a[k]; });
    out.count++;
    if (out.band_rows > 0) {
        const size_t last = std::min(out.bins.size() - 1, (size_t)((by1 - 1) / out.band_rows));
        for (size_t b = (size_t)(by0 / out.band_rows); b <= last; b++) out.bins[b].push_back((uint32_t)at);
    }
}

// Whether the quad q turns one way at every corner (none straight or back):
// then its four edges bound exactly the pixels of its two triangles.
bool convex(const WinVert* const* q)
{
    int64_t c[4];
    for (int k = 0; k < 4; k++) c[k] = cross(q[k], q[(k + 1) & 3], q[(k + 2) & 3]);
    return (c[0] > 0 && c[1] > 0 && c[2] > 0 && c[3] > 0) || (c[0] < 0 && c[1] < 0 && c[2] < 0 && c[3] < 0);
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

}   // namespace

void cpu_setup(const CpuState* s, const Vert* v, const uint16_t* idx, size_t nidx, CpuPrims& out)
{
    Setup S;
    S.s = s;
    const int* vp = s->viewport;
    if (vp[2] <= 0 || vp[3] <= 0) return;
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
    for (size_t i = 0; i + 3 <= nidx; i += 3) {
        const size_t ia = idx[i] - lo, ib = idx[i + 1] - lo, ic = idx[i + 2] - lo;
        const Vert& a = v[idx[i]];
        const Vert& b = v[idx[i + 1]];
        const Vert& c = v[idx[i + 2]];
        unsigned ca = codes[ia], cb = codes[ib], cc = codes[ic];
        if (s->quads && i % 6 == 0 && i + 6 <= nidx) {
            // The quad (a b c) (a c d) as one primitive, where it needs no
            // clipping and is convex in the window (its corners are rounded
            // to the sub-pixel grid one by one).
            const size_t id = idx[i + 5] - lo;
            const WinVert* q[4] = {&wins[ia], &wins[ib], &wins[ic], &wins[id]};
            if ((ca | cb | cc | codes[id]) == 0 && convex(q)) {
                emit(S, q[0], q[1], q[2], q[3], out);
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

// ---------------------------------------------------------------- drawing

namespace {

// The levels a sample at level of detail lod reads, as sample() chooses them:
// level d0, and when frac > 0 level d0 + 1 lerped in by frac.
struct LevelPick {
    int d0, frac;
    bool linear;
};

inline LevelPick pick_levels(const CpuTexture& tx, int lod)
{
    if (lod <= 0) return {0, 0, tx.mag_filter == GL_LINEAR};
    const int last = tx.levels - 1;
    switch (tx.min_filter) {
    case GL_NEAREST: return {0, 0, false};
    case GL_LINEAR: return {0, 0, true};
    case GL_NEAREST_MIPMAP_NEAREST:
    case GL_LINEAR_MIPMAP_NEAREST: return {std::min((lod + 127) >> 8, last), 0, tx.min_filter == GL_LINEAR_MIPMAP_NEAREST};
    default: {
        bool linear = tx.min_filter == GL_LINEAR_MIPMAP_LINEAR;
        int d = lod >> 8;
        if (d >= last) return {last, 0, linear};
        return {d, lod & 255, linear};
    }
    }
}

// What a triangle's pixels need, decoded once per band.
struct Ctx {
    const Tri* t;
    const CpuState* s;
    const CpuTarget* tg;
    uint32_t flags;
    bool depth, blend, alpha, persp, flat, tex, cov;
    uint32_t depth_func, fsrc, fdst;
    const Plane *pz, *piw, *pc, *pt, *pe;
    const CpuTexture* tx;
    float tw, th;
    const int32_t* log2;
    float cconst[4];       // F_FLAT: the colour
    uint32_t pconst;       // F_FLAT without coverage: the colour in 8 bits
    // Textured under F_NO_LOD or F_LOD_CONST: the one level choice for every pixel.
    LevelPick pick;
};

// The planes' row parts at one row.
struct Row {
    float z, iw, c[4], t[3], e[4];
};

void decode(const Tri& t, const CpuTarget& tg, Ctx& c)
{
    c.t = &t;
    c.s = t.state;
    c.tg = &tg;
    c.flags = t.flags;
    c.depth = (t.flags & F_DEPTH) && tg.depth;
    c.blend = c.s->blend;
    c.alpha = tg.alpha;
    c.persp = t.flags & F_PERSP;
    c.flat = t.flags & F_FLAT;
    c.tex = t.flags & F_TEX;
    c.cov = t.flags & F_COV;
    c.depth_func = c.s->depth_func;
    c.fsrc = c.s->blend_src;
    c.fdst = c.s->blend_dst;
    const Plane* p = reinterpret_cast<const Plane*>(&t + 1);
    c.pz = (t.flags & F_DEPTH) ? p++ : nullptr;
    c.piw = c.persp ? p++ : nullptr;
    c.pc = p;
    p += 4;
    c.pt = c.tex ? p : nullptr;
    if (c.tex) p += 3;
    c.pe = c.cov ? p : nullptr;
    c.tx = c.tex ? c.s->texture : nullptr;
    c.tw = c.tex ? (float)c.tx->level[0].width : 0.0f;
    c.th = c.tex ? (float)c.tx->level[0].height : 0.0f;
    c.log2 = c.tex ? log2_table().v : nullptr;
    if (c.tex && (t.flags & (F_NO_LOD | F_LOD_CONST))) c.pick = pick_levels(*c.tx, (t.flags & F_NO_LOD) ? 0 : t.lod);
    if (c.flat) {
        for (int k = 0; k < 4; k++) c.cconst[k] = c.pc[k].c;
        c.pconst = to8(c.cconst[0]) | to8(c.cconst[1]) << 8 | to8(c.cconst[2]) << 16 | to8(c.cconst[3]) << 24;
    }
}

void row_values(const Ctx& c, int y, Row& r)
{
    float fy = (float)(y - c.t->y0);
    if (c.pz) r.z = c.pz->c + c.pz->b * fy;
    if (c.piw) r.iw = c.piw->c + c.piw->b * fy;
    if (!c.flat)
        for (int k = 0; k < 4; k++) r.c[k] = c.pc[k].c + c.pc[k].b * fy;
    if (c.pt)
        for (int k = 0; k < 3; k++) r.t[k] = c.pt[k].c + c.pt[k].b * fy;
    if (c.pe)
        for (int k = 0; k < 4; k++) r.e[k] = c.pe[k].c + c.pe[k].b * fy;
}

// The covered pixels [xl, xr) of row y, within [xl, xr) as given.
inline bool row_span(const Tri& t, int y, int& xl, int& xr)
{
    int64_t lo = xl, hi = xr;
    for (int k = 0; k < 4; k++) {
        int64_t a = t.ea[k], r = t.eb[k] * y + t.ec[k];
        if (a > 0)
            lo = std::max(lo, -floordiv(r, a));
        else if (a < 0)
            hi = std::min(hi, floordiv(r, -a) + 1);
        else if (r < 0)
            return false;
    }
    if (lo >= hi) return false;
    xl = (int)lo;
    xr = (int)hi;
    return true;
}

// The same span found by testing each pixel of a narrow row (at most 32):
// cheaper than the edges' divisions when there are few. The covered pixels of
// a row of a convex primitive are one run, so the first and last set bit of
// the row's mask bound it; no branch depends on a pixel.
inline bool row_scan(const Tri& t, int y, int& xl, int& xr)
{
    int64_t e0 = t.ea[0] * xl + t.eb[0] * y + t.ec[0];
    int64_t e1 = t.ea[1] * xl + t.eb[1] * y + t.ec[1];
    int64_t e2 = t.ea[2] * xl + t.eb[2] * y + t.ec[2];
    int64_t e3 = t.ea[3] * xl + t.eb[3] * y + t.ec[3];
    uint32_t inside = 0;   // bit i: pixel xl + i
    for (int i = 0, n = xr - xl; i < n; i++) {
        inside |= (uint32_t)((uint64_t)~(e0 | e1 | e2 | e3) >> 63) << i;
        e0 += t.ea[0];
        e1 += t.ea[1];
        e2 += t.ea[2];
        e3 += t.ea[3];
    }
    if (!inside) return false;
    xr = xl + 32 - __builtin_clz(inside);
    xl += __builtin_ctz(inside);
    return true;
}

inline int lod_at(const Ctx& c, float s, float t, float inv_q)
{
    if (c.flags & F_NO_LOD) return 0;
    if (c.flags & F_LOD_CONST) return c.t->lod;
    return lod_of_rho2(rho2_at(c.pt, s, t, inv_q, c.tw, c.th), c.log2);
}

void span_plain(const Ctx& c, const Row& r, int y, int xl, int xr)
{
    const CpuTarget& tg = *c.tg;
    uint8_t* crow = tg.colour + (size_t)y * tg.width * 4;
    float* zrow = c.depth ? tg.depth + (size_t)y * tg.width : nullptr;
    const bool zwrite = c.depth && c.s->depth_mask;
    const uint32_t amask = c.alpha ? 0 : 0xff000000u;

    if (c.flat && !c.cov && !c.tex && !c.depth && !c.blend) {
        uint32_t p = c.pconst | amask;
        for (int x = xl; x < xr; x++) std::memcpy(crow + 4 * x, &p, 4);
        return;
    }
    for (int x = xl; x < xr; x++) {
        float fx = (float)(x - c.t->x0);
        float cov = 1.0f;
        if (c.cov) {
            cov = coverage(c.flags, r.e[0] + c.pe[0].a * fx, r.e[1] + c.pe[1].a * fx, r.e[2] + c.pe[2].a * fx,
                           r.e[3] + c.pe[3].a * fx);
            if (!(cov > 0.0f)) continue;
        }
        float z = 0;
        if (c.depth) {
            z = clamp01(r.z + c.pz->a * fx);
            if (!depth_pass(c.depth_func, z, zrow[x])) continue;
        }
        uint32_t src;
        if (c.flat && !c.cov) {
            src = c.pconst;
        } else {
            float col[4];
            if (c.flat) {
                for (int k = 0; k < 4; k++) col[k] = c.cconst[k];
            } else if (c.persp) {
                float rw = 1.0f / (r.iw + c.piw->a * fx);
                for (int k = 0; k < 4; k++) col[k] = (r.c[k] + c.pc[k].a * fx) * rw;
            } else {
                for (int k = 0; k < 4; k++) col[k] = r.c[k] + c.pc[k].a * fx;
            }
            if (c.cov) col[3] = col[3] * cov;
            src = to8(col[0]) | to8(col[1]) << 8 | to8(col[2]) << 16 | to8(col[3]) << 24;
        }
        if (c.tex) {
            float sq = r.t[0] + c.pt[0].a * fx, tq = r.t[1] + c.pt[1].a * fx, qq = r.t[2] + c.pt[2].a * fx;
            float inv_q = 1.0f / qq;
            float s = sq * inv_q, t = tq * inv_q;
            src = modulate(src, sample(*c.tx, s, t, lod_at(c, s, t, inv_q)));
        }
        if (zwrite) zrow[x] = z;
        uint32_t out = src;
        if (c.blend) {
            uint32_t dst;
            std::memcpy(&dst, crow + 4 * x, 4);
            out = blend_pixel(src, dst, c.fsrc, c.fdst, c.alpha);
        }
        out |= amask;
        std::memcpy(crow + 4 * x, &out, 4);
    }
}

#if QV_X86

// ---------------------------------------------------------------- AVX2

QV_AVX2 inline __m256 v_clamp01(__m256 c)
{
    c = _mm256_max_ps(c, _mm256_setzero_ps());   // c > 0 ? c : 0, NaN to 0
    return _mm256_min_ps(c, _mm256_set1_ps(1.0f));
}

QV_AVX2 inline __m256i v_to8(__m256 c)
{
    return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(v_clamp01(c), _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f)));
}

QV_AVX2 inline __m256 v_abs(__m256 x) { return _mm256_and_ps(x, _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff))); }

QV_AVX2 inline __m256 v_plane(float row, float a, __m256 fx)
{
    return _mm256_add_ps(_mm256_set1_ps(row), _mm256_mul_ps(_mm256_set1_ps(a), fx));
}

// Products of 8-bit values in 32-bit lanes (each below 2^16).
QV_AVX2 inline __m256i v_mul8(__m256i a, __m256i b) { return _mm256_mullo_epi16(a, b); }

QV_AVX2 inline __m256i v_div255(__m256i y)
{
    y = _mm256_add_epi32(y, _mm256_set1_epi32(128));
    return _mm256_srli_epi32(_mm256_add_epi32(y, _mm256_srli_epi32(y, 8)), 8);
}

QV_AVX2 inline __m256i v_chan(__m256i p, int k) { return _mm256_and_si256(_mm256_srli_epi32(p, 8 * k), _mm256_set1_epi32(255)); }

QV_AVX2 inline __m256i v_pack(__m256i r, __m256i g, __m256i b, __m256i a)
{
    return _mm256_or_si256(_mm256_or_si256(r, _mm256_slli_epi32(g, 8)),
                           _mm256_or_si256(_mm256_slli_epi32(b, 16), _mm256_slli_epi32(a, 24)));
}

QV_AVX2 inline __m256i v_factor(uint32_t f, int k, const __m256i* s, const __m256i* d)
{
    const __m256i c255 = _mm256_set1_epi32(255);
    switch (f) {
    case GL_ONE: return c255;
    case GL_SRC_COLOR: return s[k];
    case GL_ONE_MINUS_SRC_COLOR: return _mm256_sub_epi32(c255, s[k]);
    case GL_SRC_ALPHA: return s[3];
    case GL_ONE_MINUS_SRC_ALPHA: return _mm256_sub_epi32(c255, s[3]);
    case GL_DST_ALPHA: return d[3];
    case GL_ONE_MINUS_DST_ALPHA: return _mm256_sub_epi32(c255, d[3]);
    case GL_DST_COLOR: return d[k];
    case GL_ONE_MINUS_DST_COLOR: return _mm256_sub_epi32(c255, d[k]);
    case GL_SRC_ALPHA_SATURATE: return k == 3 ? c255 : _mm256_min_epi32(s[3], _mm256_sub_epi32(c255, d[3]));
    default: return _mm256_setzero_si256();
    }
}

// round(y / 255) in 16-bit lanes, y <= 255·255.
QV_AVX2 inline __m256i v_div255_16(__m256i y)
{
    y = _mm256_add_epi16(y, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(y, _mm256_srli_epi16(y, 8)), 8);
}

// SRC_ALPHA with ONE_MINUS_SRC_ALPHA, or with ONE (add): the general sums in
// 16-bit lanes. For ONE, round((s·a + 255·d) / 255) = round(s·a / 255) + d.
QV_AVX2 inline __m256i v_blend_src_alpha(__m256i src, __m256i dst, bool add)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha_words = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,
                                                 6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    __m256i slo = _mm256_unpacklo_epi8(src, zero), shi = _mm256_unpackhi_epi8(src, zero);
    __m256i alo = _mm256_shuffle_epi8(slo, alpha_words), ahi = _mm256_shuffle_epi8(shi, alpha_words);
    if (add) {
        __m256i p = _mm256_packus_epi16(v_div255_16(_mm256_mullo_epi16(slo, alo)), v_div255_16(_mm256_mullo_epi16(shi, ahi)));
        return _mm256_adds_epu8(p, dst);
    }
    const __m256i c255 = _mm256_set1_epi16(255);
    __m256i dlo = _mm256_unpacklo_epi8(dst, zero), dhi = _mm256_unpackhi_epi8(dst, zero);
    __m256i ylo = _mm256_add_epi16(_mm256_mullo_epi16(slo, alo), _mm256_mullo_epi16(dlo, _mm256_sub_epi16(c255, alo)));
    __m256i yhi = _mm256_add_epi16(_mm256_mullo_epi16(shi, ahi), _mm256_mullo_epi16(dhi, _mm256_sub_epi16(c255, ahi)));
    return _mm256_packus_epi16(v_div255_16(ylo), v_div255_16(yhi));
}

QV_AVX2 inline __m256i v_blend(const Ctx& c, __m256i src, __m256i dst)
{
    if (c.fsrc == GL_SRC_ALPHA && (c.fdst == GL_ONE_MINUS_SRC_ALPHA || c.fdst == GL_ONE))
        return v_blend_src_alpha(src, dst, c.fdst == GL_ONE);
    if (c.fsrc == GL_ONE && c.fdst == GL_ONE) return _mm256_adds_epu8(src, dst);
    if (c.fsrc == GL_ONE && c.fdst == GL_ZERO) return src;
    __m256i s[4], d[4];
    for (int k = 0; k < 4; k++) {
        s[k] = v_chan(src, k);
        d[k] = v_chan(dst, k);
    }
    if (!c.alpha) d[3] = _mm256_set1_epi32(255);
    __m256i o[4];
    for (int k = 0; k < 4; k++) {
        __m256i y = _mm256_add_epi32(v_mul8(s[k], v_factor(c.fsrc, k, s, d)), v_mul8(d[k], v_factor(c.fdst, k, s, d)));
        o[k] = v_div255(_mm256_min_epi32(y, _mm256_set1_epi32(65025)));
    }
    return v_pack(o[0], o[1], o[2], o[3]);
}

QV_AVX2 inline __m256 v_depth_pass(uint32_t func, __m256 z, __m256 d)
{
    switch (func) {
    case GL_NEVER: return _mm256_setzero_ps();
    case GL_LESS: return _mm256_cmp_ps(z, d, _CMP_LT_OQ);
    case GL_EQUAL: return _mm256_cmp_ps(z, d, _CMP_EQ_OQ);
    case GL_LEQUAL: return _mm256_cmp_ps(z, d, _CMP_LE_OQ);
    case GL_GREATER: return _mm256_cmp_ps(z, d, _CMP_GT_OQ);
    case GL_NOTEQUAL: return _mm256_cmp_ps(z, d, _CMP_NEQ_UQ);
    case GL_GEQUAL: return _mm256_cmp_ps(z, d, _CMP_GE_OQ);
    default: return _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    }
}

QV_AVX2 inline __m256i v_lod(const Ctx& c, __m256 s, __m256 t, __m256 inv_q)
{
    const Plane* p = c.pt;
    __m256 dsx = _mm256_mul_ps(_mm256_sub_ps(_mm256_set1_ps(p[0].a), _mm256_mul_ps(s, _mm256_set1_ps(p[2].a))), inv_q);
    __m256 dtx = _mm256_mul_ps(_mm256_sub_ps(_mm256_set1_ps(p[1].a), _mm256_mul_ps(t, _mm256_set1_ps(p[2].a))), inv_q);
    __m256 dsy = _mm256_mul_ps(_mm256_sub_ps(_mm256_set1_ps(p[0].b), _mm256_mul_ps(s, _mm256_set1_ps(p[2].b))), inv_q);
    __m256 dty = _mm256_mul_ps(_mm256_sub_ps(_mm256_set1_ps(p[1].b), _mm256_mul_ps(t, _mm256_set1_ps(p[2].b))), inv_q);
    __m256 w = _mm256_set1_ps(c.tw), h = _mm256_set1_ps(c.th);
    __m256 ux = _mm256_mul_ps(dsx, w), vx = _mm256_mul_ps(dtx, h), uy = _mm256_mul_ps(dsy, w), vy = _mm256_mul_ps(dty, h);
    __m256 rx = _mm256_add_ps(_mm256_mul_ps(ux, ux), _mm256_mul_ps(vx, vx));
    __m256 ry = _mm256_add_ps(_mm256_mul_ps(uy, uy), _mm256_mul_ps(vy, vy));
    __m256 r2 = _mm256_max_ps(rx, ry);   // rx > ry ? rx : ry, a NaN rx included
    __m256i bits = _mm256_and_si256(_mm256_castps_si256(r2), _mm256_set1_epi32(0x7fffffff));
    __m256i e = _mm256_sub_epi32(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(127));
    __m256i m = _mm256_and_si256(_mm256_srli_epi32(bits, 15), _mm256_set1_epi32(255));
    __m256i l = _mm256_add_epi32(_mm256_slli_epi32(e, 8), _mm256_i32gather_epi32(reinterpret_cast<const int*>(c.log2), m, 4));
    return _mm256_srai_epi32(l, 1);
}

// A level's texel position along one axis in 1/256 texel, as texel_pos. maxps
// and minps return their second operand unless the first compares greater (less),
// which keeps a NaN at -1 as the plain comparisons do; floor is exact.
QV_AVX2 inline __m256i v_texel_pos(__m256 s, int n, uint32_t wrap)
{
    if (wrap == GL_REPEAT) s = _mm256_sub_ps(s, _mm256_floor_ps(s));
    __m256 u = _mm256_sub_ps(_mm256_mul_ps(s, _mm256_set1_ps((float)n)), _mm256_set1_ps(0.5f));
    u = _mm256_max_ps(u, _mm256_set1_ps(-1.0f));
    u = _mm256_min_ps(u, _mm256_set1_ps((float)n));
    return _mm256_cvttps_epi32(_mm256_floor_ps(_mm256_mul_ps(u, _mm256_set1_ps(256.0f))));
}

QV_AVX2 inline __m256i v_wrap_index(__m256i i, int n, uint32_t wrap)
{
    const __m256i vn = _mm256_set1_epi32(n), top = _mm256_set1_epi32(n - 1);
    if (wrap == GL_REPEAT) {
        i = _mm256_add_epi32(i, _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), i), vn));
        i = _mm256_sub_epi32(i, _mm256_and_si256(_mm256_cmpgt_epi32(i, top), vn));
    }
    return _mm256_min_epi32(_mm256_max_epi32(i, _mm256_setzero_si256()), top);
}

// A per-pixel weight (0..255 in each 32-bit lane) in the four 16-bit words of its
// pixel, laid out as _mm256_unpacklo_epi8 (hi = false) or unpackhi (hi = true)
// lays out the pixels' channels.
QV_AVX2 inline __m256i v_spread(__m256i f, bool hi)
{
    const char z = -128;
    return hi ? _mm256_shuffle_epi8(f, _mm256_setr_epi8(8, z, 8, z, 8, z, 8, z, 12, z, 12, z, 12, z, 12, z,
                                                        8, z, 8, z, 8, z, 8, z, 12, z, 12, z, 12, z, 12, z))
              : _mm256_shuffle_epi8(f, _mm256_setr_epi8(0, z, 0, z, 0, z, 0, z, 4, z, 4, z, 4, z, 4, z,
                                                        0, z, 0, z, 0, z, 0, z, 4, z, 4, z, 4, z, 4, z));
}

// lerp8 on 16-bit channels: a·256 + (b - a)·f + 128 is a·(256 - f) + b·f + 128,
// below 65536, so the products' wrap-around in 16 bits cancels.
QV_AVX2 inline __m256i v_lerp16(__m256i a, __m256i b, __m256i f)
{
    __m256i x = _mm256_add_epi16(_mm256_slli_epi16(a, 8), _mm256_mullo_epi16(_mm256_sub_epi16(b, a), f));
    return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), 8);
}

// lerp8 of packed pixels by a per-pixel weight f (0..255 in 32-bit lanes).
QV_AVX2 inline __m256i v_lerp8(__m256i a, __m256i b, __m256i f)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i lo = v_lerp16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), v_spread(f, false));
    __m256i hi = v_lerp16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), v_spread(f, true));
    return _mm256_packus_epi16(lo, hi);
}

// sample_level for eight lanes: every lane's indices stay within the level, so
// the gathers need no mask.
QV_AVX2 __m256i v_sample_level(const CpuTexture& tx, int lv, bool linear, __m256 s, __m256 t)
{
    const CpuLevel& l = tx.level[lv];
    const int* base = reinterpret_cast<const int*>(l.texels);
    const __m256i w = _mm256_set1_epi32(l.width);
    __m256i us = v_texel_pos(s, l.width, tx.wrap_s), vt = v_texel_pos(t, l.height, tx.wrap_t);
    if (!linear) {
        const __m256i half = _mm256_set1_epi32(128);
        __m256i i = v_wrap_index(_mm256_srai_epi32(_mm256_add_epi32(us, half), 8), l.width, tx.wrap_s);
        __m256i j = v_wrap_index(_mm256_srai_epi32(_mm256_add_epi32(vt, half), 8), l.height, tx.wrap_t);
        return _mm256_i32gather_epi32(base, _mm256_add_epi32(_mm256_mullo_epi32(j, w), i), 4);
    }
    const __m256i one = _mm256_set1_epi32(1);
    __m256i is = _mm256_srai_epi32(us, 8), jt = _mm256_srai_epi32(vt, 8);
    __m256i i0 = v_wrap_index(is, l.width, tx.wrap_s), i1 = v_wrap_index(_mm256_add_epi32(is, one), l.width, tx.wrap_s);
    __m256i r0 = _mm256_mullo_epi32(v_wrap_index(jt, l.height, tx.wrap_t), w);
    __m256i r1 = _mm256_mullo_epi32(v_wrap_index(_mm256_add_epi32(jt, one), l.height, tx.wrap_t), w);
    __m256i t00 = _mm256_i32gather_epi32(base, _mm256_add_epi32(r0, i0), 4);
    __m256i t10 = _mm256_i32gather_epi32(base, _mm256_add_epi32(r0, i1), 4);
    __m256i t01 = _mm256_i32gather_epi32(base, _mm256_add_epi32(r1, i0), 4);
    __m256i t11 = _mm256_i32gather_epi32(base, _mm256_add_epi32(r1, i1), 4);
    const __m256i zero = _mm256_setzero_si256(), c255 = _mm256_set1_epi32(255);
    __m256i fxl = v_spread(_mm256_and_si256(us, c255), false), fxh = v_spread(_mm256_and_si256(us, c255), true);
    __m256i fyl = v_spread(_mm256_and_si256(vt, c255), false), fyh = v_spread(_mm256_and_si256(vt, c255), true);
    __m256i lo = v_lerp16(v_lerp16(_mm256_unpacklo_epi8(t00, zero), _mm256_unpacklo_epi8(t10, zero), fxl),
                          v_lerp16(_mm256_unpacklo_epi8(t01, zero), _mm256_unpacklo_epi8(t11, zero), fxl), fyl);
    __m256i hi = v_lerp16(v_lerp16(_mm256_unpackhi_epi8(t00, zero), _mm256_unpackhi_epi8(t10, zero), fxh),
                          v_lerp16(_mm256_unpackhi_epi8(t01, zero), _mm256_unpackhi_epi8(t11, zero), fxh), fyh);
    return _mm256_packus_epi16(lo, hi);
}

// sample() for the lanes in m (the others come back undefined). One level
// choice for the whole triangle (F_NO_LOD, F_LOD_CONST) reads one or two levels;
// otherwise each distinct (level, filter) among the lanes is read once for all
// eight and kept where it applies: a chunk seldom spans more than two.
QV_AVX2 __m256i v_sample(const Ctx& c, __m256 s, __m256 t, __m256i lod, __m256i m)
{
    const CpuTexture& tx = *c.tx;
    if (c.flags & (F_NO_LOD | F_LOD_CONST)) {
        const LevelPick& p = c.pick;
        __m256i a = v_sample_level(tx, p.d0, p.linear, s, t);
        if (p.frac == 0) return a;
        return v_lerp8(a, v_sample_level(tx, p.d0 + 1, p.linear, s, t), _mm256_set1_epi32(p.frac));
    }
    // Per lane: level d0, the weight of level d0 + 1, and the filter, as pick_levels.
    const int last = tx.levels - 1;
    const __m256i zero = _mm256_setzero_si256();
    __m256i mag = _mm256_cmpgt_epi32(_mm256_set1_epi32(1), lod);   // lod <= 0
    __m256i d0 = zero, frac = zero;
    bool min_linear;
    switch (tx.min_filter) {
    case GL_NEAREST: min_linear = false; break;
    case GL_LINEAR: min_linear = true; break;
    case GL_NEAREST_MIPMAP_NEAREST:
    case GL_LINEAR_MIPMAP_NEAREST:
        min_linear = tx.min_filter == GL_LINEAR_MIPMAP_NEAREST;
        d0 = _mm256_min_epi32(_mm256_srai_epi32(_mm256_add_epi32(lod, _mm256_set1_epi32(127)), 8), _mm256_set1_epi32(last));
        d0 = _mm256_andnot_si256(mag, d0);
        break;
    default: {
        min_linear = tx.min_filter == GL_LINEAR_MIPMAP_LINEAR;
        __m256i d = _mm256_srai_epi32(lod, 8);
        __m256i top = _mm256_cmpgt_epi32(d, _mm256_set1_epi32(last - 1));   // d >= last
        d0 = _mm256_andnot_si256(mag, _mm256_min_epi32(d, _mm256_set1_epi32(last)));
        frac = _mm256_andnot_si256(_mm256_or_si256(mag, top), _mm256_and_si256(lod, _mm256_set1_epi32(255)));
        break;
    }
    }
    const bool mag_linear = tx.mag_filter == GL_LINEAR;
    // key = level·2 + linear
    __m256i lin = _mm256_blendv_epi8(_mm256_set1_epi32(min_linear), _mm256_set1_epi32(mag_linear), mag);
    __m256i key = _mm256_add_epi32(_mm256_add_epi32(d0, d0), lin);
    alignas(32) int32_t keys[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(keys), key);
    __m256i out[2] = {zero, zero};
    for (int pass = 0; pass < 2; pass++) {
        // pass 1: level d0 + 1 where its weight is not 0
        unsigned pend = (unsigned)_mm256_movemask_ps(_mm256_castsi256_ps(m));
        if (pass == 1) {
            pend &= ~(unsigned)_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(frac, zero)));
            if (!pend) return out[0];
        }
        while (pend) {
            int key_i = keys[__builtin_ctz(pend)];
            __m256i sel = _mm256_cmpeq_epi32(key, _mm256_set1_epi32(key_i));
            __m256i r = v_sample_level(tx, (key_i >> 1) + pass, key_i & 1, s, t);
            out[pass] = _mm256_blendv_epi8(out[pass], r, sel);
            pend &= ~(unsigned)_mm256_movemask_ps(_mm256_castsi256_ps(sel));
        }
    }
    return v_lerp8(out[0], out[1], frac);
}

// Eight pixels from xs (all inside the row's clip); those outside [xlo, xhi) keep
// their values.
QV_AVX2 void chunk_avx2(const Ctx& c, const Row& r, uint8_t* crow, float* zrow, int xs, int xlo, int xhi)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i lx = _mm256_add_epi32(_mm256_set1_epi32(xs), lane);
    __m256i m = _mm256_and_si256(_mm256_cmpgt_epi32(lx, _mm256_set1_epi32(xlo - 1)),
                                 _mm256_cmpgt_epi32(_mm256_set1_epi32(xhi), lx));
    __m256 fx = _mm256_cvtepi32_ps(_mm256_sub_epi32(lx, _mm256_set1_epi32(c.t->x0)));
    const __m256 zero = _mm256_setzero_ps();

    __m256 cov = _mm256_set1_ps(1.0f);
    if (c.cov) {
        __m256 u = v_plane(r.e[0], c.pe[0].a, fx), v = v_plane(r.e[1], c.pe[1].a, fx);
        __m256 hu = v_plane(r.e[2], c.pe[2].a, fx), hv = v_plane(r.e[3], c.pe[3].a, fx);
        __m256 line = zero, point = zero;
        const __m256 two = _mm256_set1_ps(2.0f), one = _mm256_set1_ps(1.0f);
        __m256 ahu = v_abs(hu);
        if (!(c.flags & F_POINT)) {
            __m256 across = v_clamp01(_mm256_min_ps(_mm256_sub_ps(ahu, v_abs(u)), _mm256_sub_ps(_mm256_mul_ps(ahu, two), one)));
            __m256 along = v_clamp01(_mm256_min_ps(_mm256_sub_ps(hv, v_abs(v)), _mm256_sub_ps(_mm256_mul_ps(hv, two), one)));
            line = _mm256_mul_ps(across, along);
        }
        if (!(c.flags & F_LINE)) {
            __m256 d = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(u, u), _mm256_mul_ps(v, v)));
            point = _mm256_and_ps(_mm256_cmp_ps(d, ahu, _CMP_LE_OQ), one);
        }
        if (c.flags & F_POINT)
            cov = point;
        else if (c.flags & F_LINE)
            cov = line;
        else
            cov = _mm256_blendv_ps(line, point, _mm256_cmp_ps(hv, zero, _CMP_LT_OQ));
        m = _mm256_and_si256(m, _mm256_castps_si256(_mm256_cmp_ps(cov, zero, _CMP_GT_OQ)));
        if (_mm256_testz_si256(m, m)) return;
    }
    if (c.depth) {
        __m256 z = v_clamp01(v_plane(r.z, c.pz->a, fx));
        __m256 d = _mm256_loadu_ps(zrow + xs);
        m = _mm256_and_si256(m, _mm256_castps_si256(v_depth_pass(c.depth_func, z, d)));
        if (_mm256_testz_si256(m, m)) return;
        if (c.s->depth_mask) _mm256_storeu_ps(zrow + xs, _mm256_blendv_ps(d, z, _mm256_castsi256_ps(m)));
    }
    __m256i src;
    if (c.flat && !c.cov) {
        src = _mm256_set1_epi32((int)c.pconst);
    } else {
        __m256 col[4];
        if (c.flat) {
            for (int k = 0; k < 4; k++) col[k] = _mm256_set1_ps(c.cconst[k]);
        } else if (c.persp) {
            __m256 rw = _mm256_div_ps(_mm256_set1_ps(1.0f), v_plane(r.iw, c.piw->a, fx));
            for (int k = 0; k < 4; k++) col[k] = _mm256_mul_ps(v_plane(r.c[k], c.pc[k].a, fx), rw);
        } else {
            for (int k = 0; k < 4; k++) col[k] = v_plane(r.c[k], c.pc[k].a, fx);
        }
        if (c.cov) col[3] = _mm256_mul_ps(col[3], cov);
        src = v_pack(v_to8(col[0]), v_to8(col[1]), v_to8(col[2]), v_to8(col[3]));
    }
    if (c.tex) {
        __m256 sq = v_plane(r.t[0], c.pt[0].a, fx), tq = v_plane(r.t[1], c.pt[1].a, fx), qq = v_plane(r.t[2], c.pt[2].a, fx);
        __m256 inv_q = _mm256_div_ps(_mm256_set1_ps(1.0f), qq);
        __m256 s = _mm256_mul_ps(sq, inv_q), t = _mm256_mul_ps(tq, inv_q);
        __m256i lod;
        if (c.flags & F_NO_LOD)
            lod = _mm256_setzero_si256();
        else if (c.flags & F_LOD_CONST)
            lod = _mm256_set1_epi32(c.t->lod);
        else
            lod = v_lod(c, s, t, inv_q);
        __m256i tv = v_sample(c, s, t, lod, m);
        // modulate in 16-bit lanes: c·t + 128 + (c·t + 128) / 256 stays below 65536
        const __m256i zero = _mm256_setzero_si256();
        __m256i lo = v_div255_16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(src, zero), _mm256_unpacklo_epi8(tv, zero)));
        __m256i hi = v_div255_16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(src, zero), _mm256_unpackhi_epi8(tv, zero)));
        src = _mm256_packus_epi16(lo, hi);
    }
    __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(crow + 4 * xs));
    __m256i out = c.blend ? v_blend(c, src, dst) : src;
    if (!c.alpha) out = _mm256_or_si256(out, _mm256_set1_epi32((int)0xff000000u));
    out = _mm256_blendv_epi8(dst, out, m);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(crow + 4 * xs), out);
}

QV_AVX2 void span_avx2(const Ctx& c, const Row& r, int y, int xl, int xr, int cx0, int cx1)
{
    const CpuTarget& tg = *c.tg;
    uint8_t* crow = tg.colour + (size_t)y * tg.width * 4;
    float* zrow = c.depth ? tg.depth + (size_t)y * tg.width : nullptr;
    if (c.flat && !c.cov && !c.tex && !c.depth && !c.blend) {
        span_plain(c, r, y, xl, xr);
        return;
    }
    // Chunks on absolute multiples of eight where the clip allows: a chunk's load
    // then meets an earlier store at the same address or not at all, which
    // keeps store-to-load forwarding working between neighbouring triangles.
    for (int x = xl; x < xr;) {
        int xs = std::min(std::max(x & ~7, cx0), cx1 - 8);
        chunk_avx2(c, r, crow, zrow, xs, x, xr);
        x = xs + 8;
    }
}

bool detect_avx2() { return __builtin_cpu_supports("avx2"); }

#endif   // QV_X86

bool use_simd()
{
#if QV_X86
    static const bool avx2 = detect_avx2();
    return avx2 && !force_plain.load(std::memory_order_relaxed);
#elif QV_WASM_SIMD
    return !force_plain.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

}   // namespace

void cpu_raster_force_plain(bool plain) { force_plain.store(plain, std::memory_order_relaxed); }

bool cpu_raster_simd() { return use_simd(); }

namespace {

// The rows [ry0, ry1) and columns [cx0, cx1) of tg that t may touch, and
// whether its rows are narrow enough to scan pixel by pixel; false when none.
struct Rows {
    int ry0, ry1, cx0, cx1;
    bool narrow;
};

inline bool rows_of(const CpuTarget& tg, const Tri& t, int y0, int y1, Rows& w)
{
    w.ry0 = std::max(y0, t.y0);
    w.ry1 = std::min(y1, t.y1);
    w.cx0 = std::max(t.x0, 0);
    w.cx1 = std::min(t.x1, tg.width);
    w.narrow = w.cx1 - w.cx0 <= 12;
    return w.ry0 < w.ry1 && w.cx0 < w.cx1;
}

// The covered pixels [xl, xr) of row y.
inline bool span_of(const Tri& t, const Rows& w, int y, int& xl, int& xr)
{
    xl = w.cx0;
    xr = w.cx1;
    return w.narrow ? row_scan(t, y, xl, xr) : row_span(t, y, xl, xr);
}

// Draws one set-up triangle into rows [y0, y1) of tg, pixel by pixel.
void draw_tri(const CpuTarget& tg, const Tri& t, int y0, int y1, Ctx& c, Row& r)
{
    Rows w;
    if (!rows_of(tg, t, y0, y1, w)) return;
    decode(t, tg, c);
    for (int y = w.ry0, xl, xr; y < w.ry1; y++) {
        if (!span_of(t, w, y, xl, xr)) continue;
        row_values(c, y, r);
        span_plain(c, r, y, xl, xr);
    }
}

#if QV_X86
// The same eight pixels at a time, where the row's clip holds eight (the spans
// inline here, which they cannot into the function above).
QV_AVX2 void draw_tri_avx2(const CpuTarget& tg, const Tri& t, int y0, int y1, Ctx& c, Row& r)
{
    const int rx0 = std::max(t.state->clip[0], 0), rx1 = std::min(t.state->clip[2], tg.width);
    if (rx1 - rx0 < 8) {
        draw_tri(tg, t, y0, y1, c, r);
        return;
    }
    Rows w;
    if (!rows_of(tg, t, y0, y1, w)) return;
    decode(t, tg, c);
    for (int y = w.ry0, xl, xr; y < w.ry1; y++) {
        if (!span_of(t, w, y, xl, xr)) continue;
        row_values(c, y, r);
        span_avx2(c, r, y, xl, xr, rx0, rx1);
    }
}
#endif

#if QV_WASM_SIMD
#include "cpu_raster_wasm.inc"
#endif

// Draws one triangle by the path simd chooses.
inline void draw(const CpuTarget& tg, const Tri& t, int y0, int y1, bool simd, Ctx& c, Row& r)
{
#if QV_X86
    if (simd) {
        draw_tri_avx2(tg, t, y0, y1, c, r);
        return;
    }
#elif QV_WASM_SIMD
    if (simd) {
        draw_tri_simd128(tg, t, y0, y1, c, r);
        return;
    }
#endif
    (void)simd;
    draw_tri(tg, t, y0, y1, c, r);
}

}   // namespace

void cpu_raster(const CpuTarget& tg, const CpuPrims& prims, int y0, int y1)
{
    y0 = std::max(y0, 0);
    y1 = std::min(y1, tg.height);
    if (y0 >= y1 || !tg.colour) return;
    const bool simd = use_simd();
    const unsigned char* p = prims.data.data();
    const unsigned char* end = p + prims.data.size();
    Ctx c{};
    Row r{};
    for (; p < end; p += reinterpret_cast<const Tri*>(p)->bytes) draw(tg, *reinterpret_cast<const Tri*>(p), y0, y1, simd, c, r);
}

void cpu_raster_band(const CpuTarget& tg, const CpuPrims& prims, int band)
{
    const int y0 = std::max(band * prims.band_rows, 0), y1 = std::min((band + 1) * prims.band_rows, tg.height);
    if (y0 >= y1 || !tg.colour || (size_t)band >= prims.bins.size()) return;
    const bool simd = use_simd();
    Ctx c{};
    Row r{};
    for (uint32_t at : prims.bins[(size_t)band])
        draw(tg, *reinterpret_cast<const Tri*>(prims.data.data() + at), y0, y1, simd, c, r);
}

void cpu_clear(const CpuTarget& t, const int rect[4], const uint8_t* rgba, const float* z, int y0, int y1)
{
    int x0 = std::max(rect[0], 0), x1 = std::min(rect[2], t.width);
    y0 = std::max({y0, rect[1], 0});
    y1 = std::min({y1, rect[3], t.height});
    if (x0 >= x1 || y0 >= y1) return;
    uint32_t p = 0;
    if (rgba) {
        std::memcpy(&p, rgba, 4);
        if (!t.alpha) p |= 0xff000000u;
    }
    // The first row pixel by pixel, the others copied from it.
    const size_t n = (size_t)(x1 - x0);
    if (rgba && t.colour) {
        uint8_t* first = t.colour + ((size_t)y0 * t.width + x0) * 4;
        for (size_t i = 0; i < n; i++) std::memcpy(first + 4 * i, &p, 4);
        for (int y = y0 + 1; y < y1; y++) std::memcpy(t.colour + ((size_t)y * t.width + x0) * 4, first, n * 4);
    }
    if (z && t.depth) {
        float* first = t.depth + (size_t)y0 * t.width + x0;
        std::fill(first, first + n, *z);
        for (int y = y0 + 1; y < y1; y++) std::memcpy(t.depth + (size_t)y * t.width + x0, first, n * sizeof(float));
    }
}

}   // namespace gl
