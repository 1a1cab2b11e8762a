// primitives_test.cpp: the geometry each primitive sends, read back through GL feedback.
#include "support/gl_context.h"
#include "render/primitives.h"
#include "support/feedback_capture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// One vertex after capture has undone the window mapping, with the colour and texture coordinates
// that feedback returned for it.
struct Vertex {
    float x, y, z;     // object coordinates
    float rgba[4];
    float s, t;
};

// Polygon counts depend on how OpenGL splits a face, so the tests examine the vertices and do not
// expect a fixed number of polygons.
struct Primitive {
    GLenum kind;       // GL_POINT_TOKEN, GL_LINE_TOKEN (also for resets), GL_POLYGON_TOKEN
    std::vector<Vertex> v;
};

// Runs draw() in feedback mode with an orthographic frame from -2 to 2 on every axis.
std::vector<FeedbackPrimitive> feedback_in_ortho(const std::function<void()>& draw)
{
    gl_context();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Feedback returns geometry after clipping, so a shape has to stay within -2 to 2 for its own
    // corners to come back.
    glOrtho(-2, 2, -2, 2, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    std::vector<FeedbackPrimitive> fed = capture_feedback(draw);
    glMatrixMode(GL_PROJECTION);
    // Popped after the capture, since draw() needs the orthographic frame. The modelview is not
    // saved: it stays as draw() left it, starting from identity.
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return fed;
}

// The same, with the window coordinates mapped back to object coordinates.
std::vector<Primitive> capture(const std::function<void()>& draw)
{
    std::vector<FeedbackPrimitive> fed = feedback_in_ortho(draw);
    // A non-fatal check, because GoogleTest's ASSERT macros return without a value and cannot be
    // used in a function that returns a vector.
    EXPECT_FALSE(fed.empty());

    std::vector<Primitive> out;
    for (const FeedbackPrimitive& f : fed) {
        if (f.kind == FeedbackPrimitive::Point) {
            ADD_FAILURE() << "unexpected point";
            break;
        }
        Primitive p;
        p.kind = f.kind == FeedbackPrimitive::Polygon ? GL_POLYGON_TOKEN : GL_LINE_TOKEN;
        // Each vertex takes three floats in xyz, four in rgba and two in st, hence the different
        // strides.
        for (size_t k = 0; k < f.xyz.size() / 3; k++) {
            Vertex v;
            // Undoes the 640 × 480 viewport and the frame: window x = 400 gives (400 / 320 - 1) ×
            // 2 = 0.5. Depth grows away from the viewer, so z changes sign: depth 0.25 gives 1.
            v.x = (float)((f.xyz[3 * k] / 320.0 - 1) * 2);
            v.y = (float)((f.xyz[3 * k + 1] / 240.0 - 1) * 2);
            v.z = (float)(-(f.xyz[3 * k + 2] * 2.0 - 1) * 2);
            for (int c = 0; c < 4; c++) v.rgba[c] = f.rgba[4 * k + c];
            v.s = f.st[2 * k];
            v.t = f.st[2 * k + 1];
            p.v.push_back(v);
        }
        out.push_back(p);
    }
    return out;
}

// The window mapping keeps about 1e-5 of the coordinates.
const float EPS = 2e-5f;

bool near(const Vertex& v, float x, float y, float z)
{
    return std::fabs(v.x - x) < EPS && std::fabs(v.y - y) < EPS && std::fabs(v.z - z) < EPS;
}

}  // namespace

TEST(Primitives, AntiRotateReadsTheRowsOfTheRotation)
{
    gl_context();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Vector a, b, c;
    antiRotate(&a, &b, &c);
    EXPECT_EQ(a, Vector(1, 0, 0));
    EXPECT_EQ(b, Vector(0, 1, 0));
    EXPECT_EQ(c, Vector(0, 0, 1));
    // A quarter turn about z plus a translation: the camera's right is -y in object space.
    glTranslatef(5, 6, 7);
    // The upper rows of the matrix become (0, -1, 0) and (1, 0, 0), which are the expected a and
    // b. The translation sits in the fourth column and must not show up in them.
    glRotatef(90, 0, 0, 1);
    antiRotate(&a, &b, &c);
    // antiRotate reads the current modelview, so the matrix is reset after the call.
    glLoadIdentity();
    EXPECT_NEAR(a.x, 0, 1e-6);
    EXPECT_NEAR(a.y, -1, 1e-6);
    EXPECT_NEAR(b.x, 1, 1e-6);
    EXPECT_NEAR(b.y, 0, 1e-6);
    EXPECT_NEAR(c.z, 1, 1e-6);
}

