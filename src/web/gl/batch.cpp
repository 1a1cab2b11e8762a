// batch.cpp: the one shader, the vertex buffer, and drawing a batch of triangles
// with the GL state it was collected under.
#include "qgl.h"

#include <cstdio>
#include <cstring>

namespace qgl {

// Gathers triangles in one vertex array and draws them together for as long as the state in S
// stays equivalent. reserve() hands out room and, when S is flagged dirty and its state differs,
// first flushes what was gathered under the old one. flush() brings the GL to batch_state through
// apply(), then uploads and draws. apply() compares with a copy of what the GL was last given, so
// a change made by another route has to be marked in that copy, as
// texture_binding_changed_behind() does.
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

// GL_MODULATE texturing, then the primitive's coverage into alpha.
static const char* FRAGMENT_SHADER =
    "uniform sampler2D u_texture;\n"
    "uniform float u_textured;\n"
    "varying vec4 v_col;\n"
    "varying vec2 v_tex;\n"
    "varying vec4 v_edge;\n"
    "void main() {\n"
    "    vec4 c = v_col;\n"
    "    if (u_textured > 0.5) c *= texture2D(u_texture, v_tex);\n"
    "    float coverage;\n"
    "    if (v_edge.w < 0.0)\n"
    "        coverage = length(v_edge.xy) <= v_edge.z ? 1.0 : 0.0;\n"
    "    else\n"
    "        coverage = clamp(v_edge.z - abs(v_edge.x), 0.0, 1.0) * clamp(v_edge.w - abs(v_edge.y), 0.0, 1.0);\n"
    "    if (coverage <= 0.0) discard;\n"
    "    gl_FragColor = vec4(c.rgb, c.a * coverage);\n"
    "}\n";

enum { A_POS, A_COL, A_TEX, A_EDGE };

static bool made = false;
static GLuint program = 0;
static GLint u_textured = -1;
static GLuint buffer = 0;
static std::vector<Vert> verts;      // the batch
static DrawState batch_state;        // what the batch is drawn with
static DrawState applied;            // what the GL was last set to
static bool applied_known = false;

// Settings that are switched off don't count: two states with blending off are equal whatever
// their blend factors, so the batch goes on.
bool DrawState::operator==(const DrawState& o) const
{
    return blend == o.blend && (!blend || (blend_src == o.blend_src && blend_dst == o.blend_dst)) &&
           depth_test == o.depth_test && (!depth_test || depth_func == o.depth_func) &&
           depth_mask == o.depth_mask && texture == o.texture && scissor == o.scissor &&
           (!scissor || std::memcmp(scissor_box, o.scissor_box, sizeof scissor_box) == 0) &&
           std::memcmp(viewport, o.viewport, sizeof viewport) == 0;
}

static GLuint compile(GLenum type, const char* body)
{
    GLuint s = glCreateShader(type);
    const char* parts[2] = {QGL_GLSL_HEADER, body};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    // A failed compile prints its log and the shader is still returned, so the link fails and
    // reports as well.
    if (!ok) {
        char log[1024] = "";
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "qgl: shader: %s\n", log);
    }
    return s;
}

void ensure_gl()
{
    if (made) return;
    // Set before the work, so a failed build is reported once and not tried again at each flush.
    made = true;
    program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, VERTEX_SHADER));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER));
    // Locations bound by name take effect only at the link, so these come before glLinkProgram;
    // flush() uses the same numbers.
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
    // glUniform calls act on the program in use, so it is made current first.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    u_textured = glGetUniformLocation(program, "u_textured");
    glGenBuffers(1, &buffer);
    verts.reserve(1 << 16);
}

static DrawState current_state()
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
    // Sent even while blending is off, so that applied matches the GL and turning blending on
    // later needs no second look at the factors.
    if (all || d.blend_src != a.blend_src || d.blend_dst != a.blend_dst) glBlendFunc(d.blend_src, d.blend_dst);
    if (all || d.depth_test != a.depth_test) set(GL_DEPTH_TEST, d.depth_test);
    if (all || d.depth_func != a.depth_func) glDepthFunc(d.depth_func);
    if (all || d.depth_mask != a.depth_mask) glDepthMask(d.depth_mask ? GL_TRUE : GL_FALSE);
    if (all || d.scissor != a.scissor) set(GL_SCISSOR_TEST, d.scissor);
    if (all || std::memcmp(d.scissor_box, a.scissor_box, sizeof d.scissor_box) != 0)
        glScissor(d.scissor_box[0], d.scissor_box[1], d.scissor_box[2], d.scissor_box[3]);
    if (all || std::memcmp(d.viewport, a.viewport, sizeof d.viewport) != 0)
        glViewport(d.viewport[0], d.viewport[1], d.viewport[2], d.viewport[3]);
    if (all || d.texture != a.texture) {
        // Texture 0 binds nothing; the uniform makes the shader skip the lookup. Going from 5 to 0
        // and back to 5 binds 5 again, as applied held 0 in between.
        if (d.texture) glBindTexture(GL_TEXTURE_2D, d.texture);
        glUniform1f(u_textured, d.texture ? 1.0f : 0.0f);
    }
    applied = d;
    applied_known = true;
}

// glClear obeys the depth mask and the scissor, so only these are taken from S; the rest stays as
// last applied. The pending batch is not drawn here, and its batch_state is untouched.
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

// The pointer holds only until the next reserve() or flush(), since the array may move or be
// emptied.
Vert* reserve(size_t n)
{
    if (S.draw_state_dirty) {
        DrawState d = current_state();
        // The old vertices must go out before batch_state is replaced, or they would be drawn
        // under the new state.
        if (!verts.empty() && !(d == batch_state)) flush();
        batch_state = d;
        S.draw_state_dirty = false;
    }
    size_t at = verts.size();
    verts.resize(at + n);
    return &verts[at];
}

void flush()
{
    if (verts.empty()) return;
    ensure_gl();
    apply(batch_state);
    glUseProgram(program);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // A fresh store each time, so the upload never waits for the previous draw.
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(verts.size() * sizeof(Vert)), verts.data(), GL_STREAM_DRAW);
    const GLsizei stride = sizeof(Vert);
    glEnableVertexAttribArray(A_POS);
    glEnableVertexAttribArray(A_COL);
    glEnableVertexAttribArray(A_TEX);
    glEnableVertexAttribArray(A_EDGE);
    // With a buffer bound, the last argument is an offset into it, not an address.
    glVertexAttribPointer(A_POS, 4, GL_FLOAT, GL_FALSE, stride, (const void*)offsetof(Vert, pos));
    glVertexAttribPointer(A_COL, 4, GL_FLOAT, GL_FALSE, stride, (const void*)offsetof(Vert, col));
    glVertexAttribPointer(A_TEX, 2, GL_FLOAT, GL_FALSE, stride, (const void*)offsetof(Vert, tex));
    // With edge.w negative, coverage is all or nothing by distance from the centre; otherwise it
    // fades at the sides: edge.z 3 and edge.x 2.75 give a factor of 0.25.
    glVertexAttribPointer(A_EDGE, 4, GL_FLOAT, GL_FALSE, stride, (const void*)offsetof(Vert, edge));
    glDrawArrays(GL_TRIANGLES, 0, (GLsizei)verts.size());
    counts.draws++;
    counts.vertices += verts.size();
    // Keeps the capacity, so the next batch fills the same storage.
    verts.clear();
}

}   // namespace qgl
