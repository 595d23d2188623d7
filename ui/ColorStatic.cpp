/*
 * Fills a static control's client area with the colour of its index, drawn directly from
 * SetColorIndex and again from OnPaint after the default painting, both through DrawSwatch.
 */
#include "ui/ColorStatic.h"

#include "kit/gs/GsPalette.h"

BEGIN_MESSAGE_MAP(CColorStatic, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

COLORREF CColorStatic::ColorOfIndex(int nColorIndex)
{
    return COLORREF(odcmColorOfIndex(nColorIndex));
}

void CColorStatic::SetColorIndex(int nColorIndex)
{
    m_nColorIndex = nColorIndex;
    // Before the window exists the index is only stored; the first WM_PAINT then shows it.
    if (!::IsWindow(m_hWnd))
        return;
    HDC hdc = ::GetDC(m_hWnd);
    DrawSwatch(hdc);
    ::ReleaseDC(m_hWnd, hdc);
}

void CColorStatic::DrawSwatch(HDC hdc)
{
    if (m_nColorIndex == -1)
        return;
    RECT rect;
    ::GetClientRect(m_hWnd, &rect);
    HBRUSH hBrush = ::CreateSolidBrush(ColorOfIndex(m_nColorIndex));
    ::FillRect(hdc, &rect, hBrush);
    ::DeleteObject(hBrush);
}

void CColorStatic::OnPaint()
{
    // The control's own painting first (its plain background), then the swatch over it.
    Default();
    HDC hdc = ::GetDC(m_hWnd);
    DrawSwatch(hdc);
    ::ReleaseDC(m_hWnd, hdc);
}
