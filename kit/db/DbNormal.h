// The plane normal (extrusion direction) an entity keeps, with its thickness along it for the kinds that have
// one. Nearly every entity lies in the world's xy plane without thickness: its normal is the z axis and both
// take one null pointer; any other normal or a thickness lives in a block of its own.
#pragma once
#include "kit/GePoint3d.h"
#include <cmath>
#include <memory>

class OdDbNormal {
public:
  OdDbNormal() = default;
  OdDbNormal(const OdGeVector3d& v) { *this = v; }
  // A copy (of a whole entity) takes the thickness along; assigning a normal leaves the thickness as it is.
  OdDbNormal(const OdDbNormal& o) { set(o.get(), o.thickness()); }
  OdDbNormal(OdDbNormal&& o) noexcept : m_other(std::move(o.m_other)) {}
  OdDbNormal& operator=(const OdDbNormal& o) { return *this = o.get(); }
  OdDbNormal& operator=(const OdGeVector3d& v) {
    set(v, thickness());
    return *this;
  }

  double thickness() const { return m_other ? m_other->thickness : 0.0; }
  void setThickness(double t) { set(get(), t); }

  // Sets one coordinate (0 x, 1 y, 2 z), as readers meet them one by one.
  void setComponent(int axis, double value) {
    OdGeVector3d v = get();
    (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value;
    *this = v;
  }

  const OdGeVector3d& get() const { return m_other ? m_other->vector : OdGeVector3d::kZAxis; }
  operator const OdGeVector3d&() const { return get(); }

  // The vector's own questions, asked of the normal in place.
  double length() const { return get().length(); }
  OdGeVector3d normal() const { return get().normal(); }
  double dotProduct(const OdGeVector3d& v) const { return get().dotProduct(v); }
  OdGeVector3d crossProduct(const OdGeVector3d& v) const { return get().crossProduct(v); }
  OdGeVector3d operator*(double s) const { return get() * s; }
  OdGeVector3d operator-() const { return -get(); }
  bool operator==(const OdGeVector3d& v) const { return get() == v; }
  bool operator!=(const OdGeVector3d& v) const { return !(get() == v); }
  bool isEqualTo(const OdGeVector3d& v, const OdGeTol& t = odGeTol()) const { return get().isEqualTo(v, t); }
  bool isZeroLength() const { return get().isZeroLength(); }

private:
  struct Other {
    OdGeVector3d vector;
    double thickness;
  };
  // Exactly (0, 0, 1) and exactly +0: a negative zero is kept as it was read.
  static bool isDefault(const OdGeVector3d& v, double thickness) {
    return v.x == 0 && v.y == 0 && v.z == 1 && !std::signbit(v.x) && !std::signbit(v.y) && thickness == 0 &&
           !std::signbit(thickness);
  }
  void set(OdGeVector3d v, double thickness) {
    if (isDefault(v, thickness)) m_other.reset();
    else if (m_other) *m_other = {v, thickness};
    else m_other = std::make_unique<Other>(Other{v, thickness});
  }
  std::unique_ptr<Other> m_other;
};
