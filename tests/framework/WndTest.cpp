/*
 * Drives the window, control and menu wrappers with real Win32 windows and checks how messages
 * travel through the message maps. The window classes here record what their handlers receive, and
 * the tests send messages to them and then read the recorded fields. Notifications go to the
 * parent window first, which offers them to the child control that sent them before trying its own
 * map entries. Most tests share a top-level window that the fixture creates before the test and
 * destroys after it. Other tests cover handle-to-object lookup, attaching and subclassing, class
 * registration and menu ownership.
 */
#include "framework/CommonControls.h"
#include "framework/DC.h"
#include "framework/Menu.h"
#include "framework/WinApp.h"
#include "framework/Wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// WM_APP starts the range set aside for private application messages, so this number cannot clash
// with a system or control message.
const UINT WM_TEST_CUSTOM = WM_APP + 1;

// Records each handled message in calls, in order of arrival, and keeps the decoded arguments in
// plain fields for the tests to compare.
class CTestWnd : public CWnd {
public:
    std::vector<std::string> calls;
    // Starting values such as -1 and 99 differ from what the handlers store in these tests, so an
    // untouched field shows that its handler did not run.
    int createCx = -1;
    UINT sizeType = 99;
    int sizeCx = -1, sizeCy = -1;
    UINT buttonFlags = 0;
    CPoint buttonPoint{-1, -1};
    UINT wheelFlags = 0;
    short wheelDelta = 0;
    CPoint wheelPoint;
    UINT rangeId = 0;
    WPARAM customW = 0;
    LPARAM customL = 0;
    UINT_PTR notifyId = 0;
    // Virtual key that PreTranslateMessage swallows. Zero is not a valid key code, so by default
    // no key is eaten.
    int eatKey = 0;
    std::vector<UINT> tipIds;
    BOOL postNcDestroyed = FALSE;

    // Returning TRUE ends the processing of the message, so the window it was posted to never
    // receives it. FALSE lets it go on to be dispatched.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN && (int)pMsg->wParam == eatKey) {
            calls.push_back("pretranslate");
            return TRUE;
        }
        return FALSE;
    }

protected:
    // Just sets a flag. These objects live on the stack or inside the fixture, so they must not
    // delete themselves here.
    void PostNcDestroy() override { postNcDestroyed = TRUE; }

    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        createCx = cs->cx;
        calls.push_back("create");
        // The result goes back to Windows as the answer to WM_CREATE, where -1 would abort the
        // creation of the window.
        return CWnd::OnCreate(cs);
    }
    afx_msg void OnSize(UINT nType, int cx, int cy)
    {
        CWnd::OnSize(nType, cx, cy);
        sizeType = nType;
        sizeCx = cx;
        sizeCy = cy;
        calls.push_back("size");
    }
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point)
    {
        buttonFlags = nFlags;
        buttonPoint = point;
        calls.push_back("lbuttondown");
    }
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
    {
        wheelFlags = nFlags;
        wheelDelta = zDelta;
        wheelPoint = pt;
        return TRUE;
    }
    afx_msg void OnKeyDown(UINT, UINT, UINT) { calls.push_back("keydown"); }
    afx_msg void OnDestroy()
    {
        calls.push_back("destroy");
        CWnd::OnDestroy();
    }
    afx_msg void OnCommand100() { calls.push_back("command100"); }
    afx_msg void OnCommandRange(UINT nID) { rangeId = nID; }
    afx_msg void OnButton7() { calls.push_back("button7"); }
    afx_msg LRESULT OnCustom(WPARAM w, LPARAM l)
    {
        customW = w;
        customL = l;
        // An unusual value, so that a test can tell this result from a default reply of 0.
        return 4242;
    }
    // The return value decides whether the search through the map ends here. For 401 it is TRUE
    // and the result 5 stands; for 402 it is FALSE, so OnTipFallback runs next and overwrites the
    // 5 with 6.
    afx_msg BOOL OnTipText(UINT id, NMHDR*, LRESULT* pResult)
    {
        tipIds.push_back(id);
        *pResult = 5;
        return id == 401;  // 402 falls through to the next entry
    }
    afx_msg void OnTipFallback(NMHDR*, LRESULT* pResult) { *pResult = 6; }
    afx_msg void OnClick300(NMHDR* pNMHDR, LRESULT* pResult)
    {
        notifyId = pNMHDR->idFrom;
        *pResult = 77;
    }
    DECLARE_MESSAGE_MAP()
};

