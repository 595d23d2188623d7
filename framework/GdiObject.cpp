/*
 * Links GDI handles to their wrapper objects and implements the creation functions that need extra
 * steps. Attach enters a handle in the permanent map and Detach removes it; FromHandle searches
 * that map first, then the temporary one, and makes a non-owning wrapper if neither has a match.
 * One mutex guards both maps for all threads. A temporary wrapper lives until its creating thread
 * calls DeleteTempMap, or until a sweep of a large map finds its handle dead.
 */
#include "framework/GdiObject.h"
#include "framework/DC.h"
#include "framework/WinApp.h"

#include <cstdlib>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct GdiMaps {
    std::mutex lock;
    std::unordered_map<HGDIOBJ, CGdiObject*> permanent;
    struct Temp {
        DWORD thread;
        std::unique_ptr<CGdiObject> obj;
    };
    // One handle can need several wrappers of different types: CGdiObject::FromHandle(h) followed
    // by CFont::FromHandle(h) stores two, because the first is not a CFont.
    std::unordered_map<HGDIOBJ, std::vector<Temp>> temporary;
    // Counts wrappers rather than handles, so it must change with every insertion and removal in
    // the vectors.
    size_t tempCount = 0;
};

GdiMaps& Maps()
{
    static GdiMaps* maps = new GdiMaps;  // never destroyed: wrappers may outlive static destruction
    return *maps;
}

}  // namespace

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)

CGdiObject::~CGdiObject() { DeleteObject(); }

HGDIOBJ CGdiObject::GetSafeHandle() const noexcept
{
    const CGdiObject* volatile self = this;
    return self ? self->m_hObject : nullptr;
}

template <class T> T* CGdiObject::FromHandleAs(HGDIOBJ h)
{
    if (!h) return nullptr;
    GdiMaps& m = Maps();
    std::lock_guard<std::mutex> guard(m.lock);
    auto p = m.permanent.find(h);
    // A permanent wrapper of another type does not match, and the search goes on among the
    // temporary ones.
    if (p != m.permanent.end())
        if (T* t = dynamic_cast<T*>(p->second)) return t;
    std::vector<GdiMaps::Temp>& slot = m.temporary[h];
    for (GdiMaps::Temp& t : slot)
        if (T* typed = dynamic_cast<T*>(t.obj.get())) return typed;
    // Drop wrappers of objects that no longer exist before the map grows further.
    if (m.tempCount >= 512) {
        // The entry of h is skipped because slot refers to it; erasing other entries leaves that
        // reference valid.
        for (auto i = m.temporary.begin(); i != m.temporary.end();) {
            if (i->first != h && ::GetObjectType(i->first) == 0) {
                m.tempCount -= i->second.size();
                // With a null handle the destructor returns early. Otherwise it would call Detach,
                // which locks the mutex already held here.
                for (GdiMaps::Temp& t : i->second) t.obj->m_hObject = nullptr;
                i = m.temporary.erase(i);
            } else {
                ++i;
            }
        }
    }
    auto obj = std::make_unique<T>();
    obj->m_hObject = h;
    obj->m_bStock = TRUE;  // a temporary wrapper never deletes the object
    T* result = obj.get();
    slot.push_back({::GetCurrentThreadId(), std::move(obj)});
    ++m.tempCount;
    return result;
}

// Any wrapper passes the cast to the base class, so the result may really be a CPen or a CFont.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) { return FromHandleAs<CGdiObject>(hObject); }
CPen* CPen::FromHandle(HPEN hPen) { return FromHandleAs<CPen>(hPen); }
CBrush* CBrush::FromHandle(HBRUSH hBrush) { return FromHandleAs<CBrush>(hBrush); }
CFont* CFont::FromHandle(HFONT hFont) { return FromHandleAs<CFont>(hFont); }
CBitmap* CBitmap::FromHandle(HBITMAP hBitmap) { return FromHandleAs<CBitmap>(hBitmap); }
CRgn* CRgn::FromHandle(HRGN hRgn) { return FromHandleAs<CRgn>(hRgn); }
CPalette* CPalette::FromHandle(HPALETTE hPalette) { return FromHandleAs<CPalette>(hPalette); }

void CGdiObject::DeleteTempMap()
{
    GdiMaps& m = Maps();
    // Declared before the guard so that it is destroyed after it: the wrappers' destructors run
    // once the mutex is released.
    std::vector<std::unique_ptr<CGdiObject>> doomed;
    std::lock_guard<std::mutex> guard(m.lock);
    DWORD me = ::GetCurrentThreadId();
    for (auto i = m.temporary.begin(); i != m.temporary.end();) {
        std::vector<GdiMaps::Temp>& v = i->second;
        for (auto t = v.begin(); t != v.end();) {
            // Wrappers made by other threads stay, as those threads may still be using them.
            if (t->thread == me) {
                t->obj->m_hObject = nullptr;
                doomed.push_back(std::move(t->obj));
                t = v.erase(t);
                --m.tempCount;
            } else {
                ++t;
            }
        }
        if (v.empty()) i = m.temporary.erase(i); else ++i;
    }
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    // The object must be empty, so call DeleteObject or Detach before creating into it again.
    if (!hObject || m_hObject) return FALSE;
    m_hObject = hObject;
    GdiMaps& m = Maps();
    std::lock_guard<std::mutex> guard(m.lock);
    // If two wrappers attach the same handle, as can happen with stock objects, the later one
    // replaces the earlier in the map.
    m.permanent[hObject] = this;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    if (h) {
        GdiMaps& m = Maps();
        std::lock_guard<std::mutex> guard(m.lock);
        auto it = m.permanent.find(h);
        // The entry is erased only if it is this object's own, so a later wrapper of the same
        // handle stays registered.
        if (it != m.permanent.end() && it->second == this) m.permanent.erase(it);
    }
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject) return FALSE;
    BOOL stock = m_bStock;
    // The map entry goes before the handle is freed, because GDI may reuse the value for a new
    // object. The stock flag was read first, as it is reset for the next handle.
    HGDIOBJ h = Detach();
    m_bStock = FALSE;
    return stock ? TRUE : ::DeleteObject(h);
}

