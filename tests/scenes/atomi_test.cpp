// Atoms scene: the per-atom reseeded build, the state a draw leaves, and the picture.
#include "support/gl_context.h"
#include "support/feedback_capture.h"
#include "scenes/gl_snapshot.h"

#include "math/matikka.h"
#include "render/texture.h"
#include "scenes/atomi.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

TEST(AtomiBuild, EightAtomsLeaveTheSeedWhereTheLastStopped)
{
    SEED = 4242;   // each atom reseeds, so what came before must not matter
    atomi_init();
    EXPECT_EQ(SEED, 560121018u);
    atomi_free();
}

TEST(AtomiBuild, ReseedsThenDrawsSixPerElectronAndThreePerNucleon)
{
    struct Case { int seed, electrons, nucleons; float scale; };
    const Case cases[] = {{146011160, 16, 31, 1.0f}, {69137629, 3, 8, 0.35f}, {11234, 5, 10, 0.57f}, {7, 0, 4, 1.0f}};
    for (const Case& c : cases) {
        SEED = 99;
        Atomi a(c.seed, c.electrons, c.nucleons, c.scale, Vector(1, 2, 3));
        unsigned int after = SEED;
        setSeed(c.seed);
        for (int i = 0; i < 6 * c.electrons + 3 * c.nucleons; i++) randFloat();
        EXPECT_EQ(after, SEED) << c.seed;

        SEED = 12345;
        Atomi twin(c.seed, c.electrons, c.nucleons, c.scale, Vector(1, 2, 3));
        for (int i = 0; i < c.electrons; i++) {
            for (int j = 0; j < 3; j++) {
                EXPECT_EQ(a.orbitAngles[i][j], twin.orbitAngles[i][j]);
                EXPECT_TRUE(a.orbitAngles[i][j] >= 0 && a.orbitAngles[i][j] <= PI2);
            }
            EXPECT_EQ(a.phases[i], twin.phases[i]);
            EXPECT_TRUE(a.angularSpeeds[i] >= 10 && a.angularSpeeds[i] <= 40) << a.angularSpeeds[i];
            EXPECT_TRUE(a.phases[i] >= 0 && a.phases[i] <= PI2);
            EXPECT_GE(a.orbitRadii[i], 1.3f * c.scale * 0.99999f);
            EXPECT_LE(a.orbitRadii[i], 3.7f * c.scale * 1.00001f);
        }
        for (int k = 0; k < c.nucleons; k++) {
            EXPECT_TRUE(a.nucleons[k] == twin.nucleons[k]);
            float d = a.nucleons[k].length();
            EXPECT_TRUE(d >= 0.0999999f && d <= 0.2000001f) << d;
        }
        EXPECT_TRUE(a.position == Vector(1, 2, 3));
    }
}

// A camera 1.5 in front of the origin, looking at it.
static void look_from_front()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -1.5f);
}

// The pixel (top row first) a point of the current frame lands on.
static void project(const Vector& p, int& x, int& y)
{
    GLdouble mv[16], pr[16], wx, wy, wz;
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    gluProject(p.x, p.y, p.z, mv, pr, vp, &wx, &wy, &wz);
    x = (int)std::lround(wx);
    y = vp[3] - 1 - (int)std::lround(wy);
}

TEST(AtomiDraw, NonPositiveAlphaDrawsNothingAndChangesNoState)
{
    gl_context();
    textures_init();
    Atomi a(146011160, 16, 31, 1.0f, Vector(0, 0, 0));
    gl_clear_to(1, 1, 1);
    look_from_front();
    gl_odd_state(kasvot->id);
    GlSnapshot before = GlSnapshot::read();
    for (float alpha : {0.0f, -0.0f, -0.5f}) {
        a.draw(0.4f, alpha);
        EXPECT_TRUE(GlSnapshot::read().sameApartFromModelview(before)) << alpha;
    }
    std::vector<unsigned char> rgb = gl_pixels();
    EXPECT_EQ(count_pixels(rgb, [](int r, int g, int b) { return r != 255 || g != 255 || b != 255; }), 0);
}

