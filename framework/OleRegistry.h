// Self-registration of type libraries, controls, property pages and plain in-process
// servers under HKEY_CLASSES_ROOT.
#pragma once

#include <windows.h>
#include <ole2.h>

// Flags of the registration helpers.
enum {
    afxRegDefault = 0x0000,
    afxRegInsertable = 0x0001,           // the class is offered in insert-object lists
    afxRegApartmentThreading = 0x0002,   // InprocServer32 ThreadingModel=Apartment
    afxRegFreeThreading = 0x0004,        // InprocServer32 ThreadingModel=Free (Both with apartment)
};

// Loads the type library of the module (its resource, or pszFileName: a path, or a file
// name in the module's folder), checks that it is tlid and registers it.
BOOL AfxOleRegisterTypeLib(HINSTANCE hInstance, REFGUID tlid, LPCTSTR pszFileName = nullptr,
                           LPCTSTR pszHelpDir = nullptr);
BOOL AfxOleUnregisterTypeLib(REFGUID tlid, WORD wVerMajor, WORD wVerMinor, LCID lcid = 0);

// HKCR\CLSID\{clsid} of a control: type name (string idTypeName of hInstance),
// InprocServer32, ProgID, Control, Insertable (afxRegInsertable only), MiscStatus,
// ToolboxBitmap32, TypeLib and Version; and HKCR\<ProgID> with the type name and CLSID.
BOOL AfxOleRegisterControlClass(HINSTANCE hInstance, REFCLSID clsid, LPCTSTR pszProgID,
                                UINT idTypeName, UINT idBitmap, int nRegFlags,
                                DWORD dwMiscStatus, REFGUID tlid, WORD wVerMajor, WORD wVerMinor);
// The same with the type name given as text.
BOOL AfxOleRegisterControlClassEx(HINSTANCE hInstance, REFCLSID clsid, LPCTSTR pszProgID,
                                  LPCTSTR pszTypeName, UINT idBitmap, int nRegFlags,
                                  DWORD dwMiscStatus, REFGUID tlid, WORD wVerMajor, WORD wVerMinor);

// HKCR\CLSID\{clsid} of a property page: type name and InprocServer32.
BOOL AfxOleRegisterPropertyPageClass(HINSTANCE hInstance, REFCLSID clsid, UINT idTypeName,
                                     int nRegFlags = 0);
BOOL AfxOleRegisterPropertyPageClassEx(HINSTANCE hInstance, REFCLSID clsid, LPCTSTR pszTypeName,
                                       int nRegFlags = 0);

// A plain in-process server class: type name, InprocServer32, ProgID and HKCR\<ProgID>.
BOOL AfxOleRegisterServerClass(HINSTANCE hInstance, REFCLSID clsid, LPCTSTR pszProgID,
                               LPCTSTR pszTypeName, int nRegFlags = 0);

// Deletes HKCR\CLSID\{clsid} with everything below it, and HKCR\<ProgID> when given.
// TRUE when neither remains.
BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCTSTR pszProgID);

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
void AfxGuidToString(REFGUID guid, char (&buffer)[39]);
