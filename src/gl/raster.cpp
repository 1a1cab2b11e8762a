// raster.cpp: lines and points grown into triangles in window space, as GL's
// rasteriser would fill them: smooth ones with a coverage fringe, wide aliased
// lines widened along the minor axis, aliased points as squares.
#include "qgl.h"

#include <algorithm>
#include <cmath>

namespace gl {

static const float SOLID[4] = {0, 0, 2, 2};   // coverage 1 everywhere
// How far a smooth primitive's quad reaches past its last covered pixel centre,
// pixels: every fragment the quad leaves out has no coverage, and fragments cost.
static const float MARGIN = 0.125f;

// Window position of a clip-space vertex, and back, keeping its w and depth.
struct Window {
    float x, y, z, w;
};

static Window to_window(const float* clip)
{
    const GLint* v = S.viewport;
    Window r;
    r.w = clip[3];
    r.x = v[0] + (clip[0] / r.w + 1) * 0.5f * v[2];
    r.y = v[1] + (clip[1] / r.w + 1) * 0.5f * v[3];
    r.z = clip[2] / r.w;
    return r;
}

static void put(Vert& out, const Window& at, float dx, float dy, const Corner& c, const float edge[4])
{
    const GLint* v = S.viewport;
    float x = at.x + dx, y = at.y + dy;
    out.pos[0] = ((x - v[0]) * 2 / v[2] - 1) * at.w;
    out.pos[1] = ((y - v[1]) * 2 / v[3] - 1) * at.w;
    out.pos[2] = at.z * at.w;
    out.pos[3] = at.w;
    for (int i = 0; i < 4; i++) out.col[i] = c.col[i];
    for (int i = 0; i < 4; i++) out.tex[i] = c.tex[i];
    for (int i = 0; i < 4; i++) out.edge[i] = edge[i];
}

// A vertex already in the window, for the CPU backend's points and lines:
// its window position, depth and w, its attributes and coverage box (u, v, hu,
// hv). Each value is stored by itself: gathered on the stack first, the four
// would be read back while the stores before them are still going out.
static void put_window(Vert& out, const Window& at, const Corner& c, float u, float v, float hu, float hv)
{
    out.pos[0] = at.x;
    out.pos[1] = at.y;
    out.pos[2] = at.z;
    out.pos[3] = at.w;
    for (int i = 0; i < 4; i++) {
        out.col[i] = c.col[i];
        out.tex[i] = c.tex[i];
    }
    out.edge[0] = u;
    out.edge[1] = v;
    out.edge[2] = hu;
    out.edge[3] = hv;
}

static void copy(Vert& out, const Corner& c)
{
    for (int i = 0; i < 4; i++) {
        out.pos[i] = c.clip[i];
        out.col[i] = c.col[i];
        out.edge[i] = SOLID[i];
        out.tex[i] = c.tex[i];
    }
}

void emit_triangles(const Corner* corners, size_t n, const uint32_t* indices, size_t nindices)
{
    Room r = reserve(n, nindices, false);
    for (size_t k = 0; k < n; k++) copy(r.verts[k], corners[k]);
    for (size_t k = 0; k < nindices; k++) r.indices[k] = (uint16_t)(r.base + indices[k]);
}

static Corner mix(const Corner& a, const Corner& b, float t)
{
    Corner r;
    for (int i = 0; i < 4; i++) {
        r.clip[i] = a.clip[i] + (b.clip[i] - a.clip[i]) * t;
        r.col[i] = a.col[i] + (b.col[i] - a.col[i]) * t;
        r.tex[i] = a.tex[i] + (b.tex[i] - a.tex[i]) * t;
    }
    return r;
}

// Two triangles over the parallelogram p0 p1 p2 p3 (in order round it).
static void quad(const Window* at, const float (*d)[2], const Corner* const* c, const float (*edge)[4],
                 bool coverage)
{
    Room r = reserve(4, 6, coverage, backend == Backend::cpu ? Shape::quads : Shape::triangles);
    for (int k = 0; k < 4; k++) put(r.verts[k], at[k], d[k][0], d[k][1], *c[k], edge[k]);
    static const uint16_t order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; i++) r.indices[i] = (uint16_t)(r.base + order[i]);
}

