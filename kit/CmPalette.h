// The standard colours of the 256 colour indexes, shared by the display and the importers.
#pragma once
#include <cstdint>

// 256 entries, 0x00BBGGRR, as shown on a dark background; index 0 is the background, 7 white.
const uint32_t* odcmIndexColors();

// The index 1-255 whose standard colour lies nearest to a true colour (0x00RRGGBB), for writers
// that store a true colour without the index that goes with it.
int odcmNearestIndex(uint32_t rgb);
