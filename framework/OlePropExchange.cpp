// Stream, property-bag and reset exchanges, and the PX_ functions.
#include "framework/OlePropExchange.h"

#include <oleauto.h>

#include <cstring>

#include "framework/OleDispatch.h"

namespace {

// Bytes a value takes in the stream, which for VT_BOOL differs from its size in memory: a BOOL is
// four bytes there and one here. Code that copies raw bytes by this size must therefore handle
// VT_BOOL first. VT_BSTR gives 0 because its length varies.
ULONG ScalarSize(VARTYPE vt)
{
    switch (vt) {
    case VT_BOOL: return 1;
    case VT_I2: return 2;
    case VT_I4: return 4;
    case VT_R4: return 4;
    case VT_R8: return 8;
    default: return 0;
    }
}

// Copies a default of type vt over the value.
void CopyValue(VARTYPE vt, void* pvProp, const void* pvFrom)
{
    // The pointers are untyped, so vt must name the real type behind both. VT_BSTR stands for
    // std::string here, not for a BSTR.
    switch (vt) {
    case VT_BOOL: *static_cast<BOOL*>(pvProp) = *static_cast<const BOOL*>(pvFrom); break;
    case VT_I2: *static_cast<short*>(pvProp) = *static_cast<const short*>(pvFrom); break;
    case VT_I4: *static_cast<long*>(pvProp) = *static_cast<const long*>(pvFrom); break;
    case VT_R4: *static_cast<float*>(pvProp) = *static_cast<const float*>(pvFrom); break;
    case VT_R8: *static_cast<double*>(pvProp) = *static_cast<const double*>(pvFrom); break;
    case VT_BSTR: *static_cast<std::string*>(pvProp) = *static_cast<const std::string*>(pvFrom); break;
    default: break;
    }
}

// Gatekeeper of the ExchangeProp methods: types refused here never reach the default branches of
// the switches in this namespace.
bool IsExchangeType(VARTYPE vt) { return vt == VT_BSTR || ScalarSize(vt) != 0; }

// The value as a VARIANT (for a property bag).
void ToVariant(VARTYPE vt, const void* pv, VARIANT* pVar)
{
    // Initialised first, so the caller can run VariantClear on the result whatever vt was. That
    // call is needed, since the VT_BSTR case allocates a string the variant then owns.
    VariantInit(pVar);
    switch (vt) {
    case VT_BOOL: V_VT(pVar) = VT_BOOL; V_BOOL(pVar) = *static_cast<const BOOL*>(pv) ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_I2: V_VT(pVar) = VT_I2; V_I2(pVar) = *static_cast<const short*>(pv); break;
    case VT_I4: V_VT(pVar) = VT_I4; V_I4(pVar) = *static_cast<const long*>(pv); break;
    case VT_R4: V_VT(pVar) = VT_R4; V_R4(pVar) = *static_cast<const float*>(pv); break;
    case VT_R8: V_VT(pVar) = VT_R8; V_R8(pVar) = *static_cast<const double*>(pv); break;
    case VT_BSTR:
        V_VT(pVar) = VT_BSTR;
        V_BSTR(pVar) = afxdisp::AnsiToBstr(static_cast<const std::string*>(pv)->c_str());
        break;
    default: break;
    }
}

// Stores a VARIANT already converted to vt.
void FromVariant(VARTYPE vt, const VARIANT& v, void* pv)
{
    switch (vt) {
    // VARIANT_TRUE is -1 while TRUE is 1, so the value is mapped and not copied.
    case VT_BOOL: *static_cast<BOOL*>(pv) = V_BOOL(&v) != VARIANT_FALSE ? TRUE : FALSE; break;
    case VT_I2: *static_cast<short*>(pv) = V_I2(&v); break;
    case VT_I4: *static_cast<long*>(pv) = V_I4(&v); break;
    case VT_R4: *static_cast<float*>(pv) = V_R4(&v); break;
    case VT_R8: *static_cast<double*>(pv) = V_R8(&v); break;
    case VT_BSTR: *static_cast<std::string*>(pv) = afxdisp::BstrToAnsi(V_BSTR(&v)); break;
    default: break;
    }
}

std::wstring Wide(LPCTSTR psz)
{
    // The BSTR is only a temporary for the conversion. A null one gives an empty name, and
    // SysFreeString accepts null.
    BSTR b = afxdisp::AnsiToBstr(psz);
    std::wstring w = b ? std::wstring(b, SysStringLen(b)) : std::wstring();
    SysFreeString(b);
    return w;
}

} // namespace

