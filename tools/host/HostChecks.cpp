/*
 * Runs a series of checks on a registered control the way a container would use it, and prints one
 * line for each. RunHostChecks creates a host, hands it to the check functions in turn and then
 * tests a very low control in a host of its own. Results go through Report into two global
 * counters, from which the exit code is made. The property bag and event sink classes play the
 * container's side, and they live on the stack of the check that uses them. The checks share one
 * control, so those that change a property put it back or run last.
 */
#include "HostChecks.h"
#include "AxHost.h"

#include <ocidl.h>
#include <olectl.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "quillon_idl.h"

namespace {

int g_passed = 0;
int g_failed = 0;

// The detail is printed for a failure only. The flush after each line keeps the results so far
// visible if a later check brings the process down.
void Report(const char* name, bool ok, const std::string& detail = std::string())
{
    if (ok)
        ++g_passed;
    else
        ++g_failed;
    bool showDetail = !ok && !detail.empty();
    std::printf("%s - %s%s%s\n", ok ? "ok" : "FAIL", name, showDetail ? ": " : "", showDetail ? detail.c_str() : "");
    std::fflush(stdout);
}

// Eight hexadecimal digits, the form in which COM errors are usually listed.
std::string Hr(HRESULT hr)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%08lx", static_cast<unsigned long>(hr));
    return buf;
}

// A small owner for interface pointers. operator& gives the bare slot to a call that fills it and
// does not release an earlier pointer, so use an instance for one such call. It has no copy
// handling; keep it as a local and pass p on.
template <class T> struct ComPtr
{
    T* p = nullptr;
    ~ComPtr() { if (p) p->Release(); }
    T** operator&() { return &p; }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// A property bag holding VARIANTs by name, as a container's persistence would.
class MemoryPropertyBag : public IPropertyBag
{
public:
    // The bag owns these values: Write stores copies and the destructor clears them.
    std::map<std::wstring, VARIANT> values;
    ~MemoryPropertyBag()
    {
        for (auto& kv : values)
            VariantClear(&kv.second);
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IPropertyBag)
        {
            *ppv = static_cast<IPropertyBag*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts, as the bag is a local variable and must not delete itself.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // The caller states the type it wants in pVar->vt. VT_EMPTY returns the value as stored;
    // another type has it converted, so a stored boolean can be read as a string.
    HRESULT STDMETHODCALLTYPE Read(LPCOLESTR name, VARIANT* pVar, IErrorLog*) override
    {
        auto it = values.find(name);
        if (it == values.end())
            return E_INVALIDARG;
        // Kept aside first, since VariantInit resets the type to VT_EMPTY.
        VARTYPE wanted = pVar->vt;
        VariantInit(pVar);
        if (wanted == VT_EMPTY)
            return VariantCopy(pVar, &it->second);
        return VariantChangeType(pVar, &it->second, 0, wanted);
    }
    // The copy is made before the map is touched, so a failed copy leaves the earlier value in
    // place. An earlier value of the same name is cleared first, because the assignment would
    // otherwise drop its string without freeing it.
    HRESULT STDMETHODCALLTYPE Write(LPCOLESTR name, VARIANT* pVar) override
    {
        VARIANT copy;
        VariantInit(&copy);
        HRESULT hr = VariantCopy(&copy, pVar);
        if (FAILED(hr))
            return hr;
        auto it = values.find(name);
        if (it != values.end())
            VariantClear(&it->second);
        values[name] = copy;
        return S_OK;
    }
};

// An event sink for the control's event interface that counts the calls it receives.
class EventSink : public IDispatch
{
public:
    // Equals the length of dispids and of args, as each event adds one entry to both.
    int calls = 0;
    std::vector<DISPID> dispids;
    std::vector<std::vector<long>> args; // each event's arguments in call order, as integers
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID__DQuillonEvents)
        {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Counts for real, unlike the property bag, because CheckEventConnection reads the count to
    // see whether the control holds and drops its reference. Reaching zero deletes nothing; the
    // sink is a local variable.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override
    {
        ++calls;
        dispids.push_back(dispid);
        std::vector<long> values;
        // COM passes arguments last to first, so the loop runs backwards to restore the order of
        // the call. A click at (10, 20) arrives with 20 in rgvarg[0] and is stored with 20 at the
        // end. Missing params give an empty list.
        for (UINT i = params ? params->cArgs : 0; i-- > 0;)
        {
            VARIANT v;
            VariantInit(&v);
            // An argument that cannot become an integer is recorded as -99999, which keeps the
            // later ones in their places.
            values.push_back(SUCCEEDED(VariantChangeType(&v, &params->rgvarg[i], 0, VT_I4)) ? v.lVal : -99999);
        }
        args.push_back(values);
        return S_OK;
    }
    ULONG refs() const { return m_refs; }

private:
    // Starts at 1 for the check that owns the sink, so a return to 1 means that the control has
    // let go.
    ULONG m_refs = 1;
};

// Saves the control into a memory stream and copies the content out. On failure the vector is
// empty and *pHr holds the reason, so callers look at both.
std::vector<BYTE> SaveToBytes(IUnknown* pControl, HRESULT* pHr)
{
    std::vector<BYTE> bytes;
    ComPtr<IPersistStreamInit> persist;
    *pHr = pControl->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist));
    if (FAILED(*pHr))
        return bytes;
    ComPtr<IStream> stream;
    *pHr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (FAILED(*pHr))
        return bytes;
    *pHr = persist->Save(stream.p, TRUE);
    if (FAILED(*pHr))
        return bytes;
    // The memory belongs to the stream and is freed with it, so the bytes are copied while the
    // stream is still held.
    HGLOBAL hGlobal = nullptr;
    GetHGlobalFromStream(stream.p, &hGlobal);
    STATSTG stat = {};
    // The length comes from the stream, because the memory block behind it can be larger than what
    // was written.
    stream->Stat(&stat, STATFLAG_NONAME);
    const BYTE* data = static_cast<const BYTE*>(GlobalLock(hGlobal));
    bytes.assign(data, data + stat.cbSize.LowPart);
    GlobalUnlock(hGlobal);
    return bytes;
}

