// The tag stage: ASCII and binary tags, and malformed input.
#include "kit/dxf/DxfTagReader.h"
#include <gtest/gtest.h>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<DxfTag> allTags(const std::string& data, int* errors = nullptr) {
  DxfTagReader r(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  std::vector<DxfTag> out;
  for (;;) {
    DxfTag t;
    try {
      if (!r.next(t)) break;
      out.push_back(t);
    } catch (const DxfTagReader::FormatError&) {
      if (errors) ++*errors;
    }
  }
  return out;
}

void put16(std::string& s, int v) { s += char(v & 0xFF); s += char((v >> 8) & 0xFF); }

}  // namespace

TEST(DxfTagReaderTest, AsciiTagsWithCrLfBlanksAndSigns) {
  static const std::string data = "  0\r\nSECTION\r\n 10\r\n +1.5e2 \r\n70\n-3\n1\n text with spaces \n";
  auto tags = allTags(data);
  ASSERT_EQ(tags.size(), 4u);
  EXPECT_EQ(tags[0].code, 0);
  EXPECT_EQ(tags[0].trimmed(), "SECTION");
  double d;
  ASSERT_TRUE(tags[1].toReal(d));
  EXPECT_DOUBLE_EQ(d, 150);
  int64_t i;
  ASSERT_TRUE(tags[2].toInt(i));
  EXPECT_EQ(i, -3);
  EXPECT_EQ(tags[3].raw, " text with spaces ");
}

TEST(DxfTagReaderTest, NumbersThatAreNotNumbers) {
  struct Case { const char* text; bool real, integer; };
  const Case cases[] = {{"abc", false, false}, {"", false, false}, {"1e999", false, false}, {"nan", false, false},
                        {"2.0", true, true}, {"7", true, true}};
  for (const auto& c : cases) {
    DxfTag t;
    t.raw = c.text;
    double d;
    int64_t i;
    EXPECT_EQ(t.toReal(d), c.real) << c.text;
    EXPECT_EQ(t.toInt(i), c.integer) << c.text;
  }
}

TEST(DxfTagReaderTest, BadGroupCodeIsReportedAndReadingGoesOn) {
  int errors = 0;
  static const std::string data = "0\nSECTION\nxx\nvalue\n0\nEOF\n";
  auto tags = allTags(data, &errors);
  EXPECT_EQ(errors, 1);
  ASSERT_GE(tags.size(), 2u);
  EXPECT_EQ(tags.back().trimmed(), "EOF");
  errors = 0;
  allTags("0\nSECTION\n2", &errors);  // value line missing at the end
  EXPECT_EQ(errors, 1);
}

TEST(DxfTagReaderTest, BinaryTagsOfEachWidth) {
  std::string b("AutoCAD Binary DXF\r\n\x1a\0", 22);
  put16(b, 0); b += "SECTION"; b += '\0';
  put16(b, 10); double d = 2.5; b.append(reinterpret_cast<const char*>(&d), 8);
  put16(b, 70); put16(b, -2);
  put16(b, 90); int32_t i32 = 100000; b.append(reinterpret_cast<const char*>(&i32), 4);
  put16(b, 290); b += char(1);
  put16(b, 310); b += char(3); b += "\x01\x02\x03";
  put16(b, 0); b += "EOF"; b += '\0';
  DxfTagReader r(reinterpret_cast<const uint8_t*>(b.data()), b.size());
  EXPECT_TRUE(r.isBinary());
  std::vector<DxfTag> tags;
  DxfTag t;
  while (r.next(t)) tags.push_back(t);
  ASSERT_EQ(tags.size(), 7u);
  EXPECT_EQ(tags[0].raw, "SECTION");
  EXPECT_EQ(tags[1].type, DxfTag::kReal);
  EXPECT_DOUBLE_EQ(tags[1].real, 2.5);
  EXPECT_EQ(tags[2].integer, -2);
  EXPECT_EQ(tags[3].integer, 100000);
  EXPECT_EQ(tags[4].integer, 1);
  EXPECT_EQ(tags[5].type, DxfTag::kBinaryChunk);
  EXPECT_EQ(tags[5].raw.size(), 3u);
}

TEST(DxfTagReaderTest, TruncatedBinaryValuesEndTheStream) {
  std::string b("AutoCAD Binary DXF\r\n\x1a\0", 22);
  put16(b, 0); b += "SECTION"; b += '\0';
  std::string cut = b;
  put16(cut, 10); cut += "\x01\x02";  // a real needs 8 bytes
  int errors = 0;
  auto tags = allTags(cut, &errors);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(tags.size(), 1u);
  std::string chunk = b;
  put16(chunk, 310); chunk += char(200); chunk += "abc";  // chunk longer than the data
  errors = 0;
  allTags(chunk, &errors);
  EXPECT_EQ(errors, 1);
  std::string str = b;
  put16(str, 1); str += "no terminator";
  errors = 0;
  allTags(str, &errors);
  EXPECT_EQ(errors, 1);
}

