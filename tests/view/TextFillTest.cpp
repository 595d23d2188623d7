// TrueType text filled or outlined as the view's flag says: the flag reaches the kit's host services at window
// creation and on every change, and the text on the window follows it.
#include "SnapDrawing.h"

namespace {

class TextFill : public snapdrawing::ViewWindow
{
protected:
    void TearDown() override
    {
        m_view.SetFillTrueTypeFont(TRUE);
        ViewWindow::TearDown();
    }
    // Pixels of the text's red on the window, read from a copy of the client area.
    long RedPixels()
    {
        m_view.RedrawNow();
        RECT rc;
        GetClientRect(m_view.m_hWnd, &rc);
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = rc.right;
        bi.bmiHeader.biHeight = -rc.bottom;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        HDC hdc = GetDC(m_view.m_hWnd);
        HDC hMem = CreateCompatibleDC(hdc);
        DWORD* bits = nullptr;
        HBITMAP hBitmap = CreateDIBSection(hdc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        HGDIOBJ hOld = SelectObject(hMem, hBitmap);
        BitBlt(hMem, 0, 0, rc.right, rc.bottom, hdc, 0, 0, SRCCOPY);
        GdiFlush();
        long n = 0;
        for (long i = 0; bits && i < static_cast<long>(rc.right) * rc.bottom; ++i)
        {
            DWORD c = bits[i]; // 0x00RRGGBB
            if (((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 80 && (c & 0xFF) < 80)
                ++n;
        }
        SelectObject(hMem, hOld);
        DeleteObject(hBitmap);
        DeleteDC(hMem);
        ReleaseDC(m_view.m_hWnd, hdc);
        return n;
    }
};

} // namespace

TEST_F(TextFill, OutlinedTextHasFarFewerInkPixelsThanFilledText)
{
    ASSERT_EQ(m_view.OpenDatabase(snapdrawing::TrueTypeTextDrawing()), 1);
    m_view.SetFillTrueTypeFont(TRUE);
    EXPECT_TRUE(theApp.m_openDwg.m_services.getTEXTFILL());
    long filled = RedPixels();
    m_view.SetFillTrueTypeFont(FALSE);
    EXPECT_FALSE(theApp.m_openDwg.m_services.getTEXTFILL());
    long outlined = RedPixels();
    EXPECT_GT(filled, 2000) << "the text fills a good part of the window";
    EXPECT_GT(outlined, 200) << "the outline is drawn";
    EXPECT_LT(outlined * 2, filled) << "only the outline";
    m_view.SetFillTrueTypeFont(TRUE);
    EXPECT_EQ(RedPixels(), filled);
}

TEST_F(TextFill, WindowCreationHandsTheFlagToTheKit)
{
    for (BOOL bFill : {FALSE, TRUE})
    {
        theApp.m_openDwg.m_services.setTEXTFILL(!bFill);
        CDwgCtrl view;
        view.m_bFillTrueTypeFont = bFill;
        ASSERT_TRUE(view.CreateView(&m_parent, CRect(0, 0, 100, 100), 1));
        EXPECT_EQ(theApp.m_openDwg.m_services.getTEXTFILL(), bFill != FALSE);
        view.DestroyWindow();
    }
}
