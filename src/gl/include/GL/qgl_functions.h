// qgl_functions.h: the layer's functions, one for each OpenGL 1.1 and GLU call the
// program makes (plus a few its tests use), as one list. Each entry is
// X(return type, name, parameters): the layer's function is qgl_NAME and the
// system's glNAME (the GLU calls are named uNAME, so glu... and qgl_u...). Uses
// only the GL type names, so both our <GL/gl.h> and the layer's own sources
// (which see the real GLES2 or desktop GL header) declare the same functions.
#pragma once

// Keeps the layer's prototypes, the native dispatch table and its initialisers in step by
// expanding one list with different X macros. An entry becomes a qgl_ prototype and a QglTable
// member here, and an address in dispatch.cpp's tables; gl.h then maps the program's gl name onto
// the member, or straight onto the qgl_ function in the web build. A new entry therefore also
// needs a qgl_ definition and a #define in gl.h or glu.h. X brings its own separator, and notes
// inside the list must be block comments, since a line comment would swallow the lines joined
// after it.
#define QGL_FUNCTIONS(X)                                                                                        \
    /* switches and queries */                                                                                 \
    X(void, Enable, (GLenum cap))                                                                              \
    X(void, Disable, (GLenum cap))                                                                             \
    X(GLboolean, IsEnabled, (GLenum cap))                                                                      \
    X(void, EnableClientState, (GLenum array))                                                                 \
    X(void, DisableClientState, (GLenum array))                                                                \
    X(void, GetBooleanv, (GLenum name, GLboolean* out))                                                        \
    X(void, GetIntegerv, (GLenum name, GLint* out))                                                            \
    X(void, GetFloatv, (GLenum name, GLfloat* out))                                                            \
    X(GLenum, GetError, (void))                                                                                \
    X(const GLubyte*, GetString, (GLenum name))                                                                \
    X(void, Hint, (GLenum target, GLenum mode))                                                                \
    X(void, ShadeModel, (GLenum mode))                                                                         \
    X(void, TexEnvi, (GLenum target, GLenum name, GLint value))                                                \
    X(void, PushAttrib, (GLbitfield mask))                                                                     \
    X(void, PopAttrib, (void))                                                                                 \
    X(void, PushClientAttrib, (GLbitfield mask))                                                               \
    X(void, PopClientAttrib, (void))                                                                           \
    /* fragment operations, the frame buffer */                                                                \
    X(void, BlendFunc, (GLenum src, GLenum dst))                                                               \
    X(void, DepthMask, (GLboolean flag))                                                                       \
    X(void, DepthFunc, (GLenum func))                                                                          \
    X(void, ClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a))                                      \
    X(void, Clear, (GLbitfield mask))                                                                          \
    X(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height))                                       \
    X(void, Scissor, (GLint x, GLint y, GLsizei width, GLsizei height))                                        \
    X(void, LineWidth, (GLfloat width))                                                                        \
    X(void, PointSize, (GLfloat size))                                                                         \
    X(void, Finish, (void))                                                                                    \
    X(void, Flush, (void))                                                                                     \
    X(void, PixelStorei, (GLenum name, GLint value))                                                           \
    X(void, ReadBuffer, (GLenum mode))                                                                         \
    X(void, ReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,          \
                         GLvoid* pixels))                                                                      \
    X(void, RasterPos2i, (GLint x, GLint y))                                                                   \
    X(void, Bitmap, (GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove,               \
                     GLfloat ymove, const GLubyte* bitmap))                                                    \
    /* matrices */                                                                                             \
    X(void, MatrixMode, (GLenum mode))                                                                         \
    X(void, LoadIdentity, (void))                                                                              \
    X(void, PushMatrix, (void))                                                                                \
    X(void, PopMatrix, (void))                                                                                 \
    X(void, LoadMatrixf, (const GLfloat* m))                                                                   \
    X(void, MultMatrixf, (const GLfloat* m))                                                                   \
    X(void, Translatef, (GLfloat x, GLfloat y, GLfloat z))                                                     \
    X(void, Rotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z))                                         \
    X(void, Scalef, (GLfloat x, GLfloat y, GLfloat z))                                                         \
    X(void, Ortho, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val,           \
                    GLdouble far_val))                                                                         \
    X(void, Frustum, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val,         \
                      GLdouble far_val))                                                                       \
    /* immediate mode */                                                                                       \
    X(void, Begin, (GLenum mode))                                                                              \
    X(void, End, (void))                                                                                       \
    X(void, Vertex2i, (GLint x, GLint y))                                                                      \
    X(void, Vertex2f, (GLfloat x, GLfloat y))                                                                  \
    X(void, Vertex2fv, (const GLfloat* v))                                                                     \
    X(void, Vertex3f, (GLfloat x, GLfloat y, GLfloat z))                                                       \
    X(void, Vertex3fv, (const GLfloat* v))                                                                     \
    X(void, Color3f, (GLfloat r, GLfloat g, GLfloat b))                                                        \
    X(void, Color3fv, (const GLfloat* v))                                                                      \
    X(void, Color4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a))                                             \
    X(void, Color4fv, (const GLfloat* v))                                                                      \
    X(void, Color3ub, (GLubyte r, GLubyte g, GLubyte b))                                                       \
    X(void, Color4ub, (GLubyte r, GLubyte g, GLubyte b, GLubyte a))                                            \
    X(void, TexCoord2f, (GLfloat s, GLfloat t))                                                                \
    X(void, TexCoord2fv, (const GLfloat* v))                                                                   \
    X(void, TexCoord4fv, (const GLfloat* v))                                                                   \
    X(void, Recti, (GLint x1, GLint y1, GLint x2, GLint y2))                                                   \
    /* client arrays */                                                                                        \
    X(void, VertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer))                   \
    X(void, ColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer))                    \
    X(void, TexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer))                 \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count))                                             \
    X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid* indices))                    \
    /* textures */                                                                                             \
    X(void, GenTextures, (GLsizei n, GLuint* names))                                                           \
    X(void, DeleteTextures, (GLsizei n, const GLuint* names))                                                  \
    X(void, BindTexture, (GLenum target, GLuint name))                                                         \
    X(GLboolean, IsTexture, (GLuint name))                                                                     \
    X(void, TexImage2D, (GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height,     \
                         GLint border, GLenum format, GLenum type, const GLvoid* pixels))                      \
    X(void, TexParameteri, (GLenum target, GLenum name, GLint value))                                          \
    X(void, TexParameterf, (GLenum target, GLenum name, GLfloat value))                                        \
    /* GLU */                                                                                                  \
    X(void, uPerspective, (GLdouble fovy, GLdouble aspect, GLdouble near_val, GLdouble far_val))               \
    X(void, uLookAt, (GLdouble eye_x, GLdouble eye_y, GLdouble eye_z, GLdouble centre_x, GLdouble centre_y,    \
                      GLdouble centre_z, GLdouble up_x, GLdouble up_y, GLdouble up_z))                         \
    X(void, uOrtho2D, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top))                          \
    X(GLint, uBuild2DMipmaps, (GLenum target, GLint internal_format, GLsizei width, GLsizei height,            \
                               GLenum format, GLenum type, const void* data))

