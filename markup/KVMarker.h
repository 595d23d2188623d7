// CKVMarker: the base of the boxed markups (callouts): a box with a leader to a tip, wrapped text in a text box,
// colours, a fill and six grips. Each shape draws its own frame and fill and lays out its own text box.
#pragma once

#include <ctime>
#include <vector>

#include "markup/KVEntity.h"
#include "markup/KVGridPoint.h"

class CKVCanvas;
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
    int DrawOn(CKVCanvas& canvas, BOOL bDraw) override;
    // The "KVMarkerIN" block of the markup file: reads the block's element, writes the whole block.
    void ReadXml(const CXmlNode& node) override;
    void WriteXml(CString& strText) const override;

    // The rules every boxed shape shares; each shape brings its frame, its fill and its text box. The box is stored
    // in drawing coordinates but laid out, reshaped and drawn as an upright rectangle in whole client pixels.
    // Invalidates the bounds, turns the pixel text height into drawing units, then paints as Draw does (also when
    // hidden).
    void Redraw(CDC* pDC) override;
    // The box corners and the tip in pixels, without margin.
    void GetDeviceBounds(POINT& first, POINT& second) override;
    // Moves what grip nIndex stands for to the point (0 to 3 a corner, 4 the whole markup, 5 the tip) and lays the
    // shape out again; nothing for an index outside the grips held.
    virtual void MoveGrip(const CKVGePoint& pt, int nIndex);
    // Grips on the corners, the centre and the tip; grips already there keep their state.
    virtual void RebuildGrips();
    virtual void GetTextBox(CKVGePoint& ptMin, CKVGePoint& ptMax) const;
    virtual void SetTextBox(const CKVGePoint& ptMin, const CKVGePoint& ptMax);
    // The frame; the base draws none.
    virtual void DrawShape(CKVCanvas& canvas, BOOL bDraw);
    // Squares the box to the screen through whole pixels and lays out the text box again; a box already upright on
    // the screen keeps its stored coordinates exactly.
    virtual void UpdateLayout();
    // The fill under the frame; the base fills nothing.
    virtual void FillShape(CKVCanvas& canvas);
    // An area every pixel of which the shape fills opaquely when it is drawn, in client pixels; FALSE when there is
    // none (hidden, transparent, or a shape without one).
    BOOL GetCoverRect(RECT& rc) const;
    // The grips of a selected shape; a shape that is not selected drops its grips.
    virtual void DrawGrips(CKVCanvas& canvas);
    // The shape's outline for pixel corners and a tip (grip-drag feedback); the base draws nothing.
    virtual void DrawOutlineAt(CKVCanvas& canvas, POINT tl, POINT tr, POINT br, POINT bl, POINT m);
    // The same on a device context, in its raster mode.
    void DrawOutlineAt(CDC* pDC, POINT tl, POINT tr, POINT br, POINT bl, POINT m);
    // Sets box, tip and text box from two opposite client corners of a dragged rectangle.
    virtual void SetBoxFromDevice(int x1, int y1, int x2, int y2);
    // The rubber band of a new shape of this class dragged between two client corners, drawn inverted; the base
    // draws none.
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

    // Breaks m_strContent into m_arrLines for a text box width in pixels, measured in m_logFont on the canvas.
    void BreakLines(CKVCanvas& canvas, int nWidth);
    // Fills m_arrLinePos: line k's baseline lies k+1 text heights below the top of the text box.
    void PlaceLines();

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

    // Whether m_ptBoxMin is the lower-left and m_ptBoxMax the upper-right corner on the screen. A layout step
    // finds nothing to square then, and keeps the stored coordinates exactly rather than passing them through
    // whole pixels.
    BOOL IsUprightOnScreen() const;

    // The element of a boxed shape: "<name>", the marker block, then "LineWidth" and, when given, "BordSpace".
    void WriteShapeXml(CString& strText, const char* pszElement, double dLineWidth, const double* pdBordSpace) const;
    // Reads that element: "KVMarkerIN" through the base, "LineWidth", and "BordSpace" when asked for.
    void ReadShapeXml(const CXmlNode& node, double& dLineWidth, double* pdBordSpace);

protected:
    // The stored box corners and tip in client pixels.
    void GetDeviceBox(POINT& a, POINT& b, POINT& t) const;
    // Normalises the pixel corners, stores them (m_ptBoxMin lower-left, m_ptBoxMax upper-right) and the tip, then
    // lays out the shape's text box.
    virtual void LayoutFromDevice(POINT a, POINT b, POINT t);
    // The shape's text box for the normalised pixel box lo (lower-left) to hi (upper-right); the base takes the box.
    virtual void LayoutTextBox(POINT lo, POINT hi);
    // The text box inset from the pixel box by nInset pixels on every side.
    void SetTextBoxInset(POINT lo, POINT hi, int nInset);
    // The text box from its lower-left and upper-right pixels.
    void SetTextBoxAtPixels(POINT lo, POINT hi);
    // The tip of a new shape: a tenth of the width in from the left, a quarter of the height below the bottom.
    static POINT DefaultTip(POINT a, POINT b);
    static POINT CentreOf(POINT a, POINT b);
    // Grips on the box corners and its centre, and with nCount 6 on the tip; grips already there keep their state.
    void RebuildBoxGrips(int nCount);
    // Fill (unless transparent), frame, text and grips, each over the former: 0 when hidden, else 1.
    int DrawBoxed(CKVCanvas& canvas);
    // The brush colour of a fill: the fill colour, grey for a disabled marker.
    COLORREF FillColour() const;
    // A rectangle within what FillShape fills; the base has none.
    virtual BOOL GetFilledRect(RECT& rc) const;
    // The stored box, normalised, in client pixels.
    RECT GetDeviceBoxRect() const;

private:
    void PaintBoxed(CKVCanvas& canvas);
    void WrapPiece(CKVCanvas& canvas, const CString& piece, int nWidth);
    // What m_arrLines was broken for: a paint at the same zoom measures nothing again.
    struct BrokenFor
    {
        CString strContent;
        LOGFONTA font;
        int nWidth;
    };
    bool LinesBrokenFor(int nWidth) const;
    BrokenFor m_brokenFor = {CString(), LOGFONTA{}, -1};
    // The fields of the marker block, in file order.
    void ExchangeBlock(CKVFieldExchange& fx);
};
