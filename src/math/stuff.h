// stuff.h: timing curves and timeline interval helpers.
//
// Pure functions of their arguments; scenes call them many times per frame.
#pragma once

float calcPosInt(int t, int a, int b);                 // clamped ramp: 0 at/below a, 1 at/above b
float calcPosFloat(float t, float a, float b);         // the same over floats (a >= b is a step)
float calcSaturate(float t, float a, float b, float k);// half-sine arch over (a, b), times k, clamped to [0, 1]

bool testaaPos(int time, const int* interval);         // interval[0] <= time <= interval[1]
double laskePos(int time, const int* interval);        // progress 0..1 of time inside interval
