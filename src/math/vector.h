// vector.h: three-float value type for positions, directions, colours and scales.
//
// Arithmetic runs in double and each stored component is rounded to float once,
// at the end of its own expression, so results match bit for bit across compilers.
#pragma once

class Matrix;

class Vector {
public:
    float x, y, z;

    Vector() : x(0), y(0), z(0) {}
    Vector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    void operator=(const Vector& w) { x = w.x; y = w.y; z = w.z; }
    Vector(const Vector& w) = default;

    Vector operator+(const Vector& w) const;
    Vector operator-(const Vector& w) const;
    Vector operator+=(const Vector& w);
    Vector operator-=(const Vector& w);
    Vector operator*(const float& s) const;
    Vector operator*=(const float& s);
    Vector operator*(const Matrix& m) const;   // M·v, v taken as a column
    Vector operator*=(const Matrix& m);
    bool operator==(const Vector& w) const;    // exact float equality, no tolerance

    float length() const;                      // sqrt((x² + y²) + z²) rounded to float
    Vector normalize();                        // unit length in place; (0,0,0) stays put
    float dotProduct(Vector& w) const;
};
