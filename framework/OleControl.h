// COleControl: the COM object and window of an ActiveX control.
//
// A derived control:
//   - derives from COleControl and uses DECLARE_DYNCREATE, DECLARE_OLECREATE_EX,
//     DECLARE_OLETYPELIB, DECLARE_PROPPAGEIDS, DECLARE_OLECTLTYPE, DECLARE_DISPATCH_MAP,
//     DECLARE_MESSAGE_MAP (and optionally DECLARE_EVENT_MAP);
//   - calls InitializeIIDs(&DIID_primary, &DIID_events) in its constructor;
//   - overrides OnDraw, DoPropExchange (ExchangeVersion, COleControl::DoPropExchange, PX_...),
//     and as needed OnResetState, PreTranslateMessage, AboutBox;
//   - fires events with FireEvent(dispid, args...).
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>
#include <objsafe.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "framework/DC.h"
#include "framework/OleConnectionPoint.h"
#include "framework/OleDispatch.h"
#include "framework/OleFactory.h"
#include "framework/OlePropExchange.h"
#include "framework/OleRegistry.h"
#include "framework/Rect.h"
#include "framework/Wnd.h"

// Loads the type library tlid for lcid from the registration; when it is not registered,
// from the type library resource of the module (AfxGetInstanceHandle()).
HRESULT AfxOleLoadTypeLib(REFGUID tlid, WORD wVerMajor, WORD wVerMinor, LCID lcid, ITypeLib** ppTypeLib);

// Values of an event's arguments.
namespace afxevent {
void ToVariant(short v, VARIANT* p);
void ToVariant(unsigned short v, VARIANT* p);
void ToVariant(bool v, VARIANT* p);   // VT_BOOL
void ToVariant(int v, VARIANT* p);    // VT_I4 (BOOL is int: pass bool for a boolean)
void ToVariant(unsigned int v, VARIANT* p);  // VT_UI4
void ToVariant(long v, VARIANT* p);   // VT_I4: OLE_XPOS_PIXELS, OLE_YPOS_PIXELS
void ToVariant(unsigned long v, VARIANT* p);
void ToVariant(float v, VARIANT* p);
void ToVariant(double v, VARIANT* p);
void ToVariant(const char* v, VARIANT* p);  // a new BSTR (also for CString)
void ToVariant(const wchar_t* v, VARIANT* p);
void ToVariant(const VARIANT& v, VARIANT* p);
} // namespace afxevent

// The declarative event table (names and parameter codes of the events).
struct AFX_EVENTMAP_ENTRY {
    const char* lpszName;
    DISPID dispid;
    const char* lpszParams;
};
struct AFX_EVENTMAP {
    const AFX_EVENTMAP* (*pfnGetBaseMap)();
    const AFX_EVENTMAP_ENTRY* lpEntries;
};

