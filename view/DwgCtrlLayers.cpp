// The view's layer command: the layer dialog over the open drawing.
#include "view/DwgCtrl.h"

#include "ui/DlgSetLayers.h"

void CDwgCtrl::ShowLayerDialog()
{
    if (!m_pDb)
        return;
    CDlgSetLayers dlg(nullptr);
    dlg.m_pDb = m_pDb;
    if (dlg.DoModal() != IDOK)
        return;
    // The device reads the layer states when it paints.
    if (m_hWnd)
        Invalidate(TRUE);
}
