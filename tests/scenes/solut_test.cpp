// The cells: build from the shared sequence, where each cell sits, and the state a frame leaves.
#include "scenes/solut.h"

#include "support/gl_context.h"
#include "math/matikka.h"
#include "math/stuff.h"
#include "scenes/amino.h"
#include "support/feedback_capture.h"
#include "scenes/gl_snapshot.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Amino chains then cells, from the seed the molecule build leaves.
void build_amino_and_cells()
{
    setSeed((int)3676581313u);
    amino_init();
    solut_init();
}

void free_amino_and_cells()
{
    solut_free();
    amino_free();
}

// Eye coordinates of vertex v of a captured primitive (the projection undone).
Vector eye_point(const FeedbackPrimitive& p, int v)
{
    static const GLdouble identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GLdouble pr[16], x, y, z;
    GLint vp[4];
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    gluUnProject(p.xyz[3 * v], p.xyz[3 * v + 1], p.xyz[3 * v + 2], identity, pr, vp, &x, &y, &z);
    return Vector((float)x, (float)y, (float)z);
}

// a − b wrapped into (−π, π].
double angle_apart(double a, double b)
{
    return std::remainder(a - b, 2 * M_PI);
}

}  // namespace

TEST(SolutBuild, ContinuesTheSequenceWithNineDrawsPerCell)
{
    setSeed((int)4282551849u);
    solut_init();
    EXPECT_EQ(SEED, 3786766849u);
    solut_free();
}

TEST(SolutFrame, LeavesBlendDepthWritesThinLinesAndNucleusColour)
{
    gl_context();
    build_amino_and_cells();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glLineWidth(3);
    const float t = 0.02f;   // still fading in: a < 1
    solut(t);

    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE);
    float width = 0, colour[4], mv[16];
    glGetFloatv(GL_LINE_WIDTH, &width);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    EXPECT_EQ(width, 1.0f);
    float a = calcSaturate(t, 0, 1, 9);
    ASSERT_GT(a, 0.0f);
    ASSERT_LT(a, 1.0f);
    EXPECT_FLOAT_EQ(colour[0], 0.15f);
    EXPECT_FLOAT_EQ(colour[1], 0.3f);
    EXPECT_FLOAT_EQ(colour[2], 0.1f);
    EXPECT_NEAR(colour[3], a * a * 0.7f, 1e-6f);
    const float base[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    for (int i = 0; i < 16; i++) EXPECT_EQ(mv[i], base[i]) << "modelview element " << i;
    free_amino_and_cells();
}

// On black, each cell's white membrane covers its centre: the centre of cell i is amino
// anchor i drawn in towards the middle by s, 1 at t = 0 down to 0.7 at t = 1.
TEST(SolutFrame, CellsStandOnTheAminoAnchorsDrawnIn)
{
    gl_context();
    build_amino_and_cells();
    struct Case { float t; bool visible; } cases[] = {{0.0f, false}, {0.1f, true}, {0.9f, true}};
    for (const Case& c : cases) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        solut(c.t);
        auto rgb = gl_pixels();

        double s = std::cos(c.t * 0.5 * PI) * 0.3 + 0.7;
        GLdouble mv[16], proj[16];
        GLint vp[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, mv);
        glGetDoublev(GL_PROJECTION_MATRIX, proj);
        glGetIntegerv(GL_VIEWPORT, vp);
        int onscreen = 0, bright = 0, lit = 0;
        for (int i = 0; i < aminocount1; i++) {
            const Vector& p = aminopositions1[i];
            GLdouble wx, wy, wz;
            gluProject(s * p.x, s * p.y, s * p.z, mv, proj, vp, &wx, &wy, &wz);
            int x = (int)wx, y = 479 - (int)wy;
            if (x < 2 || x > 637 || y < 2 || y > 477) continue;
            onscreen++;
            // Most of a 5 × 5 patch: the nucleus outline or a body may cross the centre itself.
            int white = 0;
            for (int dy = -2; dy <= 2; dy++)
                for (int dx = -2; dx <= 2; dx++) {
                    const unsigned char* px = pixel_at(rgb, x + dx, y + dy);
                    white += px[0] > 150 && px[1] > 150 && px[2] > 150;
                    lit += px[0] + px[1] + px[2] > 0;
                }
            bright += white >= 15;
        }
        ASSERT_GT(onscreen, 40) << "t = " << c.t;
        if (c.visible)
            EXPECT_GE(bright, onscreen * 9 / 10) << "t = " << c.t;
        else
            EXPECT_EQ(lit, 0) << "at t = 0 every cell is fully transparent";
    }
    free_amino_and_cells();
}

