#pragma once
// Checksums of the DWG format.
#include <cstddef>
#include <cstdint>

namespace dwg {

// The 16-bit table CRC that the format calls "CRC8"; objects and R13-R15 sections seed it with 0xC0C1.
uint16_t crc16(const uint8_t* data, size_t size, uint16_t seed);

// The standard reflected CRC-32 (as used for the 2004+ file header), seeded through ~seed.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t seed);

// Adler-like checksum of 2004+ page headers and page data.
uint32_t pageChecksum(uint32_t seed, const uint8_t* data, size_t size);

}  // namespace dwg
