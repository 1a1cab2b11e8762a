// build_values_test.cpp: the first values each build stores, worked out here from the
// random sequence and the build's formulas, so that a draw feeding the wrong field shows
// wherever it happens. Each build starts from the seed the build before it leaves.
#include "math/matikka.h"
#include "scenes/amino.h"
#include "scenes/atomi.h"
#include "scenes/bigbang.h"
#include "scenes/evoluutio.h"
#include "scenes/life.h"
#include "scenes/meduusa.h"
#include "scenes/meri.h"
#include "scenes/molekyyli.h"
#include "scenes/ranta.h"
#include "scenes/solut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// One stored value: what the build made and what the formulas give.
struct Value {
    std::string field;
    float built;
    float expected;
};
using Values = std::vector<Value>;

void add(Values& values, const std::string& field, const Vector& built, const Vector& expected)
{
    values.push_back({field + ".x", built.x, expected.x});
    values.push_back({field + ".y", built.y, expected.y});
    values.push_back({field + ".z", built.z, expected.z});
}

// Equal to a few units in the last place: the formulas may round a step differently,
// a different draw gives a different value.
void expect_values(const Values& values)
{
    for (const Value& v : values) EXPECT_FLOAT_EQ(v.built, v.expected) << v.field;
}

// The n draws that follow `skip` draws from seed.
std::vector<float> draws(unsigned seed, long skip, int n)
{
    SEED = seed;
    for (long i = 0; i < skip; i++) randFloat();
    std::vector<float> r(n);
    for (float& x : r) x = randFloat();
    return r;
}

// Polar angle, azimuth and radius from three draws, as the point clouds take them.
Vector shell_point(float r_polar, float r_azimuth, double radius)
{
    float polar = (float)((double)PI * r_polar);
    float azimuth = (float)(2.0 * (float)((double)PI * r_azimuth));
    return sphereCoord((float)radius, polar, azimuth);
}

Vector centred(float rx, float ry, float rz, double scale)
{
    return Vector((float)((rx - 0.5) * scale), (float)((ry - 0.5) * scale), (float)((rz - 0.5) * scale));
}

}  // namespace

TEST(BuildValues, Bigbang)
{
    const unsigned seed = SEED_AT_LOAD;
    SEED = seed;
    bigbang_init();
    Values v;
    for (int i = 0; i < 2; i++) {
        std::vector<float> r = draws(seed, 3 * i, 3);   // polar, azimuth, radius
        add(v, "bigbang_end[" + std::to_string(i) + "]", bigbang_end[i],
            shell_point(r[0], r[1], (float)(25.0 * r[2]) + 10.0));
    }
    expect_values(v);
    bigbang_free();
}

TEST(BuildValues, Atoms)
{
    // The first atom's seed, electrons and nucleus particles; a second scale shows it applies.
    const int seed = 146011160;
    Atomi atom(seed, 16, 31, 1.0f, Vector(0, 0, 0));
    Atomi small(seed, 16, 31, 0.35f, Vector(0, 0, 0));
    Values v;
    for (int e = 0; e < 2; e++) {
        std::vector<float> r = draws((unsigned)seed, 6 * e, 6);   // three tilts, speed, phase, radius
        std::string at = "[" + std::to_string(e) + "]";
        for (int j = 0; j < 3; j++)
            v.push_back({"orbitAngles" + at + "[" + std::to_string(j) + "]", atom.orbitAngles[e][j],
                         (float)(2.0 * r[j] * PI)});
        v.push_back({"angularSpeeds" + at, atom.angularSpeeds[e], (float)(30.0 * r[3] + 10.0)});
        v.push_back({"phases" + at, atom.phases[e], (float)(2.0 * r[4] * PI)});
        v.push_back({"orbitRadii" + at, atom.orbitRadii[e], (float)(2.4 * r[5] + 1.3)});
        v.push_back({"orbitRadii" + at + " at 0.35", small.orbitRadii[e], (float)((2.4 * r[5] + 1.3) * 0.35f)});
    }
    for (int k = 0; k < 2; k++) {
        std::vector<float> r = draws((unsigned)seed, 6 * 16 + 3 * k, 3);   // after every electron
        add(v, "nucleons[" + std::to_string(k) + "]", atom.nucleons[k], shell_point(r[0], r[1], 0.1 * r[2] + 0.1));
    }
    expect_values(v);
}

