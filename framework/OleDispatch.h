// Dispatch maps: a table of named members (methods and properties) per class that
// drives IDispatch::GetIDsOfNames and IDispatch::Invoke.
//
// Every entry is bound at compile time to a member function or member variable; the
// argument conversions are deduced from the C++ signature, and the VT_/VTS_ codes
// written in the map are checked against that signature by static_assert.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <olectl.h>

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

// Parameter codes of dispatch map entries; juxtaposed codes form the parameter list
// ("VTS_I2 VTS_BSTR"). Each code is the VARTYPE, with 0x40 added for by-reference.
#define VTS_NONE        ""
#define VTS_I2          "\x02"
#define VTS_I4          "\x03"
#define VTS_R4          "\x04"
#define VTS_R8          "\x05"
#define VTS_BSTR        "\x08"
#define VTS_DISPATCH    "\x09"
#define VTS_BOOL        "\x0B"
#define VTS_VARIANT     "\x0C"
#define VTS_UNKNOWN     "\x0D"
#define VTS_UI1         "\x11"
#define VTS_UI2         "\x12"
#define VTS_UI4         "\x13"
#define VTS_I8          "\x14"
#define VTS_UI8         "\x15"
#define VTS_PI2         "\x42"
#define VTS_PI4         "\x43"
#define VTS_PR4         "\x44"
#define VTS_PR8         "\x45"
#define VTS_PBSTR       "\x48"
#define VTS_PVARIANT    "\x4C"
#define VTS_PUI1        "\x51"
#define VTS_XPOS_PIXELS VTS_I4
#define VTS_YPOS_PIXELS VTS_I4
#define VTS_COLOR       VTS_UI4

class COleDispatchTarget;

