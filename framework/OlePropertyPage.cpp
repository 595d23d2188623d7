// COlePropertyPage: IPropertyPage2 over a child dialog, and the DDP_ property links.
#include "framework/OlePropertyPage.h"

#include <oleauto.h>

#include <cstring>

#include "framework/OleDispatch.h"
#include "framework/WinApp.h"

// Hosts a dialog as a COM property page and links its text fields to properties of the objects
// being edited. The frame supplies a site, the objects and a parent window; SetObjects keeps an
// IDispatch for each object that has one, and Activate creates the dialog. Loading reads a
// property from the first object, while Apply writes changed text to all of them through the DDP_
// links. In the data exchange, DDP_Text must run before DDX_Text for the same member, and
// DDP_PostProcessing after them all. Two flags steer the page: one marks unsaved edits, the other
// hides changes made by the page itself.
IMPLEMENT_DYNAMIC(COlePropertyPage, CDialog)

namespace {

// Returns a wide copy in COM task memory, which the receiver frees with CoTaskMemFree. The length
// -1 makes the count include the terminator, so "General" needs 8 characters or 16 bytes. Null is
// treated as empty text.
LPOLESTR CoTaskString(const char* psz)
{
    const int cch = MultiByteToWideChar(CP_ACP, 0, psz ? psz : "", -1, nullptr, 0);
    // At least one character is allocated, so the terminator below has room even when the
    // conversion fails.
    auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc(sizeof(OLECHAR) * size_t(cch > 0 ? cch : 1)));
    if (!p) return nullptr;
    p[0] = 0;
    if (cch > 0) MultiByteToWideChar(CP_ACP, 0, psz ? psz : "", -1, p, cch);
    return p;
}

DISPID DispIdOf(IDispatch* pDisp, LPCTSTR pszPropName)
{
    BSTR name = afxdisp::AnsiToBstr(pszPropName);
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[1] = {name};
    // The id is reset on failure because the object may have written to it.
    if (FAILED(pDisp->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) id = DISPID_UNKNOWN;
    SysFreeString(name);
    return id;
}

INT_PTR CALLBACK MeasureDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The pixel size of a dialog template, measured on a hidden instance of it.
SIZE TemplateSize(LPCDLGTEMPLATE pTemplate)
{
    SIZE size = {0, 0};
    HINSTANCE hInst = AfxGetResourceHandle();
    if (!pTemplate) return size;
    // A child-style template cannot be created without a parent, so an invisible popup serves as
    // one while measuring.
    HWND hHost = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (!hHost) return size;
    HWND hDlg = CreateDialogIndirectParamA(hInst, pTemplate, hHost, MeasureDlgProc, 0);
    if (hDlg) {
        // The window is measured because template sizes are in dialog units, which depend on the
        // font. Any failure leaves 0 by 0.
        RECT rc;
        GetWindowRect(hDlg, &rc);
        size.cx = rc.right - rc.left;
        size.cy = rc.bottom - rc.top;
        DestroyWindow(hDlg);
    }
    DestroyWindow(hHost);
    return size;
}

} // namespace

COlePropertyPage::COlePropertyPage(UINT idDlg, UINT idCaption)
    : CDialog(idDlg), m_idDlg(idDlg), m_idCaption(idCaption)
{
}

COlePropertyPage::~COlePropertyPage()
{
    ReleaseObjects();
    if (m_pPageSite) {
        m_pPageSite->Release();
        m_pPageSite = nullptr;
    }
}

void COlePropertyPage::SetModifiedFlag(BOOL bModified)
{
    const BOOL changed = m_bDirty != bModified;
    m_bDirty = bModified;
    // Only the step from clean to dirty is reported: ten typed characters cause one call. The flag
    // is set before the call, so a site that asks IsPageDirty in return gets the new state.
    if (changed && bModified && m_pPageSite)
        m_pPageSite->OnStatusChange(PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE);
}

IDispatch* const* COlePropertyPage::GetObjectArray(ULONG* pnObjects) const
{
    if (pnObjects) *pnObjects = ULONG(m_objects.size());
    // The pointers are borrowed. They are valid only until the next SetObjects, and a caller that
    // keeps one needs its own reference.
    return m_objects.empty() ? nullptr : m_objects.data();
}

