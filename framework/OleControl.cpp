// COleControl: COM interfaces, in-place activation, drawing, persistence and events.
#include "framework/OleControl.h"

#include <olectl.h>

#include <cstring>
#include <new>

#include "framework/DeferredImports.h"
#include "framework/WinApp.h"

// The DYNAMIC form leaves the factory pointer null and does not register the name, so COleControl
// itself can be tested with IsKindOf but not created through its CRuntimeClass.
IMPLEMENT_DYNAMIC(COleControl, CWnd)

BEGIN_MESSAGE_MAP(COleControl, CWnd)
    ON_WM_PAINT()
    ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

namespace {

// Pixels and HIMETRIC at the screen's resolution.
LONG PixelsToHimetric(LONG px, bool horizontal)
{
    // HIMETRIC units are hundredths of a millimetre, 2540 to the inch. At 96 dpi, 100 pixels
    // become 100 * 2540 / 96 = 2645.8, which MulDiv rounds to 2646. Without a screen DC, 96 dpi is
    // assumed.
    HDC hdc = ::GetDC(nullptr);
    const int dpi = hdc ? GetDeviceCaps(hdc, horizontal ? LOGPIXELSX : LOGPIXELSY) : 96;
    if (hdc) ::ReleaseDC(nullptr, hdc);
    return MulDiv(px, 2540, dpi > 0 ? dpi : 96);
}

// Returns a wide copy that the receiver frees with CoTaskMemFree, or null when memory runs out. A
// null psz counts as an empty string. The length -1 makes cch include the terminator: "abc" gives
// 4, so 8 bytes are allocated.
LPOLESTR CoTaskString(const char* psz)
{
    const int cch = MultiByteToWideChar(CP_ACP, 0, psz ? psz : "", -1, nullptr, 0);
    auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc(sizeof(OLECHAR) * size_t(cch > 0 ? cch : 1)));
    if (!p) return nullptr;
    // Terminates the buffer up front, so a failed conversion (cch 0, one character allocated)
    // still yields a valid empty string.
    p[0] = 0;
    if (cch > 0) MultiByteToWideChar(CP_ACP, 0, psz ? psz : "", -1, p, cch);
    return p;
}

// Clears the pointer before calling Release, so code that re-enters the control during the release
// sees null and does not use or release the same object again.
template <class T>
void SafeRelease(T*& p)
{
    if (p) {
        T* q = p;
        p = nullptr;
        q->Release();
    }
}

// Keeps the control alive across calls that may release it.
class CHoldRef {
public:
    // Needs a non-null pointer. The Release in the destructor may be the last one and start
    // OnFinalRelease, so a method must not touch its members after the hold has gone out of scope.
    explicit CHoldRef(IUnknown* p) : m_p(p) { m_p->AddRef(); }
    ~CHoldRef() { m_p->Release(); }
    CHoldRef(const CHoldRef&) = delete;
    CHoldRef& operator=(const CHoldRef&) = delete;

private:
    IUnknown* m_p;
};

// Controls whose last reference went while a window message was being handled on this
// thread: deleting them then would pull the object from under the handlers still running
// (an event sink that drops the control, say). A message-only window deletes them once
// the thread's loop runs again; it goes away with the last of them.
const UINT kDeferredDeleteMessage = WM_APP + 0x3A1;
const char kDeferredDeleteClass[] = "QuillonOleDeferredDelete";
// The window and the count belong to one thread: posted messages are handled by the thread that
// created the window, so each thread deletes the controls it deferred and no lock is needed.
thread_local HWND g_hWndDeferredDelete = nullptr;
thread_local LONG g_nDeferredDeletes = 0;

LRESULT CALLBACK DeferredDeleteProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kDeferredDeleteMessage) return DefWindowProcA(hWnd, message, wParam, lParam);
    // lParam must be exactly the COleControl pointer that DeferDelete posted. With several base
    // classes, a pointer to another base could have a different address.
    delete reinterpret_cast<COleControl*>(lParam);
    // The count drops after the delete, not before. If destroying this control defers another one,
    // the count goes from 1 to 2 and back to 1, and the window stays for the message still
    // waiting.
    if (--g_nDeferredDeletes == 0 && g_hWndDeferredDelete) {
        HWND h = g_hWndDeferredDelete;
        // Cleared before DestroyWindow, so a later deferral creates a fresh window instead of
        // posting to one that is being destroyed.
        g_hWndDeferredDelete = nullptr;
        DestroyWindow(h);
        UnregisterClassA(kDeferredDeleteClass, AfxGetInstanceHandle());
    }
    return 0;
}

// Returns false when the window cannot be created or the message cannot be posted; the control is
// then still the caller's to delete. After true, the pending message owns it.
bool DeferDelete(COleControl* pControl)
{
    if (!g_hWndDeferredDelete) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DeferredDeleteProc;
        wc.hInstance = AfxGetInstanceHandle();
        wc.lpszClassName = kDeferredDeleteClass;
        // The result is not checked because the class may already be registered by another
        // thread's window. Registration then fails, but CreateWindowExA still finds the class by
        // name.
        RegisterClassA(&wc);
        g_hWndDeferredDelete = CreateWindowExA(0, kDeferredDeleteClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                               wc.hInstance, nullptr);
        if (!g_hWndDeferredDelete) return false;
    }
    if (!PostMessageA(g_hWndDeferredDelete, kDeferredDeleteMessage, 0, reinterpret_cast<LPARAM>(pControl)))
        return false;
    // Counting after the post is in order because the message cannot be handled before this thread
    // returns to its message loop.
    ++g_nDeferredDeletes;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
namespace afxevent {
// These overloads pack one event argument into a VARIANT. Each starts with VariantInit and so does
// not free earlier contents; the target must not own anything yet.
void ToVariant(short v, VARIANT* p) { VariantInit(p); V_VT(p) = VT_I2; V_I2(p) = v; }
void ToVariant(unsigned short v, VARIANT* p) { VariantInit(p); V_VT(p) = VT_UI2; V_UI2(p) = v; }
// Automation's true is VARIANT_TRUE, which is -1 with all bits set, so the bool is mapped and not
// just copied.
void ToVariant(bool v, VARIANT* p) { VariantInit(p); V_VT(p) = VT_BOOL; V_BOOL(p) = v ? VARIANT_TRUE : VARIANT_FALSE; }
void ToVariant(int v, VARIANT* p) { VariantInit(p); V_VT(p) = VT_I4; V_I4(p) = v; }
void ToVariant(unsigned int v, VARIANT* p) { VariantInit(p); V_VT(p) = VT_UI4; V_UI4(p) = v; }
void ToVariant(long v, VARIANT* p) { VariantInit(p); V_VT(p) = VT_I4; V_I4(p) = v; }
void ToVariant(unsigned long v, VARIANT* p) { VariantInit(p); V_VT(p) = VT_UI4; V_UI4(p) = v; }
void ToVariant(float v, VARIANT* p) { VariantInit(p); V_VT(p) = VT_R4; V_R4(p) = v; }
void ToVariant(double v, VARIANT* p) { VariantInit(p); V_VT(p) = VT_R8; V_R8(p) = v; }
// The string forms allocate a BSTR that the VARIANT then owns, so whoever holds the argument has
// to call VariantClear on it.
void ToVariant(const char* v, VARIANT* p) { VariantInit(p); V_VT(p) = VT_BSTR; V_BSTR(p) = afxdisp::AnsiToBstr(v); }
void ToVariant(const wchar_t* v, VARIANT* p) { VariantInit(p); V_VT(p) = VT_BSTR; V_BSTR(p) = SysAllocString(v ? v : L""); }
void ToVariant(const VARIANT& v, VARIANT* p)
{
    // VariantCopy clears its target first, so the target must be initialised before the call. The
    // copy is deep: strings are duplicated and interface pointers get a reference.
    VariantInit(p);
    VariantCopy(p, const_cast<VARIANT*>(&v));
}
} // namespace afxevent

