// beziercurve.h: quadratic and cubic Bezier curves over Vector control points.
//
// Values and derivatives are computed in double from the float control points and
// rounded to float per component. The parameter is not clamped: t outside 0..1
// extrapolates the polynomial. No heap memory; safe to build on the stack per use.
#pragma once

#include "math/vector.h"

class QuadraticBezierCurve {
public:
    Vector points[3];   // p0 (start), p1 (control), p2 (end)

    QuadraticBezierCurve() {}
    QuadraticBezierCurve(Vector& p0, Vector& p1, Vector& p2);

    void set(Vector& p0, Vector& p1, Vector& p2);
    // u²·p0 + 2ut·p1 + t²·p2 with u = 1 − t.
    Vector getValue(float t);
    // d/dt of getValue: (2t − 2)·p0 + (2 − 4t)·p1 + 2t·p2.
    Vector getDerivative(float t);
};

class CubicBezierCurve {
public:
    Vector points[4];   // p0 (start), p1, p2 (controls), p3 (end)

    CubicBezierCurve() {}
    CubicBezierCurve(Vector& p0, Vector& p1, Vector& p2, Vector& p3);

    void set(Vector& p0, Vector& p1, Vector& p2, Vector& p3);
    // u³·p0 + 3tu²·p1 + 3t²u·p2 + t³·p3 with u = 1 − t.
    Vector getValue(float t);
    // d/dt of getValue.
    Vector getDerivative(float t);
};
