// qgl.h: the inside of the OpenGL 1.1 layer, shared by its files.
//
// Every vertex is transformed on the CPU to clip coordinates and assembled here
// into indexed triangles: quads and polygons split, lines and points grown into
// quads in window space. A run of primitives drawn under one state is a command;
// a frame's commands are collected and handed to the backend when something
// needs the pixels (a clear, a texture change, a read, glFlush or glFinish).
// Smooth lines and points carry a coverage box per vertex (see Vert::edge) that
// fades them at their edges as GL's do. Two backends draw the commands: shaders
// (WebGL, or a desktop GL 2 context) and the CPU rasteriser (cpu.cpp).
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES2/gl2.h>
#define QGL_GLSL_HEADER "#version 100\nprecision highp float;\n"
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#define QGL_GLSL_HEADER "#version 120\n"
#endif

#ifdef __EMSCRIPTEN__
typedef double GLdouble;   // OpenGL 1.1's, which GLES 2 leaves out
typedef double GLclampd;
#endif
#include "include/GL/qgl_enums.h"
#include "include/GL/qgl_functions.h"

#include "cpu_raster.h"
#include "uninitialised.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace gl {

// A 4x4 matrix, column-major as GL keeps it.
struct Matrix {
    float m[16];
};

Matrix identity();
Matrix multiply(const Matrix& a, const Matrix& b);   // a × b

using VertList = PodList<Vert>;
using IndexList = PodList<uint16_t>;

// A vertex after the modelview and projection, before assembly.
struct Corner {
    float clip[4];
    float col[4];
    float tex[4];   // s, t, r, q
};

// What a batch is drawn with: a primitive whose state differs starts a new batch.
struct DrawState {
    bool blend;
    GLenum blend_src, blend_dst;
    bool depth_test;
    GLenum depth_func;
    bool depth_mask;
    GLuint texture;      // our name of the texture sampled, 0 when untextured
    bool scissor;
    GLint scissor_box[4];
    GLint viewport[4];
    bool operator==(const DrawState& o) const;
};

// The whole GL state the layer keeps.
struct State {
    // switches
    bool blend = false, depth_test = false, texture_2d = false, line_smooth = false, point_smooth = false,
         scissor_test = false, cull_face = false;
    bool vertex_array = false, color_array = false, texcoord_array = false;
    GLenum blend_src = GL_ONE, blend_dst = GL_ZERO;
    GLenum depth_func = GL_LESS;
    bool depth_mask = true;
    GLenum line_smooth_hint = GL_DONT_CARE, point_smooth_hint = GL_DONT_CARE, perspective_hint = GL_DONT_CARE;
    GLenum shade_model = GL_SMOOTH;
    float clear_colour[4] = {0, 0, 0, 0};
    GLint viewport[4] = {0, 0, 0, 0};
    GLint scissor_box[4] = {0, 0, 0, 0};
    float line_width = 1, point_size = 1;
    GLint unpack_alignment = 4, pack_alignment = 4;

    // current vertex attributes
    float colour[4] = {1, 1, 1, 1};
    float texcoord[4] = {0, 0, 0, 1};

    // matrices: modelview, projection, texture
    GLenum matrix_mode = GL_MODELVIEW;
    std::vector<Matrix> stacks[3];
    bool mvp_dirty = true;
    Matrix mvp;   // projection × modelview

    // client arrays
    struct Array {
        GLint size = 4;
        GLenum type = GL_FLOAT;
        GLsizei stride = 0;
        const void* pointer = nullptr;
    } vertex_pointer, color_pointer, texcoord_pointer;

    GLuint texture_binding = 0;   // our name of the bound 2D texture
    GLenum error = GL_NO_ERROR;

    bool draw_state_dirty = true;   // a switch the batch depends on changed
};

extern State S;
extern QglCounts counts;

// Notes a call, mode or name the layer does not handle: counted, reported once.
void unsupported(const char* what, GLenum name);
// Records a GL error if none is pending.
void error(GLenum e);

