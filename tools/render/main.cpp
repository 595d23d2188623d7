// render FILE OUT.png|OUT.ppm [--layout NAME] [--size WxH] [--background INDEX] [--bw] [--bench N]
// Draws a drawing zoomed to its extents and writes the picture: natively through the portable raster device, on
// Windows through the GDI device into a memory bitmap (no display needed). It opens drawings as the control does
// (recovery when the strict read fails) and starts with the control's background (black, index 0).
#include "kit/HostAppServices.h"
#include "tools/bench/BenchSupport.h"
#include "kit/dwf/DwfImporter.h"
#include "kit/gs/GiShxFont.h"
#include "kit/dwg/DwgReader.h"
#include "kit/gs/AbstractViewPE.h"
#include "kit/gs/DbGsManager.h"
#include "kit/gs/GsPalette.h"
#include "kit/gs/GsModule.h"
#include "kit/gs/GsRasterDevice.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include "kit/gdi/GsGdiDevice.h"

namespace {
// A 32-bit top-down memory bitmap that the GDI device draws into (the device's own back buffer has the
// same format, so that showing a frame is a plain copy).
class MemoryBitmap {
public:
  MemoryBitmap(long w, long h) : m_w(w), m_h(h) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    m_dc = CreateCompatibleDC(nullptr);
    m_bitmap = CreateDIBSection(m_dc, &bi, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    if (m_bitmap) m_old = SelectObject(m_dc, m_bitmap);
  }
  ~MemoryBitmap() {
    if (m_old) SelectObject(m_dc, m_old);
    if (m_bitmap) DeleteObject(m_bitmap);
    if (m_dc) DeleteDC(m_dc);
  }
  MemoryBitmap(const MemoryBitmap&) = delete;
  MemoryBitmap& operator=(const MemoryBitmap&) = delete;
  bool ok() const { return m_bitmap != nullptr; }
  HDC dc() const { return m_dc; }
  std::vector<uint8_t> rgb() const {
    GdiFlush();
    std::vector<uint8_t> out(size_t(m_w) * size_t(m_h) * 3);
    const long stride = m_w * 4;
    const uint8_t* bits = static_cast<const uint8_t*>(m_bits);
    for (long y = 0; y < m_h; ++y)
      for (long x = 0; x < m_w; ++x) {
        const uint8_t* p = bits + y * stride + x * 4;
        uint8_t* q = &out[(size_t(y) * size_t(m_w) + size_t(x)) * 3];
        q[0] = p[2];
        q[1] = p[1];
        q[2] = p[0];
      }
    return out;
  }

private:
  long m_w, m_h;
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
  void* m_bits = nullptr;
};
}  // namespace
#endif

namespace {
int usage() {
  std::fprintf(stderr, "usage: render FILE OUT.png|OUT.ppm [--layout NAME] [--size WxH] [--background INDEX] [--bw] [--bench N]\n");
  return 2;
}
}  // namespace