namespace afxdisp {

// The by-reference bit of VTS_ codes.
constexpr int kVtsByRef = 0x40;

using InvokeFn = HRESULT (*)(COleDispatchTarget* pTarget, DISPPARAMS* pParams,
                             VARIANT* pResult, UINT* puArgErr);

// ---------------------------------------------------------------------------
// String helpers (ANSI inside, BSTR at the interface).
std::string BstrToAnsi(const OLECHAR* psz);
BSTR AnsiToBstr(const char* psz);

// Copies pSrc into pDest converted to vt; by-reference sources are dereferenced.
// Answers DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW when no conversion exists.
HRESULT ChangeType(VARIANT* pDest, const VARIANT* pSrc, VARTYPE vt);

// True when the argument is the "missing optional argument" marker.
inline bool IsMissing(const VARIANT* p)
{
    return V_VT(p) == VT_ERROR && V_ERROR(p) == DISP_E_PARAMNOTFOUND;
}

// The referenced variant of a VT_BYREF|VT_VARIANT argument, else nullptr.
inline VARIANT* RefVariant(VARIANT* p)
{
    return V_VT(p) == (VT_BYREF | VT_VARIANT) ? V_VARIANTREF(p) : nullptr;
}

// ---------------------------------------------------------------------------
// Scalar types: VARTYPE and field of the VARIANT.
template <class T> struct Scalar { static constexpr bool known = false; };
#define AFXDISP_SCALAR(T, vtCode, field)                                     \
    template <> struct Scalar<T> {                                           \
        static constexpr bool known = true;                                  \
        static constexpr VARTYPE vt = vtCode;                                \
        static T From(const VARIANT& v) { return static_cast<T>(v.field); }               \
        static void To(T x, VARIANT* v) { V_VT(v) = vtCode; v->field = x; }  \
    };
AFXDISP_SCALAR(short, VT_I2, iVal)
AFXDISP_SCALAR(long, VT_I4, lVal)
AFXDISP_SCALAR(float, VT_R4, fltVal)
AFXDISP_SCALAR(double, VT_R8, dblVal)
AFXDISP_SCALAR(unsigned char, VT_UI1, bVal)
AFXDISP_SCALAR(unsigned short, VT_UI2, uiVal)
AFXDISP_SCALAR(unsigned long, VT_UI4, ulVal)
AFXDISP_SCALAR(LONGLONG, VT_I8, llVal)
AFXDISP_SCALAR(ULONGLONG, VT_UI8, ullVal)
#undef AFXDISP_SCALAR
// BOOL is int: an int is an automation boolean.
template <> struct Scalar<int> {
    static constexpr bool known = true;
    static constexpr VARTYPE vt = VT_BOOL;
    static int From(const VARIANT& v) { return V_BOOL(&v) != VARIANT_FALSE ? TRUE : FALSE; }
    static void To(int x, VARIANT* v) { V_VT(v) = VT_BOOL; V_BOOL(v) = x ? VARIANT_TRUE : VARIANT_FALSE; }
};

// A string class of the framework: constructible from and convertible to const char*.
template <class S>
constexpr bool IsAnsiString =
    std::is_class_v<S> && std::is_constructible_v<S, const char*> &&
    std::is_convertible_v<const S&, const char*>;

// ---------------------------------------------------------------------------
// Argument converters: Load() takes the COM argument, Get() gives the C++ value.
template <class T, class = void> struct Arg { static constexpr char code = 0; };

template <class T>
struct Arg<T, std::enable_if_t<Scalar<T>::known>> {
    static constexpr char code = char(Scalar<T>::vt);
    T value{};
    HRESULT Load(VARIANT* p)
    {
        if (IsMissing(p)) return DISP_E_PARAMNOTOPTIONAL;
        VARIANT v;
        VariantInit(&v);
        HRESULT hr = ChangeType(&v, p, Scalar<T>::vt);
        if (FAILED(hr)) return hr;
        value = Scalar<T>::From(v);
        return S_OK;
    }
    T Get() const { return value; }
};

template <> struct Arg<const char*> {
    static constexpr char code = char(VT_BSTR);
    std::string value;
    HRESULT Load(VARIANT* p);
    const char* Get() const { return value.c_str(); }
};

template <> struct Arg<BSTR> {
    static constexpr char code = char(VT_BSTR);
    VARIANT value;
    Arg() { VariantInit(&value); }
    ~Arg() { VariantClear(&value); }
    Arg(const Arg&) = delete;
    Arg& operator=(const Arg&) = delete;
    HRESULT Load(VARIANT* p);
    BSTR Get() const { return V_BSTR(&value); }
};

template <> struct Arg<const VARIANT&> {
    static constexpr char code = char(VT_VARIANT);
    const VARIANT* value = nullptr;
    HRESULT Load(VARIANT* p) { value = p; return S_OK; }
    const VARIANT& Get() const { return *value; }
};

template <> struct Arg<VARIANT*> {
    static constexpr char code = char(kVtsByRef | VT_VARIANT);
    VARIANT* value = nullptr;
    HRESULT Load(VARIANT* p)
    {
        VARIANT* ref = RefVariant(p);
        value = ref ? ref : p;
        return S_OK;
    }
    VARIANT* Get() const { return value; }
};

template <> struct Arg<IDispatch*> {
    static constexpr char code = char(VT_DISPATCH);
    VARIANT value;
    Arg() { VariantInit(&value); }
    ~Arg() { VariantClear(&value); }
    Arg(const Arg&) = delete;
    Arg& operator=(const Arg&) = delete;
    HRESULT Load(VARIANT* p)
    {
        if (IsMissing(p)) return DISP_E_PARAMNOTOPTIONAL;
        return ChangeType(&value, p, VT_DISPATCH);
    }
    IDispatch* Get() const { return V_DISPATCH(&value); }
};

template <> struct Arg<IUnknown*> {
    static constexpr char code = char(VT_UNKNOWN);
    VARIANT value;
    Arg() { VariantInit(&value); }
    ~Arg() { VariantClear(&value); }
    Arg(const Arg&) = delete;
    Arg& operator=(const Arg&) = delete;
    HRESULT Load(VARIANT* p)
    {
        if (IsMissing(p)) return DISP_E_PARAMNOTOPTIONAL;
        return ChangeType(&value, p, VT_UNKNOWN);
    }
    IUnknown* Get() const { return V_UNKNOWN(&value); }
};

// By-reference scalars and strings: the caller's storage itself is passed on, taken
// from VT_BYREF|vt or from a referenced variant (converted in place when needed).
HRESULT RefStorage(VARIANT* p, VARTYPE vt, void** ppStorage);

template <class T> struct RefArg {
    static constexpr char code = char(kVtsByRef | Scalar<T>::vt);
    T* value = nullptr;
    HRESULT Load(VARIANT* p) { return RefStorage(p, Scalar<T>::vt, reinterpret_cast<void**>(&value)); }
    T* Get() const { return value; }
};
template <> struct Arg<short*> : RefArg<short> {};
template <> struct Arg<long*> : RefArg<long> {};
template <> struct Arg<float*> : RefArg<float> {};
template <> struct Arg<double*> : RefArg<double> {};
template <> struct Arg<unsigned char*> : RefArg<unsigned char> {};
template <> struct Arg<BSTR*> {
    static constexpr char code = char(kVtsByRef | VT_BSTR);
    BSTR* value = nullptr;
    HRESULT Load(VARIANT* p) { return RefStorage(p, VT_BSTR, reinterpret_cast<void**>(&value)); }
    BSTR* Get() const { return value; }
};

// ---------------------------------------------------------------------------
// Results: Store() moves the C++ result into the result VARIANT (or frees it).
template <class R, class = void> struct Result { static constexpr VARTYPE vt = VARTYPE(0xFFFF); };
template <> struct Result<void> { static constexpr VARTYPE vt = VT_EMPTY; };
template <class R>
struct Result<R, std::enable_if_t<Scalar<R>::known>> {
    static constexpr VARTYPE vt = Scalar<R>::vt;
    static void Store(R r, VARIANT* p) { if (p) Scalar<R>::To(r, p); }
};
template <> struct Result<BSTR> {
    static constexpr VARTYPE vt = VT_BSTR;
    static void Store(BSTR r, VARIANT* p)
    {
        if (p) { V_VT(p) = VT_BSTR; V_BSTR(p) = r; }
        else SysFreeString(r);
    }
};
template <> struct Result<VARIANT> {
    static constexpr VARTYPE vt = VT_VARIANT;
    static void Store(VARIANT r, VARIANT* p)
    {
        if (p) *p = r;
        else VariantClear(&r);
    }
};
template <> struct Result<IDispatch*> {
    static constexpr VARTYPE vt = VT_DISPATCH;
    static void Store(IDispatch* r, VARIANT* p)
    {
        if (p) { V_VT(p) = VT_DISPATCH; V_DISPATCH(p) = r; }
        else if (r) r->Release();
    }
};
template <class S>
struct Result<S, std::enable_if_t<IsAnsiString<S>>> {
    static constexpr VARTYPE vt = VT_BSTR;
    static void Store(const S& r, VARIANT* p)
    {
        if (p) { V_VT(p) = VT_BSTR; V_BSTR(p) = AnsiToBstr(static_cast<const char*>(r)); }
    }
};

// ---------------------------------------------------------------------------
// Member values of member properties.
template <class M, class = void> struct Value { static constexpr VARTYPE vt = VARTYPE(0xFFFF); };
template <class M>
struct Value<M, std::enable_if_t<Scalar<M>::known>> {
    static constexpr VARTYPE vt = Scalar<M>::vt;
    static void Get(const M& m, VARIANT* p) { Scalar<M>::To(m, p); }
    static HRESULT Set(M& m, VARIANT* p)
    {
        Arg<M> a;
        HRESULT hr = a.Load(p);
        if (SUCCEEDED(hr)) m = a.Get();
        return hr;
    }
};
template <class S>
struct Value<S, std::enable_if_t<IsAnsiString<S>>> {
    static constexpr VARTYPE vt = VT_BSTR;
    static void Get(const S& m, VARIANT* p)
    {
        V_VT(p) = VT_BSTR;
        V_BSTR(p) = AnsiToBstr(static_cast<const char*>(m));
    }
    static HRESULT Set(S& m, VARIANT* p)
    {
        Arg<const char*> a;
        HRESULT hr = a.Load(p);
        if (SUCCEEDED(hr)) m = a.Get();
        return hr;
    }
};

// ---------------------------------------------------------------------------
// Member function signatures.
template <class... A> struct Types {};
template <class F> struct MemFn;
template <class C, class R, class... A> struct MemFn<R (C::*)(A...)> {
    using Ret = R;
    using Params = Types<A...>;
    static constexpr std::size_t arity = sizeof...(A);
};
template <class C, class R, class... A> struct MemFn<R (C::*)(A...) const> : MemFn<R (C::*)(A...)> {};

constexpr std::size_t Length(const char* s)
{
    std::size_t n = 0;
    while (s[n]) ++n;
    return n;
}

// The parameter codes match vts, followed by vtLast when vtLast is not VT_ILLEGAL.
template <class... A>
constexpr bool ParamsMatch(Types<A...>, const char* vts, VARTYPE vtLast = VT_ILLEGAL)
{
    constexpr char codes[] = {Arg<A>::code..., 0};
    const std::size_t n = Length(vts);
    if (n + (vtLast != VT_ILLEGAL ? 1 : 0) != sizeof...(A)) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (codes[i] == 0 || codes[i] != vts[i]) return false;
    return vtLast == VT_ILLEGAL || codes[n] == char(vtLast);
}

template <class F>
constexpr bool SignatureMatches(VARTYPE vtRet, const char* vts)
{
    return Result<typename MemFn<F>::Ret>::vt == vtRet && ParamsMatch(typename MemFn<F>::Params{}, vts);
}

// A property setter: void Set(indices..., value).
template <class F>
constexpr bool SetterMatches(VARTYPE vtValue, const char* vtsIndices)
{
    return std::is_void_v<typename MemFn<F>::Ret> &&
           ParamsMatch(typename MemFn<F>::Params{}, vtsIndices, vtValue);
}

// Calls pmf with the COM arguments in rgvarg (last parameter first, as COM passes them).
template <class C, auto PMF, class... A, std::size_t... I>
HRESULT CallImpl(C* pThis, DISPPARAMS* pParams, VARIANT* pResult, UINT* puArgErr,
                 Types<A...>, std::index_sequence<I...>)
{
    constexpr UINT n = UINT(sizeof...(A));
    if (pParams->cArgs < n) return DISP_E_PARAMNOTOPTIONAL;
    if (pParams->cArgs > n) return DISP_E_BADPARAMCOUNT;
    std::tuple<Arg<A>...> args;
    HRESULT hr = S_OK;
    UINT failed = 0;
    bool ok = true;
    (void)((ok = SUCCEEDED(hr = std::get<I>(args).Load(&pParams->rgvarg[n - 1 - I])) ||
                 (failed = n - 1 - I, false)) && ...);
    if (!ok) {
        if (puArgErr) *puArgErr = failed;
        return hr;
    }
    using R = typename MemFn<decltype(PMF)>::Ret;
    if constexpr (std::is_void_v<R>) {
        (pThis->*PMF)(std::get<I>(args).Get()...);
    } else {
        Result<R>::Store((pThis->*PMF)(std::get<I>(args).Get()...), pResult);
    }
    return S_OK;
}

template <class C, auto PMF>
HRESULT Call(COleDispatchTarget* pTarget, DISPPARAMS* pParams, VARIANT* pResult, UINT* puArgErr)
{
    using F = MemFn<decltype(PMF)>;
    return CallImpl<C, PMF>(static_cast<C*>(pTarget), pParams, pResult, puArgErr,
                            typename F::Params{}, std::make_index_sequence<F::arity>{});
}

template <class C, auto PM>
HRESULT GetMember(COleDispatchTarget* pTarget, DISPPARAMS* pParams, VARIANT* pResult, UINT*)
{
    if (pParams->cArgs != 0) return DISP_E_BADPARAMCOUNT;
    C* pThis = static_cast<C*>(pTarget);
    using M = std::remove_reference_t<decltype(pThis->*PM)>;
    if (pResult) Value<M>::Get(pThis->*PM, pResult);
    return S_OK;
}

template <class C, auto PM, auto PFN>
HRESULT SetMember(COleDispatchTarget* pTarget, DISPPARAMS* pParams, VARIANT*, UINT* puArgErr)
{
    if (pParams->cArgs != 1) return pParams->cArgs ? DISP_E_BADPARAMCOUNT : DISP_E_PARAMNOTOPTIONAL;
    C* pThis = static_cast<C*>(pTarget);
    using M = std::remove_reference_t<decltype(pThis->*PM)>;
    M value{};
    HRESULT hr = Value<M>::Set(value, &pParams->rgvarg[0]);
    if (FAILED(hr)) {
        if (puArgErr) *puArgErr = 0;
        return hr;
    }
    pThis->*PM = value;
    if constexpr (!std::is_same_v<decltype(PFN), std::nullptr_t>) (pThis->*PFN)();
    return S_OK;
}

template <class C, class M>
constexpr VARTYPE MemberType(M C::*) { return Value<M>::vt; }

} // namespace afxdisp

