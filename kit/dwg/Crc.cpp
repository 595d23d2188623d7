#include "kit/dwg/Crc.h"

#include <algorithm>
#include <array>

namespace dwg {
namespace {

std::array<uint16_t, 256> makeCrc16Table() {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned c = i;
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

const std::array<uint16_t, 256> kCrc16 = makeCrc16Table();
const std::array<uint32_t, 256> kCrc32 = makeCrc32Table();

}  // namespace

uint16_t crc16(const uint8_t* data, size_t size, uint16_t seed) {
    uint16_t crc = seed;
    for (size_t i = 0; i < size; ++i)
        crc = static_cast<uint16_t>((crc >> 8) ^ kCrc16[(crc ^ data[i]) & 0xFF]);
    return crc;
}

uint32_t crc32(const uint8_t* data, size_t size, uint32_t seed) {
    uint32_t inv = ~seed;
    for (size_t i = 0; i < size; ++i) inv = (inv >> 8) ^ kCrc32[(inv ^ data[i]) & 0xFF];
    return ~inv;
}

uint32_t pageChecksum(uint32_t seed, const uint8_t* data, size_t size) {
    uint32_t sum1 = seed & 0xFFFF;
    uint32_t sum2 = seed >> 16;
    while (size != 0) {
        size_t chunk = std::min<size_t>(0x15B0, size);
        size -= chunk;
        for (size_t i = 0; i < chunk; ++i) {
            sum1 += *data++;
            sum2 += sum1;
        }
        sum1 %= 0xFFF1;
        sum2 %= 0xFFF1;
    }
    return (sum2 << 16) | (sum1 & 0xFFFF);
}

}  // namespace dwg
