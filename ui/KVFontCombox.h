// CKVFontCombox: a combo box listing the installed TrueType font families that support the simplified-Chinese
// character set, without their vertical ("@") variants.
#pragma once
#include "framework/Framework.h"

class CKVFontCombox : public CComboBox
{
public:
    static constexpr BYTE kCharSet = 134; // GB2312

    // Refills the list and selects the first entry equal (case-sensitively) to lpszFaceName, else entry 0.
    void FillFontList(LPCTSTR lpszFaceName) { FillFontList(lpszFaceName, kCharSet); }
    // The same for the families of another character set.
    void FillFontList(LPCTSTR lpszFaceName, BYTE nCharSet);
    // FALSE when nothing is selected; else the selected entry's text.
    BOOL GetSelectedFont(CString& strFont) const;

    // The filter applied to each family the system reports: TRUE when it is listed.
    static BOOL IsListed(const char* pszFaceName, DWORD dwFontType);
};