BOOL COlePropertyPage::GetPropertyText(LPCTSTR pszPropName, CString& strValue) const
{
    // Only the first object is asked, even when several are selected. On each failure strValue
    // keeps its old content.
    if (m_objects.empty()) return FALSE;
    IDispatch* pDisp = m_objects.front();
    const DISPID id = DispIdOf(pDisp, pszPropName);
    if (id == DISPID_UNKNOWN) return FALSE;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = pDisp->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr);
    if (FAILED(hr)) return FALSE;
    VARIANT text;
    VariantInit(&text);
    hr = afxdisp::ChangeType(&text, &v, VT_BSTR);
    VariantClear(&v);
    if (FAILED(hr)) return FALSE;
    strValue = CString(afxdisp::BstrToAnsi(V_BSTR(&text)));
    VariantClear(&text);
    return TRUE;
}

BOOL COlePropertyPage::SetPropertyText(LPCTSTR pszPropName, const CString& strValue)
{
    BOOL ok = TRUE;
    // Tries every object even after a failure, and returns TRUE only if all took the value. With
    // no objects the result is also TRUE.
    for (IDispatch* pDisp : m_objects) {
        const DISPID id = DispIdOf(pDisp, pszPropName);
        if (id == DISPID_UNKNOWN) {
            ok = FALSE;
            continue;
        }
        VARIANT arg;
        VariantInit(&arg);
        V_VT(&arg) = VT_BSTR;
        V_BSTR(&arg) = afxdisp::AnsiToBstr(strValue);
        // A property put must pass its new value as an argument named DISPID_PROPERTYPUT; without
        // it IDispatch::Invoke does not accept the call as a put.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params = {&arg, &named, 1, 1};
        if (FAILED(pDisp->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                                 nullptr)))
            ok = FALSE;
        VariantClear(&arg);
    }
    return ok;
}

COlePropertyPage::DdpLink* COlePropertyPage::FindLink(int nIDC, LPCTSTR pszPropName)
{
    // The pair of control and property is the key. The returned pointer holds only until m_links
    // grows or is cleared.
    for (DdpLink& link : m_links)
        if (link.nIDC == nIDC && link.strPropName == pszPropName) return &link;
    return nullptr;
}

void COlePropertyPage::OnDdpText(CDataExchange* pDX, int nIDC, CString& member, LPCTSTR pszPropName)
{
    DdpLink* link = FindLink(nIDC, pszPropName);
    if (!link) {
        m_links.push_back({nIDC, CString(pszPropName), CString(), nullptr});
        link = &m_links.back();
    }
    if (!pDX->m_bSaveAndValidate) {
        CString value;
        // If the property cannot be read, the member keeps its value, and that value becomes the
        // one later edits are compared with.
        if (GetPropertyText(pszPropName, value)) member = value;
        link->strLoaded = member;
        link->pMember = nullptr;
    } else {
        // DDX_Text fills member next; DDP_PostProcessing compares it with what was shown.
        link->pMember = &member;
    }
}

// Second half of a save, run when the DDX_ calls have filled the members. If "10" was shown and
// the field now holds "12", the property is set; if it still holds "10", no object is touched.
// strLoaded moves on only after a full success, so a failed write still counts as a difference at
// the next save.
void COlePropertyPage::OnDdpPostProcessing(CDataExchange* pDX)
{
    if (!pDX->m_bSaveAndValidate) return;
    for (DdpLink& link : m_links) {
        if (!link.pMember) continue;
        if (*link.pMember != link.strLoaded && SetPropertyText(link.strPropName, *link.pMember))
            link.strLoaded = *link.pMember;
        // Dropped after each save, because the pointer refers to a member that was valid for this
        // exchange.
        link.pMember = nullptr;
    }
}

void COlePropertyPage::OnObjectsChanged() {}

void COlePropertyPage::ReleaseObjects()
{
    for (IDispatch* p : m_objects) p->Release();
    m_objects.clear();
    // The links hold text loaded from the old objects, which must not be compared with values of
    // the new ones.
    m_links.clear();
}

