// Markup files: the text of the markup layer (head, one element per markup, the dimension settings), and reading and
// writing it by name. Any page may call these through the control, so names are checked before any file is touched.
#include "view/DwgCtrl.h"

#include <cctype>
#include <cstring>

#include "control/QuillonApp.h"
#include "markup/KVMarker.h"
#include "markup/KVMarkupElements.h"
#include "markup/XmlNode.h"

namespace {

const char kHeadStart[] = "<KVHead>";
const char kHeadEnd[] = "</KVHead>";
const char kTempMarkup[] = "zudIrerUd23.mrk";

CString TempMarkupPath()
{
    char folder[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathA(MAX_PATH, folder);
    CString path = (n > 0 && n <= MAX_PATH) ? CString(folder) : CString();
    return path + kTempMarkup;
}

CString Lower(const CString& s)
{
    CString lower = s;
    lower.MakeLower();
    return lower;
}

// A network path in any of its spellings: \\server\share, //server/share, \\?\UNC\..., \\.\device.
bool IsNetworkPath(const CString& strName)
{
    const char* p = strName;
    while (*p == ' ' || *p == '\t')
        ++p;
    const bool slash0 = p[0] == '\\' || p[0] == '/';
    const bool slash1 = p[0] && (p[1] == '\\' || p[1] == '/');
    return slash0 && slash1;
}

// Whether the last part of the path names a device (con, nul, com1, ...), whatever extension follows.
bool IsDeviceName(const CString& strName)
{
    const std::string& s = strName.str();
    const size_t slash = s.find_last_of("\\/");
    std::string base = s.substr(slash == std::string::npos ? 0 : slash + 1);
    base = base.substr(0, base.find('.'));
    while (!base.empty() && (base.back() == ' ' || base.back() == '.'))
        base.pop_back();
    for (char& c : base)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const char* const kDevices[] = {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"};
    for (const char* d : kDevices)
        if (base == d)
            return true;
    return base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) &&
           std::isdigit(static_cast<unsigned char>(base[3]));
}

// The reason a name given for reading is refused, or empty. Any address of the file: scheme reaches network shares.
CString RefusalToRead(const CString& strName)
{
    if (IsNetworkPath(strName) || Lower(strName).Find("file:") >= 0)
        return "network paths are not allowed";
    if (IsDeviceName(strName))
        return "device names are not allowed";
    return CString();
}

// The reason a name given for writing is refused, or empty: only *.mrk files on local paths, no streams.
CString RefusalToWrite(const CString& strName)
{
    CString why = RefusalToRead(strName);
    if (!why.IsEmpty())
        return why;
    const CString lower = Lower(strName);
    const int n = lower.GetLength();
    if (n < 5 || lower.Mid(n - 4) != ".mrk")
        return "only files ending in \".mrk\" are written";
    // A colon after the drive letter names a stream of another file.
    if (lower.Find(':', 2) >= 0)
        return "names with a colon are not allowed";
    return CString();
}

// The whole file as bytes; false when it cannot be opened or read, or is beyond what the reader takes.
bool ReadWholeFile(const CString& strPath, CString& strText)
{
    HANDLE h = CreateFileA(strPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool ok = false;
    LARGE_INTEGER size = {};
    if (GetFileType(h) == FILE_TYPE_DISK && GetFileSizeEx(h, &size) && size.QuadPart >= 0 &&
        static_cast<unsigned long long>(size.QuadPart) <= kXmlMaxTextLength)
    {
        std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
        DWORD got = 0;
        ok = bytes.empty() || (ReadFile(h, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                               got == bytes.size());
        if (ok)
            strText = CString(bytes);
    }
    CloseHandle(h);
    return ok;
}

// Writes the text to a new file beside the target and puts it in the target's place, so that a failed write
// leaves the previous file as it was.
bool ReplaceFile(const CString& strPath, const CString& strText)
{
    const size_t slash = strPath.str().find_last_of("\\/");
    const CString folder = slash != std::string::npos ? strPath.Left(static_cast<int>(slash) + 1)
                           : strPath.Find(':') == 1  ? strPath.Left(2)
                                                     : CString(".");
    char temp[MAX_PATH + 1] = {};
    if (!GetTempFileNameA(folder, "mrk", 0, temp))
        return false;
    HANDLE h = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = h != INVALID_HANDLE_VALUE;
    if (ok)
    {
        DWORD put = 0;
        const DWORD n = static_cast<DWORD>(strText.GetLength());
        ok = (n == 0 || (WriteFile(h, static_cast<const char*>(strText), n, &put, nullptr) && put == n)) &&
             FlushFileBuffers(h);
        CloseHandle(h);
    }
    ok = ok && MoveFileExA(temp, strPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok)
        DeleteFileA(temp);
    return ok;
}

} // namespace

void CDwgCtrl::BuildMarkupText(CString& strText) const
{
    CString body = "<KVEntitys>";
    for (CKVEntity* p : m_markups)
    {
        if (p->IsDeleted())
            continue;
        CString element;
        p->WriteXml(element);
        body += element;
    }
    m_drawMarkDim.WriteDimSettingsXml(body);
    body += "</KVEntitys>";
    strText = kHeadStart;
    strText += m_strDrawingName;
    strText += kHeadEnd;
    strText += body;
}

BOOL CDwgCtrl::LoadMarkupText(const CString& strText)
{
    // The head names the drawing the markups were made on; any drawing may take them.
    const char* pszBody = strText;
    const int nHeadEnd = strText.Find(kHeadEnd);
    if (nHeadEnd >= 0)
        pszBody += nHeadEnd + static_cast<int>(std::strlen(kHeadEnd));
    else if (strText.Find(kHeadStart) >= 0)
        pszBody += std::strlen(kHeadStart);

    CXmlParseInfo info = CXmlParseInfo::ProcessWide();
    info.m_bErrorOccur = 0;
    info.m_nErrorCode = kXmlErrorNone;
    CXmlNode root;
    if (!root.Load(pszBody, &info))
        return FALSE;
    for (int i = 0; i < root.GetChildCount(); ++i)
    {
        const CXmlNode& child = *root.GetChildAt(i);
        if (const KVMarkupElement* pElement = KVFindMarkupElement(child.GetName()))
        {
            std::unique_ptr<CKVEntity> markup = pElement->pfnCreate();
            markup->m_pView = this;
            markup->ReadXml(child);
            // Squared to the screen of the layout it belongs to; a markup of another layout, or one read without
            // a drawing, keeps the coordinates of its file.
            CKVMarker* pMarker = DYNAMIC_DOWNCAST(CKVMarker, markup.get());
            if (pMarker && GetActiveView() && IsOnCurrentLayout(pMarker))
                pMarker->UpdateLayout();
            m_markups.AddTail(std::move(markup));
        }
        else if (child.GetName().CompareNoCase("KVDIMSetting") == 0)
            m_drawMarkDim.ReadDimSettingsXml(child);
    }
    return TRUE;
}

void CDwgCtrl::OpenMarkupFile(const CString& strName)
{
    m_strLastError.Empty();
    EndTextEdit();
    g_nToolKind = -1;
    const CString why = RefusalToRead(strName);
    if (!why.IsEmpty())
    {
        m_strLastError.Format("Open file (%s) refused: %s", static_cast<const char*>(strName),
                              static_cast<const char*>(why));
        return;
    }
    CString path = strName;
    bool bTemp = false;
    if (strName.Find("http:") >= 0)
    {
        path = TempMarkupPath();
        DeleteFileA(path);
        if (!DownloadFileOrReport(strName, path))
            return;
        bTemp = true;
    }
    CString text;
    const bool bRead = ReadWholeFile(path, text);
    if (bTemp)
        DeleteFileA(path);
    if (!bRead)
        m_strLastError.Format("Open file (%s) failed", static_cast<const char*>(strName));
    else if (!LoadMarkupText(text))
        m_strLastError.Format("Load file %s failed", static_cast<const char*>(strName));
    RedrawNow();
}

void CDwgCtrl::WriteMarkupFile(const CString& strName)
{
    m_strLastError.Empty();
    EndTextEdit();
    g_nToolKind = -1;
    const CString why = RefusalToWrite(strName);
    if (!why.IsEmpty())
    {
        m_strLastError.Format("Save file (%s) refused: %s", static_cast<const char*>(strName),
                              static_cast<const char*>(why));
        return;
    }
    CString text;
    BuildMarkupText(text);
    if (!ReplaceFile(strName, text))
        m_strLastError.Format("Save file (%s) failed", static_cast<const char*>(strName));
}
