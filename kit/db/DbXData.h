// Typed group values: extended data of objects, xrecord contents, raw header variables.
#pragma once
#include "kit/GePoint3d.h"
#include "kit/OdString.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct OdResBuf {
  enum Kind : uint8_t { kString, kReal, kInt, kPoint, kHandle, kBinary };
  int code = 0;
  Kind kind = kString;
  OdString str;         // kString; kHandle keeps the hexadecimal text too
  double real = 0;      // kReal
  int64_t integer = 0;  // kInt, kHandle (the handle value)

  // The point (kPoint) and the bytes (kBinary) are kept out of line: nearly all items are strings and integers.
  const OdGePoint3d& point() const { return m_rare ? m_rare->point : OdGePoint3d::kOrigin; }
  void setPoint(const OdGePoint3d& p) { rare().point = p; }
  const std::string& bytes() const;
  std::string& bytesForWrite() { return rare().bytes; }

  OdResBuf() = default;
  OdResBuf(const OdResBuf& o)
      : code(o.code), kind(o.kind), str(o.str), real(o.real), integer(o.integer),
        m_rare(o.m_rare ? std::make_unique<Rare>(*o.m_rare) : nullptr) {}
  OdResBuf(OdResBuf&&) noexcept = default;
  OdResBuf& operator=(const OdResBuf& o) {
    if (this != &o) *this = OdResBuf(o);
    return *this;
  }
  OdResBuf& operator=(OdResBuf&&) noexcept = default;

  static OdResBuf makeString(int code, OdString s) { OdResBuf r; r.code = code; r.kind = kString; r.str = std::move(s); return r; }
  static OdResBuf makeReal(int code, double v) { OdResBuf r; r.code = code; r.kind = kReal; r.real = v; return r; }
  static OdResBuf makeInt(int code, int64_t v) { OdResBuf r; r.code = code; r.kind = kInt; r.integer = v; return r; }
  static OdResBuf makePoint(int code, const OdGePoint3d& p) { OdResBuf r; r.code = code; r.kind = kPoint; r.setPoint(p); return r; }

private:
  struct Rare {
    OdGePoint3d point;
    std::string bytes;
  };
  Rare& rare() {
    if (!m_rare) m_rare = std::make_unique<Rare>();
    return *m_rare;
  }
  std::unique_ptr<Rare> m_rare;
};
using OdResBufArray = std::vector<OdResBuf>;

// Extended data: a list of groups, each starting with its registered application name (code 1001).
class OdDbXData {
public:
  const OdResBufArray& items() const { return m_items; }
  OdResBufArray& items() { return m_items; }
  bool isEmpty() const { return m_items.empty(); }
  // The values of one application (without the 1001 item); empty when absent. Names compare without case.
  OdResBufArray forApp(const OdString& appName) const;
  std::vector<OdString> appNames() const;
  void removeApp(const OdString& appName);
  void append(const OdResBufArray& group) { m_items.insert(m_items.end(), group.begin(), group.end()); }

private:
  OdResBufArray m_items;
};