// Tries the registered library first and then the one bound into this module. On success the
// caller owns a reference to *ppTypeLib; on failure *ppTypeLib is null or was never usable.
HRESULT AfxOleLoadTypeLib(REFGUID tlid, WORD wVerMajor, WORD wVerMinor, LCID lcid, ITypeLib** ppTypeLib)
{
    if (!ppTypeLib) return E_POINTER;
    *ppTypeLib = nullptr;
    HRESULT hr = LoadRegTypeLib(tlid, wVerMajor, wVerMinor, lcid, ppTypeLib);
    if (SUCCEEDED(hr) && *ppTypeLib) return hr;
    // Not registered: the module's own type library resource.
    wchar_t path[MAX_PATH + 1] = {0};
    const DWORD n = GetModuleFileNameW(AfxGetInstanceHandle(), path, MAX_PATH);
    // A length of 0 means failure and a length that fills the buffer means the path was cut off;
    // loading a shortened path could open the wrong file.
    if (n == 0 || n >= MAX_PATH) return TYPE_E_LIBNOTREGISTERED;
    ITypeLib* pLib = nullptr;
    // REGKIND_NONE loads the file without writing anything to the registry.
    hr = LoadTypeLibEx(path, REGKIND_NONE, &pLib);
    if (FAILED(hr) || !pLib) return TYPE_E_LIBNOTREGISTERED;
    TLIBATTR* pAttr = nullptr;
    bool same = false;
    if (SUCCEEDED(pLib->GetLibAttr(&pAttr)) && pAttr) {
        // The module's library is accepted only when its GUID is the requested one. The version
        // numbers play no part in this fallback. The attributes are copied into a bool so that
        // they can be released at once.
        same = IsEqualGUID(pAttr->guid, tlid) != 0;
        pLib->ReleaseTLibAttr(pAttr);
    }
    if (!same) {
        pLib->Release();
        return TYPE_E_LIBNOTREGISTERED;
    }
    *ppTypeLib = pLib;
    return S_OK;
}

// ---------------------------------------------------------------------------
COleControl::COleControl()
{
    // The starting size is 100 by 50 pixels held in HIMETRIC, the unit of GetExtent and SetExtent:
    // about 2646 by 1323 at 96 dpi. ExchangeExtent uses the same figures as its defaults, so the
    // two places must change together.
    m_sizeExtent.cx = PixelsToHimetric(100, true);
    m_sizeExtent.cy = PixelsToHimetric(50, false);
    m_pPropNotifyPoint.reset(new COleConnectionPoint(GetControllingUnknown(),
                                                     static_cast<IConnectionPointContainer*>(this),
                                                     IID_IPropertyNotifySink, FALSE));
}

// Each step copes with pointers that are already cleared. It therefore does nothing twice after
// OnFinalRelease, yet still lets go of everything when the control is deleted without passing
// through Release.
COleControl::~COleControl()
{
    // OnFinalRelease normally did all of this already.
    if (m_pEventPoint) m_pEventPoint->UnadviseAll();
    if (m_pPropNotifyPoint) m_pPropNotifyPoint->UnadviseAll();
    ReleaseSite();
    SafeRelease(m_pOleAdviseHolder);
    SafeRelease(m_pViewAdviseSink);
}

// The pointers are kept, not the IIDs they point to, so both must outlive the control; static
// constants fit. The calls that depend on them, such as QueryInterface for the primary interface,
// work only after this has run.
void COleControl::InitializeIIDs(const IID* piidPrimary, const IID* piidEvents)
{
    m_piidPrimary = piidPrimary;
    m_piidEvents = piidEvents;
    // TRUE lets sinks connect that answer only IDispatch. Without an event IID there is no event
    // point, and FireEventV returns at once.
    if (piidEvents)
        m_pEventPoint.reset(new COleConnectionPoint(GetControllingUnknown(),
                                                    static_cast<IConnectionPointContainer*>(this), *piidEvents, TRUE));
    else
        m_pEventPoint.reset();
}

// This version has no library to offer, and GetTypeInfoOfGuid passes its error on to the caller.
HRESULT COleControl::GetTypeLib(LCID, ITypeLib** ppTypeLib)
{
    if (ppTypeLib) *ppTypeLib = nullptr;
    return TYPE_E_LIBNOTREGISTERED;
}

// With no pages here, OnProperties returns S_OK without opening a frame and GetPages hands back an
// empty list.
const CLSID* const* COleControl::GetPropPageIDs(ULONG& cPropPages)
{
    cPropPages = 0;
    return nullptr;
}

// An ID of 0 means there is no name resource, which sends GetUserType to the registry.
UINT COleControl::GetUserTypeNameID() { return 0; }

DWORD COleControl::GetMiscStatus()
{
    // OLEMISC_SETCLIENTSITEFIRST asks the container to set the client site before it loads or
    // initialises the control, so ambient properties can be read during loading.
    return OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
           OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
}

DWORD COleControl::GetControlFlags() { return clipPaintDC; }

void COleControl::InvalidateControl(LPCRECT lpRect)
{
    // A null lpRect invalidates the whole client area. The view sink is told separately because a
    // container may be showing the control through IViewObject without any window.
    if (m_hWnd) ::InvalidateRect(m_hWnd, lpRect, TRUE);
    if (m_pViewAdviseSink) m_pViewAdviseSink->OnViewChange(DVASPECT_CONTENT, -1);
}

// On TRUE, *pResult holds a value of type vt and the caller clears it if the type owns memory.
// With a null site, a site without IDispatch or a failing Invoke, the result is FALSE and *pResult
// is left as VT_EMPTY.
BOOL COleControl::GetAmbientProperty(DISPID dispid, VARTYPE vt, VARIANT* pResult)
{
    if (!pResult) return FALSE;
    VariantInit(pResult);
    if (!m_pClientSite) return FALSE;
    IDispatch* pAmbient = nullptr;
    if (FAILED(m_pClientSite->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pAmbient))) || !pAmbient)
        return FALSE;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = pAmbient->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &v,
                                  nullptr, nullptr);
    pAmbient->Release();
    if (FAILED(hr)) return FALSE;
    // A matching type, or VT_VARIANT for any type, is handed over by a plain structure copy.
    // Ownership of a string or object moves with it, so v must not be cleared on this path.
    if (vt == VT_VARIANT || V_VT(&v) == vt) {
        *pResult = v;
        return TRUE;
    }
    // The conversion writes its own value, so the original in v has to be freed here.
    hr = afxdisp::ChangeType(pResult, &v, vt);
    VariantClear(&v);
    return SUCCEEDED(hr);
}

BOOL COleControl::AmbientUserMode()
{
    VARIANT v;
    // Without a usable answer from the container the control assumes it is running and not being
    // designed. The BOOL in v owns no memory and needs no VariantClear.
    if (!GetAmbientProperty(DISPID_AMBIENT_USERMODE, VT_BOOL, &v)) return TRUE;
    return V_BOOL(&v) != VARIANT_FALSE;
}

void COleControl::GetControlSize(int* pcx, int* pcy) const
{
    if (pcx) *pcx = int(m_sizeExtent.cx);
    if (pcy) *pcy = int(m_sizeExtent.cy);
}

