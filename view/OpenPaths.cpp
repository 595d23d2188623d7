/*
 * Splits and joins folder paths as plain text, without checking the disk; folders are returned
 * with their final backslash, so a name can be appended directly.
 */
#include "view/OpenPaths.h"

#include "framework/WinApp.h"

#include <windows.h>

CString GetModuleFolder()
{
    char path[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameA(AfxGetInstanceHandle(), path, MAX_PATH);
    if (n == 0 || n > MAX_PATH)
        return CString();
    path[n] = '\0';
    CString folder(path);
    return folder.Left(folder.ReverseFind('\\') + 1);
}

void ResolveRelativePath(CString& strFolder, CString& strName)
{
    // The last character is dropped as the trailing backslash. "C:\a\b\" with "..\x.dwg" becomes
    // "C:\a\" and "x.dwg".
    strFolder.TrimRight();
    if (!strFolder.IsEmpty())
        strFolder = strFolder.Left(strFolder.GetLength() - 1);
    for (int pos = strName.Find("..\\"); pos >= 0; pos = strName.Find("..\\"))
    {
        strName = strName.Mid(pos + 3);
        int slash = strFolder.ReverseFind('\\');
        if (slash >= 0)
            strFolder = strFolder.Left(slash);
    }
    strFolder += '\\';
}

CString FolderOf(const CString& strPath)
{
    return strPath.Left(strPath.ReverseFind('\\') + 1);
}
