// The life automaton: start pattern, the wrapping rule, stepping over a run, seeking, state left.
#include "scenes/life.h"

#include "demo/demo.h"
#include "support/gl_context.h"
#include "math/matikka.h"
#include "math/stuff.h"
#include "support/feedback_capture.h"
#include "scenes/gl_snapshot.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const int CELLS = LIFE_W * LIFE_H;
// The automaton's window, as the timeline holds it.
const int* life_window()
{
    for (const Scene& s : timeline)
        if (std::strcmp(s.name, "life") == 0) return s.interval;
    std::abort();
}
const int LIFE_START_MS = life_window()[0], LIFE_END_MS = life_window()[1];

int living(const unsigned char* grid)
{
    int n = 0;
    for (int i = 0; i < CELLS; i++) n += grid[i] != 0;
    return n;
}

float life_t(int ms)
{
    return (float)((double)(ms - LIFE_START_MS) / (LIFE_END_MS - LIFE_START_MS));
}

// life_advance for every frame of a 60 fps run with time in [LIFE_START_MS, until_ms).
void advance_run(int until_ms)
{
    for (int k = 0; frame_time_60(k) < until_ms; k++)
        if (frame_time_60(k) >= LIFE_START_MS) life_advance(life_t(frame_time_60(k)));
}

