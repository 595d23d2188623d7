// Class factories of the module's COM objects and the module's object and lock counts.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <tchar.h>

#include "framework/Object.h"

// A COM object created by a factory. Its constructor and destructor keep the module's
// live-object count (DllCanUnloadNow). The object starts with no reference; the factory
// takes the first one.
class COleComObject {
public:
    COleComObject();
    virtual ~COleComObject();
    COleComObject(const COleComObject&) = delete;
    COleComObject& operator=(const COleComObject&) = delete;

    // The object's own IUnknown.
    virtual IUnknown* GetControllingUnknown() = 0;

    // The class id the object was created for (set by its factory).
    const CLSID& GetObjectClassID() const { return m_clsidObject; }
    void SetObjectClassID(const CLSID& clsid) { m_clsidObject = clsid; }

private:
    CLSID m_clsidObject = CLSID_NULL;
};

// Module-wide counts: live objects and IClassFactory::LockServer locks.
void AfxOleLockApp();
void AfxOleUnlockApp();
LONG AfxOleGetObjectCount();
LONG AfxOleGetLockCount();

// A class factory. Factories are static objects: each links itself into the module's list
// when it is constructed and unlinks itself when destroyed.
class COleObjectFactory : public IClassFactory {
public:
    COleObjectFactory(REFCLSID clsid, CRuntimeClass* pRuntimeClass, BOOL bMultiInstance,
                      LPCTSTR lpszProgID);
    virtual ~COleObjectFactory();
    COleObjectFactory(const COleObjectFactory&) = delete;
    COleObjectFactory& operator=(const COleObjectFactory&) = delete;

    REFCLSID GetClassID() const { return m_clsid; }
    CRuntimeClass* GetRuntimeClass() const { return m_pRuntimeClass; }
    LPCTSTR GetProgID() const { return m_lpszProgID; }
    BOOL IsMultiInstance() const { return m_bMultiInstance; }

    // Writes (bRegister) or removes the class's registry entries. The base writes the
    // plain in-process server keys and the ProgID.
    virtual BOOL UpdateRegistry(BOOL bRegister);

    // Creates one object of the class (through its runtime class) and asks it for riid.
    virtual HRESULT CreateObject(REFIID riid, void** ppv);

    // Every factory of the module updates the registry; FALSE when any of them fails.
    static BOOL UpdateRegistryAll(BOOL bRegister = TRUE);
    // DllGetClassObject: the factory of clsid, asked for riid.
    static HRESULT GetClassObject(REFCLSID clsid, REFIID riid, LPVOID* ppv);
    // DllCanUnloadNow: S_OK when no object lives and no lock is held, else S_FALSE.
    static HRESULT CanUnloadNow();
    // The factory of a class id, or null.
    static COleObjectFactory* Find(REFCLSID clsid);
    // The factory of a runtime class, or null.
    static COleObjectFactory* FindByRuntimeClass(const CRuntimeClass* pRuntimeClass);

    // IUnknown: the factory is static and not reference counted.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // IClassFactory
    STDMETHODIMP CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override;
    STDMETHODIMP LockServer(BOOL fLock) override;

protected:
    CLSID m_clsid;
    CRuntimeClass* m_pRuntimeClass;
    BOOL m_bMultiInstance;
    LPCTSTR m_lpszProgID;

private:
    COleObjectFactory* m_pNextFactory = nullptr;
};

// Declares the nested factory class class_name::class_name##Factory (whose UpdateRegistry
// the class writes itself), the static factory object and the class id.
#define DECLARE_OLECREATE_EX(class_name)                                              \
public:                                                                               \
    class class_name##Factory : public COleObjectFactory {                            \
    public:                                                                           \
        class_name##Factory(REFCLSID clsid, CRuntimeClass* pRuntimeClass,             \
                            BOOL bMultiInstance, LPCTSTR lpszProgID)                  \
            : COleObjectFactory(clsid, pRuntimeClass, bMultiInstance, lpszProgID) {}  \
        BOOL UpdateRegistry(BOOL bRegister) override;                                 \
    };                                                                                \
    static class_name##Factory factory;                                               \
    static const GUID guid;

#define IMPLEMENT_OLECREATE_EX(class_name, external_name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    const GUID class_name::guid = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}};      \
    class_name::class_name##Factory class_name::factory(                              \
        class_name::guid, RUNTIME_CLASS(class_name), FALSE, _T(external_name));