TEST(Primitives, BillboardSpansTwiceItsSizeWithTexCoordsUpright)
{
    // The third direction is far from the others on purpose: if it had any effect, the corners
    // would move away from the expected square.
    Vector centre(0, 0, 0), across(1, 0, 0), upward(0, 1, 0), ignored(9, 9, 9);
    auto prims = capture([&] { billboard(centre, across, upward, ignored, 0.5f); });
    struct Corner {
        float x, y, s, t;
        int seen;
    } corners[] = {{-0.5f, -0.5f, 0, 0, 0}, {0.5f, -0.5f, 1, 0, 0}, {0.5f, 0.5f, 1, 1, 0}, {-0.5f, 0.5f, 0, 1, 0}};
    for (const Primitive& p : prims) {
        ASSERT_EQ(p.kind, (GLenum)GL_POLYGON_TOKEN);
        for (const Vertex& v : p.v) {
            bool known = false;
            // Vertices are matched by position, not order, and a corner may be seen more than once
            // if the quad comes back as triangles. Each must still carry its own s and t.
            for (Corner& c : corners)
                if (near(v, c.x, c.y, 0)) {
                    known = true;
                    c.seen++;
                    EXPECT_NEAR(v.s, c.s, 1e-6);
                    EXPECT_NEAR(v.t, c.t, 1e-6);
                }
            EXPECT_TRUE(known) << v.x << "," << v.y << "," << v.z;
        }
    }
    for (const Corner& c : corners) EXPECT_GT(c.seen, 0) << c.x << "," << c.y;
}

TEST(Primitives, CircleRunsClockwiseFromTheTopAndCloses)
{
    Vector centre(0, 0, 0);
    auto prims = capture([&] { circle(centre, 1); });
    // Fatal, because the fixed indices 11 and 46 are read below.
    ASSERT_EQ(prims.size(), 47u);   // 48 points, 47 segments
    EXPECT_TRUE(near(prims[0].v[0], 0, 1, 0));
    // A quarter of the way around (point 12 of 47 steps) is near +x: clockwise from +z.
    const Vertex& quarter = prims[11].v[1];
    // Twelve steps of 360 / 47 degrees make 91.9 degrees, so the point lies near (0.9994, -0.033),
    // inside both tolerances. A circle running the other way would give x near -1.
    EXPECT_NEAR(quarter.x, 1, 0.002);
    EXPECT_NEAR(quarter.y, 0, 0.04);
    const Vertex& last = prims[46].v[1];
    EXPECT_NEAR(last.x, 0, 1e-5);
    EXPECT_NEAR(last.y, 1, 1e-5);
    // Each segment must begin where the one before ended, so the outline has no gaps.
    for (size_t i = 1; i < prims.size(); i++) EXPECT_TRUE(near(prims[i].v[0], prims[i - 1].v[1].x, prims[i - 1].v[1].y, 0));
}

TEST(Primitives, FilledCircleIsADiscInItsPlane)
{
    Vector centre(0.5f, -0.25f, 0.3f);
    auto prims = capture([&] { filledcircle(centre, 1); });
    ASSERT_FALSE(prims.empty());
    // The starting values lie outside the captured frame, so the first vertex replaces them all.
    float top = -9, bottom = 9, left = 9, right = -9;
    for (const Primitive& p : prims) {
        ASSERT_EQ(p.kind, (GLenum)GL_POLYGON_TOKEN);
        for (const Vertex& v : p.v) {
            // Every vertex has to lie on the rim; a fan built around a centre vertex would fail
            // here.
            EXPECT_NEAR(std::hypot(v.x - 0.5, v.y + 0.25), 1, 1e-4);
            EXPECT_NEAR(v.z, 0.3, 1e-5);
            top = std::max(top, v.y);
            bottom = std::min(bottom, v.y);
            left = std::min(left, v.x);
            right = std::max(right, v.x);
        }
    }
    // The top is expected as an exact vertex at -0.25 + 1 = 0.75. The other three extremes may
    // fall between vertices, so they get a margin of 0.01.
    EXPECT_NEAR(top, 0.75, 1e-5);
    EXPECT_LT(bottom, -1.24);
    EXPECT_LT(left, -0.49);
    EXPECT_GT(right, 1.49);
}

