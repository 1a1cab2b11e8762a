// state.cpp: the layer's switches, queries and matrix stacks, and GLU's matrices.
#include "qgl.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace gl {

// The one state that the calls below write and the drawing code reads. A change to a field that
// travels with a draw raises draw_state_dirty, and a change to a matrix raises mvp_dirty. A new
// setter has to raise the matching flag itself.
State S;
QglCounts counts = {0, 0, 0};

// Indexed by stack_index. The limit counts the current matrix too, so a depth of 4 leaves room for
// three pushes.
static const size_t STACK_DEPTH[3] = {32, 32, 4};   // modelview, projection, texture: Mesa's depths
static const size_t ATTRIB_DEPTH = 16;                // of the attribute stacks, as Mesa's

// Whole copies of S with their matrix stacks emptied; qgl_PopAttrib picks out what must not come
// back.
static std::vector<State> attrib_stack;   // glPushAttrib's
struct ClientState {
    GLint unpack_alignment, pack_alignment;
};
static std::vector<ClientState> client_stack;   // glPushClientAttrib's

// The raster position glBitmap draws at, in window coordinates.
static struct {
    // Set by qgl_RasterPos2i and moved along by qgl_Bitmap. The colour is taken together with the
    // position, so a colour set afterwards does not reach the bitmaps drawn from it.
    bool valid = true;
    float x = 0, y = 0;
    float colour[4] = {1, 1, 1, 1};
} raster;

// Counts each call but prints a given pair of what and name once, so a call repeated every frame
// does not flood stderr. The set keeps strings, so equal texts match wherever they are stored. It
// leaves the GL error alone: callers that want one call error() as well.
void unsupported(const char* what, GLenum name)
{
    static std::set<std::pair<std::string, GLenum>> told;
    counts.unsupported++;
    if (told.insert({what, name}).second) std::fprintf(stderr, "qgl: unsupported %s 0x%04X\n", what, name);
}

void error(GLenum e)
{
    // The first error stays until qgl_GetError fetches it; those raised in between are dropped, as
    // GL does with a single error flag.
    if (S.error == GL_NO_ERROR) S.error = e;
}

Matrix identity()
{
    Matrix r;
    // Indices 0, 5, 10 and 15 are the diagonal.
    for (int i = 0; i < 16; i++) r.m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return r;
}

