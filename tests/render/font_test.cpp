// font_test.cpp: caption records, lookup by key, upload, and drawing read back from the window.
#include "support/gl_context.h"
#include "render/captions.h"
#include "render/content_check.h"
#include "render/font.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A context with the captions uploaded, the window cleared to grey level `bg`.
void fresh_frame(float bg)
{
    gl_context();
    // The upload runs just while font_inc is 0, so tests in one process share the same textures
    // instead of uploading them again.
    if (font_inc == 0) font_init();
    glClearColor(bg, bg, bg, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Leaves an identity modelview matrix current, which lets a test translate straight after this
    // call. The projection is not touched here, so a test that changes it has to put it back.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

const char* greeting()
{
    return caption_texts[FIRST_GREETING].key;
}

// Window pixel (x, y), y counted from the bottom as OpenGL counts it.
const unsigned char* at(const std::vector<unsigned char>& rgb, int x, int y)
{
    // pixel_at counts rows from the top of the 480-row window, hence the flip: y = 0 reads row
    // 479, the bottom one.
    return pixel_at(rgb, x, 479 - y);
}

}  // namespace

// fonttext returns the caption's index, or CAPTION_COUNT when no key matches. Expecting i for key
// i also rules out duplicates, since two equal keys would give one index for both.
TEST(Font, KeysSelectTheirCaptionAndNothingElse)
{
    for (int i = 0; i < CAPTION_COUNT; i++) {
        EXPECT_EQ(fonttext(caption_texts[i].key), i) << caption_texts[i].key;
        EXPECT_LE(std::strlen(caption_texts[i].key), 15u) << "greeting slots hold 15 characters";
    }
    // The near misses are built from a real key, one character shorter and one longer, so a
    // comparison that stopped at the end of the shorter string would be caught.
    std::string first = caption_texts[0].key;
    struct Case {
        std::string key;
        int index;
    } cases[] = {
        {"\"Quenvale\"", 4},
        {"Quenvale", CAPTION_COUNT},                        // without its quotes
        {"", CAPTION_COUNT},
        {first.substr(0, first.size() - 1), CAPTION_COUNT}, // prefix
        {first + " ", CAPTION_COUNT},                       // trailing character
        {"\"quenvale\"", CAPTION_COUNT},                    // case matters
    };
    for (const Case& c : cases) EXPECT_EQ(fonttext(c.key.c_str()), c.index) << '"' << c.key << '"';
}

TEST(Font, RecordsHoldGreyPicturesInTheirRoles)
{
    // A record is three words (width, height, 3 bytes per pixel), then the pixels from byte 12,
    // then a zero byte. For a 304 × 50 caption the pixels take 304 × 50 × 3 = 45600 bytes, so the
    // terminator is px[45600].
    for (int i = 0; i < CAPTION_COUNT; i++) {
        const unsigned char* r = caption_pictures[i];
        unsigned int w = content_word(r), h = content_word(r + 4);
        // Fatal checks, because w and h bound the pixel reads below: a wrong size would send them
        // past the end of the record.
        ASSERT_EQ(w, CAPTION_SIZES[i].width) << i;
        ASSERT_EQ(h, CAPTION_SIZES[i].height) << i;
        ASSERT_EQ(content_word(r + 8), 3u) << i;
        const unsigned char* px = r + 12;
        EXPECT_EQ(px[w * h * 3], 0) << "terminator of " << i;
        // Both start at the opposite end of the range, so the first pixel replaces them whatever
        // its value.
        int lo = 255, hi = 0;
        for (unsigned int k = 0; k < w * h; k++) {
            ASSERT_TRUE(px[3 * k] == px[3 * k + 1] && px[3 * k] == px[3 * k + 2]) << i;
            lo = std::min(lo, (int)px[3 * k]);
            hi = std::max(hi, (int)px[3 * k]);
        }
        // Lettering reaches full ink; the field is the corner pixel.
        bool dark_on_light = i < FIRST_GREETING;
        // Both kinds of picture span 0 to 254, so lo and hi cannot tell them apart; the corner
        // pixel can, with 254 before FIRST_GREETING and 0 from there on.
        EXPECT_EQ(px[0], dark_on_light ? 254 : 0) << i;
        EXPECT_EQ(lo, 0) << i;
        EXPECT_EQ(hi, 254) << i;
    }
}

TEST(Font, InitFillsEveryEntryButTheLast)
{
    fresh_frame(1);
    EXPECT_EQ(font_inc, CAPTION_COUNT);
    for (int i = 0; i < CAPTION_COUNT; i++) {
        EXPECT_NE(font_textures[i].id, 0u) << i;
        EXPECT_TRUE(glIsTexture(font_textures[i].id)) << i;
        EXPECT_EQ(font_textures[i].width, CAPTION_SIZES[i].width) << i;
        EXPECT_EQ(font_textures[i].height, CAPTION_SIZES[i].height) << i;
        // Compares each id with the earlier ones, which covers every pair once.
        for (int j = 0; j < i; j++) EXPECT_NE(font_textures[i].id, font_textures[j].id);
    }
    // The array has one entry more than there are captions, at the index fonttext returns for an
    // unknown key. Its id and size must stay 0 for such a key to draw nothing.
    EXPECT_EQ(font_textures[CAPTION_COUNT].id, 0u);
    EXPECT_EQ(font_textures[CAPTION_COUNT].width, 0u);
    EXPECT_EQ(font_textures[CAPTION_COUNT].height, 0u);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

// The greeting's field is black: on white its rectangle shows as a dark box.
TEST(Font, WritePlacesTheLowerLeftCornerByScreenFractions)
{
    // The fractions count from the window's centre: the corner falls at ((x + 0.5) × 640, (y +
    // 0.5) × 480), so (0, 0) gives (320, 240) and (-0.5, -0.5) gives (0, 0).
    struct Case {
        float x, y;
        int px, py;   // window pixel of the lower-left corner
    } cases[] = {{0, 0, 320, 240}, {-0.5f, -0.5f, 0, 0}};
    for (const Case& c : cases) {
        fresh_frame(1);
        glColor4f(1, 1, 1, 1);
        font_write(c.x, c.y, greeting());
        auto rgb = gl_pixels();
        // 304 × 50 units of the 1024 × 768 frame are 190 × 31.25 window pixels.
        EXPECT_EQ(at(rgb, c.px, c.py)[0], 0) << c.x;
        // The last covered pixel is 189 across and 30 up. Row 31 has its centre at 31.5, beyond
        // the height of 31.25, so it stays white.
        EXPECT_EQ(at(rgb, c.px + 189, c.py + 30)[0], 0) << c.x;
        EXPECT_EQ(at(rgb, c.px + 190, c.py)[0], 255) << c.x;
        EXPECT_EQ(at(rgb, c.px, c.py + 31)[0], 255) << c.x;
        // A corner on the window's edge has no neighbour on that side, and reading one would leave
        // the pixel buffer.
        if (c.px > 0) {
            EXPECT_EQ(at(rgb, c.px - 1, c.py)[0], 255) << c.x;
        }
        if (c.py > 0) {
            EXPECT_EQ(at(rgb, c.px, c.py - 1)[0], 255) << c.x;
        }
    }
}

TEST(Font, WriteCrossFadesFromBackgroundToPicture)
{
    // The expected value is background × (1 - fade) + picture × fade. Black over white at 0.5
    // gives 127.5, which may round either way, hence the tolerance of 1.
    struct Case {
        float fade;
        int field;   // the greeting's black field over white
    } cases[] = {{0, 255}, {0.5f, 128}, {1, 0}};
    for (const Case& c : cases) {
        fresh_frame(1);
        glColor4f(c.fade, c.fade, c.fade, c.fade);
        font_write(0, 0, greeting());
        auto rgb = gl_pixels();
        EXPECT_NEAR(at(rgb, 322, 242)[0], c.field, 1) << c.fade;
        if (c.fade == 0) {
            // The minimum covers the whole window, so the lettering is checked as well as the
            // field.
            int lowest = *std::min_element(rgb.begin(), rgb.end());
            EXPECT_EQ(lowest, 255) << "a zero fade leaves the background untouched";
        }
    }
    // At full fade the picture replaces the background exactly: the title's field is 254.
    fresh_frame(1);
    glColor4f(1, 1, 1, 1);
    // Adding the picture to white would clamp at 255, so reading 254 shows that the background was
    // taken out first.
    font_write(0, 0, "\"Quenvale\"");
    auto rgb = gl_pixels();
    EXPECT_EQ(at(rgb, 322, 242)[0], 254);
    EXPECT_EQ(at(rgb, 322, 242)[1], 254);
}

TEST(Font, UnknownKeyDrawsNothing)
{
    fresh_frame(1);
    glColor4f(1, 1, 1, 1);
    font_write(0, 0, "Nobody");
    font_write(-0.5f, -0.5f, "");
    auto rgb = gl_pixels();
    EXPECT_EQ(*std::min_element(rgb.begin(), rgb.end()), 255);
    // Starts at -1 so that a query which wrote nothing cannot pass for texture 0, the id held by
    // the spare last entry.
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
}

TEST(Font, WriteLeavesItsStateBehind)
{
    fresh_frame(1);
    // A matrix other than identity, so that a font_write which ended with glLoadIdentity instead
    // of restoring would fail.
    glTranslatef(1, 2, 3);
    GLfloat model_before[16], proj_before[16], model[16], proj[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, model_before);
    glGetFloatv(GL_PROJECTION_MATRIX, proj_before);
    glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
    font_write(0.1f, 0.1f, caption_texts[2].key);
    glGetFloatv(GL_MODELVIEW_MATRIX, model);
    glGetFloatv(GL_PROJECTION_MATRIX, proj);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(model[i], model_before[i]);
        EXPECT_EQ(proj[i], proj_before[i]);
    }
    GLint mode, src, dst, bound;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(mode, GL_MODELVIEW);
    // The matrices come back, but the additive blend factors and the caption's texture stay set.
    // Code that enables blending or texturing next has to choose its own.
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ONE);
    EXPECT_EQ((GLuint)bound, font_textures[2].id);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

// In 3D the caption is added twice, weighted by the colour's alpha.
TEST(Font, Write3dAddsTheCaptionTwiceInTheCurrentFrame)
{
    fresh_frame(0);
    glMatrixMode(GL_PROJECTION);
    // fresh_frame resets the modelview alone, so the projection is saved here and popped once the
    // caption is drawn.
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 640, 0, 480, -1, 1);   // one unit per window pixel
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(100, 100, 0);
    glColor4f(1, 1, 1, 0.25f);
    // Here one picture pixel is one unit of the current frame, so the greeting covers 304 × 50
    // window pixels from (100, 100), without font_write's scaling by 0.625.
    font_write3d(greeting());
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    auto rgb = gl_pixels();
    int inside = 0, outside = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            int v = at(rgb, x, y)[0];
            if (x >= 100 && x < 404 && y >= 100 && y < 150)
                inside = std::max(inside, v);
            else
                outside = std::max(outside, v);
        }
    EXPECT_NEAR(inside, 127, 1);   // 254 × 0.25 × 2
    // The black field adds nothing to a black window, so the largest value outside the rectangle
    // has to remain 0.
    EXPECT_EQ(outside, 0);
    GLint src, dst;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

