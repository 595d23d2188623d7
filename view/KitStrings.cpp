/*
 * Both directions go through the ANSI code page; the text is measured first, then converted into a
 * buffer of that size.
 */
#include "view/KitStrings.h"

#include <windows.h>

#include <string>

OdString ToKitString(const CString& s)
{
    int n = MultiByteToWideChar(CP_ACP, 0, s, s.GetLength(), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, s, s.GetLength(), &wide[0], n);
    return OdString(wide.c_str());
}

CString FromKitString(const OdString& s)
{
    return CString(s.c_str());
}
