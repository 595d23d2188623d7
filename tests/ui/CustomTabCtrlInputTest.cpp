// Mouse input of the layout bar and the notifications its parent receives.
#include "TabBarFixture.h"

#include <cstring>

namespace {

// Mouse messages sent to a live bar drive these tests, which compare the notifications its parent
// recorded with the bar's own state: selection, first visible tab and button states. Each test
// creates a bar of a chosen width, adds tabs, selects one and then acts on it. Where notifications
// are compared, the record is usually cleared just before the mouse input. Tab positions are asked
// from the bar because they depend on text widths, while the two scroll buttons sit at fixed
// points. Wide bars show the whole row, and the 150-pixel ones force scrolling.
const CPoint kPrevButton(5, 9);
const CPoint kNextButton(24, 9);

}  // namespace

// One press produces two notifications that describe the same tab on either side of the selection
// change, so their order and their differing selected flags are both checked.
TEST_F(TabBarTest, PressOnAnotherTabSendsLeftPressThenSelectionChanged)
{
    CreateBar(500);
    AddTabs({"Model", "Layout1", "Layout2"});
    // A distinctive value on the pressed tab shows that the notification carries that tab's own
    // data and not another's.
    ASSERT_EQ(m_pBar->SetItemData(2, 0xCAFEF00D), 0);
    ASSERT_EQ(m_pBar->SetCurSel(0), 0);
    ClearNotes();

    const CPoint pt = Centre(2);
    LeftClick(pt);
    // This stops the test unless exactly two notifications arrived, which makes the indexing of
    // Notes() below valid.
    ASSERT_EQ(NoteCodes(), (std::vector<UINT>{CTN_LEFTPRESS, CTN_SELECTIONCHANGED}));
    EXPECT_EQ(m_pBar->GetCurSel(), 2);

    const CUSTOMTABNOTIFY& press = Notes()[0];
    EXPECT_EQ(press.hdr.hwndFrom, BarHwnd());
    EXPECT_EQ(press.hdr.idFrom, (UINT_PTR)kBarId);
    EXPECT_EQ(press.nItem, 2);
    EXPECT_STREQ(press.szText, "Layout2");
    EXPECT_EQ(press.dwData, 0xCAFEF00Du);
    EXPECT_EQ(press.ptHitTest.x, pt.x);
    EXPECT_EQ(press.ptHitTest.y, pt.y);
    EXPECT_FALSE(press.fSelected) << "sent before the press is processed";
    EXPECT_FALSE(press.fHighlighted);

    // By the second notification the selection has moved: same item, same text and same point, but
    // now flagged as selected.
    const CUSTOMTABNOTIFY& changed = Notes()[1];
    EXPECT_EQ(changed.nItem, 2);
    EXPECT_STREQ(changed.szText, "Layout2");
    EXPECT_TRUE(changed.fSelected);
    // The rectangle handed to the parent is the tab's text box, which is narrower than its
    // outline.
    EXPECT_EQ(CRect(changed.rectText), TextBox(2));
    EXPECT_EQ(changed.ptHitTest.x, pt.x);
}

// A left press is reported wherever it lands. A selection change follows only when the press hits
// a tab that is not yet selected.
TEST_F(TabBarTest, PressesAndTheirNotifications)
{
    struct Case {
        const char* name;
        // Hit codes are negative, so the sign alone tells a tab index from a fixed point.
        int nTarget;  // a tab index, or a hit code for a fixed point
        std::vector<UINT> codes;
        int nItem;       // of the first notification
        int nSelAfter;
    };
    const Case cases[] = {
        {"the selected tab", 0, {CTN_LEFTPRESS}, 0, 0},
        {"another tab", 1, {CTN_LEFTPRESS, CTN_SELECTIONCHANGED}, 1, 1},
        {"empty bar area", CTCHT_NOWHERE, {CTN_LEFTPRESS}, CTCHT_NOWHERE, 0},
        {"the previous button", CTCHT_PREVBUTTON, {CTN_LEFTPRESS}, CTCHT_PREVBUTTON, 0},
        {"the next button", CTCHT_NEXTBUTTON, {CTN_LEFTPRESS}, CTCHT_NEXTBUTTON, 0},
    };
    CreateBar(500);
    AddTabs({"Model", "Layout1", "Layout2"});
    // All cases share one bar, so each pass first puts the selection back on tab 0. That call
    // sends nothing itself, and clearing afterwards drops what the previous case left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(m_pBar->SetCurSel(0), 0);
        ClearNotes();
        // A tab index is clicked at its centre and each button code at its constant. CTCHT_NOWHERE
        // falls through to x = 480, right of the three short tabs on the 500-pixel bar.
        CPoint pt = c.nTarget >= 0 ? Centre(c.nTarget)
                    : c.nTarget == CTCHT_PREVBUTTON ? kPrevButton
                    : c.nTarget == CTCHT_NEXTBUTTON ? kNextButton
                                                    : CPoint(480, 9);
        LeftClick(pt);
        EXPECT_EQ(NoteCodes(), c.codes);
        // Expectations on the codes do not stop the test, so this assertion guards the access to
        // the first element.
        ASSERT_FALSE(Notes().empty());
        EXPECT_EQ(Notes()[0].nItem, c.nItem);
        if (c.nItem < 0) {
            // A negative item carries no item fields.
            const char zeros[sizeof(Notes()[0].szText)] = {};
            EXPECT_EQ(std::memcmp(Notes()[0].szText, zeros, sizeof(zeros)), 0);
            EXPECT_EQ(Notes()[0].dwData, 0u);
            EXPECT_TRUE(CRect(Notes()[0].rectText).IsRectNull());
            EXPECT_FALSE(Notes()[0].fSelected);
        }
        EXPECT_EQ(m_pBar->GetCurSel(), c.nSelAfter);
        EXPECT_EQ(m_pBar->GetFirstVisibleIndex(), 0) << "the whole row fits: nothing scrolls";
    }
}

