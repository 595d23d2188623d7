#include "markup/KVGdiCache.h"

#include <cstddef>
#include <cstring>

namespace {

bool SameFont(const LOGFONTA& a, const LOGFONTA& b)
{
    return std::memcmp(&a, &b, offsetof(LOGFONTA, lfFaceName)) == 0 &&
           std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

// The cached object of the key, or a new one: kept while there is room, else the caller's to delete.
template <class Entries, class Same, class Make>
auto Lookup(Entries& entries, const typename Entries::value_type::first_type& key, Same same, Make make, bool& bOwned)
{
    for (const auto& e : entries)
        if (same(e.first, key))
        {
            bOwned = false;
            return e.second;
        }
    auto h = make();
    bOwned = entries.size() >= CKVGdiCache::kMaxEach || !h;
    if (!bOwned)
        entries.emplace_back(key, h);
    return h;
}

} // namespace

CKVGdiCache::~CKVGdiCache()
{
    for (const auto& e : m_pens)
        ::DeleteObject(e.second);
    for (const auto& e : m_brushes)
        ::DeleteObject(e.second);
    for (const auto& e : m_fonts)
        ::DeleteObject(e.second);
}

HPEN CKVGdiCache::Pen(int nStyle, int nWidth, COLORREF cr, bool& bOwned)
{
    return Lookup(
        m_pens, PenKey{nStyle, nWidth, cr},
        [](const PenKey& a, const PenKey& b) { return a.nStyle == b.nStyle && a.nWidth == b.nWidth && a.cr == b.cr; },
        [&] { return ::CreatePen(nStyle, nWidth, cr); }, bOwned);
}

HBRUSH CKVGdiCache::Brush(COLORREF cr, bool& bOwned)
{
    return Lookup(
        m_brushes, cr, [](COLORREF a, COLORREF b) { return a == b; }, [&] { return ::CreateSolidBrush(cr); }, bOwned);
}

HFONT CKVGdiCache::Font(const LOGFONTA& lf, bool& bOwned)
{
    return Lookup(m_fonts, lf, SameFont, [&] { return ::CreateFontIndirectA(&lf); }, bOwned);
}

CKVSelectScope::CKVSelectScope(HDC hdc, HGDIOBJ hObject, bool bOwned)
    : m_hdc(hdc), m_hObject(hObject), m_bOwned(bOwned), m_hOld(hdc && hObject ? ::SelectObject(hdc, hObject) : nullptr)
{
}

CKVSelectScope::~CKVSelectScope()
{
    if (m_hOld)
        ::SelectObject(m_hdc, m_hOld);
    if (m_bOwned && m_hObject)
        ::DeleteObject(m_hObject);
}

CKVSelectScope CKVSelectScope::Pen(HDC hdc, CKVGdiCache* pCache, int nStyle, int nWidth, COLORREF cr)
{
    bool bOwned = true;
    HPEN h = pCache ? pCache->Pen(nStyle, nWidth, cr, bOwned) : ::CreatePen(nStyle, nWidth, cr);
    return CKVSelectScope(hdc, h, bOwned);
}

CKVSelectScope CKVSelectScope::Brush(HDC hdc, CKVGdiCache* pCache, COLORREF cr)
{
    bool bOwned = true;
    HBRUSH h = pCache ? pCache->Brush(cr, bOwned) : ::CreateSolidBrush(cr);
    return CKVSelectScope(hdc, h, bOwned);
}

CKVSelectScope CKVSelectScope::Font(HDC hdc, CKVGdiCache* pCache, const LOGFONTA& lf)
{
    bool bOwned = true;
    HFONT h = pCache ? pCache->Font(lf, bOwned) : ::CreateFontIndirectA(&lf);
    return CKVSelectScope(hdc, h, bOwned);
}
