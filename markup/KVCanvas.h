// CKVCanvas: the surface the markup layer draws on, in client pixels. Each markup describes what it draws once, in
// these calls; a device context (window, memory bitmap, printer, metafile) takes them as the GDI calls of the same
// names (CKVGdiCanvas), the display device's back buffer as pixels written by our own loops (CKVPixelCanvas).
#pragma once

#include <windows.h>

class CDC;

// A cosmetic pen: one pixel wide, solid or dotted.
struct KVPen
{
    COLORREF cr = 0;
    bool bDotted = false;
};

// One step of a path drawn with one pen: a move, a line from the current point, or a counter-clockwise arc of the
// ellipse in rc from the ray through start to the ray through end, joined by a line from the current point (the
// current point then lies on the arc's end).
struct KVPathStep
{
    enum Kind
    {
        kMoveTo,
        kLineTo,
        kArcTo,
    };
    Kind nKind;
    POINT pt;     // kMoveTo, kLineTo
    RECT rc;      // kArcTo
    POINT start;  // kArcTo
    POINT end;    // kArcTo
};

// An area filled in one colour: the union of a few rectangles, polygons (alternate rule), rounded rectangles and
// ellipses, as the regions of the same names hold them (right and bottom edges excluded).
class KVRegion
{
public:
    struct Part
    {
        enum Kind
        {
            kRect,
            kPolygon,
            kRoundRect,
            kEllipse,
        };
        Kind nKind;
        RECT rc;           // kRect, kRoundRect, kEllipse
        int nCornerWidth;  // kRoundRect
        int nCornerHeight; // kRoundRect
        POINT pts[8];      // kPolygon
        int nPoints;       // kPolygon
    };
    static const int kMaxParts = 12;

    void AddRect(const RECT& rc);
    void AddPolygon(const POINT* pts, int nPoints); // at most 8 points are kept
    void AddRoundRect(const RECT& rc, int nCornerWidth, int nCornerHeight);
    void AddEllipse(const RECT& rc);
    int GetPartCount() const noexcept { return m_nParts; }
    const Part& GetPart(int i) const noexcept { return m_parts[i]; }

private:
    Part* Append(Part::Kind nKind);
    Part m_parts[kMaxParts] = {};
    int m_nParts = 0;
};

class CKVCanvas
{
public:
    virtual ~CKVCanvas() = default;

    // Lines between consecutive points; the last point is not drawn.
    virtual void Polyline(const POINT* pts, int nPoints, const KVPen& pen) = 0;
    // The inside of the closed polygon by the alternate rule, without an outline.
    virtual void Polygon(const POINT* pts, int nPoints, COLORREF crFill) = 0;
    // The pixels from (left, top) to (right - 1, bottom - 1).
    virtual void FillRect(const RECT& rc, COLORREF crFill) = 0;
    virtual void FillRegion(const KVRegion& region, COLORREF crFill) = 0;
    // Outlines through (left, top) and (right - 1, bottom - 1), not filled.
    virtual void Rectangle(const RECT& rc, const KVPen& pen) = 0;
    virtual void RoundRect(const RECT& rc, int nCornerWidth, int nCornerHeight, const KVPen& pen) = 0;
    // The ellipse in rc, outlined, and filled when pcrFill is given.
    virtual void Ellipse(const RECT& rc, const KVPen& pen, const COLORREF* pcrFill) = 0;
    // The counter-clockwise arc of the ellipse in rc from the ray through start to the ray through end.
    virtual void Arc(const RECT& rc, POINT start, POINT end, const KVPen& pen) = 0;
    virtual void Path(const KVPathStep* steps, int nSteps, const KVPen& pen) = 0;
    // A line of text at (x, y) by the alignment flags (TA_...), on a transparent background.
    virtual void TextOut(const LOGFONTA& font, COLORREF cr, UINT nAlign, int x, int y, const char* text, int nLength) = 0;
    // The extents of every prefix of the text in the font (pExtents may be null) and of the whole text.
    virtual BOOL GetTextExtents(const LOGFONTA& font, const char* text, int nLength, INT* pExtents, SIZE& size) = 0;
    // The rectangle that can be drawn in; FALSE when it is not known.
    virtual BOOL GetClipBox(RECT& rc) = 0;
    // FALSE for a canvas without a surface, which draws and measures nothing.
    virtual BOOL IsDrawable() const = 0;
    // A device context over the same surface, for drawing not expressed in these calls; null when there is none.
    // What the canvas drew before is on the surface when it returns.
    virtual CDC* GetDC() = 0;

    // Items drawn one over the other: an area that a later item fills opaquely hides what earlier items draw there,
    // and a canvas that keeps such covers may leave those pixels out. Every cover is given, in the items' order,
    // before the first item begins.
    virtual bool KeepsCovers() const { return false; }
    // Item nItem fills every pixel of rc opaquely.
    virtual void AddCover(const RECT& /*rc*/, int /*nItem*/) {}
    // Item nItem, which draws within bounds (null: anywhere), is drawn next; pOwner is what it draws, the same
    // from one frame to the next. True when all of bounds lies under later items' covers.
    virtual bool BeginItem(int /*nItem*/, const void* /*pOwner*/, const RECT* /*pBounds*/) { return false; }
};
