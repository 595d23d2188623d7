// The opcode stage of the W2D reader: skipping what it does not know, compressed sub-streams and their
// limits, fonts and text records, and the default colour map.
#include "kit/OdError.h"
#include "kit/dwf/W2dColors.h"
#include "kit/dwf/W2dDecompress.h"
#include "kit/dwf/W2dTokenizer.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes le16(int v) { return {uint8_t(v), uint8_t(v >> 8)}; }
// Taking int64_t lets sizes and signed offsets share one helper; a negative value comes out in
// two's complement, so -10 gives F6 FF FF FF.
Bytes le32(int64_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// The size field counts what follows it: the two bytes of the code, the body and the closing
// brace, hence the 3 added to the body's length.
Bytes extended(int code, const Bytes& body) { return cat({bytes("{"), le32(int64_t(body.size()) + 3), le16(code), body, bytes("}")}); }

std::vector<W2dOp> ops(const Bytes& data, const W2dTokenizer::Limits& limits = W2dTokenizer::Limits()) {
  W2dTokenizer t(data.data(), data.size(), limits);
  std::vector<W2dOp> out;
  W2dOp op;
  while (t.next(op)) out.push_back(op);
  return out;
}

// Errors from the expansion pass straight through to the caller; limit caps the number of bytes
// put out.
std::string expand(const Bytes& coded, size_t limit = 1000) {
  std::vector<uint8_t> out;
  odW2dExpandRuns(coded.data(), coded.size(), limit, out);
  return std::string(out.begin(), out.end());
}

}  // namespace

TEST(W2dTokenizer, RunCodedDataExpands) {
  // The low half of a code byte is the number of literals, the high half a copy length less 3, and
  // the two-byte offset is the distance back less 1. So 0x33 puts out "abc", then copies 3 + 3 = 6
  // bytes from 3 back, reading bytes it has just written. A half of 15 is extended by a further
  // byte: 0x0F 0x01 means 16 literals, and 0xF1 with 0x02 means one literal and a copy of 15 + 2 +
  // 3 = 20. A zero code ends the data.
  struct Case { const char* what; Bytes coded; std::string expected; } const cases[] = {
      {"literals only", {0x03, 'a', 'b', 'c', 0x00}, "abc"},
      {"a copy overlapping its own output", {0x33, 'a', 'b', 'c', 0x02, 0x00, 0x00}, "abcabcabc"},
      {"a copy of the youngest byte", {0x11, 'z', 0x00, 0x00, 0x00}, "zzzzz"},
      {"extended literal run", cat({Bytes{0x0F, 0x01}, bytes("0123456789abcdef"), Bytes{0}}), "0123456789abcdef"},
      {"extended copy run", {0xF1, 'x', 0x02, 0x00, 0x00, 0x00}, std::string(21, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(expand(c.coded), c.expected);
  }
}

TEST(W2dTokenizer, DamagedRunCodedDataThrows) {
  struct Case { const char* what; Bytes coded; OdResult code; } const cases[] = {
      {"no terminating code", {0x02, 'a', 'b'}, eInvalidInput},
      {"literal run past the data", {0x05, 'a'}, eInvalidInput},
      {"copy from before the start", {0x11, 'a', 0x01, 0x00, 0x00}, eInvalidInput},
      {"copy without its offset", {0x11, 'a', 0x01}, eInvalidInput},
      {"output past the limit", {0xF1, 'x', 0xFF, 0x00, 0x00, 0x00}, eOutOfMemory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // The limit of 100 is low enough for the last case to overrun it, while the other cases
      // break off long before.
      expand(c.coded, 100);
      ADD_FAILURE() << "no error";
    } catch (const OdError& e) {
      EXPECT_EQ(e.code(), c.code);
      // Every limit is the kit's one memory error.
      if (c.code == eOutOfMemory) EXPECT_EQ(std::string(e.what()).rfind("out of memory: ", 0), 0u) << e.what();
    }
  }
}

TEST(W2dTokenizer, UnknownOpcodesAreSkippedWhole) {
  // Parentheses inside quotes, escaped quotes, nested opcodes and a binary record of an unknown kind.
  Bytes data = cat({bytes("(W2D V06.00)(Mystery (Inner ')(' 'it\\'s') (Deeper (Deepest 1))) "),
                    extended(0x0777, bytes("}}}((")), bytes("L 1,2 3,4 (EndOfDWF) L 5,5 6,6")});
  // The tokenizer is driven directly because ops() keeps only the records, and skipped() and
  // version() are asked for here as well.
  W2dTokenizer t(data.data(), data.size());
  W2dOp op;
  ASSERT_TRUE(t.next(op));
  EXPECT_EQ(op.kind, W2dOp::kLines);
  ASSERT_EQ(op.points.size(), 2u);
  EXPECT_EQ(op.points[1].x, 3);
  // Mystery counts once together with the opcodes nested in it, and the 0x0777 record is the
  // second. The braces in that record's body show that it is passed by its size, not by matching
  // brackets.
  EXPECT_EQ(t.skipped(), 2u);
  EXPECT_FALSE(t.next(op));  // nothing is read after the end opcode
  EXPECT_EQ(t.version(), 600);
}

TEST(W2dTokenizer, CompressedStreamsContinueTheCurrentPoint) {
  Bytes inner = cat({bytes("l"), le32(10), le32(10), le32(5), le32(5)});
  // The 17 bytes of inner need the extended literal form: 0x0F, then 17 - 15 = 2. An inner shorter
  // than 15 bytes would wrap this subtraction.
  Bytes coded = cat({Bytes{0x0F, uint8_t(inner.size() - 15)}, inner, Bytes{0}});
  Bytes data = cat({bytes("(W2D V06.00)O"), le32(100), le32(200), extended(0x0010, coded),
                    bytes("l"), le32(1), le32(1), le32(1), le32(1)});
  auto all = ops(data);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].points[0], (W2dPoint{110, 210}));
  EXPECT_EQ(all[0].points[1], (W2dPoint{115, 215}));
  // The offset of 1,1 is added to 115,215, the last point read inside the compressed stream, and
  // not to the 100,200 set before it.
  EXPECT_EQ(all[1].points[0], (W2dPoint{116, 216}));
}