// White colour, far depth; the clear honours the depth write mask, which stays off.
void clear_white()
{
    glClearColor(1, 1, 1, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
}

void expect_blend_state()
{
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

}  // namespace

TEST(LifeBuild, ReseedsAndLaysTheStartPattern)
{
    setSeed(12345);   // whatever came before: the build reseeds
    life_init();
    EXPECT_EQ(SEED, 3763729185u);
    EXPECT_EQ(living(life1), 696);
    EXPECT_EQ(living(life2), 0);
    EXPECT_EQ(life_active(), life2) << "the all-zero grid is shown until the first step";
    life_free();
}

TEST(LifeRule, NeighboursWrapAtEveryEdge)
{
    std::vector<unsigned char> grid(CELLS);
    for (int i = 0; i < CELLS; i++) grid[i] = (unsigned char)(i % 251);
    struct Case { int x, y, column, row; } cases[] = {
        {-1, 0, 49, 0}, {50, 0, 0, 0}, {0, -1, 0, 39}, {0, 40, 0, 0},
        {-1, -1, 49, 39}, {50, 40, 0, 0}, {-1, 40, 49, 0}, {50, -1, 0, 39},
        {17, 23, 17, 23}, {49, 39, 49, 39},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lifesafeget(grid.data(), c.x, c.y), grid[c.row * LIFE_W + c.column]) << c.x << ", " << c.y;
}

// Small patterns on an otherwise empty grid, stepped into a destination that held all
// zeros and into one that held all ones: only dead cells with two neighbours differ.
TEST(LifeRule, FilterAcrossEdgesAndKeepingThePreviousValue)
{
    std::vector<unsigned char> source(CELLS, 0);
    auto set = [&](int x, int y) { source[y * LIFE_W + x] = 1; };
    set(49, 39); set(49, 0); set(0, 39);   // three corners around (0, 0)
    set(0, 15); set(49, 15);               // a pair joined across the left/right edge
    set(30, 10); set(31, 10);              // a pair
    set(20, 20); set(22, 20);              // two lone cells with a gap
    set(10, 30); set(11, 30); set(10, 31); set(11, 31);   // a block
    const std::vector<unsigned char> before = source;

    std::vector<unsigned char> from0(CELLS, 0), from1(CELLS, 1);
    lifefilter(source.data(), from0.data());
    lifefilter(source.data(), from1.data());
    EXPECT_EQ(source, before) << "the source is only read";

    enum Outcome { Dead, Alive, Keeps };
    struct Case { int x, y; Outcome out; const char* why; } cases[] = {
        {0, 0, Alive, "dead, three neighbours across both edges"},
        {49, 39, Alive, "alive, two neighbours across both edges"},
        {0, 15, Alive, "alive, one neighbour across the edge"},
        {49, 15, Alive, "alive, one neighbour across the edge"},
        {30, 10, Alive, "alive, one neighbour"},
        {20, 20, Dead, "alive, no neighbour"},
        {10, 30, Dead, "alive, three neighbours"},
        {21, 20, Keeps, "dead, two neighbours"},
        {21, 21, Keeps, "dead, two diagonal neighbours"},
        {0, 14, Keeps, "dead, two neighbours across the edge"},
        {48, 0, Keeps, "dead, two neighbours across the bottom edge"},
        {0, 38, Keeps, "dead, two neighbours across the side edge"},
        {1, 39, Dead, "dead, one neighbour"},
        {25, 5, Dead, "empty surroundings"},
    };
    for (const Case& c : cases) {
        int i = c.y * LIFE_W + c.x;
        EXPECT_EQ(from0[i], c.out == Alive ? 1 : 0) << c.why << " (" << c.x << ", " << c.y << ")";
        EXPECT_EQ(from1[i], c.out == Dead ? 0 : 1) << c.why << " (" << c.x << ", " << c.y << ")";
    }
    EXPECT_EQ(living(from0.data()), 8);
}

TEST(LifeStep, OneGenerationPerSixteenthPingPongingTheGrids)
{
    life_init();
    std::vector<unsigned char> start(life1, life1 + CELLS);
    std::vector<unsigned char> zero(CELLS, 0);

    // Nothing up to 123125 ms (t = 1/16); the first step at the first frame after it.
    advance_run(123125 + 1);
    EXPECT_EQ(life_active(), life2);
    EXPECT_EQ(living(life2), 0);
    EXPECT_TRUE(filterfrom1to2);
    int first = 0;
    for (int k = 0; !first; k++)
        if (frame_time_60(k) > 123125) first = frame_time_60(k);
    life_advance(life_t(first));
    EXPECT_FALSE(filterfrom1to2);
    EXPECT_EQ(lifeframestart, life_t(first));
    EXPECT_LT(lifecurrentframepassed, 0.001f);
    EXPECT_LT(calcSaturate(lifecurrentframepassed, 0, 0.0625f, 2), 0.05f) << "the pulse starts from 0";

    // First generation from the start pattern into the zero grid, the second back into the
    // start pattern's grid: its dead cells with two neighbours keep their start values.
    std::vector<unsigned char> gen1 = zero, gen2 = start;
    lifefilter(start.data(), gen1.data());
    lifefilter(gen1.data(), gen2.data());
    EXPECT_EQ(life_active(), life2);
    EXPECT_EQ(std::vector<unsigned char>(life2, life2 + CELLS), gen1);
    EXPECT_EQ(std::vector<unsigned char>(life1, life1 + CELLS), start);

    int steps = 1;
    float last = lifeframestart;
    for (int k = 0; frame_time_60(k) <= LIFE_END_MS; k++) {
        int ms = frame_time_60(k);
        if (ms <= first) continue;
        bool direction = filterfrom1to2;
        life_advance(life_t(ms));
        if (filterfrom1to2 != direction) {
            steps++;
            EXPECT_GT(lifeframestart - last, 0.0625f);
            last = lifeframestart;
            if (steps == 2) {
                EXPECT_EQ(life_active(), life1);
                EXPECT_EQ(std::vector<unsigned char>(life1, life1 + CELLS), gen2);
            }
        }
    }
    EXPECT_EQ(steps, 15);
    life_free();
}

// One cell drawn alone: its kind sets the ring's vertex count, and it moves the caller's
// position by a direction fixed per cell, (x y)^6 wrapped to a signed 32-bit value.
TEST(LifeCell, RingKindAndJitterOfTheCallersPosition)
{
    gl_context();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-10, 10, -10, 10, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    struct Case { int x, y; float t; bool green; double theta; } cases[] = {
        {0, 0, 0.5f, true, 0},                // h = 0: straight up
        {0, 7, 0.5f, false, 0},
        {7, 0, 1.0f, false, 0},
        {5, 5, 0.0f, true, 0},                // t = 0: no jitter
        {1, 1, 1.0f, false, 0.0001},
        {5, 9, 0.5f, false, -28616.8967},     // 45^6 wraps negative
        {6, 7, 0.75f, false, 119406.4448},    // 42^6 wraps positive
    };
    for (const Case& c : cases) {
        Vector pos(1.0f, -2.0f, 0);
        auto prims = capture_feedback([&] { lifeotus(c.x, c.y, 1.0f, c.t, 1.0f, pos); });
        EXPECT_EQ(count_kind(prims, FeedbackPrimitive::Line), c.green ? 31 : 9) << c.x << ", " << c.y;
        EXPECT_EQ(count_kind(prims, FeedbackPrimitive::Point), 20) << c.x << ", " << c.y;
        double dx = std::sin((double)(float)c.theta) * 0.02 * c.t, dy = std::cos(c.theta) * 0.02 * c.t;
        EXPECT_NEAR(pos.x, 1.0 + dx, 1e-6) << c.x << ", " << c.y;
        EXPECT_NEAR(pos.y, -2.0 + dy, 1e-6) << c.x << ", " << c.y;
        EXPECT_EQ(pos.z, 0.0f);
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// Each cell moves the running position on: the offsets add up along a row (x starts
// again at each row) and down the whole frame (y never does). A spiral's first point
// has radius 0, so it shows where its cell was drawn.
TEST(LifeFrame, JitterAddsUpAlongARowAndDownTheFrame)
{
    gl_context();
    life_init();
    const float t = 0.5f;
    LifeState state = life_save();
    state.active2 = false;                // show the random start pattern
    state.lifeframestart = t - 0.03f;     // mid-generation: no step, full pulse
    life_restore(state);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-10, 10, -10, 10, -100, 100);   // the whole sheet, nothing clipped
    glMatrixMode(GL_MODELVIEW);

    auto prims = capture_feedback([&] { life(t); });
    GLdouble mv[16], pr[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    std::vector<Vector> centres;
    for (const FeedbackPrimitive& p : prims)
        if (p.kind == FeedbackPrimitive::Point) {
            GLdouble x, y, z;
            gluUnProject(p.xyz[0], p.xyz[1], p.xyz[2], mv, pr, vp, &x, &y, &z);
            centres.push_back(Vector((float)x, (float)y, (float)z));
        }
    ASSERT_EQ(centres.size(), (size_t)living(life1) * 20);

    Vector v(-4.0f, -3.2f, 0);
    size_t cell = 0;
    for (int y = 0; y < LIFE_H; y++) {
        v.x = -4.0f;
        for (int x = 0; x < LIFE_W; x++) {
            if (life1[y * LIFE_W + x]) {
                unsigned int xy = (unsigned int)(x * y);
                double theta = (int)(xy * xy * xy * xy * xy * xy) / 10000.0;
                v.x = (float)(v.x + std::sin((double)(float)theta) * 0.02 * t);
                v.y = (float)(v.y + std::cos(theta) * 0.02 * t);
                const Vector& c = centres[20 * cell++];
                ASSERT_NEAR(c.x, v.x, 1e-4) << x << ", " << y;
                ASSERT_NEAR(c.y, v.y, 1e-4) << x << ", " << y;
            }
            v.x = (float)(v.x + 0.16);
        }
        v.y = (float)(v.y + 0.16);
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    life_free();
}

TEST(LifeFrame, NothingBeforeTheFirstGenerationThenRingsAndSpirals)
{
    gl_context();
    life_init();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glLineWidth(3);
    glPointSize(5);
    glColor4f(0.5f, 0.5f, 0.5f, 0.5f);

    // t = 0.05: the grid shown is still the empty one.
    advance_run(123000);
    clear_white();
    life(life_t(123000));
    auto empty = gl_pixels();
    int touched = 0;
    for (unsigned char c : empty) touched += c != 255;
    EXPECT_EQ(touched, 0);
    expect_blend_state();
    float size = 0, colour[4];
    glGetFloatv(GL_POINT_SIZE, &size);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(size, 5.0f) << "no cell drawn, point size untouched";
    EXPECT_EQ(colour[0], 0.5f);

    // Past the middle of the scene, at the first frame at full pulse.
    int k = 0;
    while (frame_time_60(k) < 130000) k++;
    advance_run(frame_time_60(k));
    float t = life_t(frame_time_60(k));
    while (calcSaturate(t - lifeframestart, 0, 0.0625f, 2) < 1.0f) {
        life_advance(t);
        t = life_t(frame_time_60(++k));
    }
    clear_white();
    life(t);
    auto rgb = gl_pixels();
    expect_blend_state();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "the depth test is left as it was";
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE);
    float width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 3.0f);
    glGetFloatv(GL_POINT_SIZE, &size);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(size, 1.5f);
    float f = calcSaturate(t, 0, 1, 5), p = calcSaturate(lifecurrentframepassed, 0, 0.0625f, 2);
    ASSERT_EQ(p, 1.0f);
    EXPECT_FLOAT_EQ(colour[0], 0.02f);
    EXPECT_FLOAT_EQ(colour[1], 0.2f);
    EXPECT_FLOAT_EQ(colour[2], 0.07f);
    EXPECT_NEAR(colour[3], f * p * 0.7f, 1e-6f);

    EXPECT_GT(count_pixels(rgb, [](int r, int g, int b) { return r < 140 && g < 140 && b < 140; }), 2000);
    EXPECT_GT(count_pixels(rgb, [](int r, int g, int b) { return g > r + 30 && g > b + 20; }), 100);
    life_free();
}

// The single-frame renderer seeks by drawing some frames and only advancing others; the
// automaton must end where stepping every frame of a 60 fps run would have it.
TEST(LifeSeek, SeekingMatchesSteppingEveryFrame)
{
    gl_demo();
    std::vector<unsigned char> start(life1, life1 + CELLS);
    const int ms = 131000;
    demo_seek(ms);
    std::vector<unsigned char> sought(life_active(), life_active() + CELLS);
    bool direction = filterfrom1to2;
    float framestart = lifeframestart, passed = lifecurrentframepassed;
    EXPECT_FALSE(filterfrom1to2 && living(life2) == 0) << "generations were taken";

    std::memcpy(life1, start.data(), CELLS);
    std::memset(life2, 0, CELLS);
    filterfrom1to2 = true;
    lifeframestart = 0;
    lifecurrentframepassed = 0;
    advance_run(ms);
    EXPECT_EQ(std::vector<unsigned char>(life_active(), life_active() + CELLS), sought);
    EXPECT_EQ(filterfrom1to2, direction);
    EXPECT_EQ(lifeframestart, framestart);
    EXPECT_EQ(lifecurrentframepassed, passed);
}
