// Mouse messages sent to a real view window: the zoom and pan tools, real-time and middle-button pan, the cursor
// and the context menu.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "control/QuillonApp.h"
#include "view/DwgCtrl.h"

namespace {

// MAKELPARAM keeps the low 16 bits of each value, x in the low word and y in the high word, which
// is how mouse messages carry a position.
LPARAM At(int x, int y)
{
    return MAKELPARAM(x, y);
}

// Fixture with a real view in a real parent window. The tests act through messages to the view and
// judge the result by where a point of the drawing ends up on screen. The armed tool lives in the
// globals g_bToolActive and g_nToolKind, so both SetUp and TearDown put them back to 0 and 6, and
// no test inherits a tool from the one before.
class InputRouting : public ::testing::Test
{
protected:
    // Runs once for each fixture class that uses it, so InputRoutingNoDrawing starts and ends the
    // application a second time in the same process.
    static void SetUpTestSuite() { theApp.InitInstance(); }
    static void TearDownTestSuite() { theApp.ExitInstance(); }

    // A failed ASSERT here skips the test body, but gtest still calls TearDown, which therefore
    // has to cope with a view that was not created or has no drawing.
    void SetUp() override
    {
        g_bToolActive = 0;
        g_nToolKind = 6;
        m_hParent = CreateWindowA("STATIC", "container", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 660, 500, nullptr,
                                  nullptr, nullptr, nullptr);
        m_parent.Attach(m_hParent);
        // The view is 640 by 480, so its centre is (320, 240) and its proportions are 4:3. The
        // zoom, menu and wheel tests rely on these numbers.
        ASSERT_TRUE(m_view.CreateView(&m_parent, CRect(0, 0, 640, 480), 0));
        if (WithDrawing())
        {
            char path[MAX_PATH];
            GetFullPathNameA(QUILLON_SOURCE_DIR "/samples/plan.dxf", MAX_PATH, path, nullptr);
            ASSERT_EQ(m_view.OpenDrawing(path), 1);
        }
    }
    // The view goes first, while its parent still exists. m_parent merely borrows m_hParent, so it
    // is detached before the raw handle is destroyed; otherwise the CWnd would still hold a dead
    // handle.
    void TearDown() override
    {
        m_view.DestroyWindow();
        m_parent.Detach();
        DestroyWindow(m_hParent);
        g_bToolActive = 0;
        g_nToolKind = 6;
    }
    // Called from SetUp rather than a constructor, so the override in a derived fixture takes
    // effect.
    virtual bool WithDrawing() const { return true; }

    // SendMessage returns when the handler has finished, so a test can check the state on the next
    // line. The flags are whatever the test passes, independent of the real mouse buttons and
    // keys.
    void Send(UINT msg, UINT flags, int x, int y) { ::SendMessageA(m_view.m_hWnd, msg, flags, At(x, y)); }

    // The pixel at which the drawing point shown at p before is shown now.
    struct Tracker
    {
        // Kept in drawing coordinates, so it stays on the same spot of the drawing while the view
        // pans or zooms.
        CKVGePoint w;
    };
    Tracker Track(int x, int y)
    {
        Tracker t;
        m_view.TransPtPixToPaper(x, y, t.w);
        return t;
    }
    POINT Now(const Tracker& t)
    {
        // Starts at (-1, -1) so that a conversion that writes nothing does not pass for a
        // plausible position.
        POINT q = {-1, -1};
        m_view.TransPtPaperToPix(t.w, q);
        return q;
    }

    HWND m_hParent = nullptr;
    CWnd m_parent;
    CDwgCtrl m_view;
};

class InputRoutingNoDrawing : public InputRouting
{
protected:
    bool WithDrawing() const override { return false; }
};

// What a timer saw while the context menu was up.
struct MenuWatch
{
    bool fired = false;
    bool menuShown = false;
    // 1000 is none of the kinds these tests use, so a timer that never ran can be told from a kind
    // that was really seen.
    int toolKind = 1000;
};
MenuWatch g_watch;

// Runs as a thread timer while the menu's modal loop dispatches messages. It takes its readings
// before EndMenu, because the tool kind is put back once the menu closes.
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR id, DWORD)
{
    // A timer repeats until it is killed, so it is stopped at its first tick.
    KillTimer(nullptr, id);
    g_watch.fired = true;
    g_watch.toolKind = g_nToolKind;
    // #32768 is the window class Windows uses for menus.
    HWND hMenu = FindWindowA("#32768", nullptr);
    g_watch.menuShown = hMenu && IsWindowVisible(hMenu);
    EndMenu();
}

