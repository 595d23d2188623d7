// Expansion of the compressed sub-streams of W2D data: the format's own run/offset coding (extended binary
// opcode 0x0010) and zlib (0x0011). Output is bounded by the caller's limit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes the run/offset coded bytes up to their terminating zero code and appends them to out. Returns the
// number of input bytes used. Throws OdError(eInvalidInput) for a truncated stream or an offset before the
// start of the output, OdError(eOutOfMemory) when out would pass maxOutput bytes.
size_t odW2dExpandRuns(const uint8_t* data, size_t size, size_t maxOutput, std::vector<uint8_t>& out);