// One member of a dispatch map.
struct AFX_DISPMAP_ENTRY {
    const char* lpszName;       // external name, matched without case
    DISPID dispid;
    bool bMethod;               // a method (else a property)
    afxdisp::InvokeFn pfnGet;   // method call or property get (may be null for properties)
    afxdisp::InvokeFn pfnPut;   // property put (null for methods and read-only properties)
};

struct AFX_DISPMAP {
    const AFX_DISPMAP* (*pfnGetBaseMap)();
    const AFX_DISPMAP_ENTRY* lpEntries;   // ends with an entry whose name is null
};

// A class that answers IDispatch through its dispatch map.
class COleDispatchTarget {
public:
    virtual ~COleDispatchTarget() = default;

    // The map of the most derived class (set up by DECLARE_DISPATCH_MAP).
    virtual const AFX_DISPMAP* GetDispatchMap() const { return GetThisDispatchMap(); }

    // The map entry of a dispatch id, searched from the most derived class up; or null.
    const AFX_DISPMAP_ENTRY* FindDispatchEntry(DISPID dispid) const;
    // The map entry of a name (compared without case), or null.
    const AFX_DISPMAP_ENTRY* FindDispatchEntry(const OLECHAR* pszName) const;

    // IDispatch behaviour over the map.
    HRESULT DispGetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId) const;
    HRESULT DispInvoke(DISPID dispid, WORD wFlags, DISPPARAMS* pParams, VARIANT* pResult,
                       EXCEPINFO* pExcepInfo, UINT* puArgErr);