TEST(AtomiDraw, LeavesBlendingOnDepthAndTexturingOffAndTheHaloColour)
{
    gl_context();
    textures_init();
    Atomi a(11834, 3, 5, 0.27f, Vector(0, 0, 0));
    look_from_front();
    gl_odd_state(kasvot->id);
    a.draw(0.3f, 0.5f);
    GlSnapshot s = GlSnapshot::read();
    EXPECT_TRUE(s.blend);
    EXPECT_EQ(s.blendSrc, GL_SRC_ALPHA);
    EXPECT_EQ(s.blendDst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(s.depthTest);
    EXPECT_FALSE(s.texture2d);
    EXPECT_EQ((GLuint)s.boundTexture, pallura->id);
    EXPECT_EQ(s.colour[0], 0.0f);
    EXPECT_EQ(s.colour[1], 0.0f);
    EXPECT_EQ(s.colour[2], 0.0f);
    EXPECT_FLOAT_EQ(s.colour[3], 0.4f);
}

// One electron on an untilted orbit and two nucleons placed by hand, seen head-on at
// time 0 (no tumble): the orbit is dashed, the nucleons are white then dark red.
TEST(AtomiDraw, DashedOrbitAndAlternatingNucleus)
{
    gl_context();
    textures_init();
    Atomi a(5, 1, 2, 1.0f, Vector(0, 0, 0));
    for (int j = 0; j < 3; j++) a.orbitAngles[0][j] = 0;
    a.orbitRadii[0] = 0.5f;
    a.phases[0] = PI;   // the electron sits straight below the nucleus
    a.nucleons[0] = Vector(-0.25f, 0, 0);
    a.nucleons[1] = Vector(0.25f, 0, 0);

    gl_clear_to(0, 1, 0);
    look_from_front();
    a.draw(0, 1);
    std::vector<unsigned char> rgb = gl_pixels();

    int x, y;
    project(a.nucleons[0], x, y);
    const unsigned char* even = pixel_at(rgb, x, y);
    EXPECT_EQ(even[0], 255);
    EXPECT_EQ(even[1], 255);
    EXPECT_EQ(even[2], 255);
    project(a.nucleons[1], x, y);
    const unsigned char* odd = pixel_at(rgb, x, y);
    EXPECT_NEAR(odd[0], 128, 1);
    EXPECT_EQ(odd[1], 0);
    EXPECT_EQ(odd[2], 0);
    project(Vector(0, -0.5f, 0), x, y);
    EXPECT_LT(pixel_at(rgb, x, y)[1], 40);   // the electron sprite's black disc

    // Dashes run from vertex 2m to 2m + 1 of 255 steps round the circle, gaps from
    // 2m + 1 to 2m + 2. Sample each middle away from the electron at the bottom.
    int dashes = 0, darkDashes = 0, gaps = 0, clearGaps = 0;
    for (int m = 0; m < 127; m++) {
        for (int gap = 0; gap < 2; gap++) {
            double theta = (2 * m + gap + 0.5) * PI2 / 255;
            Vector p((float)(0.5 * std::sin(theta)), (float)(0.5 * std::cos(theta)), 0);
            if (std::fabs(theta - PI) < 0.4) continue;
            project(p, x, y);
            // A dash counts if any pixel of its 3×3 neighbourhood is dark; a gap is
            // clear if its middle and the pixels beside it across the circle are.
            int darkest = 255;
            if (gap) {
                int rx = (int)std::lround(std::sin(theta)), ry = (int)std::lround(-std::cos(theta));
                for (int s = -1; s <= 1; s++)
                    darkest = std::min(darkest, (int)pixel_at(rgb, x + s * rx, y + s * ry)[1]);
            } else {
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++)
                        darkest = std::min(darkest, (int)pixel_at(rgb, x + dx, y + dy)[1]);
            }
            if (gap) {
                gaps++;
                clearGaps += darkest > 230;
            } else {
                dashes++;
                darkDashes += darkest < 180;
            }
        }
    }
    EXPECT_GE(darkDashes, dashes * 9 / 10) << dashes;
    EXPECT_GE(clearGaps, gaps * 9 / 10) << gaps;
}

TEST(AtomiFrame, AtTheStartOnlyTheModelviewChanges)
{
    gl_context();
    textures_init();
    atomi_init();
    gl_clear_to(1, 1, 1);
    gl_odd_state(kasvot->id);
    GlSnapshot before = GlSnapshot::read();
    atomi(0);
    GlSnapshot after = GlSnapshot::read();
    EXPECT_TRUE(after.sameApartFromModelview(before));
    // Scaled by 0 about the origin: every atom collapses onto one point.
    for (int c = 0; c < 3; c++)
        for (int r = 0; r < 3; r++) EXPECT_EQ(after.modelview[4 * c + r], 0.0f);
    std::vector<unsigned char> rgb = gl_pixels();
    EXPECT_EQ(count_pixels(rgb, [](int r, int g, int b) { return r != 255 || g != 255 || b != 255; }), 0);
    atomi_free();
}

