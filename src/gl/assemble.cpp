// assemble.cpp: immediate mode and client arrays, and cutting each primitive mode
// into the triangles, lines and points the rasteriser part draws.
#include "qgl.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gl {

static bool inside_begin = false;
static GLenum begin_mode = GL_POINTS;
static std::vector<Corner> corners;   // the vertices since glBegin, or of one array draw

void transform(const float obj[4], Corner& out, const float colour[4], const float tex[4])
{
    const float* m = mvp().m;
#if defined(__SSE2__)
    // The same products and sums in the same order, four rows at a time; a
    // colour clamped as below (max(0, c) then min(1, c) keep NaN, as the
    // comparisons do).
    __m128 x = _mm_mul_ps(_mm_loadu_ps(m), _mm_set1_ps(obj[0]));
    x = _mm_add_ps(x, _mm_mul_ps(_mm_loadu_ps(m + 4), _mm_set1_ps(obj[1])));
    x = _mm_add_ps(x, _mm_mul_ps(_mm_loadu_ps(m + 8), _mm_set1_ps(obj[2])));
    x = _mm_add_ps(x, _mm_mul_ps(_mm_loadu_ps(m + 12), _mm_set1_ps(obj[3])));
    _mm_storeu_ps(out.clip, x);
    _mm_storeu_ps(out.col, _mm_min_ps(_mm_set1_ps(1.0f), _mm_max_ps(_mm_setzero_ps(), _mm_loadu_ps(colour))));
#else
    for (int r = 0; r < 4; r++)
        out.clip[r] = m[r] * obj[0] + m[4 + r] * obj[1] + m[8 + r] * obj[2] + m[12 + r] * obj[3];
    for (int i = 0; i < 4; i++) out.col[i] = colour[i] < 0 ? 0 : colour[i] > 1 ? 1 : colour[i];
#endif
    for (int i = 0; i < 4; i++) out.tex[i] = tex[i];
}

static bool known_mode(GLenum mode)
{
    return mode <= GL_POLYGON;   // GL_POINTS (0) .. GL_POLYGON (9)
}

static std::vector<uint32_t> triangle_indices;   // of one primitive's triangles, into its corners
static bool quads_by_second_diagonal = false;     // the primitive being assembled came from glDrawElements

// The triangles of a triangle, quad or polygon mode over n corners, three
// corner indices each, in the order GL takes them.
static void triangulate(GLenum mode, size_t n)
{
    std::vector<uint32_t>& t = triangle_indices;
    t.clear();
    auto tri = [](size_t a, size_t b, size_t c) {
        triangle_indices.push_back((uint32_t)a);
        triangle_indices.push_back((uint32_t)b);
        triangle_indices.push_back((uint32_t)c);
    };
    switch (mode) {
    case GL_TRIANGLES:
        for (size_t i = 0; i + 2 < n; i += 3) tri(i, i + 1, i + 2);
        break;
    case GL_TRIANGLE_STRIP:
        for (size_t i = 0; i + 2 < n; i++) tri(i, i + 1, i + 2);
        break;
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
        for (size_t i = 1; i + 1 < n; i++) tri(0, i, i + 1);
        break;
    case GL_QUADS:
        // A quad whose corners' colours do not lie in one plane shades
        // differently across either diagonal; Mesa cuts quads from glBegin
        // from the first corner to the third, and indexed ones from the second
        // to the fourth (the evolution's ground shows which).
        for (size_t i = 0; i + 3 < n; i += 4) {
            if (quads_by_second_diagonal) {
                tri(i, i + 1, i + 3);
                tri(i + 1, i + 2, i + 3);
            } else {
                tri(i, i + 1, i + 2);
                tri(i, i + 2, i + 3);
            }
        }
        break;
    case GL_QUAD_STRIP:
        for (size_t i = 0; i + 3 < n; i += 2) {
            tri(i, i + 1, i + 3);
            tri(i, i + 3, i + 2);
        }
        break;
    }
}

