/*
 * Computes three checksums over a byte range: a table-driven 16-bit CRC, a 32-bit CRC and a pair
 * of running sums. Each call starts from a seed and returns a value that can seed the next call,
 * so data may be checked in pieces. The CRC tables are filled during static initialisation and
 * only read afterwards, so calls on several threads can share them.
 */
#include "kit/dwg/Crc.h"

#include <algorithm>
#include <array>

namespace dwg {
namespace {

std::array<uint16_t, 256> makeCrc16Table() {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned c = i;
        // Works through the byte bit by bit, lowest first; a set bit that is shifted out folds the
        // polynomial in. Entry 1 comes out as 0xC0C1.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
        t[i] = static_cast<uint16_t>(c);
    }
    return t;
}

std::array<uint32_t, 256> makeCrc32Table() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[i] = c;
    }
    return t;
}

// Sixteen tables for sixteen bytes a step: slice k gives the CRC of a byte followed by k zero bytes.
std::array<std::array<uint16_t, 256>, 16> makeCrc16Slices() {
    std::array<std::array<uint16_t, 256>, 16> t{};
    t[0] = makeCrc16Table();
    for (size_t k = 1; k < 16; ++k)
        for (unsigned i = 0; i < 256; ++i)
            t[k][i] = static_cast<uint16_t>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    return t;
}

const std::array<std::array<uint16_t, 256>, 16> kCrc16Slices = makeCrc16Slices();
const std::array<uint16_t, 256>& kCrc16 = kCrc16Slices[0];
const std::array<uint32_t, 256> kCrc32 = makeCrc32Table();

}  // namespace

uint16_t crc16(const uint8_t* data, size_t size, uint16_t seed) {
    uint16_t crc = seed;
    const auto& t = kCrc16Slices;
    size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        const uint8_t* p = data + i;
        // The running CRC touches just the first two bytes of a step, as it is 16 bits wide; the
        // other bytes go into their tables unchanged.
        unsigned lo = (crc ^ p[0]) & 0xFF, hi = ((crc >> 8) ^ p[1]) & 0xFF;
        crc = static_cast<uint16_t>(t[15][lo] ^ t[14][hi] ^ t[13][p[2]] ^ t[12][p[3]] ^ t[11][p[4]] ^ t[10][p[5]] ^
                                    t[9][p[6]] ^ t[8][p[7]] ^ t[7][p[8]] ^ t[6][p[9]] ^ t[5][p[10]] ^ t[4][p[11]] ^
                                    t[3][p[12]] ^ t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]]);
    }
    // At most 15 bytes are left here, so one step of eight and one of four leave no more than
    // three for the bytewise loop.
    if (i + 8 <= size) {
        const uint8_t* p = data + i;
        unsigned lo = (crc ^ p[0]) & 0xFF, hi = ((crc >> 8) ^ p[1]) & 0xFF;
        crc = static_cast<uint16_t>(t[7][lo] ^ t[6][hi] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]] ^ t[2][p[5]] ^
                                    t[1][p[6]] ^ t[0][p[7]]);
        i += 8;
    }
    if (i + 4 <= size) {
        const uint8_t* p = data + i;
        unsigned lo = (crc ^ p[0]) & 0xFF, hi = ((crc >> 8) ^ p[1]) & 0xFF;
        crc = static_cast<uint16_t>(t[3][lo] ^ t[2][hi] ^ t[1][p[2]] ^ t[0][p[3]]);
        i += 4;
    }
    for (; i < size; ++i)
        crc = static_cast<uint16_t>((crc >> 8) ^ kCrc16[(crc ^ data[i]) & 0xFF]);
    return crc;
}

uint32_t crc32(const uint8_t* data, size_t size, uint32_t seed) {
    // Undoes the inversion of the return below, so passing an earlier result as seed carries on
    // where that call stopped.
    uint32_t inv = ~seed;
    for (size_t i = 0; i < size; ++i) inv = (inv >> 8) ^ kCrc32[(inv ^ data[i]) & 0xFF];
    return ~inv;
}

uint32_t pageChecksum(uint32_t seed, const uint8_t* data, size_t size) {
    uint32_t sum1 = seed & 0xFFFF;
    uint32_t sum2 = seed >> 16;
    while (size != 0) {
        // 0x15B0 (5552) bytes is as far as the sums may run without a modulo: with all bytes 255
        // and both seed halves 0xFFFF, sum2 reaches 4294773495, just under 2^32.
        size_t chunk = std::min<size_t>(0x15B0, size);
        size -= chunk;
        size_t i = 0;
        for (; i + 8 <= chunk; i += 8, data += 8) {   // unrolled: the loop's own cost was most of it
            sum1 += data[0]; sum2 += sum1;
            sum1 += data[1]; sum2 += sum1;
            sum1 += data[2]; sum2 += sum1;
            sum1 += data[3]; sum2 += sum1;
            sum1 += data[4]; sum2 += sum1;
            sum1 += data[5]; sum2 += sum1;
            sum1 += data[6]; sum2 += sum1;
            sum1 += data[7]; sum2 += sum1;
        }
        for (; i < chunk; ++i) {
            sum1 += *data++;
            sum2 += sum1;
        }
        sum1 %= 0xFFF1;
        sum2 %= 0xFFF1;
    }
    // Empty input skips the loop, so the seed comes back unchanged.
    return (sum2 << 16) | (sum1 & 0xFFFF);
}

}  // namespace dwg
