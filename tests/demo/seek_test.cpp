// Seeking from anywhere to anywhere: what the seek puts back is what a run from
// the start at 60 frames per second has, whatever was drawn before it.
#include "demo/demo.h"
#include "support/gl_context.h"
#include "support/picture.h"
#include "support/sameness.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// A wide read of OpenGL state, beyond what the seek keeps: a scene that starts
// changing something new shows up here.
static std::map<std::string, std::vector<float>> gl_dump()
{
    std::map<std::string, std::vector<float>> d;
#define CAP(name) d[#name] = {(float)glIsEnabled(name)};
    CAP(GL_ALPHA_TEST) CAP(GL_BLEND) CAP(GL_COLOR_MATERIAL) CAP(GL_CULL_FACE) CAP(GL_DEPTH_TEST) CAP(GL_DITHER)
    CAP(GL_FOG) CAP(GL_LIGHTING) CAP(GL_LIGHT0) CAP(GL_LINE_SMOOTH) CAP(GL_LINE_STIPPLE) CAP(GL_NORMALIZE)
    CAP(GL_POINT_SMOOTH) CAP(GL_POLYGON_SMOOTH) CAP(GL_POLYGON_OFFSET_FILL) CAP(GL_SCISSOR_TEST) CAP(GL_STENCIL_TEST)
    CAP(GL_TEXTURE_1D) CAP(GL_TEXTURE_2D) CAP(GL_TEXTURE_GEN_S) CAP(GL_TEXTURE_GEN_T) CAP(GL_VERTEX_ARRAY)
    CAP(GL_COLOR_ARRAY) CAP(GL_NORMAL_ARRAY) CAP(GL_TEXTURE_COORD_ARRAY)
#undef CAP
#define VAL(name, n)                      \
    {                                     \
        std::vector<float> v(n);          \
        glGetFloatv(name, v.data());      \
        d[#name] = v;                     \
    }
    VAL(GL_BLEND_SRC, 1) VAL(GL_BLEND_DST, 1) VAL(GL_DEPTH_FUNC, 1) VAL(GL_DEPTH_WRITEMASK, 1) VAL(GL_ALPHA_TEST_FUNC, 1)
    VAL(GL_COLOR_WRITEMASK, 4) VAL(GL_CURRENT_COLOR, 4) VAL(GL_CURRENT_TEXTURE_COORDS, 4) VAL(GL_CURRENT_NORMAL, 3)
    VAL(GL_LINE_WIDTH, 1) VAL(GL_POINT_SIZE, 1) VAL(GL_SHADE_MODEL, 1) VAL(GL_MATRIX_MODE, 1) VAL(GL_VIEWPORT, 4)
    VAL(GL_TEXTURE_BINDING_2D, 1) VAL(GL_POINT_SMOOTH_HINT, 1) VAL(GL_LINE_SMOOTH_HINT, 1)
    VAL(GL_PERSPECTIVE_CORRECTION_HINT, 1) VAL(GL_POLYGON_MODE, 2) VAL(GL_CULL_FACE_MODE, 1) VAL(GL_FRONT_FACE, 1)
    VAL(GL_MODELVIEW_MATRIX, 16) VAL(GL_PROJECTION_MATRIX, 16) VAL(GL_TEXTURE_MATRIX, 16)
    VAL(GL_MODELVIEW_STACK_DEPTH, 1) VAL(GL_PROJECTION_STACK_DEPTH, 1)
#undef VAL
    GLint env = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    d["GL_TEXTURE_ENV_MODE"] = {(float)env};
    d["clearcolor"] = {clearcolor.x, clearcolor.y, clearcolor.z};
    return d;
}

// The frames of a 60 fps run where the set of scenes drawn changes.
static std::vector<int> stretch_start_times()
{
    std::vector<int> times;
    auto set = [](int ms) {
        ActiveScene a[SCENE_COUNT];
        int n = timeline_at(ms, a);
        unsigned bits = 0;
        for (int i = 0; i < n; i++) bits |= 1u << a[i].index;
        return bits;
    };
    for (int k = 1; frame_time_60(k) <= DEMO_LAST_MS; k++)
        if (set(frame_time_60(k)) != set(frame_time_60(k - 1))) times.push_back(frame_time_60(k));
    return times;
}

TEST(Seek, PutsBackWhatARunFromTheStartLeavesAtEveryChangeOfScenes)
{
    gl_demo();
    std::vector<int> starts = stretch_start_times();
    ASSERT_GT(starts.size(), 20u);
    for (int ms : starts) {
        // The run from the start, then the same moment reached from the far end.
        demo_rewind();
        demo_seek(ms);
        std::map<std::string, std::vector<float>> replayed = gl_dump();
        demo_seek(DEMO_LAST_MS);
        demo_frame(DEMO_LAST_MS);
        demo_seek(ms);
        std::map<std::string, std::vector<float>> sought = gl_dump();
        for (const auto& [name, value] : replayed) EXPECT_EQ(sought[name], value) << name << " at " << ms << " ms";
    }
}

TEST(Seek, SameFrameWhicheverWayTheSeekCame)
{
    gl_demo();
    const int times[] = {131000, 250000, 50000, 170800, 3000};
    std::map<int, std::vector<unsigned char>> first;
    for (int round = 0; round < 2; round++)
        for (int i = 0; i < 5; i++) {
            int ms = times[round ? 4 - i : i];   // the second round backwards
            demo_seek(ms);
            demo_frame(ms);
            glFinish();
            std::vector<unsigned char> rgb = gl_pixels();
            if (round == 0)
                first[ms] = rgb;
            else
                EXPECT_TRUE(rgb == first[ms]) << ms << " ms";
        }
}

// The player's seek draws only the frame before the new time: its picture looks
// the same as the exact seek's (which --frame and shots use), by the measure the
// reference frames use.
TEST(Seek, QuickSeekLooksTheSameAsTheExactOne)
{
    gl_demo();
    auto picture = [] {
        Picture p;
        p.width = 640;
        p.height = 480;
        p.rgb = gl_pixels();
        return p;
    };
    for (int ms : {17000, 100000, 131000, 170800, 229000, 262000, 290000}) {
        demo_seek(ms);
        demo_frame(ms);
        glFinish();
        Picture exact = picture();
        demo_seek(DEMO_LAST_MS - ms, SEEK_QUICK_FRAMES);   // somewhere else first
        demo_frame(DEMO_LAST_MS - ms);
        demo_seek(ms, SEEK_QUICK_FRAMES);
        demo_frame(ms);
        glFinish();
        Sameness s = compare_pictures(picture(), exact);
        std::printf("sameness: quick seek to %d ms: %s\n", ms, summary(s).c_str());
        EXPECT_TRUE(looks_same(s)) << ms << " ms: " << summary(s);
    }
}
