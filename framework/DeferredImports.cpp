#include "framework/DeferredImports.h"

#include <mutex>
#include <string>

namespace {

// A library of the system folder, by its full path: never found through the current or the program's folder,
// where a page's download could have put a file of that name.
HMODULE SystemLibrary(const wchar_t* pszName)
{
    wchar_t folder[MAX_PATH];
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return nullptr;
    std::wstring path(folder, n);
    path += L'\\';
    path += pszName;
    return LoadLibraryW(path.c_str());
}

// A library loaded at the first call that needs it, once whatever the threads.
class DeferredLibrary
{
public:
    explicit DeferredLibrary(const wchar_t* pszName) : m_pszName(pszName) {}
    HMODULE operator()()
    {
        std::call_once(m_once, [this] { m_hModule = SystemLibrary(m_pszName); });
        return m_hModule;
    }

private:
    const wchar_t* m_pszName;
    std::once_flag m_once;
    HMODULE m_hModule = nullptr;
};

DeferredLibrary Comdlg32(L"comdlg32.dll");
DeferredLibrary Winspool(L"winspool.drv");
DeferredLibrary Urlmon(L"urlmon.dll");
DeferredLibrary Olepro32(L"olepro32.dll");

template <class F>
F Bind(HMODULE hModule, const char* pszProc)
{
    return hModule ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(hModule, pszProc))) : nullptr;
}

HRESULT LastErrorResult()
{
    const DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

} // namespace

// One road for every function: bound once (the library and the address are kept), called, or failed as the function
// would.
#define DEFERRED_CALL(library, name, failure, ...)                                                                    \
    static const auto pfn = Bind<decltype(&::name)>(library(), #name);                                            \
    if (!pfn)                                                                                                         \
    {                                                                                                                 \
        SetLastError(ERROR_PROC_NOT_FOUND);                                                                           \
        return failure;                                                                                               \
    }                                                                                                                 \
    return pfn(__VA_ARGS__)

namespace deferred {

BOOL ChooseColorA(LPCHOOSECOLORA pcc) { DEFERRED_CALL(Comdlg32, ChooseColorA, FALSE, pcc); }
BOOL ChooseFontA(LPCHOOSEFONTA pcf) { DEFERRED_CALL(Comdlg32, ChooseFontA, FALSE, pcf); }
BOOL GetOpenFileNameA(LPOPENFILENAMEA pofn) { DEFERRED_CALL(Comdlg32, GetOpenFileNameA, FALSE, pofn); }
BOOL GetSaveFileNameA(LPOPENFILENAMEA pofn) { DEFERRED_CALL(Comdlg32, GetSaveFileNameA, FALSE, pofn); }
BOOL PrintDlgA(LPPRINTDLGA ppd) { DEFERRED_CALL(Comdlg32, PrintDlgA, FALSE, ppd); }

BOOL OpenPrinterA(LPSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSA pDefault)
{
    DEFERRED_CALL(Winspool, OpenPrinterA, FALSE, pPrinterName, phPrinter, pDefault);
}
BOOL ClosePrinter(HANDLE hPrinter) { DEFERRED_CALL(Winspool, ClosePrinter, FALSE, hPrinter); }
LONG DocumentPropertiesA(HWND hWnd, HANDLE hPrinter, LPSTR pDeviceName, PDEVMODEA pDevModeOutput,
                         PDEVMODEA pDevModeInput, DWORD fMode)
{
    DEFERRED_CALL(Winspool, DocumentPropertiesA, -1, hWnd, hPrinter, pDeviceName, pDevModeOutput, pDevModeInput,
                  fMode);
}
BOOL GetDefaultPrinterA(LPSTR pszBuffer, LPDWORD pcchBuffer)
{
    DEFERRED_CALL(Winspool, GetDefaultPrinterA, FALSE, pszBuffer, pcchBuffer);
}

HRESULT CreateURLMonikerEx(IMoniker* pMkCtx, LPCWSTR szURL, IMoniker** ppmk, DWORD dwFlags)
{
    DEFERRED_CALL(Urlmon, CreateURLMonikerEx, LastErrorResult(), pMkCtx, szURL, ppmk, dwFlags);
}
HRESULT CreateAsyncBindCtx(DWORD reserved, IBindStatusCallback* pBSCb, IEnumFORMATETC* pEFetc, IBindCtx** ppBC)
{
    DEFERRED_CALL(Urlmon, CreateAsyncBindCtx, LastErrorResult(), reserved, pBSCb, pEFetc, ppBC);
}
HRESULT RevokeBindStatusCallback(IBindCtx* pBC, IBindStatusCallback* pBSCb)
{
    DEFERRED_CALL(Urlmon, RevokeBindStatusCallback, LastErrorResult(), pBC, pBSCb);
}

HRESULT OleCreatePropertyFrame(HWND hwndOwner, UINT x, UINT y, LPCOLESTR lpszCaption, ULONG cObjects,
                               LPUNKNOWN* ppUnk, ULONG cPages, LPCLSID pPageClsID, LCID lcid, DWORD dwReserved,
                               LPVOID pvReserved)
{
    DEFERRED_CALL(Olepro32, OleCreatePropertyFrame, LastErrorResult(), hwndOwner, x, y, lpszCaption, cObjects,
                  ppUnk, cPages, pPageClsID, lcid, dwReserved, pvReserved);
}

} // namespace deferred