TEST(W2dTokenizer, ACompressedStreamWithoutItsSizeReadsToItsEndCode) {
  Bytes coded = {0x0A, 'L', ' ', '1', ',', '2', ' ', '3', ',', '4', ' ', 0x00};
  // A size of 0 leaves only the zero code at the end of coded to show where the stream stops; the
  // brace and the second polyline must then be read as plain data.
  auto all = ops(cat({bytes("(W2D V06.00){"), le32(0), le16(0x0010), coded, bytes("}L 5,6 7,8")}));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].points[1], (W2dPoint{3, 4}));
  EXPECT_EQ(all[1].points[1], (W2dPoint{7, 8}));
  EXPECT_THROW(ops(cat({bytes("(W2D V06.00){"), le32(0), le16(0x0001), Bytes{1, 2, 3, 4, 5}})), OdError);
}

TEST(W2dTokenizer, LimitsStopRunawayInput) {
  W2dTokenizer::Limits small;
  small.maxExpandedBytes = 64;
  small.maxNesting = 8;
  small.maxCompressionDepth = 2;
  // Expands to 273 bytes.
  Bytes bomb = cat({bytes("(W2D V06.00)"), extended(0x0010, {0xF1, 'L', 0xFF, 0x00, 0x00, 0x00})});
  EXPECT_THROW(ops(bomb, small), OdError);
  Bytes deep = bytes("(W2D V06.00)(Font ((((((((((x)))))))))))");
  EXPECT_THROW(ops(deep, small), OdError);
  // Four pairs inside the Font record stay below maxNesting, so the error above comes from the
  // depth and not from the odd content.
  EXPECT_NO_THROW(ops(bytes("(W2D V06.00)(Font ((((x)))))"), small));
  // A compressed stream holding compressed streams three levels down.
  Bytes level = bytes("L 0,0 1,1 ");
  for (int i = 0; i < 3; ++i) {
    Bytes coded;
    // Pieces of 14 bytes keep each count in the low half of its code byte, as 15 would call for an
    // extension byte. A level of 20 bytes becomes runs of 14 and 6.
    for (size_t at = 0; at < level.size(); at += 14) {
      size_t n = std::min<size_t>(14, level.size() - at);
      coded.push_back(uint8_t(n));
      coded.insert(coded.end(), level.begin() + long(at), level.begin() + long(at + n));
    }
    coded.push_back(0);
    level = extended(0x0010, coded);
  }
  W2dTokenizer::Limits roomy;
  EXPECT_EQ(ops(cat({bytes("(W2D V06.00)"), level}), roomy).size(), 1u);
  // The three levels expand to 31, 20 and 10 bytes, 61 in all and under maxExpandedBytes, so it is
  // maxCompressionDepth that must stop this one.
  EXPECT_THROW(ops(cat({bytes("(W2D V06.00)"), level}), small), OdError);
}

