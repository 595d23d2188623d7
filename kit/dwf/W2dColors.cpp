/*
 * Builds the fallback colour map once, on first use, and compares a stream's map with the standard
 * index palette entry by entry, within a small tolerance.
 */
#include "kit/dwf/W2dColors.h"

#include "kit/CmPalette.h"
#include <cstdlib>

namespace {

// The standard colour of an index as 0x00RRGGBB.
uint32_t indexRgb(int index) {
  // The palette keeps red in the low byte, so the outer bytes change places: 0x000000FF becomes
  // 0xFF0000.
  uint32_t c = odcmIndexColors()[index];
  return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

std::vector<uint32_t> makeDefaultMap() {
  std::vector<uint32_t> m(256);
  const uint32_t first[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                              0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
  for (int i = 0; i < 10; ++i) m[size_t(i)] = first[i];
  for (int i = 0; i < 216; ++i) {  // a 6x6x6 cube, blue fastest
    // Entry 53 has i = 43, where all three digits are 1, which gives 0x333333.
    uint32_t r = uint32_t(i / 36) * 51, g = uint32_t(i / 6 % 6) * 51, b = uint32_t(i % 6) * 51;
    m[size_t(10 + i)] = r << 16 | g << 8 | b;
  }
  for (int i = 0; i < 20; ++i) {  // grey ramp
    uint32_t v = uint32_t(i * 255 / 19);
    m[size_t(226 + i)] = v << 16 | v << 8 | v;
  }
  const uint32_t last[10] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                             0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (int i = 0; i < 10; ++i) m[size_t(246 + i)] = last[i];
  // The values above carry no alpha; this makes all 256 entries opaque.
  for (auto& c : m) c |= 0xFF000000u;
  return m;
}

// Compares the three colour bytes one at a time and ignores alpha.
bool near(uint32_t a, uint32_t b, int tol) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(int((a >> s) & 255) - int((b >> s) & 255)) > tol) return false;
  return true;
}

}  // namespace

const std::vector<uint32_t>& odW2dDefaultColorMap() {
  static const std::vector<uint32_t> m = makeDefaultMap();
  return m;
}

uint32_t odW2dIndexColor(int index) { return indexRgb(index >= 0 && index < 256 ? index : 7); }

bool odW2dIsIndexColorMap(const std::vector<uint32_t>& map) {
  if (map.size() < 250) return false;
  for (int i = 1; i <= 7; ++i)
    if (!near(map[size_t(i)], indexRgb(i), 3)) return false;
  // Writers differ a little in the shades; most of the hue ramp must agree.
  int same = 0;
  for (int i = 10; i < 250; ++i) same += near(map[size_t(i)], indexRgb(i), 3);
  // Of the 240 entries compared, up to 12 may differ.
  return same >= 228;
}