TEST(BuildValues, Molecules)
{
    const unsigned seed = 560121018u;   // as the atoms leave it
    SEED = seed;
    molekyyli_init();
    Values v;
    long skip = 0;
    for (int i = 0; i < 2; i++) {
        std::vector<float> r = draws(seed, skip, 9);
        std::string at = "[" + std::to_string(i) + "]";
        // Drift: scale, then z, y, x; length; start: scale, then z, y, x.
        add(v, "kasvustomovedeltas" + at, kasvustomovedeltas[i], centred(r[3], r[2], r[1], (float)(2.5 * r[0])));
        int count = (int)(41.0 * r[4]) + 20;
        v.push_back({"kasvustonkoot" + at, (float)kasvustonkoot[i], (float)count});
        Vector start = centred(r[8], r[7], r[6], (float)(4.0 * r[5] + 1.0));
        add(v, "kasvustot" + at + "[0]", kasvustot[i][0], start);
        std::vector<float> step = draws(seed, skip + 9, 3);   // polar, azimuth, length
        add(v, "kasvustot" + at + "[1]", kasvustot[i][1], start + shell_point(step[0], step[1], 0.05 * step[2] + 0.2));
        skip += 9 + 3 * count;
    }
    expect_values(v);
    molekyyli_free();
}

TEST(BuildValues, AminoAcids)
{
    const unsigned seed = 3676581313u;   // as the molecules leave it; the helix draws nothing
    SEED = seed;
    amino_init();
    Values v;
    for (int i = 0; i < 2; i++) {
        std::vector<float> r = draws(seed, 86 * i, 10);
        std::string at = "[" + std::to_string(i) + "]";
        // Azimuth first, then polar angle and radius; the axis z first.
        Vector anchor = sphereCoord((float)(1.5 * r[2] + 1.5), (float)(PI * (double)r[1]), (float)((2.0 * r[0]) * PI));
        add(v, "aminopositions1" + at, aminopositions1[i], anchor);
        add(v, "aminorotations1" + at, aminorotations1[i], centred(r[5], r[4], r[3], 1.0));
        // The walk: one draw per vertex, a move of 0.05 chosen by trunc(7r).
        Vector w(0, 0, 0);
        for (int j = 0; j < 4; j++) {
            switch ((int)(7.0 * r[6 + j])) {
            case 0: w.x += 0.05f; break;
            case 1: w.x -= 0.05f; break;
            case 3: w.y += 0.05f; break;
            case 4: w.y -= 0.05f; break;
            case 5: w.z += 0.05f; break;
            case 6: w.z -= 0.05f; break;
            default: break;
            }
            add(v, "aminodata1" + at + "[" + std::to_string(j) + "]", aminodata1[i][j], w);
        }
    }
    expect_values(v);
    amino_free();
}

TEST(BuildValues, Cells)
{
    const unsigned seed = 4282551849u;   // as the amino acids leave it
    SEED = seed;
    solut_init();
    Values v;
    for (int i = 0; i < 2; i++) {
        std::vector<float> r = draws(seed, 9 * i, 9);
        std::string at = "[" + std::to_string(i) + "]";
        // The nucleus y first, then x; its aspect; then angle and reach of each body.
        add(v, "tumapos" + at, tumapos[i], Vector((float)(r[1] - 0.5), (float)(r[0] - 0.5), 0) * 0.07f);
        v.push_back({"aspects" + at, aspects[i], (float)(r[2] * 0.4 + 0.4)});
        for (int j = 0; j < 3; j++) {
            double angle = (float)(PI2 * (double)r[3 + 2 * j]);
            double reach = r[4 + 2 * j] * 0.07 * 0.8;
            add(v, "solujutut" + at + "[" + std::to_string(j) + "]", solujutut[i][j],
                Vector((float)(std::sin(angle) * reach), (float)(std::cos(angle) * reach), 0));
        }
    }
    expect_values(v);
    solut_free();
}