// The picture stands upright and reads left to right: where the window shows ink, the
// picture has ink at the same place, and not at the place turned upside down or mirrored.
TEST(Font, WriteShowsThePictureUprightAndUnmirrored)
{
    for (int index : {0, 3, 4}) {
        fresh_frame(0);
        glColor4f(1, 1, 1, 1);
        font_write(0, 0, caption_texts[index].key);
        auto rgb = gl_pixels();
        const unsigned char* record = caption_pictures[index];
        const int w = (int)content_word(record), h = (int)content_word(record + 4);
        // A pixel counts as ink below 128, the same threshold used for the window, so picture and
        // screen can be compared as yes or no.
        auto ink = [&](int px, int py) { return record[12 + 3 * (py * w + px)] < 128; };
        // The caption covers w·0.625 × h·0.625 window pixels from (320, 240) upwards.
        const int cols = (int)(w * 0.625), rows = (int)(h * 0.625);
        int upright = 0, flipped = 0, mirrored = 0, inked = 0;
        for (int r = 0; r < rows; r++)
            for (int c = 0; c < cols; c++) {
                // r counts from the picture's top while window rows count from the bottom, so r =
                // 0 reads the caption's highest full row.
                bool shown = at(rgb, 320 + c, 240 + rows - 1 - r)[0] < 128;
                // Maps the centre of a window pixel back to the picture: c = 0 gives 0.5 / 0.625 =
                // 0.8, column 0, and c = 1 gives 2.4, column 2.
                int px = std::min(w - 1, (int)((c + 0.5) / 0.625)), py = std::min(h - 1, (int)((r + 0.5) / 0.625));
                inked += shown;
                upright += shown == ink(px, py);
                flipped += shown == ink(px, h - 1 - py);
                mirrored += shown == ink(w - 1 - px, py);
            }
        // A window without ink would still agree with the picture's light areas, so some ink has
        // to show before the counts mean anything.
        ASSERT_GT(inked, 0) << index;
        const int all = rows * cols;
        EXPECT_GT(upright, all * 95 / 100) << index;
        // The plain field matches in any orientation, so a turned picture also scores high. What
        // counts is that upright wins by more than a twentieth of the pixels.
        EXPECT_LT(flipped, upright - all / 20) << index;
        EXPECT_LT(mirrored, upright - all / 20) << index;
    }
}
