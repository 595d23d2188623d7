// Decoding of pre-2007 strings and the DXF string escapes.
#include "kit/dxf/CodePage.h"
#include <gtest/gtest.h>

TEST(CodePageTest, DxfNamesToCodePages) {
  struct Case { const char* name; int cp; };
  const Case cases[] = {{"ANSI_1252", 1252}, {"ansi_1251", 1251}, {"ANSI_936", 936}, {"ANSI_874", 874},
                        {"UTF-8", 65001}, {"DOS932", 932}, {"nonsense", 1252}, {"", 1252}};
  for (const auto& c : cases) EXPECT_EQ(odCodePageFromDxfName(c.name), c.cp) << c.name;
}

TEST(CodePageTest, SingleByteTablesMapTheUpperHalf) {
  struct Case { int cp; unsigned char byte; wchar_t expected; };
  const Case cases[] = {
      {1252, 0x80, 0x20AC}, {1252, 0xE9, 0x00E9}, {1252, 0x81, 0x0081},  // undefined byte kept
      {1250, 0xB9, 0x0105}, {1251, 0xC0, 0x0410}, {1251, 0xFF, 0x044F}, {1253, 0xC1, 0x0391},
      {1254, 0xF0, 0x011F}, {1255, 0xE0, 0x05D0}, {1256, 0xC7, 0x0627}, {1257, 0xC0, 0x0104},
      {1258, 0xDD, 0x01AF}, {874, 0xA1, 0x0E01},
  };
  for (const auto& c : cases) {
    std::string in(1, char(c.byte));
    std::wstring out = odDecodeBytes(in, c.cp);
    ASSERT_EQ(out.size(), 1u) << c.cp;
    EXPECT_EQ(out[0], c.expected) << "cp" << c.cp << " byte " << int(c.byte);
  }
}

TEST(CodePageTest, DoubleBytePagesDecodeThroughTheSystemDecoder) {
#if defined(_WIN32)
  GTEST_SKIP() << "the Windows build installs its own decoder";
#else
  // "中文" in GBK, "日本" in Shift-JIS, "한" in 949, "中" in Big5.
  EXPECT_EQ(odDecodeBytes("\xD6\xD0\xCE\xC4", 936), std::wstring(L"\u4E2D\u6587"));
  EXPECT_EQ(odDecodeBytes("\x93\xFA\x96\x7B", 932), std::wstring(L"\u65E5\u672C"));
  EXPECT_EQ(odDecodeBytes("\xC7\xD1", 949), std::wstring(L"\uD55C"));
  EXPECT_EQ(odDecodeBytes("\xA4\xA4", 950), std::wstring(L"\u4E2D"));
  // A cut-off lead byte becomes one replacement character, and decoding goes on.
  EXPECT_EQ(odDecodeBytes("a\xD6", 936), std::wstring(L"a\uFFFD"));
#endif
}

TEST(CodePageTest, EscapesInDxfStrings) {
  struct Case { const char* raw; int cp; bool utf8; const wchar_t* expected; };
  const Case cases[] = {
      {"plain", 1252, false, L"plain"},
      {"\\U+00FC ber", 1252, false, L"\u00FC ber"},
      {"\\u+03a9", 1252, false, L"\u03A9"},
      {"\\U+12", 1252, false, L"\\U+12"},            // too short: kept as is
      {"\\U+ZZZZ", 1252, false, L"\\U+ZZZZ"},        // not hex: kept
      {"x\\M+5D6D0y", 1252, false, L"x\u4E2Dy"},    // GBK 中 through the MIF escape
      {"\xC0\xC1", 1251, false, L"\u0410\u0411"},
      {"\xC3\xBC", 1252, true, L"\u00FC"},
      {"a^Jb", 1252, false, L"a\nb"},                // caret-escaped control character
      {"a^ b", 1252, false, L"a^b"},
      {"x^2", 1252, false, L"x^2"},
  };
  for (const auto& c : cases) EXPECT_EQ(odDecodeDxfString(c.raw, c.cp, c.utf8), OdString(c.expected)) << c.raw;
}
