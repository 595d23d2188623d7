// Value types of the display: device colours, device points and rectangles, device properties.
#pragma once
#include "kit/OdString.h"
#include <cstdint>
#include <map>
#include <string>

// A device colour 0x00BBGGRR.
using ODCOLORREF = uint32_t;
constexpr ODCOLORREF ODRGB(unsigned r, unsigned g, unsigned b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }
constexpr unsigned ODGETRED(ODCOLORREF c) { return c & 0xFF; }
constexpr unsigned ODGETGREEN(ODCOLORREF c) { return (c >> 8) & 0xFF; }
constexpr unsigned ODGETBLUE(ODCOLORREF c) { return (c >> 16) & 0xFF; }

struct OdGsDCPoint {
  long x = 0, y = 0;
  OdGsDCPoint() = default;
  OdGsDCPoint(long xx, long yy) : x(xx), y(yy) {}
};

// Device rectangle; windows give it with m_min at (left, bottom) and m_max at (right, top), y running down.
struct OdGsDCRect {
  OdGsDCPoint m_min, m_max;
  OdGsDCRect() = default;
  OdGsDCRect(const OdGsDCPoint& mn, const OdGsDCPoint& mx) : m_min(mn), m_max(mx) {}
  OdGsDCRect(long l, long r, long b, long t) : m_min(l, b), m_max(r, t) {}
  long width() const { return m_max.x > m_min.x ? m_max.x - m_min.x : m_min.x - m_max.x; }
  long height() const { return m_max.y > m_min.y ? m_max.y - m_min.y : m_min.y - m_max.y; }
  bool isNull() const { return width() == 0 || height() == 0; }
};

// A device property value: an integer (handles are passed as integers), a flag or a number.
class OdGsVariant {
public:
  enum Type { kNone, kInt, kBool, kDouble };
  OdGsVariant() = default;
  OdGsVariant(long long v) : m_type(kInt), m_int(int64_t(v)) {}
  OdGsVariant(long v) : m_type(kInt), m_int(int64_t(v)) {}
  OdGsVariant(unsigned long v) : m_type(kInt), m_int(int64_t(v)) {}
  OdGsVariant(int v) : m_type(kInt), m_int(v) {}
  OdGsVariant(bool v) : m_type(kBool), m_int(v ? 1 : 0) {}
  OdGsVariant(double v) : m_type(kDouble), m_double(v) {}
  Type type() const { return m_type; }
  int64_t asInt() const { return m_type == kDouble ? int64_t(m_double) : m_int; }
  bool asBool() const { return m_type == kDouble ? m_double != 0 : m_int != 0; }
  double asDouble() const { return m_type == kDouble ? m_double : double(m_int); }

private:
  Type m_type = kNone;
  int64_t m_int = 0;
  double m_double = 0;
};

// Named properties a device offers; setting one it does not offer is refused.
class OdGsProperties {
public:
  void declare(const std::string& name, const OdGsVariant& initial) { m_values[name] = initial; }
  bool has(const OdString& name) const { return m_values.count(name.toUtf8()) != 0; }
  // False (and nothing stored) for a property the device does not offer.
  bool putAt(const OdString& name, const OdGsVariant& value) {
    auto it = m_values.find(name.toUtf8());
    if (it == m_values.end()) return false;
    it->second = value;
    ++m_changes;
    return true;
  }
  OdGsVariant getAt(const OdString& name) const {
    auto it = m_values.find(name.toUtf8());
    return it == m_values.end() ? OdGsVariant() : it->second;
  }
  unsigned changes() const { return m_changes; }

private:
  std::map<std::string, OdGsVariant> m_values;
  unsigned m_changes = 0;
};
