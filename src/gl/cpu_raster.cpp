// cpu_raster.cpp: the CPU rasteriser's drawing: each set-up primitive's rows,
// span by span, with texture sampling, depth and blending, by the plain path or
// eight (AVX2) or four (WebAssembly SIMD) pixels at a time; and clears. The set-up
// is in cpu_setup.cpp, the rules both follow in cpu_prims.h.
#include "cpu_prims.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace gl {

namespace {

using namespace cpu;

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

inline int64_t floordiv(int64_t n, int64_t d)   // d > 0
{
    int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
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
    int x0;                // the column the planes' a counts from (a pair's: its triangle's)
    const Pair* pair;      // F_PAIR: the two triangles' depth
    // A pair's row drawn whole: the first triangle's pixels are those left of
    // `split` (first_left) or the others, its depth row value Row::z, the
    // second's Row::z2.
    bool zsel;
    bool first_left;
    int split;
    float cconst[4];       // F_FLAT: the colour
    uint32_t pconst;       // F_FLAT without coverage: the colour in 8 bits
    // Textured under F_NO_LOD or F_LOD_CONST: the one level choice for every pixel.
    LevelPick pick;
    // The planes' b and c in Row's order, 0 where a plane is absent: a row's
    // values are then one multiply and add over sixteen lanes.
    alignas(32) float rb[16], rc[16];
};

// The planes' row parts at one row.
struct Row {
    float z, iw, c[4], t[3], e[4], z2, unused[2];
};
static_assert(sizeof(Row) == 16 * sizeof(float), "Row is sixteen floats, in the order of Ctx::rb");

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
    c.x0 = t.x0;
    c.pair = (t.flags & F_PAIR) ? pair_of(&t) : nullptr;
    c.zsel = false;
    c.tx = c.tex ? c.s->texture : nullptr;
    c.tw = c.tex ? (float)c.tx->level[0].width : 0.0f;
    c.th = c.tex ? (float)c.tx->level[0].height : 0.0f;
    c.log2 = c.tex ? log2_table().v : nullptr;
    if (c.tex && (t.flags & (F_NO_LOD | F_LOD_CONST))) c.pick = pick_levels(*c.tx, (t.flags & F_NO_LOD) ? 0 : t.lod);
    if (c.flat) {
        for (int k = 0; k < 4; k++) c.cconst[k] = c.pc[k].c;
        c.pconst = to8(c.cconst[0]) | to8(c.cconst[1]) << 8 | to8(c.cconst[2]) << 16 | to8(c.cconst[3]) << 24;
    }
    std::memset(c.rb, 0, sizeof c.rb);
    std::memset(c.rc, 0, sizeof c.rc);
    auto put = [&c](int at, const Plane* p, int n) {
        for (int k = 0; k < n; k++) {
            c.rb[at + k] = p[k].b;
            c.rc[at + k] = p[k].c;
        }
    };
    if (c.pz) put(0, c.pz, 1);
    if (c.piw) put(1, c.piw, 1);
    put(2, c.pc, 4);
    if (c.pt) put(6, c.pt, 3);
    if (c.pe) put(9, c.pe, 4);
}

void row_values(const Ctx& c, int y, Row& r)
{
    const float fy = (float)(y - c.t->y0);
    float v[16];
    for (int k = 0; k < 16; k++) v[k] = c.rc[k] + c.rb[k] * fy;
    std::memcpy(&r, v, sizeof v);
}

// Draws row y's covered pixels [xl, xr) by span(xl, xr), with the row's plane
// values in r. A pair's two triangles each draw their part of the row with
// their own depth plane: in one span that picks a pixel's plane (`whole`),
// or in two.
template <bool whole, class Span> inline void draw_row(Ctx& c, Row& r, int y, int xl, int xr, Span span)
{
    row_values(c, y, r);
    if (!c.pair) {
        span(xl, xr);
        return;
    }
    const Pair& p = *c.pair;
    // The first triangle's pixels are x >= split, or x < split (first_left).
    const int64_t e = p.eb * y + p.ec;
    int64_t split = (int64_t)xl - 1;
    bool first_left = false;
    if (p.ea > 0) {
        split = -floordiv(e, p.ea);
    } else if (p.ea < 0) {
        split = floordiv(e, -p.ea) + 1;
        first_left = true;
    } else if (e < 0) {
        split = (int64_t)xr + 1;
    }
    split = std::min<int64_t>(std::max<int64_t>(split, (int64_t)xl - 1), (int64_t)xr + 1);
    r.z = p.z[0].c + p.z[0].b * (float)(y - p.y0[0]);
    r.z2 = p.z[1].c + p.z[1].b * (float)(y - p.y0[1]);
    if (whole) {
        c.zsel = true;
        c.first_left = first_left;
        c.split = (int)split;
        span(xl, xr);
        return;
    }
    const int s = (int)std::min<int64_t>(std::max<int64_t>(split, xl), xr);
    for (int k = 0; k < 2; k++) {
        const bool left = (k == 0) == first_left;
        const int l = left ? xl : s, h = left ? s : xr;
        if (l >= h) continue;
        c.pz = &p.z[k];
        c.x0 = p.x0[k];
        if (k == 1) r.z = r.z2;
        span(l, h);
    }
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
        float fx = (float)(x - c.x0);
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
#include "cpu_raster_avx2.inc"
#endif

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
    if (t.flags & F_BOX) return true;
    return w.narrow ? row_scan(t, y, xl, xr) : row_span(t, y, xl, xr);
}

