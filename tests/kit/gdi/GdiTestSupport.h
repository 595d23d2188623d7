// Helpers of the GDI device tests: a memory device context and a drawing set up on the GDI device.
#pragma once
#include "kit/HostAppServices.h"
#include "kit/db/Db.h"
#include "kit/gdi/GsGdiDevice.h"
#include "kit/gs/AbstractViewPE.h"
#include "kit/gs/DbGsManager.h"
#include "kit/gs/GsModule.h"
#include "kit/gs/GsPalette.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>

namespace gditest {

// Owns a device context with a 32-bit bitmap selected into it, so drawing lands in memory that
// bits can read directly. A row has no padding at this depth.
struct MemoryDc {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
  int w, h;
  MemoryDc(int width, int height) : w(width), h(height) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory, so y counts down from the top as in
    // device coordinates.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    dc = CreateCompatibleDC(nullptr);
    void* p = nullptr;
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    old = SelectObject(dc, bmp);
  }
  // The old bitmap goes back in first, because a bitmap cannot be deleted while it is selected
  // into a context.
  ~MemoryDc() { SelectObject(dc, old); DeleteObject(bmp); DeleteDC(dc); }
  // as 0x00BBGGRR
  ODCOLORREF at(int x, int y) const {
    // GDI may hold drawing calls back in a batch; without the flush the pixel could be stale.
    GdiFlush();
    uint32_t v = bits[y * w + x];  // 0x00RRGGBB in a DIB
    // Swaps red and blue: 0x00FF8000 in the bitmap comes back as 0x000080FF.
    return ODRGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
};

struct Screen {
  OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
  OdGsDevicePtr device;
  MemoryDc mem;
  // The steps build on each other: the module is registered before it is loaded, the context has
  // its database before the views are set up, and the size is known before the zoom. The picture
  // is drawn once, at the end.
  Screen(OdDbDatabasePtr db, int w, int h, ODCOLORREF bg, bool mono = false, bool doubleBuffer = true) : mem(w, h) {
    odgsRegisterWinGdiModule();
    OdGsModulePtr module = odgsLoadModule(L"WinGDI.txv");
    EXPECT_TRUE(module);
    OdGsDevicePtr gdi = module->createDevice();
    EXPECT_TRUE(gdi->properties().has(L"DoubleBufferEnabled"));
    gdi->properties().putAt(L"WindowHDC", OdGsVariant(static_cast<long long>(reinterpret_cast<intptr_t>(mem.dc))));
    gdi->properties().putAt(L"DoubleBufferEnabled", OdGsVariant(doubleBuffer));
    ctx->setDatabase(db.get());
    ctx->enableGsModel(true);
    device = OdDbGsManager::setupActiveLayoutViews(gdi.get(), ctx.get());
    ctx->setPaletteBackground(bg);
    device->setBackgroundColor(mono ? ODRGB(255, 255, 255) : bg);
    device->setLogicalPalette(mono ? odcmMonochromePalette() : odcmAcadPalette(bg), 256);
    // Lower left, then upper right; y grows downwards, so the bottom is h.
    device->onSize(OdGsDCRect(OdGsDCPoint(0, h), OdGsDCPoint(w, 0)));
    OdAbstractViewPEPtr(device->viewAt(0))->zoomExtents(device->viewAt(0), nullptr, 1.02);
    device->update();
  }
  OdGePoint3d px(double x, double y) const { return device->viewAt(0)->worldToDeviceMatrix() * OdGePoint3d(x, y, 0); }
  // The point is cut to whole pixels and must lie within the picture, as the read is not bounded.
  ODCOLORREF at(double x, double y) const { OdGePoint3d p = px(x, y); return mem.at(int(p.x), int(p.y)); }
  // Pixels of one colour in the device rectangle [x0, x1] x [y0, y1] (the whole picture by default).
  long count(ODCOLORREF c, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const {
    if (x1 < 0) x1 = mem.w - 1;
    if (y1 < 0) y1 = mem.h - 1;
    long n = 0;
    // Both edges count, and the rectangle is clipped to the bitmap, so one that reaches outside is
    // still counted correctly.
    for (int y = std::max(0, y0); y <= std::min(mem.h - 1, y1); ++y)
      for (int x = std::max(0, x0); x <= std::min(mem.w - 1, x1); ++x) n += mem.at(x, y) == c;
    return n;
  }
};

}  // namespace gditest
