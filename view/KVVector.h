// CKVVector: a two-dimensional vector of doubles with direction angles, rotation and projection.
//
// Angles are radians, counter-clockwise from the positive x axis, in [0, 2*pi).
#pragma once

#include "framework/Object.h"

class CKVVector : public CObject {
    DECLARE_DYNCREATE(CKVVector)
public:
    // (0, 0): callers assign the vector before reading it, but it is never left undefined.
    CKVVector() noexcept = default;
    CKVVector(double dx, double dy) noexcept : x(dx), y(dy) {}
    // From pixel offsets.
    CKVVector(int nx, int ny) noexcept : x(double(nx)), y(double(ny)) {}
    CKVVector(const CKVVector&) = default;
    CKVVector& operator=(const CKVVector&) = default;

    CKVVector& operator-=(const CKVVector& v) noexcept;

    double Length() const noexcept;
    // Direction angle in [0, 2*pi); 0 for the null vector.
    double Angle() const noexcept;
    // The counter-clockwise sweep from this vector to v, in [0, 2*pi).
    double AngleTo(const CKVVector& v) const noexcept;
    // (cos Angle(), sin Angle()): the null vector becomes (1, 0).
    CKVVector& Normalize() noexcept;
    // Counter-clockwise rotation by dAngle keeping the length; the null vector stays null.
    CKVVector& RotateBy(double dAngle) noexcept;
    CKVVector& Scale(double dFactor) noexcept;
    // Replaces this vector by its component along v's direction (v's direction is that of
    // Normalize(), so a null v projects onto the x axis).
    CKVVector& ProjectOnto(CKVVector v) noexcept;

    double x = 0.0;
    double y = 0.0;
};
