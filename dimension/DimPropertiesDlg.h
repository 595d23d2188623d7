// CDimPropertiesDlg: the modal "Dimension Properties" dialog: one tab, "Geometry", holding the page.
#pragma once

#include "dimension/DimPropertyDlg.h"

class CDimPropertiesDlg : public CDialog
{
public:
    enum { IDD = IDD_DIM_PROPERTIES };

    // pParent: the window the dialog is modal to.
    explicit CDimPropertiesDlg(CWnd* pParent = nullptr);

    CTabCtrl m_tabCtrl;
    CDimPropertyDlg m_page;

protected:
    // Creates the page in the tab's display area.
    BOOL OnInitDialog() override;
    // Closes only when the page takes its values: a refused value keeps the dialog open on that field.
    void OnOK() override;
};
