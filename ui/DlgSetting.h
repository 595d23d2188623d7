// CDlgSetting: marks the view as showing a modal dialog of its own for as long as it lives,
// so the control ignores its hot keys meanwhile.
//
// Header-only: the dialogs library uses it without linking the view.
#pragma once

#include "view/DwgCtrl.h"

class CDlgSetting {
public:
    explicit CDlgSetting(CDwgCtrl* pView) noexcept
        : m_pView(pView)
    {
        if (m_pView) m_pView->m_bDialogUp = 1;
    }
    // Always clears the flag, whatever it was before the guard began.
    virtual ~CDlgSetting()
    {
        if (m_pView) m_pView->m_bDialogUp = 0;
    }
    CDlgSetting(const CDlgSetting&) = delete;
    CDlgSetting& operator=(const CDlgSetting&) = delete;

    CDwgCtrl* m_pView;
};
