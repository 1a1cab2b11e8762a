// The shore: its build (seed, island, town, gadgets, searchlights), its objects'
// drawing, and its frames (state left, clearcolor, monolith, sky, the main look).
#include "scenes/ranta.h"

#include "demo/demo.h"
#include "support/gl_context.h"
#include "math/matikka.h"
#include "scenes/gl_snapshot.h"
#include "shell/win32.h"
#include "support/feedback_capture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Builds the shore for one test and releases it afterwards.
struct Shore {
    Shore() { ranta_init(); }
    ~Shore() { ranta_free(); }
};

// Primitives whose first vertex has colour (r, g, b) within rounding.
int count_colour(const std::vector<FeedbackPrimitive>& prims, FeedbackPrimitive::Kind kind, float r, float g, float b)
{
    int n = 0;
    for (const FeedbackPrimitive& p : prims)
        if (p.kind == kind && std::fabs(p.rgba[0] - r) < 1e-4f && std::fabs(p.rgba[1] - g) < 1e-4f &&
            std::fabs(p.rgba[2] - b) < 1e-4f)
            n++;
    return n;
}

// A projection that holds the whole island and its sky, so feedback clips nothing.
void wide_projection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-200, 200, -200, 200, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The demo's own projection back, after wide_projection().
void demo_projection()
{
    opengl_setup();
}

// Draws the shore alone at t as a frame of its own would.
void shore_frame(float t)
{
    glDepthMask(GL_TRUE);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    ranta(t);
}

}   // namespace

TEST(RantaBuild, ReseedsAndTakesItsDraws)
{
    for (unsigned before : {0u, SEED_AT_LOAD, 777u}) {
        setSeed(before);
        Shore shore;
        EXPECT_EQ(SEED, 4103691330u) << "seed before the build: " << before;
    }
}

TEST(RantaBuild, IslandIsSevenBumpsOverASeaAtZero)
{
    Shore shore;
    struct Case {
        float x, z, height;
    } cases[] = {
        {0, 0, 1.0f},            // bump 1 alone
        {5, 4, 1.0897145f},      // bump 2 plus the flank of bump 6
        {2, 3.4f, 1.1119835f},   // bump 3 plus the flank of bump 6
        {-3, 3, 1.0f},           // bump 5 alone
        {-5, 5.8f, 0.4067366f},  // only the flank of bump 4, whose centre is off the grid
        {-6, -6, 0},             // open sea
        {5.8f, -6, 0},
        {0, -3.2f, 0},           // just beyond bump 1's reach
    };
    for (const Case& c : cases) {
        int j = (int)std::lround(c.x / 0.2 + 30), i = (int)std::lround(c.z / 0.2 + 30);
        const Vector& flat = rantagrid[i * rantagridx + j];
        const Vector& land = saari[i * rantagridx + j];
        EXPECT_NEAR(flat.x, c.x, 1e-5) << c.x << ", " << c.z;
        EXPECT_NEAR(flat.z, c.z, 1e-5) << c.x << ", " << c.z;
        EXPECT_EQ(flat.y, 0.0f);
        EXPECT_EQ(land.x, flat.x);
        EXPECT_EQ(land.z, flat.z);
        EXPECT_NEAR(land.y, c.height, 2e-6) << c.x << ", " << c.z;
    }
    EXPECT_EQ(rantagrid[0].x, -6.0f);
    EXPECT_NEAR(rantagrid[rantagridx * rantagridz - 1].z, 5.8f, 1e-6);
}

