/*
 * Supplies what the dimension kinds share: text measuring and drawing, arrowhead and line
 * primitives, grip picking and dragging, and storage. Each public operation sets up its state and
 * then calls an override: Draw and DrawRubberBand select a pen before DrawFigure, DragGrip passes
 * GripIndex to MoveGrip, and ReadXml and WriteXml both run Exchange. A drag goes from PickGrip
 * through DragGrip to EndGripDrag, with GripIndex holding the grip number, counted from 1, or -1
 * for none. Style lengths are kept in drawing units and converted to pixels when used, so they
 * follow the zoom.
 */
#include "dimension/KVMDimension.h"

#include <cmath>
#include <cstring>

#include "framework/DC.h"
#include "kit/GeLine2d.h"
#include "markup/KVFieldExchange.h"
#include "markup/KVGridPoint.h"
#include "view/DwgCtrl.h"

IMPLEMENT_DYNAMIC(CKVMDimension, CKVEntity)

namespace {

// Copies the face name into the font record, cut to the 31 characters it holds without splitting a double-byte
// character.
void CopyFaceName(LOGFONTA& lf, const CString& strFace)
{
    const char* psz = strFace;
    const int nMax = LF_FACESIZE - 1;
    int n = 0;
    while (psz[n] && n < nMax)
    {
        // A lead byte right before the terminator counts as one, so the scan cannot step over the
        // end of the string.
        const int nChar = ::IsDBCSLeadByte(static_cast<BYTE>(psz[n])) && psz[n + 1] ? 2 : 1;
        // With 30 bytes taken and a double-byte character next, 32 exceeds 31 and the copy stops
        // at 30.
        if (n + nChar > nMax)
            break;
        n += nChar;
    }
    std::memcpy(lf.lfFaceName, psz, n);
    lf.lfFaceName[n] = '\0';
}

// A context for measuring text: the view window's, else one compatible with the screen.
class MeasureDC
{
public:
    explicit MeasureDC(const CDwgCtrl* pView)
        : m_hWnd(pView ? pView->GetSafeHwnd() : nullptr), m_hdc(m_hWnd ? ::GetDC(m_hWnd) : nullptr)
    {
        if (!m_hdc)
        {
            // The destructor reads m_hWnd to choose between ReleaseDC and DeleteDC, so it must be
            // null once the context is a created one.
            m_hWnd = nullptr;
            m_hdc = ::CreateCompatibleDC(nullptr);
        }
    }
    ~MeasureDC()
    {
        if (m_hWnd)
            ::ReleaseDC(m_hWnd, m_hdc);
        else if (m_hdc)
            ::DeleteDC(m_hdc);
    }
    // A copy would release the same context twice.
    MeasureDC(const MeasureDC&) = delete;
    MeasureDC& operator=(const MeasureDC&) = delete;
    HDC Get() const noexcept { return m_hdc; }

private:
    // Must stay declared before m_hdc, whose initialiser reads it.
    HWND m_hWnd;
    HDC m_hdc;
};

} // namespace

// Distance to the unbounded line through a and b, in x and y only. Callers that mean a segment
// have to limit the point themselves.
double DistanceToLine(const CKVGePoint& p, const CKVGePoint& a, const CKVGePoint& b)
{
    return OdGeLine2d(a.ToGePoint2d(), b.ToGePoint2d()).distanceTo(p.ToGePoint2d());
}

double DistanceToLine(POINT p, POINT a, POINT b)
{
    return OdGeLine2d(OdGePoint2d(a.x, a.y), OdGePoint2d(b.x, b.y)).distanceTo(OdGePoint2d(p.x, p.y));
}

// Unsigned, from 0 to pi: (1, 0) and (0, -2) give a cross product of 2 after fabs and a dot
// product of 0, hence pi / 2, the same as for (0, 2).
double AngleBetween(const CKVVector& a, const CKVVector& b)
{
    // atan2 of the cross and dot products: exact near 0 and pi, and 0 (not NaN) for a null vector.
    return std::atan2(std::fabs(a.x * b.y - a.y * b.x), a.x * b.x + a.y * b.y);
}

