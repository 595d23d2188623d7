/*
 * Wraps Win32 device contexts in objects and keeps two process-wide tables that lead from an HDC
 * back to its wrapper. Attach enters an owning object in the permanent table and Detach removes
 * it; FromHandle looks there first and otherwise makes or reuses a borrowed wrapper in the
 * temporary table. Drawing calls go straight to GDI with m_hDC, and functions that swap a GDI
 * object return the old one as a wrapper. The scoped classes attach in their constructors and must
 * detach before the CDC destructor runs, because that destructor deletes whatever handle is still
 * attached.
 */
#include "framework/DC.h"
#include "framework/Wnd.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// Both tables share one non-recursive mutex, so code holding it must not call Attach, Detach or
// FromHandle on the same thread.
struct DcMaps {
    std::mutex lock;
    std::unordered_map<HDC, CDC*> permanent;
    // Remembers which thread made the wrapper, so DeleteTempMap can free that thread's wrappers
    // and leave those of other threads in place.
    struct Temp {
        DWORD thread;
        std::unique_ptr<CDC> dc;
    };
    std::unordered_map<HDC, Temp> temporary;
};

DcMaps& Maps()
{
    static DcMaps* maps = new DcMaps;  // never destroyed: wrappers may outlive static destruction
    return *maps;
}

// A borrowed view of a handle somebody else owns. The destructor clears the handle first, so ~CDC
// finds nothing to delete and does not go through Detach, which would lock the map mutex again
// during the sweep in FromHandle.
class TempDC : public CDC {
public:
    explicit TempDC(HDC h) noexcept
    {
        m_hDC = m_hAttribDC = h;
        m_bTemporary = TRUE;
    }
    ~TempDC() override { m_hDC = m_hAttribDC = nullptr; }
};

}  // namespace

IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CDC::~CDC()
{
    // The handle is still set here only if no derived destructor has detached it. Handles from
    // BeginPaint or GetDC must therefore be gone by now, as they are released rather than deleted.
    if (m_hDC && !m_bTemporary) DeleteDC();
}

HDC CDC::GetSafeHdc() const noexcept
{
    const CDC* volatile self = this;
    return self ? self->m_hDC : nullptr;
}

// Returns null for a null handle. The result is owned by its creator or by the temporary table, so
// callers must not delete it, and a temporary one should not be kept beyond the current message.
CDC* CDC::FromHandle(HDC hDC)
{
    if (!hDC) return nullptr;
    DcMaps& m = Maps();
    std::lock_guard<std::mutex> guard(m.lock);
    // The permanent table is searched first, so an object attached after a temporary wrapper was
    // made for the same handle takes precedence over it.
    auto p = m.permanent.find(hDC);
    if (p != m.permanent.end()) return p->second;
    auto t = m.temporary.find(hDC);
    if (t != m.temporary.end()) return t->second.dc.get();
    // From 256 entries on, each new wrapper first triggers a sweep that drops handles GDI no
    // longer knows. Live handles stay, so the table can still grow past 256.
    if (m.temporary.size() >= 256) {
        for (auto i = m.temporary.begin(); i != m.temporary.end();) {
            if (::GetObjectType(i->first) == 0) i = m.temporary.erase(i); else ++i;
        }
    }
    auto& slot = m.temporary[hDC];
    slot.thread = ::GetCurrentThreadId();
    slot.dc = std::make_unique<TempDC>(hDC);
    return slot.dc.get();
}

// Frees the calling thread's temporary wrappers; pointers that FromHandle handed out for them are
// dangling afterwards.
void CDC::DeleteTempMap()
{
    DcMaps& m = Maps();
    // Declared before the guard so that it is destroyed after it: the wrappers' destructors then
    // run with the mutex already released.
    std::vector<std::unique_ptr<CDC>> doomed;
    std::lock_guard<std::mutex> guard(m.lock);
    DWORD me = ::GetCurrentThreadId();
    for (auto i = m.temporary.begin(); i != m.temporary.end();) {
        if (i->second.thread == me) {
            doomed.push_back(std::move(i->second.dc));
            i = m.temporary.erase(i);
        } else {
            ++i;
        }
    }
}

