// Decoding of raster images through the platform's imaging component (PNG, JPEG, BMP, TIFF, GIF ...).
#pragma once
#include "kit/gs/GsRasterDevice.h"

// Decodes the first frame of encoded image bytes into 32-bit pixels; false when the bytes are no image
// the platform can read (or the imaging component is missing, in which case plain bitmaps still decode).
bool odgsDecodeImageWic(const uint8_t* data, size_t size, OdGsDecodedImage& out);
