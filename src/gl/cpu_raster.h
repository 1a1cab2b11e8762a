// cpu_raster.h: the CPU backend's rasteriser: the layer's triangles into an RGBA8
// picture with a depth buffer, by OpenGL 1.1's rules for what the demo draws.
//
// A flush's triangles are set up once (clipping, window coordinates in fixed
// point, attribute planes) and then drawn band by band: each band of rows may go
// to another thread, and every pixel's value depends only on the primitives and
// its own position, never on how the rows were split. Plain C++ beside every
// SIMD path, giving the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "uninitialised.h"

namespace gl {

// One vertex as the layer hands it to a backend.
struct Vert {
    float pos[4];    // clip coordinates
    float col[4];    // RGBA, 0..1
    float tex[4];    // s, t, r, q (r unused)
    // Coverage box in window pixels (u, v, hu, hv), interpolated linearly in
    // window space. A line's coverage is the area of the pixel square inside its
    // rectangle, the product of the overlaps across and along: with e = hu or
    // hv (half the side plus half a pixel) and c = u or v, min(e - |c|, 2e - 1)
    // clamped to 0..1. A point's (hv < 0) is 1 where the pixel's centre lies
    // within the disc of radius |hu| round (0, 0) and 0 elsewhere (see
    // emit_point). Solid primitives carry (0, 0, 2, 2): coverage 1.
    float edge[4];
};

// How a run's indices make primitives.
enum class Shape : uint8_t {
    triangles,   // every three indices a triangle
    // Every six a quad (0 1 2) (0 2 3) round four vertices over which every
    // attribute is affine (a widened line or point): one primitive where it
    // needs no clipping.
    quads,
    // Every index a smooth point, its vertex in the window already: pos holds
    // the centre's window x and y, its depth as z/w, and w; edge[2] the disc's
    // radius in pixels (see Vert::edge). Colour and texture coordinates are
    // the point's own, as GL gives every fragment of a point.
    points,
    // Every two indices a smooth line's ends, in the window already: pos as
    // for points, edge[2] half the width its coverage reaches across (half the
    // line's width and half a pixel). Colour and texture coordinates at each end.
    lines,
};

// One mip level: RGBA8 texels (bytes r, g, b, a), rows bottom first.
struct CpuLevel {
    int width = 0, height = 0;
    const uint8_t* texels = nullptr;
};

// A texture as the backend samples it: complete, levels 0..levels-1.
struct CpuTexture {
    int levels = 0;
    CpuLevel level[16];
    uint32_t min_filter = 0, mag_filter = 0;   // GL_NEAREST, GL_LINEAR, GL_*_MIPMAP_*
    uint32_t wrap_s = 0, wrap_t = 0;           // GL_REPEAT, GL_CLAMP, GL_CLAMP_TO_EDGE
};

// What the triangles are drawn into. Rows bottom first, as GL numbers them.
struct CpuTarget {
    int width = 0, height = 0;
    uint8_t* colour = nullptr;   // width × height × 4 bytes: r, g, b, a
    float* depth = nullptr;      // width × height window depths, 0..1
    // Whether the picture keeps alpha. A window without alpha bits reads
    // destination alpha as 1 and keeps 255 whatever is written.
    bool alpha = true;
};

// The state a run of triangles is drawn with (GL enum values).
struct CpuState {
    bool blend = false;
    uint32_t blend_src = 1, blend_dst = 0;   // GL_ONE, GL_ZERO
    bool depth_test = false;
    uint32_t depth_func = 0x0201;            // GL_LESS
    bool depth_mask = true;
    int viewport[4] = {0, 0, 0, 0};          // x, y, width, height: the window transform
    int clip[4] = {0, 0, 0, 0};              // x0, y0, x1, y1: the pixels that may change (viewport ∩ scissor ∩ target)
    const CpuTexture* texture = nullptr;     // GL_MODULATE with it; null when untextured
    bool coverage = false;                   // smooth lines and points: alpha × coverage (Vert::edge)
    Shape shape = Shape::triangles;
};

// Triangles set up for drawing; opaque to the caller.
struct CpuPrims {
    struct Tri;
    PodList<unsigned char> data;   // the set-up triangles, packed
    size_t count = 0;
    // Bins: with band_rows > 0 the rows are cut into bands of that many, and
    // bins[b] lists the offsets in data of the triangles that touch band b, so
    // a band's drawing reads only its own.
    int band_rows = 0;
    std::vector<PodList<uint32_t>> bins;
    // Empties the list, binned by bands of band_rows rows over height rows (0: unbinned).
    void clear(int rows = 0, int height = 0)
    {
        data.clear();
        count = 0;
        band_rows = rows;
        size_t n = rows > 0 ? (size_t)((height + rows - 1) / rows) : 0;
        if (bins.size() < n) bins.resize(n);
        for (auto& b : bins) b.clear();
    }
};

// Sets up the triangles idx[0..nidx) (three indices into v each) drawn with *s,
// appending them in order to out. *s must live until out is drawn.
void cpu_setup(const CpuState* s, const Vert* v, const uint16_t* idx, size_t nidx, CpuPrims& out);

// Draws every primitive of prims, in order, into the rows [y0, y1) of t.
void cpu_raster(const CpuTarget& t, const CpuPrims& prims, int y0, int y1);
// Draws the primitives of bin `band` of binned prims, in order, into that band's rows.
void cpu_raster_band(const CpuTarget& t, const CpuPrims& prims, int band);

// Clears the rectangle rect (x0, y0, x1, y1) within rows [y0, y1) of t: its colour
// to rgba and/or its depth to z.
void cpu_clear(const CpuTarget& t, const int rect[4], const uint8_t* rgba, const float* z, int y0, int y1);

// Draws with the plain C++ path even where a SIMD one exists (for tests and
// measurements; both give the same bytes).
void cpu_raster_force_plain(bool plain);

// Whether cpu_raster uses a SIMD path now.
bool cpu_raster_simd();

}   // namespace gl