void COleControl::OnDraw(CDC*, const CRect&, const CRect&) {}
// Metafiles get the ordinary drawing, with the full bounds passed as the invalid area because a
// metafile has no update region.
void COleControl::OnDrawMetafile(CDC* pdc, const CRect& rcBounds) { OnDraw(pdc, rcBounds, rcBounds); }
void COleControl::OnAmbientPropertyChanged(DISPID) {}
void COleControl::OnSetClientSite() {}
void COleControl::AboutBox() {}
BOOL COleControl::PreTranslateMessage(MSG* pMsg) { return CWnd::PreTranslateMessage(pMsg); }

// ---------------------------------------------------------------------------
// Persistence

void COleControl::DoPropExchange(CPropExchange* pPX) { ExchangeExtent(pPX); }

void COleControl::OnResetState()
{
    // Runs the same property exchange as loading, but with an exchange object that resets, so the
    // property list and its defaults are kept in one place.
    CResetPropExchange px;
    DoPropExchange(&px);
    InvalidateControl();
}

BOOL COleControl::ExchangeVersion(CPropExchange* pPX, DWORD dwVersionDefault, BOOL bConvert)
{
    // The version read or written passes through m_dwVersionLoaded, so later steps of the same
    // exchange can depend on it.
    return pPX ? pPX->ExchangeVersion(m_dwVersionLoaded, dwVersionDefault, bConvert) : FALSE;
}

BOOL COleControl::ExchangeExtent(CPropExchange* pPX)
{
    // The exchange works on copies, so a stream that fails between the two values or holds a
    // negative size leaves m_sizeExtent untouched. The && also skips the second value once the
    // first has failed.
    long cx = m_sizeExtent.cx;
    long cy = m_sizeExtent.cy;
    const BOOL ok = PX_Long(pPX, "_ExtentX", cx, PixelsToHimetric(100, true)) &&
                    PX_Long(pPX, "_ExtentY", cy, PixelsToHimetric(50, false));
    // When saving, the locals already equal the member, so the assignment matters for loading
    // alone.
    if (ok && pPX->IsLoading() && cx >= 0 && cy >= 0) {
        m_sizeExtent.cx = cx;
        m_sizeExtent.cy = cy;
    }
    return ok;
}

// Shared by the stream and storage forms of Load. The exchange object is opened for loading
// (TRUE), and DoPropExchange decides the order in which values are read; it has to match the order
// in which SaveToStream wrote them.
HRESULT COleControl::LoadFromStream(IStream* pStm)
{
    if (!pStm) return E_POINTER;
    CStreamPropExchange px(pStm, TRUE);
    try {
        // Exceptions are turned into E_FAIL here because they must not cross a COM interface into
        // the container.
        DoPropExchange(&px);
    } catch (...) {
        return E_FAIL;
    }
    if (!px.IsOk()) return E_FAIL;
    // Values that were just loaded match their stored copy, so the control counts as unmodified;
    // this is reached only after the exchange succeeded.
    m_bModified = FALSE;
    InvalidateControl();
    return S_OK;
}

// DoPropExchange first gathers the values in the exchange object, and Flush then reports whether
// writing them worked. The dirty flag goes only after that success and only if the caller asked,
// so a failed save leaves the control marked for saving.
HRESULT COleControl::SaveToStream(IStream* pStm, BOOL fClearDirty)
{
    if (!pStm) return E_POINTER;
    CStreamPropExchange px(pStm, FALSE);
    try {
        DoPropExchange(&px);
    } catch (...) {
        return E_FAIL;
    }
    const HRESULT hr = px.Flush();
    if (SUCCEEDED(hr) && fClearDirty) m_bModified = FALSE;
    return hr;
}

// ---------------------------------------------------------------------------
// Window

BOOL COleControl::CreateControlWindow(HWND hWndParent, const CRect& rcPos)
{
    // An existing window is moved under the new parent and shown again instead of being recreated,
    // which keeps its state. SW_SHOWNA shows it without activating it.
    if (m_hWnd) {
        if (::GetParent(m_hWnd) != hWndParent) ::SetParent(m_hWnd, hWndParent);
        ::MoveWindow(m_hWnd, rcPos.left, rcPos.top, rcPos.Width(), rcPos.Height(), TRUE);
        ::ShowWindow(m_hWnd, SW_SHOWNA);
        return TRUE;
    }
    LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    // WS_CLIPSIBLINGS and WS_CLIPCHILDREN keep the control's painting off neighbouring windows and
    // its own children.
    if (!CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rcPos.left,
                  rcPos.top, rcPos.Width(), rcPos.Height(), hWndParent, nullptr))
        return FALSE;
    return m_hWnd != nullptr;
}

void COleControl::OnPaint()
{
    // CPaintDC must exist for the whole of OnDraw: its paint structure supplies the invalid
    // rectangle that is passed on as the area needing repair.
    CPaintDC dc(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    CRect rcInvalid(dc.m_ps.rcPaint);
    OnDraw(&dc, rcClient, rcInvalid);
}

int COleControl::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    // A click on a control that is active but not UI active makes it UI active before the default
    // handling decides about window activation.
    if (m_bInPlaceActive && !m_bUIActive) OnActivateInPlace(TRUE, nullptr);
    return CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

// Works in two stages: in-place activation with a window, then UI activation when asked. A control
// that is already in place skips the first stage, so a later call can add just the second. A
// client site must have been set before.
HRESULT COleControl::OnActivateInPlace(BOOL bUIActivate, LPMSG)
{
    if (!m_pClientSite) return E_UNEXPECTED;
    // The site and frame calls below run container code that may drop its last reference to the
    // control.
    CHoldRef hold(GetControllingUnknown());

    if (!m_bInPlaceActive) {
        IOleInPlaceSite* pSite = nullptr;
        if (FAILED(m_pClientSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&pSite))) || !pSite)
            return E_NOINTERFACE;
        // Anything but S_OK is a refusal; S_FALSE also counts as one, so SUCCEEDED would not do
        // here.
        if (pSite->CanInPlaceActivate() != S_OK) {
            pSite->Release();
            return E_FAIL;
        }
        // From here the member owns the reference obtained from QueryInterface.
        m_pInPlaceSite = pSite;
        m_pInPlaceSite->OnInPlaceActivate();
        // Set before the window exists, so that the failure paths below can call
        // InPlaceDeactivate, which does nothing while the flag is FALSE. The site has already been
        // told of the activation and must also hear of its end.
        m_bInPlaceActive = TRUE;

        HWND hWndParent = nullptr;
        RECT rcPos = {0, 0, 0, 0};
        RECT rcClip = {0, 0, 0, 0};
        OLEINPLACEFRAMEINFO frameInfo;
        std::memset(&frameInfo, 0, sizeof(frameInfo));
        frameInfo.cb = sizeof(frameInfo);
        // Frame and document pointers from an earlier activation are released first, as
        // GetWindowContext overwrites both.
        SafeRelease(m_pInPlaceFrame);
        SafeRelease(m_pInPlaceDoc);
        m_pInPlaceSite->GetWindow(&hWndParent);
        m_pInPlaceSite->GetWindowContext(&m_pInPlaceFrame, &m_pInPlaceDoc, &rcPos, &rcClip, &frameInfo);
        if (!hWndParent) {
            InPlaceDeactivate();
            return E_FAIL;
        }
        m_rcPos = CRect(rcPos);
        if (!CreateControlWindow(hWndParent, m_rcPos)) {
            InPlaceDeactivate();
            return E_FAIL;
        }
    }

    if (bUIActivate && !m_bUIActive) {
        // Set before the container is called, so a callback that asks for UI activation again does
        // not repeat this block.
        m_bUIActive = TRUE;
        if (m_pInPlaceSite) m_pInPlaceSite->OnUIActivate();
        IOleInPlaceActiveObject* pActive = static_cast<IOleInPlaceActiveObject*>(this);
        if (m_pInPlaceFrame) {
            m_pInPlaceFrame->SetActiveObject(pActive, nullptr);
            // A null border space tells the frame that the control has no toolbars and the
            // container may keep its own.
            m_pInPlaceFrame->SetBorderSpace(nullptr);
        }
        if (m_pInPlaceDoc) {
            m_pInPlaceDoc->SetActiveObject(pActive, nullptr);
            m_pInPlaceDoc->SetBorderSpace(nullptr);
        }
        // Focus that is already on the control or one of its child windows stays put, so
        // activating does not pull the caret out of a child edit field.
        if (m_hWnd && ::GetFocus() != m_hWnd && !::IsChild(m_hWnd, ::GetFocus())) ::SetFocus(m_hWnd);
    }
    return S_OK;
}

