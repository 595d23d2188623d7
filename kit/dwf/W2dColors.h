// Colour tables of the W2D reader: the stream's default colour map, and the standard colour index
// palette used to tell whether a stream's colour map is the one of the drawing's colour indexes.
#pragma once
#include <cstdint>
#include <vector>

// The colour map in force before a stream sets its own: 256 entries, 0xAARRGGBB.
const std::vector<uint32_t>& odW2dDefaultColorMap();

// The standard colour of a colour index 0-255 (0x00RRGGBB); index 7 is white.
uint32_t odW2dIndexColor(int index);

// True when the map gives (nearly) the standard colour of each index, so that an index into it can be kept
// as the entity's colour index.
bool odW2dIsIndexColorMap(const std::vector<uint32_t>& map);
