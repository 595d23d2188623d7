// A portable device that draws into a 24-bit pixel buffer: the back end of the render tool and of
// pixel checks on any platform. Texts are drawn as the outline of their box; raster images are shown
// when they are Windows bitmaps, else as their frame. Also the image drawing that devices share.
#pragma once
#include "kit/gs/GsDevice.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

// A decoded image: 0xAARRGGBB per pixel, rows top down.
struct OdGsDecodedImage {
  long width = 0, height = 0;
  std::vector<uint32_t> pixels;
  bool bitonal = false;  // every pixel opaque black or white (set by the image cache)
};

// Decodes an uncompressed Windows bitmap (1, 4, 8, 24 or 32 bits per pixel); false for anything else.
bool odgsDecodeBmp(const uint8_t* data, size_t size, OdGsDecodedImage& out);

// 32-bit pixels 0x00RRGGBB, rows top down (a top-down DIB section); (x0, y0) is the device position of
// the first pixel.
struct OdGsPixelBuffer {
  uint32_t* bits = nullptr;
  long width = 0, height = 0;
  long x0 = 0, y0 = 0;
};

// The device rectangle an image covers, within [left, right) x [top, bottom); false when empty.
bool odgsImageBounds(const OdGsDeviceImage& img, double left, double top, double right, double bottom, long& x0, long& y0,
                     long& x1, long& y1);
// Draws a decoded image onto the buffer: each pixel takes its nearest source pixel, limited by the
// image's clip polygon, adjusted by brightness, contrast and fade, blended by the source's alpha;
// bitonal images take the image's foreground and background colours.
void odgsCompositeImage(const OdGsDecodedImage& src, const OdGsDeviceImage& img, OdGsPixelBuffer& dst);

// Decoded images by source (a file path, or the address of bytes carried by the drawing), each
// decoded once; a source that cannot be decoded is remembered as such.
class OdGsImageCache {
public:
  using Decoder = bool (*)(const uint8_t* data, size_t size, OdGsDecodedImage& out);
  explicit OdGsImageCache(Decoder decoder) : m_decoder(decoder) {}
  // Null when the source is missing or cannot be decoded.
  std::shared_ptr<const OdGsDecodedImage> get(const OdGsDeviceImage& img);
  void clear() { m_images.clear(); }

private:
  Decoder m_decoder;
  std::map<std::string, std::shared_ptr<const OdGsDecodedImage>> m_images;
};

class OdGsRasterTarget : public OdGsRenderTarget {
public:
  void beginFrame(long width, long height, ODCOLORREF background) override;
  void setClip(double left, double top, double right, double bottom) override;
  void polyline(const OdGsDrawStyle& s, const OdGePoint2d* points, size_t n, bool closed) override;
  void polygon(const OdGsDrawStyle& s, const OdGePoint2d* points, const uint32_t* loopSizes, size_t numLoops) override;
  void text(const OdGsDrawStyle& s, const OdGsDeviceText& t) override;
  bool image(const OdGsDrawStyle& s, const OdGsDeviceImage& img) override;
  void setClipPolygon(const OdGePoint2d* points, const uint32_t* loopSizes, size_t numLoops) override;
  void endFrame() override {}

  long width() const { return m_w; }
  long height() const { return m_h; }
  // 0x00BBGGRR of a pixel; the background outside the buffer.
  ODCOLORREF pixel(long x, long y) const;
  const std::vector<uint8_t>& rgb() const { return m_rgb; }  // r, g, b per pixel, rows top down

private:
  void plot(long x, long y, ODCOLORREF c);
  void line(OdGePoint2d a, OdGePoint2d b, const OdGsDrawStyle& s, double& dashRun);
  long m_w = 0, m_h = 0;
  ODCOLORREF m_bg = 0;
  double m_cl = 0, m_ct = 0, m_cr = 0, m_cb = 0;
  // The pixels the clip box lets through: [m_px0, m_px1) x [m_py0, m_py1), within the buffer.
  long m_px0 = 0, m_py0 = 0, m_px1 = 0, m_py1 = 0;
  std::vector<uint8_t> m_rgb;
  std::vector<uint8_t> m_mask;  // per pixel, 0 outside the clip polygon; empty when there is none
  OdGsImageCache m_images{odgsDecodeBmp};
};

class OdGsRasterDevice : public OdGsDevice {
public:
  const char* isA() const override { return "OdGsRasterDevice"; }
  void update(OdGsDCRect* updatedRect = nullptr) override;
  const OdGsRasterTarget& target() const { return m_target; }
  // Binary PPM (P6) or PNG (by the extension); false when the file cannot be written.
  bool save(const std::string& path) const;

protected:
  OdGsRenderTarget* beginUpdate() override { return width() > 0 && height() > 0 ? &m_target : nullptr; }

private:
  OdGsRasterTarget m_target;
};

// Writes rows of r, g, b bytes as a PNG (stored, uncompressed deflate blocks); false on failure.
bool odgsWritePng(const std::string& path, long width, long height, const std::vector<uint8_t>& rgb);