HRESULT COleControl::OnProperties(LPMSG, HWND hWndParent, LPCRECT)
{
    // A container that shows property pages itself (IOleControlSite) goes first.
    if (m_pClientSite) {
        IOleControlSite* pCtlSite = nullptr;
        if (SUCCEEDED(m_pClientSite->QueryInterface(IID_IOleControlSite, reinterpret_cast<void**>(&pCtlSite))) &&
            pCtlSite) {
            const HRESULT hr = pCtlSite->ShowPropertyFrame();
            pCtlSite->Release();
            // Only S_OK means the container has shown the pages. Any other result falls through to
            // the control's own property frame.
            if (hr == S_OK) return S_OK;
        }
    }
    ULONG cPages = 0;
    const CLSID* const* ids = GetPropPageIDs(cPages);
    if (!ids || cPages == 0) return S_OK;
    std::vector<CLSID> pages;
    // The list ends at cPages or at the first null entry, whichever comes first. The IDs are
    // copied because the frame needs one contiguous CLSID array, not an array of pointers.
    for (ULONG i = 0; i < cPages && ids[i]; ++i) pages.push_back(*ids[i]);
    if (pages.empty()) return S_OK;

    // Stays null if no name can be found; the frame then gets an empty caption. When set, it is
    // task memory and is freed below.
    LPOLESTR caption = nullptr;
    GetUserType(USERCLASSTYPE_SHORT, &caption);
    IUnknown* pUnk = GetControllingUnknown();
    // The frame is owned by the window the caller gave, else by the parent of the control's
    // window, else by none.
    HWND hOwner = hWndParent ? hWndParent : (m_hWnd ? ::GetParent(m_hWnd) : nullptr);
    // The property frame runs its own message loop, during which the container may release the
    // control.
    CHoldRef hold(pUnk);
    const HRESULT hr = deferred::OleCreatePropertyFrame(hOwner, 0, 0, caption ? caption : L"", 1, &pUnk,
                                              ULONG(pages.size()), pages.data(), GetUserDefaultLCID(), 0, nullptr);
    if (caption) CoTaskMemFree(caption);
    return hr;
}

// ---------------------------------------------------------------------------
// Events

void COleControl::FireEventV(DISPID dispid, VARIANT* rgvarg, UINT cArgs)
{
    // Frozen events are dropped, not queued: nothing is fired later when the count returns to 0.
    if (!m_pEventPoint || m_nFreezeEvents > 0) return;
    // A handler may release the control, and this loop and the snapshot of sinks still have to
    // finish.
    CHoldRef hold(GetControllingUnknown());
    std::vector<IUnknown*> sinks = m_pEventPoint->GetSinks();
    for (IUnknown* pSink : sinks) {
        // Sinks were advised as the event interface or IDispatch; both are IDispatch.
        IDispatch* pDisp = static_cast<IDispatch*>(static_cast<void*>(pSink));
        DISPPARAMS params = {rgvarg, nullptr, cArgs, 0};
        // The result is ignored, so a sink that fails does not keep the event from the sinks after
        // it. The arguments remain the caller's and are passed unchanged to each sink.
        pDisp->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    }
    COleConnectionPoint::ReleaseSinks(sinks);
}

void COleControl::OnDispatchPropertyChanged(DISPID dispid)
{
    // Leaves early when nobody listens, which saves building the snapshot.
    if (!m_pPropNotifyPoint || m_pPropNotifyPoint->GetSinkCount() == 0) return;
    std::vector<IUnknown*> sinks = m_pPropNotifyPoint->GetSinks();
    // Advise stored the IPropertyNotifySink pointer itself under the type IUnknown, and this point
    // accepts no IDispatch sinks, so going through void* restores the very pointer that was
    // received.
    for (IUnknown* pSink : sinks) static_cast<IPropertyNotifySink*>(static_cast<void*>(pSink))->OnChanged(dispid);
    COleConnectionPoint::ReleaseSinks(sinks);
}

// ---------------------------------------------------------------------------
// IUnknown

IUnknown* COleControl::GetControllingUnknown()
{
    // Several bases derive from IUnknown, so the path through IDispatch is named explicitly.
    // QueryInterface takes the same path for IID_IUnknown; COM compares these pointers to tell
    // whether two interfaces belong to one object, so both must agree.
    return static_cast<IUnknown*>(static_cast<IDispatch*>(this));
}

// Hands out the matching base of this one object. The cast to the exact base comes before the
// store into void*, because each base has its own address and table of functions. The primary
// dispatch interface is answered with the IDispatch pointer.
STDMETHODIMP COleControl::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
        (m_piidPrimary && IsEqualIID(riid, *m_piidPrimary)))
        *ppv = static_cast<IDispatch*>(this);
    else if (IsEqualIID(riid, IID_IOleObject))
        *ppv = static_cast<IOleObject*>(this);
    else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceObject))
        *ppv = static_cast<IOleInPlaceObject*>(this);
    else if (IsEqualIID(riid, IID_IOleInPlaceActiveObject))
        *ppv = static_cast<IOleInPlaceActiveObject*>(this);
    else if (IsEqualIID(riid, IID_IOleControl))
        *ppv = static_cast<IOleControl*>(this);
    else if (IsEqualIID(riid, IID_IViewObject) || IsEqualIID(riid, IID_IViewObject2))
        *ppv = static_cast<IViewObject2*>(this);
    else if (IsEqualIID(riid, IID_IPersist) || IsEqualIID(riid, IID_IPersistStreamInit))
        *ppv = static_cast<IPersistStreamInit*>(this);
    else if (IsEqualIID(riid, IID_IPersistStream))
        // The same layout as IPersistStreamInit up to Save/GetSizeMax; callers never call InitNew.
        *ppv = static_cast<IPersistStreamInit*>(this);
    else if (IsEqualIID(riid, IID_IPersistPropertyBag))
        *ppv = static_cast<IPersistPropertyBag*>(this);
    else if (IsEqualIID(riid, IID_IPersistStorage))
        *ppv = static_cast<IPersistStorage*>(this);
    else if (IsEqualIID(riid, IID_IConnectionPointContainer))
        *ppv = static_cast<IConnectionPointContainer*>(this);
    else if (IsEqualIID(riid, IID_IProvideClassInfo) || IsEqualIID(riid, IID_IProvideClassInfo2))
        *ppv = static_cast<IProvideClassInfo2*>(this);
    else if (IsEqualIID(riid, IID_ISpecifyPropertyPages))
        *ppv = static_cast<ISpecifyPropertyPages*>(this);
    else if (IsEqualIID(riid, IID_IObjectSafety))
        *ppv = static_cast<IObjectSafety*>(this);
    // *ppv is still null when no branch matched, so unknown interfaces fail with a cleared result
    // and no added reference.
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) COleControl::AddRef() { return ULONG(InterlockedIncrement(&m_cRef)); }

