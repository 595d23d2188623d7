#pragma once
// Reed-Solomon coded blocks of 2007 pages: the data bytes are taken out of the code words, and
// each code word can be checked (errors are detected, not corrected).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dwg {

// Extracts blockCount * k data bytes from blockCount code words of 255 bytes. Interleaved: byte j
// of block b sits at j * blockCount + b; otherwise the data blocks come first, one after another.
// Throws DwgError when the input is shorter than blockCount * 255 (interleaved) or blockCount * k.
std::vector<uint8_t> reedSolomonData(const uint8_t* src, size_t size, size_t blockCount, size_t k,
                                     bool interleaved);

// Field polynomials of the two codes: data pages (255, 251), system pages (255, 239).
constexpr unsigned kRsDataPoly = 0x11D;
constexpr unsigned kRsSystemPoly = 0x169;

// Counts the interleaved code words whose syndromes are not all zero. A word holds its k data
// bytes first and its 255 - k parity bytes after them; the parity bytes are the low-order
// coefficients and the generator's roots are alpha^1 .. alpha^(255 - k). Nothing is checked when
// src is shorter than blockCount code words.
size_t reedSolomonBadWords(const uint8_t* src, size_t size, size_t blockCount, size_t k, unsigned poly);

// Both at once for interleaved data-code words (255, 251): the data bytes, taken out while each word is
// checked, in one pass over the page; badWords is set as reedSolomonBadWords counts. Throws DwgError when
// src is shorter than blockCount code words.
std::vector<uint8_t> reedSolomonDataChecked(const uint8_t* src, size_t size, size_t blockCount, size_t& badWords);

}  // namespace dwg