class COleControl : public CWnd,
                    public COleComObject,
                    public COleDispatchTarget,
                    public IDispatch,
                    public IOleObject,
                    public IOleInPlaceObject,
                    public IOleInPlaceActiveObject,
                    public IOleControl,
                    public IViewObject2,
                    public IPersistStreamInit,
                    public IPersistPropertyBag,
                    public IPersistStorage,
                    public IConnectionPointContainer,
                    public IProvideClassInfo2,
                    public ISpecifyPropertyPages,
                    public IObjectSafety {
    DECLARE_DYNAMIC(COleControl)
public:
    COleControl();
    ~COleControl() override;

    using CWnd::GetWindow;

    // Identity ------------------------------------------------------------------------
    // The control's dispatch interface and event interface (call from the constructor).
    void InitializeIIDs(const IID* piidPrimary, const IID* piidEvents);
    // The type library of the control (IMPLEMENT_OLETYPELIB).
    virtual HRESULT GetTypeLib(LCID lcid, ITypeLib** ppTypeLib);
    // The pages of ISpecifyPropertyPages (BEGIN_PROPPAGEIDS); cPropPages receives the count.
    virtual const CLSID* const* GetPropPageIDs(ULONG& cPropPages);
    // The user type name string id and the OLEMISC bits (IMPLEMENT_OLECTLTYPE).
    virtual UINT GetUserTypeNameID();
    virtual DWORD GetMiscStatus();
    // Flags of the control (informational; windowed controls only).
    enum ControlFlags { fastBeginPaint = 0x0001, clipPaintDC = 0x0002, pointerInactive = 0x0004 };
    virtual DWORD GetControlFlags();

    // State -----------------------------------------------------------------------------
    void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }
    BOOL IsModified() const { return m_bModified; }
    // The container said that the control's callers or its data may not be trusted (a web page): IObjectSafety.
    BOOL IsUntrustedCaller() const { return (m_dwSafety & INTERFACESAFE_FOR_UNTRUSTED_CALLER) != 0; }
    BOOL IsUntrustedData() const { return (m_dwSafety & INTERFACESAFE_FOR_UNTRUSTED_DATA) != 0; }
    // Repaints the window (if any) and tells the view advise sink.
    void InvalidateControl(LPCRECT lpRect = nullptr);
    // The container's site (no reference added), or null.
    LPOLECLIENTSITE GetClientSite() const { return m_pClientSite; }
    BOOL IsInPlaceActive() const { return m_bInPlaceActive; }
    BOOL IsUIActive() const { return m_bUIActive; }
    // Ambient properties of the container; AmbientUserMode is TRUE without one.
    BOOL GetAmbientProperty(DISPID dispid, VARTYPE vt, VARIANT* pResult);
    BOOL AmbientUserMode();
    // The extent in HIMETRIC.
    void GetControlSize(int* pcx, int* pcy) const;
    // In-place activation (with the user interface when bUIActivate).
    virtual HRESULT OnActivateInPlace(BOOL bUIActivate, LPMSG pMsg);
    // Shows the property pages (the site's frame when it offers one).
    virtual HRESULT OnProperties(LPMSG pMsg, HWND hWndParent, LPCRECT lpRect);

    // Persistence -------------------------------------------------------------------------
    virtual void DoPropExchange(CPropExchange* pPX);
    virtual void OnResetState();
    BOOL ExchangeVersion(CPropExchange* pPX, DWORD dwVersionDefault, BOOL bConvert = TRUE);
    BOOL ExchangeExtent(CPropExchange* pPX);

    // Drawing and events --------------------------------------------------------------------
    virtual void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid);
    virtual void OnDrawMetafile(CDC* pdc, const CRect& rcBounds);
    // An ambient property of the container changed (IOleControl::OnAmbientPropertyChange).
    virtual void OnAmbientPropertyChanged(DISPID dispid);
    virtual void OnSetClientSite();
    // Stock AboutBox (DISP_STOCKFUNC_ABOUTBOX).
    virtual void AboutBox();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    template <class... A>
    void FireEvent(DISPID dispid, const A&... args)
    {
        VARIANT rgvarg[sizeof...(A) + 1];
        const UINT n = UINT(sizeof...(A));
        UINT i = 0;
        (void)std::initializer_list<int>{(afxevent::ToVariant(args, &rgvarg[n - 1 - i++]), 0)...};
        FireEventV(dispid, rgvarg, n);
        for (UINT k = 0; k < n; ++k) VariantClear(&rgvarg[k]);
    }
    // Calls Invoke(DISPATCH_METHOD) on every advised event sink; rgvarg in COM order
    // (last argument first). Nothing happens while events are frozen.
    void FireEventV(DISPID dispid, VARIANT* rgvarg, UINT cArgs);
    BOOL AreEventsFrozen() const { return m_nFreezeEvents > 0; }

    // IUnknown -------------------------------------------------------------------------------
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    IUnknown* GetControllingUnknown() override;

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                        VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* pClientSite) override;
    STDMETHODIMP GetClientSite(IOleClientSite** ppClientSite) override;
    STDMETHODIMP SetHostNames(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) override;
    STDMETHODIMP Close(DWORD dwSaveOption) override;
    STDMETHODIMP SetMoniker(DWORD dwWhichMoniker, IMoniker* pmk) override;
    STDMETHODIMP GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) override;
    STDMETHODIMP InitFromData(IDataObject* pDataObject, BOOL fCreation, DWORD dwReserved) override;
    STDMETHODIMP GetClipboardData(DWORD dwReserved, IDataObject** ppDataObject) override;
    STDMETHODIMP DoVerb(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG lindex,
                        HWND hwndParent, LPCRECT lprcPosRect) override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) override;
    STDMETHODIMP Update() override;
    STDMETHODIMP IsUpToDate() override;
    STDMETHODIMP GetUserClassID(CLSID* pClsid) override;
    STDMETHODIMP GetUserType(DWORD dwFormOfType, LPOLESTR* pszUserType) override;
    STDMETHODIMP SetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
    STDMETHODIMP GetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
    STDMETHODIMP Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection) override;
    STDMETHODIMP Unadvise(DWORD dwConnection) override;
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** ppenumAdvise) override;
    STDMETHODIMP GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus) override;
    STDMETHODIMP SetColorScheme(LOGPALETTE* pLogpal) override;

    // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject
    STDMETHODIMP GetWindow(HWND* phwnd) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL fEnterMode) override;
    STDMETHODIMP InPlaceDeactivate() override;
    STDMETHODIMP UIDeactivate() override;
    STDMETHODIMP SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect) override;
    STDMETHODIMP ReactivateAndUndo() override;
    STDMETHODIMP TranslateAccelerator(LPMSG lpmsg) override;
    STDMETHODIMP OnFrameWindowActivate(BOOL fActivate) override;
    STDMETHODIMP OnDocWindowActivate(BOOL fActivate) override;
    STDMETHODIMP ResizeBorder(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow, BOOL fFrameWindow) override;
    STDMETHODIMP EnableModeless(BOOL fEnable) override;

    // IOleControl
    STDMETHODIMP GetControlInfo(CONTROLINFO* pCI) override;
    STDMETHODIMP OnMnemonic(MSG* pMsg) override;
    STDMETHODIMP OnAmbientPropertyChange(DISPID dispID) override;
    STDMETHODIMP FreezeEvents(BOOL bFreeze) override;

    // IViewObject2
    STDMETHODIMP Draw(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hdcTargetDev,
                      HDC hdcDraw, LPCRECTL lprcBounds, LPCRECTL lprcWBounds,
                      BOOL(STDMETHODCALLTYPE* pfnContinue)(ULONG_PTR dwContinue), ULONG_PTR dwContinue) override;
    STDMETHODIMP GetColorSet(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd,
                             HDC hicTargetDev, LOGPALETTE** ppColorSet) override;
    STDMETHODIMP Freeze(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DWORD* pdwFreeze) override;
    STDMETHODIMP Unfreeze(DWORD dwFreeze) override;
    STDMETHODIMP SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) override;
    STDMETHODIMP GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) override;
    STDMETHODIMP GetExtent(DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE* ptd, LPSIZEL lpsizel) override;

    // IPersist, IPersistStreamInit, IPersistPropertyBag, IPersistStorage
    // The class id: from the factory that made the object, else the factory of the class.
    STDMETHODIMP GetClassID(CLSID* pClassID) override;
    STDMETHODIMP IsDirty() override;
    STDMETHODIMP Load(LPSTREAM pStm) override;
    STDMETHODIMP Save(LPSTREAM pStm, BOOL fClearDirty) override;
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* pCbSize) override;
    STDMETHODIMP InitNew() override;
    STDMETHODIMP Load(IPropertyBag* pPropBag, IErrorLog* pErrorLog) override;
    STDMETHODIMP Save(IPropertyBag* pPropBag, BOOL fClearDirty, BOOL fSaveAllProperties) override;
    STDMETHODIMP InitNew(IStorage* pStg) override;
    STDMETHODIMP Load(IStorage* pStg) override;
    STDMETHODIMP Save(IStorage* pStgSave, BOOL fSameAsLoad) override;
    STDMETHODIMP SaveCompleted(IStorage* pStgNew) override;
    STDMETHODIMP HandsOffStorage() override;

    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

    // IProvideClassInfo2
    STDMETHODIMP GetClassInfo(ITypeInfo** ppTI) override;
    STDMETHODIMP GetGUID(DWORD dwGuidKind, GUID* pGUID) override;

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pPages) override;

    // IObjectSafety: safe for untrusted callers (automation) and untrusted data (persistence); the options a
    // container enables are kept.
    STDMETHODIMP GetInterfaceSafetyOptions(REFIID riid, DWORD* pdwSupportedOptions,
                                           DWORD* pdwEnabledOptions) override;
    STDMETHODIMP SetInterfaceSafetyOptions(REFIID riid, DWORD dwOptionSetMask, DWORD dwEnabledOptions) override;

