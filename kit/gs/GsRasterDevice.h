// A portable device that draws into a 24-bit pixel buffer: the back end of the render tool and of
// pixel checks on any platform. Texts are drawn as the outline of their box.
#pragma once
#include "kit/gs/GsDevice.h"
#include <string>
#include <vector>

class OdGsRasterTarget : public OdGsRenderTarget {
public:
  void beginFrame(long width, long height, ODCOLORREF background) override;
  void setClip(double left, double top, double right, double bottom) override;
  void polyline(const OdGsDrawStyle& s, const OdGePoint2d* points, size_t n, bool closed) override;
  void polygon(const OdGsDrawStyle& s, const OdGePoint2d* points, const uint32_t* loopSizes, size_t numLoops) override;
  void text(const OdGsDrawStyle& s, const OdGsDeviceText& t) override;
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
  std::vector<uint8_t> m_rgb;
};

class OdGsRasterDevice : public OdGsDevice {
public:
  const char* isA() const override { return "OdGsRasterDevice"; }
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
