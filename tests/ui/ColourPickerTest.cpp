// The colour picker and its popup: the popup's layout and hit tests, keyboard moves, choosing by pointer and by
// keys, "Automatic", "More Colours..." through the system colour dialog, cancelling, and the button's swatch.
#include "ui/ColourPicker.h"

#include "support/ModalScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testsupport::ModalScript;

namespace {

// Given to the button on creation and sent back as the lParam of its notices, where the tests
// check it.
const UINT kPickerId = 1234;

// The colour is taken from the message's wParam; the tests expect the picker's control id in
// lParam.
struct Notice
{
    UINT message;
    COLORREF colour;
    LPARAM lParam;
};

// A top-level framework window that reflects its children's notifications and records the CPM_* messages.
class RecordingParent : public CWnd
{
public:
    std::vector<Notice> notices;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Relies on the CPM_* values forming one unbroken range with these two at its ends. A new
        // message outside that range would go to CWnd unrecorded.
        if (message >= CPM_COLOURCHANGED && message <= CPM_CHOICECANCELLED)
        {
            notices.push_back({message, COLORREF(wParam), lParam});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Going through short keeps negative coordinates intact: -20 becomes 0xFFEC, which reads as -20
// again once the handler sign-extends it. ReleaseOutsideThePopupCancels depends on this.
LPARAM Pack(CPoint pt)
{
    return MAKELPARAM(WORD(short(pt.x)), WORD(short(pt.y)));
}

CPoint Centre(const CRect& r)
{
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Handles whatever is queued and returns as soon as the queue is empty, so it doesn't wait for
// further messages.
void Pump()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// The parent window is shared by the whole suite, while the picker is made anew for each test.
// Input is delivered with SendMessage, which returns after the handler has run, so a test can
// check the result on the very next line.
class ColourPicker : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_parent = std::make_unique<RecordingParent>();
        LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
        s_parent->CreateEx(0, cls, "colour picker test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200, nullptr,
                           nullptr);
    }
    static void TearDownTestSuite()
    {
        // The window is destroyed while its C++ object still exists, since CWnd has to process the
        // closing messages.
        s_parent->ShowWindow(SW_HIDE);
        s_parent->DestroyWindow();
        s_parent.reset();
    }
    void SetUp() override
    {
        // The suite setup doesn't check whether the parent was created; this assertion does, and
        // keeps the test body from running without it.
        ASSERT_TRUE(s_parent->GetSafeHwnd());
        m_picker = std::make_unique<CColourPicker>();
        ASSERT_TRUE(m_picker->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 70, 20),
                                     s_parent.get(), kPickerId));
        // Messages left over from creating the button are handled before the list is cleared, so
        // they can't add notices to the test's own sequence.
        Pump();
        s_parent->notices.clear();
    }
    void TearDown() override
    {
        // A failed assertion can leave the popup open. Escape closes it while the button it
        // reports to still exists.
        if (HWND hPopup = m_picker->GetPopupWindow(); hPopup && ::IsWindow(hPopup))
            ::SendMessageA(hPopup, WM_KEYDOWN, VK_ESCAPE, 0);
        m_picker->DestroyWindow();
        m_picker.reset();
        Pump();
    }

    // Clicks the button as its parent would see it and answers the popup.
    CColourPopup* Open()
    {
        // The click goes to the parent, which reflects it to the button, so the real notification
        // route is exercised without moving the pointer.
        s_parent->SendMessage(WM_COMMAND, MAKEWPARAM(kPickerId, BN_CLICKED), LPARAM(m_picker->GetSafeHwnd()));
        HWND hPopup = m_picker->GetPopupWindow();
        // FromHandlePermanent answers only with an object already attached to the handle and makes
        // no temporary wrapper, which is what permits the downcast.
        return hPopup ? static_cast<CColourPopup*>(CWnd::FromHandlePermanent(hPopup)) : nullptr;
    }
    // Sent straight to the popup, so neither keyboard focus nor the message queue plays a part.
    static void Key(CColourPopup* pPopup, UINT vk) { pPopup->SendMessage(WM_KEYDOWN, vk, 0); }