STDMETHODIMP_(ULONG) COleControl::Release()
{
    const LONG n = InterlockedDecrement(&m_cRef);
    // The flag keeps the paired AddRef and Release calls made during teardown from starting a
    // second one.
    if (n == 0 && !m_bInFinalRelease) OnFinalRelease();
    // Returns the local n because the control may have been deleted by the call above.
    return ULONG(n);
}

// Teardown goes from the outside in: deactivate while the site pointers still work, destroy the
// window, drop the sinks, then release the site and the advise objects. Each of these may call
// foreign code, so the control has to stay whole until the last line.
void COleControl::OnFinalRelease()
{
    m_bInFinalRelease = TRUE;
    // Calls made while tearing down may add and release references; they no longer free us.
    m_cRef = 1;
    if (m_bInPlaceActive) InPlaceDeactivate();
    if (m_hWnd) DestroyWindow();
    if (m_pEventPoint) m_pEventPoint->UnadviseAll();
    if (m_pPropNotifyPoint) m_pPropNotifyPoint->UnadviseAll();
    ReleaseSite();
    SafeRelease(m_pOleAdviseHolder);
    SafeRelease(m_pViewAdviseSink);
    // If the deletion cannot be deferred, control falls through to the immediate delete. After
    // either way out, the caller must not touch the control again.
    if (CWnd::GetCurrentMessage() && DeferDelete(this)) return;
    delete this;
}

// Drops the frame, document and in-place pointers along with the client site, as they all came
// from that site. Calling it again is allowed, since cleared pointers are skipped.
void COleControl::ReleaseSite()
{
    SafeRelease(m_pInPlaceFrame);
    SafeRelease(m_pInPlaceDoc);
    SafeRelease(m_pInPlaceSite);
    SafeRelease(m_pClientSite);
}

// ---------------------------------------------------------------------------
// IDispatch

HRESULT COleControl::GetTypeInfoOfGuid(REFGUID guid, LCID lcid, ITypeInfo** ppTI)
{
    if (!ppTI) return E_POINTER;
    *ppTI = nullptr;
    ITypeLib* pLib = nullptr;
    HRESULT hr = GetTypeLib(lcid, &pLib);
    // A call that reports success but delivers no library is turned into an error, so pLib is not
    // used while null.
    if (FAILED(hr) || !pLib) return FAILED(hr) ? hr : TYPE_E_LIBNOTREGISTERED;
    hr = pLib->GetTypeInfoOfGuid(guid, ppTI);
    pLib->Release();
    return hr;
}

STDMETHODIMP COleControl::GetTypeInfoCount(UINT* pctinfo)
{
    if (!pctinfo) return E_POINTER;
    *pctinfo = 1;
    return S_OK;
}

STDMETHODIMP COleControl::GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo)
{
    if (!ppTInfo) return E_POINTER;
    *ppTInfo = nullptr;
    // One type description is offered, so index 0 is the only valid one. It describes the primary
    // interface set by InitializeIIDs.
    if (iTInfo != 0) return DISP_E_BADINDEX;
    if (!m_piidPrimary) return TYPE_E_ELEMENTNOTFOUND;
    return GetTypeInfoOfGuid(*m_piidPrimary, lcid, ppTInfo);
}

STDMETHODIMP COleControl::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId)
{
    // The riid parameter is reserved in IDispatch and has to be IID_NULL; the name lookup itself
    // is left to DispGetIDsOfNames.
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    return DispGetIDsOfNames(rgszNames, cNames, rgDispId);
}

STDMETHODIMP COleControl::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    // A called method may fire an event whose handler releases the control; the hold defers the
    // teardown until DispInvoke has returned.
    CHoldRef hold(GetControllingUnknown());
    return DispInvoke(dispIdMember, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
}

// ---------------------------------------------------------------------------
// IOleObject

STDMETHODIMP COleControl::SetClientSite(IOleClientSite* pClientSite)
{
    // Giving up the old site can make the container drop its references while this method is still
    // running.
    CHoldRef hold(GetControllingUnknown());
    // Deactivation needs the old site's pointers to notify it, so it comes before ReleaseSite.
    if (!pClientSite && m_bInPlaceActive) InPlaceDeactivate();
    // The new site gets its reference before the old one is released. If both are the same object,
    // releasing first could destroy it.
    if (pClientSite) pClientSite->AddRef();
    ReleaseSite();
    m_pClientSite = pClientSite;
    // Called after the member is set, so the handler can already read ambient properties from the
    // new site; it also runs when the site is cleared.
    OnSetClientSite();
    return S_OK;
}

STDMETHODIMP COleControl::GetClientSite(IOleClientSite** ppClientSite)
{
    if (!ppClientSite) return E_POINTER;
    *ppClientSite = m_pClientSite;
    if (m_pClientSite) m_pClientSite->AddRef();
    return S_OK;
}

STDMETHODIMP COleControl::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

STDMETHODIMP COleControl::Close(DWORD dwSaveOption)
{
    CHoldRef hold(GetControllingUnknown());
    // Saving comes before deactivation and the close notice, while the site is still informed and
    // the control is whole. OLECLOSE_NOSAVE skips it, and an unmodified control is not saved.
    if (m_bModified && m_pClientSite &&
        (dwSaveOption == OLECLOSE_SAVEIFDIRTY || dwSaveOption == OLECLOSE_PROMPTSAVE))
        m_pClientSite->SaveObject();
    if (m_bInPlaceActive) InPlaceDeactivate();
    if (m_pOleAdviseHolder) m_pOleAdviseHolder->SendOnClose();
    return S_OK;
}

STDMETHODIMP COleControl::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }

STDMETHODIMP COleControl::GetMoniker(DWORD, DWORD, IMoniker** ppmk)
{
    if (ppmk) *ppmk = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }

