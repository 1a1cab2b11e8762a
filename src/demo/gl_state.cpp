// gl_state.cpp: reading the scenes' OpenGL state and setting it again.
#include "demo/gl_state.h"

#include <GL/gl.h>

// Copies the OpenGL state that one frame leaves for the next into a plain value and sets it again
// from that value. Saving only queries the context and restoring only sets it, so both need a
// current context and must run outside glBegin/glEnd. Each field is handled once on either side.
static void set(GLenum cap, bool on)
{
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

// glIsEnabled reads client arrays like other capabilities, but switching them needs the separate
// client-state calls.
static void set_array(GLenum array, bool on)
{
    if (on)
        glEnableClientState(array);
    else
        glDisableClientState(array);
}

static int integer(GLenum name)
{
    // A rejected query writes nothing, so the result is then 0.
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

static float number(GLenum name)
{
    GLfloat v = 0;
    glGetFloatv(name, &v);
    return v;
}

GlState gl_state_save()
{
    // Starts uninitialised: a field added to GlState must be filled here and set in
    // gl_state_restore.
    GlState s;
    s.blend = glIsEnabled(GL_BLEND);
    s.depth_test = glIsEnabled(GL_DEPTH_TEST);
    s.texture_2d = glIsEnabled(GL_TEXTURE_2D);
    s.point_smooth = glIsEnabled(GL_POINT_SMOOTH);
    s.line_smooth = glIsEnabled(GL_LINE_SMOOTH);
    s.vertex_array = glIsEnabled(GL_VERTEX_ARRAY);
    s.color_array = glIsEnabled(GL_COLOR_ARRAY);
    s.texture_coord_array = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    s.depth_mask = mask;
    s.blend_src = integer(GL_BLEND_SRC);
    s.blend_dst = integer(GL_BLEND_DST);
    s.texture = integer(GL_TEXTURE_BINDING_2D);
    s.point_smooth_hint = integer(GL_POINT_SMOOTH_HINT);
    s.line_smooth_hint = integer(GL_LINE_SMOOTH_HINT);
    s.matrix_mode = integer(GL_MATRIX_MODE);
    s.line_width = number(GL_LINE_WIDTH);
    s.point_size = number(GL_POINT_SIZE);
    // Writes four floats, the whole of the array.
    glGetFloatv(GL_CURRENT_COLOR, s.colour);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, s.texture_coord);
    return s;
}

void gl_state_restore(const GlState& s)
{
    set(GL_BLEND, s.blend);
    set(GL_DEPTH_TEST, s.depth_test);
    set(GL_TEXTURE_2D, s.texture_2d);
    set(GL_POINT_SMOOTH, s.point_smooth);
    set(GL_LINE_SMOOTH, s.line_smooth);
    set_array(GL_VERTEX_ARRAY, s.vertex_array);
    set_array(GL_COLOR_ARRAY, s.color_array);
    set_array(GL_TEXTURE_COORD_ARRAY, s.texture_coord_array);
    glDepthMask(s.depth_mask ? GL_TRUE : GL_FALSE);
    glBlendFunc((GLenum)s.blend_src, (GLenum)s.blend_dst);
    // Only the name is kept, not the image, so the texture must still exist.
    glBindTexture(GL_TEXTURE_2D, (GLuint)s.texture);
    glHint(GL_POINT_SMOOTH_HINT, (GLenum)s.point_smooth_hint);
    glHint(GL_LINE_SMOOTH_HINT, (GLenum)s.line_smooth_hint);
    // Selects the current stack; the matrices themselves are not restored.
    glMatrixMode((GLenum)s.matrix_mode);
    glLineWidth(s.line_width);
    glPointSize(s.point_size);
    glColor4fv(s.colour);
    glTexCoord4fv(s.texture_coord);
}
