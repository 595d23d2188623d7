/*
 * Runs the two pages as child windows over a tab control and turns their contents into a print
 * scale, a printer context and flags for the caller. Print, Print Preview and the select-area
 * button all go through OnOK, which reads the scale page, checks the scale, writes the pen widths
 * and only then ends the dialog. m_bOwnPrinterDC records who deletes m_hPrinterDC: this object
 * while it is set, the caller otherwise.
 */
#include "ui/PrintSettingDlg.h"
#include "ui/TabPages.h"

#include <cmath>
#include <commdlg.h>

#include "framework/DeferredImports.h"

namespace {

const char kScaleRefused[] = "The plotted length and the drawing units must be numbers above 0.";

} // namespace

BEGIN_MESSAGE_MAP(CPrintSettingDlg, CDialog)
    ON_NOTIFY(TCN_SELCHANGE, IDC_PRINT_TAB, OnSelChangeTab)
    ON_BN_CLICKED(IDC_PRINT_SETUP, OnPrintSetup)
    ON_BN_CLICKED(IDC_PRINT_PREVIEW, OnPrintPreview)
END_MESSAGE_MAP()

CPrintSettingDlg::CPrintSettingDlg(CWnd* pParent)
    : CDialog(IDD, pParent)
{
    m_scalePage.m_pOwner = this;
}

CPrintSettingDlg::~CPrintSettingDlg()
{
    if (m_bOwnPrinterDC && m_hPrinterDC) ::DeleteDC(m_hPrinterDC);
}

HDC CPrintSettingDlg::TakePrinterDC()
{
    // The handle stays in m_hPrinterDC, but the destructor no longer deletes it.
    m_bOwnPrinterDC = FALSE;
    return m_hPrinterDC;
}

void CPrintSettingDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PRINT_TAB, m_tabCtrl);
}

BOOL CPrintSettingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_scalePage.Create(CPringScalePage::IDD, this);
    m_penWidthPage.Create(CLineWeightDlg::IDD, this);
    m_tabCtrl.InsertItem(0, "Print Scale");
    m_tabCtrl.InsertItem(1, "Pen Width");
    // The pages fill the tab control below its tabs, above it.
    const CRect rcPage = TabPageRect(this, m_tabCtrl);
    for (CDialog* pPage : {static_cast<CDialog*>(&m_scalePage), static_cast<CDialog*>(&m_penWidthPage)}) {
        // A page whose window could not be created is passed over, here and in ShowPage.
        if (pPage->GetSafeHwnd())
            pPage->SetWindowPos(&CWnd::wndTop, rcPage.left, rcPage.top, rcPage.Width(), rcPage.Height(),
                                SWP_NOACTIVATE);
    }
    ShowPage(0);
    return TRUE;
}

void CPrintSettingDlg::ShowPage(int nIndex)
{
    if (m_scalePage.GetSafeHwnd()) m_scalePage.ShowWindow(nIndex == 0 ? SW_SHOW : SW_HIDE);
    if (m_penWidthPage.GetSafeHwnd()) m_penWidthPage.ShowWindow(nIndex == 1 ? SW_SHOW : SW_HIDE);
}

void CPrintSettingDlg::OnSelChangeTab(NMHDR*, LRESULT* pResult)
{
    if (pResult) *pResult = 0;
    ShowPage(m_tabCtrl.GetCurSel());
}

void CPrintSettingDlg::OnPrintSetup()
{
    PRINTDLGA pd = {};
    pd.lStructSize = sizeof(pd);
    pd.hwndOwner = m_hWnd;
    pd.Flags = PD_RETURNDC | PD_ALLPAGES | PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE |
               PD_USEDEVMODECOPIESANDCOLLATE;
    CWinApp* pApp = AfxGetApp();
    const BOOL bOK = pApp ? pApp->DoPrintDialog(&pd) == IDOK : deferred::PrintDlgA(&pd);
    // Called directly, PrintDlgA leaves its two memory blocks to the caller, so they are freed
    // here even after a cancel. With an application object they are left to it.
    if (!pApp) {
        if (pd.hDevMode) ::GlobalFree(pd.hDevMode);
        if (pd.hDevNames) ::GlobalFree(pd.hDevNames);
    }
    if (!bOK || !pd.hDC) {
        m_bPrinterChosen = FALSE;
        return;
    }
    // Only a context from an earlier Print Setup is deleted; one supplied by the caller is just
    // replaced.
    if (m_bOwnPrinterDC && m_hPrinterDC) ::DeleteDC(m_hPrinterDC);
    m_hPrinterDC = pd.hDC;
    m_bOwnPrinterDC = TRUE;
    m_bPrinterChosen = TRUE;
    m_nFromPage = -1;
    m_nToPage = -1;
}

void CPrintSettingDlg::OnOK()
{
    // A number refused here keeps its former value; the framework has said so.
    m_scalePage.UpdateData(TRUE);
    const CPringScalePage& page = m_scalePage;
    const double plottedMM = page.m_bInMM ? page.m_dPlotted : page.m_dPlotted * 25.4;
    // Drawing units per millimetre: 100 units on 2 inches give 100 / 50.8, about 1.97. A plotted
    // length of 0 gives no finite result and is caught by the test below.
    const double scale = page.m_dDrawingUnits / plottedMM;
    if (!(page.m_dPlotted > 0) || !(page.m_dDrawingUnits > 0) || !std::isfinite(scale) || !(scale > 0)) {
        // A fixed scale must be a positive number; a fitted print keeps the scale it had.
        if (!page.m_bScaleToFit) {
            AfxMessageBox(kScaleRefused, MB_ICONEXCLAMATION);
            if (CWnd* pEdit = m_scalePage.GetDlgItem(page.m_dPlotted > 0 ? IDC_DRAWING_UNITS : IDC_PLOTTED))
                ::SetFocus(pEdit->GetSafeHwnd());
            // SelectPrintArea sets this flag before calling OnOK, so a refusal has to take it back
            // or a later Print would look like an area pick.
            m_bSelectPrintArea = FALSE;
            return;
        }
    } else {
        m_dPrintScale = scale;
    }
    // Only a dialog that closes writes the pen widths: a refused scale followed by Cancel leaves them.
    m_penWidthPage.ApplyPenWidths();
    EndDialog(IDOK);
}

void CPrintSettingDlg::SelectPrintArea()
{
    m_bSelectPrintArea = TRUE;
    OnOK();
}

void CPrintSettingDlg::OnPrintPreview()
{
    OnOK();
    // OnOK returns nothing, so the modal result shows whether the dialog really closed; after a
    // refused scale the preview flag stays unset.
    if (m_nModalResult == IDOK) m_bPrintPreview = TRUE;
}