// The order of the two TTN_GETDISPINFOA entries matters: the range 400 to 410 precedes the single
// entry for 402, so OnTipText sees 402 first and can pass it on. Buttons 7 and 8 share a handler,
// which lets a test compare a control that reflects its click with one that does not.
BEGIN_MESSAGE_MAP(CTestWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
    ON_WM_DESTROY()
    ON_COMMAND(100, OnCommand100)
    ON_COMMAND_RANGE(200, 210, OnCommandRange)
    ON_BN_CLICKED(7, OnButton7)
    ON_BN_CLICKED(8, OnButton7)
    ON_MESSAGE(WM_TEST_CUSTOM, OnCustom)
    ON_NOTIFY(NM_CLICK, 300, OnClick300)
    ON_NOTIFY_EX_RANGE(TTN_GETDISPINFOA, 400, 410, OnTipText)
    ON_NOTIFY(TTN_GETDISPINFOA, 402, OnTipFallback)
END_MESSAGE_MAP()

// Overrides one handler; the base map still serves the rest.
class CDerivedWnd : public CTestWnd {
public:
    int derivedSizes = 0;

protected:
    // Leaves out the base call on purpose, so sizeCx in the base class keeps its -1 and shows
    // which handler ran.
    afx_msg void OnSize(UINT, int, int) { ++derivedSizes; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWnd, CTestWnd)
    ON_WM_SIZE()
END_MESSAGE_MAP()

// A list view that handles its own NM_CLICK.
class CReflectingList : public CListCtrl {
public:
    int clicks = 0;

protected:
    // The result 9 differs from the 77 that the parent's OnClick300 stores, so the reply tells
    // which side handled the click.
    afx_msg void OnReflectedClick(NMHDR*, LRESULT* pResult)
    {
        ++clicks;
        *pResult = 9;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingList, CListCtrl)
    ON_NOTIFY_REFLECT(NM_CLICK, OnReflectedClick)
END_MESSAGE_MAP()

// A static that picks its own colours, and an owner-drawn button.
class CColourStatic : public CStatic {
public:
    // A member, because Windows goes on using the returned brush after CtlColor has ended; a local
    // brush would be destroyed too early.
    CBrush brush{RGB(1, 2, 3)};
    UINT kind = 99;

protected:
    // Answers for the control itself: the text colour is set on the device context that came with
    // the message, and the returned brush becomes the reply to it.
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor)
    {
        kind = nCtlColor;
        pDC->SetTextColor(RGB(200, 0, 0));
        return brush;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColourStatic, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CDrawnButton : public CButton {
public:
    UINT drawnId = 0;
    // A plain virtual override; this class has no message map of its own, so the base classes must
    // route WM_DRAWITEM here.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override { drawnId = lpDrawItemStruct->CtlID; }
};

// An edit that watches its characters and lets the edit control insert them.
class CCountingEdit : public CEdit {
public:
    int chars = 0;
    // Character code to hold back. The default 0 lets ordinary characters through.
    UINT blocked = 0;

protected:
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        ++chars;
        // Only the base call passes the character to the edit control, so skipping it drops the
        // character while chars still counts it.
        if (nChar != blocked) CEdit::OnChar(nChar, nRepCnt, nFlags);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingEdit, CEdit)
    ON_WM_CHAR()
END_MESSAGE_MAP()

// A button that handles its own click notification.
class CReflectingButton : public CButton {
public:
    int clicks = 0;

protected:
    afx_msg void OnReflectedClick() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, OnReflectedClick)
END_MESSAGE_MAP()

class WndTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running with a window that does not exist.
    void SetUp() override
    {
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, "test", WS_OVERLAPPEDWINDOW, 10, 10, 240, 160, nullptr, nullptr));
    }
    void TearDown() override
    {
        // A test may have destroyed the window itself, which leaves m_hWnd null.
        if (wnd.m_hWnd) wnd.DestroyWindow();
    }
    CTestWnd wnd;
};

}  // namespace