// Draws one set-up triangle into rows [y0, y1) of tg, pixel by pixel. Never
// inlined: the eight-pixel path falls back on it only where the clip is
// narrower than eight pixels, and flattened into that path it took 31 KB of
// its 53 KB of code.
__attribute__((noinline)) void draw_tri(const CpuTarget& tg, const Tri& t, int y0, int y1, Ctx& c, Row& r)
{
    Rows w;
    if (!rows_of(tg, t, y0, y1, w)) return;
    decode(t, tg, c);
    for (int y = w.ry0, xl, xr; y < w.ry1; y++) {
        if (!span_of(t, w, y, xl, xr)) continue;
        draw_row<false>(c, r, y, xl, xr, [&](int l, int h) { span_plain(c, r, y, l, h); });
    }
}

#if QV_X86
// row_scan's span from the four edges' values at the row's first sixteen
// pixels, in 32-bit lanes (a narrow row holds twelve at most): e[0] for the
// first eight, e[1] for the next. Lanes past the row are masked off.
QV_AVX2 inline bool row_scan32(const __m256i e[2][4], int& xl, int& xr)
{
    const int n = xr - xl;
    uint32_t inside = 0;
    for (int g = 0; g < (n > 8 ? 2 : 1); g++) {
        __m256i out = _mm256_or_si256(_mm256_or_si256(e[g][0], e[g][1]), _mm256_or_si256(e[g][2], e[g][3]));
        inside |= (~(uint32_t)_mm256_movemask_ps(_mm256_castsi256_ps(out)) & 0xffu) << (8 * g);
    }
    inside &= (1u << n) - 1;
    if (!inside) return false;
    xr = xl + 32 - __builtin_clz(inside);
    xl += __builtin_ctz(inside);
    return true;
}

// The same eight pixels at a time, where the row's clip holds eight. Everything
// it calls is inlined and built for AVX2 with it: the spans, which cannot be
// inlined into the function above, and the decoding and row values, whose
// plain stores the vector loads then meet in registers.
QV_AVX2 __attribute__((flatten)) void draw_tri_avx2(const CpuTarget& tg, const Tri& t, int y0, int y1, Ctx& c, Row& r)
{
    const int rx0 = std::max(t.state->clip[0], 0), rx1 = std::min(t.state->clip[2], tg.width);
    if (rx1 - rx0 < 8) {
        draw_tri(tg, t, y0, y1, c, r);
        return;
    }
    Rows w;
    if (!rows_of(tg, t, y0, y1, w)) return;
    decode(t, tg, c);
    // A small primitive's narrow rows: its edge functions at the row's first
    // sixteen pixels, stepped a row at a time. They fit in 32 bits wherever
    // they are read (F_SMALL), and there the wrap-around of the steps and of
    // ea·i cancels.
    const bool scan32 = w.narrow && (t.flags & (F_SMALL | F_BOX)) == F_SMALL;
    __m256i e[2][4], down[4];
    if (scan32) {
        const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        for (int k = 0; k < 4; k++) {
            const __m256i a = _mm256_set1_epi32((int32_t)t.ea[k]);
            const int32_t first = (int32_t)(t.ea[k] * w.cx0 + t.eb[k] * w.ry0 + t.ec[k]);
            e[0][k] = _mm256_add_epi32(_mm256_set1_epi32(first), _mm256_mullo_epi32(a, lane));
            e[1][k] = _mm256_add_epi32(e[0][k], _mm256_slli_epi32(a, 3));
            down[k] = _mm256_set1_epi32((int32_t)t.eb[k]);
        }
    }
    for (int y = w.ry0, xl, xr; y < w.ry1; y++) {
        if (scan32) {
            xl = w.cx0;
            xr = w.cx1;
            const bool any = row_scan32(e, xl, xr);
            for (int k = 0; k < 4; k++) {
                e[0][k] = _mm256_add_epi32(e[0][k], down[k]);
                e[1][k] = _mm256_add_epi32(e[1][k], down[k]);
            }
            if (!any) continue;
        } else if (!span_of(t, w, y, xl, xr)) {
            continue;
        }
        draw_row<true>(c, r, y, xl, xr, [&](int l, int h) { span_avx2(c, r, y, l, h, rx0, rx1); });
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
