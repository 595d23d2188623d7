#include "control/ArrayBytes.h"

#include <windows.h>
#include <ole2.h>

#include <cstdint>

namespace {

const LCID kSystemDefaultLocale = 0x0800;

// The array a variant holds, directly or by reference; null when it holds none.
SAFEARRAY* ArrayOf(const VARIANT& v)
{
    // VT_ARRAY is a flag joined to the element type, so it is tested as a bit. With VT_BYREF the
    // variant holds a pointer to the array pointer, which may itself be null.
    if (!(v.vt & VT_ARRAY))
        return nullptr;
    return (v.vt & VT_BYREF) ? (v.pparray ? *v.pparray : nullptr) : v.parray;
}

} // namespace

HRESULT EnumDispatchArrayToBytes(IDispatch* pObject, std::vector<BYTE>& bytes)
{
    bytes.clear();
    if (!pObject)
        return E_FAIL;
    DISPPARAMS noArgs = {nullptr, nullptr, 0, 0};
    VARIANT enumerator;
    VariantInit(&enumerator);
    HRESULT hr = pObject->Invoke(DISPID_NEWENUM, IID_NULL, kSystemDefaultLocale, DISPATCH_PROPERTYGET, &noArgs,
                                 &enumerator, nullptr, nullptr);
    if (FAILED(hr))
        return E_FAIL;
    IEnumVARIANT* pEnum = nullptr;
    if ((enumerator.vt == VT_UNKNOWN || enumerator.vt == VT_DISPATCH) && enumerator.punkVal)
        enumerator.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&pEnum));
    VariantClear(&enumerator);
    if (!pEnum)
        return E_FAIL;

    // Counting by skipping bounds the copy by what the enumerator really holds.
    size_t count = 0;
    pEnum->Reset();
    while (count <= kMaxEnumeratedElements && pEnum->Skip(1) == S_OK)
        ++count;
    if (count > kMaxEnumeratedElements)
    {
        pEnum->Release();
        return DISP_E_OVERFLOW;
    }
    pEnum->Reset();
    bytes.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        VARIANT item;
        VariantInit(&item);
        ULONG fetched = 0;
        if (pEnum->Next(1, &item, &fetched) != S_OK || fetched != 1)
            break;
        bool isInt = item.vt == VT_I4;
        if (isInt)
            bytes.push_back(static_cast<BYTE>(item.lVal & 0xFF));
        VariantClear(&item);
        if (!isInt)
            break;
    }
    pEnum->Release();
    return S_OK;
}

BOOL IsReadableMemory(const void* p, size_t n)
{
    const DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(p);
    if (!p || n == 0 || begin + n < begin)
        return FALSE;
    const uintptr_t end = begin + n;
    // Region by region: each must be committed and readable up to the range's end.
    for (uintptr_t at = begin; at < end;)
    {
        MEMORY_BASIC_INFORMATION info = {};
        if (::VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof info) != sizeof info)
            return FALSE;
        if (info.State != MEM_COMMIT || !(info.Protect & kReadable) || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)))
            return FALSE;
        const uintptr_t regionEnd = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
        if (regionEnd <= at)
            return FALSE;
        at = regionEnd;
    }
    return TRUE;
}

HRESULT SafeArrayToBytes(const VARIANT& vData, std::vector<BYTE>& bytes)
{
    bytes.clear();
    if (vData.vt != (VT_BYREF | VT_VARIANT) || !vData.pvarVal)
        return E_INVALIDARG;
    const VARIANT& inner = *vData.pvarVal;
    SAFEARRAY* psa = ArrayOf(inner);
    if (!psa || (inner.vt & VT_TYPEMASK) != VT_VARIANT || SafeArrayGetDim(psa) != 1)
        return E_INVALIDARG;
    VARTYPE vt = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(psa, &vt)) || vt != VT_VARIANT)
        return E_INVALIDARG;

    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(psa, 1, &lower);
    SafeArrayGetUBound(psa, 1, &upper);
    VARIANT* pItems = nullptr;
    HRESULT hr = SafeArrayAccessData(psa, reinterpret_cast<void**>(&pItems));
    if (FAILED(hr))
        return hr;
    // Both bounds are inclusive: 1 to 3 gives 3 elements, and the empty array's 0 to -1 gives 0.
    size_t count = upper >= lower ? static_cast<size_t>(upper - lower) + 1 : 0;
    // Collected aside, so an element that fails to convert leaves bytes empty instead of half
    // filled.
    std::vector<BYTE> out;
    out.reserve(count);
    for (size_t i = 0; i < count && SUCCEEDED(hr); ++i)
    {
        VARIANT b;
        VariantInit(&b);
        hr = VariantChangeType(&b, &pItems[i], 0, VT_UI1);
        if (SUCCEEDED(hr))
            out.push_back(b.bVal);
        VariantClear(&b);
    }
    // Reached after a failed conversion as well; otherwise the caller's array would stay locked.
    SafeArrayUnaccessData(psa);
    if (FAILED(hr))
        return hr;
    bytes.swap(out);
    return S_OK;
}

HRESULT ByteArrayToBytes(const VARIANT& vData, ULONGLONG nSize, std::vector<BYTE>& bytes)
{
    bytes.clear();
    const VARIANT* pv = &vData;
    if (vData.vt == (VT_BYREF | VT_VARIANT) && vData.pvarVal)
        pv = vData.pvarVal;
    SAFEARRAY* psa = ArrayOf(*pv);
    VARTYPE vt = VT_EMPTY;
    if (!psa || FAILED(SafeArrayGetVartype(psa, &vt)) || (vt != VT_UI1 && vt != VT_I1) || psa->cbElements != 1)
        return E_INVALIDARG;

    // The elements of all dimensions count as one run: 2 by 3 gives 6 bytes.
    ULONGLONG available = 1;
    for (UINT d = 0; d < psa->cDims; ++d)
        available *= psa->rgsabound[d].cElements;
    // Only the low 32 bits of nSize count, so 0x100000005 asks for 5 bytes.
    ULONGLONG wanted = nSize & 0xFFFFFFFFull;
    if (wanted > available)
        wanted = available;
    BYTE* pData = nullptr;
    HRESULT hr = SafeArrayAccessData(psa, reinterpret_cast<void**>(&pData));
    if (FAILED(hr))
        return hr;
    bytes.assign(pData, pData + static_cast<size_t>(wanted));
    SafeArrayUnaccessData(psa);
    return S_OK;
}
