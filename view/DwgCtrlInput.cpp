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
    if (!m_pDb)
        return;
    // Window picks, dimension grips and the print-window pick take the press before the zoom and pan tools.
    if (g_bToolActive)
    {
        m_ptToolAnchor = m_ptToolLast = point;
        theApp.m_openDwg.m_bRubberBand = 1;
        theApp.m_openDwg.m_bFirstMove = 1;
    }
    // The measure, area and markup tools take the press here.
    if (m_bRealTimePan)
        m_ptToolAnchor = m_ptToolLast = point;
    if (m_bExposeMouseEvent)
        if (CQuillonCtrl* pCtrl = ParentControl())
            pCtrl->FireLeftMouseDown(nFlags, point.x, point.y);
    Default();
}

void CDwgCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_pDb)
        return;
    // Dimension grips and the red-line and text-box tools take the release first.
    m_ptToolLast = point;
    if (g_bToolActive)
        FinishToolDrag();
    // The selection pick and the markup shapes finish here.
    if (m_bExposeMouseEvent)
        if (CQuillonCtrl* pCtrl = ParentControl())
            pCtrl->FireLeftMouseUp(nFlags, point.x, point.y);
    Default();
}

void CDwgCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_pDb || !m_pDevice)
    {
        Default();
        return;
    }
    // Window picks, dimension grips, the measure and area tools and the print-window pick take the move first.
    if (m_bRealTimePan && (nFlags == MK_MBUTTON || (nFlags == MK_LBUTTON && g_nToolKind == 0)))
    {
        m_ptToolLast = point;
        if (std::abs(m_ptToolLast.x - m_ptToolAnchor.x) > 1 || std::abs(m_ptToolLast.y - m_ptToolAnchor.y) > 1)
            RealTimePanStep();
        m_ptToolAnchor = m_ptToolLast = point;
        Default();
        return;
    }
    // The red-line tool takes left drags here.
    if (g_bToolActive && nFlags == MK_LBUTTON)
    {
        CClientDC dc(this);
        theApp.m_openDwg.DrawRubberBand(&dc, m_ptToolAnchor.x, m_ptToolAnchor.y, point.x, point.y);
    }
    // Markup grips and the markup tool's rubber band follow the mouse here.
    ActivateControl();
    // Hyperlink hover goes here.
    Default();
}

void CDwgCtrl::OnRButtonDown(UINT /*nFlags*/, CPoint point)
{
    if (!m_pDb)
        return;
    // Window picks and dimension grips take the right button first.
    Default();
    // The area and measure tools end on the right button before the menu is considered.
    if (m_bContextMenu)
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
    // Window picks, the measure and area tools' snap cursors, the pen and the grip cursors come before the zoom and
    // pan tools.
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