TEST_F(TabBarTest, RightPressSendsRightPressOnly)
{
    CreateBar(500);
    AddTabs({"Model", "Layout1"});
    ASSERT_EQ(m_pBar->SetCurSel(0), 0);
    // The cases cover an unselected tab, the selected tab, a button and the empty area; the
    // reported item is the hit-test result in each.
    const struct {
        CPoint pt;
        int nItem;
    } cases[] = {{Centre(1), 1}, {Centre(0), 0}, {kPrevButton, CTCHT_PREVBUTTON}, {CPoint(450, 9), CTCHT_NOWHERE}};
    for (const auto& c : cases) {
        // Cleared on each pass, so the comparison below means exactly one notification per right
        // press.
        ClearNotes();
        RightDown(c.pt);
        ASSERT_EQ(NoteCodes(), std::vector<UINT>{CTN_RIGHTPRESS});
        EXPECT_EQ(Notes()[0].nItem, c.nItem);
        EXPECT_EQ(Notes()[0].ptHitTest.x, c.pt.x);
        EXPECT_EQ(m_pBar->GetCurSel(), 0) << "a right press selects nothing";
    }
}

// On a tab, a double click moves the selection and reports that change, but not the press that
// caused it.
TEST_F(TabBarTest, DoubleClickSelectsWithoutLeftPress)
{
    CreateBar(500);
    AddTabs({"Model", "Layout1"});
    ASSERT_EQ(m_pBar->SetCurSel(0), 0);
    ClearNotes();
    DoubleClick(Centre(1));
    EXPECT_EQ(NoteCodes(), std::vector<UINT>{CTN_SELECTIONCHANGED});
    EXPECT_EQ(m_pBar->GetCurSel(), 1);
}

TEST_F(TabBarTest, ScrollButtonsStepTheRow)
{
    // At 150 pixels the long row does not fit, so the buttons have somewhere to scroll.
    CreateBar(150);
    AddTabs(kLongRow);
    ASSERT_EQ(m_pBar->SetCurSel(0), 0);
    ClearNotes();

    // The step happens on the press: the index is already 1 while the button is still held. The
    // release only restores the button's look.
    LeftDown(kNextButton);
    EXPECT_EQ(m_pBar->GetFirstVisibleIndex(), 1);
    EXPECT_EQ(m_pBar->GetNextButtonState(), CCustomTabCtrl::BTN_PRESSED);
    LeftUp(kNextButton);
    EXPECT_EQ(m_pBar->GetNextButtonState(), CCustomTabCtrl::BTN_NORMAL);
    EXPECT_EQ(m_pBar->GetPrevButtonState(), CCustomTabCtrl::BTN_NORMAL);

    DoubleClick(kNextButton);
    EXPECT_EQ(m_pBar->GetFirstVisibleIndex(), 2) << "the double click's press steps once more";

    LeftClick(kPrevButton);
    EXPECT_EQ(m_pBar->GetFirstVisibleIndex(), 1);
    // The first of these two clicks goes from 1 to 0, and the second finds the row at its start
    // and leaves it there.
    LeftClick(kPrevButton);
    LeftClick(kPrevButton);
    EXPECT_EQ(m_pBar->GetFirstVisibleIndex(), 0) << "never scrolls left of the first tab";
    EXPECT_EQ(m_pBar->GetCurSel(), 0);
    for (UINT code : NoteCodes())
        EXPECT_EQ(code, (UINT)CTN_LEFTPRESS) << "scrolling sends no selection change";
}

