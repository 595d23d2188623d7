/*
 * Reads visual-style data through UxTheme functions looked up by name at each call, so the program
 * needs no link-time dependency on that library. The constructor loads the library, OpenThemeData
 * opens the theme handle and maps the current style's file, and the getters and LoadThemeBitmap
 * then work on those two handles. OpenThemeData must succeed before any of them yields data. The
 * destructor undoes it all in reverse order.
 */
#include "ui/ThemeUtil.h"

#include <string>

namespace {

// These signatures must match the library's exports exactly, WINAPI included, because GetProc
// casts an untyped address and the compiler cannot check the call.
typedef BOOL(WINAPI* PFNISTHEMEACTIVE)();
typedef HTHEME(WINAPI* PFNOPENTHEMEDATA)(HWND, LPCWSTR);
typedef HRESULT(WINAPI* PFNCLOSETHEMEDATA)(HTHEME);
typedef HRESULT(WINAPI* PFNGETCURRENTTHEMENAME)(LPWSTR, int, LPWSTR, int, LPWSTR, int);
// Serves both GetThemeEnumValue and GetThemeInt, which take the same parameters.
typedef HRESULT(WINAPI* PFNGETTHEMEINT)(HTHEME, int, int, int, int*);
typedef HRESULT(WINAPI* PFNGETTHEMECOLOR)(HTHEME, int, int, int, COLORREF*);
typedef HRESULT(WINAPI* PFNGETTHEMEMARGINS)(HTHEME, HDC, int, int, int, LPCRECT, MARGINS*);
typedef HRESULT(WINAPI* PFNGETTHEMEFILENAME)(HTHEME, int, int, int, LPWSTR, int);

const int kNameChars = 260;

// Wide text in the ANSI code page; empty when it cannot be converted.
std::string ToMultiByte(LPCWSTR pwsz)
{
    if (!pwsz)
        return std::string();
    int n = ::WideCharToMultiByte(CP_ACP, 0, pwsz, -1, nullptr, 0, nullptr, nullptr);
    // The length -1 makes the count include the terminator, so 1 means an empty text and 0 a
    // failed conversion.
    if (n <= 1)
        return std::string();
    std::string s((size_t)n, '\0');
    if (!::WideCharToMultiByte(CP_ACP, 0, pwsz, -1, &s[0], n, nullptr, nullptr))
        return std::string();
    // Drops the terminator that was converted too: "abc" gives n = 4 and a string of 3 characters.
    s.resize((size_t)n - 1);
    return s;
}

bool SystemHasVisualStyles()
{
    // The size field has to be filled in before the call, or GetVersionEx refuses the structure.
    OSVERSIONINFOA vi{};
    vi.dwOSVersionInfoSize = sizeof(vi);
    if (!::GetVersionExA(&vi))
        return false;
    // 5.0 fails both tests, 5.1 passes the second and 6.0 passes the first whatever its minor
    // number.
    return vi.dwMajorVersion > 5 || (vi.dwMajorVersion == 5 && vi.dwMinorVersion >= 1);
}

}  // namespace

CThemeUtil::CThemeUtil()
{
    if (SystemHasVisualStyles())
        m_hUxTheme = ::LoadLibraryA("UxTheme.dll");
}

CThemeUtil::~CThemeUtil()
{
    // Must come before the library is freed, because closing the handle calls a function inside
    // it.
    CloseThemeData();
    if (m_hUxTheme) {
        ::FreeLibrary(m_hUxTheme);
        m_hUxTheme = nullptr;
    }
}


