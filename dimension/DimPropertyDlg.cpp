#include "dimension/DimPropertyDlg.h"

BEGIN_MESSAGE_MAP(CDimPropertyDlg, CDialog)
    ON_BN_CLICKED(IDC_DIM_KEEP_GLOBAL, OnKeepGlobal)
    ON_CBN_SELCHANGE(IDC_DIM_FONT, OnFontChange)
END_MESSAGE_MAP()

namespace {

// A size that must be greater than 0.
void CheckPositive(CDataExchange* pDX, double dValue)
{
    if (pDX->m_bSaveAndValidate && !(dValue > 0.0))
    {
        AfxMessageBox("Please enter a number greater than 0.", MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}

} // namespace

void CDimPropertyDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_DIM_TEXT, m_strText);
    DDX_Text(pDX, IDC_DIM_TEXT_HEIGHT, m_dTextHeight);
    CheckPositive(pDX, m_dTextHeight);
    DDX_Text(pDX, IDC_DIM_ARROW_SIZE, m_dArrowLen);
    CheckPositive(pDX, m_dArrowLen);
    DDX_Text(pDX, IDC_DIM_EXTENSION, m_dExtendLen);
    int nKeep = m_bKeepGlobal ? BST_CHECKED : BST_UNCHECKED;
    DDX_Check(pDX, IDC_DIM_KEEP_GLOBAL, nKeep);
    m_bKeepGlobal = nKeep == BST_CHECKED;
}

BOOL CDimPropertyDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_fontCombo.SubclassDlgItem(IDC_DIM_FONT, this);
    m_fontCombo.FillFontList(m_strFontName);
    m_bFontPicked = FALSE;
    return TRUE;
}

void CDimPropertyDlg::OnKeepGlobal()
{
    m_bKeepGlobal = !m_bKeepGlobal;
}

void CDimPropertyDlg::OnFontChange()
{
    m_bFontPicked = TRUE;
}

void CDimPropertyDlg::TakeChosenFont()
{
    CString strFont;
    if (m_bFontPicked && m_fontCombo.GetSafeHwnd() && m_fontCombo.GetSelectedFont(strFont))
        m_strFontName = strFont;
}

BOOL CDimPropertyDlg::PreTranslateMessage(MSG* pMsg)
{
    return pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE;
}