// Creates a control without any window or host, which is enough for the persistence checks. The
// caller receives the reference.
HRESULT CreateControl(const char* progId, IUnknown** ppUnk)
{
    // A length of -1 makes the count include the closing zero, so the string has room for it in
    // the second call.
    int n = MultiByteToWideChar(CP_ACP, 0, progId, -1, nullptr, 0);
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, progId, -1, &wide[0], n);
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(wide.c_str(), &clsid);
    if (FAILED(hr))
        return hr;
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(ppUnk));
}

// Reads from the window's own device context, so a child lying over the middle shows its colour
// here unless the window clips its children.
COLORREF CenterPixelOfWindow(HWND hWnd)
{
    RECT rc;
    GetClientRect(hWnd, &rc);
    HDC hdc = GetDC(hWnd);
    COLORREF c = GetPixel(hdc, rc.right / 2, rc.bottom / 2);
    ReleaseDC(hWnd, hdc);
    return c;
}

// Checks the window's place in the hierarchy, its size and its colours. Without a control window,
// each check is still reported and fails, so the list of results keeps its length.
void CheckWindow(AxHost& host)
{
    ComPtr<IOleWindow> window;
    HRESULT hr = host.Control()->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window));
    HWND hCtrl = nullptr;
    if (SUCCEEDED(hr))
        hr = window->GetWindow(&hCtrl);
    Report("the control has a window", SUCCEEDED(hr) && hCtrl, Hr(hr));
    Report("the control's window is a child of the container's", hCtrl && IsChild(host.HostWindow(), hCtrl));

    RECT rcHost, rcCtrl;
    GetClientRect(host.HostWindow(), &rcHost);
    if (hCtrl)
        GetClientRect(hCtrl, &rcCtrl);
    Report("the control fills the host window",
           hCtrl && rcCtrl.right == rcHost.right && rcCtrl.bottom == rcHost.bottom);

    // The view between the bars paints white while no drawing is open; the control's own gray shows in the
    // one-pixel strips beside it.
    if (hCtrl)
    {
        // Forces the whole tree of windows to repaint before pixels are read; the short pump lets
        // posted work finish as well.
        RedrawWindow(hCtrl, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        AxHost::Pump(200);
    }
    // CLR_INVALID equals neither expected colour, so a missing window fails the paint check
    // without a special case.
    COLORREF center = hCtrl ? CenterPixelOfWindow(hCtrl) : CLR_INVALID;
    COLORREF strip = CLR_INVALID;
    if (hCtrl)
    {
        HDC hdc = GetDC(hCtrl);
        // The leftmost column at half height lies in the one-pixel strip, where the view does not
        // reach.
        strip = GetPixel(hdc, 0, rcCtrl.bottom / 2);
        ReleaseDC(hCtrl, hdc);
    }
    char detail[64];
    std::snprintf(detail, sizeof detail, "view 0x%06lx, strip 0x%06lx", static_cast<unsigned long>(center),
                  static_cast<unsigned long>(strip));
    Report("the control and its view paint", center == RGB(255, 255, 255) && strip == RGB(128, 128, 128), detail);

    // The child windows are found by class name, so these strings have to match the classes the
    // control registers.
    HWND hView = hCtrl ? FindWindowExA(hCtrl, nullptr, "CKVDwgCtrl", nullptr) : nullptr;
    Report("the view window is a child of the control", hView != nullptr);
    HWND hBar = hCtrl ? FindWindowExA(hCtrl, nullptr, "CCustomTabCtrl", nullptr) : nullptr;
    RECT rcBar = {};
    if (hBar)
        GetClientRect(hBar, &rcBar);
    Report("the layout bar is 18 pixels high", hBar && rcBar.bottom == 18);
}

