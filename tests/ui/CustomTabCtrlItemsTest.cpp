// Item operations of the layout bar: insertion results, selection bookkeeping, range errors.
#include "TabBarFixture.h"

namespace {

// These tests call the bar's item methods directly and check the return value together with the
// state left behind. An operation answers 0 or the new index on success and a CTCERR code on
// refusal, and a refused call must change nothing. Table-driven tests share one bar and rebuild
// its tabs for each case, so cases stay independent. This helper reads all texts back in index
// order, so that a whole row can be compared at once.
std::vector<std::string> Texts(const CCustomTabCtrl& bar)
{
    std::vector<std::string> texts;
    for (int i = 0; i < bar.GetItemCount(); ++i) {
        CString s;
        EXPECT_EQ(bar.GetItemText(i, s), 0);
        texts.emplace_back(s.GetString());
    }
    return texts;
}

}  // namespace

// One insertion into the row A, B. The expected result is either the index the new tab gets or an
// error code, in which case the row must be unchanged.
struct InsertCase {
    const char* name;
    int nIndex;
    std::string text;
    int nExpected;
    std::vector<std::string> after;  // texts afterwards, starting from {"A", "B"}
};

TEST_F(TabBarTest, InsertItemResults)
{
    // The two lengths on either side of the limit: 79 characters are accepted and 80 are refused.
    const std::string s79(79, 'x');
    const std::string s80(80, 'x');
    const InsertCase cases[] = {
        {"append at count", 2, "C", 2, {"A", "B", "C"}},
        {"insert at front", 0, "C", 0, {"C", "A", "B"}},
        {"insert in the middle", 1, "C", 1, {"A", "C", "B"}},
        {"count + 1 is out of range", 3, "C", CTCERR_INDEXOUTOFRANGE, {"A", "B"}},
        {"negative index", -1, "C", CTCERR_INDEXOUTOFRANGE, {"A", "B"}},
        {"79 characters fit", 2, s79, 2, {"A", "B", s79}},
        {"80 characters are too long", 2, s80, CTCERR_TEXTTOOLONG, {"A", "B"}},
        {"bad index wins over long text", 5, s80, CTCERR_INDEXOUTOFRANGE, {"A", "B"}},
        {"empty text", 0, "", 0, {"", "A", "B"}},
    };
    CreateBar(400);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from the same two tabs, whatever the previous insertion did.
        m_pBar->DeleteAllItems();
        AddTabs({"A", "B"});
        EXPECT_EQ(m_pBar->InsertItem(c.nIndex, c.text.c_str(), 7), c.nExpected);
        EXPECT_EQ(Texts(*m_pBar), c.after);
    }
}

// The selection follows the tab, not the index. With B selected at 1, inserting at 0 or 1 pushes B
// to 2 and the selection becomes 2; inserting at 2 or later leaves it at 1.
TEST_F(TabBarTest, InsertKeepsTheSelectedTab)
{
    struct Case {
        int nSelected;
        int nInsertAt;
        int nExpected;
    };
    const Case cases[] = {
        {1, 0, 2},    // before the selection
        {1, 1, 2},    // at the selection
        {1, 2, 1},    // after it
        {1, 3, 1},    // appended
        {-1, 0, -1},  // nothing selected stays so
    };
    CreateBar(400);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "selected " << c.nSelected << " insert at " << c.nInsertAt);
        m_pBar->DeleteAllItems();
        AddTabs({"A", "B", "C"});
        // SetCurSel refuses -1, so the case without a selection relies on DeleteAllItems having
        // cleared the one from the case before.
        if (c.nSelected >= 0) {
            ASSERT_EQ(m_pBar->SetCurSel(c.nSelected), 0);
        }
        ASSERT_EQ(m_pBar->InsertItem(c.nInsertAt, "new"), c.nInsertAt);
        EXPECT_EQ(m_pBar->GetCurSel(), c.nExpected);
        // Checks the text as well as the number: the selected tab must still be B.
        if (c.nExpected >= 0) {
            CString s;
            m_pBar->GetItemText(c.nExpected, s);
            EXPECT_STREQ(s, "B");
        }
    }
}

TEST_F(TabBarTest, IndexOperationsRefuseOutOfRange)
{
    CreateBar(400);
    AddTabs({"A", "B"});
    ASSERT_EQ(m_pBar->SetCurSel(1), 0);
    // A known starting value shows that a refused GetItemText leaves the caller's string alone.
    CString s = "unchanged";
    // With two tabs the valid indices are 0 and 1, so 2 is the first one past the end.
    for (int bad : {-1, 2, 100}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(m_pBar->SetCurSel(bad), CTCERR_INDEXOUTOFRANGE);
        EXPECT_EQ(m_pBar->GetItemText(bad, s), CTCERR_INDEXOUTOFRANGE);
        EXPECT_EQ(m_pBar->SetItemData(bad, 5), CTCERR_INDEXOUTOFRANGE);
    }
    EXPECT_STREQ(s, "unchanged");
    EXPECT_EQ(m_pBar->GetCurSel(), 1);
    EXPECT_EQ(m_pBar->SetItemData(0, 5), 0);
}

TEST_F(TabBarTest, DeleteAllItemsClearsSelectionButKeepsFirstVisible)
{
    CreateBar(120);
    AddTabs({"Layout one", "Layout two", "Layout three", "Layout four", "Layout five"});
    ASSERT_EQ(m_pBar->SetCurSel(2), 0);
    const int nFirst = m_pBar->GetFirstVisibleIndex();
    // The row must really have scrolled; with an index of 0, keeping it and resetting it would
    // look the same.
    ASSERT_GT(nFirst, 0);
    m_pBar->DeleteAllItems();
    EXPECT_EQ(m_pBar->GetItemCount(), 0);
    EXPECT_EQ(m_pBar->GetCurSel(), -1);
    // The kept index can lie beyond the tabs that exist, here with none at all, until a later
    // selection corrects it.
    EXPECT_EQ(m_pBar->GetFirstVisibleIndex(), nFirst);
    // The owner's next selection sets it again.
    AddTabs({"Model"});
    ASSERT_EQ(m_pBar->SetCurSel(0), 0);
    EXPECT_EQ(m_pBar->GetFirstVisibleIndex(), 0);
}

TEST_F(TabBarTest, WindowClassIsRegisteredWithItsStyle)
{
    WNDCLASSA wc{};
    ASSERT_TRUE(::GetClassInfoA(AfxGetInstanceHandle(), "CCustomTabCtrl", &wc));
    // The style is compared whole, so adding or dropping a single bit fails here.
    EXPECT_EQ(wc.style, 0x000Bu);
    CreateBar(200);
    char name[64] = {};
    ::GetClassNameA(BarHwnd(), name, sizeof(name));
    EXPECT_STREQ(name, "CCustomTabCtrl");
    EXPECT_TRUE(::GetWindowLongA(BarHwnd(), GWL_STYLE) & WS_CLIPCHILDREN);
    EXPECT_EQ(::GetDlgCtrlID(BarHwnd()), kBarId);
}
