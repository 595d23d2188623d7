// Layout of an 18-pixel bar: tab geometry, shapes, hit-testing and the fill rule.
// Text widths depend on the installed fonts, so expectations are built from the
// outlines the bar reports.
#include "TabBarFixture.h"

TEST_F(TabBarTest, TabsOfAnEighteenPixelBar)
{
    CreateBar(500);
    AddTabs({"Model", "Layout1", "A longer layout name"});
    ASSERT_EQ(m_pBar->SetCurSel(0), 0);
    ASSERT_EQ(m_pBar->GetFirstVisibleIndex(), 0);

    EXPECT_EQ(Outline(0).left, kStripWidth);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CRect rc = Outline(i);
        const CRect text = TextBox(i);
        EXPECT_EQ(rc.top, 1);
        EXPECT_EQ(rc.bottom, kHeight - 1);
        EXPECT_EQ(text.top, 1);
        EXPECT_EQ(text.bottom, kHeight - 1);
        // A tab is 22 pixels wider than its text; the text box 4 wider, 9 in from the left.
        const int nTextWidth = text.Width() - 4;
        EXPECT_GT(nTextWidth, 0);
        EXPECT_EQ(rc.Width(), nTextWidth + 22);
        EXPECT_EQ(text.left, rc.left + 9);
        if (i > 0) {
            EXPECT_EQ(rc.left, Outline(i - 1).right - 9) << "neighbours overlap by 9 pixels";
        }
    }
    EXPECT_LT(TextBox(0).Width(), TextBox(2).Width());
    // Selected and last tabs are full, the others overlapped.
    EXPECT_EQ(m_pBar->GetItemShape(0), CCustomTabCtrlItem::SHAPE_FULL);
    EXPECT_EQ(m_pBar->GetItemShape(1), CCustomTabCtrlItem::SHAPE_OVERLAPPED);
    EXPECT_EQ(m_pBar->GetItemShape(2), CCustomTabCtrlItem::SHAPE_FULL);
    EXPECT_EQ(m_pBar->GetPrevButtonState(), CCustomTabCtrl::BTN_NORMAL);
    EXPECT_EQ(m_pBar->GetNextButtonState(), CCustomTabCtrl::BTN_NORMAL);
}

TEST_F(TabBarTest, BoldSelectionDoesNotChangeWidths)
{
    CreateBar(500);
    AddTabs({"Model", "Layout1"});
    ASSERT_EQ(m_pBar->SetCurSel(0), 0);
    const int w0 = Outline(0).Width(), w1 = Outline(1).Width();
    ASSERT_EQ(m_pBar->SetCurSel(1), 0);
    ASSERT_EQ(m_pBar->SetCurSel(0), 0);
    EXPECT_EQ(Outline(0).Width(), w0);
    EXPECT_EQ(Outline(1).Width(), w1);
}

struct HitCase {
    const char* name;
    int nRef;       // -1: absolute point; else relative to this tab's outline
    bool fFromRight;
    int dx;
    int y;
    int nExpected;
};