// The product a·b, which applies b to a vertex first and then a. Storage is by columns, as GL
// passes matrices: row r of column c is m[c * 4 + r], so row 1 of column 2 is m[9]. The sum goes
// into a matrix of its own, so the result may be assigned over either operand.
Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int c = 0; c < 4; c++)
        for (int row = 0; row < 4; row++) {
            float s = 0;
            for (int k = 0; k < 4; k++) s += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

static int stack_index(GLenum mode)
{
    // Modes other than projection and texture fall to the modelview stack; qgl_MatrixMode refuses
    // names outside the three, so this does not hide a bad one.
    return mode == GL_PROJECTION ? 1 : mode == GL_TEXTURE ? 2 : 0;
}

std::vector<Matrix>& stack()
{
    std::vector<Matrix>& s = S.stacks[stack_index(S.matrix_mode)];
    // An empty stack stands for one that holds the identity, and is filled on first use. Callers
    // may therefore use back() at once. The reference from top() lasts only until the stack next
    // grows or shrinks.
    if (s.empty()) s.push_back(identity());
    return s;
}

Matrix& top()
{
    return stack().back();
}

void matrix_changed()
{
    // Raised for any matrix mode, the texture one included, which costs at most a needless
    // multiplication in mvp().
    S.mvp_dirty = true;
}

const Matrix& mvp()
{
    // Worked out when asked for, so a run of matrix calls between two draws costs one
    // multiplication here. Projection stands on the left: a vertex goes through the modelview
    // matrix first.
    if (S.mvp_dirty) {
        if (S.stacks[0].empty()) S.stacks[0].push_back(identity());
        if (S.stacks[1].empty()) S.stacks[1].push_back(identity());
        S.mvp = multiply(S.stacks[1].back(), S.stacks[0].back());
        S.mvp_dirty = false;
    }
    return S.mvp;
}

// The switch behind a capability name, null when the layer has none.
static bool* capability(GLenum cap)
{
    // Server switches and client array switches share this table, so one setter and one query
    // serve both. The pointer leads into S itself: writing through it changes the state, and the
    // writer must raise draw_state_dirty, as set_capability does.
    switch (cap) {
    case GL_BLEND: return &S.blend;
    case GL_DEPTH_TEST: return &S.depth_test;
    case GL_TEXTURE_2D: return &S.texture_2d;
    case GL_LINE_SMOOTH: return &S.line_smooth;
    case GL_POINT_SMOOTH: return &S.point_smooth;
    case GL_SCISSOR_TEST: return &S.scissor_test;
    case GL_CULL_FACE: return &S.cull_face;
    case GL_VERTEX_ARRAY: return &S.vertex_array;
    case GL_COLOR_ARRAY: return &S.color_array;
    case GL_TEXTURE_COORD_ARRAY: return &S.texcoord_array;
    default: return nullptr;
    }
}

static void set_capability(GLenum cap, bool on, const char* call)
{
    bool* b = capability(cap);
    if (!b) {
        unsupported(call, cap);
        error(GL_INVALID_ENUM);
        return;
    }
    if (cap == GL_CULL_FACE && on) unsupported(call, cap);   // kept as a switch, never culls
    // Setting a switch to the value it already has leaves the flag alone, so redundant glEnable
    // calls do not mark the draw state as changed.
    if (*b != on) {
        *b = on;
        S.draw_state_dirty = true;
    }
}

// Up to 16 values of a state variable as doubles; n is how many. False for a name
// the layer does not know.
static bool query(GLenum name, double* v, int& n)
{
    // Right for the single values; the cases with more overwrite it. Callers pass room for 16
    // doubles, which the matrix cases fill completely.
    n = 1;
    if (bool* b = capability(name)) {
        v[0] = *b;
        return true;
    }
    switch (name) {
    case GL_BLEND_SRC: v[0] = S.blend_src; return true;
    case GL_BLEND_DST: v[0] = S.blend_dst; return true;
    case GL_DEPTH_FUNC: v[0] = S.depth_func; return true;
    case GL_DEPTH_WRITEMASK: v[0] = S.depth_mask; return true;
    case GL_TEXTURE_BINDING_2D: v[0] = S.texture_binding; return true;
    case GL_POINT_SMOOTH_HINT: v[0] = S.point_smooth_hint; return true;
    case GL_LINE_SMOOTH_HINT: v[0] = S.line_smooth_hint; return true;
    case GL_PERSPECTIVE_CORRECTION_HINT: v[0] = S.perspective_hint; return true;
    case GL_SHADE_MODEL: v[0] = S.shade_model; return true;
    case GL_MATRIX_MODE: v[0] = S.matrix_mode; return true;
    case GL_LINE_WIDTH: v[0] = S.line_width; return true;
    case GL_POINT_SIZE: v[0] = S.point_size; return true;
    case GL_UNPACK_ALIGNMENT: v[0] = S.unpack_alignment; return true;
    case GL_PACK_ALIGNMENT: v[0] = S.pack_alignment; return true;
    // This and the other limits below are fixed answers of the layer, the same for each backend,
    // and not asked of the GL underneath.
    case GL_MAX_TEXTURE_SIZE: v[0] = 2048; return true;
    case GL_MAX_VIEWPORT_DIMS:
        n = 2;
        v[0] = v[1] = 16384;
        return true;
    case GL_ALPHA_BITS: v[0] = 0; return true;   // as a window's picture: destination alpha reads 1
    case GL_DEPTH_BITS: v[0] = 32; return true;
    // A stack not used yet is empty but counts as depth 1, the same depth stack() would give it on
    // first use.
    case GL_MODELVIEW_STACK_DEPTH: v[0] = S.stacks[0].empty() ? 1 : (double)S.stacks[0].size(); return true;
    case GL_PROJECTION_STACK_DEPTH: v[0] = S.stacks[1].empty() ? 1 : (double)S.stacks[1].size(); return true;
    case GL_MAX_MODELVIEW_STACK_DEPTH: v[0] = (double)STACK_DEPTH[0]; return true;
    case GL_MAX_PROJECTION_STACK_DEPTH: v[0] = (double)STACK_DEPTH[1]; return true;
    case GL_LINE_WIDTH_RANGE:
    case GL_ALIASED_LINE_WIDTH_RANGE:
    case GL_POINT_SIZE_RANGE:
    case GL_ALIASED_POINT_SIZE_RANGE:
        n = 2;
        v[0] = 1;
        v[1] = 255;
        return true;
    case GL_CURRENT_COLOR:
    case GL_CURRENT_TEXTURE_COORDS:
    case GL_COLOR_CLEAR_VALUE:
    case GL_VIEWPORT:
    case GL_SCISSOR_BOX: {
        n = 4;
        for (int i = 0; i < 4; i++)
            v[i] = name == GL_CURRENT_COLOR ? S.colour[i]
                 : name == GL_CURRENT_TEXTURE_COORDS ? S.texcoord[i]
                 : name == GL_COLOR_CLEAR_VALUE ? S.clear_colour[i]
                 : name == GL_VIEWPORT ? S.viewport[i]
                                       : S.scissor_box[i];
        return true;
    }
    case GL_MODELVIEW_MATRIX:
    case GL_PROJECTION_MATRIX: {
        std::vector<Matrix>& s = S.stacks[name == GL_MODELVIEW_MATRIX ? 0 : 1];
        // Filled here as stack() does it, since back() on an empty vector is undefined and the
        // matrix may be queried before any matrix call.
        if (s.empty()) s.push_back(identity());
        n = 16;
        for (int i = 0; i < 16; i++) v[i] = s.back().m[i];
        return true;
    }
    default: return false;
    }
}

static bool is_colour(GLenum name)
{
    return name == GL_CURRENT_COLOR || name == GL_COLOR_CLEAR_VALUE;
}

}   // namespace gl

