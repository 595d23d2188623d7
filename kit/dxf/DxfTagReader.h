// First stage of DXF reading: the file as a sequence of group-code/value tags, ASCII or binary.
// Tags point into the caller's buffer (no copies); numbers are converted on demand.
#pragma once
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__GNUC__)
#define DXF_ALWAYS_INLINE inline __attribute__((always_inline))
#define DXF_NOINLINE __attribute__((noinline))
#else
#define DXF_ALWAYS_INLINE inline
#define DXF_NOINLINE
#endif

namespace dxftext {

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Leading blanks and trailing blanks or carriage returns removed.
DXF_ALWAYS_INLINE std::string_view trim(std::string_view s) {
  size_t b = 0, e = s.size();
  if (e && !isBlank(s[0]) && !isBlank(s[e - 1]) && s[e - 1] != '\r') return s;  // the usual case
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && (isBlank(s[e - 1]) || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// Whether s is the literal. A comparison of a size known here is a few loads; string_view equality calls the
// runtime's memcmp for every text of the literal's length (entity names, keywords: most records meet several).
template <size_t N>
DXF_ALWAYS_INLINE bool equals(std::string_view s, const char (&lit)[N]) {
  return s.size() == N - 1 && std::memcmp(s.data(), lit, N - 1) == 0;
}

// Whether two texts are the same, compared in place (short names: no call of the runtime).
DXF_ALWAYS_INLINE bool same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Decimal digits read into an integer: the first nine in 32 bits, which is all most numbers of a drawing have (a
// 64-bit multiplication is a few instructions of a 32-bit processor).
struct DecimalDigits {
  uint32_t low = 0;   // the value while count <= 9
  uint64_t wide = 0;  // the value once count > 9 (wraps harmlessly past 19 digits)
  size_t count = 0;
  DXF_ALWAYS_INLINE const char* add(const char* p, const char* e) {
    unsigned d;
    while (p < e && (d = unsigned(*p) - '0') < 10) {
      if (count < 9) low = low * 10 + d;
      else wide = (count == 9 ? uint64_t(low) : wide) * 10 + d;
      ++count;
      ++p;
    }
    return p;
  }
  uint64_t value() const { return count <= 9 ? low : wide; }
  // The value, exactly, while within 2^53, from signed 32-bit halves: a 32-bit processor converts 64-bit integers
  // through the x87 unit and memory. Each part is exact, and so is their sum.
  double exact() const {
    if (count <= 9) return double(int32_t(low));
    const uint32_t hi = uint32_t(wide >> 32), lo = uint32_t(wide);
    return double(int32_t(hi)) * 4294967296.0 + (double(int32_t(lo ^ 0x80000000u)) + 2147483648.0);
  }
};

// "[blanks][+|-]digits[.digits][blanks]" with at most 19 digits whose value, read as an integer,
// stays within 2^53. The digits and the power of ten are then exact doubles, and one correctly
// rounded division gives the correctly rounded value of the decimal: exactly what the general
// conversion gives. False leaves the text to the general conversion.
DXF_ALWAYS_INLINE bool plainDecimal(std::string_view s, double& v) {
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
  // Extended-precision arithmetic would round twice.
  (void)s; (void)v;
  return false;
#else
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                      1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
  const char* p = s.data();
  const char* e = p + s.size();
  if (p == e) return false;
  bool neg = false;
  if (unsigned(*p) - '0' >= 10) {  // blanks and sign before the digits
    while (p < e && isBlank(*p)) ++p;
    if (p < e && (*p == '-' || *p == '+')) { neg = *p == '-'; ++p; }
  }
  DecimalDigits m;
  p = m.add(p, e);
  size_t decimals = 0;
  if (p < e && *p == '.') {
    const char* fracStart = ++p;
    p = m.add(p, e);
    decimals = size_t(p - fracStart);
  }
  // One to 19 digits (so at most 19 decimals and no overflow) with a value within 2^53.
  if (m.count - 1 > 18 || m.value() > (uint64_t(1) << 53)) return false;
  if (p != e) {
    while (p < e && (isBlank(*p) || *p == '\r')) ++p;
    if (p != e) return false;
  }
  double r = m.exact() / kPow10[decimals];
  v = neg ? -r : r;
  return true;
#endif
}

// "[blanks][+|-]digits[blanks]" with at most 18 digits; false leaves the text to the general conversion.
DXF_ALWAYS_INLINE bool plainInteger(std::string_view s, int64_t& v) {
  const char* p = s.data();
  const char* e = p + s.size();
  while (p < e && isBlank(*p)) ++p;
  bool neg = false;
  if (p < e && (*p == '-' || *p == '+')) { neg = *p == '-'; ++p; }
  uint64_t m = 0;  // unsigned: long digit runs wrap harmlessly before the count rejects them
  unsigned d;
  const char* start = p;
  while (p < e && (d = unsigned(*p) - '0') < 10) { m = m * 10 + d; ++p; }
  size_t digits = size_t(p - start);
  if (digits == 0 || digits > 18) return false;
  while (p < e && (isBlank(*p) || *p == '\r')) ++p;
  if (p != e) return false;
  v = neg ? -int64_t(m) : int64_t(m);
  return true;
}

}  // namespace dxftext

struct DxfTag {
  enum Type : uint8_t { kString, kReal, kInt, kBinaryChunk };
  int code = 0;
  Type type = kString;
  std::string_view raw;  // ASCII: the value line; binary: string or chunk bytes
  union {                // binary numbers, by type: records hold millions of tags, so kept small
    double real = 0;     // kReal
    int64_t integer;     // kInt
  };
  size_t position = 0;   // ASCII: line number of the group code; binary: byte offset

  // Numeric value; false when the text is no number (ASCII) or the tag has no number (binary strings).
  DXF_ALWAYS_INLINE bool toReal(double& v) const {
    if (type == kString && dxftext::plainDecimal(raw, v)) return true;
    return toRealGeneral(v);
  }
  DXF_ALWAYS_INLINE bool toInt(int64_t& v) const {
    if (type == kString && dxftext::plainInteger(raw, v)) return true;
    return toIntGeneral(v);
  }
  // Hexadecimal handle value of the text (codes 5, 105, 320-369, 390-399, 480, 1005).
  bool toHandle(uint64_t& v) const;
  // The value text with surrounding blanks removed (names, keywords).
  DXF_ALWAYS_INLINE std::string_view trimmed() const { return dxftext::trim(raw); }
  bool is(int c, std::string_view value) const { return code == c && trimmed() == value; }

private:
  bool toRealGeneral(double& v) const;
  bool toIntGeneral(int64_t& v) const;
};

// The value type a group code carries in binary DXF.
DxfTag::Type dxfCodeType(int code);

class DxfTagReader {
public:
  // Raised for tags that cannot be read at all (a group code that is no number, a value cut off).
  struct FormatError {
    std::string message;
    size_t position;
  };

  DxfTagReader(const uint8_t* data, size_t size);
  bool isBinary() const { return m_binary; }
  // Next tag; false at the end of the data. Throws FormatError for a malformed tag; after that the
  // reader has skipped the bad pair (ASCII) or to the end (binary), so reading may go on.
  bool next(DxfTag& tag) { return m_binary ? nextBinary(tag) : nextAscii(tag); }
  // Appends the tags up to the next 0-tag, which goes to zero (true), or up to the end of the data
  // (false); comments (999) are left out. Throws FormatError as next() does, with the tags read so far
  // appended: calling again goes on after the bad tag.
  bool readUpToZero(std::vector<DxfTag>& out, DxfTag& zero);
  size_t offset() const { return m_pos; }
  size_t size() const { return m_size; }
  // ASCII: lines read so far (the position the last tag's value line has).
  size_t lineNumber() const { return m_line; }
  // Goes on reading at a byte offset where a tag begins, counting lines from `line`.
  void seek(size_t pos, size_t line) {
    m_pos = pos < m_size ? pos : m_size;
    m_line = line;
  }
  const uint8_t* data() const { return m_data; }

private:
  bool nextAscii(DxfTag& tag);
  bool nextAsciiGeneral(DxfTag& tag);
  bool nextBinary(DxfTag& tag);
  bool line(std::string_view& out);

  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
  size_t m_line = 0;
  bool m_binary = false;
  int m_codeBytes = 2;  // binary: 1 for R12 files, 2 for later
};