TEST(W2dTokenizer, FontAndTextRecords) {
  // Name, style, height, rotation and flags; then an advanced text with its bounds, each point relative to
  // the one before.
  Bytes font = cat({Bytes{0x06}, le16(0x1 | 0x10 | 0x20 | 0x40 | 0x400), bytes("'Swiss 721'"), Bytes{0x03}, le32(150),
                    le16(8192), le32(0x2)});
  // From 500,600 the corners run 500,590, then 800,590, 800,710 and 500,710, each offset added to
  // the corner before.
  Bytes text = cat({Bytes{0x18}, le32(500), le32(600), bytes("'A\\'B'"), Bytes{0x01, 0x01}, le32(0), le32(-10),
                    le32(300), le32(0), le32(0), le32(120), le32(-300), le32(0), Bytes{0x01}});
  auto all = ops(cat({bytes("(W2D V06.00)"), font, text, bytes("x"), le32(1), le32(1), bytes("'next'")}));
  ASSERT_EQ(all.size(), 3u);
  const W2dFont& f = all[0].font;
  EXPECT_EQ(f.name, L"Swiss 721");
  EXPECT_TRUE(f.bold);
  EXPECT_TRUE(f.italic);
  EXPECT_EQ(f.height, 150);
  EXPECT_EQ(f.rotation, 8192u);
  EXPECT_EQ(f.flags, uint32_t(W2dFont::kMirrorX));
  EXPECT_EQ(all[1].text, L"A'B");
  ASSERT_TRUE(all[1].hasBounds);
  EXPECT_EQ(all[1].bounds[0], (W2dPoint{500, 590}));
  EXPECT_EQ(all[1].bounds[2], (W2dPoint{800, 710}));
  EXPECT_EQ(all[1].bounds[3], (W2dPoint{500, 710}));
  EXPECT_EQ(all[2].points[0], (W2dPoint{501, 711}));  // the bounds moved the current point
  EXPECT_EQ(all[2].text, L"next");
}

TEST(W2dTokenizer, TextIsUnicodeInHexOrWindowsLatin) {
  // Double quotes hold four hex digits a character: 0041, 00DF, 4E2D. Unlike the binary record,
  // the bounds here are absolute. In the single-quoted text byte 0x80 must become the euro sign,
  // which Windows-1252 has there and Latin-1 does not.
  auto all = ops(bytes("(W2D V06.00)(Text 10,20 \"004100DF4E2D\" (Bounds 10,15 40,15 40,30 10,30))"
                       "(Text 0,0 '\x80 100\xB0')"));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].text, std::wstring(L"A\u00DF\u4E2D"));
  EXPECT_TRUE(all[0].hasBounds);
  EXPECT_EQ(all[0].bounds[2], (W2dPoint{40, 30}));
  EXPECT_EQ(all[1].text, std::wstring(L"\u20AC 100\u00B0"));
}

TEST(W2dTokenizer, DefaultColorMapHasTheStreamsStandardColours) {
  const auto& m = odW2dDefaultColorMap();
  ASSERT_EQ(m.size(), 256u);
  // The cases from 10 to 225 fit a colour cube at 10 + 36r + 6g + b, each part 0 to 5 in steps of
  // 0x33: index 46 is r = 1, and 225 is all fives, white.
  struct Case { int index; uint32_t argb; } const cases[] = {
      {0, 0xFF000000}, {1, 0xFF800000}, {9, 0xFFA6CAF0}, {10, 0xFF000000}, {11, 0xFF000033}, {16, 0xFF003300},
      {46, 0xFF330000}, {225, 0xFFFFFFFF}, {233, 0xFF5D5D5D}, {245, 0xFFFFFFFF}, {246, 0xFFFFFBF0}, {255, 0xFFFFFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(m[size_t(c.index)], c.argb) << c.index;
  EXPECT_FALSE(odW2dIsIndexColorMap(m));
}
