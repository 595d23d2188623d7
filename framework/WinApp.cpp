#include "framework/WinApp.h"
#include "framework/Wnd.h"

#include <commdlg.h>
#include <cstring>

#include "framework/DeferredImports.h"

namespace {
CWinApp* g_pApp = nullptr;
HINSTANCE g_hInstance = nullptr;
HINSTANCE g_hResource = nullptr;

// The module containing this code (the exe, or the DLL it is linked into).
HINSTANCE ThisModule() noexcept
{
    // The address of this very function identifies the module. The reference count is left
    // unchanged, so there is no handle to free.
    HMODULE h = nullptr;
    ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCSTR>(&ThisModule), &h);
    return h;
}
}  // namespace

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    if (!g_pApp) g_pApp = this;
    if (lpszAppName) {
        m_strAppName = lpszAppName;
    } else {
        char path[MAX_PATH] = {};
        ::GetModuleFileNameA(AfxGetInstanceHandle(), path, MAX_PATH);
        CString name(path);
        // ReverseFind gives -1 without a backslash, so Mid(0) keeps everything. "C:\Apps\Tool.exe"
        // has its last one at 7; Mid(8) is "Tool.exe" and the dot at 4 leaves "Tool".
        name = name.Mid(name.ReverseFind('\\') + 1);
        int dot = name.ReverseFind('.');
        m_strAppName = dot > 0 ? name.Left(dot) : name;
    }
    // Both pointers refer to m_strAppName's buffer, so changing that string later means setting
    // them again.
    m_pszAppName = m_strAppName;
    m_pszProfileName = m_strAppName;
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : "";
    m_pszRegistryKey = m_strRegistryKey.IsEmpty() ? nullptr : m_strRegistryKey.GetString();
}