protected:
    afx_msg void OnPaint();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    // Creates (or re-parents and moves) the control's window in the container's window.
    virtual BOOL CreateControlWindow(HWND hWndParent, const CRect& rcPos);
    void OnDispatchPropertyChanged(DISPID dispid) override;
    DECLARE_MESSAGE_MAP()

    const IID* m_piidPrimary = nullptr;
    const IID* m_piidEvents = nullptr;
    SIZEL m_sizeExtent;                 // HIMETRIC
    CRect m_rcPos;                      // position in the container's window
    DWORD m_dwVersionLoaded = 0;
    BOOL m_bModified = FALSE;

private:
    HRESULT LoadFromStream(IStream* pStm);
    HRESULT SaveToStream(IStream* pStm, BOOL fClearDirty);
    void ReleaseSite();
    void OnFinalRelease();
    HRESULT GetTypeInfoOfGuid(REFGUID guid, LCID lcid, ITypeInfo** ppTI);

    LONG m_cRef = 0;
    IOleClientSite* m_pClientSite = nullptr;
    IOleInPlaceSite* m_pInPlaceSite = nullptr;
    IOleInPlaceFrame* m_pInPlaceFrame = nullptr;
    IOleInPlaceUIWindow* m_pInPlaceDoc = nullptr;
    IOleAdviseHolder* m_pOleAdviseHolder = nullptr;
    IAdviseSink* m_pViewAdviseSink = nullptr;
    DWORD m_dwViewAdviseAspects = 0;
    DWORD m_dwViewAdviseFlags = 0;
    BOOL m_bInPlaceActive = FALSE;
    BOOL m_bUIActive = FALSE;
    BOOL m_bInFinalRelease = FALSE;
    LONG m_nFreezeEvents = 0;
    DWORD m_dwSafety = 0;  // INTERFACESAFE_ options the container enabled
    std::unique_ptr<COleConnectionPoint> m_pEventPoint;
    std::unique_ptr<COleConnectionPoint> m_pPropNotifyPoint;
};