    // Drops colours and ids so that a whole sequence of notices can be compared in one
    // expectation.
    std::vector<UINT> Messages() const
    {
        std::vector<UINT> v;
        for (const Notice& n : s_parent->notices)
            v.push_back(n.message);
        return v;
    }

    static inline std::unique_ptr<RecordingParent> s_parent;
    std::unique_ptr<CColourPicker> m_picker;
};

TEST_F(ColourPicker, TableHoldsFortyNamedColours)
{
    // An assertion rather than an expectation, because the cases below read up to index 39. The
    // trailing space in "Pale green " is part of the expected name.
    ASSERT_EQ(CColourPopup::GetTableSize(), 40);
    struct Case { int index; COLORREF colour; const char* name; };
    const Case cases[] = {
        {0, RGB(0, 0, 0), "Black"},        {1, RGB(165, 42, 0), "Brown"},
        {9, RGB(255, 104, 32), "Orange"},  {16, RGB(255, 0, 0), "Red"},
        {35, RGB(152, 251, 152), "Pale green "}, {39, RGB(255, 255, 255), "White"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CColourPopup::GetTableColour(c.index), c.colour) << c.index;
        EXPECT_STREQ(CColourPopup::GetTableName(c.index), c.name) << c.index;
    }
}

TEST_F(ColourPicker, ButtonIsSizedToTheArrow)
{
    const int mx = ::GetSystemMetrics(SM_CXEDGE), my = ::GetSystemMetrics(SM_CYEDGE);
    // With edges of 2 and scroll bar thumbs of 17, s is max(10, 17) = 17. The width is then
    // max(60, 4 + 34) = 60, the height 17 + 4 = 21 and the arrow rectangle (41, 2, 58, 19). The
    // fixture asks for a height of 10, so the button must resize itself.
    const int s = std::max(std::max(5 * mx, ::GetSystemMetrics(SM_CXHTHUMB)),
                           std::max(5 * my, ::GetSystemMetrics(SM_CYVTHUMB)));
    CRect rect;
    m_picker->GetClientRect(&rect);
    EXPECT_EQ(rect.Width(), std::max(60, 2 * mx + 2 * s));
    EXPECT_EQ(rect.Height(), s + 2 * my);
    EXPECT_EQ(m_picker->GetArrowRect(), CRect(rect.Width() - s - mx, my, rect.Width() - mx, rect.Height() - my));
}

