// The view inside a real control window: which tool takes each press and release, when the control fires MouseDown
// and MouseUp, and how the control's commands, automation methods and Esc reach the measure and area tools.
#include <gtest/gtest.h>

#include <ocidl.h>
#include <olectl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SnapDrawing.h"
#include "control/QuillonCtrl.h"
#include "quillon_idl.h"

namespace {

using snapdrawing::Shapes;

// Counts the control's MouseDown and MouseUp events.
class EventCounter : public IDispatch
{
public:
    // Both counts only grow; a test that needs counts for one press sets them back to zero itself.
    int downs = 0, ups = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        // A connection point asks the sink for its own event interface, so the DIID of the events
        // must be answered too; it is a dispinterface, for which the plain IDispatch pointer
        // serves.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID__DQuillonEvents)
        {
            *ppv = static_cast<IDispatch*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The sink is a member of the fixture, so its lifetime is not counted: the fixed results tell
    // callers that it is still alive, and Release never deletes. The fixture must therefore
    // unadvise before it goes away.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override
    {
        // The stock event ids of olectl.h: -605 is DISPID_MOUSEDOWN and -607 is DISPID_MOUSEUP.
        // Other events are accepted and not counted.
        if (dispid == -605)
            ++downs;
        else if (dispid == -607)
            ++ups;
        return S_OK;
    }
};

// Creates the control's window directly under a given parent, so the tests need no OLE container
// to activate the control in place.
class WindowedCtrl : public CQuillonCtrl
{
public:
    BOOL CreateIn(HWND hParent, const CRect& rc) { return CreateControlWindow(hParent, rc); }
};

// Owns one reference to the COM object; the last release deletes it.
struct ComHolder
{
    WindowedCtrl* p;
    ComHolder() : p(new WindowedCtrl) { p->GetControllingUnknown()->AddRef(); }
    ~ComHolder() { p->GetControllingUnknown()->Release(); }
    // A copy would release the same reference a second time, so copying is ruled out.
    ComHolder(const ComHolder&) = delete;
    ComHolder& operator=(const ComHolder&) = delete;
};

// Message boxes answered at once.
int AnswerOk(LPCTSTR, UINT)
{
    // Without this answer a message box would wait for a click and hang the test run.
    return IDOK;
}

// Each test gets a fresh control, window, drawing and event connection, while theApp is set up
// once for the suite. The tool state in g_bToolActive and g_nToolKind is global and outlives a
// control, so it is reset both before and after a test.
class ToolRouting : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { theApp.InitInstance(); }
    static void TearDownTestSuite() { theApp.ExitInstance(); }

    void SetUp() override
    {
        OleInitialize(nullptr);
        // 0 means that no zoom or pan tool holds the button, and 6 is the kind that the tests read
        // as untouched.
        g_bToolActive = 0;
        g_nToolKind = 6;
        // Hooked before the control exists, so that a box raised while it is created or while the
        // drawing opens is answered as well.
        m_previousHook = AfxSetMessageBoxHook(AnswerOk);
        m_ctrl = std::make_unique<ComHolder>();
        m_hParent = CreateWindowA("STATIC", "container", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 560, nullptr,
                                  nullptr, nullptr, nullptr);
        // A failed ASSERT leaves SetUp at this point, but gtest still runs TearDown, which is why
        // TearDown tests the pointers and the window before it uses them.
        ASSERT_TRUE(Ctrl().CreateIn(m_hParent, CRect(0, 0, 660, 500)));
        ASSERT_EQ(View().OpenDatabase(Shapes::Make(4)), 1);
        // Paints at once instead of waiting for a message loop, which these tests do not run.
        UpdateWindow(View().m_hWnd);
        View().m_bExposeMouseEvent = TRUE;
        IConnectionPointContainer* pContainer = nullptr;
        ASSERT_EQ(Ctrl().GetControllingUnknown()->QueryInterface(IID_IConnectionPointContainer,
                                                                 reinterpret_cast<void**>(&pContainer)),
                  S_OK);
        ASSERT_EQ(pContainer->FindConnectionPoint(DIID__DQuillonEvents, &m_pPoint), S_OK);
        pContainer->Release();
        // The cookie identifies this connection and is what TearDown hands back to Unadvise.
        ASSERT_EQ(m_pPoint->Advise(&m_events, &m_cookie), S_OK);
    }
    void TearDown() override
    {
        // The order matters: the sink is disconnected while the control still lives, the control's
        // window goes before the control, and the message box hook and OLE stay until both are
        // gone.
        if (m_pPoint)
        {
            m_pPoint->Unadvise(m_cookie);
            m_pPoint->Release();
        }
        if (m_ctrl && Ctrl().GetSafeHwnd())
            Ctrl().DestroyWindow();
        m_ctrl.reset();
        DestroyWindow(m_hParent);
        AfxSetMessageBoxHook(m_previousHook);
        g_bToolActive = 0;
        g_nToolKind = 6;
        OleUninitialize();
    }

