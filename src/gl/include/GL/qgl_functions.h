// qgl_functions.h: the layer's functions, one for each OpenGL 1.1 and GLU call the
// demo makes (plus a few its tests use). Uses only the GL type names, so both our
// <GL/gl.h> and the layer's own sources (which see the real GLES2 or desktop GL
// header) declare the same functions from this one list.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Switches and queries.
void qgl_Enable(GLenum cap);
void qgl_Disable(GLenum cap);
GLboolean qgl_IsEnabled(GLenum cap);
void qgl_EnableClientState(GLenum array);
void qgl_DisableClientState(GLenum array);
void qgl_GetBooleanv(GLenum name, GLboolean* out);
void qgl_GetIntegerv(GLenum name, GLint* out);
void qgl_GetFloatv(GLenum name, GLfloat* out);
GLenum qgl_GetError(void);
const GLubyte* qgl_GetString(GLenum name);
void qgl_Hint(GLenum target, GLenum mode);
void qgl_ShadeModel(GLenum mode);
void qgl_TexEnvi(GLenum target, GLenum name, GLint value);

// Fragment operations, the frame buffer.
void qgl_BlendFunc(GLenum src, GLenum dst);
void qgl_DepthMask(GLboolean flag);
void qgl_DepthFunc(GLenum func);
void qgl_ClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a);
void qgl_Clear(GLbitfield mask);
void qgl_Viewport(GLint x, GLint y, GLsizei width, GLsizei height);
void qgl_Scissor(GLint x, GLint y, GLsizei width, GLsizei height);
void qgl_LineWidth(GLfloat width);
void qgl_PointSize(GLfloat size);
void qgl_Finish(void);
void qgl_Flush(void);
void qgl_PixelStorei(GLenum name, GLint value);
void qgl_ReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels);

// Matrices.
void qgl_MatrixMode(GLenum mode);
void qgl_LoadIdentity(void);
void qgl_PushMatrix(void);
void qgl_PopMatrix(void);
void qgl_LoadMatrixf(const GLfloat* m);
void qgl_MultMatrixf(const GLfloat* m);
void qgl_Translatef(GLfloat x, GLfloat y, GLfloat z);
void qgl_Rotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void qgl_Scalef(GLfloat x, GLfloat y, GLfloat z);
void qgl_Ortho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val, GLdouble far_val);
void qgl_Frustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val, GLdouble far_val);

// Immediate mode.
void qgl_Begin(GLenum mode);
void qgl_End(void);
void qgl_Vertex2i(GLint x, GLint y);
void qgl_Vertex2f(GLfloat x, GLfloat y);
void qgl_Vertex2fv(const GLfloat* v);
void qgl_Vertex3f(GLfloat x, GLfloat y, GLfloat z);
void qgl_Vertex3fv(const GLfloat* v);
void qgl_Color3f(GLfloat r, GLfloat g, GLfloat b);
void qgl_Color3fv(const GLfloat* v);
void qgl_Color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void qgl_Color4fv(const GLfloat* v);
void qgl_Color3ub(GLubyte r, GLubyte g, GLubyte b);
void qgl_Color4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a);
void qgl_TexCoord2f(GLfloat s, GLfloat t);
void qgl_TexCoord2fv(const GLfloat* v);
void qgl_TexCoord4fv(const GLfloat* v);

// Client arrays.
void qgl_VertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer);
void qgl_ColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer);
void qgl_TexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer);
void qgl_DrawArrays(GLenum mode, GLint first, GLsizei count);
void qgl_DrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices);

// Textures.
void qgl_GenTextures(GLsizei n, GLuint* names);
void qgl_DeleteTextures(GLsizei n, const GLuint* names);
void qgl_BindTexture(GLenum target, GLuint name);
GLboolean qgl_IsTexture(GLuint name);
void qgl_TexImage2D(GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height, GLint border,
                    GLenum format, GLenum type, const GLvoid* pixels);
void qgl_TexParameteri(GLenum target, GLenum name, GLint value);
void qgl_TexParameterf(GLenum target, GLenum name, GLfloat value);

// GLU.
void qglu_Perspective(GLdouble fovy, GLdouble aspect, GLdouble near_val, GLdouble far_val);
void qglu_LookAt(GLdouble eye_x, GLdouble eye_y, GLdouble eye_z, GLdouble centre_x, GLdouble centre_y,
                 GLdouble centre_z, GLdouble up_x, GLdouble up_y, GLdouble up_z);
void qglu_Ortho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top);
GLint qglu_Build2DMipmaps(GLenum target, GLint internal_format, GLsizei width, GLsizei height, GLenum format,
                          GLenum type, const void* data);

// The layer's own: counts since the last qgl_reset_counts(), for tests and the benchmark.
struct QglCounts {
    unsigned long draws;         // draw calls made to WebGL
    unsigned long vertices;      // vertices sent to WebGL
    unsigned long unsupported;   // calls, modes or names the layer does not support (each reported once on stderr)
};
struct QglCounts qgl_counts(void);
void qgl_reset_counts(void);

#ifdef __cplusplus
}
#endif
