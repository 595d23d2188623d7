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

// A 32-bit bitmap selected into a memory context, whose pixels the tests read directly through
// bits. The bitmap owns that memory, so bits is valid as long as this object lives.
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
    // A negative height makes the rows run from the top down, so row 0 of bits is the top row, as
    // in device coordinates. Rows of 32-bit pixels need no padding, hence the plain index y * w +
    // x.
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
  // The former bitmap is selected back first, because GDI does not delete a bitmap that is still
  // selected into a context.
  ~MemoryDc() { SelectObject(dc, old); DeleteObject(bmp); DeleteDC(dc); }
  // as 0x00BBGGRR
  ODCOLORREF at(int x, int y) const {
    // GDI may batch drawing calls; without the flush the memory could still lack the latest ones.
    // The coordinates are not checked, so callers keep them inside the bitmap.
    GdiFlush();
    uint32_t v = bits[y * w + x];  // 0x00RRGGBB in a DIB
    // Red and blue change places: 0x00112233 in the bitmap becomes 0x00332211.
    return ODRGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
};

// Draws the active layout once, in the constructor, and then answers questions about the picture
// by world point or by pixel.
struct Screen {
  OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
  OdGsDevicePtr device;
  MemoryDc mem;
  Screen(OdDbDatabasePtr db, int w, int h, ODCOLORREF bg, bool mono = false, bool doubleBuffer = true) : mem(w, h) {
    odgsRegisterWinGdiModule();
    OdGsModulePtr module = odgsLoadModule(L"WinGDI.txv");
    EXPECT_TRUE(module);
    OdGsDevicePtr gdi = module->createDevice();
    EXPECT_TRUE(gdi->properties().has(L"DoubleBufferEnabled"));
    // The property carries the window handle as an integer; the context must be set before the
    // update draws into it.
    gdi->properties().putAt(L"WindowHDC", OdGsVariant(static_cast<long long>(reinterpret_cast<intptr_t>(mem.dc))));
    gdi->properties().putAt(L"DoubleBufferEnabled", OdGsVariant(doubleBuffer));
    ctx->setDatabase(db.get());
    ctx->enableGsModel(true);
    device = OdDbGsManager::setupActiveLayoutViews(gdi.get(), ctx.get());
    ctx->setPaletteBackground(bg);
    device->setBackgroundColor(mono ? ODRGB(255, 255, 255) : bg);
    device->setLogicalPalette(mono ? odcmMonochromePalette() : odcmAcadPalette(bg), 256);
    // The lower left corner is given as (0, h) and the upper right as (w, 0), since device y grows
    // downwards.
    device->onSize(OdGsDCRect(OdGsDCPoint(0, h), OdGsDCPoint(w, 0)));
    OdAbstractViewPEPtr(device->viewAt(0))->zoomExtents(device->viewAt(0), nullptr, 1.02);
    device->update();
  }
  OdGePoint3d px(double x, double y) const { return device->viewAt(0)->worldToDeviceMatrix() * OdGePoint3d(x, y, 0); }
  // The device point is cut to whole pixels, so (10.9, 20.2) reads pixel (10, 20). The world point
  // has to fall inside the picture.
  ODCOLORREF at(double x, double y) const { OdGePoint3d p = px(x, y); return mem.at(int(p.x), int(p.y)); }
  // Pixels of one colour in the device rectangle [x0, x1] x [y0, y1] (the whole picture by default).
  long count(ODCOLORREF c, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const {
    // A negative end means the last column or row, 319 for a width of 320. The loops clip the rest
    // of the rectangle to the picture, and one that lies outside counts 0.
    if (x1 < 0) x1 = mem.w - 1;
    if (y1 < 0) y1 = mem.h - 1;
    long n = 0;
    for (int y = std::max(0, y0); y <= std::min(mem.h - 1, y1); ++y)
      for (int x = std::max(0, x0); x <= std::min(mem.w - 1, x1); ++x) n += mem.at(x, y) == c;
    return n;
  }
};

// A drawing printed on paper: the GDI device draws into a metafile (a printer's kind of context: nothing is read
// back and no back buffer is made) made for a memory page, which is then played onto the page to look at.
struct Paper {
  MemoryDc mem;
  HENHMETAFILE meta = nullptr;
  std::vector<DWORD> records;  // the metafile's record types, in order
  size_t stretchedPixels = 0;  // source pixels of the pictures stretched onto the page
  Paper(OdDbDatabasePtr db, int w, int h, bool mono = false) : mem(w, h) {
    // Playing the metafile paints just what its records cover, so the page has to be white
    // beforehand.
    RECT all = {0, 0, w, h};
    FillRect(mem.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const int dpiX = GetDeviceCaps(mem.dc, LOGPIXELSX), dpiY = GetDeviceCaps(mem.dc, LOGPIXELSY);
    // The frame is measured in hundredths of a millimetre: 960 pixels at 96 dpi give 960 * 2540 /
    // 96 = 25400, or 254 mm.
    RECT frame = {0, 0, MulDiv(w, 2540, dpiX), MulDiv(h, 2540, dpiY)};
    HDC paper = CreateEnhMetaFileA(mem.dc, nullptr, &frame, nullptr);
    {
      // The device and its context are local to this block, so these references are released
      // before the metafile's context is closed.
      OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
      odgsRegisterWinGdiModule();
      OdGsDevicePtr gdi = odgsLoadModule(L"WinGDI.txv")->createDevice();
      gdi->properties().putAt(L"WindowHDC", OdGsVariant(static_cast<long long>(reinterpret_cast<intptr_t>(paper))));
      ctx->setDatabase(db.get());
      OdGsDevicePtr device = OdDbGsManager::setupActiveLayoutViews(gdi.get(), ctx.get());
      ctx->setPaletteBackground(ODRGB(255, 255, 255));
      device->setBackgroundColor(ODRGB(255, 255, 255));
      device->setLogicalPalette(mono ? odcmMonochromePalette() : odcmAcadPalette(ODRGB(255, 255, 255)), 256);
      device->onSize(OdGsDCRect(OdGsDCPoint(0, h), OdGsDCPoint(w, 0)));
      OdAbstractViewPEPtr(device->viewAt(0))->zoomExtents(device->viewAt(0), nullptr, 1.02);
      device->update();
      // Kept because the device is gone after the block, while at() still has to turn world points
      // into pixels.
      worldToDevice = device->viewAt(0)->worldToDeviceMatrix();
    }
    // Closing ends the recording and gives the handle that can be enumerated and played; the paper
    // context is no longer valid afterwards.
    meta = CloseEnhMetaFile(paper);
    // Enumerating without a target context draws nothing; it passes each record to the callback,
    // with this object as the parameter.
    EnumEnhMetaFile(nullptr, meta, &Paper::record, this, nullptr);
    PlayEnhMetaFile(mem.dc, meta, &all);
  }
  ~Paper() { DeleteEnhMetaFile(meta); }
  // A copy would delete the same metafile a second time.
  Paper(const Paper&) = delete;
  Paper& operator=(const Paper&) = delete;
  ODCOLORREF at(double x, double y) const { OdGePoint3d p = worldToDevice * OdGePoint3d(x, y, 0); return mem.at(int(p.x), int(p.y)); }
  size_t countOf(DWORD type) const { return size_t(std::count(records.begin(), records.end(), type)); }
  OdGeMatrix3d worldToDevice;

 private:
  static int CALLBACK record(HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM self) {
    auto* p = reinterpret_cast<Paper*>(self);
    p->records.push_back(r->iType);
    if (r->iType == EMR_STRETCHDIBITS) {
      const auto* s = reinterpret_cast<const EMRSTRETCHDIBITS*>(r);
      // Counts the source size, not the area covered on the page: a 100 x 50 picture adds 5000
      // however far it is stretched.
      p->stretchedPixels += size_t(s->cxSrc) * size_t(s->cySrc);
    }
    // A non-zero result goes on to the next record; zero would end the enumeration early.
    return 1;
  }
};

}  // namespace gditest