namespace {
int run(int argc, char** argv) {
  odRegisterDwgReader();
  odRegisterDwfImportModule();
  if (argc < 3) return usage();
  std::string in = argv[1], out = argv[2], layout;
  long w = 1024, h = 768;
  int background = 0, bench = 0;
  bool bw = false;
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--layout" && i + 1 < argc) layout = argv[++i];
    else if (a == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%ldx%ld", &w, &h) != 2 || w <= 0 || h <= 0 || w > 16384 || h > 16384) return usage();
    } else if (a == "--background" && i + 1 < argc) {
      background = std::atoi(argv[++i]);
      if (background < 0 || background > 255) return usage();
    } else if (a == "--bw") bw = true;
    else if (a == "--bench" && i + 1 < argc) bench = std::max(0, std::atoi(argv[++i]));
    else return usage();
  }
  const auto tOpen = std::chrono::steady_clock::now();
  OdDbHostAppServices services;
  OdGiShxFontCache::setHostServices(&services);
  OdDbDatabasePtr db;
  try {
    db = services.readFile(OdString::fromUtf8(in));
  } catch (const OdError& e) {
    try {
      OdDbAuditInfo audit;
      db = services.recoverFile(services.systemServices()->createFile(OdString::fromUtf8(in)), &audit);
      std::fprintf(stderr, "render: %s recovered: %s (%d problems)\n", in.c_str(), e.what(), audit.numErrors());
    } catch (const std::exception&) {
      std::fprintf(stderr, "render: cannot read %s: %s\n", in.c_str(), e.what());
      return 1;
    }
  }
  if (!db) {
    std::fprintf(stderr, "render: cannot read %s\n", in.c_str());
    return 1;
  }
  const auto tRead = std::chrono::steady_clock::now();
  try {
    if (!layout.empty()) db->setCurrentLayout(OdString::fromUtf8(layout));
  } catch (const OdError& e) {
    std::fprintf(stderr, "render: %s\n", e.what());
    return 1;
  }
  ODCOLORREF bg = bw ? ODRGB(255, 255, 255) : odcmColorOfIndex(background);
  auto ctx = OdGiContextForDbDatabase::createObject();
  ctx->setDatabase(db.get());
  ctx->enableGsModel(true);
  ctx->setPaletteBackground(bg);
#ifdef _WIN32
  MemoryBitmap bitmap(w, h);
  if (!bitmap.ok()) {
    std::fprintf(stderr, "render: no memory bitmap of %ldx%ld\n", w, h);
    return 1;
  }
  odgsRegisterWinGdiModule();
  OdGsModulePtr module = odgsLoadModule(OdString(L"WinGDI.txv"));
  OdGsDevicePtr device = module ? module->createDevice() : OdGsDevicePtr();
  if (!device) {
    std::fprintf(stderr, "render: the GDI device is missing\n");
    return 1;
  }
  device->properties().putAt(L"WindowHDC", OdGsVariant(static_cast<long long>(reinterpret_cast<intptr_t>(bitmap.dc()))));
#else
  auto device = odMake<OdGsRasterDevice>();
#endif
  OdGsDevicePtr layoutDevice = OdDbGsManager::setupActiveLayoutViews(device.get(), ctx.get());
  if (!layoutDevice || device->numViews() == 0) {
    std::fprintf(stderr, "render: the drawing has no layout to show\n");
    return 1;
  }
  device->setBackgroundColor(bg);
  device->setLogicalPalette(bw ? odcmMonochromePalette() : odcmAcadPalette(bg), 256);
  device->onSize(OdGsDCRect(OdGsDCPoint(0, h), OdGsDCPoint(w, 0)));
  OdAbstractViewPEPtr(device->viewAt(0))->zoomExtents(device->viewAt(0), nullptr, 1.02);
  auto t0 = std::chrono::steady_clock::now();
  device->update();
  auto t1 = std::chrono::steady_clock::now();
  if (ctx->displayList(device->viewAt(0)->block()).truncated)
    std::fprintf(stderr, "render: %s is too large to draw whole: the part that fits the limits is drawn\n", in.c_str());
  if (bench > 0) {
    // frames of zooming, panning and rolling in turn, each undone by the next of its kind
    unsigned vectorized = ctx->vectorizeCount();
    double slowest = 0;
    for (int i = 0; i < bench; ++i) {
      benchsupport::moveForFrame(device->viewAt(0), i);
      auto f0 = std::chrono::steady_clock::now();
      device->update();
      slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - f0).count());
    }
    auto t2 = std::chrono::steady_clock::now();
    const auto& list = ctx->displayList(device->viewAt(0)->block());
    std::printf("entities %zu primitives %zu points %zu first frame %.1f ms, next frames %.2f ms each (slowest %.1f ms), %u blocks vectorised during them\n",
                list.entities.size(), list.primitives.size(), list.points.size(), std::chrono::duration<double, std::milli>(t1 - t0).count(),
                std::chrono::duration<double, std::milli>(t2 - t1).count() / bench, slowest, ctx->vectorizeCount() - vectorized);
    std::printf("open to first picture %.3f s (read %.3f s, views and extents %.3f s, vectorise and draw %.3f s), peak memory %.1f MB\n",
                std::chrono::duration<double>(t1 - tOpen).count(), std::chrono::duration<double>(tRead - tOpen).count(),
                std::chrono::duration<double>(t0 - tRead).count(), std::chrono::duration<double>(t1 - t0).count(),
                benchsupport::peakMegabytes());
  }
#ifdef _WIN32
  if (!odgsWritePng(out, w, h, bitmap.rgb())) {
#else
  if (!device->save(out)) {
#endif
    std::fprintf(stderr, "render: cannot write %s\n", out.c_str());
    return 1;
  }
  // The drawing, its display lists and the device go with the process, not one object at a time.
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever runs out of memory past the kit's own checks ends the tool with a message, not an abort.
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("render: out of memory\n", stderr);
    return 1;
  }
}
