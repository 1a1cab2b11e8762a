// Bezier, Hermite and Catmull-Rom curves: values, derivatives, ends and defaults.
#include "math/beziercurve.h"
#include "math/hermitecurve.h"
#include "math/spline.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The tolerance is absolute and applies to each component on its own; the label is printed on
// failure because callers loop over tables, where the line number alone would not tell the case.
void expect_near(const Vector& got, const Vector& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-5) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5) << what;
}

// The expected constants below are worked out from these points, so a changed coordinate needs new
// constants: the quadratic at 0.5 is (q0 + 2·q1 + q2)/4, in x (0 + 2 + 2)/4 = 1.
Vector q0(0, 0, 0), q1(1, 2, 0), q2(2, 0, 0);
Vector c0(1, 0, -1), c1(2, 3, 0), c2(4, -1, 2), c3(5, 1, 1);
// The order is start point, start tangent, end tangent, end point, as HermiteCurve takes them.
Vector h0(1, 1, 0), ht0(3, 0, -2), ht1(0, 4, 1), h1(-2, 5, 3);

}  // namespace

TEST(Curves, ValuesAndDerivativesAtKnownParameters)
{
    QuadraticBezierCurve quad(q0, q1, q2);
    CubicBezierCurve cubic(c0, c1, c2, c3);
    HermiteCurve herm(h0, ht0, ht1, h1);
    struct Case {
        const char* what;
        // The lambdas hold the curves by reference, so the curves must outlive the table. At t = 2
        // the quadratic weighs its points 1, −4 and 4, which gives y = −4 · 2 = −8.
        std::function<Vector(float)> f;
        float t;
        Vector want;
    } cases[] = {
        {"quad value 0 = p0", [&](float t) { return quad.getValue(t); }, 0.0f, q0},
        {"quad value 1 = p2", [&](float t) { return quad.getValue(t); }, 1.0f, q2},
        {"quad value 0.5", [&](float t) { return quad.getValue(t); }, 0.5f, Vector(1, 1, 0)},
        {"quad value 2 extrapolates", [&](float t) { return quad.getValue(t); }, 2.0f, Vector(4, -8, 0)},
        {"quad slope 0 = 2(p1-p0)", [&](float t) { return quad.getDerivative(t); }, 0.0f, Vector(2, 4, 0)},
        {"quad slope 1 = 2(p2-p1)", [&](float t) { return quad.getDerivative(t); }, 1.0f, Vector(2, -4, 0)},
        {"quad slope 0.5", [&](float t) { return quad.getDerivative(t); }, 0.5f, Vector(2, 0, 0)},
        {"cubic value 0 = p0", [&](float t) { return cubic.getValue(t); }, 0.0f, c0},
        {"cubic value 1 = p3", [&](float t) { return cubic.getValue(t); }, 1.0f, c3},
        // (p0 + 3p1 + 3p2 + p3) / 8
        {"cubic value 0.5", [&](float t) { return cubic.getValue(t); }, 0.5f, Vector(3.0f, 0.875f, 0.75f)},
        {"cubic slope 0 = 3(p1-p0)", [&](float t) { return cubic.getDerivative(t); }, 0.0f, Vector(3, 9, 3)},
        {"cubic slope 1 = 3(p3-p2)", [&](float t) { return cubic.getDerivative(t); }, 1.0f, Vector(3, 6, -3)},
        {"hermite value 0 = P0", [&](float t) { return herm.getValue(t); }, 0.0f, h0},
        {"hermite value 1 = P1", [&](float t) { return herm.getValue(t); }, 1.0f, h1},
        // (P0 + P1)/2 + (T0 − T1)/8
        {"hermite value 0.5", [&](float t) { return herm.getValue(t); }, 0.5f, Vector(-0.125f, 2.5f, 1.125f)},
        {"hermite slope 0 = T0", [&](float t) { return herm.getDerivative(t); }, 0.0f, ht0},
        {"hermite slope 1 = T1", [&](float t) { return herm.getDerivative(t); }, 1.0f, ht1},
    };
    for (const Case& c : cases) expect_near(c.f(c.t), c.want, c.what);
}

// The derivative must match the slope of the value everywhere, not only at the ends.
TEST(Curves, DerivativeMatchesCentralDifference)
{
    QuadraticBezierCurve quad(q0, q1, q2);
    CubicBezierCurve cubic(c0, c1, c2, c3);
    HermiteCurve herm(h0, ht0, ht1, h1);
    // A cubic's central difference is off by h² times its t³ coefficient, here at most 13 · 1e-6.
    // Float rounding weighs more: one step of 4.8e-7 in a value between 4 and 8 moves the quotient
    // by 2.4e-4, so a much smaller h would break the 2e-3 tolerance.
    const double h = 1e-3;
    // −0.5 and 1.3 lie outside 0 to 1, so a curve that clamped t would fail here.
    for (float t : {-0.5f, 0.2f, 0.37f, 0.8f, 1.3f}) {
        auto check = [&](Vector a, Vector b, Vector d, const char* what) {
            EXPECT_NEAR((b.x - a.x) / (2 * h), d.x, 2e-3) << what << " t=" << t;
            EXPECT_NEAR((b.y - a.y) / (2 * h), d.y, 2e-3) << what << " t=" << t;
            EXPECT_NEAR((b.z - a.z) / (2 * h), d.z, 2e-3) << what << " t=" << t;
        };
        float lo = (float)(t - h), hi = (float)(t + h);
        check(quad.getValue(lo), quad.getValue(hi), quad.getDerivative(t), "quad");
        check(cubic.getValue(lo), cubic.getValue(hi), cubic.getDerivative(t), "cubic");
        check(herm.getValue(lo), herm.getValue(hi), herm.getDerivative(t), "hermite");
    }
}