using namespace gl;

extern "C" {

void qgl_Enable(GLenum cap)
{
    set_capability(cap, true, "glEnable");
}

void qgl_Disable(GLenum cap)
{
    set_capability(cap, false, "glDisable");
}

void qgl_EnableClientState(GLenum array)
{
    set_capability(array, true, "glEnableClientState");
}

void qgl_DisableClientState(GLenum array)
{
    set_capability(array, false, "glDisableClientState");
}

GLboolean qgl_IsEnabled(GLenum cap)
{
    bool* b = capability(cap);
    if (!b) {
        unsupported("glIsEnabled", cap);
        error(GL_INVALID_ENUM);
        return GL_FALSE;
    }
    return *b ? GL_TRUE : GL_FALSE;
}

void qgl_GetBooleanv(GLenum name, GLboolean* out)
{
    double v[16];
    int n;
    // For an unknown name n stays unset and out is not written, so the return has to come before
    // the loop. The other two getters keep the same order.
    if (!query(name, v, n)) {
        unsupported("glGetBooleanv", name);
        error(GL_INVALID_ENUM);
        return;
    }
    for (int i = 0; i < n; i++) out[i] = v[i] != 0 ? GL_TRUE : GL_FALSE;
}

void qgl_GetIntegerv(GLenum name, GLint* out)
{
    double v[16];
    int n;
    if (!query(name, v, n)) {
        unsupported("glGetIntegerv", name);
        error(GL_INVALID_ENUM);
        return;
    }
    for (int i = 0; i < n; i++) {
        // Clamped first, so that the product fits a GLint: 1.0 gives 2147483647 and 0.5 gives
        // 1073741824. Other values are rounded to the nearest integer, so a line width of 1.5
        // reads as 2.
        if (is_colour(name))   // colours map 1.0 to the largest integer, as GL's do
            out[i] = (GLint)std::lround(std::fmax(-1.0, std::fmin(1.0, v[i])) * 2147483647.0);
        else
            out[i] = (GLint)std::lround(v[i]);
    }
}

void qgl_GetFloatv(GLenum name, GLfloat* out)
{
    double v[16];
    int n;
    if (!query(name, v, n)) {
        unsupported("glGetFloatv", name);
        error(GL_INVALID_ENUM);
        return;
    }
    for (int i = 0; i < n; i++) out[i] = (GLfloat)v[i];
}

GLenum qgl_GetError(void)
{
    GLenum e = S.error;
    // Reading clears the error, which lets error() record the next one.
    S.error = GL_NO_ERROR;
    return e;
}

const GLubyte* qgl_GetString(GLenum name)
{
    switch (name) {
    case GL_VENDOR: return (const GLubyte*)"Quenvale";
    case GL_RENDERER:
        return (const GLubyte*)(backend == Backend::cpu ? "Quenvale CPU rasteriser" : "OpenGL 1.1 over WebGL");
    case GL_VERSION: return (const GLubyte*)"1.1 qgl";
    case GL_EXTENSIONS: return (const GLubyte*)"";
    default: error(GL_INVALID_ENUM); return nullptr;
    }
}

void qgl_Hint(GLenum target, GLenum mode)
{
    // Smooth lines and points look the same whatever the hint; kept for the queries.
    switch (target) {
    case GL_LINE_SMOOTH_HINT: S.line_smooth_hint = mode; break;
    case GL_POINT_SMOOTH_HINT: S.point_smooth_hint = mode; break;
    case GL_PERSPECTIVE_CORRECTION_HINT: S.perspective_hint = mode; break;
    default: unsupported("glHint", target); error(GL_INVALID_ENUM);
    }
}

void qgl_ShadeModel(GLenum mode)
{
    if (mode != GL_SMOOTH) unsupported("glShadeModel", mode);
    // Stored even when reported, so that a query returns what the program set.
    S.shade_model = mode;
}

void qgl_TexEnvi(GLenum target, GLenum name, GLint value)
{
    // Nothing is stored: the shader backend's fragment shader multiplies colour by texel and has
    // no other mode, so a different request is reported and changes nothing.
    if (target != GL_TEXTURE_ENV || name != GL_TEXTURE_ENV_MODE || value != GL_MODULATE)
        unsupported("glTexEnvi", (GLenum)value);
}

void qgl_BlendFunc(GLenum src, GLenum dst)
{
    // No flush is needed on a change: each command carries the state it was collected under, so
    // geometry given before this call still draws with the old factors.
    if (src != S.blend_src || dst != S.blend_dst) {
        S.blend_src = src;
        S.blend_dst = dst;
        S.draw_state_dirty = true;
    }
}

void qgl_DepthMask(GLboolean flag)
{
    // Any nonzero flag means on; reduced to a bool first, so that 1 and 255 compare equal to the
    // stored switch.
    bool on = flag != GL_FALSE;
    if (on != S.depth_mask) {
        S.depth_mask = on;
        S.draw_state_dirty = true;
    }
}

void qgl_DepthFunc(GLenum func)
{
    if (func != S.depth_func) {
        S.depth_func = func;
        S.draw_state_dirty = true;
    }
}

void qgl_ClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a)
{
    const float c[4] = {r, g, b, a};
    // Clamped to 0..1, so 1.5 is kept as 1. The colour belongs to clears and not to draws, hence
    // no dirty flag.
    for (int i = 0; i < 4; i++) S.clear_colour[i] = c[i] < 0 ? 0 : c[i] > 1 ? 1 : c[i];
}

