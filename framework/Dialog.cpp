/*
 * Runs dialogs from a template, either modally in a message loop of its own or modelessly. Both
 * ways go through CreateFromTemplate, which always makes a modeless Win32 window; during that call
 * AfxDlgProc finds or binds the CDialog and runs OnInitDialog. A modal run ends in two steps:
 * EndDialog stores the result and sets a flag, then the loop in DoModal sees the flag, re-enables
 * the owner and destroys the window.
 */
#include "framework/Dialog.h"
#include "framework/WinApp.h"

#include <commctrl.h>
#include <cstdio>
#include <exception>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnIdOK)
    ON_COMMAND(IDCANCEL, OnIdCancel)
END_MESSAGE_MAP()

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG) return FALSE;
    CDialog* pDlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hWnd));
    if (!pDlg) {
        // Created without the creation hook: bind now.
        pDlg = reinterpret_cast<CDialog*>(lParam);
        // An object that already has a window is not bound a second time.
        if (!pDlg || pDlg->m_hWnd || !pDlg->SubclassWindow(hWnd)) return TRUE;
    }
    // An exception must not unwind into the system code that called this procedure, so it is
    // logged and the dialog stays open.
    try {
        return pDlg->OnInitDialog();
    } catch (const std::exception& e) {
        char text[300];
        std::snprintf(text, sizeof text, "framework: exception in OnInitDialog: %s\n", e.what());
        ::OutputDebugStringA(text);
    } catch (...) {
        ::OutputDebugStringA("framework: unknown exception in OnInitDialog\n");
    }
    return TRUE;
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_lpszTemplateName = MAKEINTRESOURCEA(nIDTemplate);
    m_nIDHelp = nIDTemplate;
    m_pParentWnd = pParentWnd;
}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
{
    // Only the pointer is kept, so a name string must stay valid until the template has been
    // loaded.
    m_lpszTemplateName = lpszTemplateName;
    m_pParentWnd = pParentWnd;
}

CDialog::~CDialog() = default;

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    if (!lpDialogTemplate) return FALSE;
    m_lpDialogTemplate = lpDialogTemplate;
    m_lpszTemplateName = nullptr;
    m_pParentWnd = pParentWnd;
    return TRUE;
}

LPCDLGTEMPLATE CDialog::LoadTemplate() const
{
    // An in-memory template wins over a resource name.
    if (m_lpDialogTemplate) return m_lpDialogTemplate;
    if (!m_lpszTemplateName) return nullptr;
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRes = ::FindResourceA(hInst, m_lpszTemplateName, MAKEINTRESOURCEA(5) /* RT_DIALOG */);
    if (!hRes) return nullptr;
    HGLOBAL hGlobal = ::LoadResource(hInst, hRes);
    return hGlobal ? static_cast<LPCDLGTEMPLATE>(::LockResource(hGlobal)) : nullptr;
}

BOOL CDialog::CreateFromTemplate(LPCDLGTEMPLATE lpTemplate, HWND hWndParent)
{
    static const BOOL commonControlsReady = [] {
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
        return ::InitCommonControlsEx(&icc);
    }();
    (void)commonControlsReady;
    if (!lpTemplate || m_hWnd) return FALSE;
    AfxHookWindowCreate(this);
    HWND h = ::CreateDialogIndirectParamA(AfxGetResourceHandle(), lpTemplate, hWndParent, AfxDlgProc,
                                          reinterpret_cast<LPARAM>(this));
    AfxUnhookWindowCreate();
    if (!h) {
        // Clears a handle left by a failed creation; otherwise the m_hWnd test above would refuse
        // the next attempt.
        if (m_hWnd) Detach();
        return FALSE;
    }
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    LPCDLGTEMPLATE lpTemplate = LoadTemplate();
    if (!lpTemplate) return -1;
    HWND hOwner = GetSafeOwner_(CWnd::HwndOf(m_pParentWnd));
    BOOL ownerDisabled = FALSE;
    // Only an owner that was enabled is disabled and later re-enabled, so a window disabled by
    // someone else stays that way.
    if (hOwner && ::IsWindowEnabled(hOwner)) {
        ::EnableWindow(hOwner, FALSE);
        ownerDisabled = TRUE;
    }
    // Set before creation because OnInitDialog runs inside CreateFromTemplate and may already call
    // EndDialog, which needs m_bInModalLoop to end the run.
    m_bEndModal = FALSE;
    m_nModalResult = -1;
    m_bInModalLoop = TRUE;
    if (CreateFromTemplate(lpTemplate, hOwner)) {
        if (!m_bEndModal && !::IsWindowVisible(m_hWnd)) ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
        while (!m_bEndModal && ::IsWindow(m_hWnd)) {
            if (!AfxPumpMessage()) break;
        }
    }
    m_bInModalLoop = FALSE;
    // The owner is enabled before the dialog is hidden, since Windows would otherwise activate
    // some other window.
    if (ownerDisabled) ::EnableWindow(hOwner, TRUE);
    if (m_hWnd) {
        if (hOwner && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(hOwner);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        DestroyWindow();
    }
    return m_nModalResult;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd); }

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
{
    m_lpszTemplateName = lpszTemplateName;
    if (IS_INTRESOURCE(lpszTemplateName)) m_nIDHelp = (UINT)(UINT_PTR)lpszTemplateName;
    m_pParentWnd = pParentWnd;
    return CreateFromTemplate(LoadTemplate(), CWnd::HwndOf(pParentWnd));
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    m_pParentWnd = pParentWnd;
    return CreateFromTemplate(lpDialogTemplate, CWnd::HwndOf(pParentWnd));
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed transfer or validation leaves the dialog open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    // Without a modal loop the window is only hidden; destroying it is left to the dialog's user.
    if (m_bInModalLoop) {
        m_bEndModal = TRUE;
        ::PostMessage(m_hWnd, WM_NULL, 0, 0);  // wake the modal loop
    } else if (m_hWnd) {
        ::ShowWindow(m_hWnd, SW_HIDE);
    }
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (!m_hWnd) return FALSE;
    const bool input = (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
                       (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
    // Only keyboard and mouse input is offered to IsDialogMessage, which handles keys such as Tab,
    // Enter and Esc.
    if (!input) return FALSE;
    return ::IsDialogMessageA(m_hWnd, pMsg);
}
