// Functions of the system libraries that a session may never need (downloads, printers, common dialogs, property
// frames), bound at their first call instead of at load: the module then maps those libraries, and what they set
// up, only in the processes that use them. Each behaves as the system function of its name; when its library or
// the function cannot be found it fails as that function does (FALSE, 0, a failure HRESULT) with the last error
// set.
#pragma once
#include <windows.h>
#include <commdlg.h>
#include <olectl.h>
#include <urlmon.h>
#include <winspool.h>

namespace deferred {

BOOL ChooseColorA(LPCHOOSECOLORA pcc);
BOOL ChooseFontA(LPCHOOSEFONTA pcf);
BOOL GetOpenFileNameA(LPOPENFILENAMEA pofn);
BOOL GetSaveFileNameA(LPOPENFILENAMEA pofn);
BOOL PrintDlgA(LPPRINTDLGA ppd);

BOOL OpenPrinterA(LPSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSA pDefault);
BOOL ClosePrinter(HANDLE hPrinter);
LONG DocumentPropertiesA(HWND hWnd, HANDLE hPrinter, LPSTR pDeviceName, PDEVMODEA pDevModeOutput,
                         PDEVMODEA pDevModeInput, DWORD fMode);
BOOL GetDefaultPrinterA(LPSTR pszBuffer, LPDWORD pcchBuffer);

HRESULT CreateURLMonikerEx(IMoniker* pMkCtx, LPCWSTR szURL, IMoniker** ppmk, DWORD dwFlags);
HRESULT CreateAsyncBindCtx(DWORD reserved, IBindStatusCallback* pBSCb, IEnumFORMATETC* pEFetc, IBindCtx** ppBC);
HRESULT RevokeBindStatusCallback(IBindCtx* pBC, IBindStatusCallback* pBSCb);

HRESULT OleCreatePropertyFrame(HWND hwndOwner, UINT x, UINT y, LPCOLESTR lpszCaption, ULONG cObjects,
                               LPUNKNOWN* ppUnk, ULONG cPages, LPCLSID pPageClsID, LCID lcid, DWORD dwReserved,
                               LPVOID pvReserved);

} // namespace deferred
