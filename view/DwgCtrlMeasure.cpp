// The view's measure and area tools, the snapping they use, the step after a view change and Esc.
#include "view/DwgCtrl.h"

#include <cmath>

#include "control/QuillonApp.h"
#include "kit/OdError.h"
#include "kit/db/DbDictionary.h"
#include "markup/KVRedLine.h"
#include "markup/MarkupNumbers.h"
#include "ui/MeasureDlg.h"

namespace {

// Names of the drawing's insertion units, by value.
const char* const kUnitNames[] = {
    "UnitsUndefined", "Inches",      "Feet",       "Miles",      "Millimeters", "Centimeters", "Meters",
    "Kilometers",     "Microinches", "Mils",       "Yards",      "Angstroms",   "Nanometers",  "Microns",
    "Decimeters",     "Dekameters",  "Hectometers", "Gigameters", "Astronomical", "LightYears", "Parsecs",
};
// Stands in for a unit value outside the table, so a name is returned whatever the drawing holds.
const char kUnitsBeyond[] = "UnitsMax";

const char kAreaCaption[] = "calculate Area";
const char kAreaUnitsLabel[] = "The drawing units : ";
const char kAreaLabel[] = "The area is";
const char kPerimeterLabel[] = "perimeter is";
const char kAreaReportFormat[] = "%s \n%s\t %s\n%s\t %s";
const char kAreaInputError[] = "Input point error";

// Half the side of the pick box that snapping looks into.
const int kPickBoxHalf = 5;

// A pen selected into a window's own device context for the scope of the object.
class ScopedWindowPen
{
public:
    // Needs a window that exists. Callers test GetSafeHwnd first, because a null handle would make
    // the context cover the whole screen.
    ScopedWindowPen(CWnd* pWnd, int nStyle, int nWidth, COLORREF color, int nRop2)
        : m_dc(pWnd), m_hPen(::CreatePen(nStyle, nWidth, color))
    {
        m_hOldPen = ::SelectObject(m_dc.GetSafeHdc(), m_hPen);
        m_nOldRop2 = ::SetROP2(m_dc.GetSafeHdc(), nRop2);
        m_nOldBk = ::SetBkMode(m_dc.GetSafeHdc(), TRANSPARENT);
    }
    // The old pen goes back before the new one is deleted, since GDI does not free a pen that is
    // still selected. m_dc gives the context back after this body has run.
    ~ScopedWindowPen()
    {
        ::SetBkMode(m_dc.GetSafeHdc(), m_nOldBk);
        ::SetROP2(m_dc.GetSafeHdc(), R2_COPYPEN);
        ::SelectObject(m_dc.GetSafeHdc(), m_hOldPen);
        ::DeleteObject(m_hPen);
    }
    // A copy would delete the same pen and release the same context a second time.
    ScopedWindowPen(const ScopedWindowPen&) = delete;
    ScopedWindowPen& operator=(const ScopedWindowPen&) = delete;