// Gives a child's rectangle in the parent's client coordinates. A child that is missing or hidden
// yields -1 on all sides, which lets callers test for "hidden" by top == -1.
RECT ChildRect(HWND hParent, const char* className)
{
    RECT rc = {-1, -1, -1, -1};
    HWND hChild = FindWindowExA(hParent, nullptr, className, nullptr);
    if (hChild && IsWindowVisible(hChild))
    {
        GetWindowRect(hChild, &rc);
        // The rectangle is treated as two points, top left and bottom right, and both are moved
        // from screen to parent coordinates.
        MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&rc), 2);
    }
    return rc;
}

// Returns null when the control does not answer or has no window yet.
HWND ControlWindow(AxHost& host)
{
    ComPtr<IOleWindow> window;
    HWND hCtrl = nullptr;
    if (SUCCEEDED(host.Control()->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window))))
        window->GetWindow(&hCtrl);
    return hCtrl;
}

// Sets the property by name as a script would, then pumps for 100 ms so that the layout has
// settled when the caller measures. The result of the put is not passed on; the measurements that
// follow show whether it worked.
void PutBool(AxHost& host, const wchar_t* name, bool value)
{
    VARIANT v;
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    PutProperty(host.Control(), name, v);
    AxHost::Pump(100);
}

// The view sits between the toolbar and the layout bar with a one-pixel gap left and right; hiding a bar gives
// its room to the view.
void CheckRelayout(AxHost& host)
{
    // The rectangles of both bars are taken once here and used as the reference for the final
    // check.
    HWND hCtrl = ControlWindow(host);
    RECT rcCtrl = {};
    GetClientRect(hCtrl, &rcCtrl);
    RECT view = ChildRect(hCtrl, "CKVDwgCtrl");
    RECT bar = ChildRect(hCtrl, "CCustomTabCtrl");
    RECT tools = ChildRect(hCtrl, TOOLBARCLASSNAMEA);
    // A hidden or missing toolbar would have -1 for its top and fail here.
    Report("the toolbar is on top", tools.top == 0 && tools.bottom > 0 && tools.right == rcCtrl.right);
    Report("the view lies between the bars with a pixel to each side",
           view.left == 1 && view.right == rcCtrl.right - 1 && view.top == tools.bottom && view.bottom == bar.top);
    Report("the layout bar is at the bottom", bar.bottom == rcCtrl.bottom && bar.top == rcCtrl.bottom - 18);

    // Names are matched at run time, so the property has to be spelled as the control's interface
    // spells it.
    PutBool(host, L"ShowToobar", false);
    view = ChildRect(hCtrl, "CKVDwgCtrl");
    // The view must start at 0, and the toolbar must be hidden, not just covered.
    Report("hiding the toolbar moves the view to the top",
           view.top == 0 && ChildRect(hCtrl, TOOLBARCLASSNAMEA).top == -1);
    PutBool(host, L"ShowLayoutBar", false);
    view = ChildRect(hCtrl, "CKVDwgCtrl");
    Report("hiding the layout bar lets the view reach the bottom",
           view.bottom == rcCtrl.bottom && view.left == 1 && view.right == rcCtrl.right - 1);
    // Both bars come back because the checks that follow use the same control. The view is then
    // compared with the bar positions measured at the start.
    PutBool(host, L"ShowToobar", true);
    PutBool(host, L"ShowLayoutBar", true);
    view = ChildRect(hCtrl, "CKVDwgCtrl");
    Report("showing both bars again restores the layout", view.top == tools.bottom && view.bottom == bar.top);
}

