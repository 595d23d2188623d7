// The markup layer in a real control window, driven by posted mouse and key messages through the control's message
// pre-translation as a container's loop hands them over: toolbar commands arm the tools, a drag makes a rectangle
// that is painted, selected, grip-dragged, deleted and deselected; red lines are drawn freehand; the context menus
// follow what lies under the cursor; only the current layout's markups are shown and touched.
#include "view/PickFixture.h"

#include <string>
#include <vector>

#include "markup/KVMarkerCirRect.h"
#include "markup/KVMarkerCloud.h"
#include "markup/KVMarkerEllipse.h"
#include "markup/KVMarkerText.h"
#include "markup/KVRectangle.h"
#include "markup/KVRedLine.h"

namespace {

using pickfixture::ComHolder;
using pickfixture::WindowedCtrl;

// The grey that a new marker has as its default line colour, 0x666666, so an exact pixel match
// tells a markup's outline from its white fill.
const COLORREF kShapeLine = RGB(0x66, 0x66, 0x66);
const COLORREF kRed = RGB(0xFF, 0, 0);

// The texts of the context menu that was up, read by a timer inside the menu's own loop.
std::vector<std::string> g_menuItems;
// RightClickMenu clears this before each right click. It stays false when no menu window was
// visible by the time the timer ran, or when the timer never ran.
bool g_menuSeen = false;

// A popup menu runs its own message loop and does not return to the test until it closes. That
// loop still dispatches timer messages, so this callback is where the open menu can be read and
// then dismissed.
void CALLBACK ReadAndCloseMenu(HWND, UINT, UINT_PTR id, DWORD)
{
    // Timers repeat, so this one is stopped first and the callback runs once per right click.
    KillTimer(nullptr, id);
    // #32768 is the system's window class for popup menus.
    HWND hMenuWnd = FindWindowA("#32768", nullptr);
    g_menuSeen = hMenuWnd && IsWindowVisible(hMenuWnd);
    if (HMENU hMenu = hMenuWnd ? reinterpret_cast<HMENU>(SendMessageA(hMenuWnd, 0x01E1 /* MN_GETHMENU */, 0, 0))
                               : nullptr)
    {
        for (int i = 0; i < GetMenuItemCount(hMenu); ++i)
        {
            // The buffer starts zeroed, so an item without text is pushed as an empty string. The
            // vector's size therefore counts every position in the menu.
            char text[64] = {};
            GetMenuStringA(hMenu, i, text, sizeof text, MF_BYPOSITION);
            g_menuItems.push_back(text);
        }
    }
    // Closes the menu without choosing anything. Without this the menu's loop would keep running
    // and Run would not return.
    EndMenu();
}

class MarkupControl : public pickfixture::PickControl
{
protected:
    // The base set-up comes first because Open needs the control and its view. A failed assertion
    // here is fatal, so the test body is then skipped.
    void SetUp() override
    {
        PickControl::SetUp();
        Open(QUILLON_SOURCE_DIR "/samples/plan.dxf");
        ASSERT_TRUE(View().m_pDb);
    }

    // SetDwgFile, as a container calls it.
    void Open(const char* pszPath)
    {
        char path[MAX_PATH];
        GetFullPathNameA(pszPath, MAX_PATH, path, nullptr);
        wchar_t wide[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH);
        VARIANT name;
        VariantInit(&name);
        name.vt = VT_BSTR;
        // The string belongs to this function: VariantClear frees it, and only after the call has
        // returned.
        name.bstrVal = SysAllocString(wide);
        EXPECT_EQ(Method(26, {name}), S_OK);
        VariantClear(&name);
        // Paints any pending area at once, so the first posted message meets a view that has
        // already drawn the file.
        UpdateWindow(View().m_hWnd);
    }

