// AfxMessageBox with a replaceable implementation (tests install a non-blocking one).
#pragma once

#include <windows.h>

// Shows text with the application's name as caption, owned by the active window.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// Text from a string resource of AfxGetResourceHandle().
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

// Replaces what AfxMessageBox (and CWnd::MessageBox) does; null restores the real message
// box. Returns the previous hook.
typedef int (*AFX_MESSAGEBOX_HOOK)(LPCTSTR lpszText, UINT nType);
AFX_MESSAGEBOX_HOOK AfxSetMessageBoxHook(AFX_MESSAGEBOX_HOOK pfnHook) noexcept;
AFX_MESSAGEBOX_HOOK AfxGetMessageBoxHook() noexcept;
