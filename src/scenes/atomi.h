// atomi.h: the atoms scene — eight textbook atoms tumbling, electrons on dashed orbits.
#pragma once

#include "math/vector.h"

// One atom: a nucleus of discs, dashed electron orbits and the electrons on them.
// Its content depends on its seed alone (the build reseeds the shared generator).
class Atomi {
public:
    float** orbitAngles;     // per electron, 3 angles (radians) tilting its orbit plane
    float* angularSpeeds;    // per electron, orbit radians per unit of draw time, 10..40
    float* phases;           // per electron, orbit angle at draw time 0, 0..2π
    float* orbitRadii;       // per electron, 1.3..3.7 × orbit scale
    Vector* nucleons;        // nucleus particles relative to the centre, 0.1..0.2 away
    Vector position;         // centre of the atom
    int electronCount;
    int nucleonCount;

    // Reseeds with seed, then draws 6 per electron and 3 per nucleon.
    Atomi(int seed, int electronCount, int nucleonCount, float orbitScale, Vector position);
    ~Atomi();
    Atomi(const Atomi&) = delete;
    Atomi& operator=(const Atomi&) = delete;

    // Draws in the current modelview frame; alpha <= 0 draws nothing and touches no state.
    void draw(float time, float alpha);
};

void atomi_init();         // builds the eight atoms (leaves SEED where the last one stopped)
void atomi(float t);       // one frame at progress t in [0, 1]
void atomi_free();         // deletes the eight atoms