BOOL CGdiObject::CreateStockObject(int nIndex)
{
    if (!Attach(::GetStockObject(nIndex))) return FALSE;
    // Set only after Attach succeeds; a refused call must not mark a handle that this object owns
    // as stock.
    m_bStock = TRUE;
    return TRUE;
}

// A constructor cannot report failure; m_hObject is then null.
CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
CPen::CPen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount, const DWORD* lpStyle)
{
    CreatePen(nPenStyle, nWidth, pLogBrush, nStyleCount, lpStyle);
}

CBrush::CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
CBrush::CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }
BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
    return pBitmap ? Attach(::CreatePatternBrush((HBITMAP)pBitmap->m_hObject)) : FALSE;
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
{
    return Attach(::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                                nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC)
{
    LOGFONT lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    // Here lfHeight carries tenths of a point, which CreatePointFontIndirect converts.
    lf.lfHeight = nPointSize;
    if (lpszFaceName) lstrcpynA(lf.lfFaceName, lpszFaceName, LF_FACESIZE);
    return CreatePointFontIndirect(&lf, pDC);
}

// For 12 points lfHeight is 120; at 96 dpi that is 96 * 120 / 720 = 16 pixels, giving -16 in
// MM_TEXT.
BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC)
{
    HDC hDC = pDC ? pDC->m_hDC : ::GetDC(nullptr);
    LOGFONT lf = *lpLogFont;
    // Tenths of a point -> device pixels -> logical units of the DC.
    POINT pt = {0, ::MulDiv(::GetDeviceCaps(hDC, LOGPIXELSY), lf.lfHeight, 720)};
    POINT org = {0, 0};
    ::DPtoLP(hDC, &pt, 1);
    ::DPtoLP(hDC, &org, 1);
    // Subtracting the converted origin removes any window or viewport offset. The negative sign
    // asks for character height rather than cell height.
    lf.lfHeight = -std::abs(pt.y - org.y);
    if (!pDC) ::ReleaseDC(nullptr, hDC);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(UINT nIDResource) { return Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource))); }
BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName) { return Attach(::LoadBitmapA(AfxGetResourceHandle(), lpszResourceName)); }

// The DC decides the colour format; a new memory DC gives a monochrome bitmap, so pass the DC of
// the target instead.
BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    HDC hDC = pDC ? pDC->m_hDC : ::GetDC(nullptr);
    BOOL ok = Attach(::CreateCompatibleBitmap(hDC, nWidth, nHeight));
    if (!pDC) ::ReleaseDC(nullptr, hDC);
    return ok;
}

// This is the size stored with SetBitmapDimensionEx, not the size in pixels, and it is 0 by 0
// until set.
CSize CBitmap::GetBitmapDimension() const
{
    SIZE s = {0, 0};
    ::GetBitmapDimensionEx((HBITMAP)m_hObject, &s);
    return CSize(s);
}

// The path must be closed, and converting it removes it from the DC.
BOOL CRgn::CreateFromPath(CDC* pDC) { return pDC ? Attach(::PathToRegion(pDC->m_hDC)) : FALSE; }

int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
{
    return ::CombineRgn((HRGN)m_hObject, pRgn1 ? (HRGN)pRgn1->m_hObject : nullptr,
                        pRgn2 ? (HRGN)pRgn2->m_hObject : nullptr, nCombineMode);
}

int CRgn::CopyRgn(const CRgn* pRgnSrc)
{
    return ::CombineRgn((HRGN)m_hObject, pRgnSrc ? (HRGN)pRgnSrc->m_hObject : nullptr, nullptr, RGN_COPY);
}

BOOL CRgn::EqualRgn(const CRgn* pRgn) const { return pRgn ? ::EqualRgn((HRGN)m_hObject, (HRGN)pRgn->m_hObject) : FALSE; }

BOOL CPalette::CreateHalftonePalette(CDC* pDC)
{
    HDC hDC = pDC ? pDC->m_hDC : ::GetDC(nullptr);
    BOOL ok = Attach(::CreateHalftonePalette(hDC));
    if (!pDC) ::ReleaseDC(nullptr, hDC);
    return ok;
}

int CPalette::GetEntryCount() const
{
    // For a palette, GetObject yields just a WORD holding the number of entries.
    WORD n = 0;
    return ::GetObject(m_hObject, sizeof(WORD), &n) ? (int)n : 0;
}
