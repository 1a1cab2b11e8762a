// The fixed OpenGL state the demo starts its first frame with, and the 2D/3D switch.
#include "support/gl_context.h"

#include "demo/demo.h"
#include "shell/win32.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

static GLint geti(GLenum e)
{
    GLint v = 0;
    glGetIntegerv(e, &v);
    return v;
}

TEST(View, AfterStartUp)
{
    // gl_window is used here instead of gl_context, so that the values checked below come from
    // demo_startup.
    gl_window();   // the driver's defaults: only start-up sets the fixed state
    demo_startup();
    EXPECT_TRUE(glIsEnabled(GL_POINT_SMOOTH));
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_EQ(geti(GL_POINT_SMOOTH_HINT), GL_NICEST);
    EXPECT_EQ(geti(GL_LINE_SMOOTH_HINT), GL_NICEST);
    EXPECT_EQ(geti(GL_DEPTH_WRITEMASK), GL_TRUE);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(geti(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_GT(geti(GL_DEPTH_BITS), 0);

    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[0], 0);
    EXPECT_EQ(vp[1], 0);
    EXPECT_EQ(vp[2], 640);
    EXPECT_EQ(vp[3], 480);

    GLfloat proj[16], expected[16];
    glGetFloatv(GL_PROJECTION_MATRIX, proj);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The expected matrix comes from the same GLU call on a pushed matrix, so rounding is
    // identical and the elements can be compared exactly. The pop keeps start-up's own projection.
    gluPerspective(45.0, 640.0 / 480.0, 0.5, 14000.0);
    glGetFloatv(GL_PROJECTION_MATRIX, expected);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    for (int i = 0; i < 16; i++) EXPECT_EQ(proj[i], expected[i]) << i;
    EXPECT_EQ(clearcolor.x, 1.0f);
    EXPECT_EQ(clearcolor.y, 1.0f);
    EXPECT_EQ(clearcolor.z, 1.0f);
}

TEST(View, Perspective2DMapsTheFrameToTheWindowAndRestores)
{
    gl_context();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A translated modelview shows that perspective3D brings back the caller's matrix and not
    // merely identity.
    glTranslatef(1, 2, 3);
    GLdouble mv_before[16], pr_before[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv_before);
    glGetDoublev(GL_PROJECTION_MATRIX, pr_before);

    glMatrixMode(GL_PROJECTION);   // perspective3D must leave modelview current anyway
    perspective2D(1024, 768);
    EXPECT_EQ(geti(GL_MATRIX_MODE), GL_MODELVIEW);
    GLdouble mv[16], pr[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    GLdouble wx, wy, wz;
    // Projecting two opposite corners fixes scale and origin: 1024 × 0.625 = 640 and 768 × 0.625 =
    // 480, while (0, 0) lands at the bottom left.
    gluProject(1024, 768, 0, mv, pr, vp, &wx, &wy, &wz);
    EXPECT_NEAR(wx, 640, 1e-3);
    EXPECT_NEAR(wy, 480, 1e-3);
    gluProject(0, 0, 0, mv, pr, vp, &wx, &wy, &wz);
    EXPECT_NEAR(wx, 0, 1e-3);
    EXPECT_NEAR(wy, 0, 1e-3);

    // Undoes the perspective2D call above, so the two belong together as a pair around 2D drawing.
    perspective3D();
    EXPECT_EQ(geti(GL_MATRIX_MODE), GL_MODELVIEW);
    GLdouble mv_after[16], pr_after[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv_after);
    glGetDoublev(GL_PROJECTION_MATRIX, pr_after);
    for (int i = 0; i < 16; i++) {
        // Exact equality expects the saved matrices themselves; undoing the change by arithmetic
        // could leave rounding differences.
        EXPECT_EQ(mv_after[i], mv_before[i]);
        EXPECT_EQ(pr_after[i], pr_before[i]);
    }
}