void qgl_Clear(GLbitfield mask)
{
    // What was drawn before the clear must reach the picture before it; flushed later, it would
    // appear on top of the cleared picture.
    flush();
    if (mask & ~(GLbitfield)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)) unsupported("glClear", mask);
    if (backend == Backend::cpu) {
        cpu_clear_buffers(mask);
        return;
    }
    // glClear obeys the scissor box and the depth mask, and the GL may still hold those of the
    // last draw. They are brought up to S before clearing.
    apply_clear_state();
    glClearColor(S.clear_colour[0], S.clear_colour[1], S.clear_colour[2], S.clear_colour[3]);
    glClear(mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
}

void qgl_Viewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    const GLint v[4] = {x, y, width, height};
    // Lines and points are grown into triangles with the viewport that holds when they are
    // emitted. Raising the flag on a change lets later geometry be drawn under the same box it was
    // grown for.
    if (std::memcmp(v, S.viewport, sizeof v) != 0) {
        std::memcpy(S.viewport, v, sizeof v);
        S.draw_state_dirty = true;
    }
}

void qgl_Scissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    const GLint v[4] = {x, y, width, height};
    if (std::memcmp(v, S.scissor_box, sizeof v) != 0) {
        std::memcpy(S.scissor_box, v, sizeof v);
        S.draw_state_dirty = true;
    }
}

