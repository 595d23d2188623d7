// Test helpers for markups drawn on a view: a view window with the sample drawing open, and a 24-bit
// memory canvas whose pixels can be read back.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "control/QuillonApp.h"
#include "framework/DC.h"
#include "markup/KVEntity.h"
#include "view/DwgCtrl.h"

// The view is made and the drawing opened once per suite; the markups under test only use its transforms.
class MarkupTestView : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        theApp.InitInstance();
        s_hParent = CreateWindowA("STATIC", "container", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 660, 500, nullptr,
                                  nullptr, nullptr, nullptr);
        s_parent = std::make_unique<CWnd>();
        s_parent->Attach(s_hParent);
        s_view = std::make_unique<CDwgCtrl>();
        char path[MAX_PATH];
        GetFullPathNameA(QUILLON_SOURCE_DIR "/samples/plan.dxf", MAX_PATH, path, nullptr);
        s_bReady = s_view->CreateView(s_parent.get(), CRect(0, 0, 640, 480), 0) && s_view->OpenDrawing(path) == 1;
    }
    static void TearDownTestSuite()
    {
        if (s_view && s_view->GetSafeHwnd())
            s_view->DestroyWindow();
        s_view.reset();
        if (s_parent)
            s_parent->Detach();
        s_parent.reset();
        DestroyWindow(s_hParent);
        theApp.ExitInstance();
    }

    void SetUp() override { ASSERT_TRUE(s_bReady) << "no view with the sample drawing"; }

    // The world point of a client pixel.
    CKVGePoint World(int x, int y)
    {
        CKVGePoint w;
        m_view.TransPtPixToPaper(x, y, w);
        return w;
    }
    POINT Pixel(const CKVGePoint& w)
    {
        POINT p = {-1, -1};
        m_view.TransPtPaperToPix(w, p);
        return p;
    }
    // The world length of n pixels, a little over so that converting it back gives n.
    double WorldLength(CKVEntity& e, int n) { return e.DeviceLengthToWorld(n) * 1.0001; }

    static inline HWND s_hParent = nullptr;
    static inline std::unique_ptr<CWnd> s_parent;
    static inline std::unique_ptr<CDwgCtrl> s_view;
    static inline bool s_bReady = false;
    CDwgCtrl& m_view = *s_view;
};

// A white 24-bit DIB section selected into a memory DC.
class DibCanvas
{
public:
    DibCanvas(int cx, int cy) : m_cx(cx), m_cy(cy)
    {
        m_dc.CreateCompatibleDC(nullptr);
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = cx;
        bi.bmiHeader.biHeight = -cy;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_bmp = CreateDIBSection(m_dc.GetSafeHdc(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<const BYTE*>(bits);
        m_old = SelectObject(m_dc.GetSafeHdc(), m_bmp);
        Clear();
    }
    ~DibCanvas()
    {
        SelectObject(m_dc.GetSafeHdc(), m_old);
        DeleteObject(m_bmp);
    }
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    void Clear()
    {
        RECT rc = {0, 0, m_cx, m_cy};
        FillRect(m_dc.GetSafeHdc(), &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    // The pixel, read from the bitmap's rows (blue, green, red; each row padded to four bytes); outside: CLR_INVALID.
    COLORREF At(int x, int y)
    {
        if (x < 0 || y < 0 || x >= m_cx || y >= m_cy || !m_bits)
            return CLR_INVALID;
        GdiFlush();
        const BYTE* p = m_bits + size_t(y) * ((m_cx * 3 + 3) & ~3) + size_t(x) * 3;
        return RGB(p[2], p[1], p[0]);
    }
    // Pixels that are not white inside the rectangle [x0, x1) x [y0, y1).
    int CountInk(int x0, int y0, int x1, int y1)
    {
        GdiFlush();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += At(x, y) != RGB(255, 255, 255);
        return n;
    }
    CDC* DC() { return &m_dc; }

private:
    int m_cx, m_cy;
    CDC m_dc;
    HBITMAP m_bmp = nullptr;
    HGDIOBJ m_old = nullptr;
    const BYTE* m_bits = nullptr;
};
