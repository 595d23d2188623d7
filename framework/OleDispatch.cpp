// IDispatch over dispatch maps: name lookup, argument conversion and invocation.
#include "framework/OleDispatch.h"

#include <vector>

namespace afxdisp {

// Resolves names and dispatch ids against the chained dispatch maps and runs the entry found.
// DispGetIDsOfNames turns a name into an id; DispInvoke looks that id up again, checks flags and
// named arguments, and calls the entry's get or put function. The argument converters those
// functions use come back here, to ChangeType for values and RefStorage for by-reference
// arguments. Text is ANSI on the C++ side and BSTR at the interface, so the two string helpers
// convert at that border.
std::string BstrToAnsi(const OLECHAR* psz)
{
    if (!psz || !*psz) return std::string();
    const int cch = lstrlenW(psz);
    // The explicit length keeps the terminator out of cb, so the string's size counts text bytes
    // only.
    const int cb = WideCharToMultiByte(CP_ACP, 0, psz, cch, nullptr, 0, nullptr, nullptr);
    if (cb <= 0) return std::string();
    std::string s(size_t(cb), '\0');
    WideCharToMultiByte(CP_ACP, 0, psz, cch, &s[0], cb, nullptr, nullptr);
    return s;
}

BSTR AnsiToBstr(const char* psz)
{
    if (!psz) psz = "";
    const int cb = lstrlenA(psz);
    const int cch = MultiByteToWideChar(CP_ACP, 0, psz, cb, nullptr, 0);
    // SysAllocStringLen adds the terminator itself. Empty or unconvertible text gives an empty
    // BSTR; null means the allocation failed.
    BSTR b = SysAllocStringLen(nullptr, UINT(cch > 0 ? cch : 0));
    if (b && cch > 0) MultiByteToWideChar(CP_ACP, 0, psz, cb, b, cch);
    return b;
}

HRESULT ChangeType(VARIANT* pDest, const VARIANT* pSrc, VARTYPE vt)
{
    VARIANT src;
    VariantInit(&src);
    // The source is copied before pDest is cleared, so both may be the same variant. pDest must
    // already be initialised, because VariantClear reads its type.
    HRESULT hr = VariantCopyInd(&src, const_cast<VARIANT*>(pSrc));
    if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
    VariantClear(pDest);
    hr = VariantChangeType(pDest, &src, 0, vt);
    VariantClear(&src);
    if (FAILED(hr)) return hr == DISP_E_OVERFLOW ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
    return S_OK;
}

HRESULT Arg<const char*>::Load(VARIANT* p)
{
    if (IsMissing(p)) return DISP_E_PARAMNOTOPTIONAL;
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = ChangeType(&v, p, VT_BSTR);
    if (FAILED(hr)) return hr;
    value = BstrToAnsi(V_BSTR(&v));
    VariantClear(&v);
    return S_OK;
}

HRESULT Arg<BSTR>::Load(VARIANT* p)
{
    if (IsMissing(p)) return DISP_E_PARAMNOTOPTIONAL;
    return ChangeType(&value, p, VT_BSTR);
}

// Looks for storage of type vt in three places: the argument's own reference, a reference held by
// the referenced variant, and finally that variant's own value field.
HRESULT RefStorage(VARIANT* p, VARTYPE vt, void** ppStorage)
{
    *ppStorage = nullptr;
    if (V_VT(p) == (VT_BYREF | vt)) {
        *ppStorage = V_BYREF(p);
        return *ppStorage ? S_OK : E_POINTER;
    }
    VARIANT* ref = RefVariant(p);
    if (!ref) return DISP_E_TYPEMISMATCH;
    if (V_VT(ref) == (VT_BYREF | vt)) {
        *ppStorage = V_BYREF(ref);
        return *ppStorage ? S_OK : E_POINTER;
    }
    if (V_VT(ref) != vt) {
        // The referenced variant becomes of the wanted type; its value converts when it can.
        VARIANT converted;
        VariantInit(&converted);
        // With vt VT_I4, a variant holding the string "12" becomes 12, while "abc" or an empty
        // variant becomes 0. For VT_BSTR the fallback is a null string.
        if (V_VT(ref) == VT_EMPTY || FAILED(VariantChangeType(&converted, ref, 0, vt))) {
            VariantClear(&converted);
            V_VT(&converted) = vt;
            if (vt == VT_BSTR) V_BSTR(&converted) = nullptr;
            else converted.ullVal = 0;
        }
        // The old value is released first, then the plain copy hands over ownership; clearing
        // converted afterwards would free a string the caller now holds.
        VariantClear(ref);
        *ref = converted;
    }
    // Every scalar field and bstrVal sit at the start of the VARIANT's value union.
    *ppStorage = &ref->bVal;
    return S_OK;
}

} // namespace afxdisp

