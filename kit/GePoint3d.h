// 3D points and vectors.
#pragma once
#include "kit/GePoint2d.h"

// A 3D displacement. Comparison comes in two forms: == is exact, while isEqualTo measures the
// length of the difference against an absolute tolerance that does not grow with the size of the
// vectors.
class OdGeVector3d {
public:
  double x = 0, y = 0, z = 0;
  OdGeVector3d() = default;
  OdGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
  static const OdGeVector3d kXAxis, kYAxis, kZAxis;
  double length() const { return std::sqrt(x * x + y * y + z * z); }
  // A vector of zero length is returned as it is, so callers that need a unit vector must check
  // for it.
  OdGeVector3d normal() const { double l = length(); return l > 0 ? OdGeVector3d(x / l, y / l, z / l) : *this; }
  OdGeVector3d& normalize() { *this = normal(); return *this; }
  double dotProduct(const OdGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
  // Right-handed: X cross Y gives Z. Swapping the operands flips the sign, and parallel vectors
  // give zero.
  OdGeVector3d crossProduct(const OdGeVector3d& v) const { return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x}; }
  OdGeVector3d operator+(const OdGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  OdGeVector3d operator-(const OdGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
  OdGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
  OdGeVector3d operator-() const { return {-x, -y, -z}; }
  bool operator==(const OdGeVector3d& v) const { return x == v.x && y == v.y && z == v.z; }
  bool isEqualTo(const OdGeVector3d& v, const OdGeTol& t = odGeTol()) const { return (*this - v).length() <= t.equalVector; }
  // Tolerant, unlike the test in normal(): (1e-11, 0, 0) counts as zero length here, yet normal()
  // would still stretch it to (1, 0, 0).
  bool isZeroLength() const { return length() <= odGeTol().equalVector; }
};
// Defined after the class because its type is incomplete inside its own body; inline lets several
// source files include the definition.
inline const OdGeVector3d OdGeVector3d::kXAxis{1, 0, 0};
inline const OdGeVector3d OdGeVector3d::kYAxis{0, 1, 0};
inline const OdGeVector3d OdGeVector3d::kZAxis{0, 0, 1};

class OdGePoint3d {
public:
  double x = 0, y = 0, z = 0;
  OdGePoint3d() = default;
  OdGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
  static const OdGePoint3d kOrigin;
  double distanceTo(const OdGePoint3d& p) const { return (*this - p).length(); }
  // Drops z, so points on the same vertical line become equal.
  OdGePoint2d convert2d() const { return {x, y}; }
  OdGePoint3d operator+(const OdGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  OdGePoint3d operator-(const OdGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
  OdGeVector3d operator-(const OdGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
  OdGeVector3d asVector() const { return {x, y, z}; }
  bool operator==(const OdGePoint3d& p) const { return x == p.x && y == p.y && z == p.z; }
  bool operator!=(const OdGePoint3d& p) const { return !(*this == p); }
  // The distance may equal the tolerance and still pass.
  bool isEqualTo(const OdGePoint3d& p, const OdGeTol& t = odGeTol()) const { return distanceTo(p) <= t.equalPoint; }
};
inline const OdGePoint3d OdGePoint3d::kOrigin{0, 0, 0};
