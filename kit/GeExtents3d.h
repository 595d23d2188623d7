// Axis-aligned box; starts empty (min above max).
#pragma once
#include "kit/GeMatrix3d.h"
#include <algorithm>

// Box grown by taking the minimum and maximum over added points. The inverted start gives way to
// the first ordinary point: adding (2, 3, 4) to an empty box makes both corners (2, 3, 4), which
// counts as valid. addExt() and transformBy() test validity first, because the corners of an empty
// box would otherwise become a huge real one.
class OdGeExtents3d {
public:
  OdGeExtents3d() : m_min(1e20, 1e20, 1e20), m_max(-1e20, -1e20, -1e20) {}
  OdGeExtents3d(const OdGePoint3d& mn, const OdGePoint3d& mx) : m_min(mn), m_max(mx) {}
  const OdGePoint3d& minPoint() const { return m_min; }
  const OdGePoint3d& maxPoint() const { return m_max; }
  void set(const OdGePoint3d& mn, const OdGePoint3d& mx) { m_min = mn; m_max = mx; }
  bool isValidExtents() const { return m_min.x <= m_max.x && m_min.y <= m_max.y && m_min.z <= m_max.z; }
  OdGeExtents3d& addPoint(const OdGePoint3d& p) {
    m_min.x = std::min(m_min.x, p.x); m_min.y = std::min(m_min.y, p.y); m_min.z = std::min(m_min.z, p.z);
    m_max.x = std::max(m_max.x, p.x); m_max.y = std::max(m_max.y, p.y); m_max.z = std::max(m_max.z, p.z);
    return *this;
  }
  OdGeExtents3d& addExt(const OdGeExtents3d& e) {
    if (e.isValidExtents()) { addPoint(e.m_min); addPoint(e.m_max); }
    return *this;
  }
  OdGeExtents3d& transformBy(const OdGeMatrix3d& m) {
    if (!isValidExtents()) return *this;
    OdGeExtents3d r;
    // Bits 0, 1 and 2 of i choose maximum or minimum for x, y and z, so 5 is (max, min, max). A
    // rotation can make any corner the extreme one.
    for (int i = 0; i < 8; ++i)
      r.addPoint(m.transform(OdGePoint3d(i & 1 ? m_max.x : m_min.x, i & 2 ? m_max.y : m_min.y, i & 4 ? m_max.z : m_min.z)));
    return *this = r;
  }
  bool contains(const OdGePoint3d& p) const {
    return p.x >= m_min.x && p.x <= m_max.x && p.y >= m_min.y && p.y <= m_max.y && p.z >= m_min.z && p.z <= m_max.z;
  }

private:
  OdGePoint3d m_min, m_max;
};
