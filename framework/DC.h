// Device contexts: CDC and the scoped CPaintDC, CClientDC, CWindowDC; CMemDC for flicker-free painting.
#pragma once

#include "framework/GdiObject.h"
#include "framework/String.h"

// A forward declaration is enough, as only pointers to CWnd appear here.
class CWnd;

// Owns at most one HDC. An object filled by Attach or a Create function deletes its handle on
// destruction unless Detach is called first; wrappers from FromHandle merely borrow theirs. The
// inline members forward to the GDI function of the same name, so their return values and failure
// codes are GDI's own.
class CDC : public CObject {
    DECLARE_DYNCREATE(CDC)
public:
    // Starts without a handle; Attach or one of the Create functions has to succeed before
    // drawing.
    CDC() noexcept = default;
    // Deletes a DC this object created (CreateDC / CreateCompatibleDC) or was attached to.
    ~CDC() override;
    // A copy would delete the same handle a second time, and the handle table can name just one
    // owner.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Null when nothing is attached. Assigning it directly bypasses the table, so FromHandle would
    // not find this object; use Attach and Detach.
    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;  // same as m_hDC; kept for source compatibility

    // Lets the object be passed where Win32 expects an HDC. Ownership stays here, so the receiver
    // must not delete the handle.
    operator HDC() const noexcept { return m_hDC; }
    HDC GetSafeHdc() const noexcept;
    // The permanent object for hDC, else a temporary one freed with AfxDeleteTempMaps.
    static CDC* FromHandle(HDC hDC);
    // Affects the calling thread's wrappers only. Call it when no pointer from FromHandle, or from
    // GetCurrentPen and the like on other DC wrappers, is still needed.
    static void DeleteTempMap();
    // FALSE leaves ownership of hDC with the caller.
    BOOL Attach(HDC hDC);
    // After this the caller must delete or release the returned handle in the way that fits its
    // origin.
    HDC Detach();
    // FALSE if there is no handle; otherwise the object is empty afterwards and can be attached
    // again.
    BOOL DeleteDC();
    BOOL CreateDC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void* lpInitData);
    // An information context answers queries such as GetDeviceCaps but cannot be drawn on.
    BOOL CreateIC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void* lpInitData);
    // pDC null: compatible with the screen.
    BOOL CreateCompatibleDC(CDC* pDC);
    // Looks up the window the DC belongs to; a memory DC belongs to none.
    CWnd* GetWindow() const;
    // Returns the saved level to hand to RestoreDC, or 0 on failure.
    int SaveDC() { return ::SaveDC(m_hDC); }
    // A positive value names a level from SaveDC, a negative one counts back: -1 restores the
    // latest save. Levels saved after the restored one are discarded.
    BOOL RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
    int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }
    BOOL IsPrinting() const noexcept { return m_bPrinting; }
    // A plain flag for callers to set; StartDoc and EndDoc do not touch it.
    BOOL m_bPrinting = FALSE;

    // Objects. Each returns the previously selected object as a (possibly temporary) wrapper.
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CFont* SelectObject(CFont* pFont);
    CBitmap* SelectObject(CBitmap* pBitmap);
    // Picked when the pointer's static type is the base class; pens, brushes, fonts and bitmaps
    // have closer overloads that return their own type.
    CGdiObject* SelectObject(CGdiObject* pObject);
    // Region selection returns the region type (SIMPLEREGION ...), like SelectClipRgn.
    int SelectObject(CRgn* pRgn);
    // HGDIOBJ is a void pointer, so raw HPEN, HBRUSH or HFONT values end up here. The old handle
    // is returned bare and no wrapper is made.
    HGDIOBJ SelectObject(HGDIOBJ hObject) { return ::SelectObject(m_hDC, hObject); }
    CGdiObject* SelectStockObject(int nIndex);
    // Selecting a palette does not yet change the colours shown; RealizePalette has to follow.
    CPalette* SelectPalette(CPalette* pPalette, BOOL bForceBackground);
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }
    // This and the next three return the object selected now without changing the selection; the
    // DC still uses it.
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    // Attributes.
    int SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }
    int GetROP2() const { return ::GetROP2(m_hDC); }
    int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    COLORREF SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    COLORREF SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    UINT SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
    UINT GetTextAlign() const { return ::GetTextAlign(m_hDC); }
    int SetPolyFillMode(int nPolyFillMode) { return ::SetPolyFillMode(m_hDC, nPolyFillMode); }
    int GetPolyFillMode() const { return ::GetPolyFillMode(m_hDC); }
    int SetStretchBltMode(int nStretchMode) { return ::SetStretchBltMode(m_hDC, nStretchMode); }
    int SetArcDirection(int nArcDirection) { return ::SetArcDirection(m_hDC, nArcDirection); }
    int SetTextCharacterExtra(int nCharExtra) { return ::SetTextCharacterExtra(m_hDC, nCharExtra); }

    // Mapping.
    int SetMapMode(int nMapMode) { return ::SetMapMode(m_hDC, nMapMode); }
    int GetMapMode() const { return ::GetMapMode(m_hDC); }
    CPoint SetViewportOrg(int x, int y);
    // The POINT, SIZE and RECT overloads here unpack their argument and forward, so changes belong
    // in the version taking separate numbers.
    CPoint SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
    CPoint GetViewportOrg() const;
    CPoint OffsetViewportOrg(int nWidth, int nHeight);
    CSize SetViewportExt(int cx, int cy);
    CSize SetViewportExt(SIZE size) { return SetViewportExt(size.cx, size.cy); }
    CSize GetViewportExt() const;
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
    CPoint GetWindowOrg() const;
    CPoint OffsetWindowOrg(int nWidth, int nHeight);
    CSize SetWindowExt(int cx, int cy);
    CSize SetWindowExt(SIZE size) { return SetWindowExt(size.cx, size.cy); }
    CSize GetWindowExt() const;
    // Converts the points in place; nCount must not exceed the length of the array.
    void DPtoLP(LPPOINT lpPoints, int nCount = 1) const { ::DPtoLP(m_hDC, lpPoints, nCount); }
    // A RECT is four LONGs in the order of two POINTs, so both corners convert in one call. The
    // result is not normalised: with a y axis pointing up, top ends up greater than bottom.
    void DPtoLP(LPRECT lpRect) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(lpRect), 2); }
    // Unlike the point version, this ignores the origins and yields non-negative sizes.
    void DPtoLP(LPSIZE lpSize) const;
    void LPtoDP(LPPOINT lpPoints, int nCount = 1) const { ::LPtoDP(m_hDC, lpPoints, nCount); }
    void LPtoDP(LPRECT lpRect) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(lpRect), 2); }
    void LPtoDP(LPSIZE lpSize) const;

    // Clipping.
    int IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
    // Clipping can only shrink here, so a wider area needs SelectClipRgn or a RestoreDC.
    int IntersectClipRect(LPCRECT lpRect) { return IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    int ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
    int ExcludeClipRect(LPCRECT lpRect) { return ExcludeClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    // pRgn null removes the clip region.
    int SelectClipRgn(CRgn* pRgn);
    // nMode says how pRgn combines with the present clip region, such as RGN_AND or RGN_DIFF. A
    // null region is meaningful just with RGN_COPY, which removes the clipping.
    int SelectClipRgn(CRgn* pRgn, int nMode);
    // The box is in logical units, and the return value is the region type, so an empty clip area
    // shows as NULLREGION.
    int GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
    BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
    BOOL RectVisible(LPCRECT lpRect) const { return ::RectVisible(m_hDC, lpRect); }

    // Lines and shapes.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    // Draws from the current position up to but not including the end point, then moves there.
    // After MoveTo(0, 0), LineTo(10, 0) covers x 0 to 9 with a one-pixel pen.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    CPoint GetCurrentPosition() const;
    // Neither starts from nor moves the current position.
    BOOL Polyline(const POINT* lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
    // lpPolyPoints holds the number of points of each line, and nCount is the length of that
    // array. Counts 3 and 2 with nCount 2 read five points.
    BOOL PolyPolyline(const POINT* lpPoints, const DWORD* lpPolyPoints, int nCount) { return ::PolyPolyline(m_hDC, lpPoints, lpPolyPoints, nCount); }
    // Closes the figure itself, so the first point need not be repeated.
    BOOL Polygon(const POINT* lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
    BOOL PolyPolygon(const POINT* lpPoints, const INT* lpPolyCounts, int nCount) { return ::PolyPolygon(m_hDC, lpPoints, lpPolyCounts, nCount); }
    // One start point plus three for each curve: 4 points give one curve, 7 give two.
    BOOL PolyBezier(const POINT* lpPoints, int nCount) { return ::PolyBezier(m_hDC, lpPoints, nCount); }
    // The right and bottom coordinates lie outside the figure: (0, 0, 10, 10) reaches pixel 9 in
    // both directions.
    BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
    BOOL Rectangle(LPCRECT lpRect) { return Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) { return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3); }
    // point gives the full width and height of the corner ellipse, not its radii.
    BOOL RoundRect(LPCRECT lpRect, POINT point) { return RoundRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, point.x, point.y); }
    BOOL Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
    BOOL Ellipse(LPCRECT lpRect) { return Ellipse(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    // The first four values bound the ellipse. The last two points need not lie on it; lines from
    // the centre through them mark start and end, and SetArcDirection decides which way round.
    BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) { return ::Arc(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4); }
    BOOL Arc(LPCRECT lpRect, POINT ptStart, POINT ptEnd) { return Arc(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, ptStart.x, ptStart.y, ptEnd.x, ptEnd.y); }
    // Also draws a line from the current position to the start of the arc and leaves the position
    // at its end, which Arc does not.
    BOOL ArcTo(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) { return ::ArcTo(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4); }
    BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) { return ::Pie(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4); }
    BOOL Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) { return ::Chord(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4); }
    // Returns the colour really set, which can differ from crColor on devices with fewer colours.
    COLORREF SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }
    COLORREF SetPixel(POINT point, COLORREF crColor) { return SetPixel(point.x, point.y, crColor); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT point) const { return GetPixel(point.x, point.y); }

    // Fills and frames.
    void FillRect(LPCRECT lpRect, CBrush* pBrush);
    // Fills with a colour; the background colour is left as it was.
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    // Takes a width and height, not a right and bottom edge: x 5 with cx 10 ends at 15.
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    void FrameRect(LPCRECT lpRect, CBrush* pBrush);
    // Inverting the same rectangle twice restores it.
    void InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
    // Drawn by XOR, so a second call with the same rectangle erases the frame.
    void DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
    // Top and left edges in clrTopLeft, bottom and right in clrBottomRight, one pixel wide.
    void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
    // lpRect is writable because BF_ADJUST shrinks it to the area inside the edge.
    BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) { return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags); }
    BOOL DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState) { return ::DrawFrameControl(m_hDC, lpRect, nType, nState); }
    BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
    BOOL DrawIcon(POINT point, HICON hIcon) { return DrawIcon(point.x, point.y, hIcon); }
    BOOL FillRgn(CRgn* pRgn, CBrush* pBrush);
    BOOL FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight);
    BOOL PaintRgn(CRgn* pRgn);
    BOOL InvertRgn(CRgn* pRgn);
    // crColor is the boundary at which filling stops; the fill itself uses the selected brush.
    BOOL FloodFill(int x, int y, COLORREF crColor) { return ::FloodFill(m_hDC, x, y, crColor); }

    // Bit blocks.
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, DWORD dwRop);
    // Paints with the brush selected in the DC, so select it first.
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) { return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop); }

    // Text.
    BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount) { return ::TextOut(m_hDC, x, y, lpszString, nCount); }
    // The length is passed explicitly, so embedded NUL characters do not cut the text short.
    BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, str, str.GetLength()); }
    // A null lpDxWidths uses the font's normal spacing; otherwise it needs one entry for each
    // character.
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount, LPINT lpDxWidths)
    { return ::ExtTextOut(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths); }
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, LPINT lpDxWidths)
    { return ExtTextOut(x, y, nOptions, lpRect, str, (UINT)str.GetLength(), lpDxWidths); }
    // nCount -1: the text is NUL-terminated.
    int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) { return ::DrawText(m_hDC, lpszString, nCount, lpRect, nFormat); }
    // lpRect is writable because DT_CALCRECT stores the measured rectangle there instead of
    // drawing.
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat) { return DrawText(str, str.GetLength(), lpRect, nFormat); }
    CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;
    CSize GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }
    // Same result as GetTextExtent, since one handle serves both output and measurement.
    CSize GetOutputTextExtent(const CString& str) const { return GetTextExtent(str); }
    BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const { return ::GetTextMetrics(m_hDC, lpMetrics); }
    // nCount is the size of the buffer in characters, including room for the terminating NUL.
    int GetTextFace(int nCount, LPTSTR lpszFacename) const { return ::GetTextFace(m_hDC, nCount, lpszFacename); }
    BOOL GrayString(CBrush* pBrush, GRAYSTRINGPROC lpfnOutput, LPARAM lpData, int nCount, int x, int y, int nWidth, int nHeight);

    // Paths.
    BOOL BeginPath() { return ::BeginPath(m_hDC); }
    // Figures drawn since BeginPath are recorded rather than painted. The path must be closed here
    // before it can be stroked or filled.
    BOOL EndPath() { return ::EndPath(m_hDC); }
    BOOL StrokePath() { return ::StrokePath(m_hDC); }
    BOOL FillPath() { return ::FillPath(m_hDC); }
    // Needed when both are wanted: StrokePath and FillPath each discard the path, so the second of
    // two separate calls would find none.
    BOOL StrokeAndFillPath() { return ::StrokeAndFillPath(m_hDC); }

    // Printing.
    int StartDoc(LPDOCINFO lpDocInfo) { return ::StartDoc(m_hDC, lpDocInfo); }
    int StartDoc(LPCTSTR lpszDocName);
    // Finishes the job begun by StartDoc, after the last EndPage. Pages go in between as StartPage
    // and EndPage pairs.
    int EndDoc() { return ::EndDoc(m_hDC); }
    // Ends the job in place of EndDoc and drops what has not been printed.
    int AbortDoc() { return ::AbortDoc(m_hDC); }
    int StartPage() { return ::StartPage(m_hDC); }
    int EndPage() { return ::EndPage(m_hDC); }
    int Escape(int nEscape, int nCount, LPCSTR lpszInData, LPVOID lpOutData) { return ::Escape(m_hDC, nEscape, nCount, lpszInData, lpOutData); }