// The matrix stack of the current mode, and its top.
std::vector<Matrix>& stack();
Matrix& top();
void matrix_changed();
// projection × modelview, kept up to date lazily.
const Matrix& mvp();

// Which backend draws the commands: set once, before the first call.
enum class Backend { shaders, cpu };
extern Backend backend;

// A run of triangles drawn under one state: its vertices and indices in the
// frame's arrays, the indices counted from its first vertex.
struct Command {
    DrawState state;
    bool coverage;           // has smooth lines or points: coverage from Vert::edge
    // The CPU backend's quads, points and lines are runs of their own; the
    // shader backend's commands are all triangles.
    Shape shape;
    size_t first_vert, nverts;
    size_t first_index, nindices;
    size_t offset;           // the shader backend's: of its packed vertices, bytes
};

// Batch (batch.cpp).
// Room for nverts more vertices and nindices more indices drawn with the current
// state, with (coverage) or without the coverage box; a state that differs from
// the last command's starts a new one. The indices are written as base + k for
// the k-th vertex reserved. For the CPU backend, room for quads, points and
// lines (see Shape) is kept apart from other primitives'; the shader backend
// is asked for triangles only.
struct Room {
    Vert* verts;
    uint16_t* indices;
    uint16_t base;
};
Room reserve(size_t nverts, size_t nindices, bool coverage, Shape shape = Shape::triangles);
// The most vertices one reserve may ask for.
const size_t MAX_RESERVE = 16384;
// The vertices a reserve may still take before the CPU backend's piece is full
// and flushed (0 when it is); MAX_RESERVE for the shader backend.
size_t reserve_room();
// Gives back the last nverts vertices and nindices indices of the last reserve,
// which went unused.
void unreserve(size_t nverts, size_t nindices);
// Draws what has collected.
void flush();
// The draw state the current GL state gives.
DrawState current_state();
// The texture (our name) that a primitive drawn now samples, 0 when none.
GLuint effective_texture();

// The shader backend (shaders.cpp). Makes the GL objects on first use, in the
// context current then.
void ensure_gl();
void shaders_draw(std::vector<Command>& commands, const VertList& verts, const IndexList& indices);
// Applies scissor box and test, depth mask, for glClear.
void apply_clear_state();
// The texture code bound a texture of its own: the next draw binds its own again.
void texture_binding_changed_behind();

// The CPU backend (cpu.cpp).
void cpu_configure(int width, int height, int threads);
// Starts drawing the commands and returns; takes the vertices and indices they
// use, leaving verts and indices empty lists for the caller to fill meanwhile.
void cpu_draw(const std::vector<Command>& commands, VertList& verts, IndexList& indices);
void cpu_clear_buffers(GLbitfield mask);
// Waits until everything drawn and cleared so far is in the picture.
void cpu_finish();
// Copies a rectangle of the picture out as RGBA, rows bottom first.
void cpu_read(int x, int y, int width, int height, unsigned char* rgba);

// Assembly (assemble.cpp).
void assemble(GLenum mode, const Corner* corners, size_t n);
// Transforms one object-space vertex with the current matrices.
void transform(const float obj[4], Corner& out, const float colour[4], const float tex[4]);

// Lines and points in window space (raster.cpp).
// The lines of a line mode over n corners (GL_LINES, GL_LINE_STRIP, GL_LINE_LOOP).
void emit_lines(GLenum mode, const Corner* c, size_t n);
void emit_point(const Corner& p);
// The pixel whose lower left corner is window (x, y), in colour: glBitmap's.
void emit_pixel(int x, int y, const float colour[4]);
// Triangles over n corners, three indices into them each (at most MAX_RESERVE corners).
void emit_triangles(const Corner* corners, size_t n, const uint32_t* indices, size_t nindices);

// Textures (texture.cpp). Completeness as fixed-function GL sees it.
bool texture_complete(GLuint name);
// The shader backend's texture for our name.
GLuint real_texture(GLuint name);
// The CPU backend's view of a complete texture, kept until the texture changes.
const CpuTexture* cpu_texture(GLuint name);

}   // namespace gl
