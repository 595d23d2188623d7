/*
 * Holds the module's application object and the entry points through which COM registers, loads
 * and unloads the library. InitInstance and ExitInstance count their calls, so the drawing kit
 * starts with the first and ends with the last. Registration and removal both go from the type
 * library to the class factories to the two categories, and stop at the first failure without
 * undoing earlier steps.
 */
#include "control/QuillonApp.h"

#include "control/ComponentCategories.h"
#include "framework/OleFactory.h"
#include "framework/OleRegistry.h"
#include "quillon_idl.h"

CQuillonApp theApp;
CDwgCtrl* g_pCurDwgCtrl = nullptr;

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope is otherwise private to its source file.
const WORD _wVerMajor = 1;
const WORD _wVerMinor = 0;

namespace {

// Hosts look for these categories before they let a script call the control or a page supply its
// initial data.
const GUID kCatidSafeForScripting = {0x7DD95801, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};
const GUID kCatidSafeForInitializing = {0x7DD95802, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};

const HRESULT kSelfRegTypeLib = static_cast<HRESULT>(0x80040200L);
const HRESULT kSelfRegClass = static_cast<HRESULT>(0x80040201L);

} // namespace

CQuillonApp::CQuillonApp() : m_nInitCount(0)
{
}

CQuillonApp::~CQuillonApp()
{
}

BOOL CQuillonApp::InitInstance()
{
    BOOL bInit = COleControlModule::InitInstance();
    if (m_nInitCount == 0)
    {
        g_pCurDwgCtrl = nullptr;
        m_openDwg.InitKit();
    }
    ++m_nInitCount;
    return bInit;
}

int CQuillonApp::ExitInstance()
{
    // The old value is compared: going from 2 to 1 leaves the kit running, going from 1 to 0 shuts
    // it down, before the base class ends the module.
    if (m_nInitCount-- == 1)
    {
        m_openDwg.ExitKit();
        g_pCurDwgCtrl = nullptr;
    }
    return COleControlModule::ExitInstance();
}

STDAPI DllRegisterServer()
{
    if (!AfxOleRegisterTypeLib(AfxGetInstanceHandle(), LIBID_QUILLONLib))
        return kSelfRegTypeLib;
    if (!COleObjectFactory::UpdateRegistryAll(TRUE))
        return kSelfRegClass;

    HRESULT hr = RegisterComponentCategory(kCatidSafeForInitializing,
                                           L"Controls safely initializable from persistent data!");
    if (FAILED(hr))
        return hr;
    hr = RegisterClassInCategory(CLSID_Quillon, kCatidSafeForInitializing);
    if (FAILED(hr))
        return hr;
    hr = RegisterComponentCategory(kCatidSafeForScripting, L"Controls safely scriptable!");
    if (FAILED(hr))
        return hr;
    hr = RegisterClassInCategory(CLSID_Quillon, kCatidSafeForScripting);
    if (FAILED(hr))
        return hr;
    return S_OK;
}

STDAPI DllUnregisterServer()
{
    if (!AfxOleUnregisterTypeLib(LIBID_QUILLONLib, _wVerMajor, _wVerMinor))
        return kSelfRegTypeLib;
    if (!COleObjectFactory::UpdateRegistryAll(FALSE))
        return kSelfRegClass;

    // Fails only when the categories manager cannot be created, so a class that was not in the
    // category does not stop the removal.
    HRESULT hr = UnregisterClassFromCategory(CLSID_Quillon, kCatidSafeForInitializing);
    if (FAILED(hr))
        return hr;
    return UnregisterClassFromCategory(CLSID_Quillon, kCatidSafeForScripting);
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    return COleObjectFactory::GetClassObject(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow()
{
    return COleObjectFactory::CanUnloadNow();
}