// Cuts segment a b to the view volume, as GL clips a line before it is widened:
// false when nothing of it is left.
static bool clip_segment(Corner& a, Corner& b)
{
    float t0 = 0, t1 = 1;
    for (int plane = 0; plane < 6; plane++) {
        int axis = plane / 2;
        float sign = plane % 2 ? -1.0f : 1.0f;   // w + c >= 0, then w - c >= 0
        float da = a.clip[3] + sign * a.clip[axis], db = b.clip[3] + sign * b.clip[axis];
        if (da < 0 && db < 0) return false;
        if (da < 0) t0 = std::fmax(t0, da / (da - db));
        if (db < 0) t1 = std::fmin(t1, da / (da - db));
        if (t0 > t1) return false;
    }
    Corner a1 = t0 > 0 ? mix(a, b, t0) : a;
    Corner b1 = t1 < 1 ? mix(a, b, t1) : b;
    a = a1;
    b = b1;
    return a.clip[3] > 0 && b.clip[3] > 0;
}

// A line's segment in the window: its ends clipped, their window positions,
// and the way from a to b.
struct Segment {
    Corner a, b;
    Window wa, wb;
    float dx, dy, length;
};

// The segment from a0 to b0, false when nothing of it is drawn. Clipped in clip
// space first: behind the eye a vertex's window position means nothing, and
// past the volume's sides GL ends the line where it leaves.
static bool window_segment(const Corner& a0, const Corner& b0, Segment& g)
{
    g.a = a0;
    g.b = b0;
    if (!clip_segment(g.a, g.b)) return false;
    g.wa = to_window(g.a.clip);
    g.wb = to_window(g.b.clip);
    g.dx = g.wb.x - g.wa.x;
    g.dy = g.wb.y - g.wa.y;
    g.length = std::sqrt(g.dx * g.dx + g.dy * g.dy);
    return g.length != 0;
}

// A smooth line as the CPU backend takes it, its segment and width as they
// are, into out[0] and out[1]: false when nothing of it is drawn.
static bool window_line(const Corner& a0, const Corner& b0, Vert* out)
{
    Segment g;
    if (!window_segment(a0, b0, g)) return false;
    float hu = S.line_width / 2 + 0.5f, hv = g.length / 2 + 0.5f;
    put_window(out[0], g.wa, g.a, 0, -g.length / 2, hu, hv);
    put_window(out[1], g.wb, g.b, 0, g.length / 2, hu, hv);
    return true;
}

// A line as GL draws it, grown into a quad (the CPU backend's smooth lines go
// through window_line instead).
static void emit_line(const Corner& a0, const Corner& b0)
{
    Segment g;
    if (!window_segment(a0, b0, g)) return;
    const Corner &a = g.a, &b = g.b;
    const Window &wa = g.wa, &wb = g.wb;
    const float dx = g.dx, dy = g.dy, length = g.length;
    const Window at[4] = {wa, wa, wb, wb};
    const Corner* c[4] = {&a, &a, &b, &b};

    if (!S.line_smooth) {
        // GL's aliased wide line: the segment moved up and down (x-major) or left
        // and right (y-major) by half the width, rounded to whole pixels.
        float width = std::fmax(1.0f, std::round(S.line_width));
        float ox = 0, oy = 0;
        if (std::fabs(dx) >= std::fabs(dy))
            oy = width / 2;
        else
            ox = width / 2;
        const float d[4][2] = {{-ox, -oy}, {ox, oy}, {ox, oy}, {-ox, -oy}};
        const float edge[4][4] = {{0, 0, 2, 2}, {0, 0, 2, 2}, {0, 0, 2, 2}, {0, 0, 2, 2}};
        quad(at, d, c, edge, false);
        return;
    }

    // Smooth: the coverage falls from 1 to 0 over the pixel that straddles each
    // edge, so it reaches half a pixel past the line all round; the rectangle
    // drawn is that, and a hair more for the rasteriser's rounding.
    float half = S.line_width / 2, hu = half + 0.5f, hv = length / 2 + 0.5f;
    float ux = dx / length, uy = dy / length;   // along
    float nx = -uy, ny = ux;                    // across
    float across = half + 0.5f + MARGIN, along = 0.5f + MARGIN, end = length / 2 + along;
    const float d[4][2] = {
        {-ux * along - nx * across, -uy * along - ny * across},
        {-ux * along + nx * across, -uy * along + ny * across},
        {ux * along + nx * across, uy * along + ny * across},
        {ux * along - nx * across, uy * along - ny * across},
    };
    const float edge[4][4] = {{-across, -end, hu, hv}, {across, -end, hu, hv}, {across, end, hu, hv}, {-across, end, hu, hv}};
    quad(at, d, c, edge, true);
}