TEST(RantaBuild, HousesRiseInTurnAroundTheCentre)
{
    Shore shore;
    // The first and last house from the reseeded sequence.
    EXPECT_NEAR(talot[0].position.x, -1.3361643f, 1e-5);
    EXPECT_NEAR(talot[0].position.z, 3.7590028f, 1e-5);
    EXPECT_NEAR(talot[0].height, 3.3478319f, 1e-5);
    EXPECT_NEAR(talot[0].color.x, 0.6012167f, 1e-6);
    EXPECT_EQ(talot[0].stripePeriod, 3);
    EXPECT_NEAR(talot[49].height, 3.7730740f, 1e-5);
    EXPECT_EQ(talot[49].stripePeriod, 3);

    int tall = 0;
    for (int i = 0; i < talocount; i++) {
        const Talo& h = talot[i];
        EXPECT_NEAR(h.startTime, 0.1 + 0.008 * i, 1e-6) << i;
        EXPECT_NEAR(h.endTime - h.startTime, 0.006, 1e-6) << i;
        EXPECT_EQ(h.width, 0.3f);
        EXPECT_EQ(h.position.y, 0.0f);
        EXPECT_LE((h.position - keskusta).length(), 2.0f + 1e-5f) << i;
        EXPECT_TRUE(h.color.x == h.color.y && h.color.y == h.color.z);
        EXPECT_GE(h.stripePeriod, 2);
        EXPECT_LE(h.stripePeriod, 5);
        if (h.height > 3) tall++;
    }
    EXPECT_EQ(tall, 22);   // the ones with an antenna
}

TEST(RantaBuild, GadgetsComeFromTheFourPointsOfTheCompass)
{
    Shore shore;
    EXPECT_NEAR(vekottimet[0].color.x, 0.5601771f, 1e-6);
    // Jitter of gadget 0: x from the last draw, z from the first.
    EXPECT_NEAR(vekottimet[0].to.x, -0.1650248f, 1e-6);
    EXPECT_NEAR(vekottimet[0].to.y, 2.1f + 0.2581645f, 1e-6);
    EXPECT_NEAR(vekottimet[0].to.z, 4.0f + 0.0282711f, 1e-6);

    const Vector offsets[4] = {Vector(-10, 0, 0), Vector(10, 0, 0), Vector(0, 0, 10), Vector(0, 0, -10)};
    const Vector cloud(0, 2.1f, 4);
    for (int i = 0; i < vekotincount; i++) {
        const Vekotin& v = vekottimet[i];
        EXPECT_NEAR(v.startTime, 0.35 + 0.001 * i, 1e-6) << i;
        EXPECT_NEAR(v.endTime, v.startTime + 0.27, 1e-6) << i;
        Vector path = v.from - v.to;
        EXPECT_NEAR(path.x, offsets[i % 4].x, 1e-5) << i;
        EXPECT_NEAR(path.y, 0, 1e-5) << i;
        EXPECT_NEAR(path.z, offsets[i % 4].z, 1e-5) << i;
        Vector jitter = v.to - cloud;
        EXPECT_LE(std::fabs(jitter.x), 0.3f + 1e-6f);
        EXPECT_LE(std::fabs(jitter.y), 0.3f + 1e-6f);
        EXPECT_LE(std::fabs(jitter.z), 0.3f + 1e-6f);
    }
    EXPECT_LE(vekottimet[380].endTime, 1.0f);
    EXPECT_GT(vekottimet[381].endTime, 1.0f);   // still in the air when the scene ends
}

TEST(RantaBuild, SearchlightsStandOnARing)
{
    Shore shore;
    EXPECT_NEAR(valonheittimet[0].length, 1.1933015f, 1e-6);
    EXPECT_NEAR(valonheittimet[0].speed, 16.515892f, 1e-5);
    EXPECT_NEAR(valonheittimet[10].length, 1.0986930f, 1e-6);
    EXPECT_NEAR(valonheittimet[10].speed, 21.688255f, 1e-5);
    for (int i = 0; i < valonheitincount; i++) {
        const Valonheitin& l = valonheittimet[i];
        double angle = 2 * M_PI * i / 11;
        EXPECT_NEAR(l.position.x, 1.7 * std::sin(angle), 1e-5) << i;
        EXPECT_NEAR(l.position.z, 4 + 1.7 * std::cos(angle), 1e-5) << i;
        EXPECT_EQ(l.position.y, 0.5f);
        EXPECT_NEAR(l.startTime, 0.5 + 0.1 * i / 11, 1e-6) << i;
        EXPECT_NEAR(l.endTime, l.startTime + 0.1, 1e-6) << i;
        EXPECT_GE(l.length, 0.9424776f);
        EXPECT_LE(l.length, 1.2424777f);
        EXPECT_GE(l.speed, 15.0f);
        EXPECT_LE(l.speed, 22.0f);
    }
}

