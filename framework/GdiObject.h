// GDI object wrappers: each owns its handle (DeleteObject on destruction) unless detached.
#pragma once

#include "framework/Object.h"
#include "framework/Rect.h"

class CDC;

// Base of the typed wrappers, holding at most one handle. An object must not be destroyed while
// its handle is still selected into a DC, because GDI will not delete it properly then.
class CGdiObject : public CObject {
    DECLARE_DYNCREATE(CGdiObject)
public:
    CGdiObject() noexcept = default;
    ~CGdiObject() override;
    // Not copyable, since two wrappers owning one handle would both delete it.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // Null means empty. Set it through Attach and clear it through Detach or DeleteObject, which
    // keep the permanent map in step.
    HGDIOBJ m_hObject = nullptr;

    // Lets a wrapper be passed straight to GDI calls; ownership stays here, so the handle must not
    // be used after the wrapper is gone.
    operator HGDIOBJ() const noexcept { return m_hObject; }
    HGDIOBJ GetSafeHandle() const noexcept;
    // The permanent wrapper of hObject, else a temporary one freed with AfxDeleteTempMaps.
    static CGdiObject* FromHandle(HGDIOBJ hObject);
    // Frees the temporary wrappers made by the calling thread without touching their GDI objects.
    // Pointers to them must not be kept past this call.
    static void DeleteTempMap();
    // Takes ownership of hObject; FALSE when already holding one or hObject is null.
    BOOL Attach(HGDIOBJ hObject);
    // Gives up ownership without deleting.
    HGDIOBJ Detach();
    // Deletes the owned object; FALSE when there is none.
    BOOL DeleteObject();
    int GetObject(int nCount, LPVOID lpObject) const { return ::GetObject(m_hObject, nCount, lpObject); }
    UINT GetObjectType() const { return (UINT)::GetObjectType(m_hObject); }
    // Wraps a system-owned object without taking on its deletion; FALSE if this object already
    // holds a handle.
    BOOL CreateStockObject(int nIndex);
    BOOL UnrealizeObject() { return ::UnrealizeObject(m_hObject); }
    // Compares handles, not attributes: two red pens created separately differ, while two empty
    // wrappers are equal.
    bool operator==(const CGdiObject& o) const noexcept { return m_hObject == o.m_hObject; }
    bool operator!=(const CGdiObject& o) const noexcept { return m_hObject != o.m_hObject; }

protected:
    // Defined in the .cpp file, so it can be instantiated only there. T needs a default
    // constructor, as a missing wrapper is built empty and then filled.
    template <class T> static T* FromHandleAs(HGDIOBJ h);
    BOOL m_bStock = FALSE;  // stock objects are never deleted
};

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() noexcept = default;
    CPen(int nPenStyle, int nWidth, COLORREF crColor);
    // Goes through ExtCreatePen, so nPenStyle combines type, line style, caps and joins; lpStyle
    // matters only for PS_USERSTYLE.
    CPen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0, const DWORD* lpStyle = nullptr);
    static CPen* FromHandle(HPEN hPen);
    // A width of 0 gives a line one pixel wide whatever the mapping mode.
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor) { return Attach(::CreatePen(nPenStyle, nWidth, crColor)); }
    BOOL CreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0, const DWORD* lpStyle = nullptr)
    { return Attach(::ExtCreatePen(nPenStyle, nWidth, pLogBrush, nStyleCount, lpStyle)); }
    BOOL CreatePenIndirect(LPLOGPEN lpLogPen) { return Attach(::CreatePenIndirect(lpLogPen)); }
    operator HPEN() const noexcept { return (HPEN)m_hObject; }
    // Suits pens made by CreatePenIndirect or from a style, width and colour; ExtCreatePen pens
    // are described by EXTLOGPEN.
    int GetLogPen(LOGPEN* pLogPen) const { return GetObject(sizeof(LOGPEN), pLogPen); }
};

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() noexcept = default;
    // Explicit because COLORREF is a plain integer, and any number could otherwise turn silently
    // into a brush.
    explicit CBrush(COLORREF crColor);
    // nIndex is a hatch style such as HS_CROSS, not a stock object index.
    CBrush(int nIndex, COLORREF crColor);
    static CBrush* FromHandle(HBRUSH hBrush);
    BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor) { return Attach(::CreateHatchBrush(nIndex, crColor)); }
    BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush) { return Attach(::CreateBrushIndirect(lpLogBrush)); }
    // The class keyword declares CBitmap here, ahead of its definition further down. A null bitmap
    // gives FALSE.
    BOOL CreatePatternBrush(class CBitmap* pBitmap);
    // System colour brushes belong to the system, so the stock flag keeps DeleteObject from
    // freeing them. The assignment after && is intended: it runs only once Attach has succeeded.
    BOOL CreateSysColorBrush(int nIndex) { return Attach(::GetSysColorBrush(nIndex)) && (m_bStock = TRUE); }
    operator HBRUSH() const noexcept { return (HBRUSH)m_hObject; }
    int GetLogBrush(LOGBRUSH* pLogBrush) const { return GetObject(sizeof(LOGBRUSH), pLogBrush); }
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    CFont() noexcept = default;
    static CFont* FromHandle(HFONT hFont);
    // lfHeight is in logical units here: negative for character height, positive for cell height.
    BOOL CreateFontIndirect(const LOGFONT* lpLogFont) { return Attach(::CreateFontIndirect(lpLogFont)); }
    // Success does not prove that the face exists, since GDI picks the closest match when the font
    // is selected.
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename);
    // nPointSize in tenths of a point, converted with pDC's (else the screen's) vertical resolution.
    BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC = nullptr);
    // lfHeight is read as tenths of a point. The conversion works on a copy, so the caller's
    // structure is unchanged.
    BOOL CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC = nullptr);
    operator HFONT() const noexcept { return (HFONT)m_hObject; }
    int GetLogFont(LOGFONT* pLogFont) const { return GetObject(sizeof(LOGFONT), pLogFont); }
};

