/*
 * Expands a byte stream that alternates literal runs, stored with their bytes shuffled, with
 * back-references into the output. The main loop and its helpers pass one opcode byte along by
 * reference, because the byte that ends a match also holds the length of the next literal run or
 * leads to the next opcode. A literal length of zero means that the length has to be worked out
 * from the current opcode. Reads and writes are checked against the input size and the output
 * limit, and a breach throws DwgError.
 */
#include "kit/dwg/Decompressor2007.h"

#include "kit/dwg/DwgError.h"

namespace dwg {
namespace {

// Literal runs of 1..32 bytes are stored in a shuffled order: each entry copies 'count' bytes from
// source index 'from' to the next output position, itself through the entry for 'count'.
struct Piece { uint8_t count, from; };
// The row index is the run length. Unused pieces are zero, so a count of 0 ends a row, and the
// sixth column guarantees that end because no row uses more than five pieces. Row 3 reverses its
// three bytes; row 16 swaps its two halves.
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

class Lz2007 {
public:
    Lz2007(const uint8_t* src, size_t size, size_t max) : src_(src), size_(size), max_(max) {
        out_.reserve(max);
    }

    std::vector<uint8_t> run() {
        if (size_ == 0) return {};
        size_t length = 0;
        uint8_t op = next();
        // A first byte of 0x20 to 0x2F opens a four-byte prefix whose last byte gives the first
        // literal length in its low three bits.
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
        return std::move(out_);
    }

private:
    uint8_t next() {
        if (pos_ >= size_) throw DwgError("2007 decompressor: input ends inside an instruction");
        return src_[pos_++];
    }

    size_t literalLength(uint8_t op) {
        size_t length = size_t(op) + 8;
        // Opcodes 0 to 14 mean 8 to 22 literals. Opcode 15 gives 23 plus a further byte, and a
        // byte of 0xFF adds 16-bit words until one differs from 0xFFFF.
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
        if (n > max_ - out_.size()) throw DwgError("2007 decompressor: output overflow");
        while (n >= 32) {
            shuffled(32);
            n -= 32;
        }
        if (n) shuffled(n);
    }

    void shuffled(size_t n) {
        place(src_ + pos_, n);
        pos_ += n;
    }

    void place(const uint8_t* s, size_t n) {
        if (n == 1) {
            out_.push_back(*s);
            return;
        }
        // Recursion ends because every piece is shorter than its row's run length.
        for (const Piece& p : kShuffle[n]) {
            if (p.count == 0) break;
            place(s + p.from, p.count);
        }
    }

    // On return op holds the trailing byte, whose low three bits are the next literal length. For
    // 0x35 then 0x0A the length is 3, the offset 5 + 16 + 1 = 22, and two literals follow.
    void instruction(uint8_t& op, size_t& offset, size_t& length) {
        switch (op >> 4) {
            case 0:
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
                length = op >> 4;
                offset = op & 0x0F;
                op = next();
                offset += ((op & 0xF8) << 1) + 1;
                break;
        }
    }

    // Copies back-references until the next literal run; returns its length (0: read from op).
    size_t copyMatches(uint8_t& op) {
        op = next();
        size_t offset = 0, length = 0;
        instruction(op, offset, length);
        while (true) {
            if (offset > out_.size()) throw DwgError("2007 decompressor: back-reference before the start");
            if (length > max_ - out_.size()) throw DwgError("2007 decompressor: output overflow");
            size_t from = out_.size() - offset;
            // Byte-wise copying lets a match read what it has just written, so offset 1 repeats
            // the last byte.
            for (size_t i = 0; i < length; ++i) out_.push_back(out_[from + i]);
            length = op & 0x07;
            if (length != 0 || pos_ >= size_) break;
            op = next();
            if ((op >> 4) == 0) break;
            // After a match, a high nibble of 0 announces literals, so the case 0 match form is
            // written here as 0xF0 to 0xFF.
            if ((op >> 4) == 0x0F) op &= 0x0F;
            instruction(op, offset, length);
        }
        return length;
    }

    const uint8_t* src_;
    size_t size_;
    size_t pos_ = 0;
    size_t max_;
    std::vector<uint8_t> out_;
};

}  // namespace

std::vector<uint8_t> decompress2007(const uint8_t* src, size_t size, size_t maxOutput) {
    return Lz2007(src, size, maxOutput).run();
}

}  // namespace dwg