namespace {

// The conversions as the reader defines them, written the plain way: blanks around the text removed,
// one leading '+' dropped, then the general conversion (reals: the longest number at the start,
// finite; integers: the whole text, else a real in range cut to an integer).
bool referenceReal(std::string s, double& v) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return false;
  size_t e = s.find_last_not_of(" \t\r");
  s = s.substr(b, e - b + 1);
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && std::isfinite(v);
}

bool referenceInt(std::string s, int64_t& v) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return false;
  size_t e = s.find_last_not_of(" \t\r");
  std::string t = s.substr(b, e - b + 1);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return false;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return true;
  double d;
  if (referenceReal(s, d) && d >= -9.2e18 && d <= 9.2e18) { v = int64_t(d); return true; }
  return false;
}

void expectSameReal(const std::string& text) {
  DxfTag tag;
  tag.code = 10;
  tag.raw = text;
  double got = 0, want = 0;
  bool ok = tag.toReal(got), wantOk = referenceReal(text, want);
  ASSERT_EQ(ok, wantOk) << "'" << text << "'";
  if (ok) {
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << "'" << text << "': " << got << " vs " << want;
  }
}

}  // namespace

// The in-place conversion of plain decimals must give exactly what the general conversion gives,
// bit for bit, and leave everything else to it.
TEST(DxfTagNumbers, RealsConvertExactlyAsTheGeneralParser) {
  const char* texts[] = {
      // plain decimals, signs, blanks, carriage returns
      "0", "-0", "-0.0", "0.0", "5.", ".5", "-.5", "+.5", "+3.25", "12.5", "-12.5", "  7.25", "7.25  ", "\t7.25\t",
      "7.25\r", " -7.5 \r", "135.0", "0.1", "0.3", "2.675", "1.0000000000000002", "123456789012345",
      "1234567890123456", "99999999999999.9", "0.000001", "0.0000000000000000001", "3.14159265358979",
      // at and beyond 2^53 and 19 digits: the general conversion decides
      "9007199254740992", "9007199254740993", "900719925474099.3", "9007199254740993.0", "1844674407370955161",
      "18446744073709551616", "0.1234567890123456789012", "4503599627370497.5", "12345678901234567890.5",
      "00000000000000000001.5", "-1234567.1234567",
      // where nine digits give way to ten, and the low half of the digits reaches 2^31 and 2^32
      "999999999", "99999999.9", "1000000000", "-1000000000.0", "2147483647", "2147483648", "2147483649.5",
      "4294967295", "4294967296", "4294967297.25", "9007199254740991", "9007199254.740991", "0.9007199254740991",
      "6442450943.5", "4294967296000000",
      // exponents and other forms for the general conversion
      "1e5", "2.5E-3", "1E22", "1e-7", "-4.9406564584124654e-324", "1.7976931348623157e308", "1e999", "nan", "inf",
      // not numbers, or numbers followed by junk
      "", " ", "+", "-", ".", "+-1", "-+1", "abc", "1.2.3", "1,5", "12a", "0x10", "- 1", "\r1.5"};
  for (const char* text : texts) expectSameReal(text);
}

TEST(DxfTagNumbers, GeneratedDecimalsConvertExactlyAsTheGeneralParser) {
  // Digits, point position, sign and blanks drawn from a fixed sequence: many shapes and lengths.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state]() { state ^= state << 13; state ^= state >> 7; state ^= state << 17; return state; };
  for (int k = 0; k < 20000; ++k) {
    std::string text;
    uint64_t r = next();
    if (r % 7 == 0) text += ' ';
    if (r % 3 == 0) text += '-';
    else if (r % 11 == 0) text += '+';
    int digits = 1 + int((r >> 8) % 21);
    int point = int((r >> 16) % uint64_t(digits + 2)) - 1;  // -1: no point
    for (int i = 0; i < digits; ++i) {
      if (i == point) text += '.';
      text += char('0' + next() % 10);
    }
    if (point == digits) text += '.';
    if (r % 13 == 0) text += "\r";
    expectSameReal(text);
  }
}

TEST(DxfTagNumbers, IntegersConvertAsTheGeneralParser) {
  const char* texts[] = {"0", "-0", "+7", "42", "  42", "42  ", "\t-5\r", "123456789012345678", "1234567890123456789",
                         "-9223372036854775808", "9223372036854775807", "9223372036854775808", "99999999999999999999",
                         "1.0", "-2.9", "1e3", "", "+", "-", "abc", "12a", "1 2"};
  for (const char* text : texts) {
    DxfTag tag;
    tag.code = 70;
    tag.raw = text;
    int64_t got = 0, want = 0;
    bool ok = tag.toInt(got), wantOk = referenceInt(text, want);
    ASSERT_EQ(ok, wantOk) << "'" << text << "'";
    if (ok) {
      EXPECT_EQ(got, want) << "'" << text << "'";
    }
  }
}