TEST(Primitives, MonolithFacesHaveTheirGreysAndProportions)
{
    auto prims = capture([] { monoliitti(Vector(0, 0, 0), 0.7f, 1); });
    float lo[3] = {9, 9, 9}, hi[3] = {-9, -9, -9};
    int faces[3] = {0, 0, 0};
    for (const Primitive& p : prims) {
        ASSERT_EQ(p.kind, (GLenum)GL_POLYGON_TOKEN);
        // Which axis the face is flat along tells its grey.
        bool flat[3] = {true, true, true};
        // An axis is flat when all the polygon's vertices share the first one's coordinate; that
        // axis is the face's normal.
        const float first[3] = {p.v[0].x, p.v[0].y, p.v[0].z};
        for (const Vertex& v : p.v) {
            const float c[3] = {v.x, v.y, v.z};
            for (int a = 0; a < 3; a++) {
                lo[a] = std::min(lo[a], c[a]);
                hi[a] = std::max(hi[a], c[a]);
                flat[a] = flat[a] && std::fabs(c[a] - first[a]) < EPS;
            }
            EXPECT_NEAR(v.rgba[3], 0.7, 1e-3);
        }
        // Faces flat in y are 0.25, in x 0.14 and in z 0.2. The counters below use the same order:
        // y, x, z.
        float grey = flat[1] ? 0.25f : flat[0] ? 0.14f : 0.2f;
        ASSERT_TRUE(flat[0] || flat[1] || flat[2]);
        faces[flat[1] ? 0 : flat[0] ? 1 : 2]++;
        for (const Vertex& v : p.v)
            for (int k = 0; k < 3; k++) EXPECT_NEAR(v.rgba[k], grey, 2e-3);
    }
    EXPECT_GT(faces[0], 0);
    EXPECT_GT(faces[1], 0);
    EXPECT_GT(faces[2], 0);
    // At size 1 the box is 0.4 wide, 0.9 high and 0.1 deep, and it stands on the given point
    // instead of being centred on it in y.
    const float expect_lo[3] = {-0.2f, 0, -0.05f}, expect_hi[3] = {0.2f, 0.9f, 0.05f};
    for (int a = 0; a < 3; a++) {
        EXPECT_NEAR(lo[a], expect_lo[a], EPS) << a;
        EXPECT_NEAR(hi[a], expect_hi[a], EPS) << a;
    }
    GLfloat colour[4];
    // The z faces' grey and the alpha stay behind as the current colour, so later drawing has to
    // set its own.
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.2f);
    EXPECT_FLOAT_EQ(colour[3], 0.7f);
}

// In pieces or in one draw, the same points, segments and strip segments in the same
// order: a strip's pieces share their end vertices, and no piece splits a line.
TEST(Primitives, DrawSmoothedSendsWhatOneDrawSends)
{
    gl_context();
    // The radius stays below 0.9, so nothing is clipped and the primitive counts follow from the
    // vertex counts alone. Each case must end within these 1000 vertices: the longest GL_LINES
    // case needs 2 × SMOOTH_DRAW_VERTICES + 4 of them.
    std::vector<Vector> spiral(1000);
    for (size_t k = 0; k < spiral.size(); k++)
        spiral[k] = Vector((float)(0.9 * k / 1000 * std::cos(0.05 * k)), (float)(0.9 * k / 1000 * std::sin(0.05 * k)), 0);
    // The counts sit at and just past the piece size, where a cut could go wrong, and most start
    // at a non-zero first to check that pieces keep the offset.
    struct Case {
        GLenum mode;
        int first, count;
    } cases[] = {
        {GL_LINE_STRIP, 0, 1000}, {GL_LINE_STRIP, 3, SMOOTH_DRAW_VERTICES}, {GL_LINE_STRIP, 0, SMOOTH_DRAW_VERTICES + 1},
        {GL_LINE_STRIP, 7, 2},    {GL_LINES, 0, 1000},                     {GL_LINES, 2, 2 * SMOOTH_DRAW_VERTICES + 2},
        {GL_POINTS, 1, 777},
    };
    glEnableClientState(GL_VERTEX_ARRAY);
    // OpenGL keeps this pointer and reads through it at each draw, so the spiral must not be
    // resized or freed while the array is in use.
    glVertexPointer(3, GL_FLOAT, sizeof(Vector), spiral.data());
    for (const Case& c : cases) {
        auto one = feedback_in_ortho([&] { glDrawArrays(c.mode, c.first, c.count); });
        auto pieces = feedback_in_ortho([&] { draw_smoothed(c.mode, c.first, c.count); });
        // A strip of n vertices gives n - 1 segments, GL_LINES gives n / 2 and points n: 1000
        // vertices make 999 or 500 segments. Checking the single draw first makes sure the
        // reference itself is complete.
        ASSERT_EQ(one.size(), (size_t)(c.mode == GL_LINE_STRIP ? c.count - 1 : c.mode == GL_LINES ? c.count / 2 : c.count));
        ASSERT_EQ(pieces.size(), one.size()) << c.mode << " " << c.count;
        for (size_t i = 0; i < one.size(); i++) {
            EXPECT_EQ(pieces[i].kind, one[i].kind);
            // Exact equality is fair, since both draws send the same vertices through the same
            // matrices. A strip piece that did not repeat the previous end vertex would lose a
            // segment at each cut.
            EXPECT_EQ(pieces[i].xyz, one[i].xyz) << c.mode << " " << c.count << ": primitive " << i;
        }
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}
