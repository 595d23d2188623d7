// 2D points and vectors.
#pragma once
#include "kit/GeHypot.h"
#include "kit/GeTol.h"
#include <cmath>

// Provides the plane arithmetic for directions and positions as two separate value types.
// Subtracting two points gives a vector, and adding a vector to a point gives a point, so mixing
// up the two does not compile. Lengths and distances both go through odGeHypot.
class OdGeVector2d {
public:
  double x = 0, y = 0;
  OdGeVector2d() = default;
  OdGeVector2d(double xx, double yy) : x(xx), y(yy) {}
  double length() const { return odGeHypot(x, y); }
  // A zero vector comes back unchanged, so callers must not count on length 1.
  OdGeVector2d normal() const { double l = length(); return l > 0 ? OdGeVector2d(x / l, y / l) : *this; }
  OdGeVector2d& normalize() { *this = normal(); return *this; }
  double dotProduct(const OdGeVector2d& v) const { return x * v.x + y * v.y; }
  // Positive when v lies counterclockwise of this vector: (1, 0) with (0, 1) gives 1.
  double crossProduct(const OdGeVector2d& v) const { return x * v.y - y * v.x; }
  // Direction angle in [0, 2*pi).
  double angle() const { double a = std::atan2(y, x); return a < 0 ? a + 2 * M_PI : a; }
  OdGeVector2d operator+(const OdGeVector2d& v) const { return {x + v.x, y + v.y}; }
  OdGeVector2d operator-(const OdGeVector2d& v) const { return {x - v.x, y - v.y}; }
  OdGeVector2d operator*(double s) const { return {x * s, y * s}; }
  OdGeVector2d operator-() const { return {-x, -y}; }
  // Measures the length of the difference, an absolute bound that does not grow with the vectors.
  bool isEqualTo(const OdGeVector2d& v, const OdGeTol& t = odGeTol()) const { return (*this - v).length() <= t.equalVector; }
};

class OdGePoint2d {
public:
  double x = 0, y = 0;
  OdGePoint2d() = default;
  OdGePoint2d(double xx, double yy) : x(xx), y(yy) {}
  double distanceTo(const OdGePoint2d& p) const { return odGeHypot(x - p.x, y - p.y); }
  OdGePoint2d operator+(const OdGeVector2d& v) const { return {x + v.x, y + v.y}; }
  OdGePoint2d operator-(const OdGeVector2d& v) const { return {x - v.x, y - v.y}; }
  OdGeVector2d operator-(const OdGePoint2d& p) const { return {x - p.x, y - p.y}; }
  // Exact comparison; isEqualTo allows for rounding.
  bool operator==(const OdGePoint2d& p) const { return x == p.x && y == p.y; }
  bool isEqualTo(const OdGePoint2d& p, const OdGeTol& t = odGeTol()) const { return distanceTo(p) <= t.equalPoint; }
};
