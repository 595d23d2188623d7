#include "markup/KVGdiCache.h"

#include <cstddef>
#include <cstring>

namespace {

bool SameFont(const LOGFONTA& a, const LOGFONTA& b)
{
    return std::memcmp(&a, &b, offsetof(LOGFONTA, lfFaceName)) == 0 &&
           std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

// The cached object of the key, or a new one: kept while there is room, else its user's to delete.
template <class Entries, class Key, class Same, class Make>
KVGdiObject Lookup(Entries* pEntries, const Key& key, Same same, Make make)
{
    if (pEntries)
        for (const auto& e : *pEntries)
            if (same(e.first, key))
                return {e.second, false};
    const HGDIOBJ h = make();
    const bool bKeep = pEntries && h && pEntries->size() < CKVGdiCache::kMaxEach;
    if (bKeep)
        pEntries->emplace_back(key, h);
    return {h, !bKeep};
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

KVGdiObject CKVGdiCache::PenOf(CKVGdiCache* pCache, int nStyle, int nWidth, COLORREF cr)
{
    return Lookup(
        pCache ? &pCache->m_pens : nullptr, PenKey{nStyle, nWidth, cr},
        [](const PenKey& a, const PenKey& b) { return a.nStyle == b.nStyle && a.nWidth == b.nWidth && a.cr == b.cr; },
        [&] { return ::CreatePen(nStyle, nWidth, cr); });
}

KVGdiObject CKVGdiCache::BrushOf(CKVGdiCache* pCache, COLORREF cr)
{
    return Lookup(
        pCache ? &pCache->m_brushes : nullptr, cr, [](COLORREF a, COLORREF b) { return a == b; },
        [&] { return ::CreateSolidBrush(cr); });
}

KVGdiObject CKVGdiCache::FontOf(CKVGdiCache* pCache, const LOGFONTA& lf)
{
    return Lookup(pCache ? &pCache->m_fonts : nullptr, lf, SameFont, [&] { return ::CreateFontIndirectA(&lf); });
}
