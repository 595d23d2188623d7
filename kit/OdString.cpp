/*
 * Implements the wide string's UTF-8 conversion, case handling, searching, slicing and formatting.
 * Conversion allows for both 16-bit and 32-bit wchar_t, using surrogate pairs for the former.
 * Searches return an index or -1, and the slicing methods clamp their arguments instead of
 * failing. The methods that return OdString& change the string in place and can be chained.
 */
#include "kit/OdString.h"
#include <cwchar>
#include <vector>

wchar_t odFoldCase(wchar_t c) {
  if (c < 0x80) return (c >= L'a' && c <= L'z') ? wchar_t(c - 32) : c;
  // Lowercase Latin-1 letters sit 32 above their capitals, so 0xE9 becomes 0xC9. 0xF7 is the
  // division sign, not a letter.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return wchar_t(c - 32);
  // 0x3C2, the final sigma, has no capital 32 places below it, so it is left alone.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return wchar_t(c - 32);
  if (c >= 0x430 && c <= 0x44F) return wchar_t(c - 32);
  if (c >= 0x450 && c <= 0x45F) return wchar_t(c - 80);
  if (c >= 0x100 && c <= 0x17F && (c & 1) && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) return wchar_t(c - 1);
  return c;
}

// Never fails: a byte that does not begin a valid sequence is kept as the character of the same
// value, and decoding resumes at the next byte. The bytes E9 41 thus give 0xE9 followed by A.
OdString OdString::fromUtf8(std::string_view s) {
  std::wstring out;
  out.reserve(s.size());
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) { out += wchar_t(c); ++i; continue; }
    // The lead byte sets the length; 0xC0 and 0xC1 are left out because they could only start
    // overlong forms.
    int len = (c >= 0xF0 && c < 0xF8) ? 4 : (c >= 0xE0) && c < 0xF0 ? 3 : (c >= 0xC2 && c < 0xE0) ? 2 : 0;
    bool ok = len > 0 && i + size_t(len) <= n;
    uint32_t cp = 0;
    if (ok) {
      cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
      for (int k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((cc & 0xC0) != 0x80) { ok = false; break; }
        // Each continuation byte adds six bits: C3 A9 starts with 3 and ends as 0xE9.
        cp = (cp << 6) | (cc & 0x3F);
      }
      // Rejects overlong forms, values above 0x10FFFF and encoded surrogates.
      if (ok && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    }
    if (!ok) { out += wchar_t(c); ++i; continue; }
    if (sizeof(wchar_t) == 2 && cp >= 0x10000) {
      cp -= 0x10000;
      out += wchar_t(0xD800 + (cp >> 10));
      out += wchar_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += wchar_t(cp);
    }
    i += size_t(len);
  }
  return OdString(std::move(out));
}

std::string OdString::toUtf8() const {
  std::string out;
  out.reserve(m_s.size());
  for (size_t i = 0; i < m_s.size(); ++i) {
    uint32_t cp = uint32_t(m_s[i]);
    if (sizeof(wchar_t) == 2 && cp >= 0xD800 && cp < 0xDC00 && i + 1 < m_s.size()) {
      uint32_t lo = uint32_t(m_s[i + 1]);
      // Joins a surrogate pair into one code point, D83D DE00 into 0x1F600; the extra ++i skips
      // the low half.
      if (lo >= 0xDC00 && lo < 0xE000) { cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00); ++i; }
    }
    if (cp < 0x80) out += char(cp);
    else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
    else if (cp < 0x10000) { out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
    else { out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
  }
  return out;
}

// Compares folded characters by numeric value, not by language rules. When one string is a prefix
// of the other, the shorter sorts first.
int OdString::iCompare(const OdString& o) const {
  size_t n = std::min(m_s.size(), o.m_s.size());
  for (size_t i = 0; i < n; ++i) {
    wchar_t a = odFoldCase(m_s[i]), b = odFoldCase(o.m_s[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return m_s.size() == o.m_s.size() ? 0 : (m_s.size() < o.m_s.size() ? -1 : 1);
}

OdString& OdString::makeUpper() { for (auto& c : m_s) c = odFoldCase(c); return *this; }
// 0xD7, the multiplication sign, lies among the Latin-1 capitals and is skipped.
OdString& OdString::makeLower() {
  for (auto& c : m_s) {
    if (c < 0x80) { if (c >= L'A' && c <= L'Z') c = wchar_t(c + 32); }
    else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) c = wchar_t(c + 32);
  }
  return *this;
}
int OdString::find(wchar_t c, int start) const {
  if (start < 0) start = 0;
  // A start beyond the end is allowed and simply finds nothing.
  auto p = m_s.find(c, size_t(start));
  return p == std::wstring::npos ? -1 : int(p);
}
int OdString::find(const OdString& s, int start) const {
  if (start < 0) start = 0;
  auto p = m_s.find(s.m_s, size_t(start));
  return p == std::wstring::npos ? -1 : int(p);
}
int OdString::reverseFind(wchar_t c) const {
  auto p = m_s.rfind(c);
  return p == std::wstring::npos ? -1 : int(p);
}
OdString OdString::left(int n) const { if (n <= 0) return OdString(); return OdString(m_s.substr(0, size_t(n))); }
OdString OdString::right(int n) const {
  if (n <= 0) return OdString();
  if (size_t(n) >= m_s.size()) return *this;
  return OdString(m_s.substr(m_s.size() - size_t(n)));
}
// A negative n, unlike zero, means the rest of the string; a start at or past the end gives an
// empty one.
OdString OdString::mid(int start, int n) const {
  if (start < 0) start = 0;
  if (size_t(start) >= m_s.size()) return OdString();
  return OdString(n < 0 ? m_s.substr(size_t(start)) : m_s.substr(size_t(start), size_t(n)));
}
OdString& OdString::trimLeft() {
  size_t i = 0;
  while (i < m_s.size() && (m_s[i] == L' ' || m_s[i] == L'\t' || m_s[i] == L'\r' || m_s[i] == L'\n')) ++i;
  m_s.erase(0, i);
  return *this;
}
OdString& OdString::trimRight() {
  while (!m_s.empty() && (m_s.back() == L' ' || m_s.back() == L'\t' || m_s.back() == L'\r' || m_s.back() == L'\n')) m_s.pop_back();
  return *this;
}
OdString& OdString::format(const wchar_t* fmt, ...) {
  std::vector<wchar_t> buf(256);
  for (;;) {
    va_list ap;
    // Restarted on every pass, because vswprintf uses up the argument list.
    va_start(ap, fmt);
    int r = std::vswprintf(buf.data(), buf.size(), fmt, ap);
    va_end(ap);
    // vswprintf reports a buffer that is too small as a negative result without the size needed,
    // so the buffer doubles from 256 and the call is repeated.
    if (r >= 0 && size_t(r) < buf.size()) { m_s.assign(buf.data(), size_t(r)); break; }
    // An encoding error is negative too and would repeat forever. After a failed try with
    // 2,097,152 characters the string is left empty.
    if (buf.size() > (1u << 20)) { m_s.clear(); break; }
    buf.resize(buf.size() * 2);
  }
  return *this;
}
