#include "dimension/DimPropertiesDlg.h"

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
    CRect rcTab;
    m_tabCtrl.GetWindowRect(&rcTab);
    ScreenToClient(&rcTab);
    CRect rcItem(0, 0, 0, 0);
    m_tabCtrl.GetItemRect(0, &rcItem);
    rcTab.top += rcItem.Height() + 3;
    rcTab.left += 3;
    rcTab.right -= 3;
    rcTab.bottom -= 3;
    if (m_page.GetSafeHwnd())
    {
        m_page.SetWindowPos(nullptr, rcTab.left, rcTab.top, rcTab.Width(), rcTab.Height(), SWP_NOZORDER);
        m_page.ShowWindow(SW_SHOW);
    }
    return TRUE;
}

void CDimPropertiesDlg::OnOK()
{
    if (!m_page.GetSafeHwnd() || !m_page.UpdateData(TRUE))
        return;
    m_page.TakeChosenFont();
    EndDialog(IDOK);
}