// Type library of a control class: GetTypeLib loads tlid wVerMajor.wVerMinor.
#define DECLARE_OLETYPELIB(class_name) \
public:                                \
    HRESULT GetTypeLib(LCID lcid, ITypeLib** ppTypeLib) override;

#define IMPLEMENT_OLETYPELIB(class_name, tlid, wVerMajor, wVerMinor)           \
    HRESULT class_name::GetTypeLib(LCID lcid, ITypeLib** ppTypeLib)            \
    {                                                                          \
        return AfxOleLoadTypeLib(tlid, wVerMajor, wVerMinor, lcid, ppTypeLib); \
    }

// Property pages of a control class: BEGIN_PROPPAGEIDS(class, count) PROPPAGEID(clsid)...
#define DECLARE_PROPPAGEIDS(class_name) \
public:                                 \
    const CLSID* const* GetPropPageIDs(ULONG& cPropPages) override;

#define BEGIN_PROPPAGEIDS(class_name, count)                                 \
    const CLSID* const* class_name::GetPropPageIDs(ULONG& cPropPages)        \
    {                                                                        \
        static const ULONG kCount = (count);                                 \
        static const CLSID* const ids[(count) + 1] = {
#define PROPPAGEID(clsid) &(clsid),
#define END_PROPPAGEIDS(class_name) \
        nullptr};                   \
        cPropPages = kCount;        \
        return ids;                 \
    }

// User type name and OLEMISC status bits of a control class.
#define DECLARE_OLECTLTYPE(class_name) \
public:                                \
    UINT GetUserTypeNameID() override; \
    DWORD GetMiscStatus() override;

#define IMPLEMENT_OLECTLTYPE(class_name, idsUserTypeName, dwOleMisc)  \
    UINT class_name::GetUserTypeNameID() { return idsUserTypeName; }  \
    DWORD class_name::GetMiscStatus() { return dwOleMisc; }

// Declarative event table; events are fired with FireEvent(dispid, args...).
#define DECLARE_EVENT_MAP()                                      \
protected:                                                       \
    static const AFX_EVENTMAP* GetThisEventMap();                \
public:                                                          \
    virtual const AFX_EVENTMAP* GetEventMap() const { return GetThisEventMap(); }

#define BEGIN_EVENT_MAP(theClass, baseClass)                     \
    const AFX_EVENTMAP* theClass::GetThisEventMap()              \
    {                                                            \
        static const AFX_EVENTMAP_ENTRY entries[] = {
#define EVENT_CUSTOM_ID(szName, dispid, pfnFire, vtsParams) {szName, DISPID(dispid), vtsParams},
#define END_EVENT_MAP()                                          \
        {nullptr, DISPID_UNKNOWN, nullptr}};                     \
        static const AFX_EVENTMAP map = {nullptr, entries};      \
        return &map;                                             \
    }
