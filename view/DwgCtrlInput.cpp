// The view's input routing: each mouse message goes to the first mode that takes it, in a fixed order; the cursor
// is chosen the same way. The right button opens the context menu.
#include "view/DwgCtrl.h"

#include <cstdlib>

#include "control/QuillonApp.h"
#include "control/QuillonCtrl.h"
#include "markup/KVRedLine.h"

CQuillonCtrl* CDwgCtrl::ParentControl() const
{
    if (!m_hWnd)
        return nullptr;
    return dynamic_cast<CQuillonCtrl*>(CWnd::FromHandle(::GetParent(m_hWnd)));
}

void CDwgCtrl::ActivateControl() const
{
    if (CQuillonCtrl* pCtrl = ParentControl())
        pCtrl->ActivateAndFocus();
}

void CDwgCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    EndTextEdit();
    if (!m_pDb)
        return;
    // The block-attribute and entity-selection picks.
    if (m_bBlockAttPick || m_bSelectPick)
    {
        PickButtonDown(point);
        Default();
        return;
    }
    if (m_drawMarkDim.OnLButtonDown(nFlags, point.x, point.y))
    {
        Default();
        return;
    }
    // The print-window pick.
    if (m_bPrintAreaPick)
    {
        PrintAreaClick(point);
        Default();
        return;
    }

    // The zoom or pan tool.
    if (g_bToolActive)
    {
        m_ptToolAnchor = m_ptToolLast = point;
        theApp.m_openDwg.m_bRubberBand = 1;
        theApp.m_openDwg.m_bFirstMove = 1;
        if (m_nMeasureMode == 2 || m_nMeasureMode == 3)
        {
            // A measure or area tool waits underneath: its rubber line goes until the drag is over.
            DrawMeasureLine(m_ptRubberStart.x, m_ptRubberStart.y, m_ptRubberEnd.x, m_ptRubberEnd.y);
            TransPtPixToPaper(m_ptRubberStart.x, m_ptRubberStart.y, m_ptRubberAnchor);
        }
    }
    // The measure or area tool.
    else if (m_bToolBusy)
    {
        Default();
        POINT pt = point;
        SnapToEntity(pt);
        if (m_bAreaActive)
            AreaClick(pt.x, pt.y);
        else
            MeasureClick(pt.x, pt.y);
        return;
    }
    // The markup creation tool.
    else if (m_drawMarker.m_nKind == kKindRedLine)
    {
        m_drawMarker.StartRedLine(point.x, point.y);
        Default();
        return;
    }
    else if (m_drawMarker.m_nKind == kKindText)
    {
        Default();
        return;
    }
    else
    {
        m_drawMarker.m_ptAnchor = point;
        if (m_drawMarker.m_bArmed)
        {
            m_drawMarker.m_bDragging = TRUE;
            m_drawMarker.m_bFirstDraw = TRUE;
        }
        if (m_drawMarker.m_nKind == kKindNone)
            SelectMarkupsAtButtonDown(point.x, point.y);
    }
    // Real-time pan.
    if (m_bRealTimePan)
        m_ptToolAnchor = m_ptToolLast = point;
    BeginGripDrag(point.x, point.y);
    if (m_bExposeMouseEvent)
        if (CQuillonCtrl* pCtrl = ParentControl())
            pCtrl->FireLeftMouseDown(nFlags, point.x, point.y);
    FollowHyperlink();
    Default();
}

void CDwgCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_pDb)
        return;
    if (m_drawMarkDim.OnLButtonUp(nFlags, point))
    {
        Default();
        return;
    }
    // The red-line and text-box tools give way to an armed zoom or pan tool, as their presses did.
    if (m_drawMarker.m_nKind == kKindRedLine && !g_bToolActive)
    {
        // A release without its press (the press went elsewhere) has no stroke to make a line of.
        if (!m_drawMarker.m_arrRedLinePts.empty())
        {
            std::unique_ptr<CKVRedLine> line = m_drawMarker.CreateRedLine(this);
            m_drawMarker.m_arrRedLinePts.clear();
            line->m_strLayout = m_strCurLayout;
            m_markups.AddTail(std::move(line));
        }
        Default();
        return;
    }
    if (m_drawMarker.m_nKind == kKindText && !g_bToolActive)
    {
        m_drawMarker.m_nKind = kKindNone;
        m_drawMarker.m_bDragging = FALSE;
        Default();
        AddTextMarkupAt(point.x, point.y);
        return;
    }
    m_ptToolLast = point;
    if (g_bToolActive)
    {
        FinishToolDrag();
        if (m_nMeasureMode == 2 || m_nMeasureMode == 3)
        {
            // The drag is over: the button goes back to the measure or area tool.
            g_bToolActive = 0;
            g_nToolKind = 6;
            INT_PTR n = m_area.m_arrPoints.GetSize();
            if (m_nMeasureMode == 3 && n > 0)
                TransPtPaperToPix(m_area.m_arrPoints[n - 1], m_ptRubberStart);
            else
                TransPtPaperToPix(m_ptRubberAnchor, m_ptRubberStart);
            m_ptRubberEnd = m_ptRubberStart;
        }
    }
    if (m_bSelectPick)
        SelectPickButtonUp(nFlags, point);
    FinishMarkerShape(point.x, point.y);
    m_drawMarker.m_bDragging = FALSE;
    EndMarkerRubberBand();
    if (m_bExposeMouseEvent)
        if (CQuillonCtrl* pCtrl = ParentControl())
            pCtrl->FireLeftMouseUp(nFlags, point.x, point.y);
    SelectMarkupAt(point.x, point.y);
    Default();
}

void CDwgCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_pDb || !m_pDevice)
    {
        Default();
        return;
    }
    if ((m_bBlockAttPick || m_bSelectPick) && nFlags != MK_MBUTTON)
    {
        PickMouseMove(point);
        Default();
        return;
    }
    if (!g_bToolActive && m_drawMarkDim.OnMouseMove(nFlags, point.x, point.y))
    {
        Default();
        return;
    }
    // The measure or area tool: snap under the cursor and move the rubber line's free end.
    if (m_bToolBusy && !g_bToolActive)
    {
        Default();
        if (!HitEntityAt(point.x, point.y))
        {
            m_ptSnapPix = point;
            m_nSnapKind = -1;
        }
        if (m_bRubberLine)
        {
            DrawMeasureLine(m_ptRubberStart.x, m_ptRubberStart.y, m_ptRubberEnd.x, m_ptRubberEnd.y);
            DrawMeasureLine(m_ptRubberStart.x, m_ptRubberStart.y, m_ptSnapPix.x, m_ptSnapPix.y);
            m_ptRubberEnd = m_ptSnapPix;
        }
        return;
    }
    // The print-window pick: the rubber rectangle from its first corner.
    if (m_bPrintAreaPick)
    {
        PrintAreaMove(point);
        Default();
        return;
    }

    // Real-time pan.
    if (m_bRealTimePan && (nFlags == MK_MBUTTON || (nFlags == MK_LBUTTON && g_nToolKind == 0)))
    {
        m_ptToolLast = point;
        if (std::abs(m_ptToolLast.x - m_ptToolAnchor.x) > 1 || std::abs(m_ptToolLast.y - m_ptToolAnchor.y) > 1)
            RealTimePanStep();
        m_ptToolAnchor = m_ptToolLast = point;
        Default();
        return;
    }
    // The red-line tool.
    if (nFlags == MK_LBUTTON && m_drawMarker.m_nKind == kKindRedLine && !g_bToolActive)
    {
        m_drawMarker.AddRedLinePoint(point.x, point.y);
        Default();
        return;
    }
    {
        CClientDC dc(this);
        if (g_bToolActive && nFlags == MK_LBUTTON)
            theApp.m_openDwg.DrawRubberBand(&dc, m_ptToolAnchor.x, m_ptToolAnchor.y, point.x, point.y);
        // The grip or move state under the cursor chooses the cursor.
        if (nFlags != MK_LBUTTON)
            m_nDimMode = HitTestMarkupGrips(point.x, point.y);
        m_drawMarker.m_ptCurrent = point;
        if ((m_drawMarker.m_bArmed || m_drawMarker.m_nKind == kKindGripDrag) && m_drawMarker.m_bDragging)
            m_drawMarker.DrawRubberBand(&dc);
    }
    ActivateControl();
    HoverHyperlink(point.x, point.y);
    Default();
}

void CDwgCtrl::OnRButtonDown(UINT /*nFlags*/, CPoint point)
{
    if (!m_pDb)
        return;
    if (m_bBlockAttPick || m_bSelectPick)
    {
        if (m_bBlockAttPick)
            EndBlockAttPick();
        else
            EndSelectPick();
        Default();
        return;
    }
    if (m_drawMarkDim.OnRButtonDown())
    {
        Default();
        return;
    }
    Default();
    if (m_bAreaActive)
        EndArea();
    else if (m_bToolBusy)
        CancelMeasure();
    else if (m_bContextMenu)
        ShowContextMenu(point.x, point.y);
}

void CDwgCtrl::OnMButtonDown(UINT /*nFlags*/, CPoint point)
{
    if (m_pDb)
    {
        g_bToolActive = 1;
        g_nToolKind = 5;
        m_bRealTimePan = TRUE;
        m_ptToolAnchor = m_ptToolLast = point;
    }
    Default();
}

void CDwgCtrl::OnMButtonUp(UINT /*nFlags*/, CPoint /*point*/)
{
    if (m_pDb)
    {
        g_nToolKind = -1;
        m_bRealTimePan = FALSE;
    }
    Default();
}

