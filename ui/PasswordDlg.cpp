#include "ui/PasswordDlg.h"

#include <algorithm>
#include <vector>

CPasswordDlg::CPasswordDlg(CWnd* pParent)
    : CDialog(IDD, pParent)
{
}

OdString CPasswordDlg::ConvertPassword(const CString& strTyped)
{
    const int nBytes = strTyped.GetLength();
    if (nBytes == 0) return OdString();
    const char* const pBytes = strTyped.GetString();

    // Convert the whole text and cut afterwards: a fixed buffer would either refuse a long
    // entry or lose its terminator.
    std::vector<wchar_t> wide;
    int nUnits = ::MultiByteToWideChar(CP_OEMCP, 0, pBytes, nBytes, nullptr, 0);
    if (nUnits > 0) {
        wide.resize(size_t(nUnits));
        nUnits = ::MultiByteToWideChar(CP_OEMCP, 0, pBytes, nBytes, wide.data(), nUnits);
    }
    if (nUnits <= 0) {
        // No OEM code page to read with: each byte stands for itself.
        wide.assign(pBytes, pBytes + nBytes);
        for (wchar_t& c : wide) c = wchar_t(static_cast<unsigned char>(c));
        nUnits = nBytes;
    }
    size_t nKeep = std::min(size_t(nUnits), size_t(kMaxPasswordLength));
    if (nKeep < size_t(nUnits) && nKeep > 0 && wide[nKeep - 1] >= 0xD800 && wide[nKeep - 1] <= 0xDBFF)
        --nKeep;  // do not keep half of a surrogate pair
    // The text up to its first zero.
    size_t nLength = 0;
    while (nLength < nKeep && wide[nLength] != L'\0') ++nLength;
    return OdString(wide.data(), nLength);
}

void CPasswordDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PASSWORD_EDIT, m_editPassword);
    DDX_Text(pDX, IDC_PASSWORD_DWGNAME, m_strDwgName);
    if (pDX->m_bSaveAndValidate) {
        CString strTyped;
        m_editPassword.GetWindowText(strTyped);
        m_password = ConvertPassword(strTyped);
    }
}

BOOL CPasswordDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_editPassword.SetLimitText(kMaxPasswordLength);
    return TRUE;
}
