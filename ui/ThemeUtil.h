// CThemeUtil: the system's visual-styles library bound at run time by name.
//
// One object lives for one read of theme data: open a class list, read the
// properties wanted, let the object go. Every operation answers 0 (or none)
// when the library, one of its functions, the theme data or the current
// style's file is missing, which callers take as "no visual style".
#pragma once

#include <windows.h>
#include <uxtheme.h>

class CThemeUtil {
public:
    // Loads "UxTheme.dll" on systems of version 5.1 and later.
    CThemeUtil();
    // Closes the theme data and frees the style's file and the library.
    ~CThemeUtil();
    CThemeUtil(const CThemeUtil&) = delete;
    CThemeUtil& operator=(const CThemeUtil&) = delete;

    // 1 when the theme data of hWnd for the class list is open and the current
    // style's file is loaded; 0 without the library, a window, an active
    // theme, or when theme data is already open.
    BOOL OpenThemeData(HWND hWnd, LPCWSTR pszClassList);
    // 1 when the theme data is open and the library has the function (which is
    // then called; its own result is not looked at), else 0.
    BOOL GetThemeEnumValue(int iPartId, int iStateId, int iPropId, int* piVal);
    BOOL GetThemeInt(int iPartId, int iStateId, int iPropId, int* piVal);
    BOOL GetThemeColor(int iPartId, int iStateId, int iPropId, COLORREF* pColor);
    BOOL GetThemeMargins(int iPartId, int iStateId, int iPropId, MARGINS* pMargins);
    BOOL GetThemeFilename(int iPartId, int iStateId, int iPropId, LPWSTR pszThemeFileName, int cchMaxBuffChars);
    // A bitmap resource of the style's file named after pszFileName (backslashes
    // and points become underscores); owned by the caller; null when none.
    HBITMAP LoadThemeBitmap(LPCWSTR pszFileName);

    bool IsThemeDataOpen() const noexcept { return m_hTheme != nullptr; }

private:
    void CloseThemeData();
    // A function of the library by name, null when it is not there.
    template <class PFN> PFN GetProc(LPCSTR pszName) const
    {
        if (!m_hUxTheme)
            return nullptr;
        return reinterpret_cast<PFN>(reinterpret_cast<void*>(::GetProcAddress(m_hUxTheme, pszName)));
    }

    HMODULE m_hUxTheme = nullptr;    // the visual-styles library
    HMODULE m_hThemeFile = nullptr;  // the current style's file, loaded as a module
    HTHEME m_hTheme = nullptr;       // the open theme data
};
