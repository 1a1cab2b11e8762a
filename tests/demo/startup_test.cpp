// Start-up: every step runs once, in order, and the scene builds, which run beside
// the uploads on a second thread, still draw from the one random sequence in
// timeline order.
#include "demo/demo.h"
#include "support/gl_context.h"
#include "math/matikka.h"
#include "render/texture.h"
#include "scenes/amino.h"
#include "scenes/bigbang.h"
#include "scenes/galaksi.h"
#include "scenes/ihminen.h"
#include "scenes/kukka.h"
#include "scenes/meduusa.h"
#include "scenes/meri.h"
#include "scenes/molekyyli.h"
#include "scenes/solut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

static std::vector<std::string> steps;

// A value from each build that continues the sequence where the build before it
// stopped, and the seed the last build leaves: a build run out of turn changes one.
struct Fingerprint {
    std::vector<Vector> values;
    unsigned int seed;
};

static Fingerprint fingerprint()
{
    return {{bigbang_end[1], kasvustot[0][1], aminopositions1[0], aminodata1[99][79], tumapos[0], solujutut[99][2],
             merenpohjavertices[0], kelluvat[0], tikkurotations[199], kukat[0].position,
             kukat[FLOWER_COUNT - 1].position, ihmiset[0], stars[0]},
            SEED};
}

TEST(Startup, EveryStepOnceAndBuildsInTimelineOrder)
{
    gl_context();
    demo_startup([](const char* name, double ms) {
        steps.push_back(name);
        EXPECT_GE(ms, 0) << name;
    });

    std::vector<std::string> expected = {"GL state", "textures", "captions", "shaders"};
    for (const Scene& s : timeline) expected.push_back(s.name);
    EXPECT_EQ(steps, expected);

    // The four 512x512 textures made on the helper thread are uploaded, opaque black.
    for (Texture* t : {render512_0, render512_1, render512_2, planeetantekstuuri}) {
        ASSERT_NE(t, nullptr);
        EXPECT_NE(t->id, 0u);
        EXPECT_EQ(t->data[0], 0xFF000000u);
        EXPECT_EQ(t->data[512 * 512 - 1], 0xFF000000u);
    }

    // Built again here, one after the other on this thread from the first seed,
    // the scenes come out the same.
    Fingerprint started = fingerprint();
    EXPECT_EQ(started.seed, 3307299862u);
    for (const Scene& s : timeline) s.release();
    SEED = SEED_AT_LOAD;
    for (const Scene& s : timeline) s.init();
    Fingerprint again = fingerprint();
    ASSERT_EQ(started.values.size(), again.values.size());
    for (size_t i = 0; i < again.values.size(); i++) EXPECT_EQ(started.values[i], again.values[i]) << "value " << i;
    EXPECT_EQ(started.seed, again.seed);
    demo_shutdown();
}
