// CKVMarker: the base of the boxed markups (callouts): a box with a leader to a tip, wrapped text in a text box,
// colours, a fill and six grips. Each shape draws its own frame and fill and lays out its own text box.
#pragma once

#include <ctime>
#include <vector>

#include "markup/KVEntity.h"
#include "markup/KVGridPoint.h"

class CKVFieldExchange;
class CKVInPlaceEdit;

// The side of the box that a leader leaves from, as ComputeLeader reports it.
enum KVLeaderSide
{
    kLeaderTop = 0,
    kLeaderBottom = 1,
    kLeaderLeft = 2,
    kLeaderRight = 3,
    kLeaderNone = 4, // tip inside the box, or a box without width
};

// Grip indices of a boxed markup.
enum KVGripIndex
{
    kGripBoxMin = 0,   // lower-left corner
    kGripUpperLeft = 1,
    kGripBoxMax = 2,   // upper-right corner
    kGripLowerRight = 3,
    kGripCentre = 4,   // moves the whole markup
    kGripTip = 5,      // the leader tip
    kGripCount = 6,
};

// The leader geometry in client pixels.
struct KVLeader
{
    int nSide = kLeaderNone;
    POINT tl = {0, 0}, tr = {0, 0}, br = {0, 0}, bl = {0, 0};
    POINT mark = {0, 0};
    POINT first = {0, 0}, second = {0, 0}; // base points on the box side
    int nCornerWidth = 0, nCornerHeight = 0; // w/6 and h/6
};

class CKVMarker : public CKVEntity
{
    DECLARE_DYNCREATE(CKVMarker)
public:
    CKVMarker();
    ~CKVMarker() override = default;

    // Draws the text, wrapped into the text box; the shapes call it after their frame. Returns 1.
    int Draw(CDC* pDC, BOOL bDraw) override;
    // The "KVMarkerIN" block of the markup file: reads the block's element, writes the whole block.
    void ReadXml(const CXmlNode& node) override;
    void WriteXml(CString& strText) const override;

    // Shape operations; the base does nothing.
    virtual void MoveGrip(const CKVGePoint& pt, int nIndex);
    virtual void RebuildGrips();
    virtual void GetTextBox(CKVGePoint& ptMin, CKVGePoint& ptMax) const;
    virtual void SetTextBox(const CKVGePoint& ptMin, const CKVGePoint& ptMax);
    virtual void DrawShape(CDC* pDC, BOOL bDraw);
    virtual void UpdateLayout();

    // What the creation tool asks of a shape class; the base does nothing.
    // Sets box, tip and text box from two opposite client corners of a dragged rectangle.
    virtual void SetBoxFromDevice(int x1, int y1, int x2, int y2);
    // The grip-drag outline for the client corners and tip given, in the caller's raster mode.
    virtual void DrawOutlineAt(CDC* pDC, POINT tl, POINT tr, POINT br, POINT bl, POINT m);
    // The rubber band of a new shape of this class dragged between two client corners, drawn inverted. The tool
    // draws the bands of the rectangle, rounded rectangle, ellipse and text box itself.
    virtual void DrawRubberBand(CDC* pDC, int x1, int y1, int x2, int y2);

    // Only an enabled marker can be selected.
    void SetSelected(BOOL bSelected) noexcept { m_bSelected = m_bMarkEnable ? bSelected : FALSE; }
    // The leader from the box side facing the tip; returns the side (KVLeaderSide).
    int ComputeLeader(KVLeader& leader) const;
    // The same for a box given by two opposite client corners and a tip in client pixels.
    static int ComputeLeaderAt(POINT a, POINT b, POINT m, KVLeader& leader);
    // The text box in client pixels: left and bottom from m_ptTextMin, right and top from m_ptTextMax.
    RECT GetTextBoxDeviceRect() const;
    // Whether the client pixel lies strictly inside the box's pixel rectangle.
    BOOL IsPointInBox(int x, int y) const;
    // The client rectangle an in-place text editor takes: the normalised text box two pixels lower.
    // FALSE (and the rectangle untouched) for a disabled marker.
    BOOL GetInPlaceEditorRect(RECT& rc) const;
    // Opens the in-place text editor over the text box (the editor's own file); null for a disabled marker or when
    // no editor could be made. The caller owns it until it ends the edit.
    CKVInPlaceEdit* OpenInPlaceEditor(CDwgCtrl* pView, BOOL bFlag);
    // m_strTime = "year/month/day/" of the current UTC date.
    void SetTimeNow();
    void BuildLogFont();

    // Breaks m_strContent into m_arrLines for a text box width in pixels, measured on the device context.
    void BreakLines(HDC hdc, int nWidth);
    // Fills m_arrLinePos: line k's baseline lies k+1 text heights below the top of the text box.
    void PlaceLines();

    // Whether m_ptBoxMin is the lower-left and m_ptBoxMax the upper-right corner on the screen. A layout step
    // finds nothing to square then, and keeps the stored coordinates exactly rather than passing them through
    // whole pixels.
    BOOL IsUprightOnScreen() const;

    // The element of a boxed shape: "<name>", the marker block, then "LineWidth" and, when given, "BordSpace".
    void WriteShapeXml(CString& strText, const char* pszElement, double dLineWidth, const double* pdBordSpace) const;
    // Reads that element: "KVMarkerIN" through the base, "LineWidth", and "BordSpace" when asked for.
    void ReadShapeXml(const CXmlNode& node, double& dLineWidth, double* pdBordSpace);

    CKVGePoint m_ptBoxMin;
    CKVGePoint m_ptBoxMax;
    CKVGePoint m_ptMark;
    BOOL m_bMarkEnable = TRUE;
    int m_nHideType = 0;
    char m_szFaceName[32] = {};
    CString m_strTitle;
    CString m_strContent;
    CString m_strAuthor;
    CString m_strFontName = "Arial";
    CString m_strTime;
    double m_dTextHeight = 0.0;
    int m_nTextHeightPx = 15;
    double m_dLineHeightPx = 0.8;
    double m_dLineGap = 0.0;
    CKVGePoint m_ptTextMax;
    CKVGePoint m_ptTextMin;
    COLORREF m_crText = 0;
    std::time_t m_timeCreated;
    std::vector<CString> m_arrLines;
    std::vector<CKVGePoint> m_arrLinePos;
    LOGFONTA m_logFont = {};
    int m_nBmpID = 0;
    int m_nMarkType = 0;
    double m_dMarkDia = 18.0;
    double m_dMarkLen = 24.0;
    COLORREF m_crFill = RGB(0xFF, 0xFF, 0xFF);
    COLORREF m_crLine = RGB(0x66, 0x66, 0x66);
    BOOL m_bTransparent = FALSE;
    BOOL m_bTextMark = FALSE;
    std::vector<CKVGridPoint> m_grips;

private:
    void WrapPiece(HDC hdc, const CString& piece, int nWidth);
    // The fields of the marker block, in file order.
    void ExchangeBlock(CKVFieldExchange& fx);
};
