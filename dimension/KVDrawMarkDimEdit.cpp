// The dimension tool's grip edit, and the properties dialog of a dimension markup.
#include "dimension/KVDrawMarkDim.h"

#include "dimension/DimPropertiesDlg.h"
#include "dimension/KVMDAngler.h"
#include "dimension/KVMDLinear.h"
#include "dimension/KVMDRadius.h"
#include "framework/DC.h"
#include "view/DwgCtrl.h"

int CKVDrawMarkDim::EditStateOf(const CKVEntity* pEntity)
{
    CObject* pObject = const_cast<CKVEntity*>(pEntity);
    if (DYNAMIC_DOWNCAST(CKVMDLinear, pObject))
        return 4;
    if (DYNAMIC_DOWNCAST(CKVMDAngler, pObject))
        return 5;
    if (DYNAMIC_DOWNCAST(CKVMDRadius, pObject))
        return 6;
    return 0;
}

CKVMDimension* CKVDrawMarkDim::EditedDimension() const
{
    if (m_nState < 4 || m_nState > 6)
        return nullptr;
    return DYNAMIC_DOWNCAST(CKVMDimension, m_pEntity);
}

void CKVDrawMarkDim::DrawRubberBand(CKVMDimension* pDim) const
{
    if (!ViewWindow())
        return;
    CClientDC dc(m_pView);
    pDim->DrawRubberBand(&dc);
}

int CKVDrawMarkDim::PickGrip(int x, int y)
{
    CKVMDimension* pDim = DYNAMIC_DOWNCAST(CKVMDimension, m_pEntity);
    const int nMode = pDim && pDim->PickGrip(x, y) ? 5 : -1;
    if (!m_pView)
        return nMode;
    m_pView->m_nDimMode = nMode;
    m_pView->SetDimToolCursor();
    return m_pView->m_nDimMode;
}

int CKVDrawMarkDim::OnLButtonDown(UINT /*nFlags*/, int x, int y)
{
    CKVMDimension* pDim = EditedDimension();
    if (!pDim)
        return 0;
    m_bDragging = pDim->PickGrip(x, y);
    if (m_bDragging)
    {
        m_bMoved = FALSE;
        DrawRubberBand(pDim);
        // A release outside the window still comes here and ends the drag.
        if (HWND hWnd = ViewWindow())
            ::SetCapture(hWnd);
    }
    return m_bDragging;
}

int CKVDrawMarkDim::OnMouseMove(UINT nFlags, int x, int y)
{
    CKVMDimension* pDim = EditedDimension();
    if (!pDim || !m_bDragging || !m_pView || m_pView->m_nDimMode == -1 || nFlags != MK_LBUTTON)
        return 0;
    DrawRubberBand(pDim);
    pDim->DeviceToWorld(x, y, m_ptDrag);
    pDim->DragGrip(m_ptDrag);
    m_bMoved = TRUE;
    DrawRubberBand(pDim);
    return 0;
}

int CKVDrawMarkDim::OnLButtonUp(UINT /*nFlags*/, POINT pt)
{
    CKVMDimension* pDim = EditedDimension();
    if (!pDim || !m_bDragging)
        return 0;
    m_bDragging = FALSE;
    ReleaseMouse();
    DrawRubberBand(pDim);
    CKVGePoint world = m_ptDrag;
    pDim->DeviceToWorld(pt.x, pt.y, world);
    pDim->EndGripDrag(world);
    if (m_pView)
        m_pView->RedrawNow();
    return 1;
}

int CKVDrawMarkDim::OnRButtonDown()
{
    return 0;
}

void CKVDrawMarkDim::OnCaptureLost()
{
    CKVMDimension* pDim = EditedDimension();
    if (!pDim || !m_bDragging)
        return;
    m_bDragging = FALSE;
    DrawRubberBand(pDim);
    if (m_bMoved)
        pDim->EndGripDrag(m_ptDrag);
    else
        pDim->GripIndex = -1;
    if (m_pView)
        m_pView->RedrawNow();
}

BOOL CKVDrawMarkDim::IsInViewList(const CKVEntity* pEntity, int nID) const
{
    if (!m_pView || !pEntity)
        return FALSE;
    for (CKVEntity* p : m_pView->m_markups)
        if (p == pEntity && p->GetEntityID() == nID)
            return TRUE;
    return FALSE;
}

void CKVDrawMarkDim::EditDimensionProperties(CKVEntity* pEntity)
{
    CKVMDimension* pDim = DYNAMIC_DOWNCAST(CKVMDimension, pEntity);
    if (!pDim || !ViewWindow())
        return;
    CDimPropertiesDlg dlg(m_pView);
    CDimPropertyDlg& page = dlg.m_page;
    page.m_pView = m_pView;
    page.m_strText = pDim->TextContent;
    page.m_strFontName = pDim->strFontName;
    page.m_dArrowLen = pDim->ArrowLen;
    page.m_dExtendLen = pDim->ExtendLen;
    page.m_dTextHeight = pDim->TextHeight;
    const int nID = pDim->GetEntityID();
    m_pView->m_bDialogUp = TRUE;
    const INT_PTR nResult = dlg.DoModal();
    m_pView->m_bDialogUp = FALSE;
    // A script may have cleared the markups while the dialog was up.
    if (nResult != IDOK || !IsInViewList(pDim, nID))
        return;
    pDim->TextContent = page.m_strText;
    pDim->strFontName = page.m_strFontName;
    pDim->ArrowLen = page.m_dArrowLen;
    pDim->ExtendLen = page.m_dExtendLen;
    pDim->TextHeight = page.m_dTextHeight;
    pDim->InitFont();
    if (page.m_bKeepGlobal)
    {
        m_strFontName = page.m_strFontName;
        m_dDimArrowLen = page.m_dArrowLen;
        m_dDimExtend = page.m_dExtendLen;
        m_dDimTextHei = page.m_dTextHeight;
    }
    // The whole view, so that nothing of the old text or arrows stays behind.
    m_pView->RedrawNow();
}