// Sends a right click with a timer armed to close the menu; the timer only fires inside the menu's own loop.
MenuWatch RightClick(HWND hView, int x, int y)
{
    // Cleared for each click, so a result from an earlier menu cannot be taken for this one.
    g_watch = MenuWatch();
    // With a null window the requested id is ignored and Windows returns a new one, which is the
    // id to kill.
    UINT_PTR id = SetTimer(nullptr, 0, 200, CloseMenu);
    SendMessageA(hView, WM_RBUTTONDOWN, MK_RBUTTON, At(x, y));
    SendMessageA(hView, WM_RBUTTONUP, 0, At(x, y));
    // If no menu came up, nothing dispatched the timer and it is still pending; left alone, it
    // could fire in a later message loop.
    if (!g_watch.fired)
        KillTimer(nullptr, id);
    return g_watch;
}

} // namespace

TEST_F(InputRouting, ArmedPanDragMovesTheDrawingByTheDrag)
{
    m_view.PanByMouse();
    Tracker t = Track(100, 100);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 100);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 130, 120);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 150, 130);
    POINT during = Now(t);
    EXPECT_EQ(during.x, 100) << "without real-time pan the drawing waits for the release";
    Send(WM_LBUTTONUP, 0, 150, 130);
    POINT q = Now(t);
    EXPECT_EQ(q.x, 150);
    EXPECT_EQ(q.y, 130);
    EXPECT_EQ(g_bToolActive, 1) << "the pan tool serves the next drag too";
    EXPECT_EQ(g_nToolKind, 0);
}

TEST_F(InputRouting, ZoomWindowDragZoomsToTheRectangle)
{
    m_view.ZoomWindowByMouse();
    // A rectangle of the view's proportions: its corners go to the view's corners.
    Tracker topLeft = Track(100, 50), center = Track(200, 125);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 300, 200);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 200, 100);
    // The release is at (100, 50) while the last move was at (200, 100), so the rectangle has to
    // come from the release. It is 200 by 150, the view's 4:3, and gives a scale of 640 / 200 =
    // 3.2. Its centre (200, 125) goes to (320, 240), and the corner (100, 50) to 320 - 100 * 3.2 =
    // 0. The drag runs up and to the left, so the corners also arrive in reverse order.
    Send(WM_LBUTTONUP, 0, 100, 50);
    POINT c = Now(center), tl = Now(topLeft);
    EXPECT_NEAR(c.x, 320, 1);
    EXPECT_NEAR(c.y, 240, 1);
    EXPECT_NEAR(tl.x, 0, 2);
    EXPECT_NEAR(tl.y, 0, 2);
    EXPECT_EQ(g_nToolKind, 3);
}

TEST_F(InputRouting, RealTimePanFollowsMovesOfMoreThanOnePixel)
{
    m_view.m_bRealTimePan = TRUE;
    m_view.PanByMouse();
    Tracker t = Track(100, 100);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 100);
    // One pixel is dropped, not kept for the next move.
    Send(WM_MOUSEMOVE, MK_LBUTTON, 101, 101);
    POINT q = Now(t);
    EXPECT_EQ(q.x, 100);
    EXPECT_EQ(q.y, 100);
    EXPECT_EQ(g_bToolActive, 1);
    // The step counts from the dropped position (101, 101), giving (30, 20) and a point at (130,
    // 120). Had the pixel been kept, the point would be at (131, 121).
    Send(WM_MOUSEMOVE, MK_LBUTTON, 131, 121);
    q = Now(t);
    EXPECT_EQ(q.x, 130);
    EXPECT_EQ(q.y, 120);
    EXPECT_EQ(g_bToolActive, 0) << "a pan step puts the armed tool down";
    // A move with another key held does not pan.
    Send(WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, 160, 160);
    q = Now(t);
    EXPECT_EQ(q.x, 130);
    // The release does not pan again.
    Send(WM_LBUTTONUP, 0, 131, 121);
    q = Now(t);
    EXPECT_EQ(q.x, 130);
    EXPECT_EQ(q.y, 120);
    EXPECT_EQ(g_nToolKind, 0);
}

