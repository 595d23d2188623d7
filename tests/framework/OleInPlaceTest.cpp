// In-place activation in a real parent window: creation, placement, painting, keys.
#include "OleTestControl.h"

namespace {

// A container site: client site, in-place site and ambient properties.
class TestSite : public IOleClientSite, public IOleInPlaceSite, public IDispatch, public IOleControlSite {
public:
    // The counters grow by one per call and are not reset during a test, so the tests compare them
    // with exact totals. Googletest builds a new fixture, and with it a new site, for each test,
    // so the counts start at zero.
    int nSaveObject = 0;
    int nShowPropertyFrame = 0;
    HWND hWndParent = nullptr;
    // In client coordinates of the parent, as left, top, right, bottom: a 200 by 100 area with its
    // corner at (10, 20). The tests pass it to DoVerb, and GetWindowContext hands out the same
    // rectangle, so both ways of asking for the position agree.
    RECT rcPos = {10, 20, 210, 120};
    int nInPlaceActivate = 0;
    int nInPlaceDeactivate = 0;
    int nUIActivate = 0;
    int nUIDeactivate = 0;
    bool canActivate = true;
    bool userMode = false;

    // Four bases each bring their own IUnknown, so the static_cast picks the vtable that matches
    // the requested interface. IID_IUnknown gets the IOleClientSite pointer whichever base is
    // asked, which keeps COM identity comparisons valid. No AddRef is made on the returned pointer
    // because the count is constant.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite))
            *ppv = static_cast<IOleClientSite*>(this);
        else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceSite))
            *ppv = static_cast<IOleInPlaceSite*>(this);
        else if (IsEqualIID(riid, IID_IDispatch))
            *ppv = static_cast<IDispatch*>(this);
        else if (IsEqualIID(riid, IID_IOleControlSite))
            *ppv = static_cast<IOleControlSite*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    // The site is a member of the fixture and is not reference counted. The fixed results just
    // look like a live object to the caller, and Release never deletes, so the site must outlive
    // the references a control keeps to it.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // IOleClientSite
    STDMETHODIMP SaveObject() override { ++nSaveObject; return S_OK; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** ppmk) override { *ppmk = nullptr; return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer** pp) override { *pp = nullptr; return E_NOINTERFACE; }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
    // IOleWindow / IOleInPlaceSite
    STDMETHODIMP GetWindow(HWND* phwnd) override { *phwnd = hWndParent; return S_OK; }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // S_FALSE is a success code that means refusal here. A caller that tested the result with
    // FAILED() alone would take the refusal for consent.
    STDMETHODIMP CanInPlaceActivate() override { return canActivate ? S_OK : S_FALSE; }
    STDMETHODIMP OnInPlaceActivate() override { ++nInPlaceActivate; return S_OK; }
    STDMETHODIMP OnUIActivate() override { ++nUIActivate; return S_OK; }
    // Both window pointers are null with S_OK, so the container offers no frame or document window
    // to negotiate with. Position and clip are the same rectangle, so nothing of the control is
    // clipped away.
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                  LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO) override
    {
        *ppFrame = nullptr;
        *ppDoc = nullptr;
        *lprcPosRect = rcPos;
        *lprcClipRect = rcPos;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { ++nUIDeactivate; return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { ++nInPlaceDeactivate; return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }
    // IOleControlSite: the container shows the property pages itself.
    STDMETHODIMP OnControlInfoChanged() override { return S_OK; }
    STDMETHODIMP LockInPlaceActive(BOOL) override { return S_OK; }
    STDMETHODIMP GetExtendedControl(IDispatch** pp) override { *pp = nullptr; return E_NOTIMPL; }
    STDMETHODIMP TransformCoords(POINTL*, POINTF*, DWORD) override { return E_NOTIMPL; }
    // S_FALSE means that the site did not use the key, so handling it is left to the control.
    STDMETHODIMP TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
    STDMETHODIMP OnFocus(BOOL) override { return S_OK; }
    STDMETHODIMP ShowPropertyFrame() override { ++nShowPropertyFrame; return S_OK; }
    // IDispatch: ambient properties
    STDMETHODIMP GetTypeInfoCount(UINT* p) override { *p = 0; return S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Only the user mode ambient is known. Other ids, and a call without a result pointer, give
    // DISP_E_MEMBERNOTFOUND. The field is read on each call, so a test can switch the mode while
    // the control is attached. The answer must be VARIANT_TRUE (-1) or VARIANT_FALSE (0), not a
    // C++ bool.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* pResult, EXCEPINFO*, UINT*) override
    {
        if (id != DISPID_AMBIENT_USERMODE || !pResult) return DISP_E_MEMBERNOTFOUND;
        V_VT(pResult) = VT_BOOL;
        V_BOOL(pResult) = userMode ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
};

class InPlaceTest : public OleControlTest {
protected:
    // The base SetUp comes first because the inherited m_disp is queried below. A failed ASSERT
    // leaves this method early and googletest then skips the test body but still runs TearDown,
    // which is why TearDown checks its members for null.
    void SetUp() override
    {
        OleControlTest::SetUp();
        // A popup without WS_VISIBLE stays hidden, and without a border or caption its client
        // origin is the window's corner. Tests that need real painting must show it first.
        m_hWndParent = CreateWindowExA(0, "STATIC", "container", WS_POPUP, 0, 0, 400, 300,
                                       nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, m_hWndParent);
        m_site.hWndParent = m_hWndParent;
        ASSERT_EQ(S_OK, m_disp.As(IID_IOleObject, m_ole));
        ASSERT_EQ(S_OK, m_ole->SetClientSite(&m_site));
    }
    // The control is closed while its site is still attached and the parent still exists, so it
    // can take down its window and notify the site. Then the site is detached, the reference is
    // dropped, and the parent goes last. Destroying the parent earlier would destroy the child
    // window along with it, behind the control's back. m_ole is null here when a test has already
    // given up the control.
    void TearDown() override
    {
        if (m_ole) {
            m_ole->Close(OLECLOSE_NOSAVE);
            m_ole->SetClientSite(nullptr);
            m_ole.Reset();
        }
        if (m_hWndParent) DestroyWindow(m_hWndParent);
        OleControlTest::TearDown();
    }
    // The result of GetWindow is ignored on purpose: h starts as null, so a control without a
    // window gives null. Tests use that both to find the window and to show that there is none.
    HWND ControlWindow()
    {
        ComRef<IOleInPlaceObject> inplace;
        EXPECT_EQ(S_OK, m_disp.As(IID_IOleInPlaceObject, inplace));
        HWND h = nullptr;
        inplace->GetWindow(&h);
        return h;
    }
    // Client rectangle of the control's window in the parent's coordinates.
    RECT PlacedRect(HWND h)
    {
        RECT rc;
        GetWindowRect(h, &rc);
        // A null source window means screen coordinates. The count 2 makes the call treat the RECT
        // as two points, top left and bottom right, so both corners are converted.
        MapWindowPoints(nullptr, m_hWndParent, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }
    // Handles the messages now in this thread's queue and returns once it is empty; it does not
    // wait for later ones.
    static void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    HWND m_hWndParent = nullptr;
    // Declared before m_ole, so it is destroyed after it. The control gets the address of this
    // member, and the reverse order could leave it with a dangling site during destruction.
    TestSite m_site;
    ComRef<IOleObject> m_ole;
};

TEST_F(InPlaceTest, ActivationCreatesTheWindowAsAChildOfTheSite)
{
    // Goes from the verb to the window: the control must create one child of the passed parent,
    // tell the site once, and take the position from rcPos. The four edges below are that
    // rectangle, unchanged.
    ASSERT_EQ(S_OK, m_ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &m_site, 0, m_hWndParent, &m_site.rcPos));
    HWND h = ControlWindow();
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(m_hWndParent, GetParent(h));
    EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(1, m_ctl->m_nCreate);
    EXPECT_EQ(m_hWndParent, m_ctl->m_hWndCreateParent);
    EXPECT_EQ(1, m_site.nInPlaceActivate);
    // Plain in-place activation must stop short of UI activation, so this counter stays at zero
    // although the window exists.
    EXPECT_EQ(0, m_site.nUIActivate);
    const RECT rc = PlacedRect(h);
    EXPECT_EQ(10, rc.left);
    EXPECT_EQ(20, rc.top);
    EXPECT_EQ(210, rc.right);
    EXPECT_EQ(120, rc.bottom);

    // Activating again keeps the window.
    ASSERT_EQ(S_OK, m_ole->DoVerb(OLEIVERB_SHOW, nullptr, &m_site, 0, m_hWndParent, &m_site.rcPos));
    // The same handle and an unchanged creation count together show that the old window was
    // reused. The handle alone would not prove it, since the system may give a destroyed window's
    // value to a new one.
    EXPECT_EQ(h, ControlWindow());
    EXPECT_EQ(1, m_ctl->m_nCreate);
}

TEST_F(InPlaceTest, SetObjectRectsMovesTheWindow)
{
    ASSERT_EQ(S_OK, m_ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &m_site, 0, m_hWndParent, &m_site.rcPos));
    ComRef<IOleInPlaceObject> inplace;
    ASSERT_EQ(S_OK, m_disp.As(IID_IOleInPlaceObject, inplace));
    // Changes both place and size, from 200 by 100 to 100 by 50, so a control that only moved its
    // window would fail on the right and bottom edges. The clip rectangle is the same one, so it
    // cuts nothing off.
    const RECT pos = {30, 40, 130, 90};
    ASSERT_EQ(S_OK, inplace->SetObjectRects(&pos, &pos));
    const RECT rc = PlacedRect(ControlWindow());
    EXPECT_EQ(30, rc.left);
    EXPECT_EQ(40, rc.top);
    EXPECT_EQ(130, rc.right);
    EXPECT_EQ(90, rc.bottom);
}

TEST_F(InPlaceTest, PaintMessagesReachOnDraw)
{
    ASSERT_EQ(S_OK, m_ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &m_site, 0, m_hWndParent, &m_site.rcPos));
    HWND h = ControlWindow();
    // A child of a hidden parent is not visible and gets no WM_PAINT, so the parent is shown
    // first. SW_SHOWNA does so without taking the activation from another window.
    ShowWindow(m_hWndParent, SW_SHOWNA);
    // Showing the parent may already have painted the control. Clearing the count makes the check
    // below depend on the forced repaint; UpdateWindow sends WM_PAINT directly, so no message loop
    // is needed.
    m_ctl->m_nDraw = 0;
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    EXPECT_GE(m_ctl->m_nDraw, 1);
    EXPECT_EQ(0, m_ctl->m_rcLastDraw.left);
    EXPECT_EQ(0, m_ctl->m_rcLastDraw.top);
    // OnDraw gets client coordinates here, not the place in the parent: 210 - 10 gives 200 and 120
    // - 20 gives 100, with the origin at (0, 0).
    EXPECT_EQ(200, m_ctl->m_rcLastDraw.right);
    EXPECT_EQ(100, m_ctl->m_rcLastDraw.bottom);
}

TEST_F(InPlaceTest, ViewObjectDrawsIntoAnyDeviceContext)
{
    // The control is never activated in this test, so drawing through the view interface has to
    // work without a window.
    ComRef<IViewObject2> view;
    ASSERT_EQ(S_OK, m_disp.As(IID_IViewObject2, view));
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    // Made from the screen's context, not from mem: a new memory context holds a one-pixel
    // monochrome bitmap, and a bitmap compatible with that would be monochrome too.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 64, 64);
    HGDIOBJ old = SelectObject(mem, bmp);
    const RECTL bounds = {4, 5, 54, 45};
    ASSERT_EQ(S_OK, view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, mem, &bounds, nullptr, nullptr, 0));
    EXPECT_EQ(1, m_ctl->m_nDraw);
    // The bounds must arrive as the caller gave them, offset included. With {4, 5, 54, 45} the
    // left edge is 4 and the bottom is 45; a rectangle moved to the origin would give 0 and 40.
    EXPECT_EQ(4, m_ctl->m_rcLastDraw.left);
    EXPECT_EQ(45, m_ctl->m_rcLastDraw.bottom);
    EXPECT_EQ(DV_E_DVASPECT, view->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, mem, &bounds, nullptr, nullptr, 0));
    // The old bitmap goes back first, because a bitmap must not be deleted while it is selected
    // into a device context.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);

    SIZEL size = {};
    ASSERT_EQ(S_OK, view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &size));
    EXPECT_GT(size.cx, 0);
}