STDMETHODIMP COleControl::GetClipboardData(DWORD, IDataObject** ppDataObject)
{
    if (ppDataObject) *ppDataObject = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::DoVerb(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG, HWND hwndParent,
                                 LPCRECT lprcPosRect)
{
    // A site passed with the verb is adopted only if none has been set, so it does not replace the
    // one from SetClientSite.
    if (pActiveSite && !m_pClientSite) SetClientSite(pActiveSite);
    switch (iVerb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_UIACTIVATE:
        return OnActivateInPlace(TRUE, lpmsg);
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
        return OnActivateInPlace(FALSE, lpmsg);
    case OLEIVERB_HIDE:
        // UI activation ends before the window is hidden, so the container can take back its menus
        // and focus; the control stays in-place active.
        UIDeactivate();
        if (m_hWnd) ::ShowWindow(m_hWnd, SW_HIDE);
        return S_OK;
    case OLEIVERB_PROPERTIES:
        return OnProperties(lpmsg, hwndParent, lprcPosRect);
    case OLEIVERB_DISCARDUNDOSTATE:
        return S_OK;
    default:
        // Positive numbers are verbs an object defines itself, and an unknown one gets a success
        // code with a hint. Negative ones are predefined by OLE and are reported as not
        // implemented.
        return iVerb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
    }
}

STDMETHODIMP COleControl::EnumVerbs(IEnumOLEVERB** ppEnumOleVerb)
{
    if (ppEnumOleVerb) *ppEnumOleVerb = nullptr;
    // Sends the caller to the registry for the verbs of this class.
    return OLE_S_USEREG;
}

STDMETHODIMP COleControl::Update() { return S_OK; }
STDMETHODIMP COleControl::IsUpToDate() { return S_OK; }

STDMETHODIMP COleControl::GetUserClassID(CLSID* pClsid) { return GetClassID(pClsid); }

// Prefers the name from the string resource and otherwise asks the registry by class ID. The
// resource text is the same for every dwFormOfType; the form matters only in the registry lookup.
// The caller frees the string with CoTaskMemFree.
STDMETHODIMP COleControl::GetUserType(DWORD dwFormOfType, LPOLESTR* pszUserType)
{
    if (!pszUserType) return E_POINTER;
    *pszUserType = nullptr;
    char text[256] = {0};
    const UINT id = GetUserTypeNameID();
    // LoadStringA returns the number of characters, so an absent or empty resource gives 0 and
    // leads to the registry. Text longer than the buffer is cut to 255 bytes plus terminator.
    if (id != 0 && LoadStringA(AfxGetResourceHandle(), id, text, int(sizeof(text))) > 0) {
        *pszUserType = CoTaskString(text);
        return *pszUserType ? S_OK : E_OUTOFMEMORY;
    }
    CLSID clsid;
    if (FAILED(GetClassID(&clsid))) return OLE_S_USEREG;
    return OleRegGetUserType(clsid, dwFormOfType, pszUserType);
}

STDMETHODIMP COleControl::SetExtent(DWORD dwDrawAspect, SIZEL* psizel)
{
    if (dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!psizel) return E_POINTER;
    if (psizel->cx < 0 || psizel->cy < 0) return E_INVALIDARG;
    // Setting the size it already has does not mark the control as modified, so a container that
    // repeats its layout causes no needless save. The size is in HIMETRIC; the window is moved
    // separately by SetObjectRects.
    if (psizel->cx != m_sizeExtent.cx || psizel->cy != m_sizeExtent.cy) {
        m_sizeExtent = *psizel;
        m_bModified = TRUE;
    }
    return S_OK;
}

STDMETHODIMP COleControl::GetExtent(DWORD dwDrawAspect, SIZEL* psizel)
{
    if (!psizel) return E_POINTER;
    if (dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    *psizel = m_sizeExtent;
    return S_OK;
}

STDMETHODIMP COleControl::Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection)
{
    if (!pdwConnection) return E_POINTER;
    *pdwConnection = 0;
    // The holder is created with the first connection and afterwards does the bookkeeping of
    // cookies and sinks.
    if (!m_pOleAdviseHolder && FAILED(CreateOleAdviseHolder(&m_pOleAdviseHolder))) return E_OUTOFMEMORY;
    return m_pOleAdviseHolder->Advise(pAdvSink, pdwConnection);
}

STDMETHODIMP COleControl::Unadvise(DWORD dwConnection)
{
    // Without a holder no connection was ever made, so the cookie cannot be valid.
    if (!m_pOleAdviseHolder) return OLE_E_NOCONNECTION;
    return m_pOleAdviseHolder->Unadvise(dwConnection);
}

STDMETHODIMP COleControl::EnumAdvise(IEnumSTATDATA** ppenumAdvise)
{
    if (!ppenumAdvise) return E_POINTER;
    *ppenumAdvise = nullptr;
    // No holder means no connections; that is reported as success with a null enumerator.
    if (!m_pOleAdviseHolder) return S_OK;
    return m_pOleAdviseHolder->EnumAdvise(ppenumAdvise);
}

STDMETHODIMP COleControl::GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus)
{
    if (!pdwStatus) return E_POINTER;
    *pdwStatus = dwAspect == DVASPECT_CONTENT ? GetMiscStatus() : 0;
    return S_OK;
}

STDMETHODIMP COleControl::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }

// ---------------------------------------------------------------------------
// IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject

STDMETHODIMP COleControl::GetWindow(HWND* phwnd)
{
    if (!phwnd) return E_POINTER;
    *phwnd = m_hWnd;
    return m_hWnd ? S_OK : E_FAIL;
}

STDMETHODIMP COleControl::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

STDMETHODIMP COleControl::InPlaceDeactivate()
{
    // Makes repeated calls harmless to the caller: the second returns S_OK without notifying the
    // site again.
    if (!m_bInPlaceActive) return S_OK;
    CHoldRef hold(GetControllingUnknown());
    // UI deactivation comes first, since it still needs the frame, document and site pointers
    // released further down.
    UIDeactivate();
    // Cleared before the window is destroyed and the site is notified, so calls coming back during
    // either return at once.
    m_bInPlaceActive = FALSE;
    if (m_hWnd) DestroyWindow();
    // The site moves into a local and the member is cleared before the notice is sent. A callback
    // that activates the control again can then store a new site without this method releasing it.
    IOleInPlaceSite* pSite = m_pInPlaceSite;
    m_pInPlaceSite = nullptr;
    SafeRelease(m_pInPlaceFrame);
    SafeRelease(m_pInPlaceDoc);
    if (pSite) {
        pSite->OnInPlaceDeactivate();
        pSite->Release();
    }
    return S_OK;
}

STDMETHODIMP COleControl::UIDeactivate()
{
    if (!m_bUIActive) return S_OK;
    CHoldRef hold(GetControllingUnknown());
    // Cleared before the calls below, so a container that answers them with another UIDeactivate
    // gets S_OK and the steps do not nest.
    m_bUIActive = FALSE;
    // Document and frame give up their pointer to the control, undoing the SetActiveObject calls
    // made on activation; the site is told last.
    if (m_pInPlaceDoc) m_pInPlaceDoc->SetActiveObject(nullptr, nullptr);
    if (m_pInPlaceFrame) m_pInPlaceFrame->SetActiveObject(nullptr, nullptr);
    if (m_pInPlaceSite) m_pInPlaceSite->OnUIDeactivate(FALSE);
    return S_OK;
}

STDMETHODIMP COleControl::SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect)
{
    if (!lprcPosRect) return E_POINTER;
    // The position is remembered even without a window.
    m_rcPos = CRect(*lprcPosRect);
    if (!m_hWnd) return S_OK;
    ::MoveWindow(m_hWnd, m_rcPos.left, m_rcPos.top, m_rcPos.Width(), m_rcPos.Height(), TRUE);
    // The part outside the clip rectangle is cut off by a window region.
    RECT rcVisible;
    // A region is set only when the clip rectangle cuts part of the position away. With position
    // (10,20,110,70) and clip (0,0,60,200) the visible part is (10,20,60,70).
    if (lprcClipRect && IntersectRect(&rcVisible, lprcPosRect, lprcClipRect) &&
        !EqualRect(&rcVisible, lprcPosRect)) {
        // Window regions are measured from the window's own corner, so (10,20,60,70) shifts to
        // (0,0,50,50). The system owns the region after SetWindowRgn, so it must not be deleted
        // here.
        OffsetRect(&rcVisible, -m_rcPos.left, -m_rcPos.top);
        ::SetWindowRgn(m_hWnd, CreateRectRgnIndirect(&rcVisible), TRUE);
    } else {
        ::SetWindowRgn(m_hWnd, nullptr, TRUE);
    }
    return S_OK;
}

STDMETHODIMP COleControl::ReactivateAndUndo() { return E_NOTIMPL; }

STDMETHODIMP COleControl::TranslateAccelerator(LPMSG lpmsg)
{
    if (!lpmsg) return E_POINTER;
    CHoldRef hold(GetControllingUnknown());
    // S_FALSE tells the container that the key was not used and it may translate the message
    // itself.
    return PreTranslateMessage(lpmsg) ? S_OK : S_FALSE;
}

