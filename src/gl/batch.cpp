// batch.cpp: the frame's commands: primitives collected under the state they
// were drawn with, until a backend draws them.
#include "qgl.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace gl {

Backend backend = Backend::shaders;

static const size_t CPU_PIECE_VERTS = 16384;

static VertList verts;      // the frame's vertices since the last flush
static IndexList indices;
static std::vector<Command> commands;
static size_t opaque_from = SIZE_MAX;  // the last reservation's first vertex, to be made opaque
static bool opaque_in_blend = false;   // primitives drawn now go without blending into a blended command

bool DrawState::operator==(const DrawState& o) const
{
    return blend == o.blend && (!blend || (blend_src == o.blend_src && blend_dst == o.blend_dst)) &&
           depth_test == o.depth_test && (!depth_test || depth_func == o.depth_func) &&
           depth_mask == o.depth_mask && texture == o.texture && scissor == o.scissor &&
           (!scissor || std::memcmp(scissor_box, o.scissor_box, sizeof scissor_box) == 0) &&
           std::memcmp(viewport, o.viewport, sizeof viewport) == 0;
}

DrawState current_state()
{
    DrawState d;
    std::memset(&d, 0, sizeof d);
    d.blend = S.blend;
    d.blend_src = S.blend_src;
    d.blend_dst = S.blend_dst;
    d.depth_test = S.depth_test;
    d.depth_func = S.depth_func;
    d.depth_mask = S.depth_mask;
    d.texture = effective_texture();
    d.scissor = S.scissor_test;
    std::memcpy(d.scissor_box, S.scissor_box, sizeof d.scissor_box);
    std::memcpy(d.viewport, S.viewport, sizeof d.viewport);
    return d;
}

static void start_command(const DrawState& d, bool coverage, Shape shape)
{
    Command c;
    c.state = d;
    c.coverage = coverage;
    c.shape = shape;
    c.first_vert = verts.size();
    c.nverts = 0;
    c.first_index = indices.size();
    c.nindices = 0;
    c.offset = 0;
    commands.push_back(c);
}

// Vertices [from, to) drawn without blending, to go into a command blended with
// (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA): alpha 1 makes that blend write their
// colour whole, as no blending does (the canvas has no alpha for a later draw to
// read), and the marked coverage box keeps a smooth one's alpha 1 too.
static void make_opaque(size_t from, size_t to)
{
    for (size_t k = from; k < to; k++) {
        verts[k].col[3] = 1;
        verts[k].edge[2] = -std::fabs(verts[k].edge[2]);
    }
}

// The vertices of the last reservation are written by now.
static void settle()
{
    if (opaque_from == SIZE_MAX) return;
    make_opaque(opaque_from, verts.size());
    opaque_from = SIZE_MAX;
}

static bool alpha_blended(const DrawState& d)
{
    return d.blend && d.blend_src == GL_SRC_ALPHA && d.blend_dst == GL_ONE_MINUS_SRC_ALPHA;
}

// Whether primitives drawn with d can join command c, whose state differs, as
// blending on and off differ: the demo alternates the two object by object, and a
// draw each is what costs in the browser. Untextured only: a texture's alpha would
// need the same care.
static bool merge(Command& c, const DrawState& d)
{
    // The CPU backend keeps the picture's alpha and draws many commands cheaply.
    if (backend == Backend::cpu) return false;
    if (c.state.texture || d.texture) return false;
    if (!(alpha_blended(c.state) || !c.state.blend) || !(alpha_blended(d) || !d.blend)) return false;
    DrawState a = c.state, b = d;
    a.blend = b.blend = false;
    if (!(a == b)) return false;
    if (!c.state.blend) {
        make_opaque(c.first_vert, verts.size());
        c.state = d;
    }
    return true;
}

Room reserve(size_t nverts, size_t nindices, bool coverage, Shape shape)
{
    // The CPU backend draws a frame in pieces of about this many vertices: the
    // set-up triangles of a piece stay in cache until its bands are drawn, and
    // a burst of primitives (tens of thousands of points at once) needs no
    // fresh memory, whose first touch costs more than drawing it.
    if (backend == Backend::cpu && !verts.empty() && verts.size() + nverts > CPU_PIECE_VERTS) flush();
    settle();
    if (S.draw_state_dirty || commands.empty()) {
        DrawState d = current_state();
        if (commands.empty() || (!(d == commands.back().state) && !merge(commands.back(), d)))
            start_command(d, coverage, shape);
        opaque_in_blend = commands.back().state.blend && !d.blend;
        S.draw_state_dirty = false;
    }
    // 16-bit indices reach 65535 vertices past a command's first.
    if (commands.back().nverts + nverts > 65535 || commands.back().shape != shape)
        start_command(commands.back().state, coverage, shape);
    Command& c = commands.back();
    c.coverage = c.coverage || coverage;
    Room r;
    r.base = (uint16_t)c.nverts;
    c.nverts += nverts;
    c.nindices += nindices;
    size_t v = verts.size(), i = indices.size();
    if (opaque_in_blend) opaque_from = v;
    verts.resize(v + nverts);
    indices.resize(i + nindices);
    r.verts = &verts[v];
    r.indices = &indices[i];
    return r;
}

size_t reserve_room()
{
    if (backend != Backend::cpu) return MAX_RESERVE;
    return verts.size() >= CPU_PIECE_VERTS ? 0 : CPU_PIECE_VERTS - verts.size();
}

void unreserve(size_t nverts, size_t nindices)
{
    Command& c = commands.back();
    c.nverts -= nverts;
    c.nindices -= nindices;
    verts.resize(verts.size() - nverts);
    indices.resize(indices.size() - nindices);
}

void flush()
{
    settle();
    if (commands.empty()) return;
    if (backend == Backend::cpu)
        cpu_draw(commands, verts, indices);   // draws on while the caller goes on
    else
        shaders_draw(commands, verts, indices);
    commands.clear();
    verts.clear();
    indices.clear();
}

}   // namespace gl
