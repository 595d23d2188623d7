/*
 * Edits one pen width per colour index as text in a two-column list. OnInitDialog loads the rows
 * from the pen-width table; selecting a row shows its colour and looks its width up in the combo
 * box, and OnModify puts the combo's text back into the row. The table and g_bUseDefaultPenWidth
 * change only in ApplyPenWidths, which runs from this page's OnOK or from the dialog that holds
 * the page. m_pPenTable has to be set before the window is created, because OnInitDialog reads it.
 */
#include "ui/LineWeightDlg.h"

#include "framework/NumberText.h"
#include "ui/RotateDlg.h"
#include "view/KVOpenDwg.h"

namespace {

// Row number and colour index are the same value throughout: swatch, list and table take it
// unchanged, so rows must not be sorted or removed.
const int kColors = 256;
const int kColumnWidth = 1;
const char* const kColorNames[] = {"Black", "Red", "Yellow", "Green", "Cyan", "Blue", "Magenta", "White"};

} // namespace

BEGIN_MESSAGE_MAP(CLineWeightDlg, CDialog)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_PEN_LIST, OnItemChanged)
    ON_BN_CLICKED(IDC_PEN_MODIFY, OnModify)
    ON_BN_CLICKED(IDC_PEN_USE_DEFAULT, OnUseDefault)
END_MESSAGE_MAP()

CLineWeightDlg::CLineWeightDlg()
    : CDialog(IDD, nullptr)
{
}

void CLineWeightDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PEN_SWATCH, m_swatch);
    DDX_Control(pDX, IDC_PEN_LIST, m_list);
    DDX_Control(pDX, IDC_PEN_WIDTH, m_combo);
}

BOOL CLineWeightDlg::OnInitDialog()
{
    // Addresses the boxes through m_hWnd, since m_combo is not bound until the base call below
    // runs DoDataExchange.
    CRotateDlg::ApplyInitialData(m_hWnd, AfxGetResourceHandle(), m_lpszTemplateName);
    CDialog::OnInitDialog();
    m_list.InsertColumn(0, "Pen Color", LVCFMT_LEFT, 100);
    m_list.InsertColumn(1, "Pen Width", LVCFMT_LEFT, 100);
    for (int i = 0; i < kColors; ++i) {
        CString name;
        if (i < int(sizeof kColorNames / sizeof kColorNames[0]))
            name = kColorNames[i];
        else
            name.Format("%d", i);
        m_list.InsertItem(i, name);
    }
    if (m_pPenTable) {
        for (int i = 0; i < kColors; ++i) {
            CString width;
            // ApplyPenWidths reads this text back, so two decimals are all that survive: a stored
            // 0.254 shows as "0.25" and is written as 0.25.
            width.Format("%.2f", m_pPenTable->GetPenWidth(i));
            m_list.SetItemText(i, kColumnWidth, width);
        }
        m_bUseDefault = g_bUseDefaultPenWidth ? TRUE : FALSE;
    }
    m_list.ModifyStyle(0, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_list.EnableWindow(!m_bUseDefault);
    CheckDlgButton(IDC_PEN_USE_DEFAULT, m_bUseDefault ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

BOOL CLineWeightDlg::PreTranslateMessage(MSG* pMsg)
{
    // Esc on a page control does not close the dialog; everything else is the dialog's.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return TRUE;
    return FALSE;
}

void CLineWeightDlg::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult) *pResult = 0;
    const auto* pChange = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // A move of the selection also reports the row that loses it; only the row that gains it
    // updates swatch and combo.
    if (!pChange || !(pChange->uChanged & LVIF_STATE) || !(pChange->uNewState & LVIS_SELECTED)) return;
    const int nItem = pChange->iItem;
    if (nItem < 0 || nItem >= kColors) return;
    m_swatch.SetColorIndex(nItem);
    const CString width = m_list.GetItemText(nItem, kColumnWidth);
    // The first standard width that begins with the row's text; none clears the choice.
    const int nMatch = width.IsEmpty() ? CB_ERR : m_combo.FindString(-1, width);
    m_combo.SetCurSel(nMatch == CB_ERR ? -1 : nMatch);
}

void CLineWeightDlg::OnModify()
{
    const int nItem = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (nItem < 0) return;
    CString text;
    m_combo.GetWindowText(text);
    m_list.SetItemText(nItem, kColumnWidth, text);
}

void CLineWeightDlg::OnUseDefault()
{
    m_bUseDefault = IsDlgButtonChecked(IDC_PEN_USE_DEFAULT) == BST_CHECKED;
    m_list.EnableWindow(!m_bUseDefault);
}

void CLineWeightDlg::ApplyPenWidths()
{
    // Without a table the default-width flag is left alone too.
    if (!m_pPenTable) return;
    for (int i = 0; i < kColors && i < m_list.GetItemCount(); ++i) {
        double width = 0;
        if (!AfxParseDouble(m_list.GetItemText(i, kColumnWidth), width)) width = 0;
        m_pPenTable->SetPenWidth(i, width);
    }
    g_bUseDefaultPenWidth = m_bUseDefault ? 1 : 0;
}

void CLineWeightDlg::OnOK()
{
    ApplyPenWidths();
}