STDMETHODIMP COleControl::OnFrameWindowActivate(BOOL) { return S_OK; }
STDMETHODIMP COleControl::OnDocWindowActivate(BOOL) { return S_OK; }
STDMETHODIMP COleControl::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return S_OK; }
STDMETHODIMP COleControl::EnableModeless(BOOL) { return S_OK; }

// ---------------------------------------------------------------------------
// IOleControl

STDMETHODIMP COleControl::GetControlInfo(CONTROLINFO* pCI)
{
    if (!pCI) return E_POINTER;
    // The caller states the size of its structure in cb; a smaller one could not hold the fields
    // written below.
    if (pCI->cb < sizeof(CONTROLINFO)) return E_INVALIDARG;
    pCI->hAccel = nullptr;
    pCI->cAccel = 0;
    pCI->dwFlags = 0;
    return S_OK;
}

STDMETHODIMP COleControl::OnMnemonic(MSG*) { return S_OK; }

STDMETHODIMP COleControl::OnAmbientPropertyChange(DISPID dispID)
{
    OnAmbientPropertyChanged(dispID);
    return S_OK;
}

STDMETHODIMP COleControl::FreezeEvents(BOOL bFreeze)
{
    // Freezes nest: after two calls with TRUE, events resume only with the second FALSE. A surplus
    // FALSE is ignored, so the count does not go below 0 and weaken a later freeze.
    if (bFreeze) ++m_nFreezeEvents;
    else if (m_nFreezeEvents > 0) --m_nFreezeEvents;
    return S_OK;
}

// ---------------------------------------------------------------------------
// IViewObject2

STDMETHODIMP COleControl::Draw(DWORD dwDrawAspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdcDraw,
                               LPCRECTL lprcBounds, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR)
{
    if (dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!hdcDraw) return E_INVALIDARG;
    CRect rcBounds;
    // Without bounds the client area of the window is used; a control with neither cannot know
    // where to draw.
    if (lprcBounds) {
        rcBounds = CRect(int(lprcBounds->left), int(lprcBounds->top), int(lprcBounds->right), int(lprcBounds->bottom));
    } else if (m_hWnd) {
        GetClientRect(&rcBounds);
    } else {
        return E_INVALIDARG;
    }
    CDC dc;
    if (!dc.Attach(hdcDraw)) return E_FAIL;
    // The DC belongs to the caller, so its state is saved before drawing and put back afterwards.
    const int saved = dc.SaveDC();
    // Old metafile DCs, enhanced ones and devices of metafile technology are recognised
    // separately, as no single test covers all three.
    const bool metafile = GetDeviceCaps(hdcDraw, TECHNOLOGY) == DT_METAFILE ||
                          GetObjectType(hdcDraw) == OBJ_ENHMETADC || GetObjectType(hdcDraw) == OBJ_METADC;
    // Catching here makes sure that RestoreDC and Detach also run when drawing throws, and keeps
    // the exception out of the container.
    try {
        if (metafile) OnDrawMetafile(&dc, rcBounds);
        else OnDraw(&dc, rcBounds, rcBounds);
    } catch (...) {
    }
    dc.RestoreDC(saved);
    // Detach separates the wrapper from the handle before dc is destroyed, leaving the handle with
    // its owner.
    dc.Detach();
    return S_OK;
}

STDMETHODIMP COleControl::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** ppColorSet)
{
    if (ppColorSet) *ppColorSet = nullptr;
    return S_FALSE;
}

STDMETHODIMP COleControl::Freeze(DWORD, LONG, void*, DWORD*) { return E_NOTIMPL; }
STDMETHODIMP COleControl::Unfreeze(DWORD) { return E_NOTIMPL; }

STDMETHODIMP COleControl::SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink)
{
    // The new sink is referenced before the old one is released, so passing the same sink again
    // cannot destroy it in between. A null sink ends the connection; one sink is held at a time.
    if (pAdvSink) pAdvSink->AddRef();
    SafeRelease(m_pViewAdviseSink);
    m_pViewAdviseSink = pAdvSink;
    m_dwViewAdviseAspects = aspects;
    m_dwViewAdviseFlags = advf;
    return S_OK;
}

STDMETHODIMP COleControl::GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink)
{
    // Each output is optional. A returned sink carries a reference that the caller releases.
    if (pAspects) *pAspects = m_dwViewAdviseAspects;
    if (pAdvf) *pAdvf = m_dwViewAdviseFlags;
    if (ppAdvSink) {
        *ppAdvSink = m_pViewAdviseSink;
        if (m_pViewAdviseSink) m_pViewAdviseSink->AddRef();
    }
    return S_OK;
}

STDMETHODIMP COleControl::GetExtent(DWORD dwDrawAspect, LONG, DVTARGETDEVICE*, LPSIZEL lpsizel)
{
    // The view interface's form shares the size and the checks of the IOleObject form; index and
    // target device make no difference.
    return GetExtent(dwDrawAspect, lpsizel);
}

// ---------------------------------------------------------------------------
// IPersist*

STDMETHODIMP COleControl::GetClassID(CLSID* pClassID)
{
    if (!pClassID) return E_POINTER;
    *pClassID = GetObjectClassID();
    // A class ID supplied by the control itself wins. CLSID_NULL means it has none, and the
    // factory registered for the object's run-time class is asked instead.
    if (!IsEqualCLSID(*pClassID, CLSID_NULL)) return S_OK;
    if (COleObjectFactory* pFactory = COleObjectFactory::FindByRuntimeClass(GetRuntimeClass())) {
        *pClassID = pFactory->GetClassID();
        return S_OK;
    }
    return E_FAIL;
}

STDMETHODIMP COleControl::IsDirty() { return m_bModified ? S_OK : S_FALSE; }

STDMETHODIMP COleControl::Load(LPSTREAM pStm) { return LoadFromStream(pStm); }

STDMETHODIMP COleControl::Save(LPSTREAM pStm, BOOL fClearDirty) { return SaveToStream(pStm, fClearDirty); }

STDMETHODIMP COleControl::GetSizeMax(ULARGE_INTEGER* pCbSize)
{
    if (!pCbSize) return E_POINTER;
    // Runs a real save without a stream and measures the bytes collected, so the size follows
    // DoPropExchange without a separate calculation. Flush is not called, and the dirty flag stays
    // as it is.
    CStreamPropExchange px(nullptr, FALSE);
    try {
        DoPropExchange(&px);
    } catch (...) {
        return E_FAIL;
    }
    pCbSize->QuadPart = px.GetBytes().size();
    return S_OK;
}

STDMETHODIMP COleControl::InitNew()
{
    try {
        // A new control gets its defaults through the property exchange instead of reading them
        // from storage.
        OnResetState();
    } catch (...) {
        return E_FAIL;
    }
    // Comes after the reset, so whatever the exchange set does not leave a fresh control marked as
    // modified.
    m_bModified = FALSE;
    return S_OK;
}

STDMETHODIMP COleControl::Load(IPropertyBag* pPropBag, IErrorLog* pErrorLog)
{
    if (!pPropBag) return E_POINTER;
    // The same DoPropExchange serves property bags; only the exchange object differs. Values are
    // found by name here, and the error log is handed on to that object.
    CPropbagPropExchange px(pPropBag, pErrorLog, TRUE);
    try {
        DoPropExchange(&px);
    } catch (...) {
        return E_FAIL;
    }
    m_bModified = FALSE;
    InvalidateControl();
    return S_OK;
}