TEST_F(WndTest, CreateRoutesThroughTheMap)
{
    // 240 is the width that SetUp passed to CreateEx, so the creation data reached OnCreate
    // unchanged.
    EXPECT_EQ(wnd.createCx, 240);
    ASSERT_FALSE(wnd.calls.empty());
    EXPECT_EQ(wnd.calls.front(), "create");
    // Both lookups must give the fixture's own object; FromHandle may not make a temporary wrapper
    // when a permanent object exists.
    EXPECT_EQ(CWnd::FromHandle(wnd.m_hWnd), &wnd);
    EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
}

TEST_F(WndTest, HandlersGetDecodedArguments)
{
    wnd.SendMessage(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(123, 45));
    EXPECT_EQ(wnd.sizeType, (UINT)SIZE_MAXIMIZED);
    EXPECT_EQ(wnd.sizeCx, 123);
    EXPECT_EQ(wnd.sizeCy, 45);

    // Coordinates are signed 16-bit halves. MAKELPARAM packs -5 as 0xFFFB, which would come out as
    // 65531 if it were not sign-extended.
    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(-5, 7));
    EXPECT_EQ(wnd.buttonFlags, (UINT)(MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(wnd.buttonPoint, CPoint(-5, 7));

    // The wheel delta is the signed high word of wParam: -240 travels as 0xFF10 and has to come
    // back negative.
    wnd.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, (WORD)(short)-240), MAKELPARAM(300, 400));
    EXPECT_EQ(wnd.wheelFlags, (UINT)MK_CONTROL);
    EXPECT_EQ(wnd.wheelDelta, -240);
    EXPECT_EQ(wnd.wheelPoint, CPoint(300, 400));

    EXPECT_EQ(wnd.SendMessage(WM_TEST_CUSTOM, 11, 22), 4242);
    EXPECT_EQ(wnd.customW, 11u);
    EXPECT_EQ(wnd.customL, 22);
}

TEST_F(WndTest, CommandsAndRanges)
{
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(100, 0), 0);
    // An accelerator puts 1 in the high word where a menu puts 0, and both must reach the same
    // ON_COMMAND entry.
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(100, 1), 0);  // accelerator
    EXPECT_EQ(std::count(wnd.calls.begin(), wnd.calls.end(), "command100"), 2);
    // 205 lies inside the range 200 to 210, and 211 below is the first id past its end. The reset
    // in between keeps the old 205 from hiding a wrong match.
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(205, 0), 0);
    EXPECT_EQ(wnd.rangeId, 205u);
    wnd.rangeId = 0;
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(211, 0), 0);
    EXPECT_EQ(wnd.rangeId, 0u);
}

TEST_F(WndTest, UnhandledMessagesReachDefWindowProc)
{
    // The map has no entry for the text messages, so the default procedure must store and return
    // the caption.
    wnd.SetWindowText("caption text");
    CString text;
    wnd.GetWindowText(text);
    EXPECT_EQ(text, "caption text");
    EXPECT_EQ(wnd.GetWindowTextLength(), 12);
    // A handler calling the base keeps the default behaviour too.
    wnd.MoveWindow(0, 0, 300, 200);
    CRect rc;
    wnd.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 300);
    EXPECT_EQ(wnd.sizeType, (UINT)SIZE_RESTORED);
}

TEST_F(WndTest, ControlNotificationsAndReflection)
{
    CReflectingButton reflecting;
    ASSERT_TRUE(reflecting.Create("r", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 50, 20), &wnd, 7));
    HWND plain = ::CreateWindowExA(0, "BUTTON", "p", WS_CHILD | BS_PUSHBUTTON, 0, 30, 50, 20, wnd.m_hWnd,
                                   (HMENU)8, nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    // The parent has its own entry for id 7, but the notification is first offered to the object
    // behind the handle in lParam, and that object handles it.
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), (LPARAM)reflecting.m_hWnd);
    EXPECT_EQ(reflecting.clicks, 1);
    EXPECT_EQ(std::count(wnd.calls.begin(), wnd.calls.end(), "button7"), 0);  // the child handled it
    // Button 8 was made with the raw API and has no wrapper that could handle the click, so the
    // parent's entry runs.
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(8, BN_CLICKED), (LPARAM)plain);
    EXPECT_EQ(std::count(wnd.calls.begin(), wnd.calls.end(), "button7"), 1);
    // BM_CLICK makes the button simulate a press and send BN_CLICKED to its parent before the call
    // returns, so clicks can be checked at once.
    reflecting.SendMessage(BM_CLICK);  // the real control notifies its parent
    EXPECT_EQ(reflecting.clicks, 2);
    EXPECT_TRUE(reflecting.IsKindOf(RUNTIME_CLASS(CButton)));
}