TEST_F(ColourPicker, PopupLayoutAndHitTests)
{
    m_picker->SetColour(RGB(255, 0, 0));
    CColourPopup* pPopup = Open();
    ASSERT_NE(pPopup, nullptr);
    EXPECT_EQ(Messages(), std::vector<UINT>{CPM_PALETTEOPENED});
    EXPECT_EQ(s_parent->notices[0].lParam, LPARAM(kPickerId));

    const int m = pPopup->GetMargin(), box = pPopup->GetBoxSize();
    // Forty colours at eight to a row.
    EXPECT_EQ(pPopup->GetRows(), 5);
    const CRect def = pPopup->GetDefaultBoxRect();
    const CRect cus = pPopup->GetCustomBoxRect();
    EXPECT_EQ(def.left, m);
    EXPECT_EQ(def.top, m);
    // Cells sit under the default box; the custom box under the last row.
    EXPECT_EQ(pPopup->GetCellRect(0), CRect(m, def.Height() + 2 * m, m + box, def.Height() + 2 * m + box));
    // Cell 9 is row 1, column 1, so it starts one box to the right of cell 0 and one box below it.
    EXPECT_EQ(pPopup->GetCellRect(9).TopLeft(), CPoint(m + box, def.Height() + 2 * m + box));
    EXPECT_EQ(cus.top, pPopup->GetCellRect(39).bottom + 2 * m);
    CRect client;
    pPopup->GetClientRect(&client);
    // The width is only checked as a lower bound, enough for eight boxes and both margins, while
    // the height has to match exactly.
    EXPECT_GE(client.Width(), 8 * box + 2 * m);
    EXPECT_EQ(client.Height(), cus.bottom + 2 * m);

    // Opened under the button.
    CRect button, popup;
    m_picker->GetWindowRect(&button);
    pPopup->GetWindowRect(&popup);
    EXPECT_EQ(popup.TopLeft(), CPoint(button.left, button.bottom));

    // Pointer positions are taken one margin up and left of the cells.
    const CPoint shift(m, m);
    // Cells 0 and 7 are the ends of the first row, 8 starts the second, 16 starts the third, 31
    // ends the fourth and 39 is the last, so a wrong row or column count shows up here.
    for (int i : {0, 7, 8, 16, 31, 39})
        EXPECT_EQ(pPopup->HitTest(Centre(pPopup->GetCellRect(i)) + shift), i) << i;
    EXPECT_EQ(pPopup->HitTest(Centre(def) + shift), int(CColourPopup::kDefaultBox));
    EXPECT_EQ(pPopup->HitTest(Centre(cus) + shift), int(CColourPopup::kCustomBox));
    EXPECT_EQ(pPopup->HitTest(CPoint(-50, -50)), int(CColourPopup::kNoCell));
    // The chosen cell is the one matching the colour the picker holds, here red at index 16. The
    // current cell is the one reached by pointer or keys, and a fresh popup has none.
    EXPECT_EQ(pPopup->GetChosenCell(), 16);
    EXPECT_EQ(pPopup->GetCurrentCell(), int(CColourPopup::kNoCell));
    EXPECT_TRUE(m_picker->IsActive());
}

TEST_F(ColourPicker, ChosenCellFollowsTheColour)
{
    struct Case { COLORREF colour; int cell; };
    // Covers the three outcomes: a colour found in the table, the default colour, and a colour
    // missing from the table, which falls to the custom box.
    const Case cases[] = {
        {RGB(0, 0, 255), 13},
        {CLR_DEFAULT, CColourPopup::kDefaultBox},
        {RGB(1, 2, 3), CColourPopup::kCustomBox},
    };
    for (const Case& c : cases)
    {
        m_picker->SetColour(c.colour);
        CColourPopup* pPopup = Open();
        ASSERT_NE(pPopup, nullptr);
        EXPECT_EQ(pPopup->GetChosenCell(), c.cell);
        // The popup has to be gone before the next case, as the same button opens another one.
        Key(pPopup, VK_ESCAPE);
        EXPECT_EQ(m_picker->GetPopupWindow(), nullptr);
    }
}

// Chains of arrow keys from a fresh popup (no current cell), with the cell expected after each key.
TEST_F(ColourPicker, ArrowKeysMoveTheCurrentCell)
{
    // Left and Right walk a ring: custom box, default box, cells 0 to 39, then the custom box
    // again. Up and Down use the same ring but move by 8 inside the grid, so Down from 39 leaves
    // it for the custom box and Up from 0 reaches the default box. With no current cell, Down and
    // Right enter at the custom box, Up and Left at the default box.
    const int D = CColourPopup::kDefaultBox, C = CColourPopup::kCustomBox;
    struct Move { UINT key; int cell; };
    struct Chain { const char* what; std::vector<Move> moves; };
    const Chain chains[] = {
        {"down first",
         {{VK_DOWN, C}, {VK_DOWN, D}, {VK_DOWN, 0}, {VK_DOWN, 8}, {VK_LEFT, 7}, {VK_RIGHT, 8}, {VK_UP, 0},
          {VK_UP, D}, {VK_UP, C}, {VK_UP, 39}, {VK_UP, 31}, {VK_DOWN, 39}, {VK_DOWN, C}}},
        {"right first",
         {{VK_RIGHT, C}, {VK_RIGHT, D}, {VK_RIGHT, 0}, {VK_LEFT, D}, {VK_LEFT, C}, {VK_LEFT, 39}, {VK_RIGHT, C}}},
        {"up first", {{VK_UP, D}, {VK_LEFT, C}}},
        {"left first", {{VK_LEFT, D}}},
    };
    for (const Chain& chain : chains)
    {
        // A new popup for each chain, because the first move depends on there being no current
        // cell.
        CColourPopup* pPopup = Open();
        ASSERT_NE(pPopup, nullptr) << chain.what;
        for (size_t i = 0; i < chain.moves.size(); ++i)
        {
            Key(pPopup, chain.moves[i].key);
            EXPECT_EQ(pPopup->GetCurrentCell(), chain.moves[i].cell) << chain.what << ", move " << i;
        }
        Key(pPopup, VK_ESCAPE);
    }
}

