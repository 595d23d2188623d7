// CSize and CPoint: value types over the Win32 SIZE and POINT records.
#pragma once

#include <windows.h>

// Adds constructors and arithmetic to the Win32 SIZE and POINT without adding data, so objects can
// be passed wherever the plain records are expected. Operands are taken as SIZE or POINT, and the
// operand's type picks the overload: moving a point by a size gives a point, while subtracting two
// points gives a size. Compound operators change the object and return nothing, so they cannot be
// chained.
class CPoint;

class CSize : public SIZE {
public:
    CSize() noexcept { cx = 0; cy = 0; }
    CSize(int initCX, int initCY) noexcept { cx = initCX; cy = initCY; }
    CSize(SIZE s) noexcept { cx = s.cx; cy = s.cy; }
    explicit CSize(POINT p) noexcept { cx = p.x; cy = p.y; }
    // The casts to short keep the sign of each half: 0xFFFE0003 gives cx = 3 and cy = -2. Without
    // them cy would be 65534.
    explicit CSize(DWORD dw) noexcept { cx = (short)LOWORD(dw); cy = (short)HIWORD(dw); }

    bool operator==(SIZE s) const noexcept { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const noexcept { return !(*this == s); }
    void operator+=(SIZE s) noexcept { cx += s.cx; cy += s.cy; }
    void operator-=(SIZE s) noexcept { cx -= s.cx; cy -= s.cy; }
    void SetSize(int CX, int CY) noexcept { cx = CX; cy = CY; }
    CSize operator+(SIZE s) const noexcept { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const noexcept { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const noexcept { return CSize(-cx, -cy); }
};

class CPoint : public POINT {
public:
    CPoint() noexcept { x = 0; y = 0; }
    CPoint(int initX, int initY) noexcept { x = initX; y = initY; }
    CPoint(POINT p) noexcept { x = p.x; y = p.y; }
    // Explicit, as is the reverse conversion in CSize, so a distance turns into a position only
    // where the code says so.
    explicit CPoint(SIZE s) noexcept { x = s.cx; y = s.cy; }
    // Packed coordinates as in mouse-message LPARAMs (signed 16-bit halves).
    explicit CPoint(LPARAM dwPoint) noexcept { x = (short)LOWORD(dwPoint); y = (short)HIWORD(dwPoint); }

    void Offset(int xOffset, int yOffset) noexcept { x += xOffset; y += yOffset; }
    void Offset(POINT p) noexcept { x += p.x; y += p.y; }
    void Offset(SIZE s) noexcept { x += s.cx; y += s.cy; }
    void SetPoint(int X, int Y) noexcept { x = X; y = Y; }

    bool operator==(POINT p) const noexcept { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const noexcept { return !(*this == p); }
    void operator+=(SIZE s) noexcept { x += s.cx; y += s.cy; }
    void operator-=(SIZE s) noexcept { x -= s.cx; y -= s.cy; }
    void operator+=(POINT p) noexcept { x += p.x; y += p.y; }
    void operator-=(POINT p) noexcept { x -= p.x; y -= p.y; }
    CPoint operator+(SIZE s) const noexcept { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const noexcept { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator+(POINT p) const noexcept { return CPoint(x + p.x, y + p.y); }
    // Difference of two points is a size.
    CSize operator-(POINT p) const noexcept { return CSize(x - p.x, y - p.y); }
    CPoint operator-() const noexcept { return CPoint(-x, -y); }
};
