// A small control and property page built on the OLE control base, used by the Ole* tests
// through COM only (plus a few counters the tests read back).
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/OleFramework.h"

// Identifiers of the test classes (no registration needed to create them in-process).
extern const IID IID_DTestCtl;
extern const IID IID_DTestCtlEvents;
extern const GUID LIBID_TestCtlLib;

class CTestCtrl : public COleControl {
    DECLARE_DYNCREATE(CTestCtrl)
    DECLARE_OLECREATE_EX(CTestCtrl)
    DECLARE_OLETYPELIB(CTestCtrl)
    DECLARE_PROPPAGEIDS(CTestCtrl)
    DECLARE_OLECTLTYPE(CTestCtrl)

public:
    CTestCtrl();
    ~CTestCtrl() override;

    // The most recently constructed control, for reading the counters below.
    static CTestCtrl* s_pLast;
    static int s_nLive;
    // s_nLive right after the control released an interface in its own message handler.
    static int s_nLiveAfterSelfRelease;
    // A message whose lParam is an IUnknown* the control releases.
    static const UINT kReleaseMessage = WM_APP + 5;

    // Persistent properties (DoPropExchange, version 0x10002).
    CString m_strFile;    // "File", no default
    BOOL m_bFlag = TRUE;  // "Flag", no default
    short m_nLevel = 3;   // "Level", default 7
    double m_dScale = 1.5;  // "Scale", default 2.5
    float m_fAngle = 0;     // "Angle", default 0.25
    long m_lCount = 0;      // "Count", no default
    CString m_strTitle = "x";  // "Title", default "untitled"

    // Observations.
    int m_nFileChanged = 0;
    CString m_strLastCall;
    int m_nCreate = 0;
    int m_nDraw = 0;
    CRect m_rcLastDraw;
    int m_nAbout = 0;
    int m_nPreTranslate = 0;
    HWND m_hWndCreateParent = nullptr;
    BOOL m_bExpose = FALSE;
    CString m_strTags[3];
    ULONGLONG m_ullSize = 0;
    unsigned char m_bFirstByte = 0;
    long m_lBufferSize = 0;
    VARTYPE m_vtLastVariant = VT_EMPTY;