CKVVector UnitVector(CKVVector v)
{
    return v.Normalize();
}

CKVVector Scaled(CKVVector v, double dFactor)
{
    return v.Scale(dFactor);
}

POINT CKVMDimension::Pixel(const CKVGePoint& pt) const
{
    POINT pix = {0, 0};
    WorldToDevice(pt, pix);
    return pix;
}

CKVGePoint CKVMDimension::WorldD(double x, double y) const
{
    CKVGePoint pt;
    DeviceToWorldD(x, y, pt);
    return pt;
}

void CKVMDimension::InitFont()
{
    TextFont = LOGFONTA{};
    TextFont.lfHeight = WorldLengthToDevice(TextHeight);
    // GDI counts escapement in tenths of a degree, so 45 degrees becomes 450.
    TextFont.lfEscapement = static_cast<LONG>(10.0 * TextAngle);
    TextFont.lfCharSet = DEFAULT_CHARSET;
    CopyFaceName(TextFont, strFontName);
}

// The caller owns the font and must delete it. The height is taken afresh at the current scale,
// while TextFont itself is left unchanged.
HFONT CKVMDimension::CreateTextFont(int nEscapement) const
{
    LOGFONTA lf = TextFont;
    lf.lfHeight = WorldLengthToDevice(TextHeight);
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = 0;
    return ::CreateFontIndirectA(&lf);
}

SIZE CKVMDimension::MeasureText() const
{
    SIZE ext = {0, 0};
    MeasureDC dc(m_pView);
    if (!dc.Get())
        return ext;
    // Measured without rotation, so the size is the text's own width and height; GetTextBox
    // applies the angle afterwards.
    HFONT hFont = CreateTextFont(0);
    HGDIOBJ hOld = ::SelectObject(dc.Get(), hFont);
    ::GetTextExtentPoint32A(dc.Get(), TextContent, TextContent.GetLength(), &ext);
    ::SelectObject(dc.Get(), hOld);
    ::DeleteObject(hFont);
    return ext;
}

// Corners run from the start of the baseline to its end, then back along the top; HitText relies
// on this order. Pixel y grows downwards, hence the signs of the sine terms. With the anchor at
// (100, 50) and a size of 40 by 10, angle 0 gives (80, 50), (120, 50), (120, 40), (80, 40), and
// angle 90 starts at (100, 70) and runs up to (100, 30).
SIZE CKVMDimension::GetTextBox(POINT corners[4]) const
{
    const SIZE ext = MeasureText();
    const double a = DegToRad(TextAngle);
    const double c = std::cos(a), s = std::sin(a);
    const POINT t = Pixel(GetTextAnchor());
    const int half = ext.cx / 2;
    corners[0] = {static_cast<LONG>(t.x - half * c), static_cast<LONG>(t.y + half * s)};
    corners[1] = {static_cast<LONG>(corners[0].x + ext.cx * c), static_cast<LONG>(corners[0].y - ext.cx * s)};
    corners[2] = {static_cast<LONG>(corners[1].x - ext.cy * s), static_cast<LONG>(corners[1].y - ext.cy * c)};
    corners[3] = {static_cast<LONG>(corners[0].x - ext.cy * s), static_cast<LONG>(corners[0].y - ext.cy * c)};
    return ext;
}

BOOL CKVMDimension::HitText(const CKVGePoint& pt) const
{
    if (!m_pView)
        return FALSE;
    POINT c[4];
    const SIZE ext = GetTextBox(c);
    const POINT p = Pixel(pt);
    // Between the two long sides and between the two short sides: the distances to each pair add up to the
    // box's height and width.
    const double across = DistanceToLine(p, c[0], c[1]) + DistanceToLine(p, c[2], c[3]);
    const double along = DistanceToLine(p, c[1], c[2]) + DistanceToLine(p, c[3], c[0]);
    // A point outside by d raises the sum by 2d, so the slack of 3 reaches about 1.5 pixels. For a
    // height of 10, a point 1 pixel above gives 1 + 11 = 12 and hits; 2 pixels above gives 14 and
    // misses.
    return std::fabs(across - ext.cy) < 3.0 && std::fabs(along - ext.cx) < 3.0;
}