    WindowedCtrl& Ctrl() { return *m_ctrl->p; }
    CDwgCtrl& View() { return Ctrl().m_dwgCtrl; }
    // SendMessage returns after the view has handled the message, so the caller can check the
    // state on its next line. p is in client pixels of the view.
    void Send(UINT msg, UINT flags, POINT p) { ::SendMessageA(View().m_hWnd, msg, flags, MAKELPARAM(p.x, p.y)); }
    POINT Pixel(const OdGePoint3d& pt)
    {
        // A point outside the client area, so that a conversion that leaves p alone does not look
        // like a real pixel.
        POINT p = {-1, -1};
        View().TransXyzPaperToPix(pt.x, pt.y, pt.z, p);
        return p;
    }
    // The key goes through the control's message pre-translation, as the container's loop sends it.
    BOOL PressKey(WPARAM vk)
    {
        MSG msg = {};
        msg.hwnd = View().m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = vk;
        // TRUE means that the control consumed the key; FALSE leaves it to the container.
        return Ctrl().PreTranslateMessage(&msg);
    }
    // Calls a method without arguments by name, as a script would: the name is looked up first and
    // its id is then invoked. The result is the first failure, or what Invoke returned.
    HRESULT CallMethod(const wchar_t* name)
    {
        IDispatch* pDisp = nullptr;
        HRESULT hr =
            Ctrl().GetControllingUnknown()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pDisp));
        if (FAILED(hr))
            return hr;
        LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
        DISPID id = DISPID_UNKNOWN;
        hr = pDisp->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (SUCCEEDED(hr))
        {
            DISPPARAMS params = {nullptr, nullptr, 0, 0};
            hr = pDisp->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                               nullptr);
        }
        pDisp->Release();
        return hr;
    }

    HWND m_hParent = nullptr;
    std::unique_ptr<ComHolder> m_ctrl;
    IConnectionPoint* m_pPoint = nullptr;
    DWORD m_cookie = 0;
    EventCounter m_events;
    AFX_MESSAGEBOX_HOOK m_previousHook = nullptr;
};

} // namespace

TEST_F(ToolRouting, EachModeTakesItsPressesAndOnlyUntakenPressesFireMouseDown)
{
    // The tool expected to take the press. The checks below recognise a tool by the state it
    // leaves in the view or in theApp.
    enum Taker
    {
        kNobody,
        kZoomPanTool,
        kMeasure,
        kArea,
    };
    struct Case
    {
        const char* mode;
        std::function<void(CDwgCtrl&)> arm;
        Taker press;
        // mouseUp is true in every row, so a release is reported even when a tool took the press.
        // mouseDown is false just where the measure or area tool takes it; a press that goes to
        // zoom or pan still fires the event.
        bool mouseDown, mouseUp;
    } cases[] = {
        {"no tool", [](CDwgCtrl&) {}, kNobody, true, true},
        {"pan armed", [](CDwgCtrl& v) { v.PanByMouse(); }, kZoomPanTool, true, true},
        {"zoom window armed", [](CDwgCtrl& v) { v.ZoomWindowByMouse(); }, kZoomPanTool, true, true},
        {"measure", [](CDwgCtrl& v) { v.StartMeasure(); }, kMeasure, false, true},
        {"area", [](CDwgCtrl& v) { v.StartArea(); }, kArea, false, true},
        {"pan armed over a measure",
         [](CDwgCtrl& v) {
             // This row and the next arm the same two tools in opposite order: the one armed last
             // takes the press.
             v.StartMeasure();
             v.PanByMouse();
         },
         kZoomPanTool, true, true},
        {"measure armed after pan",
         [](CDwgCtrl& v) {
             v.PanByMouse();
             v.StartMeasure();
         },
         kMeasure, false, true},
        {"measure cancelled by the right button",
         [](CDwgCtrl& v) {
             v.StartMeasure();
             ::SendMessageA(v.m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
         },
         kNobody, true, true},
    };
    POINT at = {200, 150};
    for (const Case& c : cases)
    {
        // All the cases share one view, so what the previous case left in the tools is cleared by
        // hand before the next tool is armed.
        g_bToolActive = 0;
        g_nToolKind = 6;
        View().m_bToolBusy = FALSE;
        View().m_bAreaActive = FALSE;
        View().m_bRubberLine = FALSE;
        View().m_nMeasureMode = -1;
        View().m_area.Clear();
        // No press below lands on x = -1, so an anchor at 200 afterwards can only come from this
        // case.
        View().m_ptToolAnchor = POINT{-1, -1};
        theApp.m_openDwg.m_bRubberBand = 0;
        c.arm(View());
        // Cleared after arming, because arming may itself send a button message, as the
        // right-button row does.
        m_events.downs = m_events.ups = 0;

        Send(WM_MOUSEMOVE, 0, at);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, at);
        bool zoomPanTook = theApp.m_openDwg.m_bRubberBand == 1 && View().m_ptToolAnchor.x == at.x;
        // A rubber line counts for the measure only while no area is active, so that an area press
        // is not taken for a measure press.
        bool measureTook = !View().m_bAreaActive && View().m_bRubberLine;
        bool areaTook = View().m_area.m_arrPoints.GetSize() == 1;
        EXPECT_EQ(zoomPanTook, c.press == kZoomPanTool) << c.mode;
        EXPECT_EQ(measureTook, c.press == kMeasure) << c.mode;
        EXPECT_EQ(areaTook, c.press == kArea) << c.mode;
        // An exact count: an event fired twice fails just like a missing one.
        EXPECT_EQ(m_events.downs, c.mouseDown ? 1 : 0) << c.mode;

        Send(WM_LBUTTONUP, 0, at);
        EXPECT_EQ(m_events.ups, c.mouseUp ? 1 : 0) << c.mode;
    }
}