    // Posts to the view, then lets the messages through the container's loop.
    void Post(UINT msg, WPARAM flags, int x, int y)
    {
        PostMessageA(View().m_hWnd, msg, flags, MAKELPARAM(x, y));
        Run();
    }
    // Both messages are queued before the loop runs, so the key-up is already waiting while the
    // key-down is handled.
    void Key(WPARAM vk)
    {
        PostMessageA(View().m_hWnd, WM_KEYDOWN, vk, 0);
        PostMessageA(View().m_hWnd, WM_KEYUP, vk, 0);
        Run();
    }
    // Toolbar commands go to the control's window, whereas the tests post context menu commands to
    // the view.
    void Command(UINT id)
    {
        PostMessageA(Ctrl().m_hWnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        Run();
    }
    // Handles messages until the queue is empty and never waits for more, so whatever a posted
    // message caused is done when this returns. Only keyboard messages are offered to
    // PreTranslateMessage.
    void Run()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            // A key that the control has taken must not be dispatched as well, or it could be
            // acted on twice.
            if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST && Ctrl().PreTranslateMessage(&msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Starts with a move without the button, so the hover state belongs to the starting point when
    // the press arrives. It then passes the midpoint: from (100, 100) to (300, 200) that is (200,
    // 150).
    void Drag(POINT from, POINT to)
    {
        Post(WM_MOUSEMOVE, 0, from.x, from.y);
        Post(WM_LBUTTONDOWN, MK_LBUTTON, from.x, from.y);
        Post(WM_MOUSEMOVE, MK_LBUTTON, (from.x + to.x) / 2, (from.y + to.y) / 2);
        Post(WM_MOUSEMOVE, MK_LBUTTON, to.x, to.y);
        Post(WM_LBUTTONUP, 0, to.x, to.y);
    }
    // Still sends two moves with the button down, but over no distance.
    void Click(POINT p) { Drag(p, p); }
    // The order matters: the timer must exist before the right click is handled, because Run is
    // blocked inside the menu's loop as long as the menu is up. An empty result means that no menu
    // was read.
    std::vector<std::string> RightClickMenu(int x, int y)
    {
        g_menuItems.clear();
        g_menuSeen = false;
        UINT_PTR id = SetTimer(nullptr, 0, 200, ReadAndCloseMenu);
        PostMessageA(View().m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
        PostMessageA(View().m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(x, y));
        Run();
        // With no menu, Run can return before the 200 ms are over. A timer left behind would fire
        // in a later Run and close or record a menu that belongs to another step.
        if (!g_menuSeen)
            KillTimer(nullptr, id);
        return g_menuItems;
    }
    // A pixel of the window as the last paint left it.
    COLORREF Shown(int x, int y)
    {
        // Forces the whole view to repaint before returning, so the pixel reflects the present
        // state of the markups and not an older paint.
        RedrawWindow(View().m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        HDC hdc = GetDC(View().m_hWnd);
        const COLORREF cr = GetPixel(hdc, x, y);
        ReleaseDC(View().m_hWnd, hdc);
        return cr;
    }
    // Null when the entity is not a CKVMarkerRect, so callers assert the result before using it.
    CKVMarkerRect* Rect(int i) { return DYNAMIC_DOWNCAST(CKVMarkerRect, View().m_markups.GetAt(i)); }
    HCURSOR CursorShown()
    {
        // The cursor is cleared first, so one left over from an earlier step cannot pass for the
        // answer. The message is sent, not posted, and has been handled when GetCursor is called.
        SetCursor(nullptr);
        SendMessageA(View().m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(View().m_hWnd),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    }
};

} // namespace

// The red-line command, 1158, stands last on purpose: the checks after the loop look at the state
// it leaves. It is also the one command here that selects a kind without arming.
TEST_F(MarkupControl, ToolbarCommandsArmTheTools)
{
    struct Case
    {
        UINT command;
        int kind;
        BOOL armed;
    } cases[] = {{1159, 5, TRUE}, {1160, 1, TRUE}, {1161, 2, TRUE}, {1162, 3, TRUE}, {1163, 4, TRUE}, {1158, 0, FALSE}};
    for (const Case& c : cases)
    {
        // Set again for each command, so that every one of them has to clear it itself.
        g_bToolActive = 1;
        Command(c.command);
        EXPECT_EQ(View().m_drawMarker.m_nKind, c.kind) << c.command;
        EXPECT_EQ(View().m_drawMarker.m_bArmed, c.armed) << c.command;
        EXPECT_EQ(g_bToolActive, 0) << "the zoom or pan tool gives way";
    }
    EXPECT_EQ(View().m_nOperation, 1);
    EXPECT_EQ(CursorShown(), View().m_hCurPen);
}

TEST_F(MarkupControl, ARectangleIsDrawnSelectedGripDraggedDeletedAndDeselected)
{
    Command(1160);
    Drag({100, 100}, {300, 200});
    ASSERT_EQ(View().m_markups.GetCount(), 1);
    CKVMarkerRect* rect = Rect(0);
    ASSERT_TRUE(rect);
    EXPECT_FALSE(View().m_drawMarker.m_bArmed) << "one shape per arming";
    EXPECT_EQ(rect->m_strTitle, CString("Marker 1"));
    EXPECT_EQ(rect->m_strLayout, View().m_strCurLayout);
    EXPECT_EQ(Shown(200, 100), kShapeLine) << "the frame's top edge";
    EXPECT_EQ(Shown(200, 150), RGB(255, 255, 255)) << "the fill";

    // A click inside selects it and shows its grips; the cursor there is the move cursor.
    Click({200, 150});
    EXPECT_TRUE(rect->IsSelected());
    ASSERT_EQ(rect->m_grips.size(), 6u);
    Post(WM_MOUSEMOVE, 0, 200, 150);
    EXPECT_EQ(View().m_nDimMode, 4);
    EXPECT_EQ(CursorShown(), View().m_hCurSizeAll);
    Post(WM_MOUSEMOVE, 0, 300, 100);
    EXPECT_EQ(View().m_nDimMode, 2);
    EXPECT_EQ(CursorShown(), View().m_hCurSizeNESW);

    // The upper-right grip dragged outwards grows the box.
    Drag({300, 100}, {350, 60});
    // World y grows upwards and pixel y downwards, so the box maximum is the upper-right corner on
    // screen. The drag moves that corner from (300, 100) to (350, 60), and the minimum stays at
    // (100, 200).
    POINT hi = Pix(rect->m_ptBoxMax.m_dPtx, rect->m_ptBoxMax.m_dPty);
    POINT lo = Pix(rect->m_ptBoxMin.m_dPtx, rect->m_ptBoxMin.m_dPty);
    EXPECT_EQ(hi.x, 350);
    EXPECT_EQ(hi.y, 60);
    EXPECT_EQ(lo.x, 100);
    EXPECT_EQ(lo.y, 200);
    // The same kind is seen after End Redline and after a text box has been placed.
    EXPECT_EQ(View().m_drawMarker.m_nKind, 8);
    EXPECT_EQ(Shown(200, 60), kShapeLine);

    // Esc deselects; Delete then leaves it alone, and deletes it once it is selected again.
    Click({200, 150});
    // Without a selection to start from, the Esc check below would pass for nothing.
    ASSERT_TRUE(rect->IsSelected());
    Key(VK_ESCAPE);
    EXPECT_FALSE(rect->IsSelected());
    Key(VK_DELETE);
    EXPECT_FALSE(rect->IsDeleted());
    Click({200, 150});
    Key(VK_DELETE);
    EXPECT_TRUE(rect->IsDeleted());
    // The drawing may have something of its own at this pixel, so only the frame's colour is ruled
    // out.
    EXPECT_NE(Shown(200, 60), kShapeLine);
}

TEST_F(MarkupControl, EveryShapeToolDragsOutItsShapeAndTheTextToolPlacesABoxAtTheClick)
{
    struct Case
    {
        UINT command;
        CRuntimeClass* pClass;
    } cases[] = {
        {1160, RUNTIME_CLASS(CKVMarkerRect)},
        {1161, RUNTIME_CLASS(CKVMarkerCirRect)},
        {1162, RUNTIME_CLASS(CKVMarkerEllipse)},
        {1163, RUNTIME_CLASS(CKVMarkerCloud)},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        Command(c.command);
        Drag({100, 100}, {300, 200});
        ASSERT_EQ(View().m_markups.GetCount(), ++n);
        CKVEntity* p = View().m_markups.GetAt(n - 1);
        // Compares the exact class. An IsKindOf test would also accept a class derived from the
        // expected one.
        EXPECT_EQ(p->GetRuntimeClass(), c.pClass);
        // Called only for its repaint; the pixel itself is not used.
        Shown(0, 0);
        // Counted over the box plus a margin of 5 pixels, since a curved outline need not pass
        // through a given pixel of the box edge.
        int frame = 0;
        HDC hdc = GetDC(View().m_hWnd);
        for (int y = 95; y <= 205; ++y)
            for (int x = 95; x <= 305; ++x)
                frame += GetPixel(hdc, x, y) == kShapeLine;
        ReleaseDC(View().m_hWnd, hdc);
        EXPECT_GT(frame, 100) << "the outline is painted in the shapes' line colour";
        View().EndTextEdit();
        // A deleted markup is no longer painted but keeps its place in the list. The next shape's
        // pixel count is therefore its own, while n goes on rising.
        p->SetDeleted(TRUE);
    }
    Command(1159);
    Click({150, 120});
    View().EndTextEdit();
    // The four deleted shapes still count, so the text markup is the fifth entry, at index 4.
    ASSERT_EQ(View().m_markups.GetCount(), n + 1);
    CKVMarkerText* text = DYNAMIC_DOWNCAST(CKVMarkerText, View().m_markups.GetAt(n));
    ASSERT_TRUE(text);
    const POINT lo = Pix(text->m_ptBoxMin.m_dPtx, text->m_ptBoxMin.m_dPty);
    const POINT hi = Pix(text->m_ptBoxMax.m_dPtx, text->m_ptBoxMax.m_dPty);
    EXPECT_EQ(hi.x - lo.x, 220);
    EXPECT_EQ(lo.y - hi.y, 60);
    EXPECT_EQ(View().m_drawMarker.m_nKind, 8) << "one text box per arming";
}

// A shape needs an extent, unlike the text tool, which places a box of fixed size at a plain
// click. A failed attempt does not use up the arming, so one Command serves all three attempts.
TEST_F(MarkupControl, AClickWithoutADragMakesNoShapeAndTheToolStaysArmed)
{
    Command(1160);
    Click({150, 150});
    EXPECT_EQ(View().m_markups.GetCount(), 0);
    EXPECT_TRUE(View().m_drawMarker.m_bArmed);
    Drag({150, 150}, {150, 250}); // no width
    EXPECT_EQ(View().m_markups.GetCount(), 0);
    Drag({150, 150}, {250, 250});
    EXPECT_EQ(View().m_markups.GetCount(), 1);
}

TEST_F(MarkupControl, RedLinesAreDrawnFreehandUntilEndRedline)
{
    Command(1158);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 60, 300);
    // Twenty moves along a slope, from (70, 298) to (260, 250), which is where the button is
    // released.
    for (int x = 70; x <= 260; x += 10)
        Post(WM_MOUSEMOVE, MK_LBUTTON, x, 300 - (x - 60) / 4);
    Post(WM_LBUTTONUP, 0, 260, 250);
    // No new Command is needed: the red-line tool stays on after a stroke, where a shape tool
    // gives one shape per arming.
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 60, 350);
    Post(WM_MOUSEMOVE, MK_LBUTTON, 200, 350);
    Post(WM_LBUTTONUP, 0, 200, 350);
    ASSERT_EQ(View().m_markups.GetCount(), 2);
    CKVRedLine* line = DYNAMIC_DOWNCAST(CKVRedLine, View().m_markups.GetAt(1));
    ASSERT_TRUE(line);
    // The press and the single move give the two vertices. Releasing at the same point adds none.
    EXPECT_EQ(line->m_arrVertices.size(), 2u);
    EXPECT_EQ(line->m_strLayout, View().m_strCurLayout);
    // Halfway between the vertices at x 60 and 200, so this checks the segment and not an end
    // point.
    EXPECT_EQ(Shown(130, 350), kRed);

    // The red-line tool's menu ends it.
    const std::vector<std::string> items = RightClickMenu(400, 400);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], "End Redline");
    EXPECT_EQ(View().m_drawMarker.m_nKind, 0) << "the menu does not end the tool by itself";
    // The helper closed the menu without a choice, so the command that the item stands for is
    // posted by hand.
    PostMessageA(View().m_hWnd, WM_COMMAND, MAKEWPARAM(kMenuEndRedline, 0), 0);
    Run();
    EXPECT_EQ(View().m_drawMarker.m_nKind, 8);
    EXPECT_EQ(View().m_nOperation, -1);

