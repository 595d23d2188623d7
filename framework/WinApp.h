// CWinApp and the module globals: instance and resource handles, the application object.
#pragma once

#include "framework/CmdTarget.h"
#include "framework/String.h"

class CWnd;
struct tagPDA;

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    // The first CWinApp constructed becomes the module's application object (AfxGetApp).
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // Key/mouse pre-translation: walks the target window and its parents.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Idle processing between messages; TRUE asks for more idle time.
    virtual BOOL OnIdle(LONG lCount);
    // Message loop until WM_QUIT; returns ExitInstance().
    virtual int Run();

    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const;
    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadStandardIcon(LPCTSTR lpszIconName) const;

    // Per-user settings under HKEY_CURRENT_USER\Software\<registry key>\<profile name>\<section>;
    // an empty section names the application key itself. Without SetRegistryKey nothing is
    // stored and the defaults come back.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    // Opened (created) keys the caller closes with RegCloseKey; null when unavailable.
    HKEY GetAppRegistryKey();
    HKEY GetSectionKey(LPCTSTR lpszSection);

    // The system print dialog started from the application's current printer; on OK its choice becomes the
    // current printer. The dialog's result (IDOK or IDCANCEL).
    INT_PTR DoPrintDialog(tagPDA* pPD);
    // Makes the settings the current printer (the application owns them from here); the old ones are freed.
    void SelectPrinter(HGLOBAL hDevNames, HGLOBAL hDevMode);
    // Device names and mode of the current printer, or null before any was chosen.
    HGLOBAL m_hDevMode = nullptr;
    HGLOBAL m_hDevNames = nullptr;

    HINSTANCE m_hInstance = nullptr;  // filled from AfxGetInstanceHandle() when null
    LPCTSTR m_pszAppName = nullptr;   // points into m_strAppName
    LPCTSTR m_pszRegistryKey = nullptr;  // points into m_strRegistryKey once set
    LPCTSTR m_pszProfileName = nullptr;  // the application key's name: the app name
    CWnd* m_pMainWnd = nullptr;
    LPCTSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;

protected:
    CString m_strAppName;
    CString m_strRegistryKey;
};

CWinApp* AfxGetApp() noexcept;
// The module (exe or DLL) holding this code; a DLL sets it from DllMain.
HINSTANCE AfxGetInstanceHandle() noexcept;
void AfxSetInstanceHandle(HINSTANCE hInstance) noexcept;
// Where resources (strings, dialogs, bitmaps) load from; the instance handle by default.
HINSTANCE AfxGetResourceHandle() noexcept;
void AfxSetResourceHandle(HINSTANCE hResource) noexcept;
LPCTSTR AfxGetAppName() noexcept;
CWnd* AfxGetMainWnd() noexcept;

// Retrieves and dispatches one message (with pre-translation); FALSE on WM_QUIT, which it reposts.
BOOL AfxPumpMessage();
// Pre-translation of one message: the application's PreTranslateMessage, else the window walk.
BOOL AfxPreTranslateMessage(MSG* pMsg);
// Dispatches every waiting message without blocking; FALSE when WM_QUIT was seen.
BOOL AfxPumpWaitingMessages();
