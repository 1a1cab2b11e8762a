// matikka.h: interpolation helpers and the demo's seeded random generator.
//
// Every random layout in the demo comes from one shared SEED, drawn by the scene
// builds in start-up order; its sequence is fixed to the bit.
#pragma once

#include "math/vector.h"

extern unsigned int SEED;   // random generator state; SEED_AT_LOAD at program load
const unsigned int SEED_AT_LOAD = 93186752u;

const float PI = 3.141592f;        // the demo's π (not the float nearest π)
const float PI2 = 6.283184f;       // 2π with the same rounding

float catmullromValue(float t, float p0, float p1, float p2, float p3);   // t=0 at p1, t=1 at p2
Vector lerpVector(Vector from, Vector to, float t);
Vector sphereCoord(float radius, float polar, float azimuth);           // polar from +z, radians
float randFloat();                 // next value in [0, 1], rounded once from the exact quotient
unsigned int randInt();            // next raw state (no scene calls it)
void setSeed(int seed);            // stores the seed's 32 bits
