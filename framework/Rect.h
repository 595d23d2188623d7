// CRect: value type over the Win32 RECT record.
#pragma once

#include "framework/Point.h"

// Wraps the Win32 RECT with geometry operations, adding no data, so a CRect converts to LPRECT or
// LPCRECT for direct use in API calls. Right and bottom are exclusive edges: width is right minus
// left. Edges may be stored in any order, and nothing reorders them until NormalizeRect is called;
// Win32 tests such as IsRectEmpty and PtInRect expect them ordered. Set operations and comparisons
// go to the Win32 functions, while moving and resizing are done here on the four edges.
class CRect : public RECT {
public:
    CRect() noexcept { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b) noexcept { left = l; top = t; right = r; bottom = b; }
    CRect(const RECT& r) noexcept { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
    // A null pointer is accepted here and gives the zero rectangle, unlike in CopyRect and the
    // pointer forms of InflateRect and DeflateRect.
    CRect(LPCRECT r) noexcept { if (r) { *static_cast<RECT*>(this) = *r; } else { left = top = right = bottom = 0; } }
    // Point (10,20) with size (30,40) gives the edges 10, 20, 40, 60.
    CRect(POINT topLeft, SIZE size) noexcept { left = topLeft.x; top = topLeft.y; right = left + size.cx; bottom = top + size.cy; }
    CRect(POINT topLeft, POINT bottomRight) noexcept { left = topLeft.x; top = topLeft.y; right = bottomRight.x; bottom = bottomRight.y; }

    // Negative when the edges are swapped; call NormalizeRect first if a true extent is needed.
    int Width() const noexcept { return right - left; }
    int Height() const noexcept { return bottom - top; }
    CSize Size() const noexcept { return CSize(Width(), Height()); }
    // Relies on left and top lying next to each other in RECT in the order of POINT's x and y, as
    // right and bottom do. The result is a reference into this rectangle, so writing to it moves
    // the corner.
    CPoint& TopLeft() noexcept { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() noexcept { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const noexcept { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const noexcept { return *reinterpret_cast<const CPoint*>(&right); }
    // Integer division drops the fraction toward zero: edges 0 and 5 give 2, edges -5 and 0 give
    // -2.
    CPoint CenterPoint() const noexcept { return CPoint((left + right) / 2, (top + bottom) / 2); }

    operator LPRECT() noexcept { return this; }
    operator LPCRECT() const noexcept { return this; }

    // True whenever width or height is zero or negative, so (5,5,5,9) is empty although
    // IsRectNull, which wants four zeros, is false for it.
    BOOL IsRectEmpty() const noexcept { return ::IsRectEmpty(this); }
    BOOL IsRectNull() const noexcept { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    // Left and top edges count as inside, right and bottom do not: (0,0,10,10) contains (9,9) but
    // not (10,10).
    BOOL PtInRect(POINT p) const noexcept { return ::PtInRect(this, p); }
    void SetRect(int l, int t, int r, int b) noexcept { left = l; top = t; right = r; bottom = b; }
    void SetRect(POINT tl, POINT br) noexcept { SetRect(tl.x, tl.y, br.x, br.y); }
    void SetRectEmpty() noexcept { left = top = right = bottom = 0; }
    // src is read without a check and must not be null.
    void CopyRect(LPCRECT src) noexcept { *static_cast<RECT*>(this) = *src; }
    BOOL EqualRect(LPCRECT r) const noexcept { return ::EqualRect(this, r); }

    // Each side moves outward, so the width grows by 2x and the height by 2y. Negative values
    // shrink, which DeflateRect builds on; shrinking too far makes the edges cross.
    void InflateRect(int x, int y) noexcept { left -= x; top -= y; right += x; bottom += y; }
    void InflateRect(SIZE s) noexcept { InflateRect(s.cx, s.cy); }
    // The four fields of r are used as separate margins per side, not as a position.
    void InflateRect(LPCRECT r) noexcept { left -= r->left; top -= r->top; right += r->right; bottom += r->bottom; }
    void InflateRect(int l, int t, int r, int b) noexcept { left -= l; top -= t; right += r; bottom += b; }
    void DeflateRect(int x, int y) noexcept { InflateRect(-x, -y); }
    void DeflateRect(SIZE s) noexcept { InflateRect(-s.cx, -s.cy); }
    void DeflateRect(LPCRECT r) noexcept { left += r->left; top += r->top; right -= r->right; bottom -= r->bottom; }
    void DeflateRect(int l, int t, int r, int b) noexcept { InflateRect(-l, -t, -r, -b); }
    void OffsetRect(int x, int y) noexcept { left += x; right += x; top += y; bottom += y; }
    void OffsetRect(POINT p) noexcept { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) noexcept { OffsetRect(s.cx, s.cy); }
    void MoveToXY(int x, int y) noexcept { OffsetRect(x - left, y - top); }
    void MoveToXY(POINT p) noexcept { MoveToXY(p.x, p.y); }
    // right is set first because Width() still needs the old left: 10..30 moved to 5 becomes
    // 5..25. MoveToY keeps the same order.
    void MoveToX(int x) noexcept { right = Width() + x; left = x; }
    void MoveToY(int y) noexcept { bottom = Height() + y; top = y; }
    // Swaps the edges so that left <= right and top <= bottom.
    void NormalizeRect() noexcept;
    // Without an overlap the result is set to all zeros and FALSE is returned.
    BOOL IntersectRect(LPCRECT a, LPCRECT b) noexcept { return ::IntersectRect(this, a, b); }
    // An empty source is ignored, so uniting with it does not stretch the result toward the
    // origin.
    BOOL UnionRect(LPCRECT a, LPCRECT b) noexcept { return ::UnionRect(this, a, b); }
    // Cuts only if b spans a fully in one direction, as the rest must still be a rectangle:
    // (0,0,10,10) less (6,0,12,10) gives (0,0,6,10), but less (6,2,12,8) it stays whole.
    BOOL SubtractRect(LPCRECT a, LPCRECT b) noexcept { return ::SubtractRect(this, a, b); }

    bool operator==(const RECT& r) const noexcept { return ::EqualRect(this, &r) != FALSE; }
    bool operator!=(const RECT& r) const noexcept { return !(*this == r); }
    void operator+=(POINT p) noexcept { OffsetRect(p); }
    void operator-=(POINT p) noexcept { OffsetRect(-p.x, -p.y); }
    void operator+=(SIZE s) noexcept { OffsetRect(s); }
    void operator-=(SIZE s) noexcept { OffsetRect(-s.cx, -s.cy); }
    // The Win32 call allows the destination to be one of the sources, so no temporary is needed.
    void operator&=(const RECT& r) noexcept { ::IntersectRect(this, this, &r); }
    void operator|=(const RECT& r) noexcept { ::UnionRect(this, this, &r); }
    CRect operator+(POINT p) const noexcept { CRect r(*this); r.OffsetRect(p); return r; }
    CRect operator-(POINT p) const noexcept { CRect r(*this); r.OffsetRect(-p.x, -p.y); return r; }
    CRect operator&(const RECT& o) const noexcept { CRect r; ::IntersectRect(&r, this, &o); return r; }
    CRect operator|(const RECT& o) const noexcept { CRect r; ::UnionRect(&r, this, &o); return r; }
};

// Each axis is handled on its own: (30,2,10,5) becomes (10,2,30,5). Useful after a rectangle was
// dragged out leftward or upward.
inline void CRect::NormalizeRect() noexcept
{
    if (left > right) { LONG t = left; left = right; right = t; }
    if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
}
