/*
 * Turns a bitmap into a cursor by splitting it, pixel by pixel, into a mask and a colour bitmap of
 * the same size. Three SelectedBitmap objects hold the source and the two targets in memory
 * contexts while the loop runs, and their scope ends before CreateIconIndirect is called. The
 * working bitmaps and the screen context are released on the way out, whether or not a cursor was
 * made.
 */
#include "ui/ColorCursor.h"

namespace {

// Selects a bitmap into a memory context for the scope's life.
class SelectedBitmap {
public:
    SelectedBitmap(HDC hdcScreen, HBITMAP hBitmap) : m_hdc(CreateCompatibleDC(hdcScreen)), m_hOld(nullptr)
    {
        if (m_hdc)
            m_hOld = SelectObject(m_hdc, hBitmap);
    }
    // The earlier object goes back in before the context is deleted; DeleteObject fails on a
    // bitmap that is still selected into a context.
    ~SelectedBitmap()
    {
        if (m_hdc)
        {
            SelectObject(m_hdc, m_hOld);
            DeleteDC(m_hdc);
        }
    }
    // A copy would restore and delete the same context twice.
    SelectedBitmap(const SelectedBitmap&) = delete;
    SelectedBitmap& operator=(const SelectedBitmap&) = delete;
    HDC dc() const { return m_hdc; }

private:
    HDC m_hdc;
    HGDIOBJ m_hOld;
};

} // namespace

HCURSOR CColorCursor::CreateCursorFromBitmap(HBITMAP hBitmap, COLORREF crTransparent, DWORD xHotspot, DWORD yHotspot)
{
    if (!hBitmap)
        return nullptr;
    BITMAP bm = {};
    if (!GetObject(hBitmap, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return nullptr;
    HDC hdcScreen = GetDC(nullptr);
    if (!hdcScreen)
        return nullptr;
    HBITMAP hMask = CreateCompatibleBitmap(hdcScreen, bm.bmWidth, bm.bmHeight);
    HBITMAP hColor = CreateCompatibleBitmap(hdcScreen, bm.bmWidth, bm.bmHeight);
    HCURSOR hCursor = nullptr;
    if (hMask && hColor)
    {
        bool bFilled = false;
        {
            SelectedBitmap src(hdcScreen, hBitmap), mask(hdcScreen, hMask), color(hdcScreen, hColor);
            if (src.dc() && mask.dc() && color.dc())
            {
                for (int x = 0; x < bm.bmWidth; ++x)
                    for (int y = 0; y < bm.bmHeight; ++y)
                    {
                        COLORREF c = GetPixel(src.dc(), x, y);
                        // Windows ANDs the screen with the mask, then XORs the colour in. With
                        // RGB(255, 0, 255) as the transparent colour, such a pixel becomes mask
                        // white and colour black, which leaves the screen unchanged; others get
                        // mask black and keep their colour.
                        bool bClear = c == crTransparent;
                        SetPixel(mask.dc(), x, y, bClear ? RGB(255, 255, 255) : RGB(0, 0, 0));
                        SetPixel(color.dc(), x, y, bClear ? RGB(0, 0, 0) : c);
                    }
                bFilled = true;
            }
        }
        // The bitmaps are out of their contexts again before the cursor copies them.
        if (bFilled)
        {
            ICONINFO info = {};
            // FALSE asks for a cursor, for which the hotspot fields count; an icon ignores them.
            info.fIcon = FALSE;
            info.xHotspot = xHotspot;
            info.yHotspot = yHotspot;
            info.hbmMask = hMask;
            info.hbmColor = hColor;
            hCursor = CreateIconIndirect(&info);
        }
    }
    // CreateIconIndirect made its own copies, so both bitmaps still belong to this function, even
    // if just one could be created.
    if (hMask)
        DeleteObject(hMask);
    if (hColor)
        DeleteObject(hColor);
    ReleaseDC(nullptr, hdcScreen);
    return hCursor;
}
