// meri.h: the sea scene — a camera circling over a patch of sea floor where a web
// of links spreads, water plants grow and sway, and bubbles rise.
#pragma once

#include "math/vector.h"

extern Vector* merenpohjavertices;    // 2000 floor points on a disc of radius 7, heights 0..0.05
extern int (*merenpohjaindices)[2];   // 2000 segments (i, nearest floor point linked to i)
extern Vector* kasvipos;              // 3000 plant roots on the floor plane y = 0
extern Vector* kuplastartpos;         // 500 bubble starts on the floor plane y = 0
extern float* kuplastart;             // 500 progress values where bubble i appears: i/500 + 0.5
extern float* kuplaend;               // 500 progress values where bubble i is gone: start + 0.2

void meri_init();          // 13000 draws from the shared generator, no reseed
void meri(float t);        // one frame at progress t in [0, 1]
void meri_free();

// Links each point to its nearest neighbour, skipping a neighbour whose own link
// already points back. pairs must hold (0, 0) for every point on entry; ties go
// to the lowest index, and point 0 always ends up linked to itself.
void meri_links(const Vector* points, int count, int (*pairs)[2]);
