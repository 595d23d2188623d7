#include "view/HyperlinkTarget.h"

#include <shlwapi.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Schemes handed to the shell as they are: a browser or a mail program takes them.
const char* const kOpenSchemes[] = {"http", "https", "ftp", "mailto"};

// Types that run something when opened, for systems whose own list lacks one of them.
const char* const kProgramTypes[] = {
    ".exe", ".com", ".bat", ".cmd", ".pif", ".scr", ".cpl", ".msi", ".msp", ".msc", ".lnk", ".url", ".js", ".jse",
    ".vbs", ".vbe", ".wsf", ".wsh", ".wsc", ".hta", ".ps1", ".psm1", ".reg", ".inf", ".jar", ".scf", ".application",
    ".appref-ms", ".gadget", ".library-ms", ".settingcontent-ms", ".diagcab", ".chm", ".hlp", ".cab", ".dll", ".sys",
};

// The scheme of an address ("http" of "http://..."); empty for a path (a drive letter is no scheme).
CString SchemeOf(const CString& strLink)
{
    int nColon = strLink.Find(':');
    if (nColon < 2)
        return CString();
    for (int i = 0; i < nColon; ++i)
    {
        unsigned char c = static_cast<unsigned char>(strLink[i]);
        if (!(std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'))))
            return CString();
    }
    CString strScheme = strLink.Left(nColon);
    strScheme.MakeLower();
    return strScheme;
}

// The file's type as the shell takes it: trailing dots and blanks are ignored there.
CString TypeOf(CString strPath)
{
    strPath.TrimRight(" .");
    int nSlash = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
    int nDot = strPath.ReverseFind('.');
    if (nDot <= nSlash)
        return CString();
    CString strType = strPath.Mid(nDot);
    strType.MakeLower();
    return strType;
}

BOOL IsProgramType(const CString& strType)
{
    if (strType.IsEmpty())
        return TRUE;  // the shell asks what to run a file without a type with
    for (const char* p : kProgramTypes)
        if (strType == p)
            return TRUE;
    wchar_t wide[64] = L"";
    if (::MultiByteToWideChar(CP_ACP, 0, strType, -1, wide, 64) == 0)
        return TRUE;
    return ::AssocIsDangerous(wide);
}

BOOL CheckLocalTarget(const CString& strLink, const CString& strPath, CString& strRefusal)
{
    // The type first: a program's name decides without touching the file or the network.
    if (IsProgramType(TypeOf(strPath)))
    {
        strRefusal.Format("The hyperlink %s was not opened: programs, scripts and shortcuts are not opened from a "
                          "drawing.",
                          static_cast<const char*>(strLink));
        return FALSE;
    }
    DWORD dwAttributes = ::GetFileAttributesA(strPath);
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
    {
        strRefusal.Format("The hyperlink %s was not opened: it names no document.", static_cast<const char*>(strLink));
        return FALSE;
    }
    return TRUE;
}

} // namespace

BOOL CheckHyperlinkTarget(const CString& strLink, CString& strOpen, CString& strRefusal)
{
    strOpen.Empty();
    strRefusal.Empty();
    CString strTrimmed = strLink;
    strTrimmed.Trim();
    const CString strScheme = SchemeOf(strTrimmed);
    if (strScheme.IsEmpty())
    {
        if (!CheckLocalTarget(strLink, strTrimmed, strRefusal))
            return FALSE;
        strOpen = strLink;
        return TRUE;
    }
    for (const char* p : kOpenSchemes)
        if (strScheme == p)
        {
            strOpen = strLink;
            return TRUE;
        }
    if (strScheme == "file")
    {
        char szPath[MAX_PATH] = "";
        DWORD cchPath = MAX_PATH;
        if (SUCCEEDED(::PathCreateFromUrlA(strTrimmed, szPath, &cchPath, 0)) &&
            CheckLocalTarget(strLink, szPath, strRefusal))
        {
            strOpen = szPath;
            return TRUE;
        }
        if (strRefusal.IsEmpty())
            strRefusal.Format("The hyperlink %s was not opened: it names no document.",
                              static_cast<const char*>(strLink));
        return FALSE;
    }
    strRefusal.Format("The hyperlink %s was not opened: only web and mail addresses, layouts and documents are "
                      "opened.",
                      static_cast<const char*>(strLink));
    return FALSE;
}
