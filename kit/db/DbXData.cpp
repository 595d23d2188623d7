#include "kit/db/DbXData.h"

const std::string& OdResBuf::bytes() const {
  static const std::string none;
  return m_rare ? m_rare->bytes : none;
}

OdResBufArray OdDbXData::forApp(const OdString& appName) const {
  OdResBufArray out;
  bool in = false;
  for (const auto& r : m_items) {
    if (r.code == 1001) {
      // A repeated name yields its first group here, while removeApp() drops them all.
      if (in) break;
      in = r.str.iCompare(appName) == 0;
      continue;
    }
    if (in) out.push_back(r);
  }
  return out;
}

std::vector<OdString> OdDbXData::appNames() const {
  std::vector<OdString> out;
  for (const auto& r : m_items) if (r.code == 1001) out.push_back(r.str);
  return out;
}

void OdDbXData::removeApp(const OdString& appName) {
  OdResBufArray kept;
  bool drop = false;
  for (auto& r : m_items) {
    if (r.code == 1001) drop = r.str.iCompare(appName) == 0;
    if (!drop) kept.push_back(std::move(r));
  }
  m_items = std::move(kept);
}