TEST(Curves, DefaultCurvesAreZeroAndSetReplacesPoints)
{
    QuadraticBezierCurve quad;
    CubicBezierCurve cubic;
    HermiteCurve herm;
    // Exact equality works because any weight times a zero point is zero, and −0 compares equal to
    // 0.
    for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 2.5f}) {
        EXPECT_TRUE(quad.getValue(t) == Vector(0, 0, 0));
        EXPECT_TRUE(cubic.getValue(t) == Vector(0, 0, 0));
        EXPECT_TRUE(herm.getValue(t) == Vector(0, 0, 0));
        EXPECT_TRUE(herm.getDerivative(t) == Vector(0, 0, 0));
    }
    quad.set(q0, q1, q2);
    expect_near(quad.getValue(0.5f), Vector(1, 1, 0), "quad after set");
    cubic.set(c0, c1, c2, c3);
    // At t = 1 only the fourth point has weight, so this reads c3 back from its own slot.
    expect_near(cubic.getValue(1.0f), c3, "cubic after set");
    herm.set(h0, ht0, ht1, h1);
    expect_near(herm.getDerivative(0.0f), ht0, "hermite after set");
}

// Five evenly spaced points on a line: x = 4t; segment i runs from point i+1 to i+2.
TEST(Spline, RunsThroughThePointsAndRestsAtTheLast)
{
    Spline s(5);
    for (int k = 0; k < 5; k++) {
        Vector p((float)k, 2.0f * k, 0);
        s.setPoint(k, p);
    }
    expect_near(s.getValue(0.0f), Vector(1, 2, 0), "t=0 is point 1");
    expect_near(s.getValue(0.25f), Vector(2, 4, 0), "segment 1 starts at point 2");
    // 0.3 is (0.3 − 0.25)/0.25 = 0.2 of the way through segment 1, so x = 2 + 0.2 and y is twice
    // that.
    expect_near(s.getValue(0.3f), Vector(2.2f, 4.4f, 0), "collinear points give a straight run");
    expect_near(s.getValue(0.5f), Vector(3, 6, 0), "segment 2 starts at point 3");
    Vector end = s.getValue(0.7499f);   // continuous into the rest
    EXPECT_NEAR(end.x, 4.0f, 1e-3);
    // y runs twice as fast as x, so it is still twice as far from its end and gets twice the
    // tolerance.
    EXPECT_NEAR(end.y, 8.0f, 2e-3);
    // Five points give three moving segments of 0.25 each; from 0.75 on the value stays put, also
    // past 1.
    for (float t : {0.75f, 0.9f, 1.0f, 7.0f}) expect_near(s.getValue(t), Vector(4, 8, 0), "holds the last point");
    expect_near(s.getValue(-3.0f), Vector(1, 2, 0), "t below 0 clamps");

    // The duplicated end point keeps the last segment between its two points.
    for (float t = 0.5f; t < 0.75f; t += 0.01f) {
        Vector v = s.getValue(t);
        // The last segment blends x values 2, 3, 4, 4, so its end tangent is (4 − 3)/2 = 0.5. With
        // 0 as the fourth value it would be −1.5, and x would rise above 4 before the end.
        EXPECT_GE(v.x, 3.0f - 1e-5f);
        EXPECT_LE(v.x, 4.0f + 1e-5f);
    }
}

TEST(Spline, TinyAndMisusedSplinesStaySafe)
{
    Spline none(0);
    EXPECT_TRUE(none.getValue(0.5f) == Vector(0, 0, 0));

    Spline one(1);
    Vector p(3, -1, 2);
    one.setPoint(0, p);
    // With a single point there is no segment to blend, and both ends must give that point
    // exactly.
    EXPECT_TRUE(one.getValue(0.0f) == p);
    EXPECT_TRUE(one.getValue(1.0f) == p);

    Spline two(2);
    EXPECT_TRUE(two.getValue(0.5f) == Vector(0, 0, 0));   // built as zeros
    Vector q(9, 9, 9);
    // Valid indices are 0 and 1, so 2 and −1 are the nearest ones outside on either side.
    two.setPoint(2, q);    // outside: ignored
    two.setPoint(-1, q);
    // Reading the array itself shows that a bad index was not clamped or wrapped into a
    // neighbouring slot.
    EXPECT_TRUE(two.points[0] == Vector(0, 0, 0));
    EXPECT_TRUE(two.points[1] == Vector(0, 0, 0));
}
