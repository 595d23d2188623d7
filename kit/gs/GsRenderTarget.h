// The back end of a device: draws device-space primitives (pixels, y running down).
#pragma once
#include "kit/GePoint2d.h"
#include "kit/gs/GsTypes.h"
#include <cstddef>
#include <cstdint>

struct OdGsDrawStyle {
  ODCOLORREF color = 0;
  int widthPx = 1;
  bool highlighted = false;  // drawn dashed so that a selection shows
};

// A text placed by an affine map from its em square: origin on the baseline, xDir one character
// advance unit (the height times the width factor), yDir the height, all in device pixels.
struct OdGsDeviceText {
  const OdString* text = nullptr;      // never null when drawn
  const OdString* typeface = nullptr;  // never null when drawn
  OdGePoint2d origin;
  OdGeVector2d xDir, yDir;
  double estimatedWidth = 0;  // pixels along xDir
  bool filled = true;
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
  virtual void endFrame() = 0;
};