TEST(RantaObjects, HouseGrowsByWholeLayers)
{
    gl_context();
    wide_projection();
    Talo h;
    h.position = Vector(0, 0, 0);
    h.color = Vector(0.5f, 0.5f, 0.5f);   // dark bands (0.4, 0.4, 0.44)
    h.height = 4;                         // tall: has an antenna
    h.width = 0.3f;
    h.startTime = 0;
    h.endTime = 1;
    h.stripePeriod = 3;

    auto walls = [](const std::vector<FeedbackPrimitive>& f) {
        return count_colour(f, FeedbackPrimitive::Polygon, 0.5f, 0.5f, 0.5f) + count_colour(f, FeedbackPrimitive::Polygon, 0.4f, 0.4f, 0.44f);
    };
    // Period 3: a dark layer, then two light ones drawn as one band. 130 layers
    // make 44 dark bands and 43 light ones.
    // One layer is one dark band: two wall quads, however the driver reports them.
    int perBand = walls(capture_feedback([&] { h.draw(0.008f, 1); }));
    ASSERT_TRUE(perBand == 2 || perBand == 4) << perBand;

    struct Case {
        float p;
        int bands, dark;
    } cases[] = {
        {0.00005f, 0, 0},   // not started: nothing at all
        {0.0002f, 0, 0},    // started: no layer yet, but the antenna
        {0.4999f, 43, 22},  // 64 layers: the last one dark
        {0.5f, 44, 22},     // 65 layers: one light layer on top
        {1, 87, 44},
    };
    for (const Case& c : cases) {
        std::vector<FeedbackPrimitive> f = capture_feedback([&] { h.draw(c.p, 1); });
        EXPECT_EQ(walls(f), c.bands * perBand) << c.p;
        EXPECT_EQ(count_colour(f, FeedbackPrimitive::Polygon, 0.4f, 0.4f, 0.44f), c.dark * perBand) << c.p;
        bool started = c.p >= 0.0001f;
        EXPECT_EQ(count_colour(f, FeedbackPrimitive::Line, 0, 0, 0), started ? 1 : 0) << c.p;
        EXPECT_EQ(count_colour(f, FeedbackPrimitive::Point, 0, 0, 0), started ? 1 : 0) << c.p;
        if (started) {
            GLfloat size;
            glGetFloatv(GL_POINT_SIZE, &size);
            EXPECT_FLOAT_EQ(size, 2.5f * c.p);
        }
    }

    h.height = 2.5f;   // a low house has no antenna
    std::vector<FeedbackPrimitive> low = capture_feedback([&] { h.draw(1, 1); });
    EXPECT_EQ(count_colour(low, FeedbackPrimitive::Line, 0, 0, 0), 0);
    EXPECT_EQ(count_colour(low, FeedbackPrimitive::Point, 0, 0, 0), 0);
    demo_projection();
}

TEST(RantaObjects, GadgetFliesOnlyBetweenLaunchAndLanding)
{
    gl_context();
    wide_projection();
    Vekotin v;
    v.startTime = 0.2f;
    v.endTime = 0.5f;
    v.from = Vector(-10, 2, 4);
    v.to = Vector(0, 2, 4);
    v.color = Vector(0.6f, 0.6f, 0.6f);
    struct Case {
        float t, s, alpha;   // alpha < 0: nothing drawn
    } cases[] = {
        {0.1f, 1, -1}, {0.2f, 1, -1},      // before and at launch
        {0.5f, 1, -1}, {0.7f, 1, -1},      // landed: gone
        {0.35f, 1, 1}, {0.35f, 0.5f, 0.5f},
        {0.21f, 1, (float)(3 * std::sin(M_PI / 30))},   // still fading in
    };
    for (const Case& c : cases) {
        std::vector<FeedbackPrimitive> f = capture_feedback([&] { v.draw(c.t, c.s); });
        int faces = count_colour(f, FeedbackPrimitive::Polygon, 0.6f, 0.6f, 0.6f);
        if (c.alpha < 0) {
            EXPECT_EQ(faces, 0) << c.t;
            continue;
        }
        ASSERT_GT(faces, 0) << c.t;
        EXPECT_NEAR(f[0].rgba[3], c.alpha, 1e-5) << c.t;
    }
    demo_projection();
}