// Takes ownership on success. A null handle, or an object that already holds one, gives FALSE and
// changes nothing, so a failed Create call can be passed straight in.
BOOL CDC::Attach(HDC hDC)
{
    if (!hDC || m_hDC) return FALSE;
    m_hDC = m_hAttribDC = hDC;
    DcMaps& m = Maps();
    std::lock_guard<std::mutex> guard(m.lock);
    // A second object attached to the same handle replaces the first in the table.
    m.permanent[hDC] = this;
    return TRUE;
}

// Gives up the handle without deleting it and returns it, or null if there was none.
HDC CDC::Detach()
{
    HDC h = m_hDC;
    if (h && !m_bTemporary) {
        DcMaps& m = Maps();
        std::lock_guard<std::mutex> guard(m.lock);
        auto it = m.permanent.find(h);
        // Erases the entry only if it still points here. If A and then B attached the same handle,
        // detaching A must leave B's entry alone.
        if (it != m.permanent.end() && it->second == this) m.permanent.erase(it);
    }
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC) return FALSE;
    // Detach runs first as the argument, so the table entry is gone before GDI can reuse the
    // handle value for a new DC.
    return ::DeleteDC(Detach());
}

BOOL CDC::CreateDC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void* lpInitData)
{
    return Attach(::CreateDCA(lpszDriverName, lpszDeviceName, lpszOutput, static_cast<const DEVMODEA*>(lpInitData)));
}

BOOL CDC::CreateIC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void* lpInitData)
{
    return Attach(::CreateICA(lpszDriverName, lpszDeviceName, lpszOutput, static_cast<const DEVMODEA*>(lpInitData)));
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

// The typed overloads share one pattern: a null pointer selects nothing and returns null,
// otherwise the previously selected object comes back. Callers normally select that one again
// before destroying their own, as GDI does not delete a pen or brush that is in use.
CPen* CDC::SelectObject(CPen* pPen)
{
    return pPen ? CPen::FromHandle((HPEN)::SelectObject(m_hDC, pPen->m_hObject)) : nullptr;
}
CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return pBrush ? CBrush::FromHandle((HBRUSH)::SelectObject(m_hDC, pBrush->m_hObject)) : nullptr;
}
CFont* CDC::SelectObject(CFont* pFont)
{
    return pFont ? CFont::FromHandle((HFONT)::SelectObject(m_hDC, pFont->m_hObject)) : nullptr;
}
CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    return pBitmap ? CBitmap::FromHandle((HBITMAP)::SelectObject(m_hDC, pBitmap->m_hObject)) : nullptr;
}
CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    return pObject ? CGdiObject::FromHandle(::SelectObject(m_hDC, pObject->m_hObject)) : nullptr;
}
// For a region GDI returns a complexity code instead of a handle, hence the integer cast and no
// wrapper.
int CDC::SelectObject(CRgn* pRgn) { return pRgn ? (int)(INT_PTR)::SelectObject(m_hDC, pRgn->m_hObject) : ERROR; }

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}

CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground)
{
    return pPalette ? CPalette::FromHandle(::SelectPalette(m_hDC, (HPALETTE)pPalette->m_hObject, bForceBackground)) : nullptr;
}

CPen* CDC::GetCurrentPen() const { return CPen::FromHandle((HPEN)::GetCurrentObject(m_hDC, OBJ_PEN)); }
CBrush* CDC::GetCurrentBrush() const { return CBrush::FromHandle((HBRUSH)::GetCurrentObject(m_hDC, OBJ_BRUSH)); }
CFont* CDC::GetCurrentFont() const { return CFont::FromHandle((HFONT)::GetCurrentObject(m_hDC, OBJ_FONT)); }
CBitmap* CDC::GetCurrentBitmap() const { return CBitmap::FromHandle((HBITMAP)::GetCurrentObject(m_hDC, OBJ_BITMAP)); }

