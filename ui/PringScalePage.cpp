/*
 * Keeps the choices for print area, scale and output in public members that the holder of the page
 * sets before creating it and reads afterwards. OnInitDialog turns the members into button states,
 * and each check box or radio handler writes its member at the click. The numbers in the edits are
 * different: they reach their members only when UpdateData(TRUE) runs, which
 * CPrintSettingDlg::OnOK does before it computes the scale.
 */
#include "ui/PringScalePage.h"

#include "ui/PrintSettingDlg.h"

namespace {

const int kWindowGroup[] = {IDC_PRINT_FROM_X, IDC_PRINT_FROM_Y, IDC_PRINT_TO_X, IDC_PRINT_TO_Y, IDC_SELECT_PRINT_AREA};
// The unit buttons belong to this group because a print scaled to fit uses neither the two lengths
// nor their unit.
const int kScaleControls[] = {IDC_PLOTTED, IDC_DRAWING_UNITS, IDC_SCALE_INCHES, IDC_SCALE_MM};

} // namespace

BEGIN_MESSAGE_MAP(CPringScalePage, CDialog)
    ON_BN_CLICKED(IDC_SCALE_TO_FIT, OnScaleToFit)
    ON_BN_CLICKED(IDC_BLACK_AND_WHITE, OnBlackAndWhite)
    ON_BN_CLICKED(IDC_PRINT_MARKUP, OnPrintMarkup)
    ON_BN_CLICKED(IDC_PRINT_CURRENT_VIEW, OnCurrentView)
    ON_BN_CLICKED(IDC_PRINT_EXTENTS, OnExtents)
    ON_BN_CLICKED(IDC_PRINT_WINDOW, OnWindow)
    ON_BN_CLICKED(IDC_SELECT_PRINT_AREA, OnSelectPrintArea)
    ON_BN_CLICKED(IDC_SCALE_INCHES, OnInches)
    ON_BN_CLICKED(IDC_SCALE_MM, OnMM)
END_MESSAGE_MAP()

CPringScalePage::CPringScalePage()
    : CDialog(IDD, nullptr)
{
}

void CPringScalePage::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_DRAWING_UNITS, m_dDrawingUnits);
    DDX_Text(pDX, IDC_PLOTTED, m_dPlotted);
    DDX_Text(pDX, IDC_PRINT_FROM_X, m_dFromX);
    DDX_Text(pDX, IDC_PRINT_FROM_Y, m_dFromY);
    DDX_Text(pDX, IDC_PRINT_TO_X, m_dToX);
    DDX_Text(pDX, IDC_PRINT_TO_Y, m_dToY);
}

BOOL CPringScalePage::OnInitDialog()
{
    CDialog::OnInitDialog();
    CheckDlgButton(IDC_SCALE_TO_FIT, m_bScaleToFit ? BST_CHECKED : BST_UNCHECKED);
    EnableScaleControls();
    CheckDlgButton(IDC_BLACK_AND_WHITE, m_bBlackAndWhite ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PRINT_MARKUP, m_bPrintMarkup ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(IDC_SCALE_INCHES, IDC_SCALE_MM, m_bInMM ? IDC_SCALE_MM : IDC_SCALE_INCHES);
    // A print type outside 0 to 2 selects no radio button here and leaves the window group as the
    // template made it.
    switch (m_nPrintType) {
    case 0:
        // CheckRadioButton clears every id from the first to the second argument, so the extents
        // button's id must stay between those of the current-view and window buttons.
        CheckRadioButton(IDC_PRINT_CURRENT_VIEW, IDC_PRINT_WINDOW, IDC_PRINT_CURRENT_VIEW);
        EnableWindowGroup(FALSE);
        break;
    case 1:
        CheckRadioButton(IDC_PRINT_CURRENT_VIEW, IDC_PRINT_WINDOW, IDC_PRINT_EXTENTS);
        EnableWindowGroup(FALSE);
        break;
    case 2:
        CheckRadioButton(IDC_PRINT_CURRENT_VIEW, IDC_PRINT_WINDOW, IDC_PRINT_WINDOW);
        break;
    default:
        break;
    }
    ShowPlottedUnit();
    return TRUE;
}

BOOL CPringScalePage::PreTranslateMessage(MSG* pMsg)
{
    // Esc on a page control does not close the dialog; everything else is the dialog's.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return TRUE;
    return FALSE;
}

void CPringScalePage::EnableScaleControls()
{
    for (int nID : kScaleControls) ::EnableWindow(::GetDlgItem(m_hWnd, nID), !m_bScaleToFit);
}

void CPringScalePage::EnableWindowGroup(BOOL bEnable)
{
    for (int nID : kWindowGroup) ::EnableWindow(::GetDlgItem(m_hWnd, nID), bEnable);
}

// Changes the label only. The typed number is not converted when the unit changes: 10 stays 10,
// and CPrintSettingDlg::OnOK multiplies it by 25.4 when inches are chosen.
void CPringScalePage::ShowPlottedUnit()
{
    CString text;
    text.LoadString(m_bInMM ? IDS_PLOTTED_MM : IDS_PLOTTED_INCHES);
    SetDlgItemText(IDC_PLOTTED_LABEL, text);
}

void CPringScalePage::OnScaleToFit()
{
    // The member must be updated first, as EnableScaleControls reads it and not the check box.
    m_bScaleToFit = IsDlgButtonChecked(IDC_SCALE_TO_FIT) == BST_CHECKED;
    EnableScaleControls();
}

void CPringScalePage::OnBlackAndWhite() { m_bBlackAndWhite = IsDlgButtonChecked(IDC_BLACK_AND_WHITE) == BST_CHECKED; }

void CPringScalePage::OnPrintMarkup() { m_bPrintMarkup = IsDlgButtonChecked(IDC_PRINT_MARKUP) == BST_CHECKED; }

void CPringScalePage::OnCurrentView()
{
    m_nPrintType = 0;
    CheckRadioButton(IDC_PRINT_CURRENT_VIEW, IDC_PRINT_WINDOW, IDC_PRINT_CURRENT_VIEW);
    EnableWindowGroup(FALSE);
}

void CPringScalePage::OnExtents()
{
    m_nPrintType = 1;
    CheckRadioButton(IDC_PRINT_CURRENT_VIEW, IDC_PRINT_WINDOW, IDC_PRINT_EXTENTS);
    EnableWindowGroup(FALSE);
}

void CPringScalePage::OnWindow()
{
    m_nPrintType = 2;
    CheckRadioButton(IDC_PRINT_CURRENT_VIEW, IDC_PRINT_WINDOW, IDC_PRINT_WINDOW);
    // Makes the select-area button available; choosing the window type does not itself start a
    // pick or close the dialog.
    EnableWindowGroup(TRUE);
}

void CPringScalePage::OnSelectPrintArea()
{
    if (!m_pOwner) return;
    // Goes through the owner's OnOK, so a refused fixed scale keeps the dialog open and no area is
    // picked.
    m_pOwner->SelectPrintArea();
}

void CPringScalePage::OnInches()
{
    m_bInMM = FALSE;
    CheckRadioButton(IDC_SCALE_INCHES, IDC_SCALE_MM, IDC_SCALE_INCHES);
    ShowPlottedUnit();
}

void CPringScalePage::OnMM()
{
    m_bInMM = TRUE;
    CheckRadioButton(IDC_SCALE_INCHES, IDC_SCALE_MM, IDC_SCALE_MM);
    ShowPlottedUnit();
}
