// The view's share of the dimension markups: the grip cursors, the properties dialog, the dimension menu's commands
// and the end of a grip drag when the mouse goes elsewhere.
#include "view/DwgCtrl.h"

#include "control/QuillonApp.h"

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
    // A zoom or pan tool armed before no longer acts on the release.
    g_nToolKind = -1;
    return TRUE;
}

void CDwgCtrl::EditDimensionProperties(CKVEntity* pMarkup)
{
    if (pMarkup)
        m_drawMarkDim.EditDimensionProperties(pMarkup);
}

void CDwgCtrl::OnDimMenuProperty()
{
    EditDimensionProperties(m_pCurDimMarkup);
}

void CDwgCtrl::OnDimMenuDelete()
{
    if (!m_pCurDimMarkup || m_pCurDimMarkup->IsDeleted())
        return;
    if (m_drawMarkDim.m_pEntity == m_pCurDimMarkup)
        m_drawMarkDim.Reset();
    m_pCurDimMarkup->SetDeleted(TRUE);
    m_pCurDimMarkup = nullptr;
    RedrawNow();
}

void CDwgCtrl::OnCaptureChanged(CWnd* pWnd)
{
    if (!pWnd || pWnd->GetSafeHwnd() != m_hWnd)
        m_drawMarkDim.OnCaptureLost();
    Default();
}