// The bar is normally 18 pixels high; in a control of 10 pixels it must shrink to 10 and not reach
// outside. The height is fixed when the host is created, so this check needs its own.
void CheckLowControl(const char* progId)
{
    AxHost host;
    std::string error = host.Create(progId, 300, 10, true);
    if (!error.empty())
    {
        // Reported under the same name as the real check, so a failed creation shows up as a
        // failure of it.
        Report("a control 10 pixels high has a layout bar 10 pixels high", false, error);
        return;
    }
    AxHost::Pump(200);
    HWND hBar = FindWindowExA(ControlWindow(host), nullptr, "CCustomTabCtrl", nullptr);
    RECT rc = {};
    if (hBar)
        GetClientRect(hBar, &rc);
    Report("a control 10 pixels high has a layout bar 10 pixels high", hBar && rc.bottom == 10);
}

// Draws the control into a bitmap without using its window, as a container does for printing or a
// preview.
void CheckViewObject(AxHost& host)
{
    ComPtr<IViewObject> view;
    HRESULT hr = host.Control()->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view));
    if (FAILED(hr))
    {
        Report("IViewObject::Draw paints into a device context", false, Hr(hr));
        return;
    }
    HDC hdcScreen = GetDC(nullptr);
    HDC hdc = CreateCompatibleDC(hdcScreen);
    // Made from the screen's context, because a new memory context holds a monochrome bitmap and
    // one made from it would have no colours.
    HBITMAP hbm = CreateCompatibleBitmap(hdcScreen, 64, 64);
    ReleaseDC(nullptr, hdcScreen);
    HGDIOBJ old = SelectObject(hdc, hbm);
    RECT rc = {0, 0, 64, 64};
    // Black to begin with, so a gray pixel in the middle afterwards must come from Draw.
    FillRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECTL bounds = {0, 0, 64, 64};
    hr = view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, hdc, &bounds, nullptr, nullptr, 0);
    COLORREF c = GetPixel(hdc, 32, 32);
    // The old bitmap goes back in first, as the new one cannot be deleted while it is selected.
    SelectObject(hdc, old);
    DeleteObject(hbm);
    DeleteDC(hdc);
    Report("IViewObject::Draw paints into a device context", SUCCEEDED(hr) && c == RGB(128, 128, 128), Hr(hr));
}