BOOL CThemeUtil::OpenThemeData(HWND hWnd, LPCWSTR pszClassList)
{
    // Refusing a second open keeps the handle already held from being overwritten and leaked.
    if (!m_hUxTheme || !hWnd || m_hTheme)
        return FALSE;
    auto pfnIsThemeActive = GetProc<PFNISTHEMEACTIVE>("IsThemeActive");
    if (!pfnIsThemeActive || !pfnIsThemeActive())
        return FALSE;
    auto pfnOpen = GetProc<PFNOPENTHEMEDATA>("OpenThemeData");
    if (!pfnOpen)
        return FALSE;
    m_hTheme = pfnOpen(hWnd, pszClassList);
    if (!m_hTheme)
        return FALSE;

    auto pfnName = GetProc<PFNGETCURRENTTHEMENAME>("GetCurrentThemeName");
    WCHAR szFile[kNameChars] = {};
    WCHAR szColor[kNameChars] = {};
    WCHAR szSize[kNameChars] = {};
    // Only the file name is used afterwards; the colour and size buffers just receive the rest of
    // the answer. A failure here leaves m_hThemeFile null, which the check below turns into FALSE.
    if (pfnName && SUCCEEDED(pfnName(szFile, kNameChars, szColor, kNameChars, szSize, kNameChars))) {
        std::string file = ToMultiByte(szFile);
        // Mapped as data only: its resources can be read, but none of its code runs.
        if (!file.empty())
            m_hThemeFile = ::LoadLibraryExA(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    // Theme data without the style's file counts as a failure. The handle is closed again, so
    // IsThemeDataOpen agrees with the result and a later open is not refused.
    if (!m_hThemeFile) {
        CloseThemeData();
        return FALSE;
    }
    return TRUE;
}

// Works from any half-open state, since each handle is tested and reset on its own; a second call
// does nothing.
void CThemeUtil::CloseThemeData()
{
    if (m_hTheme) {
        auto pfnClose = GetProc<PFNCLOSETHEMEDATA>("CloseThemeData");
        if (pfnClose)
            pfnClose(m_hTheme);
        m_hTheme = nullptr;
    }
    if (m_hThemeFile) {
        ::FreeLibrary(m_hThemeFile);
        m_hThemeFile = nullptr;
    }
}

BOOL CThemeUtil::GetThemeEnumValue(int iPartId, int iStateId, int iPropId, int* piVal)
{
    if (!m_hTheme)
        return FALSE;
    auto pfn = GetProc<PFNGETTHEMEINT>("GetThemeEnumValue");
    if (!pfn)
        return FALSE;
    pfn(m_hTheme, iPartId, iStateId, iPropId, piVal);
    return TRUE;
}

BOOL CThemeUtil::GetThemeInt(int iPartId, int iStateId, int iPropId, int* piVal)
{
    if (!m_hTheme)
        return FALSE;
    auto pfn = GetProc<PFNGETTHEMEINT>("GetThemeInt");
    if (!pfn)
        return FALSE;
    pfn(m_hTheme, iPartId, iStateId, iPropId, piVal);
    return TRUE;
}

BOOL CThemeUtil::GetThemeColor(int iPartId, int iStateId, int iPropId, COLORREF* pColor)
{
    if (!m_hTheme)
        return FALSE;
    auto pfn = GetProc<PFNGETTHEMECOLOR>("GetThemeColor");
    if (!pfn)
        return FALSE;
    pfn(m_hTheme, iPartId, iStateId, iPropId, pColor);
    return TRUE;
}

BOOL CThemeUtil::GetThemeMargins(int iPartId, int iStateId, int iPropId, MARGINS* pMargins)
{
    if (!m_hTheme)
        return FALSE;
    auto pfn = GetProc<PFNGETTHEMEMARGINS>("GetThemeMargins");
    if (!pfn)
        return FALSE;
    // The device context and the rectangle are optional for this function, so both are passed as
    // null.
    pfn(m_hTheme, nullptr, iPartId, iStateId, iPropId, nullptr, pMargins);
    return TRUE;
}

BOOL CThemeUtil::GetThemeFilename(int iPartId, int iStateId, int iPropId, LPWSTR pszThemeFileName,
                                  int cchMaxBuffChars)
{
    if (!m_hTheme)
        return FALSE;
    auto pfn = GetProc<PFNGETTHEMEFILENAME>("GetThemeFilename");
    if (!pfn)
        return FALSE;
    pfn(m_hTheme, iPartId, iStateId, iPropId, pszThemeFileName, cchMaxBuffChars);
    return TRUE;
}

HBITMAP CThemeUtil::LoadThemeBitmap(LPCWSTR pszFileName)
{
    if (!m_hThemeFile)
        return nullptr;
    std::string name = ToMultiByte(pszFileName);
    if (name.empty())
        return nullptr;
    // Turns a file path into the form of a resource name: "Blue\Button.bmp" becomes
    // "Blue_Button_bmp".
    for (char& ch : name) {
        if (ch == '\\' || ch == '.')
            ch = '_';
    }
    // Width and height 0 without LR_DEFAULTSIZE keep the bitmap's own size, and the DIB section
    // gives the caller direct access to its pixels.
    return static_cast<HBITMAP>(
        ::LoadImageA(m_hThemeFile, name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}
