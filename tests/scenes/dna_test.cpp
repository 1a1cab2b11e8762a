// DNA scene: the helix arrays, how many steps show, the state a frame leaves, and
// the picture.
#include "support/gl_context.h"
#include "support/feedback_capture.h"
#include "scenes/gl_snapshot.h"

#include "math/matikka.h"
#include "render/texture.h"
#include "scenes/dna.h"
#include "scenes/molekyyli.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>

TEST(DnaBuild, HelixDescendsAndTurnsATenthPerStepWithoutDrawing)
{
    SEED = 3676581313u;
    dna_init();
    EXPECT_EQ(SEED, 3676581313u);
    const double ribbon = std::sqrt(1.01 * 1.01 + 0.1 * 0.1);
    for (int i = 0; i < DNASTEPS; i++) {
        // Step i: height −0.1·i, angle −0.1·i; accumulated float rounding stays tiny.
        double a = -0.1 * i;
        const Vector& p = dnapoints[2 * i];
        const Vector& q = dnapoints[2 * i + 1];
        EXPECT_NEAR(p.x, std::cos(a), 1e-4) << i;
        EXPECT_NEAR(p.z, std::sin(a), 1e-4) << i;
        EXPECT_NEAR(p.y, -0.1 * i, 1e-4) << i;
        EXPECT_TRUE(q == Vector(-p.x, p.y, -p.z)) << i;
        for (const Vector* strip : {dnastrip1, dnastrip2}) {
            const Vector& e0 = strip[2 * i];
            const Vector& e1 = strip[2 * i + 1];
            EXPECT_NEAR((e0 - e1).length(), 0.2, 1e-5) << i;
            EXPECT_NEAR(std::hypot(e0.x, e0.z), ribbon, 1e-5) << i;
            EXPECT_EQ(e0.y, p.y);
            // Each ribbon stands just outside its own backbone point.
            const Vector& own = strip == dnastrip1 ? p : q;
            Vector mid = (e0 + e1) * 0.5f;
            EXPECT_NEAR(mid.x, own.x * 1.01f, 1e-5) << i;
            EXPECT_NEAR(mid.z, own.z * 1.01f, 1e-5) << i;
        }
    }
    EXPECT_NEAR(dnapoints[518].y, -25.9, 1e-4);
    dna_free();
}

