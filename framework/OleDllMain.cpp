// DllMain of control modules. Linked from framework_ole only into DLLs, whose start-up code
// asks for it; programs never pull this object file in.
#include "framework/OleControlModule.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(hInstance);
        return AfxOleModuleProcessAttach(hInstance);
    }
    if (dwReason == DLL_PROCESS_DETACH) AfxOleModuleProcessDetach();
    return TRUE;
}