TEST_F(InPlaceTest, KeysFromTheContainerLoopReachPreTranslateMessage)
{
    // UI activation includes in-place activation, so this one verb also creates the window whose
    // handle the key messages below carry.
    ASSERT_EQ(S_OK, m_ole->DoVerb(OLEIVERB_UIACTIVATE, nullptr, &m_site, 0, m_hWndParent, &m_site.rcPos));
    EXPECT_EQ(1, m_site.nUIActivate);
    ComRef<IOleInPlaceActiveObject> active;
    ASSERT_EQ(S_OK, m_disp.As(IID_IOleInPlaceActiveObject, active));
    // The messages are built by hand and never posted. They go straight to TranslateAccelerator,
    // as a container would pass them from its own loop before dispatching.
    MSG hotKey = {ControlWindow(), WM_KEYDOWN, VK_F5, 0, 0, {0, 0}};
    MSG other = {ControlWindow(), WM_KEYDOWN, 'Q', 0, 0, {0, 0}};
    // Activation may already have sent messages through the same hook, so the test measures a
    // difference instead of an absolute count.
    const int before = m_ctl->m_nPreTranslate;
    EXPECT_EQ(S_OK, active->TranslateAccelerator(&hotKey));
    EXPECT_EQ(S_FALSE, active->TranslateAccelerator(&other));
    // S_OK marks a key the control used and S_FALSE one it left to the container. Both keys must
    // have passed through PreTranslateMessage, the refused one too, hence plus two.
    EXPECT_EQ(before + 2, m_ctl->m_nPreTranslate);
}