    CDC& DC() { return m_dc; }
    // LineTo leaves out the end pixel, so a line whose ends are equal draws nothing.
    void Line(int x1, int y1, int x2, int y2)
    {
        ::MoveToEx(m_dc.GetSafeHdc(), x1, y1, nullptr);
        ::LineTo(m_dc.GetSafeHdc(), x2, y2);
    }

private:
    CClientDC m_dc;
    HPEN m_hPen;
    HGDIOBJ m_hOldPen = nullptr;
    int m_nOldRop2 = R2_COPYPEN;
    int m_nOldBk = OPAQUE;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Snapping

OdDbObjectId CDwgCtrl::ActiveLayoutId() const
{
    // Without a drawing the id is null. Otherwise the active layout's name is looked up first and
    // then turned into its id.
    if (!m_pDb)
        return OdDbObjectId();
    return m_pDb->findLayoutNamed(m_pDb->findActiveLayout());
}

// On a hit pt becomes the snapped pixel; on a miss it keeps the caller's value. For (100, 50) the
// pick box runs from 95 to 105 across and from 45 to 55 down.
BOOL CDwgCtrl::SnapToEntity(POINT& pt)
{
    if (!m_pDb)
        return FALSE;
    CRect box(pt.x - kPickBoxHalf, pt.y - kPickBoxHalf, pt.x + kPickBoxHalf, pt.y + kPickBoxHalf);
    if (!m_editObject.SnapObject(GetActiveView(), ActiveLayoutId(), box))
        return FALSE;
    pt = m_ptSnapPix;
    return TRUE;
}

BOOL CDwgCtrl::HitEntityAt(int x, int y)
{
    if (!m_pDb)
        return FALSE;
    // Set before the test, so a miss also makes the next RestoreViewAfterPick size the device
    // again.
    m_bPickDirty = TRUE;
    CRect box(x - kPickBoxHalf, y - kPickBoxHalf, x + kPickBoxHalf, y + kPickBoxHalf);
    return m_editObject.SnapObject(GetActiveView(), ActiveLayoutId(), box);
}

// Does its work once after a HitEntityAt: the flag is cleared here, and a second call returns at
// once.
void CDwgCtrl::RestoreViewAfterPick()
{
    if (!m_bPickDirty)
        return;
    ResizeDevice();
    m_bPickDirty = FALSE;
    g_nToolKind = 6;
}

void CDwgCtrl::SetSnapCursor()
{
    // The pick cursor stays for a snap kind without a case below, -1 included, and also stands in
    // when a snap cursor's handle is null.
    HCURSOR hCursor = m_hCurPick;
    switch (m_nSnapKind)
    {
    case 0: hCursor = m_hCurSnapEnd; break;
    case 1: hCursor = m_hCurSnapCenter; break;
    case 2: hCursor = m_hCurSnapMid; break;
    default: break;
    }
    ::SetCursor(hCursor ? hCursor : m_hCurPick);
}

// ---------------------------------------------------------------------------------------------------------------
// After a view change

void CDwgCtrl::UpdateSnapTolerance()
{
    if (!m_pDb || !GetActiveView())
        return;
    try
    {
        // The tolerance is the drawing distance between two pixels kSnapTolerancePixels apart, so
        // it follows the zoom: at half a unit per pixel it is half that number of units. It must
        // be worked out again after each view change.
        CKVGePoint a, b;
        TransPtPixToPaper(0, kSnapTolerancePixels, a);
        TransPtPixToPaper(0, 0, b);
        m_dNearest = a.DistanceTo(b);
    }
    catch (const OdError&)
    {
        // A device without a size has no pixels yet: the tolerance stays as it was.
    }
}

void CDwgCtrl::AfterViewChange()
{
    // The tolerance is brought up to date even when no tool is busy. The rest of the method
    // matters only to a measure or area in progress.
    UpdateSnapTolerance();
    if (!m_bToolBusy)
        return;
    // The next click goes to the measure or area tool again.
    g_bToolActive = 0;
    // Drawing points survive a view change but pixels do not, so the rubber line's start is
    // projected again. The area tool hangs it on its last vertex, the measure tool on its first
    // point.
    if (m_nMeasureMode == 3)
    {
        INT_PTR n = m_area.m_arrPoints.GetSize();
        if (n > 0)
        {
            const CKVGePoint& last = m_area.m_arrPoints[n - 1];
            TransXyzPaperToPix(last.m_dPtx, last.m_dPty, last.m_dPtz, m_ptRubberStart);
        }
        else
            TransPtPaperToPix(m_ptRubberAnchor, m_ptRubberStart);
    }
    else
        TransXyzPaperToPix(m_ptMeasureStart.x, m_ptMeasureStart.y, m_ptMeasureStart.z, m_ptRubberStart);
    // Equal ends, as after a first click, keep any stretch of the old line from carrying over into
    // the new view.
    m_ptRubberEnd = m_ptRubberStart;
    // The redraw wiped the snap outline: nothing is left to erase.
    m_editObject.m_nHighlight = CEditObject::kNone;
}

// ---------------------------------------------------------------------------------------------------------------
// Measure

CString CDwgCtrl::UnitsName(int nInsUnits)
{
    // The value is the index into the table: 4 gives Millimeters, while -1 or 21 falls outside the
    // 21 names and gives UnitsMax.
    if (nInsUnits < 0 || nInsUnits >= static_cast<int>(sizeof(kUnitNames) / sizeof(kUnitNames[0])))
        return kUnitsBeyond;
    return kUnitNames[nInsUnits];
}

CString CDwgCtrl::DrawingUnitsName() const
{
    // No drawing counts as unit 0 and so reads UnitsUndefined.
    return UnitsName(m_pDb ? m_pDb->getINSUNITS() : 0);
}

void CDwgCtrl::StartMeasure()
{
    m_bToolBusy = TRUE;
    // The zoom or pan tool gives up the button; its kind stays.
    g_bToolActive = 0;
    // The markup creation tool is put down.
    m_drawMarker.m_nKind = kKindNone;
    m_bRubberLine = FALSE;
    m_nOperation = 2;
    m_nMeasureMode = 2;
}

void CDwgCtrl::MeasureClick(int x, int y)
{
    if (!m_bRubberLine)
    {
        if (m_nSnapKind != -1)
        {
            m_ptMeasureStart = m_ptSnap;
            m_ptRubberStart = m_ptSnapPix;
        }
        else
        {
            CKVGePoint pt;
            TransPtPixToPaper(x, y, pt);
            m_ptMeasureStart = pt.ToGePoint3d();
            m_ptRubberStart = POINT{x, y};
        }
        // The first move draws the rubber line.
        m_ptRubberEnd = m_ptRubberStart;
        m_bRubberLine = TRUE;
        return;
    }

    if (m_nSnapKind != -1)
    {
        m_ptMeasureEnd = m_ptSnap;
        m_ptLastClick = m_ptSnapPix;
    }
    else
    {
        CKVGePoint pt;
        TransPtPixToPaper(x, y, pt);
        m_ptMeasureEnd = pt.ToGePoint3d();
        m_ptLastClick = POINT{x, y};
    }
    m_bToolBusy = FALSE;
    CString strUnit = m_strUnitName.IsEmpty() ? DrawingUnitsName() : m_strUnitName;
    strUnit.Trim();

    CMeasureDlg dlg(nullptr);
    dlg.m_strUnit = strUnit;
    dlg.m_dDistance = m_ptMeasureStart.distanceTo(m_ptMeasureEnd) * m_dDrawingScale;
    dlg.m_dStartX = m_ptMeasureStart.x;
    dlg.m_dStartY = m_ptMeasureStart.y;
    dlg.m_dStartZ = m_ptMeasureStart.z;
    dlg.m_dEndX = m_ptMeasureEnd.x;
    dlg.m_dEndY = m_ptMeasureEnd.y;
    dlg.m_dEndZ = m_ptMeasureEnd.z;
    dlg.DoModal();

    m_bRubberLine = FALSE;
    // The line drawn last goes (after a repaint that is none).
    DrawMeasureLine(m_ptRubberStart.x, m_ptRubberStart.y, m_ptRubberEnd.x, m_ptRubberEnd.y);
    m_ptLastClick = m_ptSnapPix;
    m_ptRubberStart = m_ptRubberEnd = m_ptLastClick;
    EraseSnapOutline();
    m_nOperation = -1;
    m_nMeasureMode = -1;
    RestoreViewAfterPick();
}

void CDwgCtrl::CancelMeasure()
{
    // The tool goes fully, with its rubber line and snap outline.
    if (m_bRubberLine)
        DrawMeasureLine(m_ptRubberStart.x, m_ptRubberStart.y, m_ptRubberEnd.x, m_ptRubberEnd.y);
    m_ptRubberEnd = m_ptRubberStart;
    EraseSnapOutline();
    m_bRubberLine = FALSE;
    m_bToolBusy = FALSE;
    m_nSnapKind = -1;
    m_nOperation = -1;
    m_nMeasureMode = -1;
    RestoreViewAfterPick();
}

void CDwgCtrl::EraseSnapOutline()
{
    if (GetSafeHwnd())
    {
        ScopedWindowPen pen(this, PS_DOT, 1, RGB(255, 0, 0), R2_XORPEN);
        m_editObject.EraseHighlight(&pen.DC());
    }
    m_editObject.m_nHighlight = CEditObject::kNone;
}

void CDwgCtrl::ForgetXorFeedback()
{
    m_editObject.m_nHighlight = CEditObject::kNone;
    m_ptRubberEnd = m_ptRubberStart;
    // The next move draws the zoom or pan band afresh instead of erasing one that is gone.
    theApp.m_openDwg.m_bFirstMove = 1;
    // A pick rectangle drawn to its own first corner is empty: the next move erases nothing.
    if (m_nPickClicks == 1)
        m_ptLastRubber = m_ptPickFrom;
    if (m_bPrintAreaPick && m_nPrintAreaClicks == 1)
        m_ptLastRubber = POINT{m_rcPrintArea.left, m_rcPrintArea.top};
}

// The pen is exclusive-or: the same line drawn twice gives back the pixels beneath it, so one call
// can show a line or take it away.
void CDwgCtrl::DrawMeasureLine(int x1, int y1, int x2, int y2)
{
    if (!GetSafeHwnd())
        return;
    ScopedWindowPen pen(this, PS_DOT, 1, RGB(0, 255, 0), R2_XORPEN);
    pen.Line(x1, y1, x2, y2);
}

// ---------------------------------------------------------------------------------------------------------------
// Area

void CDwgCtrl::StartArea()
{
    // Needed because a failed EndArea keeps its vertices, and because AreaClick knows its first
    // click by the empty array.
    m_area.Clear();
    m_bAreaActive = TRUE;
    m_bToolBusy = TRUE;
    g_bToolActive = 0;
    m_nOperation = 3;
    m_nMeasureMode = 3;
}

void CDwgCtrl::AreaClick(int x, int y)
{
    // The vertex is the drawing point of the (possibly snapped) pixel.
    CKVGePoint pt;
    TransPtPixToPaper(x, y, pt);
    if (m_area.m_arrPoints.GetSize() == 0)
    {
        m_ptMeasureStart = pt.ToGePoint3d();
        m_ptRubberStart = m_ptRubberEnd = POINT{x, y};
        m_area.m_arrPoints.Add(pt);
        m_bRubberLine = TRUE;
        return;
    }
    m_ptMeasureEnd = pt.ToGePoint3d();
    m_ptLastClick = POINT{x, y};
    m_area.m_arrPoints.Add(pt);
    DrawMeasureLine(m_ptRubberStart.x, m_ptRubberStart.y, m_ptRubberEnd.x, m_ptRubberEnd.y);
    DrawRubberLine(m_ptRubberStart.x, m_ptRubberStart.y, m_ptLastClick.x, m_ptLastClick.y);
    m_ptLastClick = m_ptSnapPix;
    m_ptRubberStart = m_ptRubberEnd = m_ptLastClick;
    EraseSnapOutline();
}

void CDwgCtrl::EndArea()
{
    m_bAreaActive = FALSE;
    m_bRubberLine = FALSE;
    DrawAreaOutline();
    double dArea = 0, dPerimeter = 0;
    if (m_area.Calculate(dArea, dPerimeter))
    {
        CString strUnits = kAreaUnitsLabel;
        strUnits += m_strUnitName.IsEmpty() ? DrawingUnitsName() : m_strUnitName;
        double a = dArea * m_dDrawingScale * m_dDrawingScale;
        double l = dPerimeter * m_dDrawingScale;
        // The numbers with six decimals and a full stop whatever the locale.
        CString strReport;
        strReport.Format(kAreaReportFormat, static_cast<const char*>(strUnits), kAreaLabel,
                         static_cast<const char*>(KVFormatFixed(a, 6)), kPerimeterLabel,
                         static_cast<const char*>(KVFormatFixed(l, 6)));
        MessageBox(strReport, kAreaCaption, MB_OK);
        m_nOperation = -1;
        m_nMeasureMode = -1;
        m_area.Clear();
        RestoreViewAfterPick();
    }
    else
    {
        // The polygon keeps its vertices until the tool is armed again.
        MessageBox(kAreaInputError, kAreaCaption, MB_OK);
        m_nOperation = -1;
        m_nMeasureMode = -1;
    }
    m_bRubberLine = FALSE;
    m_bToolBusy = FALSE;
}

void CDwgCtrl::DrawRubberLine(int x1, int y1, int x2, int y2)
{
    if (!GetSafeHwnd())
        return;
    // A dotted pen this wide is drawn solid.
    ScopedWindowPen pen(this, PS_DOT, 4, RGB(255, 0, 0), R2_COPYPEN);
    pen.Line(x1, y1, x2, y2);
}

void CDwgCtrl::DrawAreaOutline()
{
    INT_PTR n = m_area.m_arrPoints.GetSize();
    // Two vertices have no separate closing edge. With three, the loop draws 0-1 and 1-2, and the
    // last call closes 2-0.
    if (n <= 2)
        return;
    auto pixel = [this](INT_PTR i) {
        POINT p = {0, 0};
        const CKVGePoint& v = m_area.m_arrPoints[i];
        TransXyzPaperToPix(v.m_dPtx, v.m_dPty, 0.0, p);
        return p;
    };
    for (INT_PTR i = 0; i + 1 < n; ++i)
    {
        POINT a = pixel(i), b = pixel(i + 1);
        DrawRubberLine(a.x, a.y, b.x, b.y);
    }
    POINT first = pixel(0), last = pixel(n - 1);
    DrawRubberLine(first.x, first.y, last.x, last.y);
}

// Draws the open chain while the polygon is still growing: n vertices give n - 1 edges, none for
// an empty array or a single vertex.
void CDwgCtrl::DrawAreaPolygon()
{
    INT_PTR n = m_area.m_arrPoints.GetSize();
    for (INT_PTR i = 1; i < n; ++i)
    {
        POINT a = {0, 0}, b = {0, 0};
        TransPtPaperToPix(m_area.m_arrPoints[i - 1], a);
        TransPtPaperToPix(m_area.m_arrPoints[i], b);
        DrawRubberLine(a.x, a.y, b.x, b.y);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Esc

void CDwgCtrl::CancelCommand()
{
    g_bToolActive = 0;
    g_nToolKind = -1;
    // The markups of the current layout are deselected; the repaint below draws them again.
    for (CKVEntity* p : m_markups)
    {
        if (p->IsDeleted() || !IsOnCurrentLayout(p))
            continue;
        p->m_bSelected = FALSE;
        if (CKVRedLine* pLine = DYNAMIC_DOWNCAST(CKVRedLine, p))
        {
            pLine->m_bHighlight = FALSE;
            if (pLine == m_pCurRedLine)
                m_pCurRedLine = nullptr;
        }
    }
    if (!m_pDb)
    {
        RedrawNow();
        return;
    }
    EndBlockAttPick();
    EndSelectPick();
    m_editObject.ForgetSelectionOutside(m_pDb.get());
    m_editObject.ClearSelection();
    RedrawNow();
}