namespace {

struct PlainTag {
  int code;
  std::string value;
  size_t line;
};

// The tags of well-formed ASCII text, split the plain way.
std::vector<PlainTag> splitPlain(const std::string& data) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < data.size()) {
    size_t nl = data.find('\n', at);
    std::string l = data.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  std::vector<PlainTag> out;
  for (size_t i = 0; i + 1 < lines.size(); i += 2) out.push_back({std::stoi(lines[i]), lines[i + 1], i + 1});
  return out;
}

}  // namespace

// Code lines of every layout and value lines of every length around the word size, with LF and CRLF,
// read far from the end of the data and close to it: the same tags, values and line numbers as a
// plain split, whether read one by one or a record at a time.
TEST(DxfTagReaderTest, TagsOfEveryShapeReadTheSameEverywhere) {
  const char* codes[] = {"0", "  0", "8", "  8", " 10", "10", "100", "1001", "1071", "    5", "00010", "330"};
  std::string body;
  int n = 0;
  for (const char* code : codes)
    for (size_t len : {0, 1, 6, 7, 8, 9, 15, 16, 17, 30}) {
      std::string value(len, char('a' + n % 26));
      if (len > 2 && n % 3 == 0) value[len / 2] = '\r';  // a carriage return inside the value stays
      const char* eol = (n % 2) ? "\r\n" : "\n";
      body += std::string(code) + eol + value + eol;
      ++n;
    }
  for (size_t tail = 0; tail < 40; ++tail) {
    // Padding before the tags moves them past the end margin of the in-place scan, one byte at a time.
    std::string data = body + std::string(tail, ' ') + "999\ncomment\n  0\nEOF\n";
    auto want = splitPlain(data);
    want.erase(want.end() - 2, want.end());  // the comment and the end tag
    // One by one.
    DxfTagReader r1(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    std::vector<DxfTag> got;
    DxfTag t;
    while (r1.next(t)) got.push_back(t);
    ASSERT_EQ(got.size(), want.size() + 2) << tail;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].code, want[i].code) << tail << " #" << i;
      EXPECT_EQ(std::string(got[i].raw), want[i].value) << tail << " #" << i;
      EXPECT_EQ(got[i].position, want[i].line) << tail << " #" << i;
    }
    // A record at a time: everything up to each 0-tag, the comment left out.
    DxfTagReader r2(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    std::vector<DxfTag> records, part;
    DxfTag zero;
    while (true) {
      part.clear();
      bool more = r2.readUpToZero(part, zero);
      records.insert(records.end(), part.begin(), part.end());
      if (!more) break;
      records.push_back(zero);
    }
    ASSERT_EQ(records.size(), want.size() + 1) << tail;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(records[i].code, want[i].code) << tail << " #" << i;
      EXPECT_EQ(std::string(records[i].raw), want[i].value) << tail << " #" << i;
      EXPECT_EQ(records[i].position, want[i].line) << tail << " #" << i;
    }
    EXPECT_EQ(records.back().trimmed(), "EOF");
  }
}

// A bad group code inside a record: the tags before it stay, the bad pair is skipped, and reading
// again goes on with the rest of the record.
TEST(DxfTagReaderTest, RecordReadingGoesOnAfterABadTag) {
  std::string data = "  5\n1A\n  8\nLAYER\nxyz\nbad value\n 10\n1.5\n  0\nEOF\n" + std::string(64, '\n');
  DxfTagReader r(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  std::vector<DxfTag> tags;
  DxfTag zero;
  EXPECT_THROW(r.readUpToZero(tags, zero), DxfTagReader::FormatError);
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[1].trimmed(), "LAYER");
  EXPECT_TRUE(r.readUpToZero(tags, zero));
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_EQ(tags[2].code, 10);
  EXPECT_EQ(tags[2].position, 7u);
  EXPECT_EQ(zero.trimmed(), "EOF");
}

TEST(DxfTagNumbers, HandlesReadAsHexadecimalOfUpToSixteenDigits) {
  const struct { const char* text; bool ok; uint64_t value; } cases[] = {
      {"0", true, 0}, {"1F", true, 0x1F}, {"  2a\r", true, 0x2A}, {"ABCDEF01", true, 0xABCDEF01u},
      {"123456789", true, 0x123456789ull}, {"FEDCBA9876543210", true, 0xFEDCBA9876543210ull},
      {"FFFFFFFFFFFFFFFF", true, ~0ull}, {"00000000000000001", false, 0}, {"", false, 0}, {"G1", false, 0},
      {"1 2", false, 0}, {"-1", false, 0}};
  for (const auto& c : cases) {
    DxfTag tag;
    tag.code = 5;
    tag.raw = c.text;
    uint64_t v = 12345;
    EXPECT_EQ(tag.toHandle(v), c.ok) << "'" << c.text << "'";
    if (c.ok) EXPECT_EQ(v, c.value) << "'" << c.text << "'";
  }
}
