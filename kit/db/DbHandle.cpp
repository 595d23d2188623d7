/*
 * Converts handles to and from hexadecimal text, so that parse reads back what asciiNarrow writes.
 */
#include "kit/db/DbHandle.h"

std::string OdDbHandle::asciiNarrow() const {
  static const char digits[] = "0123456789ABCDEF";
  char buf[17];
  int n = 0;
  uint64_t v = m_v;
  // Digits come out lowest first, 0x1F giving F then 1, and are reversed below; the do loop makes
  // zero print as "0".
  do { buf[n++] = digits[v & 15]; v >>= 4; } while (v);
  std::string s;
  while (n) s += buf[--n];
  return s;
}

OdString OdDbHandle::ascii() const { return OdString(asciiNarrow()); }

bool OdDbHandle::parse(std::string_view hex, OdDbHandle& out) {
  out = OdDbHandle();
  while (!hex.empty() && (hex.front() == ' ' || hex.front() == '\t')) hex.remove_prefix(1);
  while (!hex.empty() && (hex.back() == ' ' || hex.back() == '\t')) hex.remove_suffix(1);
  if (hex.empty()) return false;
  while (hex.size() > 1 && hex.front() == '0') hex.remove_prefix(1);
  // Leading zeros are already gone, so padded text longer than 16 characters can still pass; 16
  // digits exactly fill the 64 bits.
  if (hex.size() > 16) return false;
  uint64_t v = 0;
  for (char c : hex) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else return false;
    v = (v << 4) | uint64_t(d);
  }
  out = OdDbHandle(v);
  return true;
}
