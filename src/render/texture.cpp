// texture.cpp: the Texture class, the shared sprite and face textures, 4-bit unpacking.
#include "render/texture.h"

#include "platform.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>
#include <future>
#include <thread>

Texture* kasvot = nullptr;
Texture* kasvot2 = nullptr;
Texture* pallura = nullptr;
Texture* pallura2 = nullptr;
Texture* palluraboth = nullptr;
Texture* render512_0 = nullptr;
Texture* render512_1 = nullptr;
Texture* render512_2 = nullptr;
Texture* planeetantekstuuri = nullptr;

static const std::uint32_t OPAQUE_BLACK = 0xFF000000u;
static const std::uint32_t TRANSPARENT = 0x00000000u;

Texture::Texture(int w, int h, const std::uint32_t* pixels) : width(w), height(h), id(0)
{
    data = new std::uint32_t[(size_t)w * h];
    std::memcpy(data, pixels, sizeof(std::uint32_t) * (size_t)w * h);
}

Texture::Texture(int w, int h) : width(w), height(h), id(0)
{
    data = new std::uint32_t[(size_t)w * h];
    for (size_t i = 0; i < (size_t)w * h; i++) data[i] = OPAQUE_BLACK;
}

Texture::~Texture()
{
    delete[] data;
}

void Texture::upload()
{
    glEnable(GL_TEXTURE_2D);
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    bool square_pot = width == height && (width == 512 || width == 256 || width == 128 || width == 64);
    if (!square_pot) {
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (float)GL_REPEAT);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (float)GL_REPEAT);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (float)GL_LINEAR);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, (float)GL_LINEAR_MIPMAP_LINEAR);
    }
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, width, height, GL_RGBA, GL_UNSIGNED_BYTE, data);
}

// Inverted grey level n (0 white .. 15 near-black), opaque.
static std::uint32_t grey(unsigned int n)
{
    std::uint32_t g = 255 - 16 * n;
    return 0xFF000000u | (g << 16) | (g << 8) | g;
}

void unpack(const unsigned char* packed, std::uint32_t* pixels)
{
    for (int i = 0; i < 8192; i++) {
        unsigned char b = packed[i];
        pixels[2 * i] = grey(b >> 4);
        pixels[2 * i + 1] = grey(b & 15);
    }
}

void textures_init()
{
    std::uint32_t* disc = new std::uint32_t[128 * 128];
    std::uint32_t* ring = new std::uint32_t[128 * 128];
    std::uint32_t* picture = new std::uint32_t[128 * 128];

    for (int j = -64; j < 64; j++)
        for (int k = -64; k < 64; k++) {
            int i = (j + 64) * 128 + (k + 64);
            float d = (float)std::sqrt((double)(k * k + j * j));
            disc[i] = TRANSPARENT;
            ring[i] = TRANSPARENT;
            if (d <= 25)
                disc[i] = OPAQUE_BLACK;
            else if (d >= 53 && d <= 62)
                disc[i] = ring[i] = OPAQUE_BLACK;
        }

    // The four 512x512 textures are plain opaque black: 8 MiB of fresh memory to
    // write, which takes about as long as uploading them. A helper thread writes
    // them, in upload order, while the small pictures are made and uploaded here.
    Texture** blank[4] = {&render512_0, &render512_1, &render512_2, &planeetantekstuuri};
    std::promise<Texture*> made[4];
    std::future<Texture*> ready[4];
    for (int i = 0; i < 4; i++) ready[i] = made[i].get_future();
    auto make_blanks = [&made] {
        for (std::promise<Texture*>& m : made) m.set_value(new Texture(512, 512));
    };
    std::thread maker;
    if (HELPER_THREADS)
        maker = std::thread(make_blanks);
    else
        make_blanks();

    unpack(vauvadata, picture);
    kasvot = new Texture(128, 128, picture);
    kasvot->upload();
    unpack(vauvadata2, picture);
    kasvot2 = new Texture(128, 128, picture);
    kasvot2->upload();
    pallura = new Texture(128, 128, disc);
    pallura->upload();
    pallura2 = new Texture(128, 128, ring);
    pallura2->upload();
    // Side by side, so sprites that alternate between the two need no texture switch,
    // each a state change and a new draw inside the driver. Sampled as the single
    // textures are (linear, no mipmaps): the halves' borders are transparent, so
    // filtering across the seam reads what wrapping round one picture would.
    std::uint32_t* both = new std::uint32_t[256 * 128];
    for (int row = 0; row < 128; row++) {
        std::memcpy(&both[row * 256], &disc[row * 128], 128 * sizeof(std::uint32_t));
        std::memcpy(&both[row * 256 + 128], &ring[row * 128], 128 * sizeof(std::uint32_t));
    }
    palluraboth = new Texture(256, 128, both);
    palluraboth->upload();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    delete[] both;
    for (int i = 0; i < 4; i++) {
        *blank[i] = ready[i].get();
        (*blank[i])->upload();
    }
    if (maker.joinable()) maker.join();

    delete[] disc;
    delete[] ring;
    delete[] picture;
}

void textures_free()
{
    delete pallura;
    pallura = nullptr;
    delete pallura2;
    pallura2 = nullptr;
    delete palluraboth;
    palluraboth = nullptr;
}
