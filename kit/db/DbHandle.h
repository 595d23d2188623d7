// A drawing's 64-bit object handle.
#pragma once
#include "kit/OdString.h"
#include <cstdint>
#include <string_view>

class OdDbHandle {
public:
  OdDbHandle() = default;
  OdDbHandle(uint64_t v) : m_v(v) {}
  uint64_t value() const { return m_v; }
  operator uint64_t() const { return m_v; }
  bool isNull() const { return m_v == 0; }
  // Upper-case hexadecimal digits without leading zeros ("0" for the null handle).
  OdString ascii() const;
  std::string asciiNarrow() const;
  // Parses hexadecimal digits; false (and the null handle) for empty text, other characters or more than 16 digits.
  static bool parse(std::string_view hex, OdDbHandle& out);

private:
  uint64_t m_v = 0;
};
