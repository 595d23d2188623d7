// Printing into a context that tests hand over in place of a printer: a 24-bit bitmap whose pixels show where the
// drawing landed, a small drawing to print and a view fixture with the printer hook installed.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>

#include "SnapDrawing.h"
#include "kit/db/DbCurves.h"

namespace printfixture {

using snapdrawing::ModelSpace;

// A top-down 24-bit bitmap of the screen's resolution (what a memory context reports as its page), white at first.
class PageBitmap
{
public:
    PageBitmap()
    {
        m_hdc = ::CreateCompatibleDC(nullptr);
        m_width = ::GetDeviceCaps(m_hdc, HORZRES);
        m_height = ::GetDeviceCaps(m_hdc, VERTRES);
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = m_width;
        bi.bmiHeader.biHeight = -m_height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        bi.bmiHeader.biCompression = BI_RGB;
        m_hBitmap = ::CreateDIBSection(m_hdc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        m_hOld = ::SelectObject(m_hdc, m_hBitmap);
        m_stride = (m_width * 3 + 3) & ~3;
        std::fill(m_bits, m_bits + static_cast<size_t>(m_stride) * m_height, 0xFF);
    }
    ~PageBitmap()
    {
        ::SelectObject(m_hdc, m_hOld);
        ::DeleteObject(m_hBitmap);
        ::DeleteDC(m_hdc);
    }
    PageBitmap(const PageBitmap&) = delete;
    PageBitmap& operator=(const PageBitmap&) = delete;

    HDC Dc() const { return m_hdc; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    COLORREF At(int x, int y) const
    {
        const BYTE* p = m_bits + static_cast<size_t>(y) * m_stride + x * 3;
        return RGB(p[2], p[1], p[0]);
    }
    // The bounding box of the pixels that pass the test; empty when none does.
    template <class Pred>
    RECT Box(Pred pred) const
    {
        RECT rc = {m_width, m_height, -1, -1};
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (pred(At(x, y)))
                {
                    rc.left = std::min<LONG>(rc.left, x);
                    rc.top = std::min<LONG>(rc.top, y);
                    rc.right = std::max<LONG>(rc.right, x);
                    rc.bottom = std::max<LONG>(rc.bottom, y);
                }
        return rc;
    }
    template <class Pred>
    int Count(Pred pred) const
    {
        int n = 0;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                n += pred(At(x, y)) ? 1 : 0;
        return n;
    }

private:
    HDC m_hdc = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOld = nullptr;
    BYTE* m_bits = nullptr;
    int m_width = 0, m_height = 0, m_stride = 0;
};

inline bool IsRed(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60; }
inline bool IsBlack(COLORREF c) { return GetRValue(c) < 60 && GetGValue(c) < 60 && GetBValue(c) < 60; }
inline bool IsInk(COLORREF c) { return c != RGB(255, 255, 255); }

inline HDC g_hPageDc = nullptr;
inline int g_nPrinterAsked = 0;
inline HDC PageDc()
{
    ++g_nPrinterAsked;
    return g_hPageDc;
}

// A red line from (0, 0) to (100, 0) and a line of the layer's colour from (50, -25) to (50, 25).
// A line of a true colour (0xRRGGBB).
inline void AddTrueColourLine(const OdDbBlockTableRecordPtr& block, OdGePoint3d a, OdGePoint3d b, uint32_t rgb)
{
    auto line = odMake<OdDbLine>();
    line->start = a;
    line->end = b;
    OdCmColor colour;
    colour.setRGB(rgb);
    line->setColor(colour);
    block->appendOdDbEntity(line);
}

inline OdDbDatabasePtr MakeDrawing()
{
    OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
    OdDbBlockTableRecordPtr ms = ModelSpace(db);
    auto red = odMake<OdDbLine>();
    red->start = OdGePoint3d(0, 0, 0);
    red->end = OdGePoint3d(100, 0, 0);
    red->setColorIndex(1);
    ms->appendOdDbEntity(red);
    auto cross = odMake<OdDbLine>();
    cross->start = OdGePoint3d(50, -25, 0);
    cross->end = OdGePoint3d(50, 25, 0);
    ms->appendOdDbEntity(cross);
    return db;
}

class PrintTest : public snapdrawing::ViewWindow
{
protected:
    void SetUp() override
    {
        snapdrawing::ViewWindow::SetUp();
        ASSERT_EQ(m_view.OpenDatabase(MakeDrawing()), 1);
        m_view.m_bPrintNoWindow = TRUE;
        g_hPageDc = m_page.Dc();
        g_nPrinterAsked = 0;
        PrinterHook hook;
        hook.pfnPrinterDC = &PageDc;
        hook.bNoSpooler = true;
        m_oldHook = SetPrinterHook(hook);
    }
    void TearDown() override
    {
        SetPrinterHook(m_oldHook);
        g_hPageDc = nullptr;
        snapdrawing::ViewWindow::TearDown();
    }
    // Pixels per millimetre of the page.
    double PixelsPerMM() const
    {
        return static_cast<double>(m_page.Width()) / ::GetDeviceCaps(m_page.Dc(), HORZSIZE);
    }

    PageBitmap m_page;
    PrinterHook m_oldHook;
};

} // namespace printfixture
