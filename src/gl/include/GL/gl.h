// gl.h: the OpenGL 1.1 subset the program calls, through our layer (src/gl).
// Every function is a macro: natively onto the dispatch table (the system's
// OpenGL or the layer, chosen at run time by gl/renderer.h), in the web build
// straight onto the layer's qgl_ function. Natively the system header comes first,
// so its types, enums and every function the list leaves out stay the system's.
// Sources that include <GL/gl.h> with src/gl/include first on their path get this.
#ifndef QGL_GL_H
#define QGL_GL_H
#define QGL_LAYER 1   // the layer's header, not a system one

#ifdef __EMSCRIPTEN__
#define __gl_h_
#define __GL_H__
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
#define QGL(name) qgl_##name
#else
#include_next <GL/gl.h>
#define QGL(name) qgl_table.name
#endif

#include <GL/qgl_functions.h>

#define glEnable QGL(Enable)
#define glDisable QGL(Disable)
#define glIsEnabled QGL(IsEnabled)
#define glEnableClientState QGL(EnableClientState)
#define glDisableClientState QGL(DisableClientState)
#define glGetBooleanv QGL(GetBooleanv)
#define glGetIntegerv QGL(GetIntegerv)
#define glGetFloatv QGL(GetFloatv)
#define glGetError QGL(GetError)
#define glGetString QGL(GetString)
#define glHint QGL(Hint)
#define glShadeModel QGL(ShadeModel)
#define glTexEnvi QGL(TexEnvi)
#define glPushAttrib QGL(PushAttrib)
#define glPopAttrib QGL(PopAttrib)
#define glPushClientAttrib QGL(PushClientAttrib)
#define glPopClientAttrib QGL(PopClientAttrib)
#define glBlendFunc QGL(BlendFunc)
#define glDepthMask QGL(DepthMask)
#define glDepthFunc QGL(DepthFunc)
#define glClearColor QGL(ClearColor)
#define glClear QGL(Clear)
#define glViewport QGL(Viewport)
#define glScissor QGL(Scissor)
#define glLineWidth QGL(LineWidth)
#define glPointSize QGL(PointSize)
#define glFinish QGL(Finish)
#define glFlush QGL(Flush)
#define glPixelStorei QGL(PixelStorei)
#define glReadBuffer QGL(ReadBuffer)
#define glReadPixels QGL(ReadPixels)
#define glRasterPos2i QGL(RasterPos2i)
#define glBitmap QGL(Bitmap)
#define glMatrixMode QGL(MatrixMode)
#define glLoadIdentity QGL(LoadIdentity)
#define glPushMatrix QGL(PushMatrix)
#define glPopMatrix QGL(PopMatrix)
#define glLoadMatrixf QGL(LoadMatrixf)
#define glMultMatrixf QGL(MultMatrixf)
#define glTranslatef QGL(Translatef)
#define glRotatef QGL(Rotatef)
#define glScalef QGL(Scalef)
#define glOrtho QGL(Ortho)
#define glFrustum QGL(Frustum)
#define glBegin QGL(Begin)
#define glEnd QGL(End)
#define glVertex2i QGL(Vertex2i)
#define glVertex2f QGL(Vertex2f)
#define glVertex2fv QGL(Vertex2fv)
#define glVertex3f QGL(Vertex3f)
#define glVertex3fv QGL(Vertex3fv)
#define glColor3f QGL(Color3f)
#define glColor3fv QGL(Color3fv)
#define glColor4f QGL(Color4f)
#define glColor4fv QGL(Color4fv)
#define glColor3ub QGL(Color3ub)
#define glColor4ub QGL(Color4ub)
#define glTexCoord2f QGL(TexCoord2f)
#define glTexCoord2fv QGL(TexCoord2fv)
#define glTexCoord4fv QGL(TexCoord4fv)
#define glRecti QGL(Recti)
#define glVertexPointer QGL(VertexPointer)
#define glColorPointer QGL(ColorPointer)
#define glTexCoordPointer QGL(TexCoordPointer)
#define glDrawArrays QGL(DrawArrays)
#define glDrawElements QGL(DrawElements)
#define glGenTextures QGL(GenTextures)
#define glDeleteTextures QGL(DeleteTextures)
#define glBindTexture QGL(BindTexture)
#define glIsTexture QGL(IsTexture)
#define glTexImage2D QGL(TexImage2D)
#define glTexParameteri QGL(TexParameteri)
#define glTexParameterf QGL(TexParameterf)

#endif
