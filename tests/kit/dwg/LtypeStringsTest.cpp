// The linetype strings area, decoded from hand-built bit strings: each text dash finds its string
// at the place its shape code gives, in the 8-bit (before 2007) and the UTF-16 (2007 on) forms.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "kit/dwg/BitReader.h"
#include "kit/dwg/ObjectDecoders.h"

namespace {

using dwg::Version;

// One dash of the input: the bit of value 2 in shapeFlag marks it as text, and shapeCode then
// gives the place of its string. Without that bit, as in {3, 4}, the expected text is empty
// whatever the code says.
struct DashDef {
    int16_t shapeCode, shapeFlag;
};

struct Case {
    const char* name;
    Version version;
    std::vector<DashDef> dashes;
    std::vector<std::pair<size_t, std::u16string>> placed;   // strings put into the area at a place
    size_t areaBytes;                                         // 0: the area is absent
    std::vector<std::u16string> expected;                     // each dash's text
};

// The places probe the edges of the area. In the 8-bit form, place 250 lets six characters fill
// bytes 250 to 255, with no room for a closing zero. From R2007 on a place counts characters, so
// 255 means bytes 510 and 511, the last pair of 512, while 256 lies just past the end.
const Case kCases[] = {
    {"R13 area starts with a zero byte", Version::R13, {{1, 2}}, {{1, u"ABC"}}, 256, {u"ABC"}},
    {"R2000 two texts and a shape", Version::R2000, {{0, 2}, {3, 4}, {4, 3}}, {{0, u"AB"}, {4, u"XYZ"}}, 256,
     {u"AB", u"", u"XYZ"}},
    {"R2004 text reaching the end of the area", Version::R2004, {{250, 2}}, {{250, u"abcdef"}}, 256, {u"abcdef"}},
    {"R2004 place outside the area", Version::R2004, {{256, 2}, {-1, 2}}, {{0, u"A"}}, 256, {u"", u""}},
    {"R2007 character places", Version::R2007, {{0, 2}, {4, 2}}, {{0, u"SPR"}, {4, u"\u00e9t\u00e9"}}, 512,
     {u"SPR", u"\u00e9t\u00e9"}},
    {"R2018 place outside the area", Version::R2018, {{256, 2}, {255, 2}}, {{255, u"Z"}}, 512, {u"", u"Z"}},
    {"R2007 without text has no area", Version::R2007, {{0, 4}, {0, 0}}, {}, 0, {u"", u""}},
};

// Three leading bits, the area, then a marker byte: the area need not start on a byte.
std::vector<uint8_t> stream(const Case& c, bool cutShort) {
    std::vector<uint8_t> area(c.areaBytes, 0);
    const bool wide = c.version >= Version::R2007;
    for (const auto& p : c.placed)
        for (size_t i = 0; i < p.second.size(); ++i) {
            // A wide character takes two bytes, low byte first, so place 4 starts at byte 8.
            size_t at = wide ? (p.first + i) * 2 : p.first + i;
            if (at >= area.size()) break;
            area[at] = static_cast<uint8_t>(p.second[i] & 0xFF);
            if (wide && at + 1 < area.size()) area[at + 1] = static_cast<uint8_t>(p.second[i] >> 8);
        }
    if (!c.areaBytes) area.clear();
    // The cut comes before the marker is added: a 256-byte area leaves 128 bytes and then 0xA5.
    if (cutShort) area.resize(area.size() / 2);
    area.push_back(0xA5);
    std::vector<uint8_t> out(area.size() + 1, 0);
    out[0] = 0xA0;   // bits 101
    // Moves the bytes three bits down the stream: the top five bits of a byte go to out[i], the
    // low three to the top of out[i + 1]. With no area, 0xA5 gives 0xA0 | 0x14 = 0xB4 and then
    // 0xA0, which is why out is one byte longer.
    for (size_t i = 0; i < area.size(); ++i) {
        out[i] |= static_cast<uint8_t>(area[i] >> 3);
        out[i + 1] |= static_cast<uint8_t>(area[i] << 5);
    }
    return out;
}

std::vector<dwg::LtypeDash> dashesOf(const Case& c) {
    std::vector<dwg::LtypeDash> out;
    for (const auto& d : c.dashes) {
        dwg::LtypeDash dash;
        dash.shapeCode = d.shapeCode;
        dash.shapeFlag = d.shapeFlag;
        out.push_back(dash);
    }
    return out;
}

std::u16string textOf(const dwg::DwgText& t) {
    if (t.unicode) return t.wide;
    std::u16string out;
    // The unsigned step keeps a byte above 0x7F from being sign-extended to 0xFFxx.
    for (char c : t.raw) out.push_back(static_cast<unsigned char>(c));
    return out;
}

class LtypeStrings : public ::testing::TestWithParam<Case> {};

TEST_P(LtypeStrings, TextDashesFindTheirStrings) {
    const Case& c = GetParam();
    auto bytes = stream(c, false);
    dwg::BitReader r(bytes.data(), bytes.size(), c.version);
    ASSERT_EQ(r.bits(3), 5u);
    auto dashes = dashesOf(c);
    dwg::readLtypeStrings(r, c.version, 30, dashes);
    ASSERT_EQ(dashes.size(), c.expected.size());
    for (size_t i = 0; i < dashes.size(); ++i) {
        EXPECT_EQ(textOf(dashes[i].text), c.expected[i]) << "dash " << i;
        // Dashes that hold no text must keep the flag clear even in the 2007 form.
        EXPECT_EQ(dashes[i].text.unicode, c.version >= Version::R2007 && (c.dashes[i].shapeFlag & 2)) << "dash " << i;
    }
    // That is bit 2051 for 256 bytes, 4099 for 512, and still 3 when there is no area.
    EXPECT_EQ(r.bitPos(), 3 + c.areaBytes * 8) << "the whole area is consumed, nothing more";
    EXPECT_EQ(r.RC(), 0xA5);
}

// Half an area (only the marker byte when there is none) left in the data.
TEST_P(LtypeStrings, AreaCutShortThrows) {
    const Case& c = GetParam();
    auto bytes = stream(c, true);
    dwg::BitReader r(bytes.data(), bytes.size(), c.version);
    r.bits(3);
    auto dashes = dashesOf(c);
    if (c.areaBytes) EXPECT_THROW(dwg::readLtypeStrings(r, c.version, 30, dashes), dwg::DwgError);
    else EXPECT_NO_THROW(dwg::readLtypeStrings(r, c.version, 30, dashes));
}

// Test names may hold letters, digits and underscores, so other characters are replaced. Two case
// names must still differ after that.
INSTANTIATE_TEST_SUITE_P(Releases, LtypeStrings, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

}  // namespace