// The frame leaves the halo colour of the last atom that drew: a1 alone mid-scene,
// a9 half faded in at t = 0.93.
TEST(AtomiFrame, LeavesTheStateOfTheLastAtomDrawn)
{
    gl_context();
    textures_init();
    atomi_init();
    const struct { float t, alpha; } cases[] = {{0.3f, 0.8f}, {0.93f, 0.4f}, {0.99f, 0.8f}};
    for (const auto& c : cases) {
        gl_odd_state(kasvot->id);
        atomi(c.t);
        GlSnapshot s = GlSnapshot::read();
        EXPECT_TRUE(s.blend);
        EXPECT_FALSE(s.depthTest);
        EXPECT_FALSE(s.texture2d);
        EXPECT_EQ((GLuint)s.boundTexture, pallura->id);
        EXPECT_NEAR(s.colour[3], c.alpha, 1e-5) << c.t;
    }
    atomi_free();
}

// At 55000 ms: the central atom large in the middle, three more fading in around it.
TEST(AtomiFrame, TextbookAtomsOnWhite)
{
    gl_context();
    textures_init();
    atomi_init();
    gl_clear_to(1, 1, 1);
    atomi(15000.0f / 23000.0f);
    std::vector<unsigned char> rgb = gl_pixels();
    int white = count_pixels(rgb, [](int r, int g, int b) { return r == 255 && g == 255 && b == 255; });
    int black = count_pixels(rgb, [](int r, int g, int b) { return r < 40 && g < 40 && b < 40; });
    int darkRed = count_pixels(rgb, [](int r, int g, int b) { return r > 90 && r < 170 && g < 30 && b < 30; });
    EXPECT_GT(white, 640 * 480 * 3 / 4);
    EXPECT_GT(black, 1000);      // electrons and outlines
    EXPECT_GT(darkRed, 200);     // the odd nucleons
    int x = 320, y = 240;
    int nearCentre = 0;
    for (int dy = -30; dy <= 30; dy++)
        for (int dx = -30; dx <= 30; dx++) {
            const unsigned char* p = pixel_at(rgb, x + dx, y + dy);
            nearCentre += p[0] != 255 || p[1] != 255 || p[2] != 255;
        }
    EXPECT_GT(nearCentre, 300);  // a1's nucleus sits on the world origin
    atomi_free();
}

// The later atoms fade in one after another over their own windows (a2 0.53–0.63, a3
// 0.58–0.68, a4 0.63–0.73, a5 0.68–0.78, a6 0.73–0.83, a8 0.83–0.93, a9 0.88–0.98). Each
// drawn atom starts with its orbits, one run of 128 lines per electron in the colour
// (0, 0, 0, 0.7·alpha); the runs found give which atoms drew, in order, and how faded.
TEST(AtomiFrame, LaterAtomsFadeInOverTheirOwnWindows)
{
    gl_context();
    textures_init();
    atomi_init();
    struct Orbits {
        int electrons;
        float alpha;
    };
    const struct {
        float t;
        std::vector<Orbits> atoms;
    } cases[] = {
        {0.52f, {{16, 1}}},
        {0.6f, {{16, 1}, {3, 0.7f}, {6, 0.2f}}},
        {0.7f, {{16, 1}, {3, 1}, {6, 1}, {8, 0.7f}, {7, 0.2f}}},
        {0.8f, {{16, 1}, {3, 1}, {6, 1}, {8, 1}, {7, 1}, {8, 0.7f}}},
        {0.9f, {{16, 1}, {3, 1}, {6, 1}, {8, 1}, {7, 1}, {8, 1}, {3, 0.7f}, {5, 0.2f}}},
    };
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-20, 20, -20, 20, -20, 20);   // nothing is clipped away
    glMatrixMode(GL_MODELVIEW);
    for (const auto& c : cases) {
        auto prims = capture_feedback([&] { atomi(c.t); });
        std::vector<Orbits> found;
        for (size_t i = 0; i < prims.size();) {
            size_t j = i;
            while (j < prims.size() && prims[j].kind == FeedbackPrimitive::Line && prims[j].rgba == prims[i].rgba) j++;
            if (j - i >= 128) found.push_back({(int)(j - i) / 128, prims[i].rgba[3] / 0.7f});
            i = std::max(j, i + 1);
        }
        ASSERT_EQ(found.size(), c.atoms.size()) << c.t;
        for (size_t k = 0; k < found.size(); k++) {
            EXPECT_EQ(found[k].electrons, c.atoms[k].electrons) << c.t << " atom " << k;
            EXPECT_NEAR(found[k].alpha, c.atoms[k].alpha, 1e-5) << c.t << " atom " << k;
        }
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    atomi_free();
}