    DWORD LoadedVersion() const { return m_dwVersionLoaded; }
    void FireMouseDown(short nButton, short nShift, long x, long y) { FireEvent(DISPID(-605), nButton, nShift, x, y); }

protected:
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;
    void DoPropExchange(CPropExchange* pPX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void AboutBox() override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg LRESULT OnReleaseMessage(WPARAM wParam, LPARAM lParam);

    // Dispatch members.
    void OnFileChanged();
    BOOL GetExpose();
    void SetExpose(BOOL bValue);
    BSTR GetTitle();
    void SetTitle(LPCTSTR pszTitle);
    void Open(LPCTSTR pszName);
    short Add(short a, short b);
    long Mix(short s, long l, float f, double d, BOOL b);
    BSTR Describe(LPCTSTR pszText, short nRepeat);
    short GetPair(short nIndex, BSTR* pTag, BSTR* pValue);
    short ReadBuffer(unsigned char* pBuffer, long nSize);
    short TakeVariant(const VARIANT& v);
    short TakeSized(const VARIANT& v, ULONGLONG nSize);
    BSTR GetTag(short nIndex);
    void SetTag(short nIndex, LPCTSTR pszValue);
    void Fire(short nButton, short nShift);

    DECLARE_DISPATCH_MAP()
    DECLARE_MESSAGE_MAP()
};

// A property page for the control's "File" property (dialog built in memory: edit box 100).
class CTestPage : public COlePropertyPage {
    DECLARE_DYNCREATE(CTestPage)
    DECLARE_OLECREATE_EX(CTestPage)

public:
    CTestPage();
    static CTestPage* s_pLast;
    CString m_strFile;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Builds the 200 by 60 dialog-unit child template with edit box 100.
LPCDLGTEMPLATE TestPageTemplate();

// ---------------------------------------------------------------------------
// Test helpers.

// An owned interface pointer.
template <class T>
class ComRef {
public:
    ComRef() = default;
    explicit ComRef(T* p) : m_p(p) {}
    ~ComRef() { Reset(); }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ComRef(ComRef&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    ComRef& operator=(ComRef&& o) noexcept
    {
        if (this != &o) {
            Reset();
            m_p = o.m_p;
            o.m_p = nullptr;
        }
        return *this;
    }
    void Reset()
    {
        if (m_p) m_p->Release();
        m_p = nullptr;
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    T** out() { Reset(); return &m_p; }
    void** outv() { return reinterpret_cast<void**>(out()); }
    template <class U>
    HRESULT As(REFIID iid, ComRef<U>& other) const { return m_p->QueryInterface(iid, other.outv()); }

private:
    T* m_p = nullptr;
};

// An owned VARIANT.
struct Var {
    VARIANT v;
    Var() { VariantInit(&v); }
    explicit Var(short s) : Var() { V_VT(&v) = VT_I2; V_I2(&v) = s; }
    explicit Var(long l) : Var() { V_VT(&v) = VT_I4; V_I4(&v) = l; }
    explicit Var(double d) : Var() { V_VT(&v) = VT_R8; V_R8(&v) = d; }
    explicit Var(const wchar_t* s) : Var() { V_VT(&v) = VT_BSTR; V_BSTR(&v) = SysAllocString(s); }
    static Var Bool(bool b)
    {
        Var r;
        V_VT(&r.v) = VT_BOOL;
        V_BOOL(&r.v) = b ? VARIANT_TRUE : VARIANT_FALSE;
        return r;
    }
    Var(const Var& o) : Var() { VariantCopy(&v, const_cast<VARIANT*>(&o.v)); }
    Var& operator=(const Var& o)
    {
        if (this != &o) VariantCopy(&v, const_cast<VARIANT*>(&o.v));
        return *this;
    }
    ~Var() { VariantClear(&v); }
};

// OLE initialised for the test, with a control created through its class factory.
class OleControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        ComRef<IClassFactory> factory;
        ASSERT_EQ(S_OK, COleObjectFactory::GetClassObject(CTestCtrl::guid, IID_IClassFactory, factory.outv()));
        ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IDispatch, m_disp.outv()));
        m_ctl = CTestCtrl::s_pLast;
        ASSERT_NE(nullptr, m_ctl);
    }
    void TearDown() override
    {
        m_disp.Reset();
        OleUninitialize();
    }

    DISPID IdOf(const wchar_t* name)
    {
        LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
        DISPID id = DISPID_UNKNOWN;
        m_disp->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        return id;
    }
    // Invokes with arguments given in call order (reversed here as COM wants).
    HRESULT Call(DISPID id, WORD flags, std::vector<Var> args, VARIANT* pResult = nullptr, UINT* puArgErr = nullptr)
    {
        std::vector<VARIANT> rg(args.size());
        for (size_t i = 0; i < args.size(); ++i) rg[args.size() - 1 - i] = args[i].v;
        DISPID named = DISPID_PROPERTYPUT;
        const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
        DISPPARAMS dp = {rg.empty() ? nullptr : rg.data(), put ? &named : nullptr, UINT(rg.size()), put ? 1u : 0u};
        UINT argErr = UINT(-1);
        const HRESULT hr = m_disp->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dp, pResult, nullptr, &argErr);
        if (puArgErr) *puArgErr = argErr;
        return hr;
    }
    HRESULT Put(DISPID id, Var value) { return Call(id, DISPATCH_PROPERTYPUT, {value}); }
    Var Get(DISPID id, std::vector<Var> args = {})
    {
        Var r;
        EXPECT_EQ(S_OK, Call(id, DISPATCH_PROPERTYGET, std::move(args), &r.v));
        return r;
    }

    ComRef<IDispatch> m_disp;
    CTestCtrl* m_ctl = nullptr;
};
