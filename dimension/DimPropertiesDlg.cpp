#include "dimension/DimPropertiesDlg.h"

#include "ui/TabPages.h"

CDimPropertiesDlg::CDimPropertiesDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
}

BOOL CDimPropertiesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_page.Create(CDimPropertyDlg::IDD, this);
    m_tabCtrl.SubclassDlgItem(IDC_DIM_TAB, this);
    CString strTab;
    strTab.LoadString(IDS_DIM_GEOMETRY);
    m_tabCtrl.InsertItem(0, strTab);
    PlaceTabPages(this, m_tabCtrl, {&m_page});
    if (m_page.GetSafeHwnd())
        m_page.ShowWindow(SW_SHOW);
    return TRUE;
}

void CDimPropertiesDlg::OnOK()
{
    if (!m_page.GetSafeHwnd() || !m_page.UpdateData(TRUE))
        return;
    m_page.TakeChosenFont();
    EndDialog(IDOK);
}
