#pragma once
// The back-reference copy the page decompressors share.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace dwg {

// Copies count bytes that lie distance bytes behind d to d. Whole sixteen- or eight-byte blocks while the source
// lies that far back or more and room (bytes writable from d) holds the last block's excess; nearer copies repeat
// themselves byte by byte, in order. The caller has checked distance and count against the buffer.
inline void lzBackCopy(uint8_t* d, size_t distance, size_t count, size_t room) {
    const uint8_t* from = d - distance;
    if (distance >= 16 && room >= count + 16) {
        for (size_t i = 0; i < count; i += 16) std::memcpy(d + i, from + i, 16);
    } else if (distance >= 8 && room >= count + 8) {
        for (size_t i = 0; i < count; i += 8) std::memcpy(d + i, from + i, 8);
    } else {
        for (size_t i = 0; i < count; ++i) d[i] = from[i];
    }
}

}  // namespace dwg
