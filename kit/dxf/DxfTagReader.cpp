#include "kit/dxf/DxfTagReader.h"
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

const char kBinarySentinel[] = "AutoCAD Binary DXF\r\n\x1a";  // followed by a NUL: 22 bytes

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Plain decimals ("-12.5", "940.0") with at most 15 digits and 22 decimals: the digits and the power of
// ten are exact doubles, so one division rounds exactly as a full conversion would. Anything else
// (exponents, long mantissas, stray characters) is left to from_chars.
bool fastDecimal(std::string_view s, double& v) {
  static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  size_t i = 0, n = s.size();
  bool neg = false;
  if (i < n && s[i] == '-') { neg = true; ++i; }
  uint64_t m = 0;
  int digits = 0;
  size_t intStart = i;
  while (i < n && s[i] >= '0' && s[i] <= '9') { m = m * 10 + uint64_t(s[i] - '0'); ++i; ++digits; }
  if (i == intStart) return false;
  int decimals = 0;
  if (i < n && s[i] == '.') {
    ++i;
    size_t fracStart = i;
    while (i < n && s[i] >= '0' && s[i] <= '9') { m = m * 10 + uint64_t(s[i] - '0'); ++i; ++digits; }
    decimals = int(i - fracStart);
    if (decimals == 0) return false;
  }
  if (i != n || digits > 15 || decimals > 22) return false;
  double d = double(m) / kPow10[decimals];
  v = neg ? -d : d;
  return true;
}

}  // namespace

DxfTag::Type dxfCodeType(int c) {
  if (c >= 10 && c <= 59) return DxfTag::kReal;
  if (c >= 110 && c <= 149) return DxfTag::kReal;
  if (c >= 210 && c <= 239) return DxfTag::kReal;
  if (c >= 460 && c <= 469) return DxfTag::kReal;
  if (c >= 1010 && c <= 1059) return DxfTag::kReal;
  if (c >= 60 && c <= 99) return DxfTag::kInt;
  if (c >= 160 && c <= 179) return DxfTag::kInt;
  if (c >= 270 && c <= 299) return DxfTag::kInt;
  if (c >= 370 && c <= 389) return DxfTag::kInt;
  if (c >= 400 && c <= 409) return DxfTag::kInt;
  if (c >= 420 && c <= 429) return DxfTag::kInt;
  if (c >= 440 && c <= 459) return DxfTag::kInt;
  if (c >= 1060 && c <= 1071) return DxfTag::kInt;
  if ((c >= 310 && c <= 319) || c == 1004) return DxfTag::kBinaryChunk;
  return DxfTag::kString;
}

std::string_view DxfTag::trimmed() const { return trim(raw); }

bool DxfTag::toReal(double& v) const {
  if (type == kReal) { v = real; return std::isfinite(v); }
  if (type == kInt) { v = double(integer); return true; }
  std::string_view s = trim(raw);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  if (fastDecimal(s, v)) return true;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc()) {
    // Out-of-range values count as unreadable; "1e500" must not become inf silently.
    return false;
  }
  return std::isfinite(v);
}

bool DxfTag::toInt(int64_t& v) const {
  if (type == kInt) { v = integer; return true; }
  if (type == kReal) {
    if (!(real >= -9.2e18 && real <= 9.2e18)) return false;
    v = int64_t(real);
    return true;
  }
  std::string_view s = trim(raw);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec == std::errc() && r.ptr == s.data() + s.size()) return true;
  // Some writers put reals where integers belong ("1.0").
  double d;
  if (toReal(d) && d >= -9.2e18 && d <= 9.2e18) { v = int64_t(d); return true; }
  return false;
}

bool DxfTag::toHandle(uint64_t& v) const {
  std::string_view s = trim(raw);
  if (s.empty() || s.size() > 16) return false;
  uint64_t r = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else return false;
    r = (r << 4) | uint64_t(d);
  }
  v = r;
  return true;
}

