/*
 * Unpacks a compressed byte stream into a buffer of fixed capacity by alternating literal runs,
 * whose bytes are stored shuffled, with copies of earlier output. The main loop copies one literal
 * run and then hands over to the match loop, which goes on until an instruction announces the next
 * run. The current opcode byte is passed between the two by reference, because its low bits or its
 * whole value hold the next literal length. Lengths and distances are checked before each copy,
 * and a violation throws DwgError.
 */
#include "kit/dwg/Decompressor2007.h"

#include <cstring>

#include "kit/dwg/DwgError.h"
#include "kit/dwg/LzBackCopy.h"

namespace dwg {
namespace {

// Literal runs of 1..32 bytes are stored in a shuffled order: each entry copies 'count' bytes from
// source index 'from' to the next output position, itself through the entry for 'count'.
struct Piece { uint8_t count, from; };
const Piece kShuffle[33][6] = {
    {},
    {{1, 0}},
    {{1, 1}, {1, 0}},
    {{1, 2}, {1, 1}, {1, 0}},
    {{1, 0}, {1, 1}, {1, 2}, {1, 3}},
    {{1, 4}, {4, 0}},
    {{1, 5}, {4, 1}, {1, 0}},
    {{2, 5}, {4, 1}, {1, 0}},
    {{4, 0}, {4, 4}},
    {{1, 8}, {8, 0}},
    {{1, 9}, {8, 1}, {1, 0}},
    {{2, 9}, {8, 1}, {1, 0}},
    {{4, 8}, {8, 0}},
    {{1, 12}, {4, 8}, {8, 0}},
    {{1, 13}, {4, 9}, {8, 1}, {1, 0}},
    {{2, 13}, {4, 9}, {8, 1}, {1, 0}},
    {{8, 8}, {8, 0}},
    {{8, 9}, {1, 8}, {8, 0}},
    {{1, 17}, {16, 1}, {1, 0}},
    {{3, 16}, {16, 0}},
    {{4, 16}, {16, 0}},
    {{1, 20}, {4, 16}, {16, 0}},
    {{2, 20}, {4, 16}, {16, 0}},
    {{3, 20}, {4, 16}, {16, 0}},
    {{8, 16}, {16, 0}},
    {{8, 17}, {1, 16}, {16, 0}},
    {{1, 25}, {8, 17}, {1, 16}, {16, 0}},
    {{2, 25}, {8, 17}, {1, 16}, {16, 0}},
    {{4, 24}, {8, 16}, {16, 0}},
    {{1, 28}, {4, 24}, {8, 16}, {16, 0}},
    {{2, 28}, {4, 24}, {8, 16}, {16, 0}},
    {{1, 30}, {4, 26}, {8, 18}, {16, 2}, {2, 0}},
    {{16, 16}, {16, 0}},
};

// The shuffle flattened: order[n][k] is the source index of output byte k in a run of n.
struct LiteralOrder {
    uint8_t from[33][32] = {};
    LiteralOrder() {
        for (unsigned n = 1; n <= 32; ++n) {
            unsigned k = 0;
            flatten(n, 0, n, k);
        }
    }
    // Expands the pieces of a run recursively until single bytes are left, appending their source
    // indices at k. A run of 5 is {1, 4}, {4, 0} and gives 4, 0, 1, 2, 3. The stop at 1 is needed,
    // as the entry for 1 refers to itself.
    void flatten(unsigned run, unsigned base, unsigned n, unsigned& k) {
        if (n == 1) {
            from[run][k++] = static_cast<uint8_t>(base);
            return;
        }
        for (const Piece& p : kShuffle[n]) {
            // Unused pieces of a row are zero and end it.
            if (p.count == 0) break;
            flatten(run, base + p.from, p.count, k);
        }
    }
};

const LiteralOrder& literalOrder() {
    // A local static is built once even if several threads arrive together, and is only read
    // afterwards.
    static const LiteralOrder order;
    return order;
}

class Lz2007 {
public:
    Lz2007(const uint8_t* src, size_t size, uint8_t* out, size_t max)
        : src_(src), size_(size), out_(out), max_(max), order_(literalOrder()) {}

    size_t run() {
        if (size_ == 0) return 0;
        size_t length = 0;
        uint8_t op = next();
        if ((op & 0xF0) == 0x20) {
            next();
            next();
            length = next() & 0x07;
        }
        while (pos_ < size_) {
            if (length == 0) length = literalLength(op);
            copyLiterals(length);
            if (pos_ >= size_) break;
            length = copyMatches(op);
        }
        return n_;
    }

private:
    uint8_t next() {
        if (pos_ >= size_) throw DwgError("2007 decompressor: input ends inside an instruction");
        return src_[pos_++];
    }

