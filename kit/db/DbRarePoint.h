// A point that nearly every entity having it leaves at the origin (a text's second alignment point, unused unless
// the text is aligned otherwise than left on the base line): the origin takes one null pointer, any other point a
// block of its own.
#pragma once
#include "kit/GePoint3d.h"
#include <cmath>
#include <memory>

class OdDbRarePoint {
public:
  OdDbRarePoint() = default;
  explicit OdDbRarePoint(const OdGePoint3d& p) { set(p); }
  OdDbRarePoint(const OdDbRarePoint& o) { set(o.get()); }
  OdDbRarePoint(OdDbRarePoint&& o) noexcept : m_other(std::move(o.m_other)) {}
  OdDbRarePoint& operator=(const OdDbRarePoint& o) { return *this = o.get(); }
  OdDbRarePoint& operator=(const OdGePoint3d& p) {
    set(p);
    return *this;
  }

  const OdGePoint3d& get() const { return m_other ? *m_other : OdGePoint3d::kOrigin; }
  operator const OdGePoint3d&() const { return get(); }

  // The point's own questions, asked in place.
  double distanceTo(const OdGePoint3d& p) const { return get().distanceTo(p); }
  OdGeVector3d operator-(const OdGePoint3d& p) const { return get() - p; }
  bool operator==(const OdGePoint3d& p) const { return get() == p; }
  bool operator!=(const OdGePoint3d& p) const { return !(get() == p); }

private:
  // Exactly the origin: a negative zero is kept as it was set.
  static bool isOrigin(const OdGePoint3d& p) {
    return p.x == 0 && p.y == 0 && p.z == 0 && !std::signbit(p.x) && !std::signbit(p.y) && !std::signbit(p.z);
  }
  void set(const OdGePoint3d& p) {
    if (isOrigin(p)) m_other.reset();
    else if (m_other) *m_other = p;
    else m_other = std::make_unique<OdGePoint3d>(p);
  }
  std::unique_ptr<OdGePoint3d> m_other;
};
