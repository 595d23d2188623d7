// The tag stage: ASCII and binary tags, and malformed input.
#include "kit/dxf/DxfTagReader.h"
#include <gtest/gtest.h>
#include <charconv>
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

// The fast path for plain decimals must give exactly what the general conversion gives.
TEST(DxfTagNumbers, PlainDecimalsConvertExactlyAsTheGeneralParser)
{
  const char* texts[] = {"0", "-0.0", "5.", ".5", "-.5", "+3.25", "12.5", "-12.5", "1e5", "2.5E-3",
                         "123456789012345", "1234567890123456", "0.1234567890123456789012",
                         "99999999999999.9", "  7.25", "7.25  ", "1.0000000000000002", "4503599627370497.5"};
  for (const char* text : texts) {
    DxfTag tag;
    tag.code = 10;
    tag.raw = text;
    double fast = 0;
    ASSERT_TRUE(tag.toReal(fast)) << text;
    std::string s(text);
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    s = s.substr(b, e - b + 1);
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    double general = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), general);
    ASSERT_EQ(res.ec, std::errc()) << text;
    EXPECT_EQ(std::memcmp(&fast, &general, sizeof fast), 0) << text;
  }
  DxfTag junk;
  junk.code = 10;
  junk.raw = "abc";
  double v = 0;
  EXPECT_FALSE(junk.toReal(v));
}