TEST_F(InPlaceTest, DeactivationDestroysTheWindowAndTellsTheSite)
{
    // Starts from the UI active state so that one InPlaceDeactivate call has two levels to undo.
    // The site must hear of each of them once.
    ASSERT_EQ(S_OK, m_ole->DoVerb(OLEIVERB_UIACTIVATE, nullptr, &m_site, 0, m_hWndParent, &m_site.rcPos));
    HWND h = ControlWindow();
    ASSERT_TRUE(IsWindow(h));
    ComRef<IOleInPlaceObject> inplace;
    ASSERT_EQ(S_OK, m_disp.As(IID_IOleInPlaceObject, inplace));
    ASSERT_EQ(S_OK, inplace->InPlaceDeactivate());
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(1, m_site.nUIDeactivate);
    EXPECT_EQ(1, m_site.nInPlaceDeactivate);
    HWND none = nullptr;
    // After deactivation the object itself still lives and answers, but GetWindow fails because
    // there is no window to report.
    EXPECT_EQ(E_FAIL, inplace->GetWindow(&none));

    // And it can come back.
    ASSERT_EQ(S_OK, m_ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &m_site, 0, m_hWndParent, &m_site.rcPos));
    EXPECT_TRUE(IsWindow(ControlWindow()));
    // Unlike a repeated activation, coming back after deactivation makes a new window, so the
    // count goes from 1 to 2.
    EXPECT_EQ(2, m_ctl->m_nCreate);
    Pump();
}