// Without the two boxes the moves that leave the grid wrap between the first and the last colour.
TEST_F(ColourPicker, ArrowKeysWithoutBoxesWrapOverTheGrid)
{
    CRect rect;
    m_picker->GetWindowRect(&rect);
    // Opened directly instead of through the button, so the starting colour comes from this call
    // and not from the picker.
    CColourPopup* pPopup = CColourPopup::Open(CPoint(rect.left, rect.bottom), RGB(1, 2, 3), m_picker.get(), "", "");
    ASSERT_NE(pPopup, nullptr);
    // ChosenCellFollowsTheColour expects the custom box for this same colour; with no such box
    // there is nothing to mark.
    EXPECT_EQ(pPopup->GetChosenCell(), int(CColourPopup::kNoCell));
    EXPECT_TRUE(pPopup->GetDefaultBoxRect().IsRectEmpty());
    EXPECT_EQ(pPopup->GetCellRect(0).top, pPopup->GetMargin());
    // Down enters at 0, Up from 0 wraps to 39, Right from 39 returns to 0, Left goes back to 39,
    // and Down from the last row lands on 0 again.
    const std::pair<UINT, int> moves[] = {{VK_DOWN, 0}, {VK_UP, 39}, {VK_RIGHT, 0}, {VK_LEFT, 39}, {VK_DOWN, 0}};
    for (const auto& mv : moves)
    {
        Key(pPopup, mv.first);
        EXPECT_EQ(pPopup->GetCurrentCell(), mv.second);
    }
    Key(pPopup, VK_ESCAPE);
    // SetColour isn't called in this test, so the colour passed to the popup must have reached the
    // picker when Escape cancelled.
    EXPECT_EQ(m_picker->GetColour(), RGB(1, 2, 3));
}

TEST_F(ColourPicker, ClickOnACellChoosesItsColour)
{
    m_picker->SetColour(RGB(0, 0, 0));
    CColourPopup* pPopup = Open();
    ASSERT_NE(pPopup, nullptr);
    // The margin is added because hit tests take the pointer one margin up and left; see
    // PopupLayoutAndHitTests.
    const CPoint pt = Centre(pPopup->GetCellRect(16)) + CPoint(pPopup->GetMargin(), pPopup->GetMargin());
    pPopup->SendMessage(WM_MOUSEMOVE, 0, Pack(pt));
    EXPECT_EQ(pPopup->GetCurrentCell(), 16);
    pPopup->SendMessage(WM_LBUTTONUP, 0, Pack(pt));

    EXPECT_EQ(m_picker->GetColour(), RGB(255, 0, 0));
    EXPECT_FALSE(m_picker->IsActive());
    EXPECT_EQ(m_picker->GetPopupWindow(), nullptr);
    // The first change is the preview sent when the pointer reaches the cell. The second follows
    // the choice, because red differs from the black held when the popup opened.
    const std::vector<UINT> expected = {CPM_PALETTEOPENED, CPM_COLOURCHANGED, CPM_PALETTECLOSED, CPM_COLOURCHOSEN,
                                        CPM_COLOURCHANGED};
    EXPECT_EQ(Messages(), expected);
    // Starts at 1 because the opening notice was sent before the pointer reached red.
    for (size_t i = 1; i < s_parent->notices.size(); ++i)
    {
        EXPECT_EQ(s_parent->notices[i].colour, RGB(255, 0, 0)) << i;
        EXPECT_EQ(s_parent->notices[i].lParam, LPARAM(kPickerId)) << i;
    }
}