void qgl_LineWidth(GLfloat width)
{
    if (width <= 0) {
        error(GL_INVALID_VALUE);
        return;
    }
    // No dirty flag: the width is worked into the vertices when a line is grown, so lines already
    // emitted keep the old one. The point size below works the same way.
    S.line_width = width;
}

void qgl_PointSize(GLfloat size)
{
    if (size <= 0) {
        error(GL_INVALID_VALUE);
        return;
    }
    S.point_size = size;
}

void qgl_Finish(void)
{
    // Hands over the collected commands first; finishing without that would leave them out of the
    // picture.
    flush();
    if (backend == Backend::cpu)
        cpu_finish();
    else
        glFinish();
}

void qgl_Flush(void)
{
    flush();
    if (backend == Backend::shaders) glFlush();
}

void qgl_PixelStorei(GLenum name, GLint value)
{
    if (name == GL_UNPACK_ALIGNMENT)
        S.unpack_alignment = value;
    else if (name == GL_PACK_ALIGNMENT)
        S.pack_alignment = value;
    else
        unsupported("glPixelStorei", name);
}

void qgl_ReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels)
{
    // Pending draws have to be in the picture before it is read.
    flush();
    if (type != GL_UNSIGNED_BYTE || (format != GL_RGB && format != GL_RGBA)) {
        unsupported("glReadPixels", format);
        return;
    }
    if (width <= 0 || height <= 0) return;
    // Read as RGBA (all WebGL reads), then packed as asked.
    std::vector<unsigned char> rgba((size_t)width * height * 4);
    if (backend == Backend::cpu) {
        cpu_read(x, y, width, height, rgba.data());
    } else {
        // Rows must lie without gaps to fit rgba. With an alignment of 8, a row three pixels wide
        // would take 16 bytes instead of 12 and run past the vector's end.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    int comps = format == GL_RGB ? 3 : 4;
    size_t row = (size_t)width * comps;
    // The row length rounded up to the caller's alignment: five RGB pixels are 15 bytes, and with
    // an alignment of 4 the next row starts at 16. The padding bytes are left as they were.
    size_t stride = (row + S.pack_alignment - 1) / S.pack_alignment * S.pack_alignment;
    for (int j = 0; j < height; j++)
        for (int i = 0; i < width; i++)
            for (int c = 0; c < comps; c++)
                ((unsigned char*)pixels)[j * stride + (size_t)i * comps + c] = rgba[((size_t)j * width + i) * 4 + c];
}

void qgl_MatrixMode(GLenum mode)
{
    if (mode != GL_MODELVIEW && mode != GL_PROJECTION && mode != GL_TEXTURE) {
        unsupported("glMatrixMode", mode);
        error(GL_INVALID_ENUM);
        return;
    }
    if (mode == GL_TEXTURE) unsupported("glMatrixMode (texture matrix kept, not applied)", mode);
    S.matrix_mode = mode;
}

void qgl_LoadIdentity(void)
{
    top() = identity();
    matrix_changed();
}

void qgl_PushMatrix(void)
{
    std::vector<Matrix>& s = stack();
    if (s.size() >= STACK_DEPTH[stack_index(S.matrix_mode)]) {
        error(GL_STACK_OVERFLOW);
        return;
    }
    // The new top equals the old one, so the product in S.mvp still holds and matrix_changed is
    // not called. A pop does need it.
    s.push_back(s.back());
}

void qgl_PopMatrix(void)
{
    std::vector<Matrix>& s = stack();
    // The last matrix stays, so the stack keeps a current one.
    if (s.size() <= 1) {
        error(GL_STACK_UNDERFLOW);
        return;
    }
    s.pop_back();
    matrix_changed();
}

void qgl_LoadMatrixf(const GLfloat* m)
{
    std::memcpy(top().m, m, sizeof top().m);
    matrix_changed();
}

void qgl_MultMatrixf(const GLfloat* m)
{
    Matrix b;
    std::memcpy(b.m, m, sizeof b.m);
    // The new matrix goes on the right, so it acts on vertices before those already there: after a
    // translate then a rotate, a vertex is rotated first and then moved.
    top() = multiply(top(), b);
    matrix_changed();
}

// Multiplies the current matrix by one given in doubles, as glMultMatrixd does.
static void mult_double(const double* d)
{
    // The matrices built below are computed in doubles and rounded to float here, once, just
    // before the multiplication.
    float m[16];
    for (int i = 0; i < 16; i++) m[i] = (float)d[i];
    qgl_MultMatrixf(m);
}

void qgl_Translatef(GLfloat x, GLfloat y, GLfloat z)
{
    float* m = top().m;
    // The product with a translation changes the last column alone, so the full multiplication is
    // spared. With a scale by 2 on top, a move by 3 along x adds 6 to m[12].
    for (int r = 0; r < 4; r++) m[12 + r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
    matrix_changed();
}

void qgl_Rotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    double len = std::sqrt((double)x * x + (double)y * y + (double)z * z);
    // A zero axis has no direction, and dividing by its length would fill the matrix with NaNs;
    // the current matrix is left as it is.
    if (len == 0) return;
    double a = angle * 3.14159265358979323846 / 180.0;
    double c = std::cos(a), s = std::sin(a), ux = x / len, uy = y / len, uz = z / len, t = 1 - c;
    // Each line written here is a column. Check with 90 degrees about z: c = 0, s = 1, t = 1, so
    // the first column is (0, 1, 0, 0) and the x axis turns onto the y axis.
    const double r[16] = {
        ux * ux * t + c,      uy * ux * t + uz * s, ux * uz * t - uy * s, 0,
        ux * uy * t - uz * s, uy * uy * t + c,      uy * uz * t + ux * s, 0,
        ux * uz * t + uy * s, uy * uz * t - ux * s, uz * uz * t + c,      0,
        0,                    0,                    0,                    1,
    };
    mult_double(r);
}

void qgl_Scalef(GLfloat x, GLfloat y, GLfloat z)
{
    float* m = top().m;
    // Scales the first three columns; the fourth, the translation already there, must stay.
    for (int r = 0; r < 4; r++) {
        m[r] *= x;
        m[4 + r] *= y;
        m[8 + r] *= z;
    }
    matrix_changed();
}

void qgl_Ortho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
    // Equal planes would divide by zero below; the matrix is left unchanged.
    if (l == r || b == t || n == f) {
        error(GL_INVALID_VALUE);
        return;
    }
    // Written a column a line. With l = 0 and r = 800, x is scaled by 1/400 and moved by -1, so 0
    // goes to -1, 400 to 0 and 800 to 1.
    const double m[16] = {
        2 / (r - l),        0,                  0,                  0,
        0,                  2 / (t - b),        0,                  0,
        0,                  0,                  -2 / (f - n),       0,
        -(r + l) / (r - l), -(t + b) / (t - b), -(f + n) / (f - n), 1,
    };
    mult_double(m);
}

