// matrix.h: 3×3 float matrix, row-major (element (r, c) is m[3r + c]).
//
// v * M multiplies M by v taken as a column, so (v * A) * B applies A first.
#pragma once

class Matrix {
public:
    float m[9];

    Matrix();                                   // all zero
    Matrix(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8);
    explicit Matrix(float s);                   // all nine elements s
    Matrix(const Matrix& b) = default;

    void operator=(const Matrix& b);
    void operator=(const float& s);
    Matrix operator+(const Matrix& b) const;
    Matrix operator-(const Matrix& b) const;
    Matrix operator*(const Matrix& b) const;
    Matrix operator*(const float& s) const;
    Matrix operator+=(const Matrix& b);
    Matrix operator-=(const Matrix& b);
    Matrix operator*=(const Matrix& b);
    Matrix operator*=(const float& s);
    bool operator==(const Matrix& b) const;

    Matrix makeIdentity();
    Matrix makeRotation(float a, float b, float c);   // Rx(-a)·Ry(-b)·Rz(-c), radians
};