TEST_F(ColourPicker, ReleaseOutsideThePopupCancels)
{
    m_picker->SetColour(RGB(0, 0, 255));
    CColourPopup* pPopup = Open();
    ASSERT_NE(pPopup, nullptr);
    // Hovering first gives the cancel something to undo: blue must be back although the pointer
    // has been over the grid. The release point is negative in both directions, so it lies outside
    // the popup's client area.
    pPopup->SendMessage(WM_MOUSEMOVE, 0, Pack(Centre(pPopup->GetCellRect(3))));
    pPopup->SendMessage(WM_LBUTTONUP, 0, Pack(CPoint(-20, -20)));
    EXPECT_EQ(m_picker->GetColour(), RGB(0, 0, 255));
    ASSERT_GE(s_parent->notices.size(), 2u);
    EXPECT_EQ(s_parent->notices.back().message, UINT(CPM_CHOICECANCELLED));
    EXPECT_EQ(s_parent->notices.back().colour, RGB(0, 0, 255));
}

TEST_F(ColourPicker, EnterChoosesAndSameColourSendsNoChange)
{
    m_picker->SetColour(RGB(0, 0, 0));
    CColourPopup* pPopup = Open();
    ASSERT_NE(pPopup, nullptr);
    Key(pPopup, VK_LEFT);  // default box
    Key(pPopup, VK_RIGHT); // cell 0, black: the colour held already
    Key(pPopup, VK_RETURN);
    EXPECT_EQ(m_picker->GetColour(), RGB(0, 0, 0));
    // The two changes are the previews of the two moves, default and then black. Unlike after a
    // click on a new colour, no change follows CPM_COLOURCHOSEN, since black was already the
    // colour at opening.
    const std::vector<UINT> expected = {CPM_PALETTEOPENED, CPM_COLOURCHANGED, CPM_COLOURCHANGED, CPM_PALETTECLOSED,
                                        CPM_COLOURCHOSEN};
    EXPECT_EQ(Messages(), expected);
    EXPECT_EQ(s_parent->notices[1].colour, COLORREF(CLR_DEFAULT));
}

TEST_F(ColourPicker, EscapeAfterMovesRestoresTheInitialColour)
{
    m_picker->SetColour(RGB(0, 147, 0));
    CColourPopup* pPopup = Open();
    ASSERT_NE(pPopup, nullptr);
    // The keys lead through the default box, cell 0 and cell 8 to cell 9, so the previewed colour
    // has really moved away from the initial one before Escape.
    for (UINT k : {VK_LEFT, VK_RIGHT, VK_DOWN, VK_RIGHT})
        Key(pPopup, k);
    EXPECT_EQ(pPopup->GetCurrentColour(), CColourPopup::GetTableColour(9));
    Key(pPopup, VK_ESCAPE);
    EXPECT_EQ(m_picker->GetColour(), RGB(0, 147, 0));
    EXPECT_EQ(Messages().back(), UINT(CPM_CHOICECANCELLED));
    EXPECT_EQ(s_parent->notices.back().colour, RGB(0, 147, 0));
    EXPECT_FALSE(m_picker->IsActive());
}

