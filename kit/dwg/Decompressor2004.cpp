#include "kit/dwg/Decompressor2004.h"

#include <cstring>
#include <string>

#include "kit/dwg/DwgError.h"
#include "kit/dwg/LzBackCopy.h"

namespace dwg {
namespace {

// Writes straight into the caller's buffer; every count and distance is checked against what was read
// and what room is left.
class Lz77 {
public:
    Lz77(const uint8_t* src, size_t size, uint8_t* out, size_t capacity)
        : src_(src), size_(size), out_(out), max_(capacity) {}

    size_t run() {
        size_t lit = literalLength();
        copyLiterals(lit);
        while (true) {
            if (pos_ >= size_) break;   // tolerate a missing terminator at the very end
            uint8_t op1 = next();
            size_t count = 0, offset = 0;
            if (op1 == 0x11) break;
            if (op1 >= 0x40) {
                count = (op1 >> 4) - 1;
                uint8_t op2 = next();
                offset = (size_t(op2) << 2) | ((op1 & 0x0C) >> 2);
                lit = op1 & 0x03;
                if (lit == 0) lit = literalLength();
            } else if (op1 >= 0x21) {
                count = op1 - 0x1E;
                offset = twoByteOffset(lit);
            } else if (op1 == 0x20) {
                count = longLength() + 0x21;
                offset = twoByteOffset(lit);
            } else if (op1 >= 0x12) {
                count = (op1 & 0x0F) + 2;
                offset = twoByteOffset(lit) + 0x3FFF;
            } else if (op1 == 0x10) {
                count = longLength() + 9;
                offset = twoByteOffset(lit) + 0x3FFF;
            } else {
                throw DwgError("2004 decompressor: invalid opcode " + std::to_string(op1));
            }
            copyBack(count, offset + 1);
            copyLiterals(lit);
        }
        return n_;
    }

private:
    // Out of line, so that the short steps of the loop stay inline.
    [[noreturn]] static void fail(const char* what);

    uint8_t next() {
        if (pos_ >= size_) fail("input ends inside an opcode");
        return src_[pos_++];
    }

    // A literal length; when the byte is an opcode (high nibble set) the length is 0 and the byte stays.
    size_t literalLength() {
        if (pos_ >= size_) return 0;
        uint8_t b = src_[pos_];
        if (b & 0xF0) return 0;
        ++pos_;
        if (b != 0) return size_t(b) + 3;
        size_t total = 0x0F;
        while (true) {
            uint8_t c = next();
            if (c != 0) return total + c + 3;
            total += 0xFF;
            if (total > max_ + 0x1000) fail("literal run too long");
        }
    }

    size_t longLength() {
        uint8_t b = next();
        if (b != 0) return b;
        size_t total = 0xFF;
        while (true) {
            uint8_t c = next();
            if (c != 0) return total + c;
            total += 0xFF;
            if (total > max_ + 0x1000) fail("match too long");
        }
    }

    size_t twoByteOffset(size_t& lit) {
        uint8_t b1 = next();
        uint8_t b2 = next();
        lit = b1 & 0x03;
        if (lit == 0) lit = literalLength();
        return (size_t(b1) >> 2) | (size_t(b2) << 6);
    }

    // Runs are short: while both sides have room, whole eight-byte words are copied (the bytes written
    // past the run are overwritten by what follows).
    void copyLiterals(size_t n) {
        if (n > size_ - pos_) fail("literal run past the input");
        if (n > max_ - n_) fail("output overflow");
        if (n <= 16 && size_ - pos_ >= 16 && max_ - n_ >= 16) {
            std::memcpy(out_ + n_, src_ + pos_, 8);
            std::memcpy(out_ + n_ + 8, src_ + pos_ + 8, 8);
        } else {
            std::memcpy(out_ + n_, src_ + pos_, n);
        }
        n_ += n;
        pos_ += n;
    }

    void copyBack(size_t count, size_t distance) {
        if (distance > n_) fail("back-reference before the start");
        if (count > max_ - n_) fail("output overflow");
        lzBackCopy(out_ + n_, distance, count, max_ - n_);
        n_ += count;
    }

    const uint8_t* src_;
    size_t size_;
    size_t pos_ = 0;
    uint8_t* out_;
    size_t max_;
    size_t n_ = 0;
};

void Lz77::fail(const char* what) { throw DwgError(std::string("2004 decompressor: ") + what); }

}  // namespace

std::vector<uint8_t> decompress2004(const uint8_t* src, size_t size, size_t expectedSize) {
    std::vector<uint8_t> out(expectedSize);
    out.resize(decompress2004Into(src, size, out.data(), out.size()));
    return out;
}

size_t decompress2004Into(const uint8_t* src, size_t size, uint8_t* out, size_t capacity) {
    return Lz77(src, size, out, capacity).run();
}

}  // namespace dwg
