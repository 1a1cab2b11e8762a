// Starting a run again (--loop) and making the OpenGL context anew (a new window)
// give the frames a run from start-up gives.
#include "demo/demo.h"
#include "support/gl_context.h"
#include "scenes/life.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>

// The frame at ms as a run at 60 frames per second shows it, from the state at hand.
static std::vector<unsigned char> seek_and_draw(int ms)
{
    demo_seek(ms);
    demo_frame(ms);
    glFinish();
    return gl_pixels();
}

TEST(Rewind, SecondRoundDrawsTheFirstRoundsFrames)
{
    gl_demo();
    // The opening, the automaton mid-scene, and a frame after the shore turned the background black.
    const int times[] = {3000, 131000, 290000};
    std::vector<unsigned char> first[3];
    for (int i = 0; i < 3; i++) first[i] = seek_and_draw(times[i]);
    ASSERT_EQ(clearcolor.x, 0.0f) << "the shore leaves the background black";

    for (int round = 0; round < 2; round++) {   // twice: the start state is kept again each time
        demo_frame(DEMO_LAST_MS + 1);
        demo_rewind();
        EXPECT_EQ(clearcolor.x, 1.0f);
        for (int i = 0; i < 3; i++) {
            if (i > 0) demo_rewind();   // each seek replays from the start
            EXPECT_TRUE(seek_and_draw(times[i]) == first[i]) << "round " << round + 2 << ", " << times[i] << " ms";
        }
    }
}

TEST(Rewind, RemadeContextKeepsTheRunsOwnStateAndRedrawsTheSame)
{
    gl_demo();
    std::vector<unsigned char> expected = seek_and_draw(131000);
    LifeState before = life_save();

    demo_rewind();
    demo_seek(131000);
    // Everything uploaded again and the OpenGL state replayed; the automaton and
    // the background stay where the run has them.
    demo_context_remade(131000);
    LifeState after = life_save();
    EXPECT_EQ(std::memcmp(before.grid1, after.grid1, sizeof before.grid1), 0);
    EXPECT_EQ(before.lifeframestart, after.lifeframestart);
    demo_frame(131000);
    glFinish();
    EXPECT_TRUE(gl_pixels() == expected);
}
