// CPasswordDlg: asks for the password of an encrypted drawing.
#pragma once

#include "framework/Framework.h"
#include "kit/OdString.h"
#include "dialogs.h"

class CPasswordDlg : public CDialog {
public:
    enum { IDD = IDD_PASSWORD_DIALOG };
    // The longest password handed to the kit, in UTF-16 units.
    enum { kMaxPasswordLength = 259 };

    explicit CPasswordDlg(CWnd* pParent = nullptr);

    CEdit m_editPassword;
    // The drawing whose password is asked, shown above the edit.
    CString m_strDwgName;
    // Set when the dialog is confirmed: the typed bytes read in the OEM code page, at most
    // kMaxPasswordLength units; empty otherwise.
    OdString m_password;

    // The typed bytes read in the OEM code page, cut to kMaxPasswordLength units.
    static OdString ConvertPassword(const CString& strTyped);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Limits the edit to kMaxPasswordLength characters.
    BOOL OnInitDialog() override;
};