STDMETHODIMP COleControl::Save(IPropertyBag* pPropBag, BOOL fClearDirty, BOOL)
{
    if (!pPropBag) return E_POINTER;
    CPropbagPropExchange px(pPropBag, nullptr, FALSE);
    try {
        DoPropExchange(&px);
    } catch (...) {
        return E_FAIL;
    }
    // The dirty flag is cleared only past this check, so properties that could not be written
    // remain to be saved.
    if (!px.IsOk()) return E_FAIL;
    if (fClearDirty) m_bModified = FALSE;
    return S_OK;
}

STDMETHODIMP COleControl::InitNew(IStorage*) { return InitNew(); }

STDMETHODIMP COleControl::Load(IStorage* pStg)
{
    if (!pStg) return E_POINTER;
    IStream* pStm = nullptr;
    // The stream name must be the same as in Save below, or stored controls would no longer be
    // found. The storage itself is not kept after the call, which is why SaveCompleted and
    // HandsOffStorage have nothing to do.
    HRESULT hr = pStg->OpenStream(L"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStm);
    if (FAILED(hr) || !pStm) return FAILED(hr) ? hr : E_FAIL;
    hr = LoadFromStream(pStm);
    pStm->Release();
    return hr;
}

STDMETHODIMP COleControl::Save(IStorage* pStgSave, BOOL fSameAsLoad)
{
    if (!pStgSave) return E_POINTER;
    IStream* pStm = nullptr;
    // STGM_CREATE replaces an existing stream of that name, so no tail of a longer earlier save is
    // left behind.
    HRESULT hr = pStgSave->CreateStream(L"Contents", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pStm);
    if (FAILED(hr) || !pStm) return FAILED(hr) ? hr : E_FAIL;
    // Saving into the storage the control was loaded from clears the dirty flag; saving a copy
    // elsewhere does not, as the original is still out of date.
    hr = SaveToStream(pStm, fSameAsLoad);
    pStm->Release();
    return hr;
}

STDMETHODIMP COleControl::SaveCompleted(IStorage*) { return S_OK; }
STDMETHODIMP COleControl::HandsOffStorage() { return S_OK; }

// ---------------------------------------------------------------------------
// IConnectionPointContainer

STDMETHODIMP COleControl::EnumConnectionPoints(IEnumConnectionPoints** ppEnum)
{
    // The list borrows the raw pointers for the length of this call, and the enumerator adds its
    // own references.
    std::vector<IConnectionPoint*> points;
    if (m_pEventPoint) points.push_back(m_pEventPoint.get());
    if (m_pPropNotifyPoint) points.push_back(m_pPropNotifyPoint.get());
    return AfxCreateEnumConnectionPoints(points, ppEnum);
}

STDMETHODIMP COleControl::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP)
{
    if (!ppCP) return E_POINTER;
    *ppCP = nullptr;
    COleConnectionPoint* p = nullptr;
    // The event point is compared by the IID it was created with; it is absent for controls
    // without events. Property change notification is the second choice.
    if (m_pEventPoint && IsEqualIID(riid, m_pEventPoint->GetIID())) p = m_pEventPoint.get();
    else if (m_pPropNotifyPoint && IsEqualIID(riid, IID_IPropertyNotifySink)) p = m_pPropNotifyPoint.get();
    if (!p) return CONNECT_E_NOCONNECTION;
    // Goes through the point to the control's own count, so the caller's reference keeps the
    // control alive.
    p->AddRef();
    *ppCP = p;
    return S_OK;
}

// ---------------------------------------------------------------------------
// IProvideClassInfo2, ISpecifyPropertyPages

STDMETHODIMP COleControl::GetClassInfo(ITypeInfo** ppTI)
{
    if (!ppTI) return E_POINTER;
    *ppTI = nullptr;
    // The coclass description is looked up by class ID, so the type library must describe the
    // class under the same ID that GetClassID returns.
    CLSID clsid;
    const HRESULT hr = GetClassID(&clsid);
    if (FAILED(hr)) return hr;
    return GetTypeInfoOfGuid(clsid, GetUserDefaultLCID(), ppTI);
}

STDMETHODIMP COleControl::GetGUID(DWORD dwGuidKind, GUID* pGUID)
{
    if (!pGUID) return E_POINTER;
    *pGUID = GUID_NULL;
    // One kind of GUID is known, the default event interface, and it exists only after
    // InitializeIIDs was given one.
    if (dwGuidKind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
    if (!m_piidEvents) return E_UNEXPECTED;
    *pGUID = *m_piidEvents;
    return S_OK;
}

namespace {
const DWORD kSafetyOptions = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;

// The interfaces whose safety a container may ask about: automation and persistence.
bool IsSafetyInterface(REFIID riid, const IID* piidPrimary)
{
    // The primary interface differs from control to control, so it is passed in and may be null,
    // in which case it is skipped.
    return IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
           (piidPrimary && IsEqualIID(riid, *piidPrimary)) || IsEqualIID(riid, IID_IPersist) ||
           IsEqualIID(riid, IID_IPersistStreamInit) || IsEqualIID(riid, IID_IPersistStream) ||
           IsEqualIID(riid, IID_IPersistPropertyBag) || IsEqualIID(riid, IID_IPersistStorage);
}
}  // namespace

STDMETHODIMP COleControl::GetInterfaceSafetyOptions(REFIID riid, DWORD* pdwSupportedOptions, DWORD* pdwEnabledOptions)
{
    if (!pdwSupportedOptions || !pdwEnabledOptions) return E_POINTER;
    *pdwSupportedOptions = 0;
    *pdwEnabledOptions = 0;
    // Both outputs are set to 0 before this test, so a refused interface leaves defined values
    // behind. The enabled options are held once for the control, not for each interface.
    if (!IsSafetyInterface(riid, m_piidPrimary)) return E_NOINTERFACE;
    *pdwSupportedOptions = kSafetyOptions;
    *pdwEnabledOptions = m_dwSafety;
    return S_OK;
}

STDMETHODIMP COleControl::SetInterfaceSafetyOptions(REFIID riid, DWORD dwOptionSetMask, DWORD dwEnabledOptions)
{
    if (!IsSafetyInterface(riid, m_piidPrimary)) return E_NOINTERFACE;
    // A mask with any bit outside the supported options is refused as a whole, before anything
    // changes.
    if (dwOptionSetMask & ~kSafetyOptions) return E_FAIL;
    // Only bits named in the mask change. With m_dwSafety 1, mask 2 and enabled 2, the result is
    // (1 & ~2) | (2 & 2) = 3; with enabled 0 it would stay 1.
    m_dwSafety = (m_dwSafety & ~dwOptionSetMask) | (dwEnabledOptions & dwOptionSetMask);
    return S_OK;
}

STDMETHODIMP COleControl::GetPages(CAUUID* pPages)
{
    if (!pPages) return E_POINTER;
    pPages->cElems = 0;
    pPages->pElems = nullptr;
    ULONG count = 0;
    const CLSID* const* ids = GetPropPageIDs(count);
    // Counts the usable IDs first, stopping at a null entry, because the array must be allocated
    // in one piece. A count of 3 with a null in the third place gives n = 2.
    ULONG n = 0;
    while (ids && n < count && ids[n]) ++n;
    if (n == 0) return S_OK;
    pPages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID) * n));
    if (!pPages->pElems) return E_OUTOFMEMORY;
    for (ULONG i = 0; i < n; ++i) pPages->pElems[i] = *ids[i];
    // Set last, so a failed allocation leaves the structure describing an empty list. On success
    // the caller frees pElems with CoTaskMemFree.
    pPages->cElems = n;
    return S_OK;
}
