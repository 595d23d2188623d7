#include "view/KVVector.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNCREATE(CKVVector, CObject)

namespace {

const double kPi = 3.14159265358979323846;
const double kTwoPi = 2.0 * kPi;

// The value rounded to double. The 32-bit build computes on the x87 stack with extra
// precision, so two evaluations of the same angle can differ unless both are rounded.
double Rounded(double d) noexcept
{
    volatile double stored = d;
    return stored;
}

// Folds a value that rounding pushed onto 2*pi back to 0, so results stay in [0, 2*pi).
double FoldFullTurn(double dAngle) noexcept
{
    const double d = Rounded(dAngle);
    return d >= kTwoPi ? 0.0 : d;
}

} // namespace

CKVVector& CKVVector::operator-=(const CKVVector& v) noexcept
{
    x -= v.x;
    y -= v.y;
    return *this;
}

double CKVVector::Length() const noexcept
{
    // hypot neither overflows nor underflows where x*x + y*y would.
    return std::hypot(x, y);
}

double CKVVector::Angle() const noexcept
{
    const double dLength = Length();
    if (dLength == 0.0) return 0.0;
    const double d = std::asin(std::clamp(y / dLength, -1.0, 1.0));
    if (x > 0.0 && y >= 0.0) return Rounded(d);
    if (x >= 0.0 && y < 0.0) return FoldFullTurn(d + kTwoPi);
    return Rounded(kPi - d);
}

double CKVVector::AngleTo(const CKVVector& v) const noexcept
{
    double dSweep = Rounded(Rounded(v.Angle()) - Rounded(Angle()));
    if (dSweep < 0.0) dSweep += kTwoPi;
    return FoldFullTurn(dSweep);
}

CKVVector& CKVVector::Normalize() noexcept
{
    const double dAngle = Angle();
    x = std::cos(dAngle);
    y = std::sin(dAngle);
    return *this;
}

CKVVector& CKVVector::RotateBy(double dAngle) noexcept
{
    const double dNewAngle = Angle() + dAngle;
    const double dLength = Length();
    x = dLength * std::cos(dNewAngle);
    y = dLength * std::sin(dNewAngle);
    return *this;
}

CKVVector& CKVVector::Scale(double dFactor) noexcept
{
    x *= dFactor;
    y *= dFactor;
    return *this;
}

CKVVector& CKVVector::ProjectOnto(CKVVector v) noexcept
{
    const double dSweep = AngleTo(v);
    const double dLength = Length();
    v.Normalize().Scale(dLength * std::cos(dSweep));
    *this = v;
    return *this;
}