void qgl_Frustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
    if (n <= 0 || f <= 0 || l == r || b == t || n == f) {
        error(GL_INVALID_VALUE);
        return;
    }
    // The -1 in the third column makes w equal to -z, the distance in front of the eye, and the
    // later division by w gives the perspective. A point on the near plane, z = -n, gets clip z =
    // -n and w = n, hence depth -1.
    const double m[16] = {
        2 * n / (r - l),   0,                 0,                    0,
        0,                 2 * n / (t - b),   0,                    0,
        (r + l) / (r - l), (t + b) / (t - b), -(f + n) / (f - n),   -1,
        0,                 0,                 -2 * f * n / (f - n), 0,
    };
    mult_double(m);
}

void qgl_uPerspective(GLdouble fovy, GLdouble aspect, GLdouble n, GLdouble f)
{
    double half = fovy / 2 * 3.14159265358979323846 / 180.0;
    double dz = f - n, s = std::sin(half);
    // These cases would divide by zero; the call then does nothing and raises no error.
    if (dz == 0 || s == 0 || aspect == 0) return;
    double cot = std::cos(half) / s;
    // With fovy 90 the half angle is 45 degrees and cot is 1; an aspect of 2 then halves x, so the
    // view is twice as wide as it is high.
    const double m[16] = {
        cot / aspect, 0,   0,                0,
        0,            cot, 0,                0,
        0,            0,   -(f + n) / dz,    -1,
        0,            0,   -2 * n * f / dz,  0,
    };
    mult_double(m);
}