TEST_F(ToolRouting, ADragThatTheZoomToolTookDuringAMeasureGivesTheButtonBack)
{
    // The click on the line's start gives the measure its first point, so it is halfway through
    // when the zoom tool is armed over it.
    View().StartMeasure();
    Send(WM_MOUSEMOVE, 0, Pixel(Shapes::LineStart()));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Pixel(Shapes::LineStart()));
    Send(WM_LBUTTONUP, 0, Pixel(Shapes::LineStart()));
    View().ZoomWindowByMouse();
    ASSERT_EQ(g_bToolActive, 1);
    // A window that keeps the first point in view.
    POINT p = Pixel(Shapes::LineStart());
    // The window is 200 by 150 pixels, and p lies 40 from its left and 100 from its top edge,
    // hence inside it.
    POINT from = {p.x - 40, p.y - 100}, to = {p.x + 160, p.y + 50};
    Send(WM_LBUTTONDOWN, MK_LBUTTON, from);
    Send(WM_MOUSEMOVE, MK_LBUTTON, to);
    Send(WM_LBUTTONUP, 0, to);
    EXPECT_EQ(g_bToolActive, 0);
    // A finished drag puts the kind back to 6, whereas Esc, tested further down, leaves -1.
    EXPECT_EQ(g_nToolKind, 6);
    EXPECT_TRUE(View().m_bToolBusy);
    EXPECT_TRUE(View().m_bRubberLine);
    // Moves go to the measure tool again: they snap.
    Send(WM_MOUSEMOVE, 0, Pixel(Shapes::LineStart()));
    // The pixel was computed anew after the zoom, since the line's start has moved on the screen.
    // Snap kind 0 shows that the measure tool handled the move.
    EXPECT_EQ(View().m_nSnapKind, 0);
}

TEST_F(ToolRouting, CommandsAndAutomationArmTheMeasureAndAreaTools)
{
    struct Case
    {
        const char* how;
        std::function<void()> arm;
        // Expected in both m_nMeasureMode and m_nOperation: 2 for the measure, 3 for the area.
        int mode;
        bool area;
    } cases[] = {
        {"command 1156", [this] { SendMessageA(Ctrl().GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(1156, 0), 0); }, 2,
         false},
        {"command 1157", [this] { SendMessageA(Ctrl().GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(1157, 0), 0); }, 3,
         true},
        {"Measure()", [this] { EXPECT_EQ(CallMethod(L"Measure"), S_OK); }, 2, false},
        {"Area()", [this] { EXPECT_EQ(CallMethod(L"Area"), S_OK); }, 3, true},
    };
    for (const Case& c : cases)
    {
        // Starts with both tools off, the modes at -1 and a pan that holds the button (active 1,
        // kind 0), so that each value checked below except the kind must be set by the arming
        // itself.
        View().m_bToolBusy = FALSE;
        View().m_bAreaActive = FALSE;
        View().m_nMeasureMode = -1;
        View().m_nOperation = -1;
        g_bToolActive = 1;
        g_nToolKind = 0;
        c.arm();
        EXPECT_TRUE(View().m_bToolBusy) << c.how;
        EXPECT_EQ(View().m_bAreaActive != FALSE, c.area) << c.how;
        EXPECT_EQ(View().m_nMeasureMode, c.mode) << c.how;
        EXPECT_EQ(View().m_nOperation, c.mode) << c.how;
        EXPECT_EQ(g_bToolActive, 0) << c.how << ": the zoom or pan tool gives up the button";
        EXPECT_EQ(g_nToolKind, 0) << c.how << ": its kind stays";
    }
}

