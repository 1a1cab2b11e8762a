// Vector and Matrix: products, rotation conventions, exact equality.
#include "math/matikka.h"
#include "math/matrix.h"
#include "math/vector.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Vector, LengthNormalizeAndEquality)
{
    EXPECT_EQ(Vector(3, 4, 0).length(), 5.0f);
    EXPECT_EQ(Vector().length(), 0.0f);

    Vector zero;
    // Dividing by the zero length would give NaN, which equals nothing, so both checks below would
    // fail.
    Vector n = zero.normalize();
    EXPECT_TRUE(n == Vector(0, 0, 0));
    EXPECT_TRUE(zero == Vector(0, 0, 0));

    Vector v(0, 3, 4);
    Vector r = v.normalize();
    EXPECT_TRUE(r == v);   // changed in place and returned
    EXPECT_FLOAT_EQ(v.y, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);

    EXPECT_TRUE(Vector(0.1f, 0.2f, 0.3f) == Vector(0.1f, 0.2f, 0.3f));
    Vector nan(NAN, 0, 0);
    // Even an object compared with itself must differ here, which rules out comparing bytes or
    // addresses.
    EXPECT_FALSE(nan == nan);
}

TEST(Vector, CompoundOperatorsReturnTheNewValue)
{
    Vector v(1, 2, 3);
    // Each result is stored apart from v, so both the returned value and the changed operand are
    // checked; whole numbers this small are exact in float.
    Vector a = (v += Vector(1, 1, 1));
    EXPECT_TRUE(a == Vector(2, 3, 4));
    EXPECT_TRUE(v == Vector(2, 3, 4));
    Vector b = (v *= 2.0f);
    EXPECT_TRUE(b == Vector(4, 6, 8));
    Vector c = (v -= Vector(4, 6, 8));
    EXPECT_TRUE(c == Vector(0, 0, 0));
    Vector w(1, 2, 3);
    EXPECT_EQ(w.dotProduct(w), 14.0f);
}

TEST(Vector, TimesMatrixUsesRowsAndReadsAllComponentsFirst)
{
    Matrix identity(1, 0, 0, 0, 1, 0, 0, 0, 1);
    EXPECT_TRUE(Vector(1, 2, 3) * identity == Vector(1, 2, 3));
    Matrix cycle(0, 1, 0, 0, 0, 1, 1, 0, 0);
    // Component i of the product is row i times the vector: only row 2 has a 1 in column 0, hence
    // (0, 0, 1). Taking columns instead would give (0, 1, 0).
    EXPECT_TRUE(Vector(1, 0, 0) * cycle == Vector(0, 0, 1));

    Vector v(1, 2, 3);
    Vector expected = v * cycle;
    // Writing x before z is computed would make z the new x, 2, instead of the old one, 1.
    v *= cycle;
    EXPECT_TRUE(v == expected);
    EXPECT_TRUE(v == Vector(2, 3, 1));
}

TEST(Matrix, ArithmeticAndProductOrder)
{
    Matrix a(1, 2, 3, 4, 5, 6, 7, 8, 9);
    Matrix b(9, 8, 7, 6, 5, 4, 3, 2, 1);
    EXPECT_TRUE(a + b == Matrix(10.0f));
    // The first entry is row 0 of a times column 0 of b: 1·9 + 2·6 + 3·3 = 30.
    EXPECT_TRUE((a * b) == Matrix(30, 24, 18, 84, 69, 54, 138, 114, 90));
    // (v * A) * B applies A first, i.e. (B·A)·v.
    Vector v(1, -2, 0.5f);
    EXPECT_TRUE((v * a) * b == v * (b * a));
    Matrix c = a;
    Matrix r = (c *= b);
    // c *= b puts b on the right; b * a would start with 90, not 30.
    EXPECT_TRUE(r == a * b && c == a * b);
    EXPECT_TRUE(Matrix() == Matrix(0.0f));
    Matrix d;
    EXPECT_TRUE(d.makeIdentity() == Matrix(1, 0, 0, 0, 1, 0, 0, 0, 1));
}

TEST(Matrix, RotationTurnsByMinusTheAngles)
{
    Matrix m;
    EXPECT_TRUE(m.makeRotation(0, 0, 0) == Matrix(1, 0, 0, 0, 1, 0, 0, 0, 1));

    struct Case {
        // a turns about x, b about y and c about z; each case sets one angle, so the order of
        // turns plays no part.
        float a, b, c;
        Vector in, out;
    } cases[] = {
        {0, 0, PI / 2, Vector(1, 0, 0), Vector(0, -1, 0)},
        {PI / 2, 0, 0, Vector(0, 1, 0), Vector(0, 0, -1)},
        {0, 0.7f, 0, Vector(1, 0, 0), Vector((float)cos(0.7), 0, (float)sin(0.7))},
        {0, 0.7f, 0, Vector(0, 0, 1), Vector((float)-sin(0.7), 0, (float)cos(0.7))},
    };
    for (const Case& k : cases) {
        Matrix r;
        Vector got = k.in * r.makeRotation(k.a, k.b, k.c);
        // PI is a rounded number, so the cosine of PI / 2 is tiny rather than zero and exact
        // equality would fail.
        EXPECT_NEAR(got.x, k.out.x, 1e-6);
        EXPECT_NEAR(got.y, k.out.y, 1e-6);
        EXPECT_NEAR(got.z, k.out.z, 1e-6);
        EXPECT_TRUE(r == Matrix().makeRotation(k.a, k.b, k.c));   // the matrix itself changed
    }
}

TEST(Matrix, RotationRoundsEachSineBeforeTheProducts)
{
    // Row 1, column 0 is sa·sb·cc − ca·sc with every factor a float.
    float a = 0.3f, b = 1.1f, c = -2.0f;
    float sa = (float)sin(a), ca = (float)cos(a), sb = (float)sin(b), cc = (float)cos(c), sc = (float)sin(c);
    Matrix r;
    r.makeRotation(a, b, c);
    // m is stored row by row, so row 1, column 0 is index 3. Casting the first factor keeps the
    // products in double, with one last rounding to float; float products could differ in the last
    // bit.
    EXPECT_EQ(r.m[3], (float)((double)sa * sb * cc - (double)ca * sc));
}