TEST_F(WndTest, NotifyEntriesSetTheResult)
{
    HWND child = ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, wnd.m_hWnd, (HMENU)300, nullptr, nullptr);
    // The fields are the sending window, its id and the notification code; an ON_NOTIFY entry has
    // to match both id and code.
    NMHDR hdr = {child, 300, (UINT)NM_CLICK};
    EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 300, (LPARAM)&hdr), 77);
    EXPECT_EQ(wnd.notifyId, 300u);
    // Same sender and id but another code, so OnClick300 must stay out of it.
    NMHDR other = {child, 300, (UINT)NM_DBLCLK};
    wnd.notifyId = 0;
    wnd.SendMessage(WM_NOTIFY, 300, (LPARAM)&other);
    EXPECT_EQ(wnd.notifyId, 0u);
}

TEST_F(WndTest, ColoursAndOwnerDrawingReflectToTheControl)
{
    CColourStatic label;
    ASSERT_TRUE(label.Create("label", WS_VISIBLE, CRect(0, 0, 60, 20), &wnd, 20));
    HDC dc = ::GetDC(wnd.m_hWnd);
    // Windows sends this message to the parent with the control's handle in lParam. The test sends
    // it by hand and expects the parent to return the brush that the label chose.
    LRESULT r = wnd.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)label.m_hWnd);
    EXPECT_EQ((HBRUSH)r, (HBRUSH)label.brush);
    EXPECT_EQ(label.kind, (UINT)CTLCOLOR_STATIC);
    // The CDC given to the handler wraps this same device context, so its colour change is visible
    // here.
    EXPECT_EQ(::GetTextColor(dc), RGB(200, 0, 0));
    ::ReleaseDC(wnd.m_hWnd, dc);

    CDrawnButton button;
    ASSERT_TRUE(button.Create("", WS_VISIBLE | BS_OWNERDRAW, CRect(0, 30, 60, 50), &wnd, 21));
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = 21;
    dis.hwndItem = button.m_hWnd;
    // The owner-draw request also goes to the parent, which must find the button through hwndItem
    // and call its DrawItem.
    EXPECT_EQ(wnd.SendMessage(WM_DRAWITEM, 21, (LPARAM)&dis), TRUE);
    EXPECT_EQ(button.drawnId, 21u);
}

TEST_F(WndTest, DefaultCallsTheControlsOwnProcedure)
{
    CCountingEdit edit;
    edit.blocked = 'x';
    ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 0, 100, 20), &wnd, 30));
    // Going through unsigned char keeps a character above 0x7F from being sign-extended in wParam.
    for (char c : std::string("axb")) edit.SendMessage(WM_CHAR, (WPARAM)(unsigned char)c, 1);
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, "ab");  // 'x' never reached the edit control
    EXPECT_EQ(edit.chars, 3);
    // The range 0 to -1 selects the whole text, so ReplaceSel swaps "ab" for "new" instead of
    // inserting at the caret.
    edit.SetSel(0, -1);
    edit.ReplaceSel("new");
    edit.GetWindowText(text);
    EXPECT_EQ(text, "new");
}

TEST_F(WndTest, NotifyExEntriesCanPassOn)
{
    HWND child = ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, wnd.m_hWnd, (HMENU)401, nullptr, nullptr);
    NMHDR first = {child, 401, (UINT)TTN_GETDISPINFOA};
    EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 401, (LPARAM)&first), 5);
    NMHDR second = {child, 402, (UINT)TTN_GETDISPINFOA};
    EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 402, (LPARAM)&second), 6);
    // Both ids are listed, so 402 did pass through OnTipText before the fallback answered it.
    EXPECT_EQ(wnd.tipIds, (std::vector<UINT>{401, 402}));
}