TEST(BuildValues, LifeStartPattern)
{
    life_init();
    std::vector<float> r = draws(15010u, 0, 2 * LIFE_W);
    Values v;
    for (int i = 0; i < 2 * LIFE_W; i++)   // row-major: the first two rows
        v.push_back({"life1[" + std::to_string(i) + "]", (float)life1[i], (float)((int)(3.0 * r[i]) == 0)});
    expect_values(v);
    life_free();
}

TEST(BuildValues, Sea)
{
    const unsigned seed = 3763729185u;   // as the life build leaves it
    SEED = seed;
    meri_init();
    // Angle, distance, then (floor points only) height.
    auto disc = [](float ra, float rd, float height) {
        double a = (float)(PI2 * (double)ra), rho = (float)(7.0 * rd);
        return Vector((float)(std::sin(a) * rho), height, (float)(std::cos(a) * rho));
    };
    Values v;
    std::vector<float> r = draws(seed, 0, 6);
    add(v, "merenpohjavertices[0]", merenpohjavertices[0], disc(r[0], r[1], (float)(0.05 * r[2])));
    add(v, "merenpohjavertices[1]", merenpohjavertices[1], disc(r[3], r[4], (float)(0.05 * r[5])));
    r = draws(seed, 3 * 2000, 2);
    add(v, "kasvipos[0]", kasvipos[0], disc(r[0], r[1], 0));
    r = draws(seed, 3 * 2000 + 2 * 3000, 2);
    add(v, "kuplastartpos[0]", kuplastartpos[0], disc(r[0], r[1], 0));
    expect_values(v);
    meri_free();
}

TEST(BuildValues, Jellyfish)
{
    const unsigned seed = 2108695418u;   // as the sea leaves it
    SEED = seed;
    meduusa_init();
    // Radius from two draws, then polar angle and azimuth.
    auto cloud = [](const float* r) {
        return sphereCoord((float)(5.0 * (1.0 - (double)r[0] * r[1])), (float)(PI * (double)r[2]),
                           (float)(PI2 * (double)r[3]));
    };
    Values v;
    std::vector<float> r = draws(seed, 0, 8);
    add(v, "kelluvat[0]", kelluvat[0], cloud(&r[0]));
    add(v, "kelluvat2[0]", kelluvat2[0], cloud(&r[4]));
    r = draws(seed, 8 * 500, 8);
    add(v, "tikut[0]", tikut[0], cloud(&r[0]));
    // The fifth draw is not used; the rates take the eighth, seventh and sixth.
    add(v, "tikkurotations[0]", tikkurotations[0],
        Vector((float)(r[7] * 2.0 * PI), (float)(r[6] * 2.0 * PI), (float)(r[5] * 2.0 * PI)));
    expect_values(v);
    meduusa_free();
}

