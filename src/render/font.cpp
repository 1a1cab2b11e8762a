// font.cpp: caption table (pictures arrive with the caption content).
#include "render/font.h"

FontTexture font_textures[24];
int font_inc = 0;

void font_texture(const unsigned char*, unsigned int, unsigned int) {}
void font_init() {}
void font_free() {}
int fonttext(const char*) { return 23; }
void font_write(float, float, const char*) {}
void font_write3d(const char*) {}