TEST_F(ToolRouting, EscPutsTheZoomToolDownAndHandsTheButtonBackToARunningMeasure)
{
    View().StartMeasure();
    Send(WM_MOUSEMOVE, 0, Pixel(Shapes::LineStart()));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Pixel(Shapes::LineStart()));
    Send(WM_LBUTTONUP, 0, Pixel(Shapes::LineStart()));
    View().PanByMouse();
    ASSERT_EQ(g_bToolActive, 1);

    // The key acts and is still passed on, so the container gets to see Esc too.
    EXPECT_FALSE(PressKey(VK_ESCAPE)) << "Esc is not consumed";
    EXPECT_EQ(g_bToolActive, 0);
    EXPECT_EQ(g_nToolKind, -1);
    // The measure goes on: its first point is kept and the next click is its second.
    EXPECT_TRUE(View().m_bToolBusy);
    EXPECT_TRUE(View().m_bRubberLine);
    EXPECT_EQ(View().m_nMeasureMode, 2);
    Send(WM_MOUSEMOVE, 0, Pixel(Shapes::LineEnd()));
    EXPECT_EQ(View().m_nSnapKind, 0);
    // No button is down, yet the free end of the rubber line has followed the cursor: the running
    // measure receives the moves again.
    EXPECT_EQ(View().m_ptRubberEnd.x, Pixel(Shapes::LineEnd()).x);
}

TEST_F(ToolRouting, EscWorksWhileADialogOfTheViewIsUpButHotKeysDoNot)
{
    // The flag alone stands in for a dialog; no dialog window is opened.
    View().m_bDialogUp = TRUE;
    View().PanByMouse();
    EXPECT_FALSE(PressKey(VK_ESCAPE));
    EXPECT_EQ(g_bToolActive, 0);
    EXPECT_EQ(g_nToolKind, -1);
    EXPECT_FALSE(PressKey('A')) << "zoom all is a hot key: off while the dialog is up";
    EXPECT_EQ(g_nToolKind, -1);
    View().m_bDialogUp = FALSE;
    // The same key works once the flag is cleared, which shows that the flag and not the key was
    // the reason above.
    EXPECT_TRUE(PressKey('A'));
    EXPECT_EQ(g_nToolKind, 4);
}

namespace {

using snapdrawing::UnitsPerPixel;

// The drawing point at a client pixel.
CKVGePoint PointAt(CDwgCtrl& view, POINT p)
{
    // The inverse of the fixture's Pixel: from client pixels to drawing coordinates.
    CKVGePoint w;
    view.TransPtPixToPaper(p.x, p.y, w);
    return w;
}

} // namespace

