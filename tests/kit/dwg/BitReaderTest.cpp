// Bit codes decoded from hand-built bit strings.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kit/dwg/BitReader.h"
#include "kit/dwg/Crc.h"

namespace {

using dwg::BitReader;
using dwg::Version;

// "01 00001111" -> bytes, most significant bit first, zero padded to a byte.
std::vector<uint8_t> bitsToBytes(const std::string& bits) {
    std::vector<uint8_t> out;
    int n = 0;
    for (char c : bits) {
        // Spaces and any other character are passed over without advancing n, so the strings can
        // be grouped by field rather than by byte.
        if (c != '0' && c != '1') continue;
        // A fresh zero byte opens at every eighth bit, so "01 00001111" becomes 0x43 0xC0, the
        // last six bits being padding. A string without bits gives an empty vector.
        if (n % 8 == 0) out.push_back(0);
        if (c == '1') out.back() |= static_cast<uint8_t>(0x80 >> (n % 8));
        ++n;
    }
    return out;
}

// Spells a double as 64 bit characters, low byte first and each byte from its top bit down.
// Shifting the integer keeps this order the same on any host. 2.5 is 0x4004000000000000, so its
// string is six zero bytes, then 00000100 and 01000000.
std::string rdBits(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    std::string s;
    for (int byte = 0; byte < 8; ++byte)
        for (int b = 7; b >= 0; --b) s += ((u >> (byte * 8 + b)) & 1) ? '1' : '0';
    return s;
}

struct IntCase {
    const char* name;
    const char* bits;
    // The reader is passed by reference so that a row can set the version or consume a bit before
    // the read under test.
    std::function<int64_t(BitReader&)> read;
    int64_t expected;
    // Counts the bits of the code without the padding: "01 00001111" fills two bytes, yet the
    // reader must stop at 10.
    size_t bitsUsed;
};

// Three of the sums behind the rows. MC 10000010 00100100 gives seven bits per byte, low group
// first: 2 + 36 * 128 = 4610. In MC 01000101 the 0x40 bit of the last byte is the sign, hence -5,
// while UMC keeps it as value. MS takes 15 bits per little-endian word: 0x7431 + (0x8D << 15) =
// 4650033.
const IntCase kIntCases[] = {
    {"B one", "1", [](BitReader& r) { return r.B(); }, 1, 1},
    {"BB", "10", [](BitReader& r) { return r.BB(); }, 2, 2},
    {"3B stops at zero", "10", [](BitReader& r) { return r.threeB(); }, 2, 2},
    {"3B three ones", "111", [](BitReader& r) { return r.threeB(); }, 7, 3},
    {"3B zero", "0", [](BitReader& r) { return r.threeB(); }, 0, 1},
    {"BS short", "00 00000001 00000001", [](BitReader& r) { return r.BS(); }, 257, 18},
    {"BS negative", "00 11111111 11111111", [](BitReader& r) { return r.BS(); }, -1, 18},
    {"BS char", "01 00001111", [](BitReader& r) { return r.BS(); }, 15, 10},
    {"BS zero", "10", [](BitReader& r) { return r.BS(); }, 0, 2},
    {"BS 256", "11", [](BitReader& r) { return r.BS(); }, 256, 2},
    {"BL long", "00 00000001 00000001 00000000 00000000", [](BitReader& r) { return r.BL(); }, 257, 34},
    {"BL char", "01 00001111", [](BitReader& r) { return r.BL(); }, 15, 10},
    {"BL zero", "10", [](BitReader& r) { return r.BL(); }, 0, 2},
    {"BLL two bytes", "010 01001100 00000001", [](BitReader& r) { return int64_t(r.BLL()); }, 0x14C, 19},
    {"BLL empty", "000", [](BitReader& r) { return int64_t(r.BLL()); }, 0, 3},
    {"RC unaligned", "1 10101010", [](BitReader& r) { r.B(); return r.RC(); }, 0xAA, 9},
    {"RS little endian", "00110100 00010010", [](BitReader& r) { return r.RS(); }, 0x1234, 16},
    {"RL little endian", "01111000 01010110 00110100 00010010", [](BitReader& r) { return r.RL(); }, 0x12345678, 32},
    {"MC two bytes", "10000010 00100100", [](BitReader& r) { return r.MC(); }, 4610, 16},
    {"MC negative", "01000101", [](BitReader& r) { return r.MC(); }, -5, 8},
    {"UMC ignores sign bit", "01000101", [](BitReader& r) { return int64_t(r.UMC()); }, 0x45, 8},
    {"MS two words", "00110001 11110100 10001101 00000000", [](BitReader& r) { return r.MS(); }, 4650033, 32},
    {"OT before 2010 is BS", "01 00010011", [](BitReader& r) { return r.OT(); }, 0x13, 10},
    {"OT 2010 byte", "00 00010011", [](BitReader& r) { r.setVersion(Version::R2010); return r.OT(); }, 0x13, 10},
    {"OT 2010 plus 0x1F0", "01 00001000", [](BitReader& r) { r.setVersion(Version::R2010); return r.OT(); }, 504, 10},
    {"OT 2010 raw short", "10 00000010 00000010", [](BitReader& r) { r.setVersion(Version::R2010); return r.OT(); }, 514, 18},
};

// Holds no state of its own; it only hands each table row to both tests below.
class IntCodes : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntCodes, DecodesValueAndWidth) {
    const IntCase& c = GetParam();
    auto bytes = bitsToBytes(c.bits);
    BitReader r(bytes.data(), bytes.size());
    EXPECT_EQ(c.read(r), c.expected) << c.name;
    // This has to follow the read above. A right value with a wrong width would shift every field
    // that comes later in a stream.
    EXPECT_EQ(r.bitPos(), c.bitsUsed) << c.name;
}