// The product runs in double: a growth whose float lies just below k/1000 (0.258f is
// 0.25799999) shows k − 1 steps.
TEST(DnaBuild, StepsShownGrowOnePerThousandthAndStopAt259)
{
    const struct { float growth; int n; } cases[] = {
        {0.0f, 0}, {0.0005f, 0}, {0.001f, 1}, {0.1f, 100}, {0.258f, 257}, {0.2585f, 258},
        {0.259f, 259}, {0.26f, 259}, {0.5f, 259}, {1.0f, 259}, {-0.01f, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(dnasteps(c.growth), c.n) << c.growth;
}

static void build()
{
    gl_context();
    textures_init();
    dna_init();
}

// The last sprite drawn decides the bound texture: sprite i takes pallura when i is a
// multiple of 3. With none drawn (t = 0) the binding is left alone.
TEST(DnaFrame, TurnsDepthWritesBackOnAndLeavesOpaqueWhite)
{
    build();
    SEED = 560121018u;
    molekyyli_init();
    const struct { float t; GLuint texture; } cases[] = {
        {0.0f, kasvot->id}, {0.001f, pallura2->id}, {0.002f, pallura->id}, {0.3f, pallura2->id}, {1.0f, pallura2->id}};
    for (const auto& c : cases) {
        gl_odd_state(kasvot->id);
        molekyyli(0.9f);   // the molecules drawn before it switch depth writes off
        glBindTexture(GL_TEXTURE_2D, kasvot->id);
        dna(c.t);
        GlSnapshot s = GlSnapshot::read();
        EXPECT_TRUE(s.blend);
        EXPECT_EQ(s.blendSrc, GL_SRC_ALPHA);
        EXPECT_EQ(s.blendDst, GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_TRUE(s.depthTest);
        EXPECT_EQ(s.depthMask, GL_TRUE) << c.t;
        EXPECT_FALSE(s.texture2d);
        EXPECT_EQ((GLuint)s.boundTexture, c.texture) << c.t;
        EXPECT_EQ(s.lineWidth, 2.0f);
        for (int i = 0; i < 4; i++) EXPECT_EQ(s.colour[i], 1.0f) << c.t;
    }
    molekyyli_free();
    dna_free();
}

TEST(DnaFrame, NothingDrawnAtTheStart)
{
    build();
    gl_clear_to(0.5f, 0.5f, 0.5f);
    dna(0);
    std::vector<unsigned char> rgb = gl_pixels();
    EXPECT_EQ(count_pixels(rgb, [](int r, int g, int b) { return r != 128 || g != 128 || b != 128; }), 0);
    dna_free();
}

// Near the end everything fades but the ribbon fill, which stays opaque white: on a
// grey background the ribbons are the only pure white left.
TEST(DnaFrame, RibbonFillIgnoresTheFade)
{
    build();
    gl_clear_to(0.5f, 0.5f, 0.5f);
    dna(0.995f);
    std::vector<unsigned char> rgb = gl_pixels();
    EXPECT_GT(count_pixels(rgb, [](int r, int g, int b) { return r == 255 && g == 255 && b == 255; }), 2000);
    EXPECT_EQ(count_pixels(rgb, [](int r, int g, int b) { return r < 100 && g < 100 && b < 100; }), 0);
    dna_free();
}

// At 82500 ms: two complete helices, white ribbons with black edges, one with blue and
// one with red rungs.
TEST(DnaFrame, TwoHelicesBlueAndRed)
{
    build();
    gl_clear_to(1, 1, 1);
    dna(0.3f);
    std::vector<unsigned char> rgb = gl_pixels();
    int white = count_pixels(rgb, [](int r, int g, int b) { return r == 255 && g == 255 && b == 255; });
    int black = count_pixels(rgb, [](int r, int g, int b) { return r < 40 && g < 40 && b < 40; });
    int blue = count_pixels(rgb, [](int r, int g, int b) { return b > 150 && r < 90 && g < 90; });
    int red = count_pixels(rgb, [](int r, int g, int b) { return r > 150 && g < 100 && b < 90; });
    EXPECT_GT(white, 640 * 480 / 3);
    EXPECT_GT(black, 3000);
    EXPECT_GT(blue, 1000);
    EXPECT_GT(red, 1000);
    dna_free();
}

// Each rung is sent as the half at dnapoints[2j] first, then the half at dnapoints[2j + 1];
// the coloured half is the second on even steps and the first on odd ones, so step 0's
// colour sits at dnapoints[1] and step 1's at dnapoints[2].
TEST(DnaFrame, ColouredRungHalfSwapsSidesFromTheSecondPoint)
{
    build();
    glLoadIdentity();
    glTranslatef(0, 0, -5);
    GLdouble mv[16], pr[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    auto prims = capture_feedback([] { drawhelix(0.002f, 1, Vector(0.1f, 0.1f, 0.9f)); });

    std::vector<const FeedbackPrimitive*> rungs;
    for (const FeedbackPrimitive& p : prims)
        if (p.kind == FeedbackPrimitive::Line && rungs.size() < 4) rungs.push_back(&p);
    ASSERT_EQ(rungs.size(), 4u);
    const struct {
        int point;
        bool coloured;
    } expected[4] = {{0, false}, {1, true}, {2, true}, {3, false}};
    for (int k = 0; k < 4; k++) {
        const FeedbackPrimitive& line = *rungs[k];
        EXPECT_FLOAT_EQ(line.rgba[2], expected[k].coloured ? 0.9f : 0.0f) << "half " << k;
        const Vector& outer = dnapoints[expected[k].point];
        double x, y, z;
        gluProject(outer.x, outer.y, outer.z, mv, pr, vp, &x, &y, &z);
        EXPECT_NEAR(line.xyz[0], x, 0.01) << "half " << k;
        EXPECT_NEAR(line.xyz[1], y, 0.01) << "half " << k;
    }
    dna_free();
}
