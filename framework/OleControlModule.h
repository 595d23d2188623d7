// COleControlModule: the application object of a control module (an in-process server DLL).
#pragma once

#include "framework/WinApp.h"

// The module's DllMain (framework_ole) records the instance handle and calls the application
// object's InitInstance at process attach and ExitInstance at detach. The COM exports
// (DllRegisterServer, DllUnregisterServer, DllGetClassObject, DllCanUnloadNow) must be
// defined in the control module itself; they call COleObjectFactory::UpdateRegistryAll,
// GetClassObject and CanUnloadNow and the AfxOleRegister helpers.
class COleControlModule : public CWinApp {
    DECLARE_DYNAMIC(COleControlModule)
public:
    explicit COleControlModule(LPCTSTR lpszAppName = nullptr) : CWinApp(lpszAppName) {}
    BOOL InitInstance() override;
    int ExitInstance() override;
};

// What DllMain does, callable on its own (for tests and custom entry points).
BOOL AfxOleModuleProcessAttach(HINSTANCE hInstance);
void AfxOleModuleProcessDetach();