TEST_F(InputRouting, MiddleButtonPansWhateverToolIsArmedAndItsReleaseEndsRealTimePan)
{
    m_view.ZoomWindowByMouse();
    Tracker t = Track(200, 200);
    Send(WM_MBUTTONDOWN, MK_MBUTTON, 200, 200);
    EXPECT_EQ(g_nToolKind, 5);
    EXPECT_TRUE(m_view.m_bRealTimePan);
    // The two moves add up: (40, 30) and then (10, -40) carry the point from (200, 200) to (250,
    // 190), under the pointer.
    Send(WM_MOUSEMOVE, MK_MBUTTON, 240, 230);
    Send(WM_MOUSEMOVE, MK_MBUTTON, 250, 190);
    POINT q = Now(t);
    EXPECT_EQ(q.x, 250);
    EXPECT_EQ(q.y, 190);
    Send(WM_MBUTTONUP, 0, 250, 190);
    EXPECT_EQ(g_nToolKind, -1);
    EXPECT_FALSE(m_view.m_bRealTimePan);
    // Afterwards plain left drags no longer pan in real time.
    Send(WM_MOUSEMOVE, MK_LBUTTON, 300, 300);
    q = Now(t);
    EXPECT_EQ(q.x, 250);
}

TEST_F(InputRouting, CursorFollowsTheArmedTool)
{
    // These checks come before the table is built: a null handle there would read as "neither
    // cursor" and turn the case into the opposite check.
    ASSERT_NE(m_view.m_hCurPan, nullptr);
    ASSERT_NE(m_view.m_hCurZoom, nullptr);
    ASSERT_NE(m_view.m_hCurPan, m_view.m_hCurPick);
    ASSERT_NE(m_view.m_hCurZoom, m_view.m_hCurPick);
    // Tools without a cursor of their own leave it to the default processing (the class cursor).
    struct Case
    {
        int active;
        int kind;
        HCURSOR expected; // null: neither the hand nor the magnifier
    } cases[] = {
        {1, 0, m_view.m_hCurPan}, {1, 5, m_view.m_hCurPan}, {1, 3, m_view.m_hCurZoom}, {1, 1, nullptr},
        {1, 4, nullptr},          {0, 0, nullptr},          {0, 3, nullptr},
    };
    for (const Case& c : cases)
    {
        g_bToolActive = c.active;
        g_nToolKind = c.kind;
        // Clears the cursor left by the previous case, so a match must come from this message.
        SetCursor(nullptr);
        // WM_SETCURSOR carries the hit-test code in the low word and the mouse message that caused
        // it in the high word. A nonzero result means the view set the cursor itself and further
        // processing stops.
        LRESULT r = SendMessageA(m_view.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m_view.m_hWnd),
                                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        if (c.expected)
        {
            EXPECT_EQ(GetCursor(), c.expected) << "armed " << c.active << " kind " << c.kind;
            EXPECT_NE(r, 0);
        }
        else
        {
            EXPECT_NE(GetCursor(), m_view.m_hCurPan) << "armed " << c.active << " kind " << c.kind;
            EXPECT_NE(GetCursor(), m_view.m_hCurZoom) << "armed " << c.active << " kind " << c.kind;
        }
    }
}