// Records view changes.
class ViewSink : public IAdviseSink {
public:
    int nViewChanges = 0;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IAdviseSink)) {
            *ppv = static_cast<IAdviseSink*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The sink lives on the test's stack, so references do not control its lifetime. It has to be
    // unadvised before it goes out of scope.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP_(void) OnDataChange(FORMATETC*, STGMEDIUM*) override {}
    STDMETHODIMP_(void) OnViewChange(DWORD, LONG) override { ++nViewChanges; }
    STDMETHODIMP_(void) OnRename(IMoniker*) override {}
    STDMETHODIMP_(void) OnSave() override {}
    STDMETHODIMP_(void) OnClose() override {}
};

TEST_F(InPlaceTest, VerbsCloseAndViewAdvise)
{
    // The properties verb goes to a container that shows the pages itself.
    EXPECT_EQ(S_OK, m_ole->DoVerb(OLEIVERB_PROPERTIES, nullptr, &m_site, 0, m_hWndParent, &m_site.rcPos));
    EXPECT_EQ(1, m_site.nShowPropertyFrame);
    // OLEOBJ_S_INVALIDVERB is a success code, so the exact value is compared; a SUCCEEDED() test
    // could not tell an unknown verb from one carried out.
    EXPECT_EQ(OLEOBJ_S_INVALIDVERB, m_ole->DoVerb(7, nullptr, &m_site, 0, m_hWndParent, &m_site.rcPos));

    ComRef<IViewObject2> view;
    ASSERT_EQ(S_OK, m_disp.As(IID_IViewObject2, view));
    ViewSink sink;
    // Without ADVF_PRIMEFIRST the sink is not called on registration, so the single change counted
    // below comes from InvalidateControl. The null sink passed later ends the connection while the
    // local object still exists.
    ASSERT_EQ(S_OK, view->SetAdvise(DVASPECT_CONTENT, 0, &sink));
    m_ctl->InvalidateControl();
    EXPECT_EQ(1, sink.nViewChanges);
    ASSERT_EQ(S_OK, view->SetAdvise(DVASPECT_CONTENT, 0, nullptr));

    // Closing a modified control asks the site to save it first.
    ASSERT_EQ(S_OK, m_ole->Close(OLECLOSE_SAVEIFDIRTY));
    // The save count follows the modified flag and the close option: unmodified with SAVEIFDIRTY
    // leaves 0, modified with SAVEIFDIRTY gives 1, and NOSAVE leaves it at 1.
    EXPECT_EQ(0, m_site.nSaveObject);
    m_ctl->SetModifiedFlag();
    ASSERT_EQ(S_OK, m_ole->Close(OLECLOSE_SAVEIFDIRTY));
    EXPECT_EQ(1, m_site.nSaveObject);
    ASSERT_EQ(S_OK, m_ole->Close(OLECLOSE_NOSAVE));
    EXPECT_EQ(1, m_site.nSaveObject);
}

