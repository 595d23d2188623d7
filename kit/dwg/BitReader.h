#pragma once
// Bit-level reader over a bounded byte span, with every bit code of the DWG format.
// Bits run from the most significant bit of each byte. Any read past the end throws DwgError.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>

#include "kit/dwg/DwgError.h"
#include "kit/dwg/DwgTypes.h"

namespace dwg {

class BitReader {
public:
    BitReader() = default;
    // Reads bits [0, size*8) of data; the span must outlive the reader. When the buffer goes on past
    // size (readable bytes in all), loads may use those bytes; reads still end at size.
    BitReader(const uint8_t* data, size_t size, Version version = Version::R2000, size_t readable = 0)
        : data_(data), version_(version) {
        // On 32-bit targets a huge span is clamped so its bit count cannot wrap.
        const size_t maxBytes = static_cast<size_t>(-1) / 8;
        if (data_) {
            size = size < maxBytes ? size : maxBytes;
            const size_t bytes = readable > size ? (readable < maxBytes ? readable : maxBytes) : size;
            loadEnd_ = bytes >= 8 ? (bytes - 7) * 8 : 0;
            end_ = size * 8;
            setFastBounds();
        }
    }

    Version version() const { return version_; }
    void setVersion(Version v) { version_ = v; }
    void setCodePage(uint16_t cp) { codePage_ = cp; }
    // 2007+: text fields come from this stream instead of the data stream.
    void setStringStream(BitReader* strings) { strings_ = strings; }

    size_t bitPos() const { return pos_; }
    size_t bitEnd() const { return end_; }
    size_t bitsLeft() const { return end_ - pos_; }
    // Moves to a bit position; throws when it lies past the end.
    void seekBit(size_t bit) {
        if (bit > end_) failSeek("seek to", bit);
        pos_ = bit;
    }
    // Shortens the readable range to [.., bit); throws when bit lies past the current end.
    void limitTo(size_t bit) {
        if (bit > end_) failSeek("limit", bit);
        end_ = bit;
        if (pos_ > end_) pos_ = end_;
        setFastBounds();
    }
    void alignByte();
    const uint8_t* data() const { return data_; }