// Tests two ways of saving: a binary stream, which must come out the same after a load, and a
// property bag, where the values travel by name. Each uses a control of its own, so the hosted one
// is saved but not changed.
void CheckPersistence(AxHost& host, const char* progId)
{
    HRESULT hr;
    std::vector<BYTE> first = SaveToBytes(host.Control(), &hr);
    Report("IPersistStreamInit::Save writes the properties", SUCCEEDED(hr) && !first.empty(), Hr(hr));

    ComPtr<IUnknown> second;
    hr = CreateControl(progId, &second);
    Report("a second control is created through its ProgID", SUCCEEDED(hr), Hr(hr));
    if (FAILED(hr))
        return;
    ComPtr<IPersistStreamInit> persist;
    hr = second->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist));
    ComPtr<IStream> stream;
    if (SUCCEEDED(hr))
        hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (SUCCEEDED(hr))
    {
        ULONG written = 0;
        stream->Write(first.data(), static_cast<ULONG>(first.size()), &written);
        LARGE_INTEGER zero = {};
        // Writing leaves the position at the end, and Load would find nothing to read from there.
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        hr = persist->Load(stream.p);
    }
    Report("IPersistStreamInit::Load reads a saved stream", SUCCEEDED(hr), Hr(hr));
    std::vector<BYTE> again = SaveToBytes(second.p, &hr);
    // Compares byte by byte, so a property lost or altered by Load shows even if both saves
    // succeed.
    Report("a stream saved, loaded and saved again is unchanged", SUCCEEDED(hr) && again == first);

    // Property bags: the persisted properties travel by name.
    ComPtr<IUnknown> third;
    hr = CreateControl(progId, &third);
    ComPtr<IPersistPropertyBag> bagPersist;
    if (SUCCEEDED(hr))
        hr = third->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&bagPersist));
    MemoryPropertyBag in, out;
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(L"C:\\drawings\\plan.dwg");
    in.Write(L"DrawingFile", &v);
    // Write stored its own copy, so the string here can be freed and v used again for the boolean.
    VariantClear(&v);
    v.vt = VT_BOOL;
    // False is the useful value here, since CheckRelayout finds the toolbar shown at first; a bag
    // that was ignored would give true.
    v.boolVal = VARIANT_FALSE;
    in.Write(L"ShowToobar", &v);
    if (SUCCEEDED(hr))
        hr = bagPersist->InitNew();
    if (SUCCEEDED(hr))
        hr = bagPersist->Load(&in, nullptr);
    // The first TRUE clears the changed mark; the second asks for all properties, including those
    // at their defaults.
    if (SUCCEEDED(hr))
        hr = bagPersist->Save(&out, TRUE, TRUE);
    bool same = false;
    auto file = out.values.find(L"DrawingFile");
    auto bar = out.values.find(L"ShowToobar");
    if (file != out.values.end() && bar != out.values.end())
    {
        VARIANT s, b;
        VariantInit(&s);
        VariantInit(&b);
        // Both values are converted before comparing, so the check does not depend on the type in
        // which the control writes them.
        if (SUCCEEDED(VariantChangeType(&s, &file->second, 0, VT_BSTR)) &&
            SUCCEEDED(VariantChangeType(&b, &bar->second, 0, VT_BOOL)))
            same = std::wstring(s.bstrVal ? s.bstrVal : L"") == L"C:\\drawings\\plan.dwg" && b.boolVal == VARIANT_FALSE;
        VariantClear(&s);
        VariantClear(&b);
    }
    Report("a property bag round trip keeps DrawingFile and ShowToobar", SUCCEEDED(hr) && same, Hr(hr));
}