TEST_F(ColourPicker, AutomaticGivesTheDefaultColour)
{
    m_picker->SetColour(RGB(255, 0, 0));
    CColourPopup* pPopup = Open();
    ASSERT_NE(pPopup, nullptr);
    pPopup->SendMessage(WM_MOUSEMOVE, 0, Pack(Centre(pPopup->GetDefaultBoxRect()) +
                                              CPoint(pPopup->GetMargin(), pPopup->GetMargin())));
    EXPECT_EQ(pPopup->GetCurrentCell(), int(CColourPopup::kDefaultBox));
    // Space accepts the current cell just as Enter does in the other tests. The last notice is a
    // change because the colour went from red to the default.
    Key(pPopup, VK_SPACE);
    EXPECT_EQ(m_picker->GetColour(), COLORREF(CLR_DEFAULT));
    EXPECT_EQ(s_parent->notices.back().message, UINT(CPM_COLOURCHANGED));
    EXPECT_EQ(s_parent->notices.back().colour, COLORREF(CLR_DEFAULT));
}

// "More Colours..." runs the system colour dialog; its answer decides the end.
TEST_F(ColourPicker, MoreColoursTakesTheDialogsColourOrCancels)
{
    struct Case { const char* what; UINT command; COLORREF colour; UINT last; };
    const COLORREF initial = RGB(10, 20, 30);
    // Both cases end with the initial colour, so the last notice is what tells them apart. OK ends
    // in CPM_COLOURCHOSEN with no change after it, as the dialog hands back the colour it was
    // given.
    const Case cases[] = {
        {"OK", IDOK, initial, CPM_COLOURCHOSEN},
        {"Cancel", IDCANCEL, initial, CPM_CHOICECANCELLED},
    };
    for (const Case& c : cases)
    {
        m_picker->SetColour(initial);
        // SetUp clears the list once per test, so the second case has to drop the notices of the
        // first.
        s_parent->notices.clear();
        CColourPopup* pPopup = Open();
        ASSERT_NE(pPopup, nullptr) << c.what;
        EXPECT_EQ(pPopup->GetChosenCell(), int(CColourPopup::kCustomBox)) << c.what;
        Key(pPopup, VK_DOWN); // custom box
        ASSERT_EQ(pPopup->GetCurrentCell(), int(CColourPopup::kCustomBox)) << c.what;
        EXPECT_EQ(s_parent->notices.back().colour, initial) << c.what;
        const UINT command = c.command;
        // The script must exist before Enter is sent: that call doesn't return until the modal
        // dialog has closed, and the timer plays the step from inside the dialog's own message
        // loop. The command is posted, so the step returns before the dialog starts to end.
        ModalScript script({[command](HWND hDlg) { ::PostMessageA(hDlg, WM_COMMAND, command, 0); }});
        Key(pPopup, VK_RETURN);
        EXPECT_TRUE(script.AllStepsRan()) << c.what;
        EXPECT_FALSE(script.TimedOut()) << c.what;
        EXPECT_EQ(m_picker->GetColour(), c.colour) << c.what;
        EXPECT_EQ(Messages().back(), c.last) << c.what;
        EXPECT_EQ(m_picker->GetPopupWindow(), nullptr) << c.what;
    }
}

TEST_F(ColourPicker, MoreColoursReturnsAColourPickedInTheDialog)
{
    m_picker->SetColour(RGB(10, 20, 30));
    CColourPopup* pPopup = Open();
    ASSERT_NE(pPopup, nullptr);
    Key(pPopup, VK_DOWN);
    // The red, green and blue edit fields of the full dialog.
    ModalScript script({[](HWND hDlg) {
                            ::SetDlgItemInt(hDlg, 706, 200, FALSE);
                            ::SetDlgItemInt(hDlg, 707, 100, FALSE);
                            ::SetDlgItemInt(hDlg, 708, 50, FALSE);
                        },
                        [](HWND hDlg) { ::PostMessageA(hDlg, WM_COMMAND, IDOK, 0); }});
    // Returns after both steps have run. The fields are filled on one tick and OK is posted on a
    // later one, so the dialog has taken in the new values before it closes.
    Key(pPopup, VK_RETURN);
    EXPECT_TRUE(script.AllStepsRan());
    EXPECT_EQ(m_picker->GetColour(), RGB(200, 100, 50));
    // 200, 100, 50 differs from the initial colour, so a change follows the choice here, unlike in
    // the OK case of the test before.
    EXPECT_EQ(Messages().back(), UINT(CPM_COLOURCHANGED));
}

