// hermitecurve.h: cubic Hermite curve from two end points and two end tangents.
//
// Same evaluation rules as the Bezier curves: double intermediates, float results,
// no clamping of t, no heap memory.
#pragma once

#include "math/vector.h"

class HermiteCurve {
public:
    Vector points[4];   // start point P0, start tangent T0, end tangent T1, end point P1

    HermiteCurve() {}
    HermiteCurve(Vector& p0, Vector& t0, Vector& t1, Vector& p1);

    void set(Vector& p0, Vector& t0, Vector& t1, Vector& p1);
    // P0 at t = 0, P1 at t = 1, leaving P0 along T0 and arriving at P1 along T1.
    Vector getValue(float t);
    // d/dt of getValue: T0 at t = 0, T1 at t = 1.
    Vector getDerivative(float t);
};