    // A click near a vertex highlights the line; the markup menu then offers no properties.
    Click({130, 351});
    // The click was one pixel off the segment but 70 pixels from either vertex. The next one is 2
    // pixels from the vertex at (200, 350).
    EXPECT_FALSE(line->m_bHighlight) << "only the vertices count";
    Click({200, 352});
    EXPECT_TRUE(line->m_bHighlight);
    EXPECT_EQ(View().m_pCurRedLine, line);
    const std::vector<std::string> lineMenu = RightClickMenu(400, 400);
    ASSERT_EQ(lineMenu.size(), 1u);
    EXPECT_EQ(lineMenu[0], "Delete");

    // A shape tool armed while red lines are drawn takes over from them: left on, the red-line operation would keep
    // markup selection and the dimension menu off, with no "End Redline" menu left to end it.
    Command(1158);
    EXPECT_EQ(View().m_nOperation, 1);
    Command(1160);
    EXPECT_EQ(View().m_nOperation, -1);
    EXPECT_TRUE(View().m_drawMarker.m_bArmed);
}

TEST_F(MarkupControl, ContextMenusFollowWhatIsUnderTheCursor)
{
    Command(1160);
    Drag({100, 100}, {300, 200});
    const std::vector<std::string> onMarker = RightClickMenu(200, 150);
    ASSERT_EQ(onMarker.size(), 2u);
    EXPECT_EQ(onMarker[0], "Delete");
    EXPECT_EQ(onMarker[1], "Property");
    // The right click alone makes the markup under the cursor the current one; no left click came
    // before it.
    EXPECT_EQ(View().m_markups.GetCurMarkup(), View().m_markups.GetAt(0));
    const std::vector<std::string> empty = RightClickMenu(500, 400);
    ASSERT_EQ(empty.size(), 5u);
    EXPECT_EQ(empty[0], "Pan");
    // The menu's Delete deletes the selected markups.
    Click({200, 150});
    PostMessageA(View().m_hWnd, WM_COMMAND, MAKEWPARAM(kMenuMarkupDelete, 0), 0);
    Run();
    EXPECT_TRUE(View().m_markups.GetAt(0)->IsDeleted());
    EXPECT_EQ(RightClickMenu(200, 150).size(), 5u) << "a deleted markup is offered no menu";
}

// Markups are deleted in the middle of two gestures, and each gesture is then carried on to its
// end. A pointer kept to a deleted markup would be used by those later moves and releases.
TEST_F(MarkupControl, DeletingAllMarkupsDuringAGripDragOrARedLineLeavesNothingPointingAtThem)
{
    Command(1160);
    Drag({100, 100}, {300, 200});
    Click({200, 150});
    // Pressed on the upper-right grip and not released, so the grip edit is still open when
    // everything is deleted.
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 300, 100);
    Post(WM_MOUSEMOVE, MK_LBUTTON, 320, 90);
    ASSERT_TRUE(View().m_drawMarker.m_bGripEdit);
    ASSERT_EQ(Method(53), S_OK); // DelAllMarkup
    EXPECT_EQ(View().m_markups.GetCount(), 0);
    EXPECT_EQ(View().m_drawMarker.m_gripEdit.m_pMarker, nullptr);
    EXPECT_FALSE(View().m_drawMarker.m_bGripEdit);
    EXPECT_EQ(View().m_markups.GetCurMarkup(), nullptr);
    Post(WM_MOUSEMOVE, MK_LBUTTON, 340, 80);
    Post(WM_LBUTTONUP, 0, 340, 80);
    EXPECT_TRUE(View().m_pDevice) << "the drawing is still shown";

