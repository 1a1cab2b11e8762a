// cpu_prims.h: what the CPU rasteriser's set-up (cpu_setup.cpp) and its drawing
// (cpu_raster.cpp) share: the packed record of a set-up primitive, its attribute
// planes and flags, and the level-of-detail arithmetic both use.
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
#pragma once

#include "cpu_raster.h"

#include <cmath>
#include <cstdint>
#include <cstring>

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

namespace cpu {

using Tri = CpuPrims::Tri;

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
    // A smooth point (Shape::points): every row's span is its box, the disc
    // test alone picks its pixels, and it has no edges (all 0).
    F_BOX = 512,
    // Two triangles of one colour under a depth test, drawn as the convex quad
    // they make: a Pair follows the planes (see pair_of).
    F_PAIR = 1024,
    // Its corners' extent is small enough (width × height below 2^30 in
    // sub-pixel units) that every edge function fits in 32 bits at every
    // pixel centre of its box.
    F_SMALL = 2048,
};

struct Plane {
    float a, b, c;   // value at pixel (x, y) = (c + b·(y - y0)) + a·(x - x0)
};

// What an F_PAIR record adds: each triangle's depth plane and the corner of its
// own box that the plane is relative to, and the first triangle's edge along
// the diagonal they share. A pixel of the quad on its inner side (ea·x + eb·y
// + ec >= 0) is the first triangle's, any other the second's: just as the two
// triangles drawn one by one share the quad's pixels.
struct Pair {
    Plane z[2];
    int32_t x0[2], y0[2];
    int64_t ea, eb, ec;
};

// The planes of a record with these flags, and the bytes of the record with them.
inline int plane_count(uint32_t flags)
{
    return ((flags & F_DEPTH) ? 1 : 0) + ((flags & F_PERSP) ? 1 : 0) + 4 + ((flags & F_TEX) ? 3 : 0) +
           ((flags & F_COV) ? 4 : 0);
}
inline size_t pair_offset(uint32_t flags)
{
    return (sizeof(CpuPrims::Tri) + plane_count(flags) * sizeof(Plane) + 7) & ~(size_t)7;
}
inline size_t record_bytes(uint32_t flags)
{
    return (flags & F_PAIR) ? pair_offset(flags) + sizeof(Pair) : pair_offset(flags);
}
inline const Pair* pair_of(const CpuPrims::Tri* t)
{
    return reinterpret_cast<const Pair*>(reinterpret_cast<const unsigned char*>(t) + pair_offset(t->flags));
}

// log2(1 + m/256) in 1/256, for the level of detail.
struct Log2Table {
    int32_t v[256];
    Log2Table()
    {
        for (int m = 0; m < 256; m++) v[m] = (int32_t)std::floor(256.0 * std::log2(1.0 + m / 256.0) + 0.5);
    }
};
inline const Log2Table& log2_table()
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

}   // namespace cpu
}   // namespace gl