TEST_F(InputRouting, SnapCursorsShowTheirMarksWithWhiteSeeThrough)
{
    // A pixel outside every mark, and one on each mark's outline.
    struct Case
    {
        HCURSOR cursor;
        POINT onMark;
    } cases[] = {
        {m_view.m_hCurSnapEnd, {3, 8}},
        {m_view.m_hCurSnapMid, {2, 13}},
        {m_view.m_hCurSnapCenter, {7, 2}},
    };
    HDC hdcScreen = GetDC(nullptr);
    for (const Case& c : cases)
    {
        ASSERT_NE(c.cursor, nullptr);
        ICONINFO info = {};
        // GetIconInfo hands out copies of both bitmaps, which the caller must delete; the cursor
        // itself stays with the view.
        ASSERT_TRUE(GetIconInfo(c.cursor, &info));
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(info.xHotspot, 16u);
        EXPECT_EQ(info.yHotspot, 16u);
        ASSERT_NE(info.hbmColor, nullptr);
        HDC mask = CreateCompatibleDC(hdcScreen), color = CreateCompatibleDC(hdcScreen);
        HGDIOBJ oldMask = SelectObject(mask, info.hbmMask), oldColor = SelectObject(color, info.hbmColor);
        // A cursor pixel is drawn by ANDing the screen with the mask and then XORing the colour.
        // White mask with black colour leaves the screen as it was; black mask shows the colour,
        // as on the mark.
        EXPECT_EQ(GetPixel(mask, 0, 0) & 0xFFFFFF, 0xFFFFFFu) << "white is see-through";
        EXPECT_EQ(GetPixel(color, 0, 0) & 0xFFFFFF, 0u);
        EXPECT_EQ(GetPixel(mask, c.onMark.x, c.onMark.y) & 0xFFFFFF, 0u) << "the mark is opaque";
        EXPECT_NE(GetPixel(color, c.onMark.x, c.onMark.y) & 0xFFFFFF, 0u);
        // A bitmap cannot be deleted while it is selected into a DC, so the old objects go back
        // first.
        SelectObject(mask, oldMask);
        SelectObject(color, oldColor);
        DeleteDC(mask);
        DeleteDC(color);
        DeleteObject(info.hbmMask);
        DeleteObject(info.hbmColor);
    }
    ReleaseDC(nullptr, hdcScreen);
}

TEST_F(InputRouting, ContextMenuIsShownOnlyWhenEnabledWithTheToolKindPutAside)
{
    m_view.PanByMouse();
    m_view.m_bContextMenu = TRUE;
    // The call returns after CloseMenu has ended the menu, so the kind read inside it (-1) and the
    // one read after it (0) show both halves of the swap.
    MenuWatch shown = RightClick(m_view.m_hWnd, 50, 60);
    EXPECT_TRUE(shown.fired) << "the menu's loop ran inside the right-button handler";
    EXPECT_TRUE(shown.menuShown);
    EXPECT_EQ(shown.toolKind, -1);
    EXPECT_EQ(g_nToolKind, 0) << "the kind comes back when the menu closes";

    m_view.m_bContextMenu = FALSE;
    MenuWatch hidden = RightClick(m_view.m_hWnd, 50, 60);
    EXPECT_FALSE(hidden.fired);
    EXPECT_EQ(g_nToolKind, 0);
}

