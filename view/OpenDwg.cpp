/*
 * Answers the kit's requests for files and passwords on behalf of the control. A file search runs
 * as a chain of fallbacks whose first hit ends it: drawings go to the shared font-path list before
 * the kit's own search, support files to the folder lists after it. The last lists come from the
 * registry, read one key at a time, and from the system directory. Names arrive as kit strings,
 * are handled as ANSI strings and are converted back on return.
 */
#include "view/OpenDwg.h"

#include "framework/Framework.h"
#include "ui/PasswordDlg.h"
#include "view/KVOpenDwg.h"
#include "view/KitStrings.h"

#include <string>

namespace {

// The text after the last backslash, or the whole path when it has none.
CString NamePart(const CString& strPath)
{
    return strPath.Mid(strPath.ReverseFind('\\') + 1);
}

// A list folder ready to have a name appended: trailing blanks trimmed and a backslash at its end; empty when
// nothing is left to use.
CString UsableFolder(const CString& strFolder)
{
    CString folder = strFolder;
    folder.TrimRight();
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\')
        folder += '\\';
    return folder;
}

bool FileExists(const CString& strPath)
{
    // A directory of the same name also has attributes, so it is ruled out explicitly.
    const DWORD attributes = ::GetFileAttributesA(strPath);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsSupportFileHint(OdDbHostAppServices::FindFileHint hint)
{
    // Only these hints go on to the folder searches after the kit's own search has failed; with
    // others findFile returns empty there.
    switch (hint)
    {
    case OdDbHostAppServices::kFontFile:
    case OdDbHostAppServices::kCompiledShapeFile:
    case OdDbHostAppServices::kTrueTypeFontFile:
    case OdDbHostAppServices::kPatternFile:
    case OdDbHostAppServices::kFontMapFile:
        return true;
    default:
        return false;
    }
}

} // namespace

bool ReadRegistryString(HKEY hRoot, const CString& strKey, const CString& strValueName, CString& strOut,
                        int nCapacity)
{
    HKEY hKey = nullptr;
    if (::RegOpenKeyExW(hRoot, ToKitString(strKey).c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return false;
    enum { kBufferChars = 512 };
    // Holds either the value's text or, when that read fails, the subkey's name.
    wchar_t buffer[kBufferChars] = {};
    DWORD cb = sizeof(buffer);
    DWORD type = 0;
    LONG rc = ::RegQueryValueExW(hKey, ToKitString(strValueName).c_str(), nullptr, &type,
                                 reinterpret_cast<BYTE*>(buffer), &cb);
    // A value of another type, such as a number, counts as unreadable and leads to the subkey
    // fallback.
    bool ok = rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ);
    if (!ok)
    {
        // The value is missing or unreadable: the first subkey names what to follow.
        DWORD cch = kBufferChars;
        // On success cch holds the name's length without its terminator.
        ok = ::RegEnumKeyExW(hKey, 0, buffer, &cch, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        if (ok)
            buffer[cch < kBufferChars ? cch : kBufferChars - 1] = L'\0';
    }
    else
    {
        // The registry may hold a string without its terminator, so one is set here. With 1024
        // bytes read, nChars is 512 and the index is held at 511, the last element.
        const size_t nChars = cb / sizeof(wchar_t);
        buffer[nChars < kBufferChars ? nChars : kBufferChars - 1] = L'\0';
    }
    ::RegCloseKey(hKey);
    if (!ok)
        return false;
    std::wstring text(buffer);
    if (nCapacity >= 0 && text.size() > size_t(nCapacity))
        text.resize(size_t(nCapacity));
    // strOut is written only on success; on failure the caller's string keeps its old content.
    strOut = FromKitString(OdString(text));
    return true;
}

CString GetAcadSupportPath()
{
    // The key grows with each answer: the text read at one level names the next key to open, so
    // the reads must stay in this order.
    CString key = "SOFTWARE\\Autodesk\\AutoCAD";
    CString part;
    if (!ReadRegistryString(HKEY_CURRENT_USER, key, "CurVer", part, 31))
        return CString();
    key += "\\";
    key += part;
    if (!ReadRegistryString(HKEY_CURRENT_USER, key, "CurVer", part, 31))
        return CString();
    key += "\\";
    key += part;
    key += "\\Profiles";
    if (!ReadRegistryString(HKEY_CURRENT_USER, key, "", part, 1023))
        return CString();
    key += "\\";
    key += part;
    key += "\\General";
    CString supportPath;
    if (!ReadRegistryString(HKEY_CURRENT_USER, key, "ACAD", supportPath, 1023))
        return CString();
    return supportPath;
}

bool COpenDwg::IsReadable(const CString& strPath)
{
    return systemServices()->accessFile(ToKitString(strPath), Oda::kFileRead);
}

CString COpenDwg::FindInFontPaths(const CString& strName)
{
    // List order decides: when two folders hold the name, the earlier one wins.
    for (INT_PTR i = 0; i < g_arrFontPaths.GetSize(); ++i)
    {
        const CString folder = UsableFolder(g_arrFontPaths[i]);
        if (folder.IsEmpty())
            continue;
        const CString candidate = folder + strName;
        if (IsReadable(candidate))
            return candidate;
    }
    return CString();
}

OdString COpenDwg::findFile(const OdString& fileName, OdDbDatabase* pDb, FindFileHint hint)
{
    CString name = FromKitString(fileName);
    const CString ext = name.Right(4);

    // A referenced drawing named without an extension: each drawing extension along the font paths.
    if (hint == kXRefDrawing && name.Find('.') < 0)
    {
        // The extension is the outer loop, so a .dwg in the last folder is preferred to a .dxf in
        // the first.
        static const char* const kDrawingExtensions[] = {".dwg", ".dwt", ".dxf"};
        for (const char* drawingExt : kDrawingExtensions)
        {
            const CString found = FindInFontPaths(NamePart(name + drawingExt));
            if (!found.IsEmpty())
                return ToKitString(found);
        }
    }

    // A drawing, whatever the hint: its name along the font paths, before its own path.
    if (ext.CompareNoCase(".dwg") == 0 || ext.CompareNoCase(".dxf") == 0)
    {
        // Only the name part is searched, so a file of the same name in a font path wins over the
        // full path that was asked for.
        const CString found = FindInFontPaths(NamePart(name));
        if (!found.IsEmpty())
            return ToKitString(found);
    }

    if (name.Find('.') < 0)
        name += ".shx";

    // The kit gets the name as it was asked for, without the extension added above.
    const OdString kitFound = OdDbHostAppServices::findFile(fileName, pDb, hint);
    if (!kitFound.isEmpty())
        return kitFound;

    if (!IsSupportFileHint(hint))
        return OdString();

    // Starts again from the requested name: "txt" becomes "txt.shx", while "simplex.shx" stays as
    // it is.
    CString supportName = NamePart(FromKitString(fileName));
    CString supportExt = supportName.Right(4);
    supportExt.MakeUpper();
    if (supportExt != ".SHX" && supportExt != ".PAT" && supportExt != ".TTF" && supportExt != ".TTC")
        supportName += ".shx";

    for (INT_PTR i = 0; i < g_arrFontPaths.GetSize(); ++i)
    {
        const CString folder = UsableFolder(g_arrFontPaths[i]);
        if (folder.IsEmpty())
            continue;
        const CString candidate = folder + supportName;
        if (FileExists(candidate))
            return ToKitString(candidate);
    }

    // The drawing folder already ends in a backslash, so the name is joined directly.
    const CString besideDrawing = m_strDrawingFolder + NamePart(name);
    if (IsReadable(besideDrawing))
        return ToKitString(besideDrawing);

    const CString supportPath = GetAcadSupportPath();
    int start = 0;
    // For "a;b" the passes take "a" (start becomes 2) and "b" (start becomes 4, past the length of
    // 3). An empty path gives one pass with an empty folder, which is skipped.
    while (start <= supportPath.GetLength())
    {
        int semi = supportPath.Find(';', start);
        if (semi < 0)
            semi = supportPath.GetLength();
        const CString folder = UsableFolder(supportPath.Mid(start, semi - start));
        start = semi + 1;
        if (folder.IsEmpty())
            continue;
        const CString candidate = folder + supportName;
        if (IsReadable(candidate))
            return ToKitString(candidate);
    }

    char systemDir[MAX_PATH] = {};
    // A result of MAX_PATH or more is the size needed, not a length written, so the buffer is used
    // only below that.
    const UINT nLength = ::GetSystemDirectoryA(systemDir, MAX_PATH);
    if (nLength > 0 && nLength < MAX_PATH)
    {
        const CString candidate = CString(systemDir) + "\\shxfont\\" + supportName;
        if (IsReadable(candidate))
            return ToKitString(candidate);
    }
    return OdString();
}

bool COpenDwg::getPassword(const OdString& dwgName, bool /*isXref*/, OdString& password)
{
    // The dialog is modal, so the kit's call waits here until the user answers; password is left
    // untouched unless the dialog is confirmed.
    CPasswordDlg dlg;
    dlg.m_strDwgName = FromKitString(dwgName);
    if (dlg.DoModal() != IDOK)
        return false;
    password = dlg.m_password;
    return true;
}
