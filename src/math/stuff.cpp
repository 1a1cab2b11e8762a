// stuff.cpp: timing curves and timeline interval helpers.
#include "math/stuff.h"

#include "math/matikka.h"

#include <cmath>

// Maps a time to its progress through an interval, or to an arch over it. The end tests come
// before each division, so an empty or reversed interval never divides by zero.
float calcPosInt(int t, int a, int b)
{
    if (t <= a) return 0.0f;
    if (t >= b) return 1.0f;
    return (float)((double)(t - a) / (double)(b - a));
}

float calcPosFloat(float t, float a, float b)
{
    if (a >= t) return 0.0f;
    if (t >= b) return 1.0f;
    return (float)(((double)t - a) / ((double)b - a));
}

float calcSaturate(float t, float a, float b, float k)
{
    if (a >= t || t >= b) return 0.0f;
    double x = ((double)t - a) / ((double)b - a);
    float s = (float)std::sin(x * (double)PI);
    // A k above 1 flattens the top: with k = 2 the result stays at 1 from about x = 1/6 to 5/6.
    double v = (double)s * k;
    if (v < 0.0) return 0.0f;
    if (v > 1.0) return 1.0f;
    return (float)v;
}

bool testaaPos(int time, const int* interval)
{
    return interval[0] <= time && time <= interval[1];
}

double laskePos(int time, const int* interval)
{
    if (time <= interval[0]) return 0.0;
    if (time >= interval[1]) return 1.0;
    return (double)(time - interval[0]) / (double)(interval[1] - interval[0]);
}