TEST(RantaFrame, LeavesAdditiveBlendDepthOnAndTheCamera)
{
    gl_context();
    Shore shore;
    glLineWidth(3);   // the shore never sets the line width
    glEnable(GL_TEXTURE_2D);
    shore_frame(0.5f);

    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint src, dst, mask;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    glGetIntegerv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(mask, GL_TRUE);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat width, size;
    glGetFloatv(GL_LINE_WIDTH, &width);
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(width, 3.0f);
    EXPECT_FLOAT_EQ(size, 2.5f);   // the last tall house has finished by t = 0.5

    // The modelview holds the camera: the eye at (2.25, 1.55, -5.3) maps to the origin.
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    double eye[3] = {2.25, 1.55 + 40 * std::pow(0.5, 60), -5.3};
    for (int r = 0; r < 3; r++)
        EXPECT_NEAR(m[r] * eye[0] + m[4 + r] * eye[1] + m[8 + r] * eye[2] + m[12 + r], 0, 1e-5) << r;

    // Halfway through the last house, which is tall: its antenna point is half size.
    shore_frame(0.495f);
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_NEAR(size, 1.25f, 1e-3);
    glLineWidth(1);
}

TEST(RantaFrame, ClearcolorFallsToBlackBetween07And09)
{
    gl_context();
    Shore shore;
    struct Case {
        float t, grey;
    } cases[] = {{0, 1}, {0.5f, 1}, {0.7f, 1}, {0.8f, 0.5f}, {0.9f, 0}, {0.97f, 0}, {1, 0}};
    for (const Case& c : cases) {
        clearcolor = Vector(0.3f, 0.6f, 0.9f);
        shore_frame(c.t);
        EXPECT_NEAR(clearcolor.x, c.grey, 1e-6) << c.t;
        EXPECT_EQ(clearcolor.y, clearcolor.x) << c.t;
        EXPECT_EQ(clearcolor.z, clearcolor.x) << c.t;
    }
    clearcolor = Vector(1, 1, 1);
}

TEST(RantaFrame, MonolithGoneBetween062And0954)
{
    gl_context();
    Shore shore;
    struct Case {
        float t, alpha;   // alpha 0: not drawn
    } cases[] = {
        {0, 1}, {0.3f, 1}, {0.61f, 0.5f},     // fully there, then half gone
        {0.62f, 0}, {0.7f, 0}, {0.95f, 0},    // gone while s = 1
        {0.98f, 1 - 7 * (float)std::sin(M_PI * 0.98)},   // faintly back as s falls
    };
    for (const Case& c : cases) {
        wide_projection();
        std::vector<FeedbackPrimitive> f = capture_feedback([&] { ranta(c.t); });
        // Its sides are the only primitives in the flat grey 0.14.
        std::vector<float> alphas;
        for (const FeedbackPrimitive& p : f)
            if (p.kind == FeedbackPrimitive::Polygon && std::fabs(p.rgba[0] - 0.14f) < 1e-4f && p.rgba[1] == p.rgba[0] &&
                p.rgba[2] == p.rgba[0])
                alphas.push_back(p.rgba[3]);
        if (c.alpha == 0) {
            EXPECT_TRUE(alphas.empty()) << c.t;
            continue;
        }
        ASSERT_FALSE(alphas.empty()) << c.t;
        for (float a : alphas) EXPECT_NEAR(a, c.alpha, 1e-3) << c.t;
    }
    demo_projection();
}