// Follows one connection through its life. The sink's reference count shows what the control does:
// above 1 while advised and back at 1 after the unadvise.
void CheckEventConnection(AxHost& host)
{
    ComPtr<IConnectionPointContainer> container;
    HRESULT hr =
        host.Control()->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
    ComPtr<IConnectionPoint> point;
    if (SUCCEEDED(hr))
        hr = container->FindConnectionPoint(DIID__DQuillonEvents, &point);
    Report("the control offers a connection point for its events", SUCCEEDED(hr), Hr(hr));
    if (FAILED(hr))
        return;
    EventSink sink;
    DWORD cookie = 0;
    hr = point->Advise(&sink, &cookie);
    Report("a sink is advised", SUCCEEDED(hr) && cookie != 0 && sink.refs() > 1, Hr(hr));
    hr = point->Unadvise(cookie);
    Report("the sink is unadvised and released", SUCCEEDED(hr) && sink.refs() == 1, Hr(hr));
    // The cookie is used up by now, so the control must answer that there is no such connection.
    hr = point->Unadvise(cookie);
    Report("a second unadvise of the same cookie fails", hr == CONNECT_E_NOCONNECTION, Hr(hr));
}

// A file that is missing and one that is empty both give an empty vector; the caller treats that
// as a failure to open.
std::vector<BYTE> ReadWholeFile(const char* path)
{
    std::vector<BYTE> bytes;
    if (FILE* f = std::fopen(path, "rb"))
    {
        BYTE buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    }
    return bytes;
}

// Opens a drawing's bytes through InputArray2, as a script holding the file in memory does.
HRESULT OpenFromMemory(IUnknown* pControl, const std::vector<BYTE>& bytes, short* pResult)
{
    // The method is called through IDispatch by name, with the bytes in a safe array and their
    // count beside them. *pResult is written only when the name is found, so callers set it to a
    // failing value first.
    IDispatch* pDisp = nullptr;
    HRESULT hr = pControl->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pDisp));
    if (FAILED(hr))
        return hr;
    LPOLESTR name = const_cast<LPOLESTR>(L"InputArray2");
    DISPID id;
    hr = pDisp->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    if (SUCCEEDED(hr))
    {
        // Arguments are stored last to first: args[1] is the first parameter, the bytes, and
        // args[0] the second, their count.
        VARIANT args[2];
        args[1].vt = VT_ARRAY | VT_UI1;
        args[1].parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
        void* pData = nullptr;
        SafeArrayAccessData(args[1].parray, &pData);
        std::memcpy(pData, bytes.data(), bytes.size());
        SafeArrayUnaccessData(args[1].parray);
        args[0].vt = VT_UI8;
        args[0].ullVal = bytes.size();
        DISPPARAMS params = {args, nullptr, 2, 0};
        VARIANT result;
        VariantInit(&result);
        hr = pDisp->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
        *pResult = result.iVal;
        // Frees the safe array, which stays with the caller during the call. The count in args[0]
        // owns nothing and needs no clearing.
        VariantClear(&args[1]);
    }
    pDisp->Release();
    return hr;
}

