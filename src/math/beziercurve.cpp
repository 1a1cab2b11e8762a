// beziercurve.cpp: Bezier curve evaluation, double intermediates, float results.
#include "math/beziercurve.h"

// w0·a + w1·b + w2·c per component, summed left to right in double.
static Vector blend3(double w0, const Vector& a, double w1, const Vector& b, double w2, const Vector& c)
{
    return Vector((float)(w0 * a.x + w1 * b.x + w2 * c.x),
                  (float)(w0 * a.y + w1 * b.y + w2 * c.y),
                  (float)(w0 * a.z + w1 * b.z + w2 * c.z));
}

// Each component is rounded to float once, after its four products are summed left to right;
// regrouping the terms can change the last bit.
static Vector blend4(double w0, const Vector& a, double w1, const Vector& b, double w2, const Vector& c,
                     double w3, const Vector& d)
{
    return Vector((float)(w0 * a.x + w1 * b.x + w2 * c.x + w3 * d.x),
                  (float)(w0 * a.y + w1 * b.y + w2 * c.y + w3 * d.y),
                  (float)(w0 * a.z + w1 * b.z + w2 * c.z + w3 * d.z));
}

QuadraticBezierCurve::QuadraticBezierCurve(Vector& p0, Vector& p1, Vector& p2)
{
    set(p0, p1, p2);
}

// Copies the points, so later changes to the arguments leave the curve as it is.
void QuadraticBezierCurve::set(Vector& p0, Vector& p1, Vector& p2)
{
    points[0] = p0;
    points[1] = p1;
    points[2] = p2;
}

Vector QuadraticBezierCurve::getValue(float t)
{
    double T = t, U = 1.0 - T;
    // The weights add up to 1: at t = 0.25 they are 0.5625, 0.375 and 0.0625.
    return blend3(U * U, points[0], 2.0 * U * T, points[1], T * T, points[2]);
}

Vector QuadraticBezierCurve::getDerivative(float t)
{
    double T = t;
    // These weights add up to 0, so shifting all three points by one offset leaves the derivative
    // alone. At t = 0.5 they are -1, 0 and 1, giving p2 - p0.
    return blend3(2.0 * T - 2.0, points[0], 2.0 - 4.0 * T, points[1], 2.0 * T, points[2]);
}

CubicBezierCurve::CubicBezierCurve(Vector& p0, Vector& p1, Vector& p2, Vector& p3)
{
    set(p0, p1, p2, p3);
}

void CubicBezierCurve::set(Vector& p0, Vector& p1, Vector& p2, Vector& p3)
{
    points[0] = p0;
    points[1] = p1;
    points[2] = p2;
    points[3] = p3;
}

Vector CubicBezierCurve::getValue(float t)
{
    double T = t, U = 1.0 - T;
    return blend4(U * U * U, points[0], 3.0 * T * U * U, points[1], 3.0 * T * T * U, points[2], T * T * T,
                  points[3]);
}

Vector CubicBezierCurve::getDerivative(float t)
{
    double T = t, U = 1.0 - T;
    // The middle weights are 3(1 - t)(1 - 3t) and 3t(2 - 3t) multiplied out. At t = 0.5 the four
    // are -0.75, -0.75, 0.75 and 0.75.
    return blend4(-3.0 * U * U, points[0], 9.0 * T * T - 12.0 * T + 3.0, points[1], 6.0 * T - 9.0 * T * T,
                  points[2], 3.0 * T * T, points[3]);
}
