// Class factories and the module's object and lock counts.
#include "framework/OleFactory.h"

#include "framework/OleRegistry.h"
#include "framework/WinApp.h"

namespace {

// Both are zero-initialised before any static constructor runs.
COleObjectFactory* g_pFirstFactory = nullptr;
LONG g_nObjectCount = 0;
LONG g_nLockCount = 0;

} // namespace

COleComObject::COleComObject() { AfxOleLockApp(); }
COleComObject::~COleComObject() { AfxOleUnlockApp(); }

void AfxOleLockApp() { InterlockedIncrement(&g_nObjectCount); }
void AfxOleUnlockApp() { InterlockedDecrement(&g_nObjectCount); }
LONG AfxOleGetObjectCount() { return g_nObjectCount; }
LONG AfxOleGetLockCount() { return g_nLockCount; }

// Stores the pointers as given without following them, so the runtime class and the ProgID text
// must outlive the factory. No lock guards the list here.
COleObjectFactory::COleObjectFactory(REFCLSID clsid, CRuntimeClass* pRuntimeClass,
                                     BOOL bMultiInstance, LPCTSTR lpszProgID)
    : m_clsid(clsid), m_pRuntimeClass(pRuntimeClass), m_bMultiInstance(bMultiInstance),
      m_lpszProgID(lpszProgID)
{
    // Links at the head, so factories built in the order A, B, C are walked as C, B, A.
    m_pNextFactory = g_pFirstFactory;
    g_pFirstFactory = this;
}

COleObjectFactory::~COleObjectFactory()
{
    // Walks the links rather than the nodes, so removing the head needs no special case. A factory
    // that is not in the list changes nothing.
    for (COleObjectFactory** pp = &g_pFirstFactory; *pp; pp = &(*pp)->m_pNextFactory) {
        if (*pp == this) {
            *pp = m_pNextFactory;
            break;
        }
    }
}

BOOL COleObjectFactory::UpdateRegistry(BOOL bRegister)
{
    if (!bRegister) return AfxOleUnregisterClass(m_clsid, m_lpszProgID);
    return AfxOleRegisterServerClass(AfxGetInstanceHandle(), m_clsid, m_lpszProgID,
                                     m_lpszProgID, afxRegApartmentThreading);
}

HRESULT COleObjectFactory::CreateObject(REFIID riid, void** ppv)
{
    // A factory without a runtime class can be listed and registered but cannot create objects
    // this way.
    if (!m_pRuntimeClass) return E_UNEXPECTED;
    CObject* pObject = nullptr;
    // No C++ exception may cross a COM call, so whatever the constructor throws becomes an
    // HRESULT.
    try {
        pObject = m_pRuntimeClass->CreateObject();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    if (!pObject) return E_OUTOFMEMORY;
    // COleComObject and CObject are unrelated bases of the created class, so only dynamic_cast can
    // cross from one to the other.
    COleComObject* pCom = dynamic_cast<COleComObject*>(pObject);
    if (!pCom) {
        delete pObject;
        return E_NOINTERFACE;
    }
    pCom->SetObjectClassID(m_clsid);
    IUnknown* pUnk = pCom->GetControllingUnknown();
    // The temporary reference frees the object when riid is not supported.
    pUnk->AddRef();
    // For an object starting at 0, AddRef makes 1, a successful query 2, and the Release below
    // leaves 1 for the caller. A failed query goes from 1 back to 0.
    const HRESULT hr = pUnk->QueryInterface(riid, ppv);
    pUnk->Release();
    return hr;
}

BOOL COleObjectFactory::UpdateRegistryAll(BOOL bRegister)
{
    BOOL bOk = TRUE;
    // Goes on after a failure, so one bad class does not keep the others from being updated.
    for (COleObjectFactory* p = g_pFirstFactory; p; p = p->m_pNextFactory)
        if (!p->UpdateRegistry(bRegister)) bOk = FALSE;
    return bOk;
}

COleObjectFactory* COleObjectFactory::Find(REFCLSID clsid)
{
    for (COleObjectFactory* p = g_pFirstFactory; p; p = p->m_pNextFactory)
        if (IsEqualCLSID(p->m_clsid, clsid)) return p;
    return nullptr;
}

COleObjectFactory* COleObjectFactory::FindByRuntimeClass(const CRuntimeClass* pRuntimeClass)
{
    for (COleObjectFactory* p = g_pFirstFactory; p; p = p->m_pNextFactory)
        if (p->m_pRuntimeClass == pRuntimeClass) return p;
    return nullptr;
}

HRESULT COleObjectFactory::GetClassObject(REFCLSID clsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    COleObjectFactory* p = Find(clsid);
    if (!p) return CLASS_E_CLASSNOTAVAILABLE;
    return p->QueryInterface(riid, ppv);
}

HRESULT COleObjectFactory::CanUnloadNow()
{
    // Factory references are not counted, as AddRef and Release return constants. A client that
    // keeps only a factory pointer needs LockServer to hold the module.
    return (g_nObjectCount == 0 && g_nLockCount == 0) ? S_OK : S_FALSE;
}

STDMETHODIMP COleObjectFactory::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP COleObjectFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Objects are not built to delegate to an outer unknown, so aggregation is refused before
    // anything is created.
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    return CreateObject(riid, ppv);
}

STDMETHODIMP COleObjectFactory::LockServer(BOOL fLock)
{
    // The lock count is shared by all factories of the module. An unlock at zero is ignored.
    if (fLock) InterlockedIncrement(&g_nLockCount);
    else if (g_nLockCount > 0) InterlockedDecrement(&g_nLockCount);
    return S_OK;
}
