#pragma once
// The LZ77 variant of 2007 pages, with its shuffled literal runs.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dwg {

// Decompresses src into at most maxOutput bytes. Throws DwgError on malformed input.
std::vector<uint8_t> decompress2007(const uint8_t* src, size_t size, size_t maxOutput);

// The same into out[0, capacity); returns the number of bytes written.
size_t decompress2007Into(const uint8_t* src, size_t size, uint8_t* out, size_t capacity);

}  // namespace dwg