BOOL CDwgCtrl::OnSetCursor(CWnd* /*pWnd*/, UINT /*nHitTest*/, UINT /*message*/)
{
    if (m_bBlockAttPick)
    {
        ::SetCursor(m_hCurZoom);
        return TRUE;
    }
    if (m_bToolBusy && !g_bToolActive)
    {
        SetSnapCursor();
        return TRUE;
    }
    if (m_drawMarker.m_nKind == kKindRedLine)
    {
        ::SetCursor(m_hCurPen);
        return TRUE;
    }
    if (SetDimToolCursor())
        return TRUE;
    if (g_bToolActive)
    {
        switch (g_nToolKind)
        {
        case 0:
        case 5:
            ::SetCursor(m_hCurPan);
            return TRUE;
        case 3:
            ::SetCursor(m_hCurZoom);
            return TRUE;
        default:
            ::SetCursor(m_hCurPick);
            break;
        }
    }
    // A hyperlink under the mouse keeps the cursor that the hover set.
    if (m_bLinkHover && m_bShowHyperlink)
        return TRUE;
    return static_cast<BOOL>(Default());
}

int CDwgCtrl::OnMouseActivate(CWnd* /*pDesktopWnd*/, UINT /*nHitTest*/, UINT /*message*/)
{
    ActivateControl();
    return static_cast<int>(Default());
}

// The control zooms: the default processing hands the wheel to the parent window.
BOOL CDwgCtrl::OnMouseWheel(UINT /*nFlags*/, short /*zDelta*/, CPoint /*pt*/)
{
    ActivateControl();
    return static_cast<BOOL>(Default());
}

void CDwgCtrl::ShowContextMenu(int x, int y)
{
    if (!m_pDb || !m_hWnd)
        return;
    const BOOL bMarker = IsMarkupAt(x, y);
    theApp.m_openDwg.SetRubberKind(-1);
    // The red-line tool's menu, then a dimension markup's; the zoom kind stays put aside after these two.
    if (m_drawMarker.m_nKind == kKindRedLine)
    {
        const int nKind = m_drawMarker.m_nKind;
        m_drawMarker.m_nKind = kKindNone;
        TrackMenu(kRedLineMenuId, x, y);
        m_drawMarker.m_nKind = nKind;
        return;
    }
    if (CKVEntity* pDim = PickMarkupAt(x, y))
    {
        m_pCurDimMarkup = pDim;
        m_nDimMode = -1;
        TrackMenu(kDimMarkupMenuId, x, y);
        return;
    }
    CKVRedLine* pLine = CurrentRedLine();
    if (!bMarker && !pLine)
        TrackMenu(kViewMenuId, x, y);
    else
    {
        m_nDimMode = -1;
        // A red line has no properties.
        TrackMenu(kMarkupMenuId, x, y, pLine ? kMenuMarkupProperty : 0);
    }
    theApp.m_openDwg.RestoreRubberKind();
}

void CDwgCtrl::OnViewMenuCommand(UINT nID)
{
    switch (nID)
    {
    case kViewMenuPan: PanByMouse(); break;
    case kViewMenuZoomWindow: ZoomWindowByMouse(); break;
    case kViewMenuZoomIn: ZoomIn(); break;
    case kViewMenuZoomOut: ZoomOut(); break;
    case kViewMenuZoomAll: ZoomAll(); break;
    default: break;
    }
}

BOOL CDwgCtrl::SetDimToolCursor()
{
    HCURSOR hCursor = nullptr;
    switch (m_nDimMode)
    {
    case 0:
    case 2: hCursor = m_hCurSizeNESW; break;
    case 1:
    case 3: hCursor = m_hCurSizeNWSE; break;
    case 4: hCursor = m_hCurSizeAll; break;
    case 5: hCursor = m_hCurArrow; break;
    default: return FALSE;
    }
    ::SetCursor(hCursor);
    // A zoom or pan tool armed before does not act on the release over a grip.
    g_nToolKind = -1;
    return TRUE;
}

void CDwgCtrl::DrawXorPickRect(POINT ptFrom, POINT ptTo)
{
    if (!m_hWnd)
        return;
    CRect rc(ptFrom.x, ptFrom.y, ptTo.x, ptTo.y);
    rc.NormalizeRect();
    CClientDC dc(this);
    CPen pen;
    pen.CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    CPen* pOldPen = dc.SelectObject(&pen);
    int nOldMode = dc.SetBkMode(TRANSPARENT);
    dc.SetROP2(R2_NOT);
    POINT outline[5] = {{rc.left, rc.top}, {rc.right, rc.top}, {rc.right, rc.bottom}, {rc.left, rc.bottom},
                        {rc.left, rc.top}};
    ::Polyline(dc.m_hDC, outline, 5);
    dc.SetROP2(R2_COPYPEN);
    dc.SetBkMode(nOldMode);
    dc.SelectObject(pOldPen);
}