TEST_F(TabBarTest, HitTestOnButtonsAndFullAndOverlappedTabs)
{
    CreateBar(500);
    AddTabs({"Model", "Layout1", "Layout2"});
    ASSERT_EQ(m_pBar->SetCurSel(0), 0);
    const HitCase cases[] = {
        {"previous button, left column", -1, false, 0, 9, CTCHT_PREVBUTTON},
        {"previous button, top row", -1, false, 5, 0, CTCHT_PREVBUTTON},
        {"previous button, last column", -1, false, kButtonWidth, 9, CTCHT_PREVBUTTON},
        {"next button, first column", -1, false, kButtonWidth + 1, 9, CTCHT_NEXTBUTTON},
        {"next button, last column", -1, false, kStripWidth - 1, 9, CTCHT_NEXTBUTTON},
        {"selected tab, middle", 0, false, 20, 9, 0},
        {"overlapped tab, middle", 1, false, 20, 9, 1},
        {"where two tabs overlap, the lower index", 0, true, -3, 2, 0},
        {"cut top corner of an overlapped tab belongs to the next", 1, true, -3, 2, 2},
        {"top right corner of the last (full) tab", 2, true, -2, 2, 2},
        {"under the slanted left edge", 0, false, 1, 15, CTCHT_NOWHERE},
        {"right of the last tab", 2, true, 10, 9, CTCHT_NOWHERE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPoint pt(c.dx, c.y);
        if (c.nRef >= 0) {
            const CRect rc = Outline(c.nRef);
            pt.x = (c.fFromRight ? rc.right : rc.left) + c.dx;
        }
        EXPECT_EQ(m_pBar->HitTest(pt), c.nExpected) << "at " << pt.x << "," << pt.y;
    }
}

TEST_F(TabBarTest, HitTestOnStubsAndHiddenTabs)
{
    CreateBar(150);
    AddTabs(kLongRow);
    ASSERT_EQ(m_pBar->SetCurSel(3), 0);
    ASSERT_EQ(m_pBar->GetFirstVisibleIndex(), 3);
    EXPECT_EQ(m_pBar->GetItemShape(1), CCustomTabCtrlItem::SHAPE_HIDDEN);
    EXPECT_EQ(m_pBar->GetItemShape(2), CCustomTabCtrlItem::SHAPE_STUB);
    EXPECT_EQ(Outline(2), CRect(kStripWidth, 1, kStripWidth + 9, kHeight - 1));
    EXPECT_TRUE(TextBox(2).IsRectEmpty());
    EXPECT_TRUE(TextBox(1).IsRectEmpty());
    EXPECT_EQ(Outline(3).left, kStripWidth);

    EXPECT_EQ(m_pBar->HitTest(CPoint(kStripWidth + 1, 8)), 2) << "inside the stub";
    // Tab 1 keeps its measured outline, which lies under tab 3, but a hidden tab is never hit.
    const CPoint ptInside(Outline(3).left + 25, 9);
    ASSERT_TRUE(Outline(1).PtInRect(ptInside));
    EXPECT_EQ(m_pBar->HitTest(ptInside), 3);

    // The selected tab just before the first visible one is a stub of its own shape.
    ASSERT_EQ(m_pBar->SetCurSel(2), 0);
    ASSERT_EQ(m_pBar->GetFirstVisibleIndex(), 2);
    LeftClick(CPoint(kButtonWidth + 5, 9));  // next button
    ASSERT_EQ(m_pBar->GetFirstVisibleIndex(), 3);
    EXPECT_EQ(m_pBar->GetItemShape(2), CCustomTabCtrlItem::SHAPE_STUB_SELECTED);
    EXPECT_EQ(m_pBar->HitTest(CPoint(kStripWidth + 2, 4)), 2);
    EXPECT_EQ(m_pBar->HitTest(CPoint(kStripWidth + 2, 14)), CTCHT_NOWHERE) << "left of tab 3's slanted edge";
}

TEST_F(TabBarTest, EmptyBarHitsOnlyTheButtons)
{
    CreateBar(300);
    EXPECT_EQ(m_pBar->HitTest(CPoint(3, 9)), CTCHT_PREVBUTTON);
    EXPECT_EQ(m_pBar->HitTest(CPoint(20, 9)), CTCHT_NEXTBUTTON);
    EXPECT_EQ(m_pBar->HitTest(CPoint(100, 9)), CTCHT_NOWHERE);
}

// The right edge of the last tab with tab f first: B + the advances (width - 9) of
// tabs f..n-2 + the last width.
static int LastRightWith(const std::vector<int>& widths, int f)
{
    int x = 33;
    for (size_t i = (size_t)f; i + 1 < widths.size(); ++i)
        x += widths[i] - 9;
    return x + widths.back();
}

TEST_F(TabBarTest, SetCurSelScrollsBackWhenTheRowLeavesRoom)
{
    const int W = 200;
    CreateBar(W);
    AddTabs(kLongRow);
    ASSERT_EQ(m_pBar->SetCurSel(0), 0);
    std::vector<int> widths;
    for (int i = 0; i < m_pBar->GetItemCount(); ++i)
        widths.push_back(Outline(i).Width());
    const int n = (int)widths.size();
    ASSERT_GE(LastRightWith(widths, 0), W) << "the row must be longer than the bar";

    for (int nSel = 0; nSel < n; ++nSel) {
        SCOPED_TRACE(nSel);
        int nExpected = nSel;
        if (LastRightWith(widths, nSel) < W) {
            nExpected = 0;
            while (LastRightWith(widths, nExpected) >= W)
                ++nExpected;
        }
        ASSERT_EQ(m_pBar->SetCurSel(nSel), 0);
        EXPECT_EQ(m_pBar->GetCurSel(), nSel);
        EXPECT_EQ(m_pBar->GetFirstVisibleIndex(), nExpected);
        EXPECT_EQ(Outline(nExpected).left, kStripWidth);
        EXPECT_EQ(Outline(n - 1).right, LastRightWith(widths, nExpected));
    }
    // The last selection scrolled back: the selected tab is not the first visible one.
    EXPECT_LT(m_pBar->GetFirstVisibleIndex(), n - 1);
}

TEST_F(TabBarTest, WideningTheBarScrollsBack)
{
    CreateBar(150);
    AddTabs(kLongRow);
    ASSERT_EQ(m_pBar->SetCurSel(5), 0);
    ASSERT_EQ(m_pBar->GetFirstVisibleIndex(), 5);
    Resize(2000);
    EXPECT_EQ(m_pBar->GetFirstVisibleIndex(), 0);
    EXPECT_EQ(Outline(0).left, kStripWidth);
}

TEST_F(TabBarTest, FontChangeRelaysOutWithTheNewWidths)
{
    CreateBar(500);
    AddTabs({"Model", "Layout1"});
    ASSERT_EQ(m_pBar->SetCurSel(0), 0);
    const int nBefore = TextBox(1).Width();
    LOGFONT lf{};
    lf.lfHeight = 24;
    lf.lfWeight = FW_NORMAL;
    lstrcpyA(lf.lfFaceName, "Tahoma");
    m_pBar->SetControlFont(lf, TRUE);
    EXPECT_GT(TextBox(1).Width(), nBefore);
    EXPECT_EQ(Outline(1).left, Outline(0).right - 9);
}
