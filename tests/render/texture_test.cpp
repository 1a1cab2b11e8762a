// texture_test.cpp: the sprite shapes, 4-bit unpacking and both upload paths.
#include "support/gl_context.h"
#include "render/texture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

const std::uint32_t OPAQUE = 0xFF000000u;
const std::uint32_t CLEAR = 0;

void shared_textures()
{
    gl_context();
    if (!pallura) textures_init();
}

std::uint32_t pixel(const Texture* t, int x, int y)
{
    return t->data[y * t->width + x];
}

// Level 0 of the bound texture as RGBA bytes.
std::vector<unsigned char> level0(int& w, int& h)
{
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    std::vector<unsigned char> rgba((size_t)w * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

GLint parameter(GLenum name)
{
    GLint v;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &v);
    return v;
}

}  // namespace

TEST(Texture, DiscAndRingBoundaries)
{
    shared_textures();
    struct Case {
        int x, y;
        std::uint32_t disc, ring;
    } cases[] = {
        {64, 64, OPAQUE, CLEAR},             // centre
        {64 + 25, 64, OPAQUE, CLEAR},        // disc edge
        {64 + 26, 64, CLEAR, CLEAR},
        {64, 64 - 25, OPAQUE, CLEAR},
        {64 + 52, 64, CLEAR, CLEAR},
        {64 + 53, 64, OPAQUE, OPAQUE},       // ring inner edge
        {64 - 62, 64, OPAQUE, OPAQUE},       // ring outer edge
        {64 - 63, 64, CLEAR, CLEAR},
        {64 + 37, 64 + 37, CLEAR, CLEAR},    // 2738 < 53²
        {64 + 38, 64 + 38, OPAQUE, OPAQUE},  // 2888
        {0, 0, CLEAR, CLEAR},
        {127, 0, CLEAR, CLEAR},
        {0, 127, CLEAR, CLEAR},
        {127, 127, CLEAR, CLEAR},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pixel(pallura, c.x, c.y), c.disc) << c.x << "," << c.y;
        EXPECT_EQ(pixel(pallura2, c.x, c.y), c.ring) << c.x << "," << c.y;
    }
    // Everywhere: the float distance test agrees with the integer one.
    int disc = 0, ring = 0;
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) {
            int d2 = (x - 64) * (x - 64) + (y - 64) * (y - 64);
            bool in_ring = d2 >= 2809 && d2 <= 3844;
            ASSERT_EQ(pixel(pallura, x, y), d2 <= 625 || in_ring ? OPAQUE : CLEAR) << x << "," << y;
            ASSERT_EQ(pixel(pallura2, x, y), in_ring ? OPAQUE : CLEAR) << x << "," << y;
            disc += d2 <= 625;
            ring += in_ring;
        }
    EXPECT_EQ(disc, 1961);   // lattice points within radius 25
    EXPECT_EQ(ring, 3264);   // lattice points from radius 53 to 62
}

TEST(Texture, UnpackExpandsNibblesHighFirst)
{
    std::vector<unsigned char> packed(8192, 0);
    packed[0] = 0x0F;
    packed[8191] = 0xA3;
    std::vector<std::uint32_t> px(16384, 1);
    unpack(packed.data(), px.data());
    EXPECT_EQ(px[0], 0xFFFFFFFFu);       // 0: white
    EXPECT_EQ(px[1], 0xFF0F0F0Fu);       // 15: near-black 15
    EXPECT_EQ(px[2], 0xFFFFFFFFu);
    EXPECT_EQ(px[16382], 0xFF5F5F5Fu);   // 10: 255 - 160
    EXPECT_EQ(px[16383], 0xFFCFCFCFu);   // 3: 255 - 48
}

