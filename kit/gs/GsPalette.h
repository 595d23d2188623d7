// The standard 256-colour palettes by colour index, chosen by background.
#pragma once
#include "kit/gs/GsTypes.h"

// Dark background: index 7 is white. Light background: index 7 is black.
const ODCOLORREF* odcmAcadDarkPalette();
const ODCOLORREF* odcmAcadLightPalette();
// Entry 0 white, every other entry black.
const ODCOLORREF* odcmMonochromePalette();
// Light when any of red, green or blue is 0x80 or more.
bool odcmIsLightBackground(ODCOLORREF background);
const ODCOLORREF* odcmAcadPalette(ODCOLORREF background);
// The fixed colour of an index 0-255 (the dark palette's entry); out of range gives index 7's.
ODCOLORREF odcmColorOfIndex(int index);
