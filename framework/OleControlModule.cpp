// Control module application object and the process attach/detach steps of DllMain.
#include "framework/OleControlModule.h"

// Forwards start and exit to CWinApp and drives them from process attach and detach, which share a
// flag so that ExitInstance runs only after a successful InitInstance.
IMPLEMENT_DYNAMIC(COleControlModule, CWinApp)

BOOL COleControlModule::InitInstance() { return CWinApp::InitInstance(); }

int COleControlModule::ExitInstance() { return CWinApp::ExitInstance(); }

namespace {
bool g_bInitialised = false;
}

BOOL AfxOleModuleProcessAttach(HINSTANCE hInstance)
{
    AfxSetInstanceHandle(hInstance);
    CWinApp* pApp = AfxGetApp();
    // Without an application object the attach still succeeds; the flag stays false.
    if (!pApp) return TRUE;
    if (!pApp->m_hInstance) pApp->m_hInstance = hInstance;
    g_bInitialised = pApp->InitInstance() != FALSE;
    return g_bInitialised ? TRUE : FALSE;
}

void AfxOleModuleProcessDetach()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp && g_bInitialised) pApp->ExitInstance();
    g_bInitialised = false;
}
