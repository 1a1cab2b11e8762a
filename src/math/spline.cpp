// spline.cpp: Catmull-Rom spline evaluation; end handling is described in spline.h.
#include "math/spline.h"

#include "math/matikka.h"

#include <cmath>

// Owns an array of control points, filled one by one through setPoint and blended by getValue. A
// count of zero or less becomes 0 with no array.
Spline::Spline(int count_) : count(count_ > 0 ? count_ : 0), points(nullptr)
{
    if (count > 0) points = new Vector[count];
}

Spline::~Spline()
{
    delete[] points;
}

void Spline::setPoint(int index, Vector& point)
{
    if (index >= 0 && index < count) points[index] = point;
}

Vector Spline::getValue(float t)
{
    if (count <= 0) return Vector(0, 0, 0);
    const int last = count - 1;
    if (!(t > 0.0f)) t = 0.0f;   // also catches NaN
    if (t > 1.0f) t = 1.0f;
    double x = (double)last * t;
    int i = (int)std::floor(x);
    // Ends the curve at the last point and keeps i + 2 in range below. With 5 points, t = 0.75
    // gives x = 3 and returns points[4]; t = 0.5 gives i = 2.
    if (i + 1 >= last) return points[last];
    float u = (float)(x - i);
    const Vector& p0 = points[i];
    const Vector& p1 = points[i + 1];
    const Vector& p2 = points[i + 2];   // i + 2 <= last here
    const Vector& p3 = points[i + 3 <= last ? i + 3 : last];
    return Vector(catmullromValue(u, p0.x, p1.x, p2.x, p3.x), catmullromValue(u, p0.y, p1.y, p2.y, p3.y),
                  catmullromValue(u, p0.z, p1.z, p2.z, p3.z));
}