    Command(1158);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 60, 300);
    Post(WM_MOUSEMOVE, MK_LBUTTON, 90, 300);
    Post(WM_LBUTTONUP, 0, 90, 300);
    // Not run here: the command stays queued and is handled ahead of the messages of the Click
    // below, which needs the tool to be off.
    PostMessageA(View().m_hWnd, WM_COMMAND, MAKEWPARAM(kMenuEndRedline, 0), 0);
    Click({90, 301});
    ASSERT_NE(View().m_pCurRedLine, nullptr);
    Command(1158);
    // Starts a stroke while the earlier line is still the current one, so the deletion has to
    // clear that pointer without ending the stroke.
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 60, 320);
    ASSERT_EQ(Method(53), S_OK);
    EXPECT_EQ(View().m_pCurRedLine, nullptr);
    Post(WM_MOUSEMOVE, MK_LBUTTON, 80, 320);
    Post(WM_LBUTTONUP, 0, 80, 320);
    EXPECT_EQ(View().m_markups.GetCount(), 1) << "the stroke under way still ends in a line";
    // The rectangle and the first red line were made before this one, so its number has to lie
    // above 2.
    const int nextId = View().m_markups.GetAt(0)->GetEntityID();
    EXPECT_GT(nextId, 2) << "ids go on after the markups are gone";
}