void qgl_uLookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz, GLdouble ux,
                 GLdouble uy, GLdouble uz)
{
    // forward, side = forward × up, up' = side × forward, each normalised as GLU does
    double fw[3] = {cx - ex, cy - ey, cz - ez};
    double up[3] = {ux, uy, uz};
    auto normalise = [](double* v) {
        double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (l != 0)
            for (int i = 0; i < 3; i++) v[i] /= l;
    };
    auto cross = [](const double* a, const double* b, double* r) {
        r[0] = a[1] * b[2] - a[2] * b[1];
        r[1] = a[2] * b[0] - a[0] * b[2];
        r[2] = a[0] * b[1] - a[1] * b[0];
    };
    normalise(fw);
    double side[3], u2[3];
    cross(fw, up, side);
    normalise(side);
    // side and fw are perpendicular unit vectors by now, so their cross product has length 1 and
    // needs no normalising.
    cross(side, fw, u2);
    // The rows of the rotation are side, u2 and minus forward, as the eye looks down -z; stored by
    // columns, each line holds one component of all three.
    const double m[16] = {
        side[0], u2[0], -fw[0], 0,
        side[1], u2[1], -fw[1], 0,
        side[2], u2[2], -fw[2], 0,
        0,       0,     0,      1,
    };
    mult_double(m);
    // Multiplied in after the rotation, so it acts on vertices first: the eye moves to the origin,
    // then the world turns about it.
    qgl_Translatef((GLfloat)-ex, (GLfloat)-ey, (GLfloat)-ez);
}

void qgl_uOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top)
{
    qgl_Ortho(left, right, bottom, top, -1, 1);
}

void qgl_PushAttrib(GLbitfield)
{
    // Every group the layer keeps, whatever the mask: the program pushes them all.
    if (attrib_stack.size() >= ATTRIB_DEPTH) {
        error(GL_STACK_OVERFLOW);
        return;
    }
    attrib_stack.push_back(S);
    attrib_stack.back().stacks[0].clear();   // the matrices are not attributes
    attrib_stack.back().stacks[1].clear();
    attrib_stack.back().stacks[2].clear();
}

void qgl_PopAttrib(void)
{
    if (attrib_stack.empty()) {
        error(GL_STACK_UNDERFLOW);
        return;
    }
    // The saved entry is turned into the state wanted and then copied over S whole. A field not
    // listed here returns to its pushed value, matrix_mode among them, so a new field of State
    // that is no attribute must be added to this list.
    State& a = attrib_stack.back();
    // What is not an attribute stays: the matrices, the client state, the error.
    for (int i = 0; i < 3; i++) a.stacks[i].swap(S.stacks[i]);
    a.vertex_array = S.vertex_array;
    a.color_array = S.color_array;
    a.texcoord_array = S.texcoord_array;
    a.vertex_pointer = S.vertex_pointer;
    a.color_pointer = S.color_pointer;
    a.texcoord_pointer = S.texcoord_pointer;
    a.unpack_alignment = S.unpack_alignment;
    a.pack_alignment = S.pack_alignment;
    a.error = S.error;
    S = a;
    // Only after the copy, since a refers to this very entry.
    attrib_stack.pop_back();
    // Both flags came back as they were at the push, and so did the cached mvp, while the matrices
    // are today's. They are raised so that neither is taken as current.
    S.draw_state_dirty = true;
    S.mvp_dirty = true;
}

