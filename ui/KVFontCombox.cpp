/*
 * Fills a combo box with the TrueType families the system reports for one character set and reads
 * back the chosen one. FillFontList hands the combo to AddFamily through the enumeration's LPARAM,
 * and IsListed filters the families.
 */
#include "ui/KVFontCombox.h"

#include <cstring>

namespace {

int CALLBACK AddFamily(const LOGFONTA* pLogFont, const TEXTMETRICA* /*pMetrics*/, DWORD dwFontType, LPARAM lParam)
{
    CKVFontCombox* pCombo = reinterpret_cast<CKVFontCombox*>(lParam);
    if (CKVFontCombox::IsListed(pLogFont->lfFaceName, dwFontType))
        pCombo->AddString(pLogFont->lfFaceName);
    // A nonzero result continues the enumeration; 0 would stop it at this family.
    return 1;
}

} // namespace

BOOL CKVFontCombox::IsListed(const char* pszFaceName, DWORD dwFontType)
{
    if (dwFontType != TRUETYPE_FONTTYPE)
        return FALSE;
    return pszFaceName && pszFaceName[0] != '\0' && pszFaceName[0] != '@';
}

void CKVFontCombox::FillFontList(LPCTSTR lpszFaceName, BYTE nCharSet)
{
    ResetContent();
    LOGFONTA lf = {};
    lf.lfCharSet = nCharSet;
    lf.lfPitchAndFamily = 0;
    // An empty face name asks for the families of the character set rather than one named font.
    lf.lfFaceName[0] = '\0';
    HDC hdc = ::GetDC(nullptr);
    ::EnumFontFamiliesExA(hdc, &lf, AddFamily, reinterpret_cast<LPARAM>(this), 0);
    ::ReleaseDC(nullptr, hdc);

    int nSel = 0;
    const int n = GetCount();
    for (int i = 0; lpszFaceName && i < n; ++i)
    {
        CString str;
        GetLBText(i, str);
        if (std::strcmp(str, lpszFaceName) == 0)
        {
            nSel = i;
            break;
        }
    }
    // In an empty combo this selects nothing, and GetSelectedFont then returns FALSE.
    SetCurSel(nSel);
}

BOOL CKVFontCombox::GetSelectedFont(CString& strFont) const
{
    const int nSel = GetCurSel();
    if (nSel == CB_ERR)
        return FALSE;
    GetLBText(nSel, strFont);
    return TRUE;
}
