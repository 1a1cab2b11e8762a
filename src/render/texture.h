// texture.h: RGBA pictures uploaded once as OpenGL textures, and the shared textures.
//
// Pixels are 32-bit words, little-endian RGBA (red in the lowest byte); the first
// row in memory is texture coordinate t = 0.
#pragma once

#include <cstdint>

class Texture {
public:
    int width;
    int height;
    unsigned int id;          // OpenGL texture name, set by upload()
    std::uint32_t* data;      // width × height pixels, owned

    Texture(int width, int height, const std::uint32_t* pixels);   // copies the pixels
    Texture(int width, int height);                          // opaque black
    ~Texture();                                              // frees pixels, not the GL texture
    void upload();                                           // leaves GL_TEXTURE_2D on and this bound
};

extern Texture* kasvot;               // 128×128 face with hair (humans scene)
extern Texture* kasvot2;              // 128×128 bald infant face (humans scene)
extern Texture* pallura;              // 128×128 disc r≤25 plus ring 53..62, black on transparent
extern Texture* pallura2;             // 128×128 the ring alone
extern Texture* palluraboth;          // 256×128 pallura on the left half, pallura2 on the right
extern Texture* render512_0;          // 512×512 opaque black, unused
extern Texture* render512_1;
extern Texture* render512_2;
extern Texture* planeetantekstuuri;

extern const unsigned char vauvadata[8192];    // packed 4-bit face picture, top row first
extern const unsigned char vauvadata2[8192];   // packed 4-bit infant picture, top row first

void unpack(const unsigned char* packed, std::uint32_t* pixels);   // 8192 bytes -> 16384 pixels
void textures_init();
void textures_free();