TEST_F(WndTest, NotifyReflectsToTheSendingControl)
{
    CReflectingList list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 100, 60), &wnd, 300));
    NMHDR hdr = {list.m_hWnd, 300, (UINT)NM_CLICK};
    // Id 300 with NM_CLICK also matches the parent's OnClick300, so a reply of 9 rather than 77
    // shows that the list came first.
    EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 300, (LPARAM)&hdr), 9);
    EXPECT_EQ(list.clicks, 1);
    EXPECT_EQ(wnd.notifyId, 0u);  // the parent's ON_NOTIFY did not run
    // The report view needs a column before its items have a place to show text.
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 60);
    list.InsertItem(0, "first");
    list.SetItemText(0, 0, "renamed");
    list.SetItemData(0, 1234);
    EXPECT_EQ(list.GetItemText(0, 0), "renamed");
    EXPECT_EQ(list.GetItemData(0), 1234u);
    EXPECT_EQ(list.GetFirstSelectedItemPosition(), nullptr);
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    POSITION pos = list.GetFirstSelectedItemPosition();
    // The selected item has index 0, yet its position must not be null, because null means that
    // nothing is selected.
    ASSERT_NE(pos, nullptr);
    // Returns the current item and moves pos on; with one item selected, pos is null afterwards.
    EXPECT_EQ(list.GetNextSelectedItem(pos), 0);
    EXPECT_EQ(pos, nullptr);
}

TEST_F(WndTest, DerivedMapOverridesAndInherits)
{
    CDerivedWnd derived;
    ASSERT_TRUE(derived.CreateEx(0, nullptr, "d", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    derived.SendMessage(WM_SIZE, 0, MAKELPARAM(1, 2));
    // At least one, not exactly one, since creating the window can send WM_SIZE as well.
    EXPECT_GE(derived.derivedSizes, 1);
    EXPECT_EQ(derived.sizeCx, -1);  // the base handler did not run
    // The derived map lists just WM_SIZE, so the command has to be found in the base class map.
    derived.SendMessage(WM_COMMAND, 100, 0);
    EXPECT_EQ(std::count(derived.calls.begin(), derived.calls.end(), "command100"), 1);
    EXPECT_EQ(derived.calls.front(), "create");
}

TEST_F(WndTest, TemporaryObjectsForForeignWindows)
{
    // Created without a wrapper, so a lookup can offer nothing better than a temporary object.
    HWND foreign = ::CreateWindowExA(0, "STATIC", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CWnd* temp = CWnd::FromHandle(foreign);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, foreign);
    // Until the temporary maps are cleared, repeated lookups must give the same object. After
    // AfxDeleteTempMaps, temp may no longer be used.
    EXPECT_EQ(CWnd::FromHandle(foreign), temp);
    EXPECT_EQ(CWnd::FromHandlePermanent(foreign), nullptr);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    AfxDeleteTempMaps();
    EXPECT_TRUE(::IsWindow(foreign));  // dropping the wrapper leaves the window
    ::DestroyWindow(foreign);
    CWnd* none = nullptr;
    EXPECT_EQ(none->GetSafeHwnd(), nullptr);
}

TEST_F(WndTest, AttachDetachAndSubclass)
{
    HWND h = ::CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 50, 20, wnd.m_hWnd, (HMENU)55, nullptr, nullptr);
    {
        // The inner scope ends the life of edit after UnsubclassWindow has released the handle, so
        // the check below shows that the window outlives its object.
        CEdit edit;
        ASSERT_TRUE(edit.SubclassDlgItem(55, &wnd));
        EXPECT_EQ(CWnd::FromHandlePermanent(h), &edit);
        edit.SetWindowText("typed");  // reaches the edit's own procedure
        CString t;
        edit.GetWindowText(t);
        EXPECT_EQ(t, "typed");
        EXPECT_EQ(edit.UnsubclassWindow(), h);
    }
    EXPECT_TRUE(::IsWindow(h));
    CWnd w;
    ASSERT_TRUE(w.Attach(h));
    CWnd other;
    EXPECT_FALSE(other.Attach(h));  // one permanent object per window
    // Detach gives the handle back without destroying the window. It is a child of the fixture's
    // window and goes away with it in TearDown.
    EXPECT_EQ(w.Detach(), h);
    EXPECT_TRUE(::IsWindow(h));
}

TEST_F(WndTest, DestroyRunsHandlersAndPostNcDestroy)
{
    // Kept aside because m_hWnd is null once the window is destroyed, while the last checks still
    // need the old handle.
    HWND h = wnd.m_hWnd;
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_TRUE(wnd.postNcDestroyed);
    EXPECT_EQ(wnd.calls.back(), "destroy");
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    EXPECT_FALSE(::IsWindow(h));
}

TEST_F(WndTest, PreTranslateWalksUpToTheParent)
{
    CTestWnd child;
    // The child is a CTestWnd too, but its eatKey stays 0, so it lets both keys pass and leaves
    // the decision to the parent.
    ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE, CRect(0, 0, 20, 20), &wnd, 1));
    wnd.eatKey = VK_F2;
    ::PostMessage(child.m_hWnd, WM_KEYDOWN, VK_F2, 1);
    ::PostMessage(child.m_hWnd, WM_KEYDOWN, VK_F3, 1);
    // One pump for each posted key. Posted messages come out in order, so F2 is handled first and
    // F3 second.
    ASSERT_TRUE(AfxPumpMessage());
    ASSERT_TRUE(AfxPumpMessage());
    EXPECT_EQ(std::count(wnd.calls.begin(), wnd.calls.end(), "pretranslate"), 1);
    EXPECT_EQ(std::count(child.calls.begin(), child.calls.end(), "keydown"), 1);  // only F3 got through
}

