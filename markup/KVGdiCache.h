// The pens, brushes and fonts that markups draw with, kept by the view from one paint to the next: thousands of
// markups share a handful of them. A few of each kind are kept; beyond that, objects are made for one use.
#pragma once

#include <windows.h>

#include <utility>
#include <vector>

// A GDI object and whether its user must delete it.
struct KVGdiObject
{
    HGDIOBJ hObject;
    bool bOwned;
};

class CKVGdiCache
{
public:
    CKVGdiCache() = default;
    ~CKVGdiCache();
    CKVGdiCache(const CKVGdiCache&) = delete;
    CKVGdiCache& operator=(const CKVGdiCache&) = delete;

    // The cache's object of the description, or (without a cache, or with a full one) a new one to delete.
    static KVGdiObject PenOf(CKVGdiCache* pCache, int nStyle, int nWidth, COLORREF cr);
    static KVGdiObject BrushOf(CKVGdiCache* pCache, COLORREF cr);
    static KVGdiObject FontOf(CKVGdiCache* pCache, const LOGFONTA& lf);

    static const size_t kMaxEach = 16;

private:
    struct PenKey
    {
        int nStyle, nWidth;
        COLORREF cr;
    };
    std::vector<std::pair<PenKey, HGDIOBJ>> m_pens;
    std::vector<std::pair<COLORREF, HGDIOBJ>> m_brushes;
    std::vector<std::pair<LOGFONTA, HGDIOBJ>> m_fonts;
};
