/*
 * Routes both AfxMessageBox overloads through the text version, which calls the installed hook if
 * there is one and otherwise MessageBoxA, passing null text on as an empty string.
 */
#include "framework/MessageBox.h"
#include "framework/String.h"
#include "framework/Wnd.h"
#include "framework/WinApp.h"

namespace {
AFX_MESSAGEBOX_HOOK g_pfnHook = nullptr;
}

AFX_MESSAGEBOX_HOOK AfxGetMessageBoxHook() noexcept { return g_pfnHook; }

AFX_MESSAGEBOX_HOOK AfxSetMessageBoxHook(AFX_MESSAGEBOX_HOOK pfnHook) noexcept
{
    AFX_MESSAGEBOX_HOOK old = g_pfnHook;
    g_pfnHook = pfnHook;
    return old;
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT)
{
    if (g_pfnHook) return g_pfnHook(lpszText ? lpszText : "", nType);
    // Picks an icon only when the caller gave none: MB_YESNO gets the question mark, MB_OK the
    // exclamation mark. The hook above sees nType unchanged.
    if ((nType & MB_ICONMASK) == 0) {
        switch (nType & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL: nType |= MB_ICONEXCLAMATION; break;
        case MB_YESNO:
        case MB_YESNOCANCEL: nType |= MB_ICONQUESTION; break;
        default: break;
        }
    }
    HWND owner = CWnd::GetSafeOwner_(nullptr);
    return ::MessageBoxA(owner, lpszText ? lpszText : "", AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    // A string that can't be loaded still shows something: id 42 gives "Message 42".
    if (!text.LoadString(nIDPrompt)) text.Format("Message %u", nIDPrompt);
    return AfxMessageBox(text, nType, nIDHelp == (UINT)-1 ? nIDPrompt : nIDHelp);
}
