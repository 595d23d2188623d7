// Entity and layer colour: by layer, by block, an index 1-255, or a true colour.
#pragma once
#include <cstdint>

class OdCmColor {
public:
  enum Method : uint8_t { kByLayer, kByBlock, kByACI, kByColor, kForeground, kNone };
  static constexpr int16_t kACIbyBlock = 0;
  static constexpr int16_t kACIbyLayer = 256;

  OdCmColor() = default;
  static OdCmColor fromIndex(int index) { OdCmColor c; c.setColorIndex(index); return c; }
  // A colour stored as one 32-bit value with its method in the high byte, as multileaders, their styles
  // and DWG table colours store it: 0xC0 by layer, 0xC1 by block, 0xC2 RGB, 0xC3 an index in the low
  // byte, 0xC5 foreground, 0xC8 none; other values are taken as plain RGB.
  static OdCmColor fromEncoded(uint32_t value);

  Method colorMethod() const { return m_method; }
  bool isByLayer() const { return m_method == kByLayer; }
  bool isByBlock() const { return m_method == kByBlock; }
  bool isByACI() const { return m_method == kByACI; }
  bool isByColor() const { return m_method == kByColor; }
  // 0 by block, 256 by layer, 1-255 an index; for a true colour the nearest index given with it (or 7).
  int16_t colorIndex() const;
  void setColorIndex(int index);
  // 0x00RRGGBB
  uint32_t rgb() const { return m_rgb; }
  uint8_t red() const { return uint8_t(m_rgb >> 16); }
  uint8_t green() const { return uint8_t(m_rgb >> 8); }
  uint8_t blue() const { return uint8_t(m_rgb); }
  void setRGB(uint32_t rgb) { m_method = kByColor; m_rgb = rgb & 0xFFFFFF; }
  bool operator==(const OdCmColor& o) const { return m_method == o.m_method && m_index == o.m_index && m_rgb == o.m_rgb; }

private:
  Method m_method = kByLayer;
  int16_t m_index = kACIbyLayer;
  uint32_t m_rgb = 0;
};

inline int16_t OdCmColor::colorIndex() const {
  switch (m_method) {
    case kByLayer: return kACIbyLayer;
    case kByBlock: return kACIbyBlock;
    case kByColor: return m_index > 0 && m_index < 256 ? m_index : 7;
    case kForeground: return 7;
    default: return m_index;
  }
}

inline OdCmColor OdCmColor::fromEncoded(uint32_t value) {
  OdCmColor c;
  switch (value >> 24) {
    case 0xC0: break;
    case 0xC1: c.setColorIndex(kACIbyBlock); break;
    case 0xC3: c.setColorIndex((value & 0xFF) ? int(value & 0xFF) : 7); break;
    case 0xC5: c.m_method = kForeground; c.m_index = 7; break;
    case 0xC8: c.setColorIndex(257); break;
    default: c.setRGB(value & 0xFFFFFF); break;
  }
  return c;
}

inline void OdCmColor::setColorIndex(int index) {
  if (index == kACIbyLayer) { m_method = kByLayer; m_index = kACIbyLayer; }
  else if (index == kACIbyBlock) { m_method = kByBlock; m_index = 0; }
  else if (index == 257) { m_method = kNone; m_index = 257; }
  else {
    if (index < 0) index = -index;  // a negative index marks an off layer; the colour is its magnitude
    if (index > 255) index = 7;
    if (m_method == kByColor) { m_index = int16_t(index); return; }  // nearest index kept beside the true colour
    m_method = kByACI;
    m_index = int16_t(index);
  }
}
