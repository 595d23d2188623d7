// What a view's printing steps are told about one printing or preview pass.
#pragma once
#include <windows.h>

#include "framework/Rect.h"

struct CPrintInfo
{
    // The page rectangle in device units.
    CRect m_rectDraw;
    UINT m_nCurPage = 1;
    // The continue flag: the page loop goes on while it is set.
    BOOL m_bContinuePrinting = TRUE;
    BOOL m_bPreview = FALSE;

    void SetMinPage(UINT nMin) { m_nMinPage = static_cast<WORD>(nMin); }
    void SetMaxPage(UINT nMax) { m_nMaxPage = static_cast<WORD>(nMax); }
    UINT GetMinPage() const { return m_nMinPage; }
    UINT GetMaxPage() const { return m_nMaxPage; }
    UINT GetFromPage() const { return m_nMinPage; }
    UINT GetToPage() const { return m_nMaxPage; }

private:
    // Page numbers are 16-bit: -1 becomes 65535.
    WORD m_nMinPage = 1;
    WORD m_nMaxPage = 1;
};