void CKVMDimension::DrawText(CDC* pDC)
{
    DrawTextAt(pDC, Pixel(GetTextAnchor()), TA_BASELINE | TA_CENTER);
}

void CKVMDimension::DrawTextAt(CDC* pDC, POINT pt, UINT nAlign)
{
    HDC hdc = pDC->GetSafeHdc();
    // Height, face and angle are refreshed at each drawing, because the zoom or the style fields
    // may have changed since InitFont.
    TextFont.lfHeight = WorldLengthToDevice(TextHeight);
    CopyFaceName(TextFont, strFontName);
    TextFont.lfEscapement = static_cast<LONG>(10.0 * TextAngle);
    TextFont.lfOrientation = 0;
    HFONT hFont = ::CreateFontIndirectA(&TextFont);
    HGDIOBJ hOld = ::SelectObject(hdc, hFont);
    const COLORREF crOld = ::SetTextColor(hdc, GetColor());
    // Keeps the text's background from covering lines already drawn beneath it.
    const int nOldMode = ::SetBkMode(hdc, TRANSPARENT);
    const UINT nOldAlign = ::SetTextAlign(hdc, nAlign);
    ::TextOutA(hdc, pt.x, pt.y, TextContent, TextContent.GetLength());
    ::SetTextAlign(hdc, nOldAlign);
    ::SetBkMode(hdc, nOldMode);
    ::SetTextColor(hdc, crOld);
    ::SelectObject(hdc, hOld);
    ::DeleteObject(hFont);
}

void CKVMDimension::DrawTextFrame(CDC* pDC) const
{
    POINT c[5];
    GetTextBox(c);
    // Polyline does not close a figure, so the first corner is repeated.
    c[4] = c[0];
    ::Polyline(pDC->GetSafeHdc(), c, 5);
}

void CKVMDimension::FillTriangle(CDC* pDC, POINT a, POINT b, POINT c) const
{
    HDC hdc = pDC->GetSafeHdc();
    const POINT pts[3] = {a, b, c};
    HRGN hRgn = ::CreatePolygonRgn(pts, 3, ALTERNATE);
    HBRUSH hBrush = ::CreateSolidBrush(GetColor());
    // PaintRgn fills with the selected brush. The old brush goes back before the new one is
    // deleted, since a selected object must not be deleted.
    HGDIOBJ hOld = ::SelectObject(hdc, hBrush);
    ::PaintRgn(hdc, hRgn);
    ::SelectObject(hdc, hOld);
    ::DeleteObject(hBrush);
    ::DeleteObject(hRgn);
}

// Uses the pen the caller has selected. LineTo leaves out the last pixel.
void CKVMDimension::DrawLine(CDC* pDC, POINT from, POINT to) const
{
    HDC hdc = pDC->GetSafeHdc();
    ::MoveToEx(hdc, from.x, from.y, nullptr);
    ::LineTo(hdc, to.x, to.y);
}

void CKVMDimension::DrawGrips(CDC* pDC)
{
    if (!m_bSelected)
        return;
    CKVGePoint pts[kMaxGrips];
    const int n = GetGripPoints(pts);
    for (int i = 0; i < n; ++i)
    {
        CKVGridPoint grip(pts[i], m_pView);
        grip.SetHit(GripIndex == i + 1);
        grip.Draw(pDC, TRUE);
    }
}

// Returns 0 only for a deleted dimension; a missing context still returns 1.
int CKVMDimension::Draw(CDC* pDC, BOOL)
{
    if (m_bDeleted)
        return 0;
    if (!pDC || !pDC->GetSafeHdc())
        return 1;
    HDC hdc = pDC->GetSafeHdc();
    // Width 0 gives a line one pixel wide under any mapping.
    HPEN hPen = ::CreatePen(PS_SOLID, 0, GetColor());
    HGDIOBJ hOld = ::SelectObject(hdc, hPen);
    DrawFigure(pDC, FALSE);
    // Drawn after the figure so that the grips lie on top.
    DrawGrips(pDC);
    ::SelectObject(hdc, hOld);
    ::DeleteObject(hPen);
    return 1;
}

