// The pens, brushes and fonts that markups draw with, kept by the view from one paint to the next: thousands of
// markups share a handful of them. A few of each kind are kept; beyond that, objects are made for one use.
#pragma once

#include <windows.h>

#include <vector>

class CKVGdiCache
{
public:
    CKVGdiCache() = default;
    ~CKVGdiCache();
    CKVGdiCache(const CKVGdiCache&) = delete;
    CKVGdiCache& operator=(const CKVGdiCache&) = delete;

    // The object of the description. bOwned tells whether the caller must delete it (the cache was full).
    HPEN Pen(int nStyle, int nWidth, COLORREF cr, bool& bOwned);
    HBRUSH Brush(COLORREF cr, bool& bOwned);
    HFONT Font(const LOGFONTA& lf, bool& bOwned);

    static const size_t kMaxEach = 16;

private:
    struct PenKey
    {
        int nStyle, nWidth;
        COLORREF cr;
    };
    std::vector<std::pair<PenKey, HPEN>> m_pens;
    std::vector<std::pair<COLORREF, HBRUSH>> m_brushes;
    std::vector<std::pair<LOGFONTA, HFONT>> m_fonts;
};

// Selects a pen, brush or font into a device context for a scope and puts the old one back; a GDI object of its
// own (not the cache's, not a stock one) is deleted afterwards. Without a cache every object is its own.
class CKVSelectScope
{
public:
    CKVSelectScope(HDC hdc, HGDIOBJ hObject, bool bOwned = false);
    ~CKVSelectScope();
    CKVSelectScope(const CKVSelectScope&) = delete;
    CKVSelectScope& operator=(const CKVSelectScope&) = delete;

    static CKVSelectScope Pen(HDC hdc, CKVGdiCache* pCache, int nStyle, int nWidth, COLORREF cr);
    static CKVSelectScope Brush(HDC hdc, CKVGdiCache* pCache, COLORREF cr);
    static CKVSelectScope Font(HDC hdc, CKVGdiCache* pCache, const LOGFONTA& lf);

    HGDIOBJ Object() const noexcept { return m_hObject; }

private:
    HDC m_hdc;
    HGDIOBJ m_hObject;
    bool m_bOwned;
    HGDIOBJ m_hOld;
};
