// matrix.cpp: Matrix arithmetic and the rotation the scenes build their frames from.
#include "math/matrix.h"

#include <cmath>

// Builds and combines 3×3 matrices held as nine floats. Sums and products are computed in double
// into a fresh result, and the compound operators assign that result back. The make functions
// instead overwrite the object they are called on and also return a copy of it.
Matrix::Matrix()
{
    for (float& e : m) e = 0.0f;
}

Matrix::Matrix(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8}
{
}

Matrix::Matrix(float s)
{
    for (float& e : m) e = s;
}

void Matrix::operator=(const Matrix& b)
{
    for (int i = 0; i < 9; i++) m[i] = b.m[i];
}

void Matrix::operator=(const float& s)
{
    for (float& e : m) e = s;
}

Matrix Matrix::operator+(const Matrix& b) const
{
    Matrix r;
    for (int i = 0; i < 9; i++) r.m[i] = (float)((double)m[i] + b.m[i]);
    return r;
}

Matrix Matrix::operator-(const Matrix& b) const
{
    Matrix r;
    for (int i = 0; i < 9; i++) r.m[i] = (float)((double)m[i] - b.m[i]);
    return r;
}

// Row by column product. Writing to r keeps both operands intact until the end, so m *= m works
// too.
Matrix Matrix::operator*(const Matrix& b) const
{
    Matrix r;
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++)
            r.m[3 * row + col] = (float)(((double)m[3 * row] * b.m[col] +
                                          (double)m[3 * row + 1] * b.m[3 + col]) +
                                         (double)m[3 * row + 2] * b.m[6 + col]);
    return r;
}

Matrix Matrix::operator*(const float& s) const
{
    Matrix r;
    for (int i = 0; i < 9; i++) r.m[i] = (float)((double)m[i] * s);
    return r;
}

// The compound operators return a copy, so a further change chained onto the result does not reach
// this matrix.
Matrix Matrix::operator+=(const Matrix& b) { *this = *this + b; return *this; }
Matrix Matrix::operator-=(const Matrix& b) { *this = *this - b; return *this; }
Matrix Matrix::operator*=(const Matrix& b) { *this = *this * b; return *this; }
Matrix Matrix::operator*=(const float& s) { *this = *this * s; return *this; }

// Exact comparison: 0 equals -0, and a matrix holding a NaN is unequal even to itself.
bool Matrix::operator==(const Matrix& b) const
{
    for (int i = 0; i < 9; i++)
        if (!(m[i] == b.m[i])) return false;
    return true;
}

Matrix Matrix::makeIdentity()
{
    // Indices 0, 4 and 8 are the diagonal.
    for (int i = 0; i < 9; i++) m[i] = (i % 4 == 0) ? 1.0f : 0.0f;
    return *this;
}

Matrix Matrix::makeRotation(float a, float b, float c)
{
    // Each sine and cosine is rounded to float before the products.
    float sa = (float)std::sin((double)a), ca = (float)std::cos((double)a);
    float sb = (float)std::sin((double)b), cb = (float)std::cos((double)b);
    float sc = (float)std::sin((double)c), cc = (float)std::cos((double)c);
    double SA = sa, CA = ca, SB = sb, CB = cb, SC = sc, CC = cc;
    // Rows are written out directly rather than multiplied from three matrices, which would add
    // rounding steps. With a = b = 0 and c = π/2 the rows are about (0, 1, 0), (-1, 0, 0) and (0,
    // 0, 1), so v * M takes +x to -y.
    m[0] = (float)(CB * CC);
    m[1] = (float)(CB * SC);
    m[2] = (float)(-SB);
    m[3] = (float)(SA * SB * CC - CA * SC);
    m[4] = (float)(SA * SB * SC + CA * CC);
    m[5] = (float)(SA * CB);
    m[6] = (float)(CA * SB * CC + SA * SC);
    m[7] = (float)(CA * SB * SC - SA * CC);
    m[8] = (float)(CA * CB);
    return *this;
}
