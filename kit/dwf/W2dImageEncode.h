// Pixel arrays of W2D images (bitonal, indexed, mapped, RGB, RGBA) as BMP files, so that the image entity
// carries bytes a display can decode like any other embedded image.
#pragma once
#include "kit/dwf/W2dTokenizer.h"
#include <cstdint>
#include <vector>

// The image of op as a top-down 32-bit BMP file; empty when the format is not a pixel array or the data is
// too short for its size. globalMap is the stream's colour map (for indexed images).
std::vector<uint8_t> odW2dPixelsToBmp(const W2dOp& op, const std::vector<uint32_t>& globalMap);