// The origin and extent setters return the previous value; the zero start value is what comes back
// if GDI fails.
CPoint CDC::SetViewportOrg(int x, int y) { POINT p = {0, 0}; ::SetViewportOrgEx(m_hDC, x, y, &p); return p; }
CPoint CDC::GetViewportOrg() const { POINT p = {0, 0}; ::GetViewportOrgEx(m_hDC, &p); return p; }
CPoint CDC::OffsetViewportOrg(int w, int h) { POINT p = {0, 0}; ::OffsetViewportOrgEx(m_hDC, w, h, &p); return p; }
CSize CDC::SetViewportExt(int cx, int cy) { SIZE s = {0, 0}; ::SetViewportExtEx(m_hDC, cx, cy, &s); return s; }
CSize CDC::GetViewportExt() const { SIZE s = {0, 0}; ::GetViewportExtEx(m_hDC, &s); return s; }
CPoint CDC::SetWindowOrg(int x, int y) { POINT p = {0, 0}; ::SetWindowOrgEx(m_hDC, x, y, &p); return p; }
CPoint CDC::GetWindowOrg() const { POINT p = {0, 0}; ::GetWindowOrgEx(m_hDC, &p); return p; }
CPoint CDC::OffsetWindowOrg(int w, int h) { POINT p = {0, 0}; ::OffsetWindowOrgEx(m_hDC, w, h, &p); return p; }
CSize CDC::SetWindowExt(int cx, int cy) { SIZE s = {0, 0}; ::SetWindowExtEx(m_hDC, cx, cy, &s); return s; }
CSize CDC::GetWindowExt() const { SIZE s = {0, 0}; ::GetWindowExtEx(m_hDC, &s); return s; }

void CDC::DPtoLP(LPSIZE lpSize) const
{
    // A size has no position, so the origin and the far corner are both converted and subtracted,
    // which cancels any origin offset. With the window origin at (100, 0) in MM_TEXT, 10 x 20
    // becomes (100, 0) and (110, 20), giving 10 x 20 again.
    POINT p[2] = {{0, 0}, {lpSize->cx, lpSize->cy}};
    ::DPtoLP(m_hDC, p, 2);
    // Mapping modes whose y axis points up give a negative difference; the absolute value keeps
    // the size positive.
    lpSize->cx = std::abs(p[1].x - p[0].x);
    lpSize->cy = std::abs(p[1].y - p[0].y);
}

void CDC::LPtoDP(LPSIZE lpSize) const
{
    POINT p[2] = {{0, 0}, {lpSize->cx, lpSize->cy}};
    ::LPtoDP(m_hDC, p, 2);
    lpSize->cx = std::abs(p[1].x - p[0].x);
    lpSize->cy = std::abs(p[1].y - p[0].y);
}

int CDC::SelectClipRgn(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, pRgn ? (HRGN)pRgn->m_hObject : nullptr); }
int CDC::SelectClipRgn(CRgn* pRgn, int nMode) { return ::ExtSelectClipRgn(m_hDC, pRgn ? (HRGN)pRgn->m_hObject : nullptr, nMode); }

CPoint CDC::MoveTo(int x, int y) { POINT p = {0, 0}; ::MoveToEx(m_hDC, x, y, &p); return p; }
CPoint CDC::GetCurrentPosition() const { POINT p = {0, 0}; ::GetCurrentPositionEx(m_hDC, &p); return p; }

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) { if (pBrush) ::FillRect(m_hDC, lpRect, (HBRUSH)pBrush->m_hObject); }
void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush) { if (pBrush) ::FrameRect(m_hDC, lpRect, (HBRUSH)pBrush->m_hObject); }

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    // Zero-length opaque text fills the rectangle with the background colour, so no brush has to
    // be created. The old colour is put back afterwards.
    COLORREF old = ::SetBkColor(m_hDC, clr);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    RECT r = {x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
               clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    // The first two edges stop one pixel short, leaving the shared corners to the second colour.
    // For 10 x 6 at (0, 0) the top covers x 0 to 8 and the left y 0 to 4; the right column and
    // bottom row then take (9, 0) and (0, 5).
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, clrBottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, clrBottomRight);
}

BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush)
{
    return pRgn && pBrush ? ::FillRgn(m_hDC, (HRGN)pRgn->m_hObject, (HBRUSH)pBrush->m_hObject) : FALSE;
}

BOOL CDC::FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight)
{
    return pRgn && pBrush ? ::FrameRgn(m_hDC, (HRGN)pRgn->m_hObject, (HBRUSH)pBrush->m_hObject, nWidth, nHeight) : FALSE;
}

BOOL CDC::PaintRgn(CRgn* pRgn) { return pRgn ? ::PaintRgn(m_hDC, (HRGN)pRgn->m_hObject) : FALSE; }
BOOL CDC::InvertRgn(CRgn* pRgn) { return pRgn ? ::InvertRgn(m_hDC, (HRGN)pRgn->m_hObject) : FALSE; }

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    // A null source is passed on as a null handle, which suits raster operations that read no
    // source, such as PATCOPY.
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop)
{
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, nSrcWidth,
                        nSrcHeight, dwRop);
}

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const
{
    SIZE s = {0, 0};
    // A count of -1 is not read as NUL-terminated here: null text or a count of zero or less
    // measures as 0 x 0.
    if (lpszString && nCount > 0) ::GetTextExtentPoint32A(m_hDC, lpszString, nCount, &s);
    return s;
}

BOOL CDC::GrayString(CBrush* pBrush, GRAYSTRINGPROC lpfnOutput, LPARAM lpData, int nCount, int x, int y, int nWidth,
                     int nHeight)
{
    return ::GrayStringA(m_hDC, pBrush ? (HBRUSH)pBrush->m_hObject : nullptr, lpfnOutput, lpData, nCount, x, y, nWidth,
                         nHeight);
}

int CDC::StartDoc(LPCTSTR lpszDocName)
{
    DOCINFOA di = {};
    // GDI identifies the structure by its size field; the fields left zero mean no output file and
    // no data type.
    di.cbSize = sizeof(di);
    di.lpszDocName = lpszDocName;
    return ::StartDocA(m_hDC, &di);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(CWnd::HwndOf(pWnd))
{
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    // Clears the handle after EndPaint has released it, so ~CDC does not delete it as well.
    Detach();
}

// The destructor hands the result of Detach to ReleaseDC, so the base class finds a null handle.
// Windows expects that release on the thread that got the DC.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(CWnd::HwndOf(pWnd)) { Attach(::GetDC(m_hWnd)); }

CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(CWnd::HwndOf(pWnd)) { Attach(::GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}

// pDC must not be null, as the destructor copies to it. The buffer does not start with the
// target's pixels, so the caller has to paint the whole rectangle.
CMemDC::CMemDC(CDC* pDC, const CRect* pRect) : m_pTarget(pDC)
{
    if (pRect) m_rect = *pRect;
    else pDC->GetClipBox(&m_rect);
    CreateCompatibleDC(pDC);
    // Made compatible with the target, not with this memory DC: a new memory DC holds a 1 x 1
    // monochrome bitmap, and matching that would lose the colours.
    m_bitmap.CreateCompatibleBitmap(pDC, m_rect.Width(), m_rect.Height());
    m_hOldBitmap = ::SelectObject(m_hDC, m_bitmap.m_hObject);
    // Lets callers draw in the target's coordinates. For a rectangle starting at (100, 50),
    // drawing at (100, 50) lands on pixel (0, 0) of the bitmap.
    SetWindowOrg(m_rect.left, m_rect.top);
}

CMemDC::~CMemDC()
{
    // Copies before the bitmap is deselected. The source position equals the target position
    // because of the window origin set in the constructor. The old bitmap goes back next, since
    // m_bitmap is destroyed before ~CDC deletes the DC, and GDI will not delete a selected bitmap.
    m_pTarget->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
    ::SelectObject(m_hDC, m_hOldBitmap);
}
