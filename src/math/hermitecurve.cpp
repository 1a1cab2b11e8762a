// hermitecurve.cpp: Hermite basis evaluation, double intermediates, float results.
#include "math/hermitecurve.h"

// Stores two points and two tangents, then evaluates the cubic or its derivative by turning t into
// four weights that one shared blend applies to the stored array, so the storage order must match
// the weight order.
HermiteCurve::HermiteCurve(Vector& p0, Vector& t0, Vector& t1, Vector& p1)
{
    set(p0, t0, t1, p1);
}

void HermiteCurve::set(Vector& p0, Vector& t0, Vector& t1, Vector& p1)
{
    points[0] = p0;
    points[1] = t0;
    points[2] = t1;
    points[3] = p1;
}

// w0·P0 + w1·T0 + w2·T1 + w3·P1 per component.
static Vector hermite_blend(const Vector* p, double w0, double w1, double w2, double w3)
{
    return Vector((float)(w0 * p[0].x + w1 * p[1].x + w2 * p[2].x + w3 * p[3].x),
                  (float)(w0 * p[0].y + w1 * p[1].y + w2 * p[2].y + w3 * p[3].y),
                  (float)(w0 * p[0].z + w1 * p[1].z + w2 * p[2].z + w3 * p[3].z));
}

Vector HermiteCurve::getValue(float t)
{
    double T = t, T2 = T * T, T3 = T2 * T;
    // At t = 0.5 the weights are 0.5, 0.125, -0.125 and 0.5: the midpoint plus an eighth of T0 -
    // T1.
    return hermite_blend(points, 2 * T3 - 3 * T2 + 1, T3 - 2 * T2 + T, T3 - T2, 3 * T2 - 2 * T3);
}

Vector HermiteCurve::getDerivative(float t)
{
    double T = t, T2 = T * T;
    return hermite_blend(points, 6 * T2 - 6 * T, 3 * T2 - 4 * T + 1, 3 * T2 - 2 * T, 6 * T - 6 * T2);
}