// ---------------------------------------------------------------------------
CStreamPropExchange::CStreamPropExchange(IStream* pStream, BOOL bLoading)
    : CPropExchange(bLoading), m_pStream(pStream)
{
}

BOOL CStreamPropExchange::Read(void* pv, ULONG cb)
{
    // An error is sticky: after one failed read the position in the stream no longer matches the
    // exchange order, so all later reads fail too and IsOk stays FALSE.
    if (m_bError || !m_pStream) {
        m_bError = TRUE;
        return FALSE;
    }
    ULONG got = 0;
    const HRESULT hr = m_pStream->Read(pv, cb, &got);
    // A stream may report success and still deliver fewer bytes at its end, so the count is
    // checked as well as the result.
    if (FAILED(hr) || got != cb) m_bError = TRUE;
    return !m_bError;
}

void CStreamPropExchange::Write(const void* pv, ULONG cb)
{
    // Only collects in memory; nothing reaches the stream until Flush.
    const BYTE* p = static_cast<const BYTE*>(pv);
    m_bytes.insert(m_bytes.end(), p, p + cb);
}

HRESULT CStreamPropExchange::Flush()
{
    // Call once after the last exchange of a save. The collected bytes are kept, so a second call
    // would write them again. When loading there is nothing to write.
    if (m_bLoading) return S_OK;
    if (!m_pStream) return E_POINTER;
    if (m_bytes.empty()) return S_OK;
    ULONG written = 0;
    const HRESULT hr = m_pStream->Write(m_bytes.data(), ULONG(m_bytes.size()), &written);
    if (FAILED(hr)) return hr;
    // A short write that reports success is turned into a failure here.
    return written == m_bytes.size() ? S_OK : STG_E_MEDIUMFULL;
}

BOOL CStreamPropExchange::ExchangeVersion(DWORD& dwVersionLoaded, DWORD dwVersionDefault, BOOL bConvert)
{
    // The version has no name or tag in the stream, so it must be exchanged at the same place in
    // the order when loading and saving.
    if (m_bLoading) {
        DWORD v = 0;
        if (!Read(&v, sizeof(v))) return FALSE;
        m_dwVersion = dwVersionLoaded = v;
        return TRUE;
    }
    // Keeps the loaded version unless conversion is asked for or none was loaded. With default 3
    // and loaded 2, bConvert writes 3 and no bConvert writes 2; loaded 0 writes 3 either way.
    m_dwVersion = bConvert || dwVersionLoaded == 0 ? dwVersionDefault : dwVersionLoaded;
    Write(&m_dwVersion, sizeof(m_dwVersion));
    return TRUE;
}

// The name and the default are ignored, because stream values are found by position alone. A value
// that cannot be read is an error, not a reason to use the default. Each load branch assigns
// pvProp only after a complete read, so a failure leaves it unchanged.
BOOL CStreamPropExchange::ExchangeProp(LPCTSTR, VARTYPE vt, void* pvProp, const void*)
{
    if (!IsExchangeType(vt) || !pvProp) return FALSE;
    if (!m_bLoading) {
        if (vt == VT_BSTR) {
            const std::string& s = *static_cast<const std::string*>(pvProp);
            // The count is in bytes and no terminator is written: "abc" becomes the four bytes of
            // 3 followed by three characters.
            const ULONG cb = ULONG(s.size());
            Write(&cb, sizeof(cb));
            Write(s.data(), cb);
        } else if (vt == VT_BOOL) {
            const BYTE b = *static_cast<const BOOL*>(pvProp) ? 1 : 0;
            Write(&b, 1);
        } else {
            Write(pvProp, ScalarSize(vt));
        }
        return TRUE;
    }

    if (vt == VT_BSTR) {
        ULONG cb = 0;
        if (!Read(&cb, sizeof(cb))) return FALSE;
        // Checked before any character is read; the error flag also stops the exchanges that
        // follow.
        if (cb > kMaxStringBytes) {
            m_bError = TRUE;
            return FALSE;
        }
        // Read in chunks, so a damaged count costs no more memory than the stream holds.
        std::string s;
        char chunk[4096];
        while (cb > 0) {
            // A count of 10000 is read as 4096, 4096 and 1808 bytes.
            const ULONG n = cb < sizeof(chunk) ? cb : ULONG(sizeof(chunk));
            if (!Read(chunk, n)) return FALSE;
            s.append(chunk, n);
            cb -= n;
        }
        *static_cast<std::string*>(pvProp) = s;
        return TRUE;
    }
    if (vt == VT_BOOL) {
        BYTE b = 0;
        if (!Read(&b, 1)) return FALSE;
        *static_cast<BOOL*>(pvProp) = b ? TRUE : FALSE;
        return TRUE;
    }
    // Eight bytes hold the largest scalar, VT_R8. A wider type added to ScalarSize needs a larger
    // buffer.
    BYTE buffer[8];
    if (!Read(buffer, ScalarSize(vt))) return FALSE;
    std::memcpy(pvProp, buffer, ScalarSize(vt));
    return TRUE;
}