TEST_F(ToolRouting, HotKeysActOnTheViewUnlessADialogOfTheViewIsUp)
{
    struct Case
    {
        WPARAM vk;
        bool consumed;
        int kind;      // the armed tool afterwards; 6 untouched
        // 0 marks the keys that zoom to the extents, whose ratio depends on the scale before and
        // is compared with 2 instead.
        double zoom;   // pixels per unit afterwards over before; 1 when the view does not zoom
    } cases[] = {
        {43, true, 2, 0.75},  {187, true, 2, 0.75}, // the plus keys zoom out
        {95, true, 1, 1.33},  {189, true, 1, 1.33}, // the minus keys zoom in
        {65, true, 4, 0},     {97, true, 4, 0},     // zoom to the extents: the scale is checked apart
        {80, true, 0, 1},     {82, true, 0, 1},     {112, true, 0, 1}, {114, true, 0, 1},
        {87, true, 3, 1},     {119, true, 3, 1},
        {VK_DELETE, true, 6, 1}, // deletes the selected markups: no tool
        {'B', false, 6, 1},   {VK_ADD, false, 6, 1}, {VK_SUBTRACT, false, 6, 1}, {VK_F2, false, 6, 1},
        {VK_RETURN, false, 6, 1},
    };
    // Each key runs twice, first without and then with the dialog flag; with the flag set no key
    // may be consumed or change anything.
    for (BOOL bDialogUp : {FALSE, TRUE})
        for (const Case& c : cases)
        {
            std::string how = "key " + std::to_string(c.vk) + (bDialogUp ? " with a dialog up" : "");
            View().m_bDialogUp = bDialogUp;
            g_bToolActive = 0;
            g_nToolKind = 6;
            // Half the scale of the extents, so that zooming to them shows.
            View().ZoomExtents();
            View().GetActiveView()->zoom(0.5);
            // Units per pixel shrink as the view zooms in, so before / after is the zoom factor: 2
            // units per pixel before and 1.5 after give 1.333.
            double before = UnitsPerPixel(View());
            EXPECT_EQ(PressKey(c.vk) != FALSE, c.consumed && !bDialogUp) << how;
            double after = UnitsPerPixel(View());
            if (bDialogUp || !c.consumed)
            {
                EXPECT_EQ(g_nToolKind, 6) << how;
                EXPECT_EQ(g_bToolActive, 0) << how;
                EXPECT_DOUBLE_EQ(after, before) << how;
                continue;
            }
            EXPECT_EQ(g_nToolKind, c.kind) << how;
            // Kind 6 means that no tool was armed, so the active flag must stay 0 there, as with
            // the delete key; the other kinds come with 1.
            EXPECT_EQ(g_bToolActive, c.kind != 6 ? 1 : 0) << how;
            if (c.zoom > 0)
                EXPECT_NEAR(before / after, c.zoom, 1e-9) << how;
            else
                EXPECT_NEAR(before / after, 2, 1e-6) << how << ": back to the extents";
        }
    View().m_bDialogUp = FALSE;
}

TEST_F(ToolRouting, SysKeysAreNoHotKeys)
{
    MSG msg = {};
    msg.hwnd = View().m_hWnd;
    msg.message = WM_SYSKEYDOWN;
    // 'A' is a hot key when it arrives as WM_KEYDOWN. Here it comes as Alt+A, which must remain
    // available for menus.
    msg.wParam = 'A';
    g_nToolKind = 6;
    EXPECT_FALSE(Ctrl().PreTranslateMessage(&msg));
    EXPECT_EQ(g_nToolKind, 6);
}

TEST_F(ToolRouting, TheWheelOverTheViewZoomsAboutTheCursorByItsDelta)
{
    RECT client;
    GetClientRect(View().m_hWnd, &client);
    struct Case
    {
        const char* how;
        POINT at;      // client pixels of the view
        short delta;
        // The scale carries over from one case to the next, so each case is compared with its own
        // starting scale and not with a fixed one.
        double zoom;   // pixels per unit afterwards over before
    } cases[] = {
        {"one notch forward", {200, 150}, 120, 1.333},
        {"one notch back", {200, 150}, -120, 0.75},
        {"a fast turn forward zooms once", {300, 200}, 480, 1.333},
        {"a delta of 100", {200, 150}, 100, 1},
        {"a delta of -100", {200, 150}, -100, 1},
        {"no delta", {200, 150}, 0, 1},
        {"on the left edge", {0, 150}, 120, 1},
        {"on the top edge", {200, 0}, 120, 1},
        {"past the right edge", {client.right, 150}, 120, 1},
        {"outside the view", {-30, -30}, 120, 1},
    };
    for (const Case& c : cases)
    {
        double before = UnitsPerPixel(View());
        CKVGePoint under = PointAt(View(), c.at);
        POINT screen = c.at;
        // WM_MOUSEWHEEL carries screen coordinates, unlike the button and move messages that Send
        // builds.
        ClientToScreen(View().m_hWnd, &screen);
        // Sent to the view as the system does; its default processing hands it on to the control.
        ::SendMessageA(View().m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)),
                       MAKELPARAM(screen.x, screen.y));
        double after = UnitsPerPixel(View());
        EXPECT_NEAR(before / after, c.zoom, 1e-9) << c.how;
        if (c.zoom != 1)
        {
            CKVGePoint now = PointAt(View(), c.at);
            // Cursor positions are whole pixels, so the point may shift slightly; up to one and a
            // half pixels at the new scale are accepted.
            EXPECT_NEAR(now.DistanceTo(under), 0, 1.5 * after) << c.how << ": the point under the cursor stays";
        }
    }
}
