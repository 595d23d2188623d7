// The view's remaining commands: rotating the view, the background colour dialog, and the commands that do nothing.
#include "view/DwgCtrl.h"

#include <commdlg.h>

#include <cmath>

#include "framework/DeferredImports.h"
#include "markup/KVMarker.h"
#include "ui/RotateDlg.h"

void CDwgCtrl::Rotate(float dAngle)
{
    if (m_pDb)
        RollView(static_cast<double>(dAngle));
}

void CDwgCtrl::RotateByDialog()
{
    if (!m_pDb)
        return;
    CRotateDlg dlg(nullptr);
    if (dlg.DoModal() != IDOK)
        return;
    RollView(dlg.m_dAngle);
}

void CDwgCtrl::RollView(double dDegrees)
{
    OdGsView* pView = GetActiveView();
    if (!pView)
        return;
    pView->roll(dDegrees * M_PI / 180.0);
    // The boxed markups shown keep their places on the drawing and are squared to the rolled screen.
    for (CKVEntity* p : m_markups)
        if (CKVMarker* pMarker = DYNAMIC_DOWNCAST(CKVMarker, p))
            if (IsOnCurrentLayout(pMarker))
                pMarker->UpdateLayout();
    RedrawNow();
}

void CDwgCtrl::ChooseBackgroundColor()
{
    if (!m_pDb)
        return;
    static COLORREF customColors[16];
    CHOOSECOLORA cc = {};
    cc.lStructSize = sizeof(cc);
    cc.hwndOwner = nullptr;
    cc.rgbResult = m_nBackground;
    cc.lpCustColors = customColors;
    cc.Flags = CC_FULLOPEN | CC_RGBINIT;
    if (!deferred::ChooseColorA(&cc) || cc.rgbResult == m_nBackground)
        return;
    ApplyBackground(cc.rgbResult);
}

void CDwgCtrl::Export()
{
}

void CDwgCtrl::PrintSetting()
{
}