// ---------------------------------------------------------------------------
CPropbagPropExchange::CPropbagPropExchange(IPropertyBag* pPropBag, IErrorLog* pErrorLog, BOOL bLoading)
    : CPropExchange(bLoading), m_pPropBag(pPropBag), m_pErrorLog(pErrorLog)
{
}

// Passes the version through ExchangeProp as an ordinary VT_I4 value. A bag without one yields
// dwVersionDefault and still succeeds.
BOOL CPropbagPropExchange::ExchangeVersion(DWORD& dwVersionLoaded, DWORD dwVersionDefault, BOOL bConvert)
{
    long v = long(dwVersionDefault);
    if (m_bLoading) {
        const long def = long(dwVersionDefault);
        const BOOL ok = ExchangeProp("_Version", VT_I4, &v, &def);
        m_dwVersion = dwVersionLoaded = DWORD(v);
        return ok;
    }
    // Same choice as in the stream form: the default when converting or when no version was
    // loaded.
    m_dwVersion = bConvert || dwVersionLoaded == 0 ? dwVersionDefault : dwVersionLoaded;
    v = long(m_dwVersion);
    return ExchangeProp("_Version", VT_I4, &v, nullptr);
}

BOOL CPropbagPropExchange::ExchangeProp(LPCTSTR pszPropName, VARTYPE vt, void* pvProp, const void* pvDefault)
{
    if (!IsExchangeType(vt) || !pvProp || !pszPropName || !m_pPropBag) return FALSE;
    const std::wstring name = Wide(pszPropName);
    VARIANT v;
    if (!m_bLoading) {
        // The bag gets the variant only for the call; the string inside is freed right after it.
        ToVariant(vt, pvProp, &v);
        const HRESULT hr = m_pPropBag->Write(name.c_str(), &v);
        VariantClear(&v);
        if (FAILED(hr)) m_bError = TRUE;
        return SUCCEEDED(hr);
    }

    VariantInit(&v);
    // The wanted type is set before the call because IPropertyBag::Read takes it as a request to
    // convert. The string pointer is nulled so that no stale value is read or freed.
    V_VT(&v) = vt;
    if (vt == VT_BSTR) V_BSTR(&v) = nullptr;
    HRESULT hr = m_pPropBag->Read(name.c_str(), &v, m_pErrorLog);
    // Every failure code is treated as a missing value, so the exchange counts as done and
    // m_bError stays as it was.
    if (FAILED(hr)) {
        // Not in the bag: the default, or the value stays.
        VariantClear(&v);
        if (pvDefault) CopyValue(vt, pvProp, pvDefault);
        return TRUE;
    }
    VARIANT converted;
    VariantInit(&converted);
    // The bag may still hand back another type, such as text for a number, so the value is
    // converted before FromVariant reads the member for vt.
    hr = afxdisp::ChangeType(&converted, &v, vt);
    VariantClear(&v);
    if (FAILED(hr)) {
        if (pvDefault) CopyValue(vt, pvProp, pvDefault);
        return FALSE;
    }
    FromVariant(vt, converted, pvProp);
    VariantClear(&converted);
    return TRUE;
}

// ---------------------------------------------------------------------------
BOOL CResetPropExchange::ExchangeVersion(DWORD& dwVersionLoaded, DWORD dwVersionDefault, BOOL)
{
    // Nothing is read: the caller's version simply becomes the default.
    m_dwVersion = dwVersionLoaded = dwVersionDefault;
    return TRUE;
}

BOOL CResetPropExchange::ExchangeProp(LPCTSTR, VARTYPE vt, void* pvProp, const void* pvDefault)
{
    if (!IsExchangeType(vt) || !pvProp) return FALSE;
    // The class reports itself as loading, so the PX_ functions copy the result back to the
    // control's variable.
    if (pvDefault) CopyValue(vt, pvProp, pvDefault);
    return TRUE;
}

