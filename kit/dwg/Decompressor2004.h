#pragma once
// The LZ77-style decompressor of 2004+ pages (also used by 2010, 2013 and 2018).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dwg {

// Decompresses src, producing at most maxOutput bytes. Throws DwgError on a malformed stream, a
// back-reference before the start, or output beyond maxOutput.
std::vector<uint8_t> decompress2004(const uint8_t* src, size_t size, size_t maxOutput);

// The same into out[0, capacity); returns the number of bytes written.
size_t decompress2004Into(const uint8_t* src, size_t size, uint8_t* out, size_t capacity);

}  // namespace dwg
