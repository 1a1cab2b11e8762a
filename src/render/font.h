// font.h: the pre-drawn caption pictures, looked up by key text.
//
// Entries 0 .. CAPTION_COUNT − 1 are uploaded at start-up; entry CAPTION_COUNT is
// never filled, so a key that matches nothing draws a zero-sized quad.
#pragma once

#include "render/captions.h"

struct FontTexture {
    unsigned int id;       // OpenGL texture name, 0 while unset
    unsigned int width;    // picture width in pixels
    unsigned int height;   // picture height in pixels
};

extern FontTexture font_textures[CAPTION_COUNT + 1];   // the caption table
extern int font_inc;                    // entries filled so far

// The picture records in index order (data/caption_pictures.cpp): width, height and
// bytes per pixel (3) as little-endian 32-bit words, RGB rows top first, a zero byte.
extern const unsigned char* const caption_pictures[CAPTION_COUNT];

void font_texture(const unsigned char* pixels, unsigned int width, unsigned int height);
void font_init();                       // uploads the pictures in index order
void font_free();                       // nothing: the textures live until exit
int fonttext(const char* key);          // caption index for a key, CAPTION_COUNT when none matches
void font_write(float x, float y, const char* key);   // screen-space, offsets from centre in screen fractions
void font_write3d(const char* key);     // in the current 3D frame, one unit per picture pixel
