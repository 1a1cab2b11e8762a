// shaders.cpp: the shader backend: the frame's commands uploaded in one buffer
// and drawn with a few shaders, under the GL state each was collected under.
// WebGL in the page; a desktop GL 2 context natively, for the layer's own tests.
#include "qgl.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace gl {

static const char* VERTEX_SHADER =
    "attribute vec4 a_pos;\n"
    "attribute vec4 a_col;\n"
    "attribute vec2 a_tex;\n"
    "attribute vec4 a_edge;\n"
    "varying vec4 v_col;\n"
    "varying vec2 v_tex;\n"
    "varying vec4 v_edge;\n"
    "void main() {\n"
    "    gl_Position = a_pos;\n"
    "    v_col = a_col;\n"
    "    v_tex = a_tex;\n"
    "    v_edge = a_edge;\n"
    "}\n";

// GL_MODULATE texturing, then for smooth lines and points the primitive's
// coverage into alpha. TEXTURED and COVERAGE are defined or not per program.
// A negative coverage box width marks a primitive drawn without blending inside
// a blended draw (see make_opaque): its alpha stays 1 wherever it has coverage.
static const char* FRAGMENT_SHADER =
    "uniform sampler2D u_texture;\n"
    "varying vec4 v_col;\n"
    "varying vec2 v_tex;\n"
    "varying vec4 v_edge;\n"
    "void main() {\n"
    "    vec4 c = v_col;\n"
    "#ifdef TEXTURED\n"
    "    c *= texture2D(u_texture, v_tex);\n"
    "#endif\n"
    "#ifdef COVERAGE\n"
    "    float coverage;\n"
    "    float h = abs(v_edge.z);\n"
    "    if (v_edge.w < 0.0)\n"
    "        coverage = length(v_edge.xy) <= h ? 1.0 : 0.0;\n"
    "    else\n"
    "        coverage = clamp(h - abs(v_edge.x), 0.0, 1.0) * clamp(v_edge.w - abs(v_edge.y), 0.0, 1.0);\n"
    "    if (coverage <= 0.0) discard;\n"
    "    if (v_edge.z > 0.0) c.a *= coverage;\n"
    "#endif\n"
    "    gl_FragColor = c;\n"
    "}\n";

enum { A_POS, A_COL, A_TEX, A_EDGE };

// A command's vertices are packed for WebGL as position (4 floats), colour
// (4 bytes), then texture coordinates (2 floats) when textured and the coverage
// box (4 floats) when it has one.
static size_t stride_of(const Command& c)
{
    return 16 + 4 + (c.state.texture ? 8 : 0) + (c.coverage ? 16 : 0);
}

static bool made = false;
static GLuint programs[4];           // by coverage * 2 + textured
static GLuint vertex_buffer = 0, index_buffer = 0;
static std::vector<unsigned char> packed;   // what is uploaded
static DrawState applied;            // what the GL was last set to
static bool applied_known = false;

static GLuint compile(GLenum type, const char* defines, const char* body)
{
    GLuint s = glCreateShader(type);
    const char* parts[3] = {QGL_GLSL_HEADER, defines, body};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = "";
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "qgl: shader: %s\n", log);
    }
    return s;
}

static GLuint link(const char* defines)
{
    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, "", VERTEX_SHADER));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, defines, FRAGMENT_SHADER));
    glBindAttribLocation(program, A_POS, "a_pos");
    glBindAttribLocation(program, A_COL, "a_col");
    glBindAttribLocation(program, A_TEX, "a_tex");
    glBindAttribLocation(program, A_EDGE, "a_edge");
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = "";
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "qgl: program: %s\n", log);
    }
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    return program;
}

void ensure_gl()
{
    if (made) return;
    made = true;
    const char* defines[4] = {"", "#define TEXTURED\n", "#define COVERAGE\n", "#define TEXTURED\n#define COVERAGE\n"};
    for (int i = 0; i < 4; i++) programs[i] = link(defines[i]);
    glGenBuffers(1, &vertex_buffer);
    glGenBuffers(1, &index_buffer);
}