void CKVMDimension::DrawRubberBand(CDC* pDC)
{
    if (m_bDeleted || !pDC || !pDC->GetSafeHdc())
        return;
    HDC hdc = pDC->GetSafeHdc();
    // R2_NOT inverts the pixels under the pen whatever its colour, so drawing the same lines again
    // restores the screen.
    const int nOldRop = ::SetROP2(hdc, R2_NOT);
    HPEN hPen = ::CreatePen(PS_SOLID, 0, RGB(0xFF, 0, 0));
    HGDIOBJ hOld = ::SelectObject(hdc, hPen);
    DrawFigure(pDC, TRUE);
    ::SelectObject(hdc, hOld);
    ::DeleteObject(hPen);
    ::SetROP2(hdc, nOldRop);
}

BOOL CKVMDimension::PickGrip(int x, int y)
{
    // Cleared first, so a failed pick leaves no earlier grip active.
    GripIndex = -1;
    if (!m_pView)
        return FALSE;
    // Three pixels converted to drawing units, so the reach looks the same at any zoom.
    const double dTolerance = DeviceLengthToWorld(3);
    CKVGePoint pt;
    DeviceToWorld(x, y, pt);
    CKVGePoint pts[kMaxGrips];
    const int n = GetGripPoints(pts);
    for (int i = 0; i < n; ++i)
    {
        // The first grip within reach wins: where grips coincide, the lower number is picked.
        if (pt.DistanceTo(pts[i]) < dTolerance)
        {
            GripIndex = i + 1;
            break;
        }
    }
    return GripIndex != -1;
}

void CKVMDimension::DragGrip(const CKVGePoint& pt)
{
    MoveGrip(pt, GripIndex);
}

void CKVMDimension::EndGripDrag(const CKVGePoint& pt)
{
    MoveGrip(pt, GripIndex);
    // Cleared only after the last move, which still needs the number. With -1, MoveGrip in the
    // derived classes does nothing.
    GripIndex = -1;
}

const char CKVMDimension::kFieldGap[] = "\t\t";

// Begins with a gap, so callers write none before it but need one before the field that follows.
void CKVMDimension::ExchangeStyle(CKVFieldExchange& fx, BOOL bTextAngle)
{
    fx.Raw(kFieldGap);
    fx.Text("TextContent", TextContent);
    fx.Raw(kFieldGap);
    fx.Real("ArrowLen", ArrowLen, 3);
    fx.Raw(kFieldGap);
    fx.Real("ExtendLen", ExtendLen, 3);
    if (bTextAngle)
    {
        fx.Raw(kFieldGap);
        fx.Real("TextAngle", TextAngle, 3);
    }
    fx.Raw(kFieldGap);
    fx.Real("TextHeight", TextHeight, 3);
    fx.Raw(kFieldGap);
    fx.Text("strFontName", strFontName);
}

BOOL CKVMDimension::IsInExtent(const CKVGePoint& pt) const
{
    // The edges count as inside and no tolerance is added. The caller must have brought the extent
    // up to date.
    return pt.m_dPtx >= m_ptMin.m_dPtx && pt.m_dPtx <= m_ptMax.m_dPtx && pt.m_dPty >= m_ptMin.m_dPty &&
           pt.m_dPty <= m_ptMax.m_dPty;
}

void CKVMDimension::ReadXml(const CXmlNode& node)
{
    CKVFieldExchange fx(node);
    Exchange(fx);
    // Comes after Exchange because the font is built from the height, angle and face name just
    // read.
    InitFont();
}

// Exchange is shared with reading and therefore not const; an override must not alter fields while
// writing.
void CKVMDimension::WriteXml(CString& strText) const
{
    CKVFieldExchange fx(strText);
    // Writing only reads the fields.
    const_cast<CKVMDimension*>(this)->Exchange(fx);
}
