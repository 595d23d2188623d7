// Scoped GDI state for the markup shapes: an object selected for a scope, a raster mode for a scope.
#pragma once

#include <windows.h>

#include "framework/DC.h"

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
        m_old = ::SelectObject(hdc, obj);
    }
    ~ScopedSelect()
    {
        ::SelectObject(m_hdc, m_old);
        if (m_bOwned)
            ::DeleteObject(m_obj);
    }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

private:
    HDC m_hdc;
    HGDIOBJ m_obj;
    bool m_bOwned;
    HGDIOBJ m_old;
};

// A solid one-pixel pen of the colour, selected for a scope.
class ScopedPen : public ScopedSelect
{
public:
    ScopedPen(HDC hdc, COLORREF cr) : ScopedSelect(hdc, ::CreatePen(PS_SOLID, 1, cr), true) {}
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
    // Adds another region (owned by the caller) to this one.
    void Add(HRGN hOther)
    {
        if (m_hRgn && hOther)
            ::CombineRgn(m_hRgn, m_hRgn, hOther, RGN_OR);
    }

private:
    HRGN m_hRgn;
};
