// Start-up: every step runs once, in order, and the scene builds, which run beside
// the uploads on a second thread, still draw from the one random sequence in
// timeline order.
#include "demo/demo.h"
#include "gl_context.h"
#include "render/texture.h"
#include "scenes/evoluutio.h"
#include "scenes/kukka.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

static std::vector<std::string> steps;

TEST(Startup, EveryStepOnceAndBuildsInTimelineOrder)
{
    gl_context();
    demo_startup([](const char* name, double ms) {
        steps.push_back(name);
        EXPECT_GE(ms, 0) << name;
    });

    std::vector<std::string> expected = {"GL state", "textures", "captions"};
    for (const Scene& s : timeline) expected.push_back(s.name);
    EXPECT_EQ(steps, expected);

    // The four 512x512 textures made on the helper thread are uploaded, opaque black.
    for (Texture* t : {render512_0, render512_1, render512_2, planeetantekstuuri}) {
        ASSERT_NE(t, nullptr);
        EXPECT_NE(t->id, 0u);
        EXPECT_EQ(t->data[0], 0xFF000000ul);
        EXPECT_EQ(t->data[512 * 512 - 1], 0xFF000000ul);
    }

    // The flowers continue the evolution scene's sequence: built again here, one
    // after the other on this thread, they come out the same.
    struct Picked {
        Vector position, color;
        int petals;
    };
    std::vector<Picked> built;
    for (int i = 0; i < FLOWER_COUNT; i++) built.push_back({kukat[i].position, kukat[i].color, kukat[i].petalCount});
    kukka_free();
    evoluutio_free();
    evoluutio_init();
    kukka_init();
    for (int i = 0; i < FLOWER_COUNT; i++) {
        EXPECT_EQ(kukat[i].position, built[i].position) << i;
        EXPECT_EQ(kukat[i].color, built[i].color) << i;
        EXPECT_EQ(kukat[i].petalCount, built[i].petals) << i;
    }
    demo_shutdown();
}
