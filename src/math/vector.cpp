// vector.cpp: Vector arithmetic, double intermediates, float results.
#include "math/vector.h"
#include "math/matrix.h"

#include <cmath>

// Vector arithmetic in which the plain operators build a new vector and the compound ones assign
// that result back. Only the compound operators and normalize change the object.
Vector Vector::operator+(const Vector& w) const
{
    return Vector((float)((double)x + w.x), (float)((double)y + w.y), (float)((double)z + w.z));
}

Vector Vector::operator-(const Vector& w) const
{
    return Vector((float)((double)x - w.x), (float)((double)y - w.y), (float)((double)z - w.z));
}

Vector Vector::operator+=(const Vector& w)
{
    *this = *this + w;
    // This is a copy: (a += b) += c leaves a without c.
    return *this;
}

Vector Vector::operator-=(const Vector& w)
{
    *this = *this - w;
    return *this;
}

Vector Vector::operator*(const float& s) const
{
    return Vector((float)((double)x * s), (float)((double)y * s), (float)((double)z * s));
}

Vector Vector::operator*=(const float& s)
{
    *this = *this * s;
    return *this;
}

Vector Vector::operator*(const Matrix& mat) const
{
    const float* m = mat.m;
    // Each matrix row is dotted with the vector. All three results exist before operator*= stores
    // them, so no row sees a component already changed.
    return Vector((float)(((double)m[0] * x + (double)m[1] * y) + (double)m[2] * z),
                  (float)(((double)m[3] * x + (double)m[4] * y) + (double)m[5] * z),
                  (float)(((double)m[6] * x + (double)m[7] * y) + (double)m[8] * z));
}

Vector Vector::operator*=(const Matrix& m)
{
    *this = *this * m;
    return *this;
}

bool Vector::operator==(const Vector& w) const
{
    return x == w.x && y == w.y && z == w.z;
}

float Vector::length() const
{
    // Double keeps the squares of tiny floats from vanishing: 1e-30 squared is 0 in float but not
    // here.
    double sum = ((double)x * x + (double)y * y) + (double)z * z;
    return (float)std::sqrt(sum);
}

Vector Vector::normalize()
{
    float len = length();
    // Avoids dividing by zero; the object keeps its zero components.
    if (len == 0.0f)
        return Vector(0, 0, 0);
    // len was taken before the first write, so all three divide by the old length: (3, 0, 4)
    // becomes (0.6, 0, 0.8).
    x = (float)((double)x / len);
    y = (float)((double)y / len);
    z = (float)((double)z / len);
    return *this;
}

float Vector::dotProduct(Vector& w) const
{
    return (float)(((double)w.x * x + (double)w.y * y) + (double)w.z * z);
}
