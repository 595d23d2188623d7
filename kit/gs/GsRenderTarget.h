// The back end of a device: draws device-space primitives (pixels, y running down).
#pragma once
#include "kit/GePoint2d.h"
#include "kit/gs/GsTypes.h"
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct OdGsDrawStyle {
  ODCOLORREF color = 0;
  int widthPx = 1;
  bool highlighted = false;  // drawn dashed so that a selection shows
};

// A text placed by an affine map: origin on the baseline, xDir one character advance unit (the height
// times the width factor), yDir the height of the capital letters, all in device pixels. TrueType
// faces are drawn with their em enlarged so that ascent less internal leading spans yDir.
struct OdGsDeviceText {
  std::wstring_view text;
  const OdString* typeface = nullptr;  // never null when drawn
  OdGePoint2d origin;
  OdGeVector2d xDir, yDir;
  double estimatedWidth = 0;  // pixels along xDir; alignment and wrapping were worked out with it
  bool filled = true;
  bool bold = false, italic = false;
};

// A raster image placed by a parallelogram in device pixels: origin is the outer corner of the image's
// upper-left pixel, u one pixel to the right and v one pixel down (rows top down), for an image of
// width by height pixels; an image whose source has another resolution is stretched onto the same
// parallelogram.
struct OdGsDeviceImage {
  const OdString* sourcePath = nullptr;        // the file found for the image; may be empty
  const std::vector<uint8_t>* data = nullptr;  // encoded bytes carried by the drawing itself, or null
  const OdString* format = nullptr;            // of data: "png", "jpeg", "bmp", "tiff", "g4" ...; may be null
  double width = 0, height = 0;
  OdGePoint2d origin;
  OdGeVector2d u, v;
  // Device polygon that limits the image (inside, or outside when inverted); none: the whole image.
  const OdGePoint2d* clip = nullptr;
  size_t numClip = 0;
  bool clipInverted = false;
  int brightness = 50, contrast = 50, fade = 0;  // 0..100 each
  // Bitonal (black and white) images draw their black pixels in the entity's colour and their white
  // ones in the background colour, or not at all when transparent.
  bool transparent = false;
  ODCOLORREF foreground = 0, background = 0xFFFFFF;
  // A black-and-white palette: colour images are drawn in their shades of grey.
  bool grey = false;
};

class OdGsRenderTarget {
public:
  virtual ~OdGsRenderTarget() = default;
  virtual void beginFrame(long width, long height, ODCOLORREF background) = 0;
  // Drawing is clipped to the rectangle until the next call (left <= right, top <= bottom).
  virtual void setClip(double left, double top, double right, double bottom) = 0;
  virtual void polyline(const OdGsDrawStyle& s, const OdGePoint2d* points, size_t n, bool closed) = 0;
  // Loops filled together by the even-odd rule.
  virtual void polygon(const OdGsDrawStyle& s, const OdGePoint2d* points, const uint32_t* loopSizes, size_t numLoops) = 0;
  virtual void text(const OdGsDrawStyle& s, const OdGsDeviceText& t) = 0;
  // Draws a raster image; false when its source cannot be found or decoded (the caller then draws its frame).
  virtual bool image(const OdGsDrawStyle& s, const OdGsDeviceImage& img) { (void)s; (void)img; return false; }
  // Limits drawing further to the even-odd interior of the loops, until the next setClip.
  virtual void setClipPolygon(const OdGePoint2d* points, const uint32_t* loopSizes, size_t numLoops) {
    (void)points; (void)loopSizes; (void)numLoops;
  }
  virtual void endFrame() = 0;
};