DxfTagReader::DxfTagReader(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {
  if (m_size >= 22 && std::memcmp(m_data, kBinarySentinel, 21) == 0 && m_data[21] == 0) {
    m_binary = true;
    m_pos = 22;
    // R12 binary files use one byte for group codes: "0 SECTION" is then 00 'S'.
    m_codeBytes = (m_pos + 1 < m_size && m_data[m_pos] == 0 && m_data[m_pos + 1] == 'S') ? 1 : 2;
  } else if (m_size >= 3 && m_data[0] == 0xEF && m_data[1] == 0xBB && m_data[2] == 0xBF) {
    m_pos = 3;  // UTF-8 byte order mark
  }
}

bool DxfTagReader::next(DxfTag& tag) { return m_binary ? nextBinary(tag) : nextAscii(tag); }

bool DxfTagReader::line(std::string_view& out) {
  if (m_pos >= m_size) return false;
  const uint8_t* start = m_data + m_pos;
  const void* nl = std::memchr(start, '\n', m_size - m_pos);
  size_t len = nl ? size_t(static_cast<const uint8_t*>(nl) - start) : m_size - m_pos;
  m_pos += len + (nl ? 1 : 0);
  ++m_line;
  if (len && start[len - 1] == '\r') --len;
  out = std::string_view(reinterpret_cast<const char*>(start), len);
  return true;
}

bool DxfTagReader::nextAscii(DxfTag& tag) {
  // Fast path: a group code line as every writer puts it (blanks, digits, end of line), read in place.
  {
    size_t p = m_pos;
    while (p < m_size && m_data[p] == ' ') ++p;
    int code = 0, digits = 0;
    while (p < m_size && digits < 5 && m_data[p] >= '0' && m_data[p] <= '9') { code = code * 10 + (m_data[p++] - '0'); ++digits; }
    size_t eol = 0;
    if (p < m_size && m_data[p] == '\n') eol = 1;
    else if (p + 1 < m_size && m_data[p] == '\r' && m_data[p + 1] == '\n') eol = 2;
    if (digits && eol && code <= 1071) {
      m_pos = p + eol;
      size_t codeLineNo = ++m_line;
      std::string_view value;
      if (!line(value)) throw FormatError{"missing value after group code " + std::to_string(code), codeLineNo};
      tag.code = code;
      tag.type = DxfTag::kString;
      tag.raw = value;
      tag.position = codeLineNo;
      return true;
    }
  }
  std::string_view codeLine;
  // Blank lines between tags are tolerated at the end of a file only.
  if (!line(codeLine)) return false;
  size_t codeLineNo = m_line;
  int code = 0;
  // Fast path: digits with optional leading blanks, as every writer puts them.
  size_t k = 0, n = codeLine.size();
  while (k < n && codeLine[k] == ' ') ++k;
  size_t digits = 0;
  while (k < n && codeLine[k] >= '0' && codeLine[k] <= '9' && digits < 5) { code = code * 10 + (codeLine[k++] - '0'); ++digits; }
  if (digits == 0 || k != n) {
    std::string_view c = trim(codeLine);
    if (c.empty() && m_pos >= m_size) return false;
    auto r = std::from_chars(c.data(), c.data() + c.size(), code);
    if (c.empty() || r.ec != std::errc() || r.ptr != c.data() + c.size() || code < -5 || code > 1071) {
      std::string_view skipped;
      line(skipped);  // tags are pairs: the value line goes with the bad code
      throw FormatError{"invalid group code '" + std::string(c.substr(0, 40)) + "'", codeLineNo};
    }
  } else if (code > 1071) {
    std::string_view skipped;
    line(skipped);
    throw FormatError{"invalid group code " + std::to_string(code), codeLineNo};
  }
  std::string_view value;
  if (!line(value)) throw FormatError{"missing value after group code " + std::to_string(code), codeLineNo};
  tag.code = code;
  tag.type = DxfTag::kString;
  tag.raw = value;
  tag.position = codeLineNo;
  return true;
}

bool DxfTagReader::nextBinary(DxfTag& tag) {
  if (m_pos >= m_size) return false;
  size_t at = m_pos;
  auto need = [&](size_t n) {
    if (m_size - m_pos < n) {
      m_pos = m_size;
      throw FormatError{"binary value cut off", at};
    }
  };
  int code;
  if (m_codeBytes == 1) {
    need(1);
    code = m_data[m_pos++];
    if (code == 255) {
      need(2);
      code = int(int16_t(m_data[m_pos] | (m_data[m_pos + 1] << 8)));
      m_pos += 2;
    }
  } else {
    need(2);
    code = int(int16_t(m_data[m_pos] | (m_data[m_pos + 1] << 8)));
    m_pos += 2;
  }
  if (code < -5 || code > 1071) {
    m_pos = m_size;
    throw FormatError{"invalid group code " + std::to_string(code), at};
  }
  tag.code = code;
  tag.position = at;
  DxfTag::Type t = dxfCodeType(code);
  // R12 binary: the extended data integers follow the same rule; 1004 and 310-319 are length-prefixed.
  switch (t) {
    case DxfTag::kReal: {
      need(8);
      double d;
      std::memcpy(&d, m_data + m_pos, 8);
      m_pos += 8;
      tag.type = DxfTag::kReal;
      tag.real = d;
      tag.raw = {};
      return true;
    }
    case DxfTag::kInt: {
      int64_t v;
      if ((code >= 290 && code <= 299)) { need(1); v = m_data[m_pos]; m_pos += 1; }
      else if ((code >= 90 && code <= 99) || (code >= 420 && code <= 429) || (code >= 440 && code <= 459) || code == 1071) {
        need(4); int32_t x; std::memcpy(&x, m_data + m_pos, 4); v = x; m_pos += 4;
      } else if (code >= 160 && code <= 169) {
        need(8); std::memcpy(&v, m_data + m_pos, 8); m_pos += 8;
      } else {
        need(2); int16_t x; std::memcpy(&x, m_data + m_pos, 2); v = x; m_pos += 2;
      }
      tag.type = DxfTag::kInt;
      tag.integer = v;
      tag.raw = {};
      return true;
    }
    case DxfTag::kBinaryChunk: {
      need(1);
      size_t n = m_data[m_pos++];
      need(n);
      tag.type = DxfTag::kBinaryChunk;
      tag.raw = std::string_view(reinterpret_cast<const char*>(m_data + m_pos), n);
      m_pos += n;
      return true;
    }
    default: {
      const void* z = std::memchr(m_data + m_pos, 0, m_size - m_pos);
      if (!z) { m_pos = m_size; throw FormatError{"unterminated string", at}; }
      size_t n = size_t(static_cast<const uint8_t*>(z) - (m_data + m_pos));
      tag.type = DxfTag::kString;
      tag.raw = std::string_view(reinterpret_cast<const char*>(m_data + m_pos), n);
      m_pos += n + 1;
      return true;
    }
  }
}