class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    CBitmap() noexcept = default;
    static CBitmap* FromHandle(HBITMAP hBitmap);
    // From AfxGetResourceHandle().
    BOOL LoadBitmap(UINT nIDResource);
    BOOL LoadBitmap(LPCTSTR lpszResourceName);
    // The null instance selects the system's predefined OBM_ bitmaps instead of the program's
    // resources.
    BOOL LoadOEMBitmap(UINT nIDBitmap) { return Attach(::LoadBitmap(nullptr, MAKEINTRESOURCE(nIDBitmap))); }
    // With a null lpBits the pixels start undefined, so draw over the whole bitmap before showing
    // it.
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
    { return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits)); }
    BOOL CreateBitmapIndirect(LPBITMAP lpBitmap) { return Attach(::CreateBitmapIndirect(lpBitmap)); }
    // A null pDC means the format of the screen.
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    // Makes an ordinary compatible bitmap, which this object owns like any other.
    BOOL CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight) { return CreateCompatibleBitmap(pDC, nWidth, nHeight); }
    operator HBITMAP() const noexcept { return (HBITMAP)m_hObject; }
    int GetBitmap(BITMAP* pBitMap) const { return GetObject(sizeof(BITMAP), pBitMap); }
    CSize GetBitmapDimension() const;
};

class CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    CRgn() noexcept = default;
    static CRgn* FromHandle(HRGN hRgn);
    operator HRGN() const noexcept { return (HRGN)m_hObject; }
    // The right and bottom edges are excluded: (0, 0, 10, 10) covers pixels 0 to 9 each way.
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
    BOOL CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateEllipticRgn(x1, y1, x2, y2)); }
    BOOL CreateEllipticRgnIndirect(LPCRECT lpRect) { return Attach(::CreateEllipticRgnIndirect(lpRect)); }
    BOOL CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode) { return Attach(::CreatePolygonRgn(lpPoints, nCount, nMode)); }
    // lpPoints holds the polygons one after another and nCount is the number of polygons: counts
    // of {3, 4} need nCount 2 and seven points.
    BOOL CreatePolyPolygonRgn(const POINT* lpPoints, const INT* lpPolyCounts, int nCount, int nPolyFillMode)
    { return Attach(::CreatePolyPolygonRgn(lpPoints, lpPolyCounts, nCount, nPolyFillMode)); }
    // x3 and y3 are the full width and height of the corner ellipse, so 10 and 10 round each
    // corner with a radius of 5.
    BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3) { return Attach(::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3)); }
    BOOL CreateFromPath(CDC* pDC);
    // Region operations need this region created already (e.g. CreateRectRgn(0,0,0,0)).
    void SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn((HRGN)m_hObject, x1, y1, x2, y2); }
    // The rectangle is read field by field, so r must not be null.
    void SetRectRgn(LPCRECT r) { ::SetRectRgn((HRGN)m_hObject, r->left, r->top, r->right, r->bottom); }
    // This region receives the result and its old shape is lost, though it may also be one of the
    // sources. The return value is the kind of region, or ERROR.
    int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode);
    // Copies the shape into this region's existing handle, so the two stay independent.
    int CopyRgn(const CRgn* pRgnSrc);
    BOOL EqualRgn(const CRgn* pRgn) const;
    int OffsetRgn(int x, int y) { return ::OffsetRgn((HRGN)m_hObject, x, y); }
    int OffsetRgn(POINT point) { return OffsetRgn(point.x, point.y); }
    // Gives the bounding box of the whole region, which may include points outside a complex one.
    int GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox((HRGN)m_hObject, lpRect); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion((HRGN)m_hObject, x, y); }
    BOOL PtInRegion(POINT point) const { return PtInRegion(point.x, point.y); }
    // True as soon as some part of the rectangle overlaps; it need not lie fully inside.
    BOOL RectInRegion(LPCRECT lpRect) const { return ::RectInRegion((HRGN)m_hObject, lpRect); }
};

class CPalette : public CGdiObject {
    DECLARE_DYNAMIC(CPalette)
public:
    CPalette() noexcept = default;
    static CPalette* FromHandle(HPALETTE hPalette);
    operator HPALETTE() const noexcept { return (HPALETTE)m_hObject; }
    BOOL CreatePalette(LPLOGPALETTE lpLogPalette) { return Attach(::CreatePalette(lpLogPalette)); }
    BOOL CreateHalftonePalette(CDC* pDC);
    int GetEntryCount() const;
    // With a null lpPaletteColors the call returns the number of entries instead of copying.
    UINT GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) const
    { return ::GetPaletteEntries((HPALETTE)m_hObject, nStartIndex, nNumEntries, lpPaletteColors); }
    // Changes to a palette already in use show only after it is realized again.
    UINT SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors)
    { return ::SetPaletteEntries((HPALETTE)m_hObject, nStartIndex, nNumEntries, lpPaletteColors); }
    UINT GetNearestPaletteIndex(COLORREF crColor) const { return ::GetNearestPaletteIndex((HPALETTE)m_hObject, crColor); }
    // Shrinking drops the entries at the end; growing adds black ones.
    BOOL ResizePalette(UINT nNumEntries) { return ::ResizePalette((HPALETTE)m_hObject, nNumEntries); }
    // Only entries created with the PC_RESERVED flag are changed.
    void AnimatePalette(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors)
    { ::AnimatePalette((HPALETTE)m_hObject, nStartIndex, nNumEntries, lpPaletteColors); }
};
