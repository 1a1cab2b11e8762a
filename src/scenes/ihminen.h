// ihminen.h: the humans scene — 250 framed face pictures and 200 faint points in a slab
// of space (build, draw at progress t in [0, 1], release).
#pragma once

#include "math/vector.h"

const int IHMISET = 250;          // face pictures
const int IHMISPISTEET = 200;     // faint points

extern Vector* ihmiset;           // picture centres: x 0.3..3.5, y -1.5..1.5, z -5..5
extern float* ihmiskoot;          // picture half sizes, 0.2..0.7 world units
extern Vector* ihmispisteet;      // the points, in the same slab

void ihminen_init();              // 1600 random draws, no reseed
void ihminen(float t);
void ihminen_free();