TEST(SolutFrame, WhiteMembranesWithDarkOutlinesOnWhite)
{
    gl_context();
    build_amino_and_cells();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    solut(0.5f);
    auto rgb = gl_pixels();
    EXPECT_GT(count_pixels(rgb, [](int r, int g, int b) { return r < 100 && g < 100 && b < 100; }), 1500);
    EXPECT_GT(count_pixels(rgb, [](int r, int g, int b) { return g > r + 25 && g > b + 25; }), 60);
    free_amino_and_cells();
}

// The rim angle runs on from the membrane through both outline rings, 2π/63 a vertex;
// the nucleus and bodies turn by 40·w degrees, and the first cell's w is always 0.
TEST(SolutFrame, RimAngleRunsOnAcrossTheRingsAndTheFirstCellNeverTurns)
{
    gl_context();
    build_amino_and_cells();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-8, 8, -6, 6, -20, 20);   // every cell, nothing clipped
    glMatrixMode(GL_MODELVIEW);

    // Lines per cell: two outline rings of 63, the nucleus loop of 32, three bodies of 7.
    const int RING_LINES = 63, CELL_LINES = 2 * RING_LINES + 32 + 3 * 7;
    for (float t : {0.3f, 0.8f}) {
        std::vector<FeedbackPrimitive> lines;
        for (FeedbackPrimitive& p : capture_feedback([&] { solut(t); }))
            if (p.kind == FeedbackPrimitive::Line) lines.push_back(std::move(p));
        ASSERT_EQ(lines.size(), (size_t)100 * CELL_LINES);
        double spread = std::cos((double)t * 0.5 * PI) * 0.3 + 0.7;
        auto centre = [&](int i) {
            const Vector& p = aminopositions1[i];
            return Vector((float)(spread * p.x), (float)(spread * p.y), (float)(spread * p.z - 5));
        };

        for (int i : {0, 57}) {
            Vector c = centre(i);
            for (int ring = 1; ring <= 2; ring++)
                for (int j = 0; j < RING_LINES; j++) {
                    Vector v = eye_point(lines[i * CELL_LINES + (ring - 1) * RING_LINES + j], 0) - c;
                    double expected = (64 * ring + j) * 2 * M_PI / 63;
                    ASSERT_NEAR(angle_apart(std::atan2(v.x, v.y), expected), 0, 1e-3)
                        << "cell " << i << " ring " << ring << " vertex " << j << " t " << t;
                }
        }

        // The nucleus loop starts straight above the nucleus centre, turned by 40·w.
        for (int i : {0, 57, 99}) {
            double w = (float)(std::sin(17.0 * (float)(i / 99.0)) * t * 7.0);
            double turn = 40.0 * w * M_PI / 180;
            Vector top = tumapos[i] + Vector(0, 0.02f, 0);
            Vector v = eye_point(lines[i * CELL_LINES + 2 * RING_LINES], 0) - centre(i);
            EXPECT_NEAR(v.x, top.x * std::cos(turn) - top.y * std::sin(turn), 1e-4) << "cell " << i << " t " << t;
            EXPECT_NEAR(v.y, top.x * std::sin(turn) + top.y * std::cos(turn), 1e-4) << "cell " << i << " t " << t;
        }
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    free_amino_and_cells();
}
