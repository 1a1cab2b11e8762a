// font.cpp: the caption table: upload of the pre-drawn pictures, lookup by key, drawing.
#include "render/font.h"

#include "render/captions.h"
#include "render/content_check.h"
#include "render/view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>

FontTexture font_textures[CAPTION_COUNT + 1];
int font_inc = 0;

void font_texture(const unsigned char* pixels, unsigned int width, unsigned int height)
{
    GLuint name;
    glEnable(GL_TEXTURE_2D);
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Rescaled to power-of-two sides, so texture coordinates 0..1 still span the picture.
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    font_textures[font_inc].id = name;
    font_textures[font_inc].width = width;
    font_textures[font_inc].height = height;
    font_inc++;
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

void font_init()
{
    font_inc = 0;   // a second upload (into a new context) fills the table afresh
    for (int i = 0; i < CAPTION_COUNT; i++) {
        const unsigned char* record = caption_pictures[i];
        font_texture(record + 12, content_word(record), content_word(record + 4));
    }
}

void font_free()
{
}

int fonttext(const char* key)
{
    for (int i = 0; i < CAPTION_COUNT; i++)
        if (std::strcmp(key, caption_texts[i].key) == 0) return i;
    return CAPTION_COUNT;   // the entry never filled: draws nothing
}

// Lower-left corner at the local origin, one unit per picture pixel; t = 0 (the
// picture's top row) at the top, so the picture stands upright.
static void caption_quad(const FontTexture& e)
{
    float w = (float)e.width, h = (float)e.height;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2f(0, 0);
    glTexCoord2f(0, 0);
    glVertex2f(0, h);
    glTexCoord2f(1, 0);
    glVertex2f(w, h);
    glTexCoord2f(1, 1);
    glVertex2f(w, 0);
    glEnd();
}

void font_write(float x, float y, const char* key)
{
    glPushMatrix();
    int i = fonttext(key);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    perspective2D(1024, 768);
    glTranslatef(1024 * x + 512, 768 * y + 384, 0);
    glBindTexture(GL_TEXTURE_2D, font_textures[i].id);
    // With destination alpha 1 the first pass scales the background by 1 - a and the
    // second adds picture × colour: a cross-fade from background to picture.
    glBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    caption_quad(font_textures[i]);
    glBlendFunc(GL_ONE, GL_ONE);
    caption_quad(font_textures[i]);
    perspective3D();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glPopMatrix();
}

void font_write3d(const char* key)
{
    glPushMatrix();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    int i = fonttext(key);
    glBindTexture(GL_TEXTURE_2D, font_textures[i].id);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // Twice: the greetings are meant to show at double strength.
    caption_quad(font_textures[i]);
    caption_quad(font_textures[i]);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glPopMatrix();
}
