// Extended data items as stored in an object's EED block: every item kind, both text forms, and
// damaged blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kit/dwg/ObjectDecoders.h"

namespace {

using dwg::DataItem;
using dwg::Version;

struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(uint8_t v) { b.push_back(v); return *this; }
    Bytes& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    Bytes& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    Bytes& f64(double d) { uint64_t v; std::memcpy(&v, &d, 8); u32(uint32_t(v)); return u32(uint32_t(v >> 32)); }
    Bytes& text(const char* s) { for (; *s; ++s) u8(uint8_t(*s)); return *this; }
};

// A hyperlink as writers store it: the URL string, a brace group with the description.
Bytes hyperlinkBlock(bool unicode) {
    Bytes e;
    const char* url = "http://x.org/a";
    e.u8(0);
    if (unicode) {
        e.u16(uint16_t(std::strlen(url)));
        for (const char* p = url; *p; ++p) e.u16(uint16_t(*p));
    } else {
        e.u8(uint8_t(std::strlen(url))).u16(30).text(url);
    }
    e.u8(2).u8(0);                                                  // {
    e.u8(70).u16(0xFFFE);                                           // short -2
    e.u8(71).u32(70000);                                            // long
    e.u8(40).f64(2.5);                                              // real
    e.u8(10).f64(1).f64(2).f64(3);                                  // point
    e.u8(5).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0x01).u8(0x2F);  // handle 0x12F, high byte first
    e.u8(4).u8(3).u8(0xDE).u8(0xAD).u8(0xBE);                       // binary
    e.u8(2).u8(1);                                                  // }
    return e;
}

TEST(ExtendedData, EveryItemKindInBothTextForms) {
    for (bool unicode : {false, true}) {
        Version v = unicode ? Version::R2007 : Version::R2000;
        auto items = dwg::decodeExtendedData(hyperlinkBlock(unicode).b, v, 30);
        ASSERT_EQ(items.size(), 9u) << unicode;
        EXPECT_EQ(items[0].code, 1000);
        EXPECT_EQ(items[0].text.utf8(), "http://x.org/a");
        EXPECT_EQ(items[0].text.unicode, unicode);
        EXPECT_EQ(items[1].code, 1002);
        EXPECT_EQ(items[1].integer, 0);
        EXPECT_EQ(items[2].integer, -2);
        EXPECT_EQ(items[3].integer, 70000);
        EXPECT_DOUBLE_EQ(items[4].real, 2.5);
        EXPECT_EQ(items[5].code, 1010);
        EXPECT_DOUBLE_EQ(items[5].point.z, 3);
        EXPECT_EQ(items[6].kind, DataItem::Handle);
        EXPECT_EQ(items[6].integer, 0x12F);
        ASSERT_EQ(items[7].bytes.size(), 3u);
        EXPECT_EQ(items[7].bytes[2], 0xBE);
        EXPECT_EQ(items[8].integer, 1);
    }
}

TEST(ExtendedData, DamagedBlocksThrow) {
    std::vector<uint8_t> full = hyperlinkBlock(false).b;
    // Every cut inside an item, and an unknown item code, is an error rather than a short read.
    for (size_t cut : {size_t(1), size_t(3), size_t(10), full.size() - 1}) {
        std::vector<uint8_t> b(full.begin(), full.begin() + long(cut));
        EXPECT_THROW(dwg::decodeExtendedData(b, Version::R2000, 30), dwg::DwgError) << cut;
    }
    EXPECT_THROW(dwg::decodeExtendedData({99, 0, 0}, Version::R2000, 30), dwg::DwgError);
    // A string length larger than the block.
    EXPECT_THROW(dwg::decodeExtendedData({0, 200, 30, 0, 'a'}, Version::R2000, 30), dwg::DwgError);
    EXPECT_TRUE(dwg::decodeExtendedData({}, Version::R2000, 30).empty());
}

}  // namespace