TEST_F(TabBarTest, NextButtonStopsWhenTheLastTabFits)
{
    CreateBar(150);
    AddTabs(kLongRow);
    const int nLast = m_pBar->GetItemCount() - 1;
    ASSERT_EQ(m_pBar->SetCurSel(nLast), 0);
    // The index is read and not written as a number, because how far the row scrolls depends on
    // the text widths.
    const int nFirst = m_pBar->GetFirstVisibleIndex();
    // Precondition of the test: the last tab already ends inside the 150-pixel bar, which is what
    // makes the next button stop.
    ASSERT_LE(Outline(nLast).right, 150);
    LeftDown(kNextButton);
    EXPECT_EQ(m_pBar->GetFirstVisibleIndex(), nFirst);
    EXPECT_EQ(m_pBar->GetNextButtonState(), CCustomTabCtrl::BTN_PRESSED) << "shows pressed until released";
    LeftUp(kNextButton);
    EXPECT_EQ(m_pBar->GetNextButtonState(), CCustomTabCtrl::BTN_NORMAL);
}

// Selecting tab 4 in a narrow bar makes it the first visible one and leaves tab 3 as a narrow stub
// beside the buttons. Pressing that stub must select tab 3 and make it the first visible tab in
// full shape.
TEST_F(TabBarTest, PressOnAStubSelectsItAndScrollsLeft)
{
    CreateBar(150);
    AddTabs(kLongRow);
    ASSERT_EQ(m_pBar->SetCurSel(4), 0);
    ASSERT_EQ(m_pBar->GetFirstVisibleIndex(), 4);
    ASSERT_EQ(m_pBar->GetItemShape(3), CCustomTabCtrlItem::SHAPE_STUB);
    ClearNotes();
    // One pixel past the button strip lies inside the stub, which starts at the strip's right
    // edge.
    LeftClick(CPoint(kStripWidth + 1, 8));
    ASSERT_EQ(NoteCodes(), (std::vector<UINT>{CTN_LEFTPRESS, CTN_SELECTIONCHANGED}));
    EXPECT_EQ(Notes()[0].nItem, 3);
    EXPECT_EQ(Notes()[1].nItem, 3);
    EXPECT_EQ(m_pBar->GetCurSel(), 3);
    EXPECT_EQ(m_pBar->GetFirstVisibleIndex(), 3);
    EXPECT_EQ(m_pBar->GetItemShape(3), CCustomTabCtrlItem::SHAPE_FULL);
    EXPECT_EQ(Outline(3).left, kStripWidth);
}

TEST_F(TabBarTest, PressOnAPartlyVisibleTabBringsItIntoView)
{
    const int W = 150;
    CreateBar(W);
    AddTabs(kLongRow);
    ASSERT_EQ(m_pBar->SetCurSel(0), 0);
    int nCut = -1;
    // Finds the first tab after the selected one that crosses the right edge. Requiring left + 20
    // < W keeps the press at left + 15 inside the visible part.
    for (int i = 1; i < m_pBar->GetItemCount() && nCut < 0; ++i) {
        if (Outline(i).left + 20 < W && Outline(i).right > W)
            nCut = i;
    }
    ASSERT_GE(nCut, 0) << "a tab must cross the right edge";
    LeftClick(CPoint(Outline(nCut).left + 15, 9));
    EXPECT_EQ(m_pBar->GetCurSel(), nCut);
    EXPECT_GT(m_pBar->GetFirstVisibleIndex(), 0);
    const CRect rc = Outline(nCut);
    // A tab wider than the available room cannot fit whole, so starting at the button strip is
    // accepted as well.
    EXPECT_TRUE(rc.right <= W || rc.left <= kStripWidth) << rc.left << ".." << rc.right;
    EXPECT_EQ(m_pBar->GetItemShape(nCut), CCustomTabCtrlItem::SHAPE_FULL);
}