TEST_F(InPlaceTest, LastReleaseInsideItsOwnMessageDeletesAfterTheMessage)
{
    ASSERT_EQ(S_OK, m_ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &m_site, 0, m_hWndParent, &m_site.rcPos));
    // The handle and the live count are taken now because neither the control nor its interfaces
    // can be asked once the message has been sent.
    HWND h = ControlWindow();
    const int live = CTestCtrl::s_nLive;
    // The message handler gets the only reference.
    IDispatch* last = m_disp.get();
    // The raw pointer gets its own reference before the two smart pointers let go. Without it the
    // Reset calls could delete the control before the message was sent. Ownership of this
    // reference passes to the handler through lParam.
    last->AddRef();
    m_disp.Reset();
    m_ole.Reset();
    ::SendMessageA(h, CTestCtrl::kReleaseMessage, 0, reinterpret_cast<LPARAM>(last));
    // The count recorded after the handler's release still equals the starting count: the object
    // must survive until its window procedure has returned, or the code still on the stack would
    // use freed memory.
    EXPECT_EQ(live, CTestCtrl::s_nLiveAfterSelfRelease);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(1, m_site.nInPlaceDeactivate);
    Pump();
    EXPECT_EQ(live - 1, CTestCtrl::s_nLive);
    // The control is gone, so the inherited pointer would dangle. m_ole is already empty, which
    // makes TearDown skip Close and SetClientSite.
    m_ctl = nullptr;
}

TEST_F(InPlaceTest, SiteRefusalAndAmbientUserMode)
{
    // The ambient value is asked for again after the site changes its mind, without any change
    // notice, so an answer cached in the control would fail the second check.
    EXPECT_FALSE(m_ctl->AmbientUserMode());
    m_site.userMode = true;
    EXPECT_TRUE(m_ctl->AmbientUserMode());
    m_site.canActivate = false;
    EXPECT_TRUE(FAILED(m_ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &m_site, 0, m_hWndParent, &m_site.rcPos)));
    // A refusal has to come before any window is made: no handle is reported and the creation
    // count is still zero.
    EXPECT_EQ(nullptr, ControlWindow());
    EXPECT_EQ(0, m_ctl->m_nCreate);
}

} // namespace
