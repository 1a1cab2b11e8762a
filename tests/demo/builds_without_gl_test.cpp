// The scene builds touch no OpenGL: start-up runs them on a second thread, beside
// the uploads, with no context of their own.
#include "support/process.h"

#include <gtest/gtest.h>

TEST(SceneBuilds, RunInAProcessWithoutOpenGL)
{
    RunResult r = run_program({QUENVALE_BUILDS_WITHOUT_GL}, 120);
    EXPECT_EQ(r.status, 0) << r.err;
}