protected:
    static const AFX_DISPMAP* GetThisDispatchMap();
    // Called after a property was set through Invoke.
    virtual void OnDispatchPropertyChanged(DISPID /*dispid*/) {}
};

#define DECLARE_DISPATCH_MAP()                                        \
protected:                                                            \
    static const AFX_DISPMAP* GetThisDispatchMap();                   \
public:                                                               \
    const AFX_DISPMAP* GetDispatchMap() const override;

#define BEGIN_DISPATCH_MAP(theClass, baseClass)                       \
    const AFX_DISPMAP* theClass::GetDispatchMap() const { return GetThisDispatchMap(); } \
    const AFX_DISPMAP* theClass::GetThisDispatchMap()                 \
    {                                                                 \
        using ThisClass = theClass;                                   \
        using TheBaseClass = baseClass;                               \
        static const AFX_DISPMAP_ENTRY entries[] = {

#define END_DISPATCH_MAP()                                            \
            {nullptr, DISPID_UNKNOWN, false, nullptr, nullptr}        \
        };                                                            \
        static const AFX_DISPMAP map = {&TheBaseClass::GetThisDispatchMap, entries}; \
        return &map;                                                  \
    }

// A method: pfnMember's signature must match vtRetVal and vtsParams.
#define DISP_FUNCTION_ID(theClass, szExternalName, dispid, pfnMember, vtRetVal, vtsParams)      \
    {szExternalName, DISPID(dispid), true, [] {                                                \
         static_assert(afxdisp::SignatureMatches<decltype(&theClass::pfnMember)>(vtRetVal, vtsParams), \
                       "dispatch map: " #pfnMember " does not match its VT/VTS codes");       \
         return &afxdisp::Call<theClass, &theClass::pfnMember>;                                \
     }(), nullptr},

// A member variable property; pfnAfterSet runs after a put stored the value.
#define DISP_PROPERTY_NOTIFY_ID(theClass, szExternalName, dispid, memberName, pfnAfterSet, vtPropType) \
    {szExternalName, DISPID(dispid), false, [] {                                               \
         static_assert(afxdisp::MemberType(&theClass::memberName) == (vtPropType),           \
                       "dispatch map: " #memberName " does not match its VT code");           \
         return &afxdisp::GetMember<theClass, &theClass::memberName>;                          \
     }(), &afxdisp::SetMember<theClass, &theClass::memberName, &theClass::pfnAfterSet>},

// A member variable property without notification.
#define DISP_PROPERTY_ID(theClass, szExternalName, dispid, memberName, vtPropType)            \
    {szExternalName, DISPID(dispid), false, [] {                                               \
         static_assert(afxdisp::MemberType(&theClass::memberName) == (vtPropType),           \
                       "dispatch map: " #memberName " does not match its VT code");           \
         return &afxdisp::GetMember<theClass, &theClass::memberName>;                          \
     }(), &afxdisp::SetMember<theClass, &theClass::memberName, nullptr>},

// A property with get and set functions: R Get(), void Set(T).
#define DISP_PROPERTY_EX_ID(theClass, szExternalName, dispid, pfnGet, pfnSet, vtPropType)      \
    {szExternalName, DISPID(dispid), false, [] {                                               \
         static_assert(afxdisp::SignatureMatches<decltype(&theClass::pfnGet)>(vtPropType, ""), \
                       "dispatch map: " #pfnGet " does not match its VT code");               \
         return &afxdisp::Call<theClass, &theClass::pfnGet>;                                   \
     }(), [] {                                                                                 \
         static_assert(afxdisp::SetterMatches<decltype(&theClass::pfnSet)>(vtPropType, ""),   \
                       "dispatch map: " #pfnSet " does not match its VT code");               \
         return &afxdisp::Call<theClass, &theClass::pfnSet>;                                   \
     }()},

// An indexed property: R Get(P...), void Set(P..., T); vtsParams lists the indices.
#define DISP_PROPERTY_PARAM_ID(theClass, szExternalName, dispid, pfnGet, pfnSet, vtPropType, vtsParams) \
    {szExternalName, DISPID(dispid), false, [] {                                               \
         static_assert(afxdisp::SignatureMatches<decltype(&theClass::pfnGet)>(vtPropType, vtsParams), \
                       "dispatch map: " #pfnGet " does not match its VT/VTS codes");          \
         return &afxdisp::Call<theClass, &theClass::pfnGet>;                                   \
     }(), [] {                                                                                 \
         static_assert(afxdisp::SetterMatches<decltype(&theClass::pfnSet)>(vtPropType, vtsParams), \
                       "dispatch map: " #pfnSet " does not match its VT/VTS codes");          \
         return &afxdisp::Call<theClass, &theClass::pfnSet>;                                   \
     }()},

// The stock AboutBox method (dispid DISPID_ABOUTBOX) calls the class's AboutBox().
#define DISP_STOCKFUNC_ABOUTBOX() \
    DISP_FUNCTION_ID(ThisClass, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