TEST(Texture, SharedTexturesInUploadOrder)
{
    shared_textures();
    std::vector<std::uint32_t> face(16384);
    unpack(vauvadata, face.data());
    EXPECT_EQ(std::vector<std::uint32_t>(kasvot->data, kasvot->data + 16384), face);
    unpack(vauvadata2, face.data());
    EXPECT_EQ(std::vector<std::uint32_t>(kasvot2->data, kasvot2->data + 16384), face);

    Texture* order[] = {kasvot, kasvot2, pallura, pallura2, render512_0, render512_1, render512_2,
                        planeetantekstuuri};
    for (int i = 1; i < 8; i++) EXPECT_LT(order[i - 1]->id, order[i]->id) << i;
    for (int i = 4; i < 8; i++) {
        EXPECT_EQ(order[i]->width, 512);
        EXPECT_EQ(order[i]->data[0], OPAQUE);
        EXPECT_EQ(order[i]->data[512 * 512 - 1], OPAQUE);
    }
    // The last upload leaves texturing on and its texture bound.
    GLint bound;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ((GLuint)bound, planeetantekstuuri->id);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

// The sprite pair side by side, sampled like the single pictures (no mipmaps), so a
// sprite cut from either half looks as it does from its own texture.
TEST(Texture, SpritePairHoldsDiscThenRingUnmipmapped)
{
    shared_textures();
    ASSERT_EQ(palluraboth->width, 256);
    ASSERT_EQ(palluraboth->height, 128);
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) {
            ASSERT_EQ(pixel(palluraboth, x, y), pixel(pallura, x, y)) << x << "," << y;
            ASSERT_EQ(pixel(palluraboth, 128 + x, y), pixel(pallura2, x, y)) << x << "," << y;
        }
    glBindTexture(GL_TEXTURE_2D, palluraboth->id);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
}

TEST(Texture, SquarePictureKeepsLinearFilteringAndItsBytes)
{
    gl_context();
    std::vector<std::uint32_t> px(64 * 64, 0xFF000000u);
    px[0] = 0xFF3020A0u;   // red A0, green 20, blue 30, alpha FF
    Texture t(64, 64, px.data());
    px[0] = 0;              // the texture holds its own copy
    t.upload();
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    int w, h;
    auto rgba = level0(w, h);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 64);
    EXPECT_EQ(rgba[0], 0xA0);
    EXPECT_EQ(rgba[1], 0x20);
    EXPECT_EQ(rgba[2], 0x30);
    EXPECT_EQ(rgba[3], 0xFF);
    EXPECT_EQ(rgba[4 * 4095 + 3], 0xFF);
}

TEST(Texture, OtherSizesTakeTheRepeatingMipmappedPath)
{
    gl_context();
    Texture t(100, 50);
    for (int i = 0; i < 100 * 50; i++) t.data[i] = 0xFF4080C0u;
    t.upload();
    GLint bound;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ((GLuint)bound, t.id);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    // Rescaled to power-of-two sides, the colour kept.
    int w, h;
    auto rgba = level0(w, h);
    EXPECT_EQ(w & (w - 1), 0) << w;
    EXPECT_EQ(h & (h - 1), 0) << h;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        ASSERT_EQ(rgba[i], 0xC0);
        ASSERT_EQ(rgba[i + 1], 0x80);
        ASSERT_EQ(rgba[i + 2], 0x40);
        ASSERT_EQ(rgba[i + 3], 0xFF);
    }
    GLint levels_w;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levels_w);
    EXPECT_EQ(levels_w, w / 2);   // the mipmap chain exists
}

// The packed pictures are faces: light on near-black, the first with dark hair on the
// crown where the second is bald and lit.
TEST(Texture, FacePicturesAreLightFacesOnNearBlack)
{
    const unsigned char* pictures[2] = {vauvadata, vauvadata2};
    int nibble[2][16384];
    for (int k = 0; k < 2; k++) {
        int levels[16] = {};
        for (int i = 0; i < 8192; i++) {
            nibble[k][2 * i] = pictures[k][i] >> 4;
            nibble[k][2 * i + 1] = pictures[k][i] & 15;
        }
        for (int n : nibble[k]) levels[n]++;
        for (int l = 0; l < 16; l++) EXPECT_GT(levels[l], 0) << "picture " << k << " level " << l;
        for (int corner : {0, 127, 127 * 128, 128 * 128 - 1}) EXPECT_EQ(nibble[k][corner], 15) << k;
        EXPECT_LE(nibble[k][64 * 128 + 64], 2) << "face lit in the middle of picture " << k;
    }
    const int crown = 24 * 128 + 64;
    EXPECT_GE(nibble[0][crown], 6);   // hair
    EXPECT_LE(nibble[1][crown], 2);   // bald head
}
