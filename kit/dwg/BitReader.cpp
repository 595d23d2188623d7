/*
 * Decodes the less frequent or longer encodings of the bit stream, while the header keeps the
 * common reads inline and falls back to the code here near the end of the span or for long values.
 * The reads share one cursor, pos_, so fields must be requested in the exact order they are
 * stored. Composite values such as points, text and colours are built from the primitive reads,
 * and the version selects their layout. Running past end_ raises DwgError rather than returning
 * partial data.
 */
#include "kit/dwg/BitReader.h"

#include <cstring>
#include <string>

namespace dwg {

void BitReader::fail(size_t nbits) const {
    throw DwgError("bit stream: read of " + std::to_string(nbits) + " bits at bit " + std::to_string(pos_) +
                   " passes the end at " + std::to_string(end_));
}

// Being [[noreturn]], this lets the default cases of BL() and BD() end without a return value.
void BitReader::fail(const char* what) { throw DwgError(what); }

void BitReader::failSeek(const char* what, size_t bit) {
    throw DwgError(std::string("bit stream: ") + what + " bit " + std::to_string(bit) + " past the end");
}

void BitReader::alignByte() {
    // Bit 13 moves to 16, while 16 stays. The clamp matters because limitTo() can set an end in
    // mid-byte.
    size_t p = (pos_ + 7) & ~size_t(7);
    pos_ = p > end_ ? end_ : p;
}

// bits() comes here for counts above 56 or when an eight-byte load would not fit. Each pass takes
// what the current byte still offers: 4 bits at bit 6 are the low two of one byte, then the top
// two of the next.
uint64_t BitReader::bitsSlow(unsigned count) {
    if (count > 64) throw DwgError("bit stream: more than 64 bits requested");
    need(count);
    uint64_t v = 0;
    while (count > 0) {
        unsigned bitInByte = pos_ & 7;
        unsigned avail = 8 - bitInByte;
        unsigned take = avail < count ? avail : count;
        unsigned byte = data_[pos_ >> 3];
        unsigned chunk = (byte >> (avail - take)) & ((1u << take) - 1);
        v = (v << take) | chunk;
        pos_ += take;
        count -= take;
    }
    return v;
}

// A prefix code that stops at the first 0 bit: 0 gives 0, 10 gives 2, 110 gives 6 and 111 gives 7.
uint8_t BitReader::threeB() {
    uint8_t v = 0;
    for (int i = 0; i < 3; ++i) {
        bool b = B();
        v = static_cast<uint8_t>((v << 1) | (b ? 1 : 0));
        if (!b) break;
    }
    return v;
}


void BitReader::readBytes(uint8_t* out, size_t n) {
    // Dividing the bits left, rather than multiplying n by 8, keeps a huge n from wrapping past
    // the check.
    if (n > bitsLeft() / 8)
        throw DwgError("bit stream: read of " + std::to_string(n) + " bytes at bit " +
                       std::to_string(pos_) + " passes the end");
    // The aligned case must stay separate, since the loop below also touches byte n, which may lie
    // beyond the span here.
    if ((pos_ & 7) == 0) {
        std::memcpy(out, data_ + (pos_ >> 3), n);
        pos_ += n * 8;
        return;
    }
    // Unaligned: every byte straddles two; the last bit read lies in byte n, inside the stream.
    const unsigned sh = pos_ & 7;
    const uint8_t* p = data_ + (pos_ >> 3);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((p[i] << sh) | (p[i + 1] >> (8 - sh)));
    pos_ += n * 8;
}





Point2 BitReader::twoRD() {
    Point2 p;
    p.x = RD();
    p.y = RD();
    return p;
}

Point3 BitReader::threeRD() {
    Point3 p;
    p.x = RD();
    p.y = RD();
    p.z = RD();
    return p;
}



uint64_t BitReader::BLL() {
    // Zero to seven bytes follow, least significant first: count 2 with bytes 34 12 gives 0x1234,
    // and count 0 gives 0.
    unsigned n = static_cast<unsigned>(bits(3));   // byte count as a plain 3-bit number
    uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v |= uint64_t(RC()) << (8 * i);
    return v;
}


Point2 BitReader::twoBD() {
    Point2 p;
    p.x = BD();
    p.y = BD();
    return p;
}

// DD() handles codes 0 and 3 itself, so only 1 and 2 arrive here.
double BitReader::patchedDouble(unsigned code, double def) {
    // The stored bytes replace the default's lowest four (code 1), or its lowest six, bytes 4-5 first (code 2).
    uint64_t u;
    std::memcpy(&u, &def, 8);
    if (code == 1) {
        u = (u & 0xFFFFFFFF00000000ull) | RL();
    } else {
        // Read in its own statement because the operands of | have no fixed evaluation order, and
        // these two bytes come first in the stream.
        const uint64_t middle = RS();
        u = (u & 0xFFFF000000000000ull) | (middle << 32) | RL();
    }
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

Point2 BitReader::twoDD(const Point2& def) {
    Point2 p;
    p.x = DD(def.x);
    p.y = DD(def.y);
    return p;
}

Point3 BitReader::threeDD(const Point3& def) {
    Point3 p;
    p.x = DD(def.x);
    p.y = DD(def.y);
    p.z = DD(def.z);
    return p;
}

// Seven bits per byte, lowest group first; the last byte has 0x80 clear, carries the sign in 0x40
// and leaves six value bits. 82 41 gives -(2 + 128) = -130. Nine bytes hold at most 62 value bits,
// so the negation cannot overflow.
int64_t BitReader::MC() {
    uint64_t v = 0;
    for (unsigned shift = 0; shift < 63; shift += 7) {
        uint8_t b = RC();
        if (!(b & 0x80)) {
            bool negative = b & 0x40;
            v |= uint64_t(b & 0x3F) << shift;
            return negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
        }
        v |= uint64_t(b & 0x7F) << shift;
    }
    throw DwgError("bit stream: modular char longer than 9 bytes");
}

// UMC() has already consumed the first byte and seen its continuation bit. 82 01 gives 2 + 128 =
// 130.
uint64_t BitReader::longUMC(uint8_t first) {
    uint64_t v = first & 0x7F;
    for (unsigned shift = 7; shift < 64; shift += 7) {
        uint8_t b = RC();
        v |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return v;
    }
    throw DwgError("bit stream: modular char longer than 10 bytes");
}

// The same scheme with 15 bits per word: 0x8001 then 0x0001 gives 1 + 32768 = 32769.
uint32_t BitReader::longMS(uint16_t first) {
    uint32_t v = first & 0x7FFF;
    for (unsigned shift = 15; shift < 32; shift += 15) {
        uint16_t w = RS();
        v |= uint32_t(w & 0x7FFF) << shift;
        if (!(w & 0x8000)) return v;
    }
    throw DwgError("bit stream: modular short longer than 3 words");
}

uint64_t BitReader::longHandleValue(unsigned counter) {
    // H() sends counters 8 to 15 here, and only 8 fits a 64-bit value.
    if (counter > 8) throw DwgError("bit stream: handle with " + std::to_string(counter) + " bytes");
    uint64_t v = bits(32) << 32;
    return v | bits(32);
}

void BitReader::SN(uint8_t out[16]) { readBytes(out, 16); }

DwgText BitReader::T8() {
    DwgText t;
    t.codePage = codePage_;
    // BS() is signed, so the cast keeps lengths above 32767 from turning negative.
    int len = static_cast<uint16_t>(BS());
    t.raw.resize(len);
    readBytes(reinterpret_cast<uint8_t*>(&t.raw[0]), len);
    // Trailing NULs are padding, not text.
    while (!t.raw.empty() && t.raw.back() == '\0') t.raw.pop_back();
    return t;
}

DwgText BitReader::TU() {
    DwgText t;
    t.unicode = true;
    size_t len = static_cast<uint16_t>(BS());
    // Checked before the resize, so a damaged length allocates nothing.
    if (len > bitsLeft() / 16) throw DwgError("bit stream: text runs past the end");
    t.wide.resize(len);
    for (size_t i = 0; i < len; ++i) t.wide[i] = RS();
    while (!t.wide.empty() && t.wide.back() == 0) t.wide.pop_back();
    return t;
}

DwgText BitReader::TV() {
    // With a string stream set, both length and characters come from it and this reader's position
    // does not move.
    if (version_ >= Version::R2007) return strings_ ? strings_->TU() : TU();
    return T8();
}

Color BitReader::CMC() {
    Color c;
    c.index = BS();
    if (version_ >= Version::R2004) {
        // rgb keeps all 32 bits, method byte included; 0xC3000005 sets index 5.
        c.rgb = static_cast<uint32_t>(BL());
        c.hasRgb = true;
        // The colour method byte decides; the stored index is normally 0.
        switch (c.rgb >> 24) {
            case 0xC0: c.index = 256; break;
            case 0xC1: c.index = 0; break;
            case 0xC3: c.index = static_cast<int16_t>(c.rgb & 0xFF); break;
            default: break;
        }
        uint8_t flags = RC();
        // The colour's name and its book's name: read past, the viewer shows neither.
        if (flags & 1) TV();
        if (flags & 2) TV();
    }
    return c;
}

Color BitReader::ENC() {
    Color c;
    if (version_ < Version::R2004) {
        c.index = BS();
        return c;
    }
    // The low nine bits are the index and the high bits say what follows: 0x8007 is index 7 with
    // an RGB value next.
    uint16_t v = static_cast<uint16_t>(BS());
    c.index = static_cast<int16_t>(v & 0x1FF);
    // A colour of a colour book stores no RGB of its own (0x8000 is set beside 0x4000): the
    // DBCOLOR object that the handle stream names holds it.
    if (v & 0x4000) {
        c.hasBookHandle = true;
    } else if (v & 0x8000) {
        c.rgb = static_cast<uint32_t>(BL());
        c.hasRgb = true;
    }
    // Independent of the colour flags, but stored after any RGB value, so this test must come
    // last.
    if (v & 0x2000) {
        c.transparency = static_cast<uint32_t>(BL());
        c.hasTransparency = true;
    }
    return c;
}

}  // namespace dwg
