// CKVMDimension: what the linear, angular and radius dimension markups share: their style (arrow, extension,
// text and font), the colour and pen, filled arrowheads, the text turned with the dimension and its box, the grips
// with their pick and drag, and the inverted rubber band that the dimension tool shows while a grip is dragged.
#pragma once

#include "markup/KVEntity.h"

class CKVFieldExchange;
class CXmlNode;

// Angles as the dimension markups compute them: pi taken as 3.1415926.
const double kDimPi = 3.1415926;
const double kDimQuarterTurn = 1.5707963;
const double kDimThreeQuarterTurn = 4.71238898038469;
inline double DegToRad(double dDegrees) noexcept { return dDegrees * kDimPi / 180.0; }
inline double RadToDeg(double dRadians) noexcept { return dRadians * 180.0 / kDimPi; }

class CKVMDimension : public CKVEntity
{
    DECLARE_DYNAMIC(CKVMDimension)
public:
    ~CKVMDimension() override = default;

    // Nothing and 0 when deleted; else the dimension in its colour, its grips while selected, and 1.
    int Draw(CDC* pDC, BOOL bDraw) override;
    // The fields of the element, then the font for them.
    void ReadXml(const CXmlNode& node) override;
    // The element with its fields.
    void WriteXml(CString& strText) const override;
    // The dimension inverted on the context, with the text's box instead of the text; drawing it again at the same
    // place takes it away. Nothing when deleted.
    void DrawRubberBand(CDC* pDC);

    // The grip within 3 pixels of the client point, the lowest number first; remembered in GripIndex.
    BOOL PickGrip(int x, int y);
    // Moves the grabbed grip to the world point.
    void DragGrip(const CKVGePoint& pt);
    // The last move of a drag; the grip is forgotten.
    virtual void EndGripDrag(const CKVGePoint& pt);
    // Moves grip nGrip (1 to the grip count) to the world point; any other number does nothing.
    virtual void MoveGrip(const CKVGePoint& pt, int nGrip) = 0;
    // The grip points in grip order (grip n is entry n - 1); returns their count.
    virtual int GetGripPoints(CKVGePoint* pPoints) const = 0;
    static const int kMaxGrips = 5;

    // TextFont from the style: height in pixels of TextHeight, face from strFontName (at most 31 characters).
    void InitFont();

    // The text box corners in client pixels, baseline first: c0, c1 under the text, c2, c3 on top. Returns the
    // text's pixel extent.
    virtual SIZE GetTextBox(POINT corners[4]) const;
    // Whether the world point lies inside the text box, with a pixel and a half of slack on each side.
    BOOL HitText(const CKVGePoint& pt) const;

    // Red, or black while monochrome.
    COLORREF GetColor() const noexcept { return m_bMonochrome ? RGB(0, 0, 0) : RGB(0xFF, 0, 0); }

    int GripIndex = -1;
    double ArrowLen = 0.5;
    double ExtendLen = 0.25;
    double TextAngle = 0.0;   // degrees, counter-clockwise on the screen
    LOGFONTA TextFont = {};
    double TextHeight = 1.5;
    CString strFontName = "Arial";
    CString TextContent;

protected:
    CKVMDimension() = default;

    // The fields of the markup-file element, in their order, written or read; the element's tags around them.
    virtual void Exchange(CKVFieldExchange& fx) = 0;
    // The separator between the fields of an element.
    static const char kFieldGap[];
    // The style's fields, "TextContent" to "strFontName", each after a gap; the radius has no text angle.
    void ExchangeStyle(CKVFieldExchange& fx, BOOL bTextAngle);
    // Whether the point lies in the extent's box in x and y, its edges included.
    BOOL IsInExtent(const CKVGePoint& pt) const;

    // The lines, arrowheads and text (or, for the rubber band, the text's box) with the pen selected.
    virtual void DrawFigure(CDC* pDC, BOOL bRubberBand) = 0;
    // TextContent at its anchor, turned by TextAngle.
    virtual void DrawText(CDC* pDC);
    // TextContent at the client point in the colour, with the alignment, turned by TextAngle.
    void DrawTextAt(CDC* pDC, POINT pt, UINT nAlign);
    void DrawTextFrame(CDC* pDC) const;
    // The text anchor (the middle of the baseline for a turned text).
    virtual const CKVGePoint& GetTextAnchor() const = 0;
    // The font for drawing or measuring the text: TextFont at the text height, turned by nEscapement tenths.
    HFONT CreateTextFont(int nEscapement) const;
    // The pixel extent of TextContent in the unturned font, measured on a context of the view's window.
    SIZE MeasureText() const;
    // A solid triangle in the colour: a plain fill, or inverted on the rubber band (the brush follows the
    // context's raster operation).
    void FillTriangle(CDC* pDC, POINT a, POINT b, POINT c) const;
    void DrawLine(CDC* pDC, POINT from, POINT to) const;
    void DrawGrips(CDC* pDC);

    // The client pixel of a world point; (0, 0) without a view.
    POINT Pixel(const CKVGePoint& pt) const;
    // The world point of a client pixel given as doubles; (0, 0, 0) without a view.
    CKVGePoint WorldD(double x, double y) const;
};

// The distance from p to the infinite line through a and b, in x and y; the distance to a when they coincide.
double DistanceToLine(const CKVGePoint& p, const CKVGePoint& a, const CKVGePoint& b);
double DistanceToLine(POINT p, POINT a, POINT b);
// The unsigned angle between two vectors, in [0, pi]; 0 when either is null.
double AngleBetween(const CKVVector& a, const CKVVector& b);
// The unit vector of v; (1, 0) for the null vector.
CKVVector UnitVector(CKVVector v);
// v times the factor.
CKVVector Scaled(CKVVector v, double dFactor);