// ---------------------------------------------------------------------------
namespace {

// Works on std::string copies, since that is the form ExchangeProp expects for VT_BSTR. The copy
// starts with the current value, which is what gets saved, and what remains when a load finds
// neither value nor default.
BOOL ExchangeString(CPropExchange* pPX, LPCTSTR pszPropName, CString& strValue, const CString* pDefault)
{
    if (!pPX) return FALSE;
    std::string value = strValue.str();
    std::string def = pDefault ? pDefault->str() : std::string();
    const BOOL ok = pPX->ExchangeProp(pszPropName, VT_BSTR, &value, pDefault ? &def : nullptr);
    // Assigned only on a successful load, so saving never touches the control's string and a
    // failed load leaves it as it was.
    if (pPX->IsLoading() && ok) strValue = CString(value);
    return ok;
}

// T must be the C++ type that belongs to vt, as the compiler cannot check it through the void
// pointer. The exchange works on a copy, written back only after a successful load.
template <class T>
BOOL ExchangeScalar(CPropExchange* pPX, LPCTSTR pszPropName, VARTYPE vt, T& value, const T* pDefault)
{
    if (!pPX) return FALSE;
    T v = value;
    const BOOL ok = pPX->ExchangeProp(pszPropName, vt, &v, pDefault);
    if (pPX->IsLoading() && ok) value = v;
    return ok;
}

} // namespace

// Without a default, a value missing from a property bag, or any reset, leaves the string
// unchanged.
BOOL PX_String(CPropExchange* pPX, LPCTSTR pszPropName, CString& strValue)
{
    return ExchangeString(pPX, pszPropName, strValue, nullptr);
}
BOOL PX_String(CPropExchange* pPX, LPCTSTR pszPropName, CString& strValue, const CString& strDefault)
{
    return ExchangeString(pPX, pszPropName, strValue, &strDefault);
}
BOOL PX_Bool(CPropExchange* pPX, LPCTSTR pszPropName, BOOL& bValue)
{
    return ExchangeScalar<BOOL>(pPX, pszPropName, VT_BOOL, bValue, nullptr);
}
BOOL PX_Bool(CPropExchange* pPX, LPCTSTR pszPropName, BOOL& bValue, BOOL bDefault)
{
    // The default is passed by address. It is a parameter, so it lives until the exchange has
    // returned.
    return ExchangeScalar<BOOL>(pPX, pszPropName, VT_BOOL, bValue, &bDefault);
}
BOOL PX_Short(CPropExchange* pPX, LPCTSTR pszPropName, short& sValue)
{
    return ExchangeScalar<short>(pPX, pszPropName, VT_I2, sValue, nullptr);
}
BOOL PX_Short(CPropExchange* pPX, LPCTSTR pszPropName, short& sValue, short sDefault)
{
    return ExchangeScalar<short>(pPX, pszPropName, VT_I2, sValue, &sDefault);
}
BOOL PX_Long(CPropExchange* pPX, LPCTSTR pszPropName, long& lValue)
{
    // A long has 32 bits on Windows, which matches both VT_I4 and its four stream bytes.
    return ExchangeScalar<long>(pPX, pszPropName, VT_I4, lValue, nullptr);
}
BOOL PX_Long(CPropExchange* pPX, LPCTSTR pszPropName, long& lValue, long lDefault)
{
    return ExchangeScalar<long>(pPX, pszPropName, VT_I4, lValue, &lDefault);
}
BOOL PX_Double(CPropExchange* pPX, LPCTSTR pszPropName, double& dValue)
{
    return ExchangeScalar<double>(pPX, pszPropName, VT_R8, dValue, nullptr);
}
BOOL PX_Double(CPropExchange* pPX, LPCTSTR pszPropName, double& dValue, double dDefault)
{
    return ExchangeScalar<double>(pPX, pszPropName, VT_R8, dValue, &dDefault);
}
BOOL PX_Float(CPropExchange* pPX, LPCTSTR pszPropName, float& fValue)
{
    return ExchangeScalar<float>(pPX, pszPropName, VT_R4, fValue, nullptr);
}
BOOL PX_Float(CPropExchange* pPX, LPCTSTR pszPropName, float& fValue, float fDefault)
{
    return ExchangeScalar<float>(pPX, pszPropName, VT_R4, fValue, &fDefault);
}