void qgl_PushClientAttrib(GLbitfield)
{
    if (client_stack.size() >= ATTRIB_DEPTH) {
        error(GL_STACK_OVERFLOW);
        return;
    }
    ClientState c = {S.unpack_alignment, S.pack_alignment};
    client_stack.push_back(c);
}

void qgl_PopClientAttrib(void)
{
    if (client_stack.empty()) {
        error(GL_STACK_UNDERFLOW);
        return;
    }
    S.unpack_alignment = client_stack.back().unpack_alignment;
    S.pack_alignment = client_stack.back().pack_alignment;
    client_stack.pop_back();
}

void qgl_ReadBuffer(GLenum mode)
{
    // The layer draws into and reads from one picture.
    if (mode != GL_BACK && mode != GL_FRONT) unsupported("glReadBuffer", mode);
}

void qgl_RasterPos2i(GLint x, GLint y)
{
    const float obj[4] = {(float)x, (float)y, 0, 1};
    Corner c;
    transform(obj, c, S.colour, S.texcoord);
    const float* p = c.clip;
    // Within all six clip planes and with w above 0. Otherwise qgl_Bitmap returns before it reads
    // x and y, which may be infinite or NaN when w is 0.
    raster.valid = p[3] > 0 && p[0] >= -p[3] && p[0] <= p[3] && p[1] >= -p[3] && p[1] <= p[3] && p[2] >= -p[3] &&
                   p[2] <= p[3];
    const GLint* v = S.viewport;
    raster.x = v[0] + (p[0] / p[3] + 1) * 0.5f * v[2];
    raster.y = v[1] + (p[1] / p[3] + 1) * 0.5f * v[3];
    for (int i = 0; i < 4; i++) raster.colour[i] = c.col[i];
}

void qgl_Bitmap(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove, GLfloat ymove,
                const GLubyte* bitmap)
{
    if (!raster.valid) return;
    // Each set bit a pixel in the raster colour, as a one-pixel square through
    // the usual fragment operations; rows start on whole bytes (the overlay
    // unpacks with alignment 1, the only one the layer reads).
    if (S.unpack_alignment != 1) unsupported("glBitmap unpack alignment", (GLenum)S.unpack_alignment);
    // Rounded down to whole pixels here, while the raster position keeps its fraction: 10.6 with
    // an origin of 2 starts at pixel 8.
    const int x0 = (int)std::floor(raster.x - xorig), y0 = (int)std::floor(raster.y - yorig);
    // Ten pixels take two bytes. The highest bit of a byte is its leftmost pixel, so pixel 9 is
    // bit 0x40 of the second byte. Rows go upwards from y0.
    const size_t row_bytes = ((size_t)width + 7) / 8;
    for (GLsizei j = 0; j < height; j++)
        for (GLsizei i = 0; i < width; i++)
            if (bitmap[(size_t)j * row_bytes + (size_t)i / 8] & (0x80 >> (i % 8)))
                emit_pixel(x0 + i, y0 + j, raster.colour);
    // Moved even when no bit was set or the size is 0, which lets an empty bitmap serve as a plain
    // advance. Fractions add up over a run of glyphs.
    raster.x += xmove;
    raster.y += ymove;
}

void qgl_Recti(GLint x1, GLint y1, GLint x2, GLint y2)
{
    // The corners go round the outline; out of that order the polygon would cross itself.
    qgl_Begin(GL_POLYGON);
    qgl_Vertex2i(x1, y1);
    qgl_Vertex2i(x2, y1);
    qgl_Vertex2i(x2, y2);
    qgl_Vertex2i(x1, y2);
    qgl_End();
}

struct QglCounts qgl_counts(void)
{
    return counts;
}

void qgl_reset_counts(void)
{
    // The set of messages already printed is kept, so a repeated unsupported call counts again but
    // stays silent.
    counts = QglCounts{0, 0, 0};
}

}   // extern "C"
