// CPringScalePage: the "Print Scale" page of the print settings dialog: print area, scale, black and white and
// markups.
#pragma once

#include "framework/Framework.h"
#include "print.h"

class CPrintSettingDlg;

class CPringScalePage : public CDialog {
public:
    enum { IDD = IDD_PRINT_SCALE };

    CPringScalePage();

    BOOL m_bInMM = TRUE;       // the plotted length is in millimetres, else inches
    int m_nPrintType = 1;      // 0 current view, 1 extents, 2 window
    BOOL m_bPrintMarkup = FALSE;
    BOOL m_bBlackAndWhite = FALSE;
    BOOL m_bScaleToFit = TRUE;
    double m_dDrawingUnits = 1.0;
    double m_dPlotted = 1.0;
    // The print window's corners in drawing coordinates (shown only).
    double m_dFromX = 0, m_dFromY = 0, m_dToX = 0, m_dToY = 0;

    // The dialog that holds the page; its select-area button closes it.
    CPrintSettingDlg* m_pOwner = nullptr;

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Enter and Esc belong to the dialog that holds the page.
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnScaleToFit();
    afx_msg void OnBlackAndWhite();
    afx_msg void OnPrintMarkup();
    afx_msg void OnCurrentView();
    afx_msg void OnExtents();
    afx_msg void OnWindow();
    afx_msg void OnSelectPrintArea();
    afx_msg void OnInches();
    afx_msg void OnMM();

private:
    void EnableScaleControls();
    void EnableWindowGroup(BOOL bEnable);
    void ShowPlottedUnit();
};