TEST(RantaFrame, CoastlineIsRaggedByWholeCells)
{
    gl_context();
    Shore shore;
    wide_projection();
    // What one quad becomes in feedback, to count quads rather than pieces.
    int perQuad = (int)capture_feedback([] {
        glBegin(GL_QUADS);
        glVertex3f(0, 0, 0);
        glVertex3f(1, 0, 0);
        glVertex3f(1, 1, 0);
        glVertex3f(0, 1, 0);
        glEnd();
    }).size();
    ASSERT_GT(perQuad, 0);
    // At t = 0 the island cells are the only polygons tinted green.
    std::vector<FeedbackPrimitive> f = capture_feedback([] { ranta(0); });
    int green = 0;
    for (const FeedbackPrimitive& p : f)
        if (p.kind == FeedbackPrimitive::Polygon && p.rgba[1] > p.rgba[0] + 0.01f) green++;
    // 1984 of the 59 × 59 cells have a raised corner; 30 of them just one.
    EXPECT_EQ(green, 1984 * perQuad);
    demo_projection();
}

TEST(RantaFrame, SkyKeepsTheDepthStateItFinds)
{
    gl_context();
    Shore shore;
    // A red layer nearer than the sky bands in the upper half, as the flowers
    // leave during the overlap; at t = 0 the island is still transparent.
    for (bool depthTest : {true, false}) {
        glDepthMask(GL_TRUE);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        perspective2D(1, 1);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glColor3f(1, 0, 0);
        glBegin(GL_QUADS);
        glVertex3f(0, 0, 0.5f);   // window depth 0.25
        glVertex3f(1, 0, 0.5f);
        glVertex3f(1, 1, 0.5f);
        glVertex3f(0, 1, 0.5f);
        glEnd();
        perspective3D();
        if (!depthTest) glDisable(GL_DEPTH_TEST);

        glLoadIdentity();
        ranta(0);
        std::vector<unsigned char> rgb = gl_pixels();
        const unsigned char* upper = pixel_at(rgb, 20, 20);
        const unsigned char* lower = pixel_at(rgb, 20, 400);
        EXPECT_EQ(upper[1], depthTest ? 0 : 255) << "depth test " << depthTest;
        EXPECT_EQ(lower[0], 255);
        EXPECT_EQ(lower[1], 0) << "the lower half shows what lies under the transparent island";
    }

    // The sky alone writes no depth.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    ranta_tausta(0.5f);
    GLfloat depth;
    glReadPixels(320, 400, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_EQ(depth, 1.0f);
    GLint mask;
    glGetIntegerv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST(RantaFrame, FirstFrameShowsOnlyTheMonolith)
{
    gl_context();
    Shore shore;
    shore_frame(0);
    std::vector<unsigned char> rgb = gl_pixels();
    int monolith = 0, other = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        unsigned char r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
        if (r == 255 && g == 255 && b == 255) continue;
        if (r == g && g == b && r <= 64) monolith++;   // greys 0.14 .. 0.25
        else other++;
    }
    EXPECT_GT(monolith, 50);
    EXPECT_EQ(other, 0);
}

TEST(RantaFrame, TownAtDuskMainLook)
{
    gl_context();
    Shore shore;
    shore_frame(0.5f);
    std::vector<unsigned char> rgb = gl_pixels();
    // Top band of the sky: 1 - (31/32)·0.375 of white.
    const unsigned char* top = pixel_at(rgb, 2, 0);
    EXPECT_NEAR(top[0], 0.63671875 * 255, 1.5);
    EXPECT_EQ(top[0], top[2]);
    // Pale green island cells fill a good part of the picture.
    int green = count_pixels(rgb, [](int r, int g, int b) { return g > r + 8 && g > b + 8; });
    EXPECT_GT(green, 640 * 480 / 5);
}

TEST(RantaFrame, EverythingAfterTheShoreIsOnBlack)
{
    gl_demo();
    demo_seek(270000);
    EXPECT_EQ(clearcolor.x, 0.0f);
    EXPECT_EQ(clearcolor.y, 0.0f);
    EXPECT_EQ(clearcolor.z, 0.0f);
}