void assemble(GLenum mode, const Corner* c, size_t n)
{
    switch (mode) {
    case GL_POINTS:
        for (size_t i = 0; i < n; i++) emit_point(c[i]);
        break;
    case GL_LINES:
    case GL_LINE_STRIP:
    case GL_LINE_LOOP: emit_lines(mode, c, n); break;
    case GL_TRIANGLES:
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
    case GL_QUADS:
    case GL_QUAD_STRIP: {
        triangulate(mode, n);
        const std::vector<uint32_t>& t = triangle_indices;
        if (t.empty()) break;
        if (n <= MAX_RESERVE) {
            // The corners once each, shared by the triangles through their indices.
            emit_triangles(c, n, t.data(), t.size());
            break;
        }
        static const uint32_t ONE[3] = {0, 1, 2};
        for (size_t k = 0; k < t.size(); k += 3) {
            const Corner one[3] = {c[t[k]], c[t[k + 1]], c[t[k + 2]]};
            emit_triangles(one, 3, ONE, 3);
        }
        break;
    }
    default: unsupported("primitive mode", mode);
    }
}

// Reads component i of element k of a client array as a float.
static float array_value(const State::Array& a, GLint k, int i)
{
    if (a.type == GL_UNSIGNED_BYTE) {
        size_t stride = a.stride ? (size_t)a.stride : (size_t)a.size;
        return ((const unsigned char*)a.pointer)[stride * k + i] / 255.0f;
    }
    size_t stride = a.stride ? (size_t)a.stride : (size_t)a.size * sizeof(float);
    return ((const float*)((const char*)a.pointer + stride * k))[i];
}

// Element k of the enabled arrays as a transformed vertex.
static void array_element(GLint k, Corner& out)
{
    float obj[4] = {0, 0, 0, 1};
    for (int i = 0; i < S.vertex_pointer.size; i++) obj[i] = array_value(S.vertex_pointer, k, i);
    float colour[4] = {S.colour[0], S.colour[1], S.colour[2], S.colour[3]};
    if (S.color_array) {
        colour[3] = 1;
        for (int i = 0; i < S.color_pointer.size; i++) colour[i] = array_value(S.color_pointer, k, i);
    }
    float tex[4] = {S.texcoord[0], S.texcoord[1], S.texcoord[2], S.texcoord[3]};
    if (S.texcoord_array) {
        tex[2] = 0;
        tex[3] = 1;
        for (int i = 0; i < S.texcoord_pointer.size; i++) tex[i] = array_value(S.texcoord_pointer, k, i);
    }
    transform(obj, out, colour, tex);
}

static bool arrays_drawable(GLenum mode, const char* call)
{
    if (inside_begin) {
        error(GL_INVALID_OPERATION);
        return false;
    }
    if (!known_mode(mode)) {
        unsupported(call, mode);
        error(GL_INVALID_ENUM);
        return false;
    }
    return S.vertex_array && S.vertex_pointer.pointer;
}

static void set_pointer(State::Array& a, GLint size, GLenum type, GLsizei stride, const GLvoid* pointer,
                        const char* call)
{
    if (type != GL_FLOAT && !(type == GL_UNSIGNED_BYTE && &a == &S.color_pointer)) {
        unsupported(call, type);
        error(GL_INVALID_ENUM);
        return;
    }
    a.size = size;
    a.type = type;
    a.stride = stride;
    a.pointer = pointer;
}

}   // namespace gl

using namespace gl;

