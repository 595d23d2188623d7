/*
 * Checks an image's size, format and data length first, then writes a 54-byte BMP header and
 * converts each pixel to four bytes. Whatever fails the checks gives an empty result.
 */
#include "kit/dwf/W2dImageEncode.h"

namespace {

void put16(std::vector<uint8_t>& b, uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
void put32(std::vector<uint8_t>& b, uint32_t v) { put16(b, v & 0xFFFF); put16(b, v >> 16); }

}  // namespace

std::vector<uint8_t> odW2dPixelsToBmp(const W2dOp& op, const std::vector<uint32_t>& globalMap) {
  const uint64_t w = op.columns, h = op.rows;
  // The limit of 64 Mi pixels keeps the pixel bytes at or below 2^28, so the 32-bit header fields
  // below cannot overflow.
  if (w == 0 || h == 0 || w * h > (64u << 20)) return {};
  uint64_t need = 0;
  switch (op.imageFormat) {
    // Bitonal rows start on a whole byte: 10 columns take 2 bytes, so 3 rows need 6.
    case W2dOp::kBitonal: need = (w + 7) / 8 * h; break;
    case W2dOp::kIndexed: case W2dOp::kMapped: need = w * h; break;
    case W2dOp::kRGB: need = w * h * 3; break;
    case W2dOp::kRGBA: need = w * h * 4; break;
    default: return {};
  }
  if (op.data.size() < need) return {};
  const std::vector<uint32_t>& map = op.imageFormat == W2dOp::kIndexed ? globalMap : op.colors;
  // A pixel value without an entry in the map becomes opaque black.
  auto mapped = [&](size_t i) -> uint32_t { return i < map.size() ? map[i] : 0xFF000000u; };

  std::vector<uint8_t> b;
  const uint32_t pixelBytes = uint32_t(w * h * 4);
  b.reserve(54 + pixelBytes);
  b.push_back('B');
  b.push_back('M');
  put32(b, 54 + pixelBytes);
  put32(b, 0);
  put32(b, 54);
  put32(b, 40);
  put32(b, uint32_t(w));
  put32(b, uint32_t(-int32_t(h)));  // negative height: rows top-down, as the stream gives them
  put16(b, 1);
  put16(b, 32);
  put32(b, 0);
  put32(b, pixelBytes);
  put32(b, 2835);
  put32(b, 2835);
  put32(b, 0);
  put32(b, 0);
  const uint8_t* d = op.data.data();
  for (uint64_t y = 0; y < h; ++y) {
    for (uint64_t x = 0; x < w; ++x) {
      uint32_t argb = 0;
      switch (op.imageFormat) {
        case W2dOp::kBitonal: {
          // The leftmost pixel is the highest bit: x = 9 reads bit 6 of the row's second byte.
          uint8_t byte = d[y * ((w + 7) / 8) + x / 8];
          argb = mapped((byte >> (7 - x % 8)) & 1);
          break;
        }
        case W2dOp::kIndexed: case W2dOp::kMapped: argb = mapped(d[y * w + x]); break;
        case W2dOp::kRGB: {
          const uint8_t* p = d + (y * w + x) * 3;
          argb = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
          break;
        }
        default: {
          const uint8_t* p = d + (y * w + x) * 4;
          argb = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
          break;
        }
      }
      // BMP stores blue first. Four-byte pixels also keep each row a multiple of four bytes, so no
      // row padding is needed.
      b.push_back(uint8_t(argb));
      b.push_back(uint8_t(argb >> 8));
      b.push_back(uint8_t(argb >> 16));
      b.push_back(uint8_t(argb >> 24));
    }
  }
  return b;
}