TEST_F(MarkupControl, OnlyTheCurrentLayoutsMarkupsAreShownAndTouched)
{
    Open(QUILLON_SOURCE_DIR "/tests/control/fixtures/layouts.dxf");
    ASSERT_TRUE(View().m_pDb);
    const CString shown = View().m_strCurLayout;
    ASSERT_FALSE(shown.IsEmpty());
    Command(1160);
    Drag({100, 100}, {200, 200});
    Command(1160);
    Drag({300, 100}, {400, 200});
    ASSERT_EQ(View().m_markups.GetCount(), 2);
    // Changing the layout name is enough to take the second rectangle out of view; it stays in the
    // list.
    Rect(1)->m_strLayout = "Elsewhere";
    EXPECT_EQ(Shown(150, 100), kShapeLine);
    EXPECT_NE(Shown(350, 100), kShapeLine);
    EXPECT_FALSE(View().IsMarkupAt(350, 150));
    // Selected on another layout, it is neither deselected by Esc nor deleted.
    Rect(1)->SetSelected(TRUE);
    // The selection was set directly on the object, because a click does not reach a markup of
    // another layout.
    Key(VK_ESCAPE);
    Key(VK_DELETE);
    EXPECT_TRUE(Rect(1)->IsSelected());
    EXPECT_FALSE(Rect(1)->IsDeleted());
    // Shown in its own layout, letter case aside.
    Rect(1)->m_strLayout = shown;
    Rect(1)->m_strLayout.MakeUpper();
    EXPECT_EQ(Shown(350, 100), kShapeLine);
}