    size_t literalLength(uint8_t op) {
        // Opcode 0x03 means 11 literals. 0x0F gives 0x17 and adds the next byte, so 0x0F, 0x05
        // means 28; an added byte of 0xFF brings in 16-bit words, low byte first, up to one that
        // is not 0xFFFF.
        size_t length = size_t(op) + 8;
        if (length == 0x17) {
            size_t n = next();
            length += n;
            if (n == 0xFF) {
                do {
                    n = next();
                    n |= size_t(next()) << 8;
                    length += n;
                    if (length > max_ + 0x10000) throw DwgError("2007 decompressor: literal run too long");
                } while (n == 0xFFFF);
            }
        }
        return length;
    }

    void copyLiterals(size_t n) {
        if (n > size_ - pos_) throw DwgError("2007 decompressor: literal run past the input");
        if (n > max_ - n_) throw DwgError("2007 decompressor: output overflow");
        while (n > 0) {
            // Longer runs are shuffled in pieces of 32, and the rest uses the order of its own
            // length: 40 bytes are copied as 32 and then 8.
            const size_t run = n < 32 ? n : 32;
            const uint8_t* from = order_.from[run];
            const uint8_t* s = src_ + pos_;
            uint8_t* d = out_ + n_;
            if (run == 32) {   // the full run's order is its four eight-byte words reversed
                std::memcpy(d, s + 24, 8);
                std::memcpy(d + 8, s + 16, 8);
                std::memcpy(d + 16, s + 8, 8);
                std::memcpy(d + 24, s, 8);
            } else {
                for (size_t k = 0; k < run; ++k) d[k] = s[from[k]];
            }
            pos_ += run;
            n_ += run;
            n -= run;
        }
    }

    void instruction(uint8_t& op, size_t& offset, size_t& length) {
        switch (op >> 4) {
            case 0:
                // Example: 0x02, 0x10, 0x88 gives length 2 + 19 + 16 = 37 and offset 16 + 256 + 1
                // = 273. In all four forms op is left holding the last byte read, whose low three
                // bits copyMatches takes as the literal length.
                length = (op & 0x0F) + 0x13;
                offset = next();
                op = next();
                length += (op >> 3) & 0x10;
                offset += ((op & 0x78) << 5) + 1;
                break;
            case 1:
                length = (op & 0x0F) + 3;
                offset = next();
                op = next();
                offset += ((op & 0xF8) << 5) + 1;
                break;
            case 2:
                offset = next();
                offset |= size_t(next()) << 8;
                length = op & 0x07;
                if ((op & 0x08) == 0) {
                    op = next();
                    length += op & 0xF8;
                } else {
                    ++offset;
                    length += size_t(next()) << 3;
                    op = next();
                    length += (size_t(op & 0xF8) << 8) + 0x100;
                }
                break;
            default:
                // Example: 0x53, 0x0A gives length 5, offset 3 + 16 + 1 = 20 and two literals to
                // follow.
                length = op >> 4;
                offset = op & 0x0F;
                op = next();
                offset += ((op & 0xF8) << 1) + 1;
                break;
        }
    }

    // Copies back-references until the next literal run; returns its length (0: read from op).
    // (One call of instruction, so that it is inlined.)
    size_t copyMatches(uint8_t& op) {
        op = next();
        size_t offset = 0, length = 0;
        while (true) {
            instruction(op, offset, length);
            if (offset > n_) throw DwgError("2007 decompressor: back-reference before the start");
            if (length > max_ - n_) throw DwgError("2007 decompressor: output overflow");
            lzBackCopy(out_ + n_, offset, length, max_ - n_);
            n_ += length;
            length = op & 0x07;
            if (length != 0 || pos_ >= size_) break;
            op = next();
            // After a match without literals, a high nibble of 0 means that this byte is a literal
            // length, which run reads from op. A match of the case 0 form is therefore written
            // here with high nibble 0xF, which the next line strips.
            if ((op >> 4) == 0) break;
            if ((op >> 4) == 0x0F) op &= 0x0F;
        }
        return length;
    }

    const uint8_t* src_;
    size_t size_;
    size_t pos_ = 0;
    uint8_t* out_;
    size_t max_;
    size_t n_ = 0;
    const LiteralOrder& order_;
};

}  // namespace

std::vector<uint8_t> decompress2007(const uint8_t* src, size_t size, size_t maxOutput) {
    std::vector<uint8_t> out(maxOutput);
    out.resize(decompress2007Into(src, size, out.data(), out.size()));
    return out;
}

size_t decompress2007Into(const uint8_t* src, size_t size, uint8_t* out, size_t capacity) {
    return Lz2007(src, size, out, capacity).run();
}

}  // namespace dwg
