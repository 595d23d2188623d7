// Little-endian byte writing and the 2004 masking sequence, shared by the writers of DWG files in the benchmark
// and the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dwgbytes {

// The largest data page of a 2004-layout section.
constexpr size_t kMaxPage = 0x7400;

inline void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}
inline void put64(std::vector<uint8_t>& v, size_t at, uint64_t x) {
  put32(v, at, static_cast<uint32_t>(x));
  put32(v, at + 4, static_cast<uint32_t>(x >> 32));
}
inline void append32(std::vector<uint8_t>& v, uint32_t x) {
  v.resize(v.size() + 4);
  put32(v, v.size() - 4, x);
}
inline void append64(std::vector<uint8_t>& v, uint64_t x) {
  v.resize(v.size() + 8);
  put64(v, v.size() - 8, x);
}

// The sequence that masks the 2004 file header and fills the gaps between pages.
inline const std::vector<uint8_t>& magic() {
  static const std::vector<uint8_t> m = [] {
    std::vector<uint8_t> v(0x100);
    uint32_t seed = 1;
    for (auto& b : v) {
      seed = seed * 0x343FD + 0x269EC3;
      b = static_cast<uint8_t>(seed >> 16);
    }
    return v;
  }();
  return m;
}

}  // namespace dwgbytes