TEST_F(InputRouting, ContextMenuCommandsArmTheTools)
{
    struct Case
    {
        UINT command;
        int kind;
    } cases[] = {
        {kViewMenuPan, 0}, {kViewMenuZoomWindow, 3}, {kViewMenuZoomIn, 1}, {kViewMenuZoomOut, 2}, {kViewMenuZoomAll, 4},
    };
    for (const Case& c : cases)
    {
        // Disarmed before each command, so that a tool left by the previous case cannot satisfy
        // the checks.
        g_bToolActive = 0;
        g_nToolKind = 6;
        SendMessageA(m_view.m_hWnd, WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
        EXPECT_EQ(g_bToolActive, 1) << c.command;
        EXPECT_EQ(g_nToolKind, c.kind) << c.command;
    }
    // Zoom In zooms by 1.33 about the view's centre.
    Tracker t = Track(420, 240);
    SendMessageA(m_view.m_hWnd, WM_COMMAND, MAKEWPARAM(kViewMenuZoomIn, 0), 0);
    EXPECT_NEAR(Now(t).x, 320 + 133, 1);
}

TEST_F(InputRouting, PickRectangleDrawnTwiceLeavesTheWindowAsItWas)
{
    // Carries out any pending paint first, so that the colours read below are those of the
    // finished window.
    UpdateWindow(m_view.m_hWnd);
    HDC hdc = GetDC(m_view.m_hWnd);
    COLORREF before = GetPixel(hdc, 40, 30);
    COLORREF inside = GetPixel(hdc, 60, 50);
    // The corners are passed bottom-right first, so (40, 30) is the rectangle's top-left corner
    // and (60, 50) lies 20 pixels inside it. Inverting with 0xFFFFFF is its own inverse, which is
    // why the same call a second time restores the pixels.
    m_view.DrawXorPickRect(POINT{120, 90}, POINT{40, 30});
    COLORREF drawn = GetPixel(hdc, 40, 30);
    EXPECT_EQ(drawn, before ^ 0xFFFFFF) << "the corner is inverted";
    EXPECT_EQ(GetPixel(hdc, 60, 50), inside) << "only the outline is drawn";
    m_view.DrawXorPickRect(POINT{120, 90}, POINT{40, 30});
    EXPECT_EQ(GetPixel(hdc, 40, 30), before);
    ReleaseDC(m_view.m_hWnd, hdc);
}

namespace {

// Every pixel of the window along a row or column from a to b.
std::vector<COLORREF> PixelsAlong(HWND hWnd, POINT a, POINT b)
{
    std::vector<COLORREF> out;
    HDC hdc = GetDC(hWnd);
    const int n = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    for (int i = 0; i <= n; ++i)
        out.push_back(GetPixel(hdc, a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n));
    ReleaseDC(hWnd, hdc);
    return out;
}

} // namespace

// The band of a drag from (100, 100): a paint halfway wipes it, and the next move draws the band afresh instead of
// bringing the old one back; a pick that ends takes its band away, wherever the ending press is.
TEST_F(InputRouting, BandsLeaveNoGhostAfterARepaintInTheMiddleOfADrag)
{
    // Sets the pick's state directly, with no clicks counted yet, so the next press is its first
    // corner.
    auto armBlockPick = [](CDwgCtrl& v) {
        v.m_bBlockAttPick = TRUE;
        v.m_nPickClicks = 0;
    };
    struct Case
    {
        const char* what;
        std::function<void(CDwgCtrl&)> arm;
        UINT moveFlags; // the zoom tool and the selection drag with the button down; the picks after a click
        POINT end;      // the press that ends the pick; none for the others
    } cases[] = {
        {"zoom window", [](CDwgCtrl& v) { v.ZoomWindowByMouse(); }, MK_LBUTTON, {-1, -1}},
        {"print-window pick",
         [](CDwgCtrl& v) {
             v.m_bPrintAreaPick = TRUE;
             v.m_nPrintAreaClicks = 0;
         },
         0, {-1, -1}},
        {"block-attribute pick ended by the right button", armBlockPick, 0, {200, 180}},
        {"block-attribute pick ended by a press away from the last move", armBlockPick, 0, {150, 140}},
        {"selection pick ended by the right button",
         [](CDwgCtrl& v) {
             v.m_bSelectPick = TRUE;
             v.m_nPickClicks = 0;
         },
         MK_LBUTTON, {200, 180}},
    };
    // Two sides of the band to the corner (x, y) away from the others, which no band to a nearer corner touches.
    auto farSides = [this](int x, int y) {
        std::vector<COLORREF> v = PixelsAlong(m_view.m_hWnd, POINT{x, 110}, POINT{x, y - 10});
        std::vector<COLORREF> h = PixelsAlong(m_view.m_hWnd, POINT{110, y}, POINT{x - 10, y});
        v.insert(v.end(), h.begin(), h.end());
        return v;
    };
    for (const Case& c : cases)
    {
        // Gives a fully painted window without a band, from which the reference pixels are taken
        // before the tool is armed.
        m_view.RedrawNow();
        const std::vector<COLORREF> clean300 = farSides(300, 250), clean200 = farSides(200, 180),
                                    clean150 = farSides(150, 140);
        c.arm(m_view);
        Send(WM_MOUSEMOVE, 0, 100, 100);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 100);
        // For the picks that go on after a click, the button is released before the moves. The
        // drags keep it down.
        if (!c.moveFlags)
            Send(WM_LBUTTONUP, 0, 100, 100);
        Send(WM_MOUSEMOVE, c.moveFlags, 300, 250);
        EXPECT_NE(farSides(300, 250), clean300) << c.what << ": no band drawn";
        m_view.RedrawNow();
        EXPECT_EQ(farSides(300, 250), clean300) << c.what << ": the paint left the band";
        // An outline like that of DrawXorPickRect vanishes when drawn a second time. After a paint
        // has wiped it, the same step would draw it again, so the far sides at (300, 250) must
        // still match the reference. The new band is smaller and does not touch them.
        Send(WM_MOUSEMOVE, c.moveFlags, 200, 180);
        EXPECT_EQ(farSides(300, 250), clean300) << c.what << ": the old band came back";
        EXPECT_NE(farSides(200, 180), clean200) << c.what << ": no band drawn after the paint";
        if (c.end.x >= 0)
        {
            // The end position also selects the button: x of 200 is the right button at the last
            // move's position, and 150 is a left press nearer the start, where a band drawn by the
            // press itself would show up.
            if (c.end.x == 200)
                Send(WM_RBUTTONDOWN, MK_RBUTTON | c.moveFlags, c.end.x, c.end.y);
            else
                Send(WM_LBUTTONDOWN, MK_LBUTTON, c.end.x, c.end.y);
            EXPECT_FALSE(m_view.m_bBlockAttPick || m_view.m_bSelectPick) << c.what;
            EXPECT_EQ(farSides(200, 180), clean200) << c.what << ": the band stayed";
            EXPECT_EQ(farSides(150, 140), clean150) << c.what << ": a band was drawn at the end";
        }
        // The zoom-window and print-window cases stop in mid-drag or mid-pick, so their state is
        // cleared by hand before the next case is armed.
        g_bToolActive = 0;
        g_nToolKind = 6;
        m_view.m_bPrintAreaPick = FALSE;
        m_view.m_bBlockAttPick = m_view.m_bSelectPick = FALSE;
        m_view.m_nPickClicks = 0;
    }
}