BOOL COlePropertyPage::OnInitDialog()
{
    // Filling the controls sends the same notifications as typing, so OnCommand is told to ignore
    // them meanwhile.
    m_bSettingData = TRUE;
    const BOOL result = CDialog::OnInitDialog();
    m_bSettingData = FALSE;
    m_bDirty = FALSE;
    return result;
}

BOOL COlePropertyPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // lParam is the control's window and is zero for menus and accelerators. The test matters
    // because BN_CLICKED is 0, the same high word a menu command has.
    if (!m_bSettingData && lParam) {
        switch (HIWORD(wParam)) {
        case EN_CHANGE:
        case BN_CLICKED:
        case CBN_SELCHANGE:   // also LBN_SELCHANGE
        case CBN_EDITCHANGE:
            SetModifiedFlag(TRUE);
            break;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------------------
IUnknown* COlePropertyPage::GetControllingUnknown() { return static_cast<IPropertyPage2*>(this); }

STDMETHODIMP COlePropertyPage::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    // IPropertyPage2 derives from IPropertyPage, so one pointer serves all three ids and the page
    // keeps a single COM identity.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPropertyPage) ||
        IsEqualIID(riid, IID_IPropertyPage2)) {
        *ppv = static_cast<IPropertyPage2*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) COlePropertyPage::AddRef() { return ULONG(InterlockedIncrement(&m_cRef)); }

STDMETHODIMP_(ULONG) COlePropertyPage::Release()
{
    const LONG n = InterlockedDecrement(&m_cRef);
    if (n == 0) {
        // Destroying the window can lead to further AddRef and Release pairs. Starting from 1,
        // they cannot reach zero and delete the page a second time. The result comes from the
        // local n, as the members are gone by then.
        m_cRef = 1;
        if (m_hWnd) DestroyWindow();
        delete this;
    }
    return ULONG(n);
}

STDMETHODIMP COlePropertyPage::SetPageSite(IPropertyPageSite* pPageSite)
{
    // A site must be cleared with null before another is set. Passing null releases the current
    // one.
    if (pPageSite && m_pPageSite) return E_UNEXPECTED;
    if (pPageSite) pPageSite->AddRef();
    if (m_pPageSite) m_pPageSite->Release();
    m_pPageSite = pPageSite;
    return S_OK;
}

STDMETHODIMP COlePropertyPage::Activate(HWND hWndParent, LPCRECT pRect, BOOL)
{
    // A page that is already active is left alone, including its parent and position.
    if (m_hWnd) return S_OK;
    LPCDLGTEMPLATE pTemplate = LoadTemplate();
    if (!pTemplate) return E_FAIL;
    m_bSettingData = TRUE;
    const BOOL created = CreateFromTemplate(pTemplate, hWndParent);
    m_bSettingData = FALSE;
    if (!created || !m_hWnd) return E_FAIL;
    // A page is a borderless child of the frame, whatever its template says.
    ModifyStyle(WS_POPUP | WS_CAPTION | WS_BORDER | WS_THICKFRAME, WS_CHILD);
    // WS_EX_CONTROLPARENT lets the Tab key move from the frame into the page's controls.
    ModifyStyleEx(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE, WS_EX_CONTROLPARENT);
    // WS_CHILD is set above because SetParent does not change that style itself.
    if (::GetParent(m_hWnd) != hWndParent) ::SetParent(m_hWnd, hWndParent);
    if (pRect) Move(pRect);
    m_bDirty = FALSE;
    return S_OK;
}

STDMETHODIMP COlePropertyPage::Deactivate()
{
    // Only the window goes; the site and the objects stay, so Activate can create the page again.
    if (m_hWnd) DestroyWindow();
    return S_OK;
}

STDMETHODIMP COlePropertyPage::GetPageInfo(PROPPAGEINFO* pPageInfo)
{
    if (!pPageInfo) return E_POINTER;
    char caption[256] = {0};
    // The buffer is zeroed beforehand, so a missing string gives an empty title and not an error.
    LoadStringA(AfxGetResourceHandle(), m_idCaption, caption, int(sizeof(caption)));
    pPageInfo->pszTitle = CoTaskString(caption);
    if (m_hWnd) {
        RECT rc;
        ::GetWindowRect(m_hWnd, &rc);
        pPageInfo->size.cx = rc.right - rc.left;
        pPageInfo->size.cy = rc.bottom - rc.top;
    } else {
        // A frame can ask for the size before the page has a window, so the template is measured
        // instead.
        pPageInfo->size = TemplateSize(LoadTemplate());
    }
    pPageInfo->pszDocString = nullptr;
    pPageInfo->pszHelpFile = nullptr;
    pPageInfo->dwHelpContext = 0;
    return pPageInfo->pszTitle ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP COlePropertyPage::SetObjects(ULONG cObjects, IUnknown** ppUnk)
{
    if (cObjects && !ppUnk) return E_POINTER;
    ReleaseObjects();
    for (ULONG i = 0; i < cObjects; ++i) {
        IDispatch* pDisp = nullptr;
        // The reference from QueryInterface is the one m_objects owns and ReleaseObjects gives
        // back. Null entries and objects without IDispatch are left out, so the list can be
        // shorter than cObjects.
        if (ppUnk[i] && SUCCEEDED(ppUnk[i]->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pDisp))) && pDisp)
            m_objects.push_back(pDisp);
    }
    OnObjectsChanged();
    // An open page is refreshed from the new objects at once, with notifications ignored so that
    // it ends up clean.
    if (m_hWnd) {
        m_bSettingData = TRUE;
        UpdateData(FALSE);
        m_bSettingData = FALSE;
        m_bDirty = FALSE;
    }
    return S_OK;
}

