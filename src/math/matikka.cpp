// matikka.cpp: interpolation helpers and the random generator.
#include "math/matikka.h"

#include <cmath>

unsigned int SEED = SEED_AT_LOAD;

float catmullromValue(float t, float p0, float p1, float p2, float p3)
{
    long double T = t, P0 = p0, P1 = p1, P2 = p2, P3 = p3;
    long double v = 0.5L * ((3 * P1 - P0 - 3 * P2 + P3) * T * T * T + ((P2 - P0) * T + 2 * P1) +
                            (2 * P0 - 5 * P1 + 4 * P2 - P3) * T * T);
    return (float)v;
}

Vector lerpVector(Vector from, Vector to, float t)
{
    float u = (float)(1.0 - (double)t);
    return from * u + to * t;
}

Vector sphereCoord(float radius, float polar, float azimuth)
{
    float sx = (float)(std::sin((double)polar) * std::cos((double)azimuth));
    float sy = (float)(std::sin((double)polar) * std::sin((double)azimuth));
    float cz = (float)std::cos((double)polar);
    return Vector((float)((double)sx * radius), (float)((double)sy * radius), (float)((double)cz * radius));
}

float randFloat()
{
    const unsigned int a = 1588635695u, q = 2u, r = 1117695901u;
    unsigned int s = SEED;
    s = a * (s % q) - r * (s / q);   // wraps modulo 2^32 by design
    SEED = s;
    // A 64-bit mantissa holds the quotient closely enough that one rounding to
    // float is exact; going through double would round twice (s = 4294967163).
    return (float)((long double)s / 4294967291.0L);
}

unsigned int randInt()
{
    const unsigned int a = 1583458089u, q = 1u, r = 564025558u;
    unsigned int s = SEED;
    s = a * (s % q) - r * (s / q);
    SEED = s;
    return s;
}

void setSeed(int seed)
{
    SEED = (unsigned int)seed;
}