namespace {

WNDPROC g_parentProc = nullptr;
int g_parentWheels = 0;

// Stands in for the parent's window procedure, counts wheel messages and passes all messages on,
// so the parent otherwise behaves as before.
LRESULT CALLBACK CountWheels(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_MOUSEWHEEL)
        ++g_parentWheels;
    return CallWindowProcA(g_parentProc, hWnd, msg, wParam, lParam);
}

} // namespace

TEST_F(InputRouting, WheelIsHandedToTheParent)
{
    g_parentWheels = 0;
    g_parentProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(m_hParent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountWheels)));
    Tracker t = Track(320, 240);
    POINT screen = {320, 240};
    // Unlike the button and move messages, WM_MOUSEWHEEL carries screen coordinates.
    ClientToScreen(m_view.m_hWnd, &screen);
    // The high word of wParam is the rotation; 120 is one notch forward.
    SendMessageA(m_view.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(screen.x, screen.y));
    // Put back before the checks, so that TearDown destroys the parent with its own procedure in
    // place.
    SetWindowLongPtrA(m_hParent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_parentProc));
    EXPECT_EQ(g_parentWheels, 1);
    POINT q = Now(t);
    EXPECT_EQ(q.x, 320) << "the view itself does not zoom: the control does";
}

TEST_F(InputRoutingNoDrawing, MessagesDoNothing)
{
    // A pan is armed through the globals, so what holds the messages back is the lack of a drawing
    // and not the lack of a tool.
    g_bToolActive = 1;
    g_nToolKind = 0;
    // (7, 8) matches none of the positions sent below, so any handler that stored its point here
    // would be noticed.
    m_view.m_ptToolAnchor = POINT{7, 8};
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 100);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 150, 150);
    Send(WM_LBUTTONUP, 0, 150, 150);
    EXPECT_EQ(m_view.m_ptToolAnchor.x, 7);
    EXPECT_EQ(m_view.m_ptToolAnchor.y, 8);
    // With a drawing, the press would set the kind to 5 and the release to -1; here it has to stay
    // 0 through both.
    Send(WM_MBUTTONDOWN, MK_MBUTTON, 10, 10);
    EXPECT_EQ(g_nToolKind, 0);
    EXPECT_FALSE(m_view.m_bRealTimePan);
    Send(WM_MBUTTONUP, 0, 10, 10);
    EXPECT_EQ(g_nToolKind, 0);
    MenuWatch menu = RightClick(m_view.m_hWnd, 50, 60);
    EXPECT_FALSE(menu.fired);
    // With a drawing this command would arm kind 3.
    SendMessageA(m_view.m_hWnd, WM_COMMAND, MAKEWPARAM(kViewMenuZoomWindow, 0), 0);
    EXPECT_EQ(g_nToolKind, 0);
}
