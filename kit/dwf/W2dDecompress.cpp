/*
 * Expands run/offset coded bytes into a growing buffer, checking input and output bounds before
 * each copy.
 */
#include "kit/dwf/W2dDecompress.h"
#include "kit/OdError.h"

size_t odW2dExpandRuns(const uint8_t* data, size_t size, size_t maxOutput, std::vector<uint8_t>& out) {
  size_t p = 0;
  auto byte = [&]() -> size_t {
    if (p >= size) throw OdError(eInvalidInput, "compressed W2D data ends early");
    return data[p++];
  };
  auto room = [&](size_t n) {
    if (out.size() + n > maxOutput) odThrowOutOfMemory("compressed W2D data expands past the limit");
  };
  for (;;) {
    size_t code = byte();
    if (code == 0) return p;
    size_t literal = code & 0x0F, copy = code >> 4;
    if (literal == 15) literal = 15 + byte();
    // p never exceeds size, so the subtraction cannot wrap.
    if (literal > size - p) throw OdError(eInvalidInput, "compressed W2D literal run ends early");
    room(literal);
    out.insert(out.end(), data + p, data + p + literal);
    p += literal;
    if (copy == 0) continue;
    // Code 0x32 gives two literals, then a copy of 3 + 3 = 6 bytes; nibble 15 takes its length
    // from a further byte.
    copy = copy == 15 ? 18 + byte() : copy + 3;
    size_t offset = byte();
    offset |= byte() << 8;
    if (offset >= out.size()) throw OdError(eInvalidInput, "compressed W2D offset before the start of the data");
    room(copy);
    // Offset 0 is the last byte written, so a copy of 6 from there repeats it six times.
    size_t from = out.size() - 1 - offset;
    for (size_t i = 0; i < copy; ++i) out.push_back(out[from + i]);  // the runs may overlap their own output
  }
}
