// gl_snapshot.h: the OpenGL state a scene may leave behind, read back in one piece.
#pragma once

#include <GL/gl.h>

#include <cstring>
#include <vector>

struct GlSnapshot {
    GLboolean blend, depthTest, texture2d;
    GLint blendSrc, blendDst, depthMask, boundTexture;
    GLfloat lineWidth;
    GLfloat colour[4];
    GLfloat modelview[16];

    static GlSnapshot read()
    {
        GlSnapshot s;
        std::memset(&s, 0, sizeof s);
        s.blend = glIsEnabled(GL_BLEND);
        s.depthTest = glIsEnabled(GL_DEPTH_TEST);
        s.texture2d = glIsEnabled(GL_TEXTURE_2D);
        glGetIntegerv(GL_BLEND_SRC, &s.blendSrc);
        glGetIntegerv(GL_BLEND_DST, &s.blendDst);
        glGetIntegerv(GL_DEPTH_WRITEMASK, &s.depthMask);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.boundTexture);
        glGetFloatv(GL_LINE_WIDTH, &s.lineWidth);
        glGetFloatv(GL_CURRENT_COLOR, s.colour);
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
        return s;
    }

    // Everything but the modelview matrix, which every scene frame loads afresh.
    bool sameApartFromModelview(const GlSnapshot& o) const
    {
        return blend == o.blend && depthTest == o.depthTest && texture2d == o.texture2d &&
               blendSrc == o.blendSrc && blendDst == o.blendDst && depthMask == o.depthMask &&
               boundTexture == o.boundTexture && lineWidth == o.lineWidth &&
               std::memcmp(colour, o.colour, sizeof colour) == 0;
    }
};

// A state unlike anything the scenes leave, so that every change shows.
inline void gl_odd_state(GLuint texture)
{
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glLineWidth(3);
    glColor4f(0.25f, 0.5f, 0.75f, 0.125f);
}

// Clears colour and depth (depth writes on, so the clear reaches the depth buffer).
inline void gl_clear_to(float r, float g, float b)
{
    glDepthMask(GL_TRUE);
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// How many pixels of an RGB buffer satisfy a predicate on (r, g, b).
template <class Pred>
int count_pixels(const std::vector<unsigned char>& rgb, Pred pred)
{
    int n = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (pred(rgb[i], rgb[i + 1], rgb[i + 2])) n++;
    return n;
}