HKEY CWinApp::GetAppRegistryKey()
{
    if (!m_pszRegistryKey || !m_pszProfileName) return nullptr;
    CString path;
    path.Format("Software\\%s\\%s", m_pszRegistryKey, m_pszProfileName);
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                          &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// Creates the section if it does not exist, even when called for a read. The application key is
// closed here unless it is itself the result.
HKEY CWinApp::GetSectionKey(LPCTSTR lpszSection)
{
    HKEY app = GetAppRegistryKey();
    if (!app) return nullptr;
    if (!lpszSection || !*lpszSection) return app;
    HKEY key = nullptr;
    LONG r = ::RegCreateKeyExA(app, lpszSection, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                               &key, nullptr);
    ::RegCloseKey(app);
    return r == ERROR_SUCCESS ? key : nullptr;
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    HKEY key = GetSectionKey(lpszSection);
    if (!key) return (UINT)nDefault;
    DWORD value = 0, type = 0, size = sizeof(value);
    LONG r = ::RegQueryValueExA(key, lpszEntry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    ::RegCloseKey(key);
    // A value of another type or size counts as absent and gives the default.
    return r == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) ? (UINT)value : (UINT)nDefault;
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    HKEY key = GetSectionKey(lpszSection);
    if (!key) return FALSE;
    DWORD value = (DWORD)nValue;
    LONG r = ::RegSetValueExA(key, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    ::RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    CString result(lpszDefault);
    HKEY key = GetSectionKey(lpszSection);
    if (!key) return result;
    DWORD type = 0, size = 0;
    // The first query fetches just type and size. Non-string values and those of 1 MiB or more
    // leave the default in place.
    if (::RegQueryValueExA(key, lpszEntry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ &&
        size < (1u << 20)) {
        CString value;
        char* buf = value.GetBuffer((int)size + 1);
        if (::RegQueryValueExA(key, lpszEntry, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS) {
            buf[size] = '\0';  // the stored string need not be terminated
            // Cuts at the first NUL, which also drops the stored terminator from the length.
            value.ReleaseBuffer();
            result = value;
        }
    }
    ::RegCloseKey(key);
    return result;
}

// A null lpszValue deletes the entry; a null lpszEntry is refused and returns FALSE.
BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    HKEY key = GetSectionKey(lpszSection);
    if (!key) return FALSE;
    LONG r;
    if (!lpszEntry) {
        r = ERROR_INVALID_PARAMETER;
    } else if (!lpszValue) {
        r = ::RegDeleteValueA(key, lpszEntry);
    } else {
        r = ::RegSetValueExA(key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                             (DWORD)lstrlenA(lpszValue) + 1);
    }
    ::RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

CWinApp::~CWinApp()
{
    SelectPrinter(nullptr, nullptr);
    if (g_pApp == this) g_pApp = nullptr;
}

INT_PTR CWinApp::DoPrintDialog(PRINTDLGA* pPD)
{
    if (!pPD) return IDCANCEL;
    // The dialog works on copies of its own: what it started from stays the current printer until OK.
    pPD->hDevMode = nullptr;
    pPD->hDevNames = nullptr;
    auto copy = [](HGLOBAL h) -> HGLOBAL {
        if (!h) return nullptr;
        const SIZE_T n = ::GlobalSize(h);
        HGLOBAL c = n ? ::GlobalAlloc(GMEM_MOVEABLE, n) : nullptr;
        void* to = c ? ::GlobalLock(c) : nullptr;
        void* from = to ? ::GlobalLock(h) : nullptr;
        if (from) {
            std::memcpy(to, from, n);
            ::GlobalUnlock(h);
        }
        if (to) ::GlobalUnlock(c);
        if (c && !from) {
            ::GlobalFree(c);
            c = nullptr;
        }
        return c;
    };
    pPD->hDevMode = copy(m_hDevMode);
    pPD->hDevNames = copy(m_hDevNames);
    if (!deferred::PrintDlgA(pPD)) {
        if (pPD->hDevMode) ::GlobalFree(pPD->hDevMode);
        if (pPD->hDevNames) ::GlobalFree(pPD->hDevNames);
        pPD->hDevMode = pPD->hDevNames = nullptr;
        return IDCANCEL;
    }
    SelectPrinter(pPD->hDevNames, pPD->hDevMode);
    // The application owns the chosen settings now.
    pPD->hDevMode = pPD->hDevNames = nullptr;
    return IDOK;
}

void CWinApp::SelectPrinter(HGLOBAL hDevNames, HGLOBAL hDevMode)
{
    if (m_hDevNames && m_hDevNames != hDevNames) ::GlobalFree(m_hDevNames);
    if (m_hDevMode && m_hDevMode != hDevMode) ::GlobalFree(m_hDevMode);
    m_hDevNames = hDevNames;
    m_hDevMode = hDevMode;
}

BOOL CWinApp::InitInstance()
{
    if (!m_hInstance) m_hInstance = AfxGetInstanceHandle();
    return TRUE;
}

int CWinApp::ExitInstance() { return 0; }

BOOL CWinApp::PreTranslateMessage(MSG* pMsg)
{
    // The walk ends at the main window, which is itself still asked.
    return CWnd::WalkPreTranslateTree(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr, pMsg);
}

BOOL CWinApp::OnIdle(LONG)
{
    // Temporary wrappers live until the queue runs dry, so pointers to them must not be kept
    // across messages.
    AfxDeleteTempMaps();
    return FALSE;
}

int CWinApp::Run()
{
    for (;;) {
        MSG msg;
        // The idle count restarts after each message. OnIdle is called with 0, 1, 2 and so on
        // until it returns FALSE or a message arrives; then AfxPumpMessage blocks in GetMessage.
        LONG idle = 0;
        while (!::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE))
            if (!OnIdle(idle++)) break;
        if (!AfxPumpMessage()) break;
    }
    return ExitInstance();
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const { return ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource)); }
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursor(nullptr, lpszCursorName); }
HICON CWinApp::LoadIcon(UINT nIDResource) const { return ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource)); }
HICON CWinApp::LoadStandardIcon(LPCTSTR lpszIconName) const { return ::LoadIcon(nullptr, lpszIconName); }

CWinApp* AfxGetApp() noexcept { return g_pApp; }

HINSTANCE AfxGetInstanceHandle() noexcept
{
    if (!g_hInstance) g_hInstance = ThisModule();
    return g_hInstance;
}

void AfxSetInstanceHandle(HINSTANCE hInstance) noexcept { g_hInstance = hInstance; }

HINSTANCE AfxGetResourceHandle() noexcept { return g_hResource ? g_hResource : AfxGetInstanceHandle(); }

void AfxSetResourceHandle(HINSTANCE hResource) noexcept { g_hResource = hResource; }

LPCTSTR AfxGetAppName() noexcept { return g_pApp ? g_pApp->m_pszAppName : ""; }

CWnd* AfxGetMainWnd() noexcept { return g_pApp ? g_pApp->m_pMainWnd : nullptr; }

BOOL AfxPreTranslateMessage(MSG* pMsg)
{
    if (CWinApp* app = AfxGetApp()) return app->PreTranslateMessage(pMsg);
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

BOOL AfxPumpMessage()
{
    MSG msg;
    BOOL r = ::GetMessage(&msg, nullptr, 0, 0);
    if (r == 0 || r == -1) {
        // Reposting lets an enclosing message loop see the quit as well. A GetMessage error (-1)
        // ends the loop without a repost.
        if (r == 0) ::PostQuitMessage((int)msg.wParam);
        return FALSE;
    }
    if (!AfxPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    return TRUE;
}

BOOL AfxPumpWaitingMessages()
{
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        // The message was only peeked at, so WM_QUIT stays queued for the outer loop.
        if (msg.message == WM_QUIT) return FALSE;
        if (!AfxPumpMessage()) return FALSE;
    }
    return TRUE;
}