TEST_P(IntCodes, FailsCleanlyWhenCutShort) {
    const IntCase& c = GetParam();
    auto bytes = bitsToBytes(c.bits);
    // Any prefix that ends before the code does must throw, never read beyond the span.
    for (size_t cut = 0; cut + 8 <= c.bitsUsed; cut += 8) {
        // Cuts fall on whole bytes because the reader's size is given in bytes. An 18-bit BS is
        // tried with 0 bytes, where the prefix itself is absent, and with 1 byte, where the value
        // breaks off.
        std::vector<uint8_t> shortBytes(bytes.begin(), bytes.begin() + cut / 8);
        // A new reader for each cut starts at bit 0 with the default version, so a row that calls
        // setVersion or has thrown leaves nothing behind for the next cut.
        BitReader r(shortBytes.data(), shortBytes.size());
        EXPECT_THROW(c.read(r), dwg::DwgError) << c.name << " cut at " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(BitCodes, IntCodes, ::testing::ValuesIn(kIntCases),
                         [](const auto& info) {
                             std::string s;
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so "BLL two bytes" becomes BLL_two_bytes. Two rows whose
                             // names differ only in punctuation would collide.
                             for (char ch : std::string(info.param.name)) s += std::isalnum(ch) ? ch : '_';
                             return s;
                         });

TEST(BitDoubles, BdCodes) {
    // The three codes lie back to back, so each read also checks that the one before consumed
    // exactly its own width: 2 bits for 1.0, 2 bits for 0.0, then 2 + 64 for the stored double.
    auto bytes = bitsToBytes("01 10 00" + rdBits(2.5));
    BitReader r(bytes.data(), bytes.size());
    EXPECT_EQ(r.BD(), 1.0);
    EXPECT_EQ(r.BD(), 0.0);
    EXPECT_EQ(r.BD(), 2.5);
    // The prefix 11 has no meaning for a BD, although the same prefix stands for 256 in a BS.
    auto bad = bitsToBytes("11");
    BitReader rb(bad.data(), bad.size());
    EXPECT_THROW(rb.BD(), dwg::DwgError);
}

TEST(BitDoubles, DdUsesTheDefault) {
    const double def = 1234.5678;
    uint8_t d[8];
    // The patches below are laid over these bytes by offset, so the expected values assume a
    // little-endian host, where offsets 0 to 3 are the low four bytes.
    std::memcpy(d, &def, 8);
    // 01: four bytes replace the low four bytes of the default.
    std::string four = "01";
    const uint8_t patch4[4] = {0x11, 0x22, 0x33, 0x44};
    for (uint8_t b : patch4)
        for (int i = 7; i >= 0; --i) four += ((b >> i) & 1) ? '1' : '0';
    // 10: two bytes replace bytes 5 and 6, then four bytes the low four.
    std::string six = "10";
    const uint8_t patch6[6] = {0x55, 0x66, 0x11, 0x22, 0x33, 0x44};
    for (uint8_t b : patch6)
        for (int i = 7; i >= 0; --i) six += ((b >> i) & 1) ? '1' : '0';
    // One stream holds all four prefixes, 2 + 34 + 50 + 66 = 152 bits, and the reads below must
    // keep this order. Code 00 has no data after it and returns the default unchanged.
    auto bytes = bitsToBytes("00" + four + six + "11" + rdBits(-7.25));
    BitReader r(bytes.data(), bytes.size());
    EXPECT_EQ(r.DD(def), def);

    uint8_t e4[8];
    std::memcpy(e4, d, 8);
    std::memcpy(e4, patch4, 4);
    double x4;
    std::memcpy(&x4, e4, 8);
    EXPECT_EQ(r.DD(def), x4);

    uint8_t e6[8];
    std::memcpy(e6, d, 8);
    // The first two stored bytes go to zero-based offsets 4 and 5. Offsets 6 and 7, with the sign,
    // the exponent and the top of the mantissa, still come from the default.
    e6[4] = 0x55;
    e6[5] = 0x66;
    std::memcpy(e6, patch6 + 2, 4);
    double x6;
    std::memcpy(&x6, e6, 8);
    EXPECT_EQ(r.DD(def), x6);

    // Code 11 is followed by a whole double, so the default plays no part in the result.
    EXPECT_EQ(r.DD(def), -7.25);
}

TEST(BitDoubles, ExtrusionAndThicknessDependOnRelease) {
    // From R2000 on, a single 1 bit stands for the usual extrusion (0, 0, 1) and another for
    // thickness 0. The remaining six bits must stay unread, which the position of 2 confirms.
    auto bytes = bitsToBytes("1 1 10 10 01");
    BitReader r2000(bytes.data(), bytes.size(), Version::R2000);
    dwg::Point3 e = r2000.BE();
    EXPECT_EQ(e.z, 1.0);
    EXPECT_EQ(r2000.BT(), 0.0);
    EXPECT_EQ(r2000.bitPos(), 2u);
    // R13-R14 always store three BDs and one BD.
    auto old = bitsToBytes("10 10 01 10");
    BitReader r14(old.data(), old.size(), Version::R14);
    dwg::Point3 e14 = r14.BE();
    EXPECT_EQ(e14.z, 1.0);
    EXPECT_EQ(r14.BT(), 0.0);
    EXPECT_EQ(r14.bitPos(), 8u);
}

TEST(Handles, CodeCounterAndOffsets) {
    // A handle is a 4-bit code, a 4-bit byte count and then the value, high byte first: 5, 2, 05
    // E7 gives 0x5E7.
    auto bytes = bitsToBytes("0101 0010 00000101 11100111  0110 0000  1100 0001 00000011");
    BitReader r(bytes.data(), bytes.size());
    dwg::HandleRef h = r.H();
    EXPECT_EQ(h.code, 5);
    EXPECT_EQ(h.counter, 2);
    EXPECT_EQ(h.value, 0x5E7u);
    // Code 5 holds the handle itself, so the base of 0x100 is ignored. The next two are relative:
    // code 6 means base + 1 without value bytes, and code 12 subtracts its value, 0x100 - 3 =
    // 0xFD.
    EXPECT_EQ(h.absolute(0x100), 0x5E7u);
    dwg::HandleRef plusOne = r.H();
    EXPECT_EQ(plusOne.absolute(0x100), 0x101u);
    dwg::HandleRef minus = r.H();
    EXPECT_EQ(minus.absolute(0x100), 0xFDu);
    // Counter 9 announces nine value bytes, more than a 64-bit handle can hold, and none follow.
    auto tooLong = bitsToBytes("0101 1001");
    BitReader rl(tooLong.data(), tooLong.size());
    EXPECT_THROW(rl.H(), dwg::DwgError);
}

// Every counter at every bit offset, with the handle far from the end (one window) and ending just at
// the end or one byte past it (bounds checked read by read): same value, same place, same refusal.
TEST(Handles, EveryWidthAtEveryOffsetNearAndFarFromTheEnd) {
    for (unsigned counter = 0; counter <= 8; ++counter) {
        for (unsigned shift = 0; shift < 8; ++shift) {
            std::string bits(shift, '1');
            bits += "0100";
            for (int b = 3; b >= 0; --b) bits += ((counter >> b) & 1) ? '1' : '0';
            uint64_t value = 0;
            for (unsigned k = 0; k < counter; ++k) {
                const unsigned byte = (0x9D + 0x31 * k) & 0xFF;
                value = (value << 8) | byte;
                for (int b = 7; b >= 0; --b) bits += ((byte >> b) & 1) ? '1' : '0';
            }
            const size_t used = 8 + 8 * size_t(counter);
            for (size_t tail : {size_t(0), size_t(64)}) {
                std::vector<uint8_t> bytes = bitsToBytes(bits + std::string(tail, '0'));
                const size_t sizeBits = shift + used + tail;
                SCOPED_TRACE("counter " + std::to_string(counter) + " shift " + std::to_string(shift) +
                             " tail " + std::to_string(tail));
                // limitTo ends the stream exactly where asked, whatever the padding of the last byte.
                BitReader r(bytes.data(), bytes.size());
                r.limitTo(sizeBits);
                r.seekBit(shift);
                dwg::HandleRef h = r.H();
                EXPECT_EQ(h.code, 4);
                EXPECT_EQ(h.counter, counter);
                EXPECT_EQ(h.value, value);
                EXPECT_EQ(r.bitPos(), shift + used);
                if (counter == 0) continue;
                BitReader cut(bytes.data(), bytes.size());
                cut.limitTo(shift + used - 1);
                cut.seekBit(shift);
                EXPECT_THROW(cut.H(), dwg::DwgError);
            }
        }
    }
}

TEST(Texts, EightBitAndUnicode) {
    // T: BS length 3, "abc".
    auto t = bitsToBytes("01 00000011 01100001 01100010 01100011");
    BitReader r(t.data(), t.size(), Version::R2004);
    // Has to be set before the read, because the text returned carries the code page along with
    // its raw bytes.
    r.setCodePage(30);
    dwg::DwgText s = r.TV();
    EXPECT_EQ(s.raw, "abc");
    EXPECT_EQ(s.codePage, 30);
    EXPECT_FALSE(s.unicode);
    // TU: BS length 2, U+00E9 U+0041 from a separate string stream.
    auto u = bitsToBytes("01 00000010 11101001 00000000 01000001 00000000");
    BitReader strings(u.data(), u.size(), Version::R2007);
    uint8_t none = 0;
    BitReader data(&none, 1, Version::R2007);
    // With a string stream attached, TV takes length and characters from there and leaves the data
    // reader where it was, hence the position of 0 checked below.
    data.setStringStream(&strings);
    dwg::DwgText w = data.TV();
    EXPECT_TRUE(w.unicode);
    // The literal is split because a hex escape takes in every hex digit after it, and the A would
    // become part of \xA9.
    EXPECT_EQ(w.utf8(), "\xC3\xA9" "A");
    EXPECT_EQ(data.bitPos(), 0u);
    // A length beyond the data throws instead of allocating or reading past the end.
    auto huge = bitsToBytes("00 11111111 01111111");
    BitReader rh(huge.data(), huge.size(), Version::R2000);
    EXPECT_THROW(rh.TV(), dwg::DwgError);
}

TEST(Colors, EntityColorFlags) {
    // 2004+ ENC: BS 0xC000|5? flags 0x8000 rgb follows, 0x2000 transparency follows.
    auto bytes = bitsToBytes(
        "00 00000101 10100000"                                 // BS 0xA005: rgb + transparency, index 5
        "00 00000011 00000010 00000001 11000010"              // BL rgb 0xC2010203
        "00 01111111 00000000 00000000 00000011");            // BL transparency 0x0300007F
    BitReader r(bytes.data(), bytes.size(), Version::R2004);
    dwg::Color c = r.ENC();
    EXPECT_EQ(c.index, 5);
    EXPECT_TRUE(c.hasRgb);
    EXPECT_EQ(c.rgb, 0xC2010203u);
    EXPECT_TRUE(c.hasTransparency);
    EXPECT_EQ(c.transparency, 0x0300007Fu);
    // Before 2004 the colour is a plain BS.
    auto old = bitsToBytes("01 00000111");
    BitReader r2(old.data(), old.size(), Version::R2000);
    EXPECT_EQ(r2.ENC().index, 7);
    // A colour-book colour (0xC000) names its DBCOLOR in the handle stream and stores no RGB: the next
    // field (a BD of 1.0 here) follows the flags at once.
    auto book = bitsToBytes("00 00101010 11000000  01");
    BitReader r3(book.data(), book.size(), Version::R2004);
    dwg::Color b = r3.ENC();
    EXPECT_EQ(b.index, 42);
    EXPECT_TRUE(b.hasBookHandle);
    EXPECT_FALSE(b.hasRgb);
    EXPECT_EQ(r3.BD(), 1.0);
}

TEST(Bounds, SeekAndLimitStayInside) {
    uint8_t b[2] = {0xFF, 0x00};
    BitReader r(b, 2);
    // Two bytes hold 16 bits, so 17 is the first position beyond the end. The read of 0xF below
    // also shows that the refused seek did not move the reader.
    EXPECT_THROW(r.seekBit(17), dwg::DwgError);
    r.limitTo(4);
    EXPECT_EQ(r.bits(4), 0xFu);
    // Twelve bits are still left in the buffer, but the limit of 4 counts as the end.
    EXPECT_THROW(r.B(), dwg::DwgError);
    // A null pointer must count as no data, whatever size is given with it.
    BitReader empty(nullptr, 10);
    EXPECT_THROW(empty.RC(), dwg::DwgError);
}

TEST(Checksums, KnownValues) {
    const uint8_t msg[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(dwg::crc16(msg, 9, 0), 0xBB3D);       // the reflected 0xA001 polynomial
    EXPECT_EQ(dwg::crc32(msg, 9, 0), 0xCBF43926u);  // the standard CRC-32 check value
    // The sliced steps against one byte at a time, for every length through each step's tail.
    std::vector<uint8_t> bytes(70);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    for (size_t n = 0; n <= bytes.size(); ++n) {
        uint16_t one = 0xC0C1;
        for (size_t i = 0; i < n; ++i) {
            one ^= bytes[i];
            for (int k = 0; k < 8; ++k) one = static_cast<uint16_t>((one & 1) ? (one >> 1) ^ 0xA001 : one >> 1);
        }
        EXPECT_EQ(dwg::crc16(bytes.data(), n, 0xC0C1), one) << n << " bytes";
    }
    // Sum of bytes 477, sum of running sums 2325 (Adler-32 started from 0 instead of 1).
    EXPECT_EQ(dwg::pageChecksum(0, msg, 9), (2325u << 16) | 477u);
    // The running sums are reduced modulo 65521 per chunk, so long inputs stay in range.
    std::vector<uint8_t> ff(100000, 0xFF);
    uint32_t sum = dwg::pageChecksum(0, ff.data(), ff.size());
    EXPECT_LT(sum & 0xFFFF, 65521u);
    EXPECT_LT(sum >> 16, 65521u);
}

}  // namespace
