// gl.h: the OpenGL 1.1 subset the demo calls, for the web build. Types and
// enum values are OpenGL's own; every function is a macro onto the layer's qgl_
// function of the same name (src/web/gl), which draws with WebGL. Sources that
// include <GL/gl.h> with src/web/gl/include first on their path get this file.
#ifndef __gl_h_
#define __gl_h_
#define __GL_H__
#define QGL_LAYER 1   // the web layer's header, not a system one

typedef unsigned int GLenum;
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef void GLvoid;
typedef signed char GLbyte;
typedef short GLshort;
typedef int GLint;
typedef unsigned char GLubyte;
typedef unsigned short GLushort;
typedef unsigned int GLuint;
typedef int GLsizei;
typedef float GLfloat;
typedef float GLclampf;
typedef double GLdouble;
typedef double GLclampd;

#include <GL/qgl_enums.h>
#include <GL/qgl_functions.h>

#define glEnable qgl_Enable
#define glDisable qgl_Disable
#define glIsEnabled qgl_IsEnabled
#define glEnableClientState qgl_EnableClientState
#define glDisableClientState qgl_DisableClientState
#define glGetBooleanv qgl_GetBooleanv
#define glGetIntegerv qgl_GetIntegerv
#define glGetFloatv qgl_GetFloatv
#define glGetError qgl_GetError
#define glGetString qgl_GetString
#define glHint qgl_Hint
#define glShadeModel qgl_ShadeModel
#define glTexEnvi qgl_TexEnvi
#define glBlendFunc qgl_BlendFunc
#define glDepthMask qgl_DepthMask
#define glDepthFunc qgl_DepthFunc
#define glClearColor qgl_ClearColor
#define glClear qgl_Clear
#define glViewport qgl_Viewport
#define glScissor qgl_Scissor
#define glLineWidth qgl_LineWidth
#define glPointSize qgl_PointSize
#define glFinish qgl_Finish
#define glFlush qgl_Flush
#define glPixelStorei qgl_PixelStorei
#define glReadPixels qgl_ReadPixels
#define glMatrixMode qgl_MatrixMode
#define glLoadIdentity qgl_LoadIdentity
#define glPushMatrix qgl_PushMatrix
#define glPopMatrix qgl_PopMatrix
#define glLoadMatrixf qgl_LoadMatrixf
#define glMultMatrixf qgl_MultMatrixf
#define glTranslatef qgl_Translatef
#define glRotatef qgl_Rotatef
#define glScalef qgl_Scalef
#define glOrtho qgl_Ortho
#define glFrustum qgl_Frustum
#define glBegin qgl_Begin
#define glEnd qgl_End
#define glVertex2i qgl_Vertex2i
#define glVertex2f qgl_Vertex2f
#define glVertex2fv qgl_Vertex2fv
#define glVertex3f qgl_Vertex3f
#define glVertex3fv qgl_Vertex3fv
#define glColor3f qgl_Color3f
#define glColor3fv qgl_Color3fv
#define glColor4f qgl_Color4f
#define glColor4fv qgl_Color4fv
#define glColor3ub qgl_Color3ub
#define glColor4ub qgl_Color4ub
#define glTexCoord2f qgl_TexCoord2f
#define glTexCoord2fv qgl_TexCoord2fv
#define glTexCoord4fv qgl_TexCoord4fv
#define glVertexPointer qgl_VertexPointer
#define glColorPointer qgl_ColorPointer
#define glTexCoordPointer qgl_TexCoordPointer
#define glDrawArrays qgl_DrawArrays
#define glDrawElements qgl_DrawElements
#define glGenTextures qgl_GenTextures
#define glDeleteTextures qgl_DeleteTextures
#define glBindTexture qgl_BindTexture
#define glIsTexture qgl_IsTexture
#define glTexImage2D qgl_TexImage2D
#define glTexParameteri qgl_TexParameteri
#define glTexParameterf qgl_TexParameterf

#endif
