// The view's share of the dimension grip drag: the drag ends when another window takes the mouse.
#include "view/DwgCtrl.h"

void CDwgCtrl::OnCaptureChanged(CWnd* pWnd)
{
    if (!pWnd || pWnd->GetSafeHwnd() != m_hWnd)
        m_drawMarkDim.OnCaptureLost();
    Default();
}
