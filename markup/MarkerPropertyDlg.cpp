#include "markup/MarkerPropertyDlg.h"

#include <climits>

#include "ui/TabPages.h"

namespace {

// The marker types in list order, as their icons' bitmap ids.
const int kMarkerTypeBitmaps[] = {IDB_MARKER_PROMPT, IDB_MARKER_NOTICE, IDB_MARKER_QUESTION, IDB_MARKER_ERROR};
const UINT kMarkerTypeNames[] = {IDS_MARKER_TYPE_PROMPT, IDS_MARKER_TYPE_NOTICE, IDS_MARKER_TYPE_QUESTION,
                                 IDS_MARKER_TYPE_ERROR};

BOOL IsEscapeDown(const MSG* pMsg)
{
    return pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The pages. Their keys go to the sheet, which moves between their controls and takes Enter; Esc pressed on a page
// is swallowed, so it does not close the sheet.

BOOL CMarkerPage1::PreTranslateMessage(MSG* pMsg)
{
    return IsEscapeDown(pMsg);
}

void CMarkerPage1::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_MARKER_AUTHOR, m_strAuthor);
    DDX_Text(pDX, IDC_MARKER_TITLE, m_strTitle);
    DDX_Text(pDX, IDC_MARKER_CONTENT, m_strContent);
}

BEGIN_MESSAGE_MAP(CMarkerPage2, CDialog)
    ON_BN_CLICKED(IDC_MARKER_TRANSPARENT, OnTransparentClicked)
    ON_BN_CLICKED(IDC_MARKER_KEEPGLOBAL, OnKeepGlobalClicked)
END_MESSAGE_MAP()

BOOL CMarkerPage2::PreTranslateMessage(MSG* pMsg)
{
    return IsEscapeDown(pMsg);
}

void CMarkerPage2::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_MARKER_TYPE, m_typeCombo);
    DDX_Control(pDX, IDC_MARKER_FONT, m_fontCombo);
    DDX_Text(pDX, IDC_MARKER_TEXTHEIGHT, m_nTextHeight);
    DDV_MinMaxInt(pDX, m_nTextHeight, 1, INT_MAX);
}

BOOL CMarkerPage2::OnInitDialog()
{
    // The controls are attached first, so that the data exchange below finds them.
    UpdateData(FALSE);
    for (UINT nID : kMarkerTypeNames)
    {
        CString name;
        name.LoadString(nID);
        m_typeCombo.AddString(name);
    }
    m_fontCombo.FillFontList(m_strFontName);
    // A face the list does not hold (Arial is not among the families it lists) is kept and shown at the top,
    // rather than being replaced by the first family listed.
    CString selected;
    if (!m_strFontName.IsEmpty() && (!m_fontCombo.GetSelectedFont(selected) || selected != m_strFontName))
    {
        m_fontCombo.InsertString(0, m_strFontName);
        m_fontCombo.SetCurSel(0);
    }
    m_textColour.SubclassDlgItem(IDC_MARKER_TEXTCOLOR, this);
    m_lineColour.SubclassDlgItem(IDC_MARKER_LINECOLOR, this);
    m_backColour.SubclassDlgItem(IDC_MARKER_BACKCOLOR, this);
    m_textColour.SetColour(m_crText);
    m_lineColour.SetColour(m_crLine);
    m_backColour.SetColour(m_crBack);
    CheckDlgButton(IDC_MARKER_TRANSPARENT, m_bTransparent ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_MARKER_KEEPGLOBAL, m_bKeepGlobal ? BST_CHECKED : BST_UNCHECKED);
    m_typeCombo.SetCurSel(-1);
    for (int i = 0; i < 4; ++i)
        if (m_nBmpID == kMarkerTypeBitmaps[i])
            m_typeCombo.SetCurSel(i);
    return TRUE;
}

BOOL CMarkerPage2::Apply()
{
    if (!UpdateData(TRUE))
        return FALSE;
    m_crText = m_textColour.GetColour();
    m_crLine = m_lineColour.GetColour();
    m_crBack = m_backColour.GetColour();
    CString font;
    if (m_fontCombo.GetSelectedFont(font))
        m_strFontName = font;
    const int nType = m_typeCombo.GetCurSel();
    if (nType >= 0 && nType < 4)
        m_nBmpID = kMarkerTypeBitmaps[nType];
    return TRUE;
}

void CMarkerPage2::OnTransparentClicked()
{
    m_bTransparent = !m_bTransparent;
}

void CMarkerPage2::OnKeepGlobalClicked()
{
    m_bKeepGlobal = !m_bKeepGlobal;
}

// ---------------------------------------------------------------------------------------------------------------
// The sheet

BEGIN_MESSAGE_MAP(CMarkerPropertyDlg, CDialog)
    ON_NOTIFY(TCN_SELCHANGE, IDC_MARKER_TAB, OnTabChanged)
END_MESSAGE_MAP()

CMarkerPropertyDlg::CMarkerPropertyDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
}

void CMarkerPropertyDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_MARKER_TAB, m_tabCtrl);
}

BOOL CMarkerPropertyDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_page1.Create(CMarkerPage1::IDD, this);
    m_page2.Create(CMarkerPage2::IDD, this);
    CString content, setting;
    content.LoadString(IDS_MARKER_TAB_CONTENT);
    setting.LoadString(IDS_MARKER_TAB_SETTING);
    m_tabCtrl.InsertItem(0, content);
    m_tabCtrl.InsertItem(1, setting);

    PlaceTabPages(this, m_tabCtrl, {&m_page1, &m_page2});
    ShowPage(0);
    return TRUE;
}

void CMarkerPropertyDlg::ShowPage(int nIndex)
{
    m_tabCtrl.SetCurSel(nIndex);
    if (m_page1.GetSafeHwnd())
        m_page1.ShowWindow(nIndex == 0 ? SW_SHOW : SW_HIDE);
    if (m_page2.GetSafeHwnd())
        m_page2.ShowWindow(nIndex == 1 ? SW_SHOW : SW_HIDE);
}

void CMarkerPropertyDlg::OnTabChanged(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    ShowPage(m_tabCtrl.GetCurSel());
    *pResult = 0;
}

void CMarkerPropertyDlg::OnOK()
{
    if (!m_page1.UpdateData(TRUE))
    {
        ShowPage(0);
        return;
    }
    if (!m_page2.Apply())
    {
        // The refused value is on the second page: it stays open there, with the focus on the height.
        ShowPage(1);
        if (CWnd* pEdit = m_page2.GetDlgItem(IDC_MARKER_TEXTHEIGHT))
        {
            pEdit->SetFocus();
            pEdit->SendMessage(EM_SETSEL, 0, -1);
        }
        return;
    }
    EndDialog(IDOK);
}
