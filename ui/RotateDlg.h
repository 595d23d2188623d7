// CRotateDlg: picks a rotation of 90, 180 or 270 degrees for the view.
#pragma once

#include "framework/Framework.h"
#include "dialogs.h"

class CRotateDlg : public CDialog {
public:
    enum { IDD = IDD_ROTATE_DIALOG };

    explicit CRotateDlg(CWnd* pParent = nullptr);

    CComboBox m_comboAngle;
    // The chosen angle in degrees, set on OK; 0 otherwise.
    double m_dAngle = 0.0;

    // Sends the add-string records of a dialog's initial data resource (named like its
    // template) to its combo and list boxes. FALSE when there is no such resource.
    static BOOL ApplyInitialData(HWND hDlg, HINSTANCE hInstance, LPCTSTR lpszTemplateName);
    // The same for initial data in memory. A record that overruns the data ends it; texts
    // end at their first zero or at their length.
    static void ApplyInitialData(HWND hDlg, const BYTE* pData, size_t nSize);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Fills the list from the template's initial data and selects its first item.
    BOOL OnInitDialog() override;
    // The angle follows from the selected item's position: 90 for the first, 90 more for each next.
    void OnOK() override;
};
