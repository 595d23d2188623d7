// CPrintSettingDlg: the modal "Print Setting" dialog shown before a print: a tab control with the print scale page
// and the pen-width page, and the buttons Print, Cancel, Print Setup and Print Preview.
#pragma once

#include "framework/Framework.h"
#include "print.h"
#include "ui/LineWeightDlg.h"
#include "ui/PringScalePage.h"

class CPrintSettingDlg : public CDialog {
public:
    enum { IDD = IDD_PRINT_SETTING };

    explicit CPrintSettingDlg(CWnd* pParent = nullptr);
    // Deletes a printer context that Print Setup made and nobody took.
    ~CPrintSettingDlg() override;

    CTabCtrl m_tabCtrl;
    HDC m_hPrinterDC = nullptr;    // the printer chosen through Print Setup (or the caller's, shown as chosen)
    BOOL m_bPrinterChosen = FALSE; // Print Setup ended with OK
    int m_nFromPage = 0;
    int m_nToPage = 0;
    BOOL m_bPrintPreview = FALSE;  // closed through "Print Preview"
    BOOL m_bSelectPrintArea = FALSE; // closed through the select-area button
    double m_dPrintScale = 1.0;    // computed on OK: drawing units per plotted millimetre
    CPringScalePage m_scalePage;
    CLineWeightDlg m_penWidthPage;

    // TRUE when Print Setup chose the printer of m_hPrinterDC during this run.
    BOOL SetupChosePrinter() const { return m_bOwnPrinterDC; }
    // Hands the printer context Print Setup made to the caller, who deletes it from then on.
    HDC TakePrinterDC();

    // The select-area button of the scale page: the dialog closes with OK and the caller arms the window pick.
    void SelectPrintArea();
    // "Print": the pen widths, the scale page's numbers and the scale; closes with OK unless the scale is refused.
    void OnOK() override;

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSelChangeTab(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnPrintSetup();
    afx_msg void OnPrintPreview();

private:
    void ShowPage(int nIndex);
    BOOL m_bOwnPrinterDC = FALSE;
};