    // Raw values. The common reads are inline: one eight-byte load while the span has room for it.
    bool B() {
        if (pos_ >= end_) fail(1);
        bool b = (data_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1;
        ++pos_;
        return b;
    }
    uint8_t BB() { return static_cast<uint8_t>(bits(2)); }
    uint8_t threeB();
    uint8_t RC() { return static_cast<uint8_t>(bits(8)); }
    uint16_t RS() {
        uint16_t v = static_cast<uint16_t>(bits(16));
        return static_cast<uint16_t>((v >> 8) | (v << 8));
    }
    uint32_t RL() { return swap32(static_cast<uint32_t>(bits(32))); }
    uint64_t RLL() {
        uint64_t lo = RL();
        return lo | (uint64_t(RL()) << 32);
    }
    double RD() {
        // Eight bytes that need not be byte-aligned: one nine-byte window while the span has room.
        const size_t p = pos_;
        uint64_t u;
        if (p < windowEnd_ || (p + 8 < loadEnd_ && 64 <= end_ - p)) {
            u = swap64(window64(p));   // the bytes come least significant first
            pos_ = p + 64;
        } else {
            u = RLL();
        }
        double d;
        std::memcpy(&d, &u, sizeof d);
        return d;
    }
    Point2 twoRD();
    Point3 threeRD();
    // Up to 64 bits, first read is most significant.
    uint64_t bits(unsigned count) {
        const size_t p = pos_;
        if (count <= 56 && (p < fastEnd_ || (p < loadEnd_ && count <= end_ - p))) {
            uint64_t w;
            std::memcpy(&w, data_ + (p >> 3), 8);
            w = swap64(w);
            uint64_t v = count ? (w << (p & 7)) >> (64 - count) : 0;
            pos_ = p + count;
            return v;
        }
        return bitsSlow(count);
    }
    void readBytes(uint8_t* out, size_t n);

    // Compressed values
    int16_t BS() {
        switch (BB()) {
            case 0: return static_cast<int16_t>(RS());
            case 1: return static_cast<int16_t>(RC());
            case 2: return 0;
            default: return 256;
        }
    }
    int32_t BL() {
        switch (BB()) {
            case 0: return static_cast<int32_t>(RL());
            case 1: return static_cast<int32_t>(RC());
            case 2: return 0;
            default: fail("bit stream: invalid bitlong code 11");
        }
    }
    uint64_t BLL();
    double BD() {
        switch (BB()) {
            case 0: return RD();
            case 1: return 1.0;
            case 2: return 0.0;
            default: fail("bit stream: invalid bitdouble code 11");
        }
    }
    Point2 twoBD();
    Point3 threeBD() {
        Point3 p;
        p.x = BD();
        p.y = BD();
        p.z = BD();
        return p;
    }
    double DD(double defaultValue) {
        const unsigned code = BB();
        if (code == 0) return defaultValue;
        if (code == 3) return RD();
        return patchedDouble(code, defaultValue);
    }
    Point2 twoDD(const Point2& def);
    Point3 threeDD(const Point3& def);
    Point3 BE() {   // extrusion
        if (version_ >= Version::R2000 && B()) return Point3{0, 0, 1};
        return threeBD();
    }
    double BT() {   // thickness
        if (version_ >= Version::R2000 && B()) return 0.0;
        return BD();
    }
    int64_t MC();        // signed modular char
    uint64_t UMC() {     // unsigned modular char
        const uint8_t b = RC();
        return b & 0x80 ? longUMC(b) : b;
    }
    uint32_t MS() {      // modular short
        const uint16_t w = RS();
        return w & 0x8000 ? longMS(w) : w;
    }
    HandleRef H() {
        // Code byte and value from one nine-byte window while the span has room (values of up to 7 bytes).
        const size_t p = pos_;
        if (p < windowEnd_ || (p + 8 < loadEnd_ && 8 <= end_ - p)) {
            const uint64_t w = window64(p);
            const unsigned counter = unsigned(w >> 56) & 0x0F;
            const size_t nbits = 8 + 8 * size_t(counter);
            if (counter < 8 && nbits <= end_ - p) {
                HandleRef h;
                h.code = static_cast<uint8_t>(w >> 60);
                h.counter = static_cast<uint8_t>(counter);
                h.value = counter ? (w << 8) >> (64 - 8 * counter) : 0;
                pos_ = p + nbits;
                return h;
            }
        }
        HandleRef h;
        const uint8_t b = RC();
        h.code = b >> 4;
        h.counter = b & 0x0F;
        // The value's bytes come most significant first, as bits() returns them.
        h.value = h.counter < 8 ? bits(8u * h.counter) : longHandleValue(h.counter);
        return h;
    }
    uint16_t OT() {      // object type, BS before 2010
        if (version_ < Version::R2010) return static_cast<uint16_t>(BS());
        switch (BB()) {
            case 0: return RC();
            case 1: return static_cast<uint16_t>(RC() + 0x1F0);
            default: return RS();
        }
    }
    void SN(uint8_t out[16]);

    // Text: T before 2007 (raw bytes), TU from 2007 on (from the string stream if set).
    DwgText TV();
    DwgText T8();        // always the 8-bit form
    DwgText TU();        // always UTF-16 from this stream

    Color CMC();         // table colour: BS index, 2004+ also RGB and names
    Color ENC();         // entity colour; 2004+ flags, RGB, transparency

private:
    void need(size_t nbits) const {
        if (nbits > end_ - pos_) fail(nbits);
    }
    [[noreturn]] void fail(size_t nbits) const;
    [[noreturn]] static void fail(const char* what);
    [[noreturn]] static void failSeek(const char* what, size_t bit);
    uint64_t bitsSlow(unsigned count);
    double patchedDouble(unsigned code, double def);
    uint64_t longUMC(uint8_t first);
    uint32_t longMS(uint16_t first);
    uint64_t longHandleValue(unsigned counter);
    // The 64 bits from bit p on; bytes p/8 to p/8+8 must lie within the buffer.
    uint64_t window64(size_t p) const {
        uint64_t w;
        std::memcpy(&w, data_ + (p >> 3), 8);
        const unsigned sh = p & 7;
        return sh ? (swap64(w) << sh) | (data_[(p >> 3) + 8] >> (8 - sh)) : swap64(w);
    }
    static uint32_t swap32(uint32_t v) {
        return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
    }
    static uint64_t swap64(uint64_t v) {
        // The words are read big-endian whatever the host; compilers turn this into one instruction.
        uint8_t b[8];
        std::memcpy(b, &v, 8);
        return (uint64_t(b[0]) << 56) | (uint64_t(b[1]) << 48) | (uint64_t(b[2]) << 40) | (uint64_t(b[3]) << 32) |
               (uint64_t(b[4]) << 24) | (uint64_t(b[5]) << 16) | (uint64_t(b[6]) << 8) | uint64_t(b[7]);
    }

    const uint8_t* data_ = nullptr;
    // Bits before which a read needs no other check: up to 56 bits through one eight-byte load (fastEnd_), up
    // to 64 through one nine-byte window (windowEnd_), both within the span and its end. Reads nearer the end
    // check the bounds themselves.
    void setFastBounds() {
        fastEnd_ = end_ > 56 && loadEnd_ > 0 ? std::min(loadEnd_, end_ - 56) : 0;
        windowEnd_ = end_ > 64 && loadEnd_ > 8 ? std::min(loadEnd_ - 8, end_ - 64) : 0;
    }

    size_t loadEnd_ = 0;   // eight-byte loads from the byte of any bit before this stay within the span
    size_t end_ = 0;
    size_t fastEnd_ = 0, windowEnd_ = 0;
    size_t pos_ = 0;
    Version version_ = Version::R2000;
    uint16_t codePage_ = 0;
    BitReader* strings_ = nullptr;
};

}  // namespace dwg
