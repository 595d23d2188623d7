/*
 * Builds the light and monochrome palettes once at start-up, beside the fixed index colours, and
 * hands out pointers to these shared tables, which callers do not own.
 */
#include "kit/gs/GsPalette.h"

#include "kit/CmPalette.h"

namespace {
const ODCOLORREF* const kDark = odcmIndexColors();

struct Palette {
  ODCOLORREF c[256];
};

Palette makeLight() {
  Palette p;
  for (int i = 0; i < 256; ++i) p.c[i] = kDark[i];
  p.c[0] = ODRGB(255, 255, 255);
  p.c[7] = ODRGB(0, 0, 0);  // index 7 draws black on paper-like backgrounds
  return p;
}

Palette makeMono() {
  Palette p;
  p.c[0] = ODRGB(255, 255, 255);
  for (int i = 1; i < 256; ++i) p.c[i] = 0;
  return p;
}

// makeLight reads kDark, so kDark has to be defined above: variables of one source file are
// initialised in the order of their definitions.
const Palette kLight = makeLight();
const Palette kMono = makeMono();
}  // namespace

const ODCOLORREF* odcmAcadDarkPalette() { return kDark; }
const ODCOLORREF* odcmAcadLightPalette() { return kLight.c; }
const ODCOLORREF* odcmMonochromePalette() { return kMono.c; }

bool odcmIsLightBackground(ODCOLORREF background) {
  return ODGETRED(background) >= 0x80 || ODGETGREEN(background) >= 0x80 || ODGETBLUE(background) >= 0x80;
}

const ODCOLORREF* odcmAcadPalette(ODCOLORREF background) {
  return odcmIsLightBackground(background) ? odcmAcadLightPalette() : odcmAcadDarkPalette();
}

ODCOLORREF odcmColorOfIndex(int index) {
  if (index < 0 || index > 255) return kDark[7];
  return kDark[index];
}