// The steps form one continuous session and depend on their order. A button is hot only while no
// press is held, and a held button looks pressed only while the pointer is over it. A press that
// began elsewhere lights neither button.
TEST_F(TabBarTest, MouseMoveTracksTheButtonStates)
{
    using B = CCustomTabCtrl;
    struct Step {
        const char* name;
        enum { Move, Down, Up, Leave } kind;
        CPoint pt;
        // Read by the Move steps only; the other kinds ignore it.
        UINT nFlags;
        int nPrev, nNext;
    };
    const Step steps[] = {
        {"hover over previous", Step::Move, kPrevButton, 0, B::BTN_HOT, B::BTN_NORMAL},
        {"hover over next", Step::Move, kNextButton, 0, B::BTN_NORMAL, B::BTN_HOT},
        {"hover over a tab", Step::Move, CPoint(60, 9), 0, B::BTN_NORMAL, B::BTN_NORMAL},
        {"press previous", Step::Down, kPrevButton, MK_LBUTTON, B::BTN_PRESSED, B::BTN_NORMAL},
        {"drag off it", Step::Move, CPoint(60, 9), MK_LBUTTON, B::BTN_NORMAL, B::BTN_NORMAL},
        {"drag over next", Step::Move, kNextButton, MK_LBUTTON, B::BTN_NORMAL, B::BTN_NORMAL},
        {"drag back", Step::Move, kPrevButton, MK_LBUTTON, B::BTN_PRESSED, B::BTN_NORMAL},
        {"leave", Step::Leave, CPoint(), 0, B::BTN_NORMAL, B::BTN_NORMAL},
        {"release", Step::Up, kPrevButton, 0, B::BTN_NORMAL, B::BTN_NORMAL},
        {"pressed on a tab, moved over next", Step::Down, CPoint(60, 9), MK_LBUTTON, B::BTN_NORMAL, B::BTN_NORMAL},
        {"left button still down", Step::Move, kNextButton, MK_LBUTTON, B::BTN_NORMAL, B::BTN_NORMAL},
    };
    CreateBar(300);
    AddTabs({"Model", "Layout1"});
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        switch (s.kind) {
        case Step::Move: MouseMove(s.pt, s.nFlags); break;
        case Step::Down: LeftDown(s.pt); break;
        case Step::Up: LeftUp(s.pt); break;
        // The leave message is sent directly, so the step does not depend on where the real cursor
        // is.
        case Step::Leave: ::SendMessageA(BarHwnd(), WM_MOUSELEAVE, 0, 0); break;
        }
        EXPECT_EQ(m_pBar->GetPrevButtonState(), s.nPrev);
        EXPECT_EQ(m_pBar->GetNextButtonState(), s.nNext);
    }
    // The last steps leave the left button held, so this ends the press before the fixture
    // finishes.
    LeftUp(CPoint(60, 9));
}

// Changes made through the bar's own methods are silent. The record is not cleared beforehand, so
// adding the tabs is covered too.
TEST_F(TabBarTest, OwnerOperationsSendNothing)
{
    CreateBar(150);
    AddTabs(kLongRow);
    ASSERT_EQ(m_pBar->SetCurSel(3), 0);
    ASSERT_EQ(m_pBar->InsertItem(0, "Front"), 0);
    Resize(300);
    m_pBar->DeleteAllItems();
    EXPECT_TRUE(Notes().empty());
}

// A held button keeps stepping on timer ticks, but only while the pointer is over it. Ticks are
// sent by hand, after sleeping where the repeat delay has to pass.
TEST_F(TabBarTest, HeldButtonRepeatsOnTheTimerWhileOverIt)
{
    CreateBar(150);
    AddTabs(kLongRow);
    ASSERT_EQ(m_pBar->SetCurSel(0), 0);
    // The press itself steps from 0 to 1 at once; the ticks add to that.
    LeftDown(kNextButton);
    ASSERT_EQ(m_pBar->GetFirstVisibleIndex(), 1);

    // Past the repeat delay a tick of timer 1 steps once more.
    ::Sleep(300);
    ::SendMessageA(BarHwnd(), WM_TIMER, 1, 0);
    EXPECT_EQ(m_pBar->GetFirstVisibleIndex(), 2);

    // Moved off the held button: the ticks step nothing; back on it, they resume.
    MouseMove(CPoint(100, 9), MK_LBUTTON);
    ::Sleep(300);
    ::SendMessageA(BarHwnd(), WM_TIMER, 1, 0);
    EXPECT_EQ(m_pBar->GetFirstVisibleIndex(), 2);
    MouseMove(kNextButton, MK_LBUTTON);
    ::SendMessageA(BarHwnd(), WM_TIMER, 1, 0);
    // No new wait is needed after returning to the button: the first tick steps from 2 to 3.
    EXPECT_EQ(m_pBar->GetFirstVisibleIndex(), 3);

    LeftUp(kNextButton);
    ::Sleep(300);
    ::SendMessageA(BarHwnd(), WM_TIMER, 1, 0);
    EXPECT_EQ(m_pBar->GetFirstVisibleIndex(), 3) << "released: no more steps";
    // Two repeated steps added no notifications, so the single entry is the original press.
    EXPECT_TRUE(Notes().size() == 1 && Notes()[0].hdr.code == (UINT)CTN_LEFTPRESS);
}