STDMETHODIMP COlePropertyPage::Show(UINT nCmdShow)
{
    if (!m_hWnd) return E_UNEXPECTED;
    ::ShowWindow(m_hWnd, int(nCmdShow));
    return S_OK;
}

STDMETHODIMP COlePropertyPage::Move(LPCRECT pRect)
{
    if (!pRect) return E_POINTER;
    if (!m_hWnd) return E_UNEXPECTED;
    ::MoveWindow(m_hWnd, pRect->left, pRect->top, pRect->right - pRect->left, pRect->bottom - pRect->top, TRUE);
    return S_OK;
}

STDMETHODIMP COlePropertyPage::IsPageDirty() { return m_bDirty ? S_OK : S_FALSE; }

STDMETHODIMP COlePropertyPage::Apply()
{
    if (!m_hWnd || !m_bDirty) return S_OK;
    // UpdateData(TRUE) runs the data exchange, in which the DDP_ functions write the properties.
    // If it fails, the page stays dirty and can be applied again.
    if (!UpdateData(TRUE)) return E_FAIL;
    m_bDirty = FALSE;
    return S_OK;
}

STDMETHODIMP COlePropertyPage::Help(LPCOLESTR) { return E_NOTIMPL; }

STDMETHODIMP COlePropertyPage::TranslateAccelerator(MSG* pMsg)
{
    if (!pMsg) return E_POINTER;
    if (!m_hWnd) return S_FALSE;
    // S_OK tells the frame that the dialog used the message; S_FALSE leaves it to the frame.
    return ::IsDialogMessage(m_hWnd, pMsg) ? S_OK : S_FALSE;
}

STDMETHODIMP COlePropertyPage::EditProperty(DISPID) { return E_NOTIMPL; }

// ---------------------------------------------------------------------------
void DDP_Text(CDataExchange* pDX, int nIDC, CString& member, LPCTSTR pszPropName)
{
    if (!pDX) return;
    // In a dialog that is not a property page the call does nothing, so the member then follows
    // DDX_Text alone.
    if (auto* pPage = dynamic_cast<COlePropertyPage*>(pDX->m_pDlgWnd))
        pPage->OnDdpText(pDX, nIDC, member, pszPropName);
}

void DDP_PostProcessing(CDataExchange* pDX)
{
    if (!pDX) return;
    if (auto* pPage = dynamic_cast<COlePropertyPage*>(pDX->m_pDlgWnd)) pPage->OnDdpPostProcessing(pDX);
}