TEST(WndClassTest, NamedClassRegistersOnce)
{
    // The window procedure and instance stay null, yet windows of this class must still deliver
    // their messages to the map, as the create and command checks below confirm.
    WNDCLASS wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = "CFwTestNamedClass";
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    ASSERT_TRUE(AfxRegisterClass(&wc));
    // Windows itself refuses a second registration of the same name, so the wrapper has to treat
    // an existing class as success.
    EXPECT_TRUE(AfxRegisterClass(&wc));
    CTestWnd w;
    ASSERT_TRUE(w.CreateEx(0, "CFwTestNamedClass", "n", WS_POPUP, 0, 0, 30, 30, nullptr, nullptr));
    char cls[64] = {};
    ::GetClassNameA(w.m_hWnd, cls, sizeof cls);
    EXPECT_STREQ(cls, "CFwTestNamedClass");
    EXPECT_EQ(w.calls.front(), "create");
    w.SendMessage(WM_COMMAND, 100, 0);
    EXPECT_EQ(w.calls.back(), "command100");
    // Equal parameters must lead to the same generated class name, and the different style further
    // down to another one.
    LPCTSTR a = AfxRegisterWndClass(CS_HREDRAW, nullptr, (HBRUSH)(COLOR_WINDOW + 1));
    LPCTSTR b = AfxRegisterWndClass(CS_HREDRAW, nullptr, (HBRUSH)(COLOR_WINDOW + 1));
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a, b);
    EXPECT_STRNE(a, AfxRegisterWndClass(CS_VREDRAW));
}

TEST(MenuTest, PopupOwnershipAndItems)
{
    // Declared outside the block so that it can still be tested after both menu objects are gone.
    HMENU handle;
    {
        CMenu popup;
        ASSERT_TRUE(popup.CreatePopupMenu());
        popup.AppendMenu(MF_STRING, 10, "&Zoom");
        popup.AppendMenu(MF_SEPARATOR);
        popup.AppendMenu(MF_STRING | MF_GRAYED, 11, "Pan");
        EXPECT_EQ(popup.GetMenuItemCount(), 3u);
        // Positions count the separator, so "Pan" is at 2: "&Zoom" is 0 and the separator 1.
        EXPECT_EQ(popup.GetMenuItemID(2), 11u);
        CString text;
        popup.GetMenuString(10, text, MF_BYCOMMAND);
        EXPECT_EQ(text, "&Zoom");
        popup.CheckMenuItem(10, MF_BYCOMMAND | MF_CHECKED);
        EXPECT_TRUE(popup.GetMenuState(10, MF_BYCOMMAND) & MF_CHECKED);
        CMenu bar;
        ASSERT_TRUE(bar.CreateMenu());
        // Detach hands the popup over to the bar. Destroying a menu also destroys its submenus, so
        // a popup that kept its handle would free it a second time.
        bar.AppendMenu(MF_POPUP, (UINT_PTR)popup.Detach(), "View");
        handle = ::GetSubMenu(bar, 0);
        EXPECT_EQ(bar.GetSubMenu(0)->m_hMenu, handle);  // a non-owning wrapper
        AfxDeleteTempMaps();
        EXPECT_TRUE(::IsMenu(handle));
    }
    EXPECT_FALSE(::IsMenu(handle));  // destroyed with the bar that owned it
}