extern "C" {

void qgl_Begin(GLenum mode)
{
    if (inside_begin) {
        error(GL_INVALID_OPERATION);
        return;
    }
    if (!known_mode(mode)) {
        unsupported("glBegin", mode);
        error(GL_INVALID_ENUM);
        return;
    }
    inside_begin = true;
    begin_mode = mode;
    corners.clear();
}

void qgl_End(void)
{
    if (!inside_begin) {
        error(GL_INVALID_OPERATION);
        return;
    }
    inside_begin = false;
    assemble(begin_mode, corners.data(), corners.size());
}

// A vertex at (x, y, z, w) with the current colour and texture coordinates.
static void vertex(float x, float y, float z, float w)
{
    if (!inside_begin) return;   // GL ignores a vertex outside glBegin/glEnd
    const float obj[4] = {x, y, z, w};
    corners.emplace_back();
    transform(obj, corners.back(), S.colour, S.texcoord);
}

void qgl_Vertex2i(GLint x, GLint y)
{
    vertex((float)x, (float)y, 0, 1);
}

void qgl_Vertex2f(GLfloat x, GLfloat y)
{
    vertex(x, y, 0, 1);
}

void qgl_Vertex2fv(const GLfloat* v)
{
    vertex(v[0], v[1], 0, 1);
}

void qgl_Vertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    vertex(x, y, z, 1);
}

void qgl_Vertex3fv(const GLfloat* v)
{
    vertex(v[0], v[1], v[2], 1);
}

void qgl_Color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    S.colour[0] = r;
    S.colour[1] = g;
    S.colour[2] = b;
    S.colour[3] = a;
}

void qgl_Color3f(GLfloat r, GLfloat g, GLfloat b)
{
    qgl_Color4f(r, g, b, 1);
}

void qgl_Color3fv(const GLfloat* v)
{
    qgl_Color4f(v[0], v[1], v[2], 1);
}

void qgl_Color4fv(const GLfloat* v)
{
    qgl_Color4f(v[0], v[1], v[2], v[3]);
}

void qgl_Color3ub(GLubyte r, GLubyte g, GLubyte b)
{
    qgl_Color4f(r / 255.0f, g / 255.0f, b / 255.0f, 1);
}

void qgl_Color4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a)
{
    qgl_Color4f(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

void qgl_TexCoord2f(GLfloat s, GLfloat t)
{
    S.texcoord[0] = s;
    S.texcoord[1] = t;
    S.texcoord[2] = 0;
    S.texcoord[3] = 1;
}

void qgl_TexCoord2fv(const GLfloat* v)
{
    qgl_TexCoord2f(v[0], v[1]);
}

void qgl_TexCoord4fv(const GLfloat* v)
{
    for (int i = 0; i < 4; i++) S.texcoord[i] = v[i];
}

void qgl_VertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer)
{
    set_pointer(S.vertex_pointer, size, type, stride, pointer, "glVertexPointer");
}

void qgl_ColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer)
{
    set_pointer(S.color_pointer, size, type, stride, pointer, "glColorPointer");
}

void qgl_TexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer)
{
    set_pointer(S.texcoord_pointer, size, type, stride, pointer, "glTexCoordPointer");
}

void qgl_DrawArrays(GLenum mode, GLint first, GLsizei count)
{
    if (!arrays_drawable(mode, "glDrawArrays") || count <= 0) return;
    corners.resize((size_t)count);
    for (GLsizei i = 0; i < count; i++) array_element(first + i, corners[(size_t)i]);
    assemble(mode, corners.data(), corners.size());
}

void qgl_DrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices)
{
    if (!arrays_drawable(mode, "glDrawElements") || count <= 0) return;
    if (type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_INT && type != GL_UNSIGNED_BYTE) {
        unsupported("glDrawElements", type);
        error(GL_INVALID_ENUM);
        return;
    }
    corners.resize((size_t)count);
    for (GLsizei i = 0; i < count; i++) {
        GLint k = type == GL_UNSIGNED_SHORT ? ((const GLushort*)indices)[i]
                : type == GL_UNSIGNED_INT   ? (GLint)((const GLuint*)indices)[i]
                                            : ((const GLubyte*)indices)[i];
        array_element(k, corners[(size_t)i]);
    }
    quads_by_second_diagonal = true;
    assemble(mode, corners.data(), corners.size());
    quads_by_second_diagonal = false;
}

}   // extern "C"
