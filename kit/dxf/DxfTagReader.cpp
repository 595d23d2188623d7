#include "kit/dxf/DxfTagReader.h"
#include <charconv>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bytes that must follow the start of a tag for the in-place scan: a code line of at most ten bytes,
// then one block of the value line.
const size_t kTagMargin = 32;

const char kBinarySentinel[] = "AutoCAD Binary DXF\r\n\x1a";  // followed by a NUL: 22 bytes

using dxftext::trim;

#if defined(__SSE2__)
// Position of the first line feed in [s, end), or end: sixteen bytes at a time, a comparison and a mask, which
// 32-bit processors do no slower than 64-bit ones.
DXF_ALWAYS_INLINE const uint8_t* findLineFeed(const uint8_t* s, const uint8_t* end) {
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - s >= 16) {
    const int hit = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), lf));
    if (hit) return s + __builtin_ctz(unsigned(hit));
    s += 16;
  }
  while (s < end && *s != '\n') ++s;
  return s;
}

// As findLineFeed, with sixteen bytes at s at least: the first block needs no test of the end.
DXF_ALWAYS_INLINE const uint8_t* findLineFeedWide(const uint8_t* s, const uint8_t* end) {
  const int hit = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), _mm_set1_epi8('\n')));
  if (hit) return s + __builtin_ctz(unsigned(hit));
  return findLineFeed(s + 16, end);
}
#else
DXF_ALWAYS_INLINE const uint8_t* findLineFeed(const uint8_t* s, const uint8_t* end) {
  while (s < end && *s != '\n') ++s;
  return s;
}
DXF_ALWAYS_INLINE const uint8_t* findLineFeedWide(const uint8_t* s, const uint8_t* end) { return findLineFeed(s, end); }
#endif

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

bool DxfTag::toRealGeneral(double& v) const {
  if (type == kReal) { v = real; return std::isfinite(v); }
  if (type == kInt) { v = double(integer); return true; }
  std::string_view s = trim(raw);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc()) {
    // Out-of-range values count as unreadable; "1e500" must not become inf silently.
    return false;
  }
  return std::isfinite(v);
}

bool DxfTag::toIntGeneral(int64_t& v) const {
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
  // Digit values of the hexadecimal characters, 0xFF for all others.
  struct HexTable {
    uint8_t value[256] = {};
    constexpr HexTable() {
      for (int c = 0; c < 256; ++c)
        value[c] = c >= '0' && c <= '9' ? uint8_t(c - '0') : c >= 'A' && c <= 'F' ? uint8_t(c - 'A' + 10)
                 : c >= 'a' && c <= 'f' ? uint8_t(c - 'a' + 10) : 0xFF;
    }
  };
  static constexpr HexTable kHex{};
  std::string_view s = trim(raw);
  if (s.empty() || s.size() > 16) return false;
  // Eight digits in each half: handles are mostly a few digits, and 64-bit shifts are pairs of instructions on
  // 32-bit processors.
  const size_t highDigits = s.size() > 8 ? s.size() - 8 : 0;
  uint32_t high = 0, low = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned d = kHex.value[static_cast<unsigned char>(s[i])];
    if (d == 0xFF) return false;
    if (i < highDigits) high = (high << 4) | d;
    else low = (low << 4) | d;
  }
  v = (uint64_t(high) << 32) | low;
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

namespace {

// One ASCII tag read in place, away from the end of the data (more than kTagMargin bytes left at p):
// a group code line as every writer puts it (up to three blanks, up to five digits, end of line),
// then the value line. False, with nothing consumed, for anything else.
DXF_ALWAYS_INLINE bool scanAsciiTag(const uint8_t*& p, const uint8_t* end, size_t& lineNo, DxfTag& tag) {
  const uint8_t* q = p;
  if (*q == ' ') { ++q; if (*q == ' ') { ++q; if (*q == ' ') ++q; } }
  // Unrolled: one to five digits.
  unsigned code = unsigned(*q) - '0', d;
  if (code >= 10) return false;
  if ((d = unsigned(*++q) - '0') < 10) {
    code = code * 10 + d;
    if ((d = unsigned(*++q) - '0') < 10) {
      code = code * 10 + d;
      if ((d = unsigned(*++q) - '0') < 10) {
        code = code * 10 + d;
        if ((d = unsigned(*++q) - '0') < 10) { code = code * 10 + d; ++q; }
      }
    }
  }
  if (code > 1071) return false;
  size_t eol = *q == '\n' ? 1 : (*q == '\r' && q[1] == '\n') ? 2 : 0;
  if (!eol) return false;
  const uint8_t* value = q + eol;  // at most 10 bytes in: a block of the value line follows
  const uint8_t* lf = findLineFeedWide(value, end);
  const uint8_t* valueEnd = lf;
  if (valueEnd > value && valueEnd[-1] == '\r') --valueEnd;
  p = lf < end ? lf + 1 : lf;
  tag.code = int(code);
  tag.type = DxfTag::kString;
  tag.raw = std::string_view(reinterpret_cast<const char*>(value), size_t(valueEnd - value));
  tag.position = ++lineNo;
  ++lineNo;
  return true;
}

}  // namespace

bool DxfTagReader::nextAscii(DxfTag& tag) {
  if (m_size - m_pos > kTagMargin) {
    const uint8_t* p = m_data + m_pos;
    if (scanAsciiTag(p, m_data + m_size, m_line, tag)) {
      m_pos = size_t(p - m_data);
      return true;
    }
  }
  return nextAsciiGeneral(tag);
}

bool DxfTagReader::readUpToZero(std::vector<DxfTag>& out, DxfTag& zero) {
  if (!m_binary) {
    // The common case with the position in registers: whole tags well before the end of the data.
    const uint8_t* p = m_data + m_pos;
    const uint8_t* end = m_data + m_size;
    const uint8_t* safe = m_size > kTagMargin ? end - kTagMargin : m_data;
    size_t lineNo = m_line;
    // Each tag is scanned straight into a new last element, dropped again unless it belongs there.
    while (p < safe) {
      DxfTag& slot = out.emplace_back();
      if (!scanAsciiTag(p, end, lineNo, slot)) { out.pop_back(); break; }
      if (slot.code == 0) {
        zero = slot;
        out.pop_back();
        m_pos = size_t(p - m_data);
        m_line = lineNo;
        return true;
      }
      if (slot.code == 999) out.pop_back();
    }
    m_pos = size_t(p - m_data);
    m_line = lineNo;
  }
  // Binary data, the last bytes, and whatever the scan above does not take.
  DxfTag t;
  for (;;) {
    if (!next(t)) return false;
    if (t.code == 0) { zero = t; return true; }
    if (t.code != 999) out.push_back(t);
  }
}

bool DxfTagReader::nextAsciiGeneral(DxfTag& tag) {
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