protected:
    // TRUE marks a borrowed handle: ~CDC then does not delete it and Detach skips the permanent
    // table.
    BOOL m_bTemporary = FALSE;
};

// BeginPaint / EndPaint for the scope of the object.
class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    // Meant for WM_PAINT handlers: BeginPaint validates the update region, without which Windows
    // keeps sending the message.
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    // Filled by BeginPaint and handed back to EndPaint, so handlers may read rcPaint but should
    // not change the structure.
    PAINTSTRUCT m_ps{};

protected:
    // Kept as a bare handle, so the destructor does not need the CWnd object.
    HWND m_hWnd = nullptr;
};

// GetDC / ReleaseDC of the client area for the scope of the object.
class CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)
public:
    // May be used outside WM_PAINT, since it neither needs nor validates an update region.
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    // ReleaseDC needs the same window that GetDC was given.
    HWND m_hWnd = nullptr;
};

// GetWindowDC / ReleaseDC for the scope of the object.
class CWindowDC : public CDC {
    DECLARE_DYNAMIC(CWindowDC)
public:
    // Covers the title bar, borders and scroll bars too, with (0, 0) at the window's top left
    // corner rather than the client area's.
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd = nullptr;
};

// Off-screen buffer over pDC's rectangle (default: its clip box); drawing goes to the
// buffer, which is copied to pDC on destruction.
class CMemDC : public CDC {
public:
    // pRect is in the target's coordinates and is copied, so it may be a local of the caller.
    CMemDC(CDC* pDC, const CRect* pRect = nullptr);
    ~CMemDC() override;
    CDC* GetTargetDC() const noexcept { return m_pTarget; }

private:
    // Not owned; it must outlive this object, because the destructor still draws to it.
    CDC* m_pTarget;
    CBitmap m_bitmap;
    // The bitmap the memory DC started with, put back before m_bitmap goes away.
    HGDIOBJ m_hOldBitmap = nullptr;
    CRect m_rect;
};
