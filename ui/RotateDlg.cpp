/*
 * Lets the user pick a quarter-turn angle from a combo whose entries come from a dialog-init
 * resource. OnInitDialog sends the resource's strings to the controls before selecting the first
 * entry, and OnOK computes the angle from the entry's position, not its text.
 */
#include "ui/RotateDlg.h"

#include <cstring>
#include <string>

namespace {

// Record command of the initial data for list boxes.
const WORD kLbAddString = 0x0401;

} // namespace

CRotateDlg::CRotateDlg(CWnd* pParent)
    : CDialog(IDD, pParent)
{
}

BOOL CRotateDlg::ApplyInitialData(HWND hDlg, HINSTANCE hInstance, LPCTSTR lpszTemplateName)
{
    HRSRC hRes = ::FindResourceA(hInstance, lpszTemplateName, MAKEINTRESOURCEA(RT_DIALOG_INIT_DATA));
    if (!hRes) return FALSE;
    HGLOBAL hData = ::LoadResource(hInstance, hRes);
    const BYTE* pData = hData ? static_cast<const BYTE*>(::LockResource(hData)) : nullptr;
    if (!pData) return FALSE;
    ApplyInitialData(hDlg, pData, ::SizeofResource(hInstance, hRes));
    return TRUE;
}

void CRotateDlg::ApplyInitialData(HWND hDlg, const BYTE* pData, size_t nSize)
{
    if (!pData) return;
    const BYTE* p = pData;
    const BYTE* const end = pData + nSize;
    // Records: WORD control id (0 ends the data), WORD command, DWORD length, the bytes.
    // Records are packed, so fields are read without alignment.
    while (end - p >= 2) {
        WORD nIDC = 0;
        std::memcpy(&nIDC, p, sizeof nIDC);
        if (nIDC == 0) break;
        // The header takes 8 bytes: 2 for the id, 2 for the command and 4 for the length. A record
        // with the text "90" and its zero has length 3 and spans 11 bytes.
        if (end - p < 8) break;
        WORD nCommand = 0;
        DWORD dwLength = 0;
        std::memcpy(&nCommand, p + 2, sizeof nCommand);
        std::memcpy(&dwLength, p + 4, sizeof dwLength);
        p += 8;
        // The length is compared with the bytes left before p moves, so p stays within the data.
        if (dwLength > size_t(end - p)) break;
        const char* const pText = reinterpret_cast<const char*>(p);
        // The copy supplies a terminator when the stored text has none within its length.
        const std::string text(pText, strnlen(pText, dwLength));
        p += dwLength;
        UINT message = 0;
        if (nCommand == DIALOG_INIT_CB_ADDSTRING)
            message = CB_ADDSTRING;
        else if (nCommand == kLbAddString)
            message = LB_ADDSTRING;
        if (message) ::SendDlgItemMessageA(hDlg, nIDC, message, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

void CRotateDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ROTATE_ANGLE, m_comboAngle);
}

BOOL CRotateDlg::OnInitDialog()
{
    // Works through the dialog handle and control ids, so m_comboAngle need not be attached yet.
    ApplyInitialData(m_hWnd, AfxGetResourceHandle(), m_lpszTemplateName);
    CDialog::OnInitDialog();
    m_comboAngle.SetCurSel(0);
    return TRUE;
}

void CRotateDlg::OnOK()
{
    int nIndex = m_comboAngle.GetCurSel();
    // No selection counts as the first entry. Index 0 gives 90 degrees and index 2 gives 270.
    if (nIndex < 0) nIndex = 0;
    m_dAngle = nIndex * 90.0 + 90.0;
    EndDialog(IDOK);
}