void emit_lines(GLenum mode, const Corner* c, size_t n)
{
    const size_t count = n < 2 ? 0 : (mode == GL_LINES ? n / 2 : (mode == GL_LINE_LOOP && n > 2 ? n : n - 1));
    auto end_a = [&](size_t i) -> const Corner& { return mode == GL_LINES ? c[2 * i] : c[i]; };
    auto end_b = [&](size_t i) -> const Corner& { return mode == GL_LINES ? c[2 * i + 1] : c[i + 1 < n ? i + 1 : 0]; };
    if (!(backend == Backend::cpu && S.line_smooth)) {
        for (size_t i = 0; i < count; i++) emit_line(end_a(i), end_b(i));
        return;
    }
    // The CPU backend's smooth lines take room for many at once, as much as
    // the piece being filled has left, and give back what went unused: one
    // reserve a line cost as much as the line.
    for (size_t i = 0; i < count;) {
        const size_t k = std::min(count - i, std::max<size_t>(1, reserve_room() / 2));
        Room room = reserve(2 * k, 2 * k, true, Shape::lines);
        size_t used = 0;
        for (size_t j = 0; j < k; j++, i++) {
            if (!window_line(end_a(i), end_b(i), room.verts + 2 * used)) continue;
            room.indices[2 * used] = (uint16_t)(room.base + 2 * used);
            room.indices[2 * used + 1] = (uint16_t)(room.base + 2 * used + 1);
            used++;
        }
        if (used < k) unreserve(2 * (k - used), 2 * (k - used));
    }
}

void emit_point(const Corner& p)
{
    // A point whose vertex lies outside the near or far plane is not drawn.
    if (p.clip[2] < -p.clip[3] || p.clip[2] > p.clip[3] || p.clip[3] <= 0) return;
    Window w = to_window(p.clip);
    const Window at[4] = {w, w, w, w};
    const Corner* c[4] = {&p, &p, &p, &p};
    if (!S.point_smooth) {
        // A square of the size rounded to whole pixels, on the pixel grid: odd
        // sizes centred on the pixel the vertex falls in, even ones on the nearest
        // pixel corner.
        float size = std::fmax(1.0f, std::round(S.point_size));
        float cx = ((int)size % 2) ? std::floor(w.x) + 0.5f : std::floor(w.x + 0.5f);
        float cy = ((int)size % 2) ? std::floor(w.y) + 0.5f : std::floor(w.y + 0.5f);
        float h = size / 2, sx = cx - w.x, sy = cy - w.y;
        const float d[4][2] = {{sx - h, sy - h}, {sx + h, sy - h}, {sx + h, sy + h}, {sx - h, sy + h}};
        const float edge[4][4] = {{0, 0, 2, 2}, {0, 0, 2, 2}, {0, 0, 2, 2}, {0, 0, 2, 2}};
        quad(at, d, c, edge, false);
        return;
    }
    // Smooth: the pixels whose centres lie within the disc, at least a pixel in
    // radius, each wholly, without a fringe. GL asks for the area of each pixel
    // square inside the disc, but allows a smallest supported size; this is what
    // Mesa's llvmpipe draws, whose pictures the demo's look was judged by: the
    // area rule leaves the big bang's and the automaton's points visibly fainter.
    float r = std::fmax(S.point_size, 2.0f) / 2, e = r + MARGIN;
    if (backend == Backend::cpu) {
        // The CPU backend takes the disc as it is, one vertex a point.
        Room room = reserve(1, 1, true, Shape::points);
        put_window(room.verts[0], w, p, 0, 0, r, -1);
        room.indices[0] = room.base;
        return;
    }
    const float d[4][2] = {{-e, -e}, {e, -e}, {e, e}, {-e, e}};
    const float edge[4][4] = {{-e, -e, r, -1}, {e, -e, r, -1}, {e, e, r, -1}, {-e, e, r, -1}};
    quad(at, d, c, edge, true);
}

void emit_pixel(int x, int y, const float colour[4])
{
    Corner c;
    const GLint* v = S.viewport;
    c.clip[0] = (x + 0.5f - v[0]) * 2 / v[2] - 1;
    c.clip[1] = (y + 0.5f - v[1]) * 2 / v[3] - 1;
    c.clip[2] = 0;
    c.clip[3] = 1;
    for (int i = 0; i < 4; i++) {
        c.col[i] = colour[i];
        c.tex[i] = i == 3 ? 1.0f : 0.0f;
    }
    Window w = to_window(c.clip);
    const Window at[4] = {w, w, w, w};
    const Corner* cs[4] = {&c, &c, &c, &c};
    const float d[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    const float edge[4][4] = {{0, 0, 2, 2}, {0, 0, 2, 2}, {0, 0, 2, 2}, {0, 0, 2, 2}};
    quad(at, d, cs, edge, false);
}

}   // namespace gl