#ifdef __cplusplus
extern "C" {
#endif

// X(void, Enable, (GLenum cap)) becomes void qgl_Enable(GLenum cap); here. The parameters travel
// as one macro argument because their own parentheses shield the commas, and are then pasted in
// unchanged as the parameter list. That is why a function without parameters is listed with
// (void): in C, empty parentheses would declare one with unchecked arguments.
#define QGL_DECLARE(ret, name, params) ret qgl_##name params;
// Expanded inside extern "C", so the names link unmangled from C and C++ alike, and no two entries
// may share a name, as C linkage has no overloads. Natively, dispatch.cpp takes the address of
// each listed function for its layer table, so an entry without a definition fails at link time
// even if the program never calls it.
QGL_FUNCTIONS(QGL_DECLARE)
#undef QGL_DECLARE

// Natively every call goes through a table: the system's OpenGL (a GPU, or the
// reference the layer is checked against) or the layer (see gl/renderer.h).
#ifndef __EMSCRIPTEN__
struct QglTable {
// Turns an entry into a pointer member, such as void(*Enable) (GLenum cap);. The parentheses round
// *name are needed: without them the line would declare a member function returning a pointer in
// C++, and would not compile in C. The member has the bare name, with no gl or qgl_ prefix, which
// is what QGL(name) in gl.h selects.
#define QGL_POINTER(ret, name, params) ret(*name) params;
    // The members stand in list order, and dispatch.cpp fills its tables by position from the same
    // list, so entries can be moved freely as long as both sides expand it. A member added by hand
    // would shift the later initialisers by one: a type mismatch where signatures differ, but a
    // silent swap where they agree, as with Enable and Disable.
    QGL_FUNCTIONS(QGL_POINTER)
#undef QGL_POINTER
};
// The one table that native calls go through. It starts with the system's addresses, and
// use_system, use_shaders and use_cpu overwrite it whole, so the next gl call already lands in the
// new place. Only the addresses change: GL state set through one side is not carried to the other.
// The copy is not atomic, so switch while no other thread is making GL calls. using_cpu tells the
// layer from the system by the Enable pointer alone, which relies on the members being replaced
// together.
extern struct QglTable qgl_table;
#endif

// The layer's own: counts since the last qgl_reset_counts(), for tests and the benchmark.
struct QglCounts {
    // Follows changes of state more than the number of glBegin calls: primitives that follow each
    // other under the same DrawState can share a batch, while a change of texture or blending
    // between them starts another. For the CPU backend, quads, points and lines also form runs
    // apart from triangles, so the two backends can give different numbers for the same picture.
    unsigned long draws;         // batches drawn (shader draw calls, or CPU flushes' commands)
    // An unsigned long has 32 bits in a 32-bit web build and on Windows, where it wraps to 0 after
    // 4294967295; reset between measurements instead of letting a long run add up.
    unsigned long vertices;      // vertices drawn
    // Since a repeated name is not printed again, a test should read this field and not look for
    // output on stderr.
    unsigned long unsupported;   // calls, modes or names the layer does not support (each reported once on stderr)
};
// Returns a copy, so a result kept from before some drawing can be compared with a later one.
// Primitives are collected first and drawn at a flush, so call glFinish before reading, or those
// still waiting are missing from the batches drawn.
struct QglCounts qgl_counts(void);
// Starts a new measurement. Finish earlier drawing first, or batches still waiting are drawn after
// the reset and counted with the new ones: glFinish, reset, draw, glFinish, then qgl_counts.
void qgl_reset_counts(void);

#ifdef __cplusplus
}
#endif
