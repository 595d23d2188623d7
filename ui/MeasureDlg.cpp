/*
 * Shows a finished measurement: the caller sets the members before the dialog runs, and
 * initialization copies them into the controls.
 */
#include "ui/MeasureDlg.h"

CMeasureDlg::CMeasureDlg(CWnd* pParent)
    : CDialog(IDD, pParent)
{
}

void CMeasureDlg::DoDataExchange(CDataExchange* pDX)
{
    // DDX_Text works both ways, so a save pass parses the edits back into the members.
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MEASURE_DISTANCE, m_dDistance);
    DDX_Text(pDX, IDC_MEASURE_END_X, m_dEndX);
    DDX_Text(pDX, IDC_MEASURE_END_Y, m_dEndY);
    DDX_Text(pDX, IDC_MEASURE_END_Z, m_dEndZ);
    DDX_Text(pDX, IDC_MEASURE_START_X, m_dStartX);
    DDX_Text(pDX, IDC_MEASURE_START_Y, m_dStartY);
    DDX_Text(pDX, IDC_MEASURE_START_Z, m_dStartZ);
}

BOOL CMeasureDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_MEASURE_UNIT, m_strUnit);
    return TRUE;
}