TEST(BuildValues, Evolution)
{
    evoluutio_init();
    // The grid: one draw per point, a second inside the circle of radius 20.
    SEED = 115u;
    long grid_draws = 0;
    float first[2];
    for (int i = 0; i < EVO_GRID; i++)
        for (int j = 0; j < EVO_GRID; j++) {
            float r = randFloat();
            grid_draws++;
            if (i == 0 && j < 2) first[j] = r;
            if (Vector((float)(j - 20), (float)(0.1 * r), (float)(i - 20)).length() <= 20.0f) {
                randFloat();
                grid_draws++;
            }
        }
    Values v;
    for (int j = 0; j < 2; j++)
        add(v, "evogrid[" + std::to_string(j) + "]", evogrid[j],
            Vector((float)((j - 20) * 0.3), (float)((float)(0.1 * first[j]) * 0.3f), -6.0f));

    // Streak 0 is the short one: x from the first draw, y from the second.
    std::vector<float> r = draws(115u, grid_draws, 6);
    float x0 = (float)((r[0] - 0.5) * 0.4), y0 = (float)std::fabs((r[1] - 0.5) * 0.5);
    add(v, "tuuli[0].start", tuuli[0].start, Vector(x0, (float)(y0 + 0.4), -3));
    float x1 = (float)((r[3] - 0.5) * 7.0), y1 = (float)std::fabs((r[4] - 0.5) * 3.5);
    add(v, "tuuli[1].start", tuuli[1].start, Vector(x1, y1, 3));
    float e = Vector(x1, y1, 0).length();
    double f = e <= 3.5f ? std::pow((float)(1.0 - e / 3.5), 2.0) : 0.0;
    v.push_back({"tuuli[1].strength", tuuli[1].strength,
                 (float)((0.5 * r[5] + 0.7) * (float)std::pow((float)f, (double)0.30000001f))});

    // Cluster 0 sits at the centre: its first berry is 0.03 ρ along z. Then the kind,
    // and the colour from three draws, the last of them giving red.
    r = draws(115u, grid_draws + 3 * EVO_STREAKS, 6);
    add(v, "marjapos[0]", marjapos[0], Vector(0, 0, (float)(r[1] * 0.03)));
    int kind = (int)(3.0 * r[2]);
    const double base[3][2] = {{0.15, 0.07}, {0.8, 0.15}, {0.9, 0.9}};
    add(v, "marjacol[0]", marjacol[0],
        Vector((float)(0.9 + 0.1 * r[5]), (float)(base[kind][0] + 0.1 * r[4]), (float)(base[kind][1] + 0.1 * r[3])));
    expect_values(v);
    evoluutio_free();
}

TEST(BuildValues, Shore)
{
    ranta_init();   // reseeds 16088 after the island, which draws nothing
    const unsigned seed = 16088u;
    Values v;
    // House 0: distance, angle, height, grey, stripe period.
    std::vector<float> r = draws(seed, 0, 5);
    double d = 2.0 * r[0], a = (float)(2.0 * PI * r[1]);
    add(v, "talot[0].position", talot[0].position,
        Vector((float)(std::sin(a) * d), 0, (float)(std::cos(a) * d + 4.0)));
    double height = (1.3 - d) * 1.2 + (2.5 * r[2] + 1.0);
    v.push_back({"talot[0].height", talot[0].height, (float)(d > 1.5 ? height * 0.4 : height)});
    v.push_back({"talot[0].color.x", talot[0].color.x, (float)(0.3 * r[3] + 0.4)});
    v.push_back({"talot[0].stripePeriod", (float)talot[0].stripePeriod, (float)((int)(4.0 * r[4]) + 2)});
    // Gadget 0 comes from the west: grey, then its jitter z first.
    r = draws(seed, 5 * 50, 4);
    v.push_back({"vekottimet[0].color.x", vekottimet[0].color.x, (float)(0.3 * r[0] + 0.5)});
    Vector jitter = centred(r[3], r[2], r[1], 0.6);
    add(v, "vekottimet[0].from", vekottimet[0].from, Vector(-10, 2.1f, 4) + jitter);
    add(v, "vekottimet[0].to", vekottimet[0].to, Vector(0, 2.1f, 4) + jitter);
    // Searchlight 0: length, then speed.
    r = draws(seed, 5 * 50 + 4 * 500, 2);
    v.push_back({"valonheittimet[0].length", valonheittimet[0].length, (float)(0.3 * r[0] + 0.9424776)});
    v.push_back({"valonheittimet[0].speed", valonheittimet[0].speed, (float)(7.0 * r[1] + 15.0)});
    expect_values(v);
    ranta_free();
}