// With a drawing open and bExposeMouseEvent set, a left click in the view fires MouseDown and MouseUp.
void CheckFiredEvents(AxHost& host, const char* drawing)
{
    std::vector<BYTE> bytes = ReadWholeFile(drawing);
    // Starts at -1, so a call that does not get as far as a result is not mistaken for the 0 that
    // means success.
    short opened = -1;
    HRESULT hr = bytes.empty() ? E_FAIL : OpenFromMemory(host.Control(), bytes, &opened);
    Report("a drawing opens from memory through InputArray2", SUCCEEDED(hr) && opened == 0, Hr(hr));
    PutBool(host, L"bExposeMouseEvent", true);

    ComPtr<IConnectionPointContainer> container;
    host.Control()->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
    ComPtr<IConnectionPoint> point;
    if (container)
        container->FindConnectionPoint(DIID__DQuillonEvents, &point);
    HWND hView = FindWindowExA(ControlWindow(host), nullptr, "CKVDwgCtrl", nullptr);
    // Without either of them no click can be sent or observed, so one failure is reported in place
    // of the three checks below.
    if (!point || !hView)
    {
        Report("a click in the view fires MouseDown and MouseUp", false, "no connection point or view");
        return;
    }
    EventSink sink;
    DWORD cookie = 0;
    point->Advise(&sink, &cookie);
    // Press and release differ in position and key flags, so swapped or repeated arguments would
    // show. SendMessage returns after the view has handled the message, and the sink is read right
    // away.
    SendMessageA(hView, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(10, 20));
    SendMessageA(hView, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(11, 21));
    // The count is tested first, which keeps the index accesses after it within the recorded
    // events.
    bool fired = sink.calls == 2 && sink.dispids[0] == -605 && sink.dispids[1] == -607 &&
                 sink.args[0] == std::vector<long>{1, MK_LBUTTON | MK_SHIFT, 10, 20} &&
                 sink.args[1] == std::vector<long>{1, MK_SHIFT, 11, 21};
    Report("a click in the view fires MouseDown and MouseUp", fired);
    point->Unadvise(cookie);
    SendMessageA(hView, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    SendMessageA(hView, WM_LBUTTONUP, 0, MAKELPARAM(10, 20));
    // The counter is not reset, so it has to stay at the 2 of the first click; the same holds for
    // the last check.
    Report("after Unadvise the sink receives nothing", sink.calls == 2);

    // The sink is connected again with the flag off, so silence here is due to the flag and not to
    // a missing connection.
    PutBool(host, L"bExposeMouseEvent", false);
    point->Advise(&sink, &cookie);
    SendMessageA(hView, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    SendMessageA(hView, WM_LBUTTONUP, 0, MAKELPARAM(10, 20));
    Report("without bExposeMouseEvent a click fires nothing", sink.calls == 2);
    // Disconnects before the sink goes out of scope, as the control would otherwise keep a pointer
    // to it.
    point->Unadvise(cookie);
}

// Containers ask for this interface id to learn which events they can handle. The id starts as
// GUID_NULL, so a failed query cannot match.
void CheckClassInfo(AxHost& host)
{
    ComPtr<IProvideClassInfo2> info;
    HRESULT hr = host.Control()->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&info));
    GUID events = GUID_NULL;
    if (SUCCEEDED(hr))
        hr = info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events);
    Report("the default source interface is the event interface", SUCCEEDED(hr) && events == DIID__DQuillonEvents,
           Hr(hr));
}

} // namespace

// Returns 0 when at least one check ran and none failed, otherwise 1. The drawing may be null, and
// the checks on mouse events are then left out.
int RunHostChecks(const char* progId, const char* drawing)
{
    {
        // The inner block ends this host before the low control is created, so the two do not
        // exist at the same time.
        AxHost host;
        std::string error = host.Create(progId, 640, 480, true);
        Report("the control is created in an AtlAxWin window", error.empty(), error);
        if (error.empty())
        {
            // Gives the new control time to lay itself out and paint before it is measured.
            AxHost::Pump(300);
            CheckWindow(host);
            CheckViewObject(host);
            CheckPersistence(host, progId);
            CheckEventConnection(host);
            CheckClassInfo(host);
            // Runs after CheckWindow, which expects the layout as created, and leaves both bars
            // shown.
            CheckRelayout(host);
            if (drawing)
                CheckFiredEvents(host, drawing);
        }
    }
    CheckLowControl(progId);
    // Asks COM to unload servers that no longer have objects, now that both hosts are gone.
    CoFreeUnusedLibraries();
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    // A run without a single passed check counts as a failure too.
    return g_failed == 0 && g_passed > 0 ? 0 : 1;
}