namespace {

const AFX_DISPMAP_ENTRY kNoEntries[] = {{nullptr, DISPID_UNKNOWN, false, nullptr, nullptr}};

bool NameEquals(const char* ansi, const OLECHAR* wide)
{
    BSTR b = afxdisp::AnsiToBstr(ansi);
    // The invariant locale keeps name matching independent of the user's settings. A failed
    // comparison returns 0, which counts as no match.
    const bool same = b && CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, b, -1, wide, -1) == CSTR_EQUAL;
    SysFreeString(b);
    return same;
}

} // namespace

const AFX_DISPMAP* COleDispatchTarget::GetThisDispatchMap()
{
    // The null base function makes this map the end of every chain walk.
    static const AFX_DISPMAP map = {nullptr, kNoEntries};
    return &map;
}

const AFX_DISPMAP_ENTRY* COleDispatchTarget::FindDispatchEntry(DISPID dispid) const
{
    // The first match wins, so a derived class's entry hides a base entry with the same id.
    for (const AFX_DISPMAP* map = GetDispatchMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_DISPMAP_ENTRY* e = map->lpEntries; e && e->lpszName; ++e)
            if (e->dispid == dispid) return e;
    }
    return nullptr;
}

const AFX_DISPMAP_ENTRY* COleDispatchTarget::FindDispatchEntry(const OLECHAR* pszName) const
{
    if (!pszName) return nullptr;
    for (const AFX_DISPMAP* map = GetDispatchMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_DISPMAP_ENTRY* e = map->lpEntries; e && e->lpszName; ++e)
            if (NameEquals(e->lpszName, pszName)) return e;
    }
    return nullptr;
}

HRESULT COleDispatchTarget::DispGetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId) const
{
    if (!rgDispId || (cNames && !rgszNames)) return E_POINTER;
    if (cNames == 0) return S_OK;
    // Names left unresolved keep DISPID_UNKNOWN: for two names with the first one known, the
    // caller gets its id, DISPID_UNKNOWN and an error.
    for (UINT i = 0; i < cNames; ++i) rgDispId[i] = DISPID_UNKNOWN;
    const AFX_DISPMAP_ENTRY* e = FindDispatchEntry(rgszNames[0]);
    if (!e) return DISP_E_UNKNOWNNAME;
    rgDispId[0] = e->dispid;
    // Named parameters are not supported: any further name is unknown.
    return cNames > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT COleDispatchTarget::DispInvoke(DISPID dispid, WORD wFlags, DISPPARAMS* pParams,
                                       VARIANT* pResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    const AFX_DISPMAP_ENTRY* e = FindDispatchEntry(dispid);
    if (!e) return DISP_E_MEMBERNOTFOUND;
    // An empty block stands in for null parameters, so the entry functions can read cArgs
    // unchecked.
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (!pParams) pParams = &none;
    if ((pParams->cArgs && !pParams->rgvarg) || pParams->cNamedArgs > pParams->cArgs ||
        (pParams->cNamedArgs && !pParams->rgdispidNamedArgs))
        return E_INVALIDARG;
    // The result is initialised, not cleared, since the caller may pass in uninitialised memory.
    if (pResult) VariantInit(pResult);

    HRESULT hr = DISP_E_MEMBERNOTFOUND;
    try {
        // Put flags are tested first, so a call that also carries a get flag is a put.
        if (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (e->bMethod || !e->pfnPut) return DISP_E_MEMBERNOTFOUND;
            // The new value may be unnamed or named DISPID_PROPERTYPUT. Either way it sits in
            // rgvarg[0], ahead of any indices, and reaches the setter's last parameter.
            if (pParams->cNamedArgs > 1 ||
                (pParams->cNamedArgs == 1 && pParams->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))
                return DISP_E_PARAMNOTFOUND;
            if (pParams->cArgs == 0) return DISP_E_PARAMNOTOPTIONAL;
            hr = e->pfnPut(this, pParams, nullptr, puArgErr);
            if (SUCCEEDED(hr)) OnDispatchPropertyChanged(dispid);
        } else if (wFlags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) {
            if (pParams->cNamedArgs) return DISP_E_NONAMEDARGS;
            if (!e->pfnGet) return DISP_E_MEMBERNOTFOUND;
            // A method called with the property-get flag alone is still a call (late binders do it).
            hr = e->pfnGet(this, pParams, pResult, puArgErr);
        }
    } catch (...) {
        // A C++ exception must not cross the COM boundary, so it becomes an error code and any
        // partial result is released.
        if (pResult) VariantClear(pResult);
        if (pExcepInfo) {
            ZeroMemory(pExcepInfo, sizeof(*pExcepInfo));
            pExcepInfo->scode = E_FAIL;
        }
        return DISP_E_EXCEPTION;
    }
    return hr;
}