// Uses a bare control object with no window and no open file, so the fixture is not needed.
TEST(MarkupWithoutADrawing, EscDeselectsAndNothingFails)
{
    CDwgCtrl view;
    view.m_strCurLayout = "Model";
    auto rect = std::make_unique<CKVMarkerRect>();
    rect->m_pView = &view;
    rect->m_strLayout = "Model";
    rect->SetSelected(TRUE);
    // The list takes over ownership and rect is empty afterwards, so the returned pointer is used
    // from here on.
    CKVEntity* p = view.m_markups.AddTail(std::move(rect));
    g_nToolKind = 0;
    view.CancelCommand();
    EXPECT_FALSE(p->IsSelected());
    EXPECT_EQ(g_nToolKind, -1);
    // The tools do nothing without a drawing.
    view.BeginMarkupRect();
    EXPECT_FALSE(view.m_drawMarker.m_bArmed);
    view.AddTextMarkupAt(10, 10);
    view.FinishMarkerShape(50, 50);
    // Still only the rectangle added by hand: neither the text nor the shape call added an entry.
    EXPECT_EQ(view.m_markups.GetCount(), 1);
    // This global outlives the view, and CancelCommand left it at -1. The checks above do not
    // return on failure, so it is set in either case.
    g_nToolKind = 6;
}
