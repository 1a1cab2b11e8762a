// spline.h: Catmull-Rom spline through an owned array of control points.
//
// getValue(t) maps t (clamped to 0..1) to x = (count − 1)·t, takes the segment
// i = floor(x) and blends points i, i+1, i+2, i+3 per component with
// catmullromValue at the segment's own parameter x − i. So:
//   - the curve starts at points[1] (t = 0); points[0] only shapes the lead-in;
//   - segment i runs from points[i+1] to points[i+2], through every point in order;
//   - an index past the last point reads the last point (a repeated end point
//     gives the final segment a gentle arrival instead of a jump);
//   - once a segment would start at the last point, the curve rests there: it
//     reaches points[count−1] at t = (count − 2)/(count − 1) and holds it to t = 1.
// One point gives that point for every t; no points give (0, 0, 0).
#pragma once

#include "math/vector.h"

class Spline {
public:
    int count;        // number of control points
    Vector* points;   // count control points, owned

    explicit Spline(int count);   // count points, each (0, 0, 0)
    ~Spline();
    Spline(const Spline&) = delete;
    Spline& operator=(const Spline&) = delete;

    void setPoint(int index, Vector& point);   // an index outside 0..count−1 is ignored
    Vector getValue(float t);
};
