#include "view/KVOpenDwg.h"

#include "framework/DC.h"
#include "kit/dwf/DwfImporter.h"
#include "kit/dwg/DwgReader.h"
#include "kit/dxf/CodePage.h"
#include "kit/gdi/GsGdiDevice.h"
#include "kit/gs/GiShxFont.h"
#include "kit/gdi/WinNTCrypt.h"
#include "kit/OdServiceDictionary.h"

int g_nToolKind = 0;
int g_bToolActive = 0;
int g_bUseDefaultPenWidth = 0;
double g_dPenWidths[256];
int g_nPlotScreening[256];
int g_nPlotColorMap[256];
CStringArray g_arrFontPaths;

namespace {

struct PenWidthsAtLoad
{
    PenWidthsAtLoad()
    {
        for (double& w : g_dPenWidths)
            w = 0.4;
    }
} g_penWidthsAtLoad;

bool ContainsNoCase(const CStringArray& arr, const CString& s)
{
    for (INT_PTR i = 0; i < arr.GetSize(); ++i)
        if (arr[i].CompareNoCase(s) == 0)
            return true;
    return false;
}

// Reads the string value "FontPath" of SOFTWARE\Corvane under hRoot; empty when the key or value is missing.
CString ReadFontPathValue(HKEY hRoot)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(hRoot, "SOFTWARE\\Corvane", 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return CString();
    char buffer[780] = {};
    DWORD cb = sizeof(buffer) - 1;
    DWORD type = 0;
    LONG rc = RegQueryValueExA(hKey, "FontPath", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &cb);
    RegCloseKey(hKey);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return CString();
    buffer[sizeof(buffer) - 1] = '\0';
    return CString(buffer);
}

} // namespace

void AppendFontPaths(const CString& strValue, CStringArray& arrPaths)
{
    int start = 0;
    for (;;)
    {
        int semi = strValue.Find(';', start);
        if (semi < 0)
            break;
        CString part = strValue.Mid(start, semi - start);
        if (!ContainsNoCase(arrPaths, part))
            arrPaths.Add(part);
        start = semi + 1;
    }
    CString rest = strValue.Mid(start);
    if (!rest.IsEmpty() && !ContainsNoCase(arrPaths, rest))
        arrPaths.Add(rest);
}

CKVOpenDwg::CKVOpenDwg() : m_bRubberBand(0), m_bFirstMove(0), m_nSavedToolKind(0), m_bKitRunning(false)
{
    m_ptLast.x = 0;
    m_ptLast.y = 0;
    g_bUseDefaultPenWidth = 0;
    g_nToolKind = 0;
    g_bToolActive = 0;
    LoadFontPathsFromRegistry();
    m_services.newProgressMeter()->setLimit(100);
    for (int i = 0; i < 256; ++i)
    {
        g_nPlotScreening[i] = 100;
        g_nPlotColorMap[i] = i;
    }
}

CKVOpenDwg::~CKVOpenDwg()
{
}

void CKVOpenDwg::LoadFontPathsFromRegistry()
{
    // Read access is all the search needs; asking for write access would skip the machine-wide value for users
    // who may not write there.
    CString value = ReadFontPathValue(HKEY_LOCAL_MACHINE);
    if (value.IsEmpty())
        value = ReadFontPathValue(HKEY_CURRENT_USER);
    AppendFontPaths(value, g_arrFontPaths);
}

// The kit allocates through the C++ run-time's own operators, so the host supplies no allocation hooks.
namespace {

// The double-byte code pages of pre-2007 drawings, through the system's conversion.
bool DecodeMultiByte(int codePage, std::string_view bytes, std::wstring& out)
{
    if (bytes.empty())
    {
        out.clear();
        return true;
    }
    if (bytes.size() > 0x7FFFFFFF)
        return false;
    int n = MultiByteToWideChar(static_cast<UINT>(codePage), 0, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                0);
    if (n <= 0)
        return false;
    out.assign(static_cast<size_t>(n), L'\0');
    return MultiByteToWideChar(static_cast<UINT>(codePage), 0, bytes.data(), static_cast<int>(bytes.size()), &out[0],
                               n) == n;
}

} // namespace

void CKVOpenDwg::InitKit()
{
    odSetMultiByteDecoder(DecodeMultiByte);
    // The display module the view's devices come from, and the DWG reader behind readFile.
    odgsRegisterWinGdiModule();
    odRegisterDwgReader();
    odRegisterDwfImportModule();
    // Shape and big fonts are found along the font paths and the drawing's folder.
    OdGiShxFontCache::setHostServices(&m_services);
    // The cipher of password-protected drawings; without it the reader falls back to its own.
    try
    {
        odrxServiceDictionary().putAt(kOdCryptServiceName, odMake<OdWinNTCrypt>());
    }
    catch (...)
    {
    }
    m_bKitRunning = true;
}

void CKVOpenDwg::ExitKit()
{
    try
    {
        odrxServiceDictionary().remove(kOdCryptServiceName);
    }
    catch (...)
    {
    }
    OdGiShxFontCache::setHostServices(nullptr);
    OdGiShxFontCache::clear();
    m_bKitRunning = false;
}

double CKVOpenDwg::GetPenWidth(int nColorIndex) const
{
    if (nColorIndex < 0 || nColorIndex > 255)
        nColorIndex = 0;
    return g_dPenWidths[nColorIndex];
}

void CKVOpenDwg::SetPenWidth(int nColorIndex, double dWidth)
{
    if (nColorIndex >= 0 && nColorIndex <= 255)
        g_dPenWidths[nColorIndex] = dWidth;
}

void CKVOpenDwg::SetFontPath(const CString& /*strFontPath*/)
{
}

void CKVOpenDwg::SetRubberKind(int nKind)
{
    m_nSavedToolKind = g_nToolKind;
    g_nToolKind = nKind;
}

void CKVOpenDwg::RestoreRubberKind()
{
    g_nToolKind = m_nSavedToolKind;
}

void CKVOpenDwg::DrawRubberBand(CDC* pDC, int ax, int ay, int x, int y)
{
    if (!m_bRubberBand)
        return;
    HDC hdc = pDC->GetSafeHdc();
    auto drawTo = [&](int ex, int ey) {
        if (g_nToolKind == 0)
        {
            MoveToEx(hdc, ax, ay, nullptr);
            LineTo(hdc, ex, ey);
        }
        else if (g_nToolKind == 3)
        {
            POINT path[5] = {{ax, ay}, {ax, ey}, {ex, ey}, {ex, ay}, {ax, ay}};
            Polyline(hdc, path, 5);
        }
    };
    if (g_nToolKind == 0 || g_nToolKind == 3)
    {
        HPEN hPen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
        HGDIOBJ hOld = SelectObject(hdc, hPen);
        // Exclusive-or with the inverse of a black pen inverts the pixels, so the band shows on any background
        // and drawing it twice erases it.
        SetROP2(hdc, R2_NOTXORPEN);
        if (!m_bFirstMove)
            drawTo(m_ptLast.x, m_ptLast.y);
        drawTo(x, y);
        SetROP2(hdc, R2_COPYPEN);
        SelectObject(hdc, hOld);
        DeleteObject(hPen);
    }
    m_ptLast.x = x;
    m_ptLast.y = y;
    m_bFirstMove = 0;
}
