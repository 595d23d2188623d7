// Scoped GDI state for the markup shapes: an object selected for a scope, a raster mode for a scope.
#pragma once

#include <windows.h>

#include "framework/DC.h"
#include "markup/KVGdiCache.h"

// The device context's handle, null for none.
inline HDC HdcOf(CDC* pDC)
{
    return pDC ? pDC->GetSafeHdc() : nullptr;
}

// Selects a GDI object into a device context for a scope; deletes it afterwards when owned.
class ScopedSelect
{
public:
    ScopedSelect(HDC hdc, HGDIOBJ obj, bool bOwned) : m_hdc(hdc), m_obj(obj), m_bOwned(bOwned)
    {
        m_old = hdc && obj ? ::SelectObject(hdc, obj) : nullptr;
    }
    // An object of the view's cache, or one of its own.
    ScopedSelect(HDC hdc, KVGdiObject obj) : ScopedSelect(hdc, obj.hObject, obj.bOwned) {}
    ~ScopedSelect()
    {
        if (m_old)
            ::SelectObject(m_hdc, m_old);
        if (m_bOwned && m_obj)
            ::DeleteObject(m_obj);
    }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

    HGDIOBJ Object() const noexcept { return m_obj; }

private:
    HDC m_hdc;
    HGDIOBJ m_obj;
    bool m_bOwned;
    HGDIOBJ m_old;
};

// A solid one-pixel pen of the colour, selected for a scope; from the view's cache when one is given.
class ScopedPen : public ScopedSelect
{
public:
    ScopedPen(HDC hdc, COLORREF cr, CKVGdiCache* pCache = nullptr)
        : ScopedSelect(hdc, CKVGdiCache::PenOf(pCache, PS_SOLID, 1, cr))
    {
    }
};

// A solid brush of the colour, selected for a scope; from the view's cache when one is given.
class ScopedBrush : public ScopedSelect
{
public:
    ScopedBrush(HDC hdc, COLORREF cr, CKVGdiCache* pCache = nullptr)
        : ScopedSelect(hdc, CKVGdiCache::BrushOf(pCache, cr))
    {
    }
    HBRUSH Get() const noexcept { return static_cast<HBRUSH>(Object()); }
};

// A region made by the caller, owned and deleted at the end of the scope.
class ScopedRegion
{
public:
    explicit ScopedRegion(HRGN hRgn) : m_hRgn(hRgn) {}
    ~ScopedRegion()
    {
        if (m_hRgn)
            ::DeleteObject(m_hRgn);
    }
    ScopedRegion(const ScopedRegion&) = delete;
    ScopedRegion& operator=(const ScopedRegion&) = delete;
    HRGN Get() const noexcept { return m_hRgn; }
    HRGN Release() noexcept
    {
        HRGN hRgn = m_hRgn;
        m_hRgn = nullptr;
        return hRgn;
    }
    // Adds another region (owned by the caller) to this one.
    void Add(HRGN hOther)
    {
        if (m_hRgn && hOther)
            ::CombineRgn(m_hRgn, m_hRgn, hOther, RGN_OR);
    }

private:
    HRGN m_hRgn;
};
