// CMeasureDlg: the result of a two-point measure, both points, the distance and the unit name.
#pragma once

#include "framework/Framework.h"
#include "dialogs.h"

class CMeasureDlg : public CDialog {
public:
    enum { IDD = IDD_MEASURE_DIALOG };

    explicit CMeasureDlg(CWnd* pParent = nullptr);

    CString m_strUnit;
    double m_dDistance = 0.0;
    double m_dEndX = 0.0;
    double m_dEndY = 0.0;
    double m_dEndZ = 0.0;
    double m_dStartX = 0.0;
    double m_dStartY = 0.0;
    double m_dStartZ = 0.0;

protected:
    // The seven numbers, in the general format with 15 significant digits.
    void DoDataExchange(CDataExchange* pDX) override;
    // Fills the edits, then shows the unit name beside the distance.
    BOOL OnInitDialog() override;
};