TEST_F(ColourPicker, PopupNearTheScreenBottomOpensAboveTheButton)
{
    const int cy = ::GetSystemMetrics(SM_CYSCREEN);
    CRect button;
    m_picker->GetWindowRect(&button);
    CRect parent;
    s_parent->GetWindowRect(&parent);
    // Moves the parent so that the button's bottom edge ends 5 pixels above the screen's. With a
    // screen height of 1080, the parent at 20, the button at 60 and 21 high, the new top is 1080 -
    // 40 - 21 - 5 = 1014, which puts the button at 1054 to 1075 with no room for the popup below.
    s_parent->MoveWindow(parent.left, cy - (button.top - parent.top) - button.Height() - 5, parent.Width(),
                         parent.Height());
    // Read again because the button moved along with its parent.
    m_picker->GetWindowRect(&button);
    CColourPopup* pPopup = Open();
    ASSERT_NE(pPopup, nullptr);
    CRect popup;
    pPopup->GetWindowRect(&popup);
    EXPECT_EQ(popup.bottom, button.top);
    Key(pPopup, VK_ESCAPE);
    // The parent is shared by the suite, so it goes back to where the other tests expect it.
    s_parent->MoveWindow(&parent);
}

// The button drawn into a bitmap: the swatch colour left of the arrow, button face for "Automatic".
TEST_F(ColourPicker, SwatchShowsTheColour)
{
    struct Case { COLORREF colour; COLORREF shown; };
    const Case cases[] = {
        {RGB(255, 0, 0), RGB(255, 0, 0)},
        {RGB(0, 147, 0), RGB(0, 147, 0)},
        {CLR_DEFAULT, ::GetSysColor(COLOR_3DFACE)},
    };
    CRect rect;
    m_picker->GetClientRect(&rect);
    HDC hScreen = ::GetDC(nullptr);
    HDC hdc = ::CreateCompatibleDC(hScreen);
    // Made compatible with the screen and not with the new memory DC, whose initial bitmap is
    // monochrome and would lose the colours.
    HBITMAP hBmp = ::CreateCompatibleBitmap(hScreen, rect.Width(), rect.Height());
    HGDIOBJ hOld = ::SelectObject(hdc, hBmp);
    for (const Case& c : cases)
    {
        m_picker->SetColour(c.colour);
        EXPECT_EQ(m_picker->GetColour(), c.colour);
        // Filled in as Windows would for WM_DRAWITEM and passed directly to DrawItem, so the
        // result can be read from the bitmap whatever covers the window.
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = kPickerId;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.hwndItem = m_picker->GetSafeHwnd();
        dis.hDC = hdc;
        dis.rcItem = rect;
        m_picker->DrawItem(&dis);
        const int mx = ::GetSystemMetrics(SM_CXEDGE), my = ::GetSystemMetrics(SM_CYEDGE);
        // The swatch is sampled at its top left corner and in its last column before the arrow.
        // With a width of 60, an edge of 2 and an arrow 17 wide, swatchRight is 41 and the second
        // sample is taken at x = 40.
        const int swatchRight = rect.right - mx - m_picker->GetArrowRect().Width();
        EXPECT_EQ(::GetPixel(hdc, mx, my), c.shown);
        EXPECT_EQ(::GetPixel(hdc, swatchRight - 1, rect.Height() / 2), c.shown);
    }
    ::SelectObject(hdc, hOld);
    ::DeleteObject(hBmp);
    ::DeleteDC(hdc);
    ::ReleaseDC(nullptr, hScreen);
}

} // namespace