static void set(GLenum cap, bool on)
{
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

// Sets the GL to d, touching only what changed since the last time.
static void apply(const DrawState& d)
{
    const DrawState& a = applied;
    bool all = !applied_known;
    if (all || d.blend != a.blend) set(GL_BLEND, d.blend);
    if (all || d.blend_src != a.blend_src || d.blend_dst != a.blend_dst) glBlendFunc(d.blend_src, d.blend_dst);
    if (all || d.depth_test != a.depth_test) set(GL_DEPTH_TEST, d.depth_test);
    if (all || d.depth_func != a.depth_func) glDepthFunc(d.depth_func);
    if (all || d.depth_mask != a.depth_mask) glDepthMask(d.depth_mask ? GL_TRUE : GL_FALSE);
    if (all || d.scissor != a.scissor) set(GL_SCISSOR_TEST, d.scissor);
    if (all || std::memcmp(d.scissor_box, a.scissor_box, sizeof d.scissor_box) != 0)
        glScissor(d.scissor_box[0], d.scissor_box[1], d.scissor_box[2], d.scissor_box[3]);
    if (all || std::memcmp(d.viewport, a.viewport, sizeof d.viewport) != 0)
        glViewport(d.viewport[0], d.viewport[1], d.viewport[2], d.viewport[3]);
    if ((all || d.texture != a.texture) && d.texture) glBindTexture(GL_TEXTURE_2D, real_texture(d.texture));
    applied = d;
    applied_known = true;
}

void apply_clear_state()
{
    ensure_gl();
    DrawState d = applied_known ? applied : current_state();
    d.depth_mask = S.depth_mask;
    d.scissor = S.scissor_test;
    std::memcpy(d.scissor_box, S.scissor_box, sizeof d.scissor_box);
    apply(d);
}

void texture_binding_changed_behind()
{
    // The texture upload code bound another texture: rebind at the next draw.
    applied.texture = (GLuint)-1;
}

static unsigned char to_byte(float c)
{
    return (unsigned char)(c * 255.0f + 0.5f);
}

// Packs the command's vertices at its offset in packed.
static void pack(const Command& c, const VertList& verts)
{
    unsigned char* out = &packed[c.offset];
    const bool tex = c.state.texture != 0;
    for (size_t k = 0; k < c.nverts; k++) {
        const Vert& v = verts[c.first_vert + k];
        std::memcpy(out, v.pos, 16);
        out[16] = to_byte(v.col[0]);
        out[17] = to_byte(v.col[1]);
        out[18] = to_byte(v.col[2]);
        out[19] = to_byte(v.col[3]);
        out += 20;
        if (tex) {
            // s/q and t/q at the vertex: a projective texture's q is not
            // interpolated apart here (the CPU backend does).
            float q = v.tex[3] != 0 ? v.tex[3] : 1;
            const float st[2] = {v.tex[0] / q, v.tex[1] / q};
            std::memcpy(out, st, 8);
            out += 8;
        }
        if (c.coverage) {
            std::memcpy(out, v.edge, 16);
            out += 16;
        }
    }
}

// Enables or disables one vertex attribute array, calling WebGL only on a change.
static void attribute(GLuint index, bool on)
{
    static int enabled[4] = {-1, -1, -1, -1};   // -1: not known yet
    if (enabled[index] == (int)on) return;
    if (on)
        glEnableVertexAttribArray(index);
    else
        glDisableVertexAttribArray(index);
    enabled[index] = on;
}

void shaders_draw(std::vector<Command>& commands, const VertList& verts, const IndexList& indices)
{
    ensure_gl();
    size_t bytes = 0;
    for (Command& c : commands) {
        c.offset = bytes;
        bytes += c.nverts * stride_of(c);
    }
    packed.resize(bytes);
    for (const Command& c : commands) pack(c, verts);

    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)bytes, packed.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STREAM_DRAW);
    GLuint program = 0;
    for (const Command& c : commands) {
        if (c.nindices == 0) continue;
        apply(c.state);
        const bool tex = c.state.texture != 0;
        GLuint p = programs[(c.coverage ? 2 : 0) + (tex ? 1 : 0)];
        if (p != program) glUseProgram(p);
        program = p;
        const GLsizei stride = (GLsizei)stride_of(c);
        const uintptr_t at = c.offset;
        attribute(A_POS, true);
        attribute(A_COL, true);
        attribute(A_TEX, tex);
        attribute(A_EDGE, c.coverage);
        glVertexAttribPointer(A_POS, 4, GL_FLOAT, GL_FALSE, stride, (const void*)at);
        glVertexAttribPointer(A_COL, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, (const void*)(at + 16));
        if (tex) glVertexAttribPointer(A_TEX, 2, GL_FLOAT, GL_FALSE, stride, (const void*)(at + 20));
        if (c.coverage) glVertexAttribPointer(A_EDGE, 4, GL_FLOAT, GL_FALSE, stride, (const void*)(at + (tex ? 28 : 20)));
        glDrawElements(GL_TRIANGLES, (GLsizei)c.nindices, GL_UNSIGNED_SHORT,
                       (const void*)(c.first_index * sizeof(uint16_t)));
        counts.draws++;
        counts.vertices += c.nverts;
    }
}

}   // namespace gl
