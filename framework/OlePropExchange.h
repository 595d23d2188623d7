// Property exchange: one DoPropExchange function of a control loads, saves and resets its
// persistent properties through a stream (binary), a property bag (by name) or a reset.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

#include <string>
#include <vector>

#include "framework/String.h"

class CPropExchange {
public:
    virtual ~CPropExchange() = default;

    BOOL IsLoading() const { return m_bLoading; }
    // The version loaded by ExchangeVersion (or the default one when saving or resetting).
    DWORD GetVersion() const { return m_dwVersion; }

    // Saving writes dwVersionDefault (bConvert) or the loaded version; loading reads the
    // stored one into dwVersionLoaded; reset gives dwVersionDefault.
    virtual BOOL ExchangeVersion(DWORD& dwVersionLoaded, DWORD dwVersionDefault, BOOL bConvert) = 0;

    // Exchanges one value of type vt (VT_I2 short, VT_I4 long, VT_BOOL BOOL, VT_R4 float,
    // VT_R8 double, VT_BSTR std::string). pvDefault (same type) is used when loading finds no
    // value and on reset; without it such a value is left unchanged.
    virtual BOOL ExchangeProp(LPCTSTR pszPropName, VARTYPE vt, void* pvProp,
                              const void* pvDefault = nullptr) = 0;

    // FALSE once any exchange failed (a short or damaged stream).
    BOOL IsOk() const { return !m_bError; }

protected:
    explicit CPropExchange(BOOL bLoading) : m_bLoading(bLoading) {}
    BOOL m_bLoading;
    DWORD m_dwVersion = 0;
    BOOL m_bError = FALSE;
};

// Binary stream form: values in exchange order; BOOL one byte, short two, long and float
// four, double eight (little-endian), strings a 32-bit byte count and the ANSI bytes.
class CStreamPropExchange : public CPropExchange {
public:
    // Loading reads from pStream as values are exchanged; saving collects the bytes, which
    // Flush writes.
    CStreamPropExchange(IStream* pStream, BOOL bLoading);

    BOOL ExchangeVersion(DWORD& dwVersionLoaded, DWORD dwVersionDefault, BOOL bConvert) override;
    BOOL ExchangeProp(LPCTSTR pszPropName, VARTYPE vt, void* pvProp, const void* pvDefault) override;

    // Writes the saved bytes to the stream; S_OK or the failure.
    HRESULT Flush();
    // The bytes saved so far.
    const std::vector<BYTE>& GetBytes() const { return m_bytes; }

    // Strings longer than this are taken as damage.
    static const ULONG kMaxStringBytes = 16u * 1024u * 1024u;

private:
    BOOL Read(void* pv, ULONG cb);
    void Write(const void* pv, ULONG cb);

    IStream* m_pStream;
    std::vector<BYTE> m_bytes;
};

// Property-bag form: one named value per property (_Version for the version).
class CPropbagPropExchange : public CPropExchange {
public:
    CPropbagPropExchange(IPropertyBag* pPropBag, IErrorLog* pErrorLog, BOOL bLoading);

    BOOL ExchangeVersion(DWORD& dwVersionLoaded, DWORD dwVersionDefault, BOOL bConvert) override;
    BOOL ExchangeProp(LPCTSTR pszPropName, VARTYPE vt, void* pvProp, const void* pvDefault) override;

private:
    IPropertyBag* m_pPropBag;
    IErrorLog* m_pErrorLog;
};

// Reset: every value with a default takes it; others keep their value.
class CResetPropExchange : public CPropExchange {
public:
    CResetPropExchange() : CPropExchange(TRUE) {}
    BOOL ExchangeVersion(DWORD& dwVersionLoaded, DWORD dwVersionDefault, BOOL bConvert) override;
    BOOL ExchangeProp(LPCTSTR pszPropName, VARTYPE vt, void* pvProp, const void* pvDefault) override;
};

BOOL PX_String(CPropExchange* pPX, LPCTSTR pszPropName, CString& strValue);
BOOL PX_String(CPropExchange* pPX, LPCTSTR pszPropName, CString& strValue, const CString& strDefault);
BOOL PX_Bool(CPropExchange* pPX, LPCTSTR pszPropName, BOOL& bValue);
BOOL PX_Bool(CPropExchange* pPX, LPCTSTR pszPropName, BOOL& bValue, BOOL bDefault);
BOOL PX_Short(CPropExchange* pPX, LPCTSTR pszPropName, short& sValue);
BOOL PX_Short(CPropExchange* pPX, LPCTSTR pszPropName, short& sValue, short sDefault);
BOOL PX_Long(CPropExchange* pPX, LPCTSTR pszPropName, long& lValue);
BOOL PX_Long(CPropExchange* pPX, LPCTSTR pszPropName, long& lValue, long lDefault);
BOOL PX_Double(CPropExchange* pPX, LPCTSTR pszPropName, double& dValue);
BOOL PX_Double(CPropExchange* pPX, LPCTSTR pszPropName, double& dValue, double dDefault);
BOOL PX_Float(CPropExchange* pPX, LPCTSTR pszPropName, float& fValue);
BOOL PX_Float(CPropExchange* pPX, LPCTSTR pszPropName, float& fValue, float fDefault);
