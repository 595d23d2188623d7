// The view's input routing: each mouse message goes to the first mode that takes it, in a fixed order; the cursor
// is chosen the same way. The right button opens the context menu.
#include "view/DwgCtrl.h"

#include <cstdlib>

#include "control/QuillonApp.h"
#include "control/QuillonCtrl.h"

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
    // An open in-place text edit of a markup closes here once markups exist.
    if (!m_pDb)
        return;
    // The block-attribute and entity-selection picks.
    if (m_bBlockAttPick || m_bSelectPick)
    {
        PickButtonDown(point);
        Default();
        return;
    }
    // The dimension grips take the press here once they exist.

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
    // The markup creation tool takes the press here once it exists.

    // Real-time pan.
    if (m_bRealTimePan)
        m_ptToolAnchor = m_ptToolLast = point;
    // A markup grip drag starts here once markups exist.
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
    // The dimension grips and the red-line and text-box tools take the release here once they exist.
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
    // The markup shapes and grip drags finish here once they exist.
    if (m_bExposeMouseEvent)
        if (CQuillonCtrl* pCtrl = ParentControl())
            pCtrl->FireLeftMouseUp(nFlags, point.x, point.y);
    // Markups under the release are selected here once markups exist.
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
    // The dimension grips take the move here once they exist.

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
    // The red-line tool takes left drags here once it exists.
    if (g_bToolActive && nFlags == MK_LBUTTON)
    {
        CClientDC dc(this);
        theApp.m_openDwg.DrawRubberBand(&dc, m_ptToolAnchor.x, m_ptToolAnchor.y, point.x, point.y);
    }
    // Markup grips and the markup tool's rubber band follow the mouse here once markups exist.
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
    // The dimension tool takes the right button here once it exists.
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
    // The pen and the markup grip cursors come here once markups exist.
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
    theApp.m_openDwg.SetRubberKind(-1);
    // The red-line tool, dimension markups and other markups under the point bring their own menus here.
    CMenu menu;
    if (menu.LoadMenu(kViewMenuId))
    {
        if (CMenu* pPopup = menu.GetSubMenu(0))
        {
            POINT pt = {x, y};
            ::ClientToScreen(m_hWnd, &pt);
            pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
        }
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
