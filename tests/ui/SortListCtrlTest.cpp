// The sortable list and its header: heading strings, kept row texts, the compare rule, column
// clicks, stored column widths and the sort triangle.
#include <gtest/gtest.h>

#include "framework/Framework.h"
#include "ui/SortListCtrl.h"

#include <string>
#include <vector>

namespace {

// A list in a popup host, so its notifications reach the list through the framework's reflection.
class SortList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
        ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 300), &m_host, 14042));
    }
    // Destroying the host also destroys the list window, its child, while both member objects
    // still exist.
    void TearDown() override { m_host.DestroyWindow(); }

    std::vector<std::string> Column(int nColumn) const
    {
        std::vector<std::string> v;
        for (int i = 0; i < m_list.GetItemCount(); ++i) v.push_back(m_list.GetItemText(i, nColumn).GetString());
        return v;
    }
    // Sends a press and a release to the header window at one point, which it takes as a click.
    // Both are sent, not posted, so the sort is done on return. A failed assertion leaves only
    // this helper; the calling test goes on.
    void ClickHeading(int nColumn)
    {
        const HWND hHeader = reinterpret_cast<HWND>(m_list.SendMessage(LVM_GETHEADER));
        RECT r = {};
        ASSERT_TRUE(::SendMessageA(hHeader, HDM_GETITEMRECT, nColumn, LPARAM(&r)));
        // The middle of the item keeps clear of the dividers at its edges, where a press would
        // start a width change instead of a click.
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ::SendMessageA(hHeader, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageA(hHeader, WM_LBUTTONUP, 0, at);
    }

    CWnd m_host;
    CSortListCtrl m_list;
};

std::string HeadingText(HWND hList, int nColumn)
{
    char buf[64] = {};
    LVCOLUMNA col = {};
    col.mask = LVCF_TEXT;
    col.pszText = buf;
    col.cchTextMax = sizeof buf;
    return ::SendMessageA(hList, LVM_GETCOLUMNA, nColumn, LPARAM(&col)) ? buf : "<none>";
}

} // namespace

// The first text picks the kind, date, number or string, and the second is read as that kind.
// Descending order swaps the two, so 9 against 10 gives -1 ascending and 1 descending.
TEST(SortCompare, KindFollowsTheFirstTextAndDescendingSwaps)
{
    struct Case {
        const char* a;
        const char* b;
        BOOL ascending;
        int expected;
    } cases[] = {
        {"9", "10", TRUE, -1},
        {"100", "10", TRUE, 1},
        {"10", "10", TRUE, 0},
        {"9", "10", FALSE, 1},
        {"", "5", TRUE, -1},                      // an empty text is the number 0
        {"", "0", TRUE, 0},
        {"10", "abc", TRUE, 1},                   // a is a number: b converts to 0
        {"abc", "10", TRUE, ::lstrcmpA("abc", "10") > 0 ? 1 : -1},  // a is not: strings
        {"abc", "abd", TRUE, -1},
        {"abc", "abd", FALSE, 1},
        {"a", "A", TRUE, ::lstrcmpA("a", "A") < 0 ? -1 : 1},       // case-sensitive
        {"99999999999999999999", "1", TRUE, 1},  // too large: saturates, no overflow
        {"31/12/2009", "01/01/2010", TRUE, -1},
        {"02/01/2010", "01/02/2010", TRUE, -1},  // month before day
        {"01/02/2010", "01/02/2010", TRUE, 0},
        {"31/12/2009", "01/01/2010", FALSE, 1},
        {"01/01/2010", "x", TRUE, 1},            // a is a date, b is short: its fields are 0
        {"1/1/2010", "01/01/2010", TRUE, ::lstrcmpA("1/1/2010", "01/01/2010") > 0 ? 1 : -1},  // no date
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSortListCtrl::CompareTexts(c.a, c.b, c.ascending), c.expected)
            << c.a << " vs " << c.b << (c.ascending ? " ascending" : " descending");
    }
}

// Each heading is a text, a comma and a width, and semicolons part the headings. An entry without
// a comma adds no column, so "A,10;trailing" gives only A, while a width that is not a number, as
// in "A,x", gives a column of width 0. An empty string still succeeds, with no columns.
TEST_F(SortList, HeadingStringsGiveLeftAlignedColumns)
{
    struct Case {
        const char* headings;
        std::vector<std::pair<std::string, int>> columns;
    } cases[] = {
        {"Layer Name,240;Layer State,100;Layer Color,100", {{"Layer Name", 240}, {"Layer State", 100}, {"Layer Color", 100}}},
        {"A,50;B,60", {{"A", 50}, {"B", 60}}},  // no final semicolon
        {"A,50;B,60;", {{"A", 50}, {"B", 60}}},
        {"A,x;B,7", {{"A", 0}, {"B", 7}}},
        {"A,10;trailing", {{"A", 10}}},
        {"", {}},
        {"no comma", {}},
    };
    for (const Case& c : cases) {
        CSortListCtrl list;
        ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 300, 100), &m_host, 1));
        EXPECT_TRUE(list.SetHeadings(c.headings)) << c.headings;
        EXPECT_EQ(list.GetColumnCount(), int(c.columns.size())) << c.headings;
        for (size_t i = 0; i < c.columns.size(); ++i) {
            EXPECT_EQ(HeadingText(list.m_hWnd, int(i)), c.columns[i].first) << c.headings;
            EXPECT_EQ(list.GetColumnWidth(int(i)), c.columns[i].second) << c.headings;
            LVCOLUMNA col = {};
            col.mask = LVCF_FMT;
            ::SendMessageA(list.m_hWnd, LVM_GETCOLUMNA, i, LPARAM(&col));
            EXPECT_EQ(col.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
        }
        EXPECT_EQ(HeadingText(list.m_hWnd, int(c.columns.size())), "<none>") << c.headings;
    }
    // Without a window no column can be inserted.
    CSortListCtrl windowless;
    EXPECT_FALSE(windowless.SetHeadings("A,10"));
    EXPECT_EQ(windowless.GetColumnCount(), 0);
}

// The first argument of AddItem is the row's image index and the result is the new row's position:
// beta is given image 1 and lands in row 0, alpha is given image 0 and lands in row 1.
TEST_F(SortList, RowsKeepCopiesOfTheirTexts)
{
    ASSERT_TRUE(m_list.SetHeadings("Name,100;Size,50"));
    EXPECT_EQ(m_list.AddItem(1, {"beta", "20"}), 0);
    EXPECT_EQ(m_list.AddItem(0, {"alpha"}), 1);  // a missing text is empty
    EXPECT_EQ(Column(0), (std::vector<std::string>{"beta", "alpha"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"20", ""}));
    EXPECT_STREQ(m_list.GetKeptText(0, 1), "20");
    EXPECT_STREQ(m_list.GetKeptText(1, 1), "");
    // A column beyond the headings gives a null pointer, unlike the missing text of alpha, which
    // gives an empty string.
    EXPECT_EQ(m_list.GetKeptText(0, 2), nullptr);
    LVITEMA item = {};
    item.mask = LVIF_IMAGE;
    ::SendMessageA(m_list.m_hWnd, LVM_GETITEMA, 0, LPARAM(&item));
    EXPECT_EQ(item.iImage, 1);

    // A changed cell sorts by its new text.
    EXPECT_TRUE(m_list.SetItemText(1, 1, "3"));
    EXPECT_STREQ(m_list.GetKeptText(1, 1), "3");
    // Both texts are numbers, so 3 comes before 20 and alpha moves up; compared as strings, "20"
    // would come first and the order would not change.
    m_list.Sort(1, TRUE);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"alpha", "beta"}));

    // The kept texts must go with the rows: gamma becomes row 0 again, and GetKeptText(0, 0) has
    // to return its text, not that of an earlier row.
    EXPECT_TRUE(m_list.DeleteAllItems());
    EXPECT_EQ(m_list.GetItemCount(), 0);
    EXPECT_EQ(m_list.AddItem(0, {"gamma", "1"}), 0);
    EXPECT_STREQ(m_list.GetKeptText(0, 0), "gamma");
}

TEST_F(SortList, AddItemNeedsReportView)
{
    CSortListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_LIST, CRect(0, 0, 200, 100), &m_host, 2));
    EXPECT_EQ(list.AddItem(0, {"a"}), -1);
    EXPECT_EQ(list.GetItemCount(), 0);
}

// The texts are chosen so that the kind of comparison shows. As numbers the counts order 9, 10,
// 100, as strings they would order 10, 100, 9; the dates compared as strings would put 31/12/2009
// last instead of first.
TEST_F(SortList, HeadingClicksSortAscendingThenToggle)
{
    ASSERT_TRUE(m_list.SetHeadings("Name,100;Count,60;Date,90"));
    m_list.AddItem(0, {"b", "10", "01/02/2010"});
    m_list.AddItem(0, {"c", "9", "31/12/2009"});
    m_list.AddItem(0, {"a", "100", "02/01/2010"});

    // The steps build on each other, because the list remembers its sorted column. A click on
    // another column starts ascending, and a further click on the same one reverses it; column 1
    // therefore goes ascending, descending, ascending.
    struct Step {
        int column;
        BOOL ascending;
        std::vector<std::string> names;
    } steps[] = {
        {1, TRUE, {"c", "b", "a"}},   // 9, 10, 100
        {1, FALSE, {"a", "b", "c"}},
        {1, TRUE, {"c", "b", "a"}},
        {2, TRUE, {"c", "a", "b"}},   // 2009, then 02/01 before 01/02
        {0, TRUE, {"a", "b", "c"}},
        {0, FALSE, {"c", "b", "a"}},
    };
    for (const Step& s : steps) {
        ClickHeading(s.column);
        EXPECT_EQ(m_list.GetSortColumn(), s.column);
        EXPECT_EQ(m_list.IsSortAscending(), s.ascending) << s.column;
        EXPECT_EQ(m_list.m_ctlHeader.GetSortColumn(), s.column);
        EXPECT_EQ(m_list.m_ctlHeader.IsSortAscending(), s.ascending);
        EXPECT_EQ(Column(0), s.names) << "column " << s.column;
    }
    // Every column once sorted stays owner-drawn.
    for (int i = 0; i < 3; ++i) {
        HDITEMA item = {};
        item.mask = HDI_FORMAT;
        ::SendMessageA(m_list.m_ctlHeader.m_hWnd, HDM_GETITEMA, i, LPARAM(&item));
        EXPECT_TRUE(item.fmt & HDF_OWNERDRAW) << i;
    }
}

// LoadColumnInfo reads a binary record of 32-bit integers, a count followed by that many widths.
// It is applied as a whole or not at all: with a wrong count, type or length, all three columns
// keep their heading widths of 240, 100 and 100.
TEST_F(SortList, StoredColumnWidthsApplyOnlyWhenTheyFit)
{
    if (AfxGetApp()) GTEST_SKIP() << "the program has its own application object";
    CWinApp app("SortListTest");
    app.SetRegistryKey("QuillonTests");
    // The path is made of the registry key and the application name set above, and the value is
    // named after the list's control ID. At the end the keys are deleted from the deepest upward,
    // since RegDeleteKey does not remove a key that still has subkeys.
    const char* const kKey = "Software\\QuillonTests\\SortListTest\\ListCtrls";
    // Builds the stored bytes from integers, lowest byte first, so 11 becomes 0B 00 00 00. The cut
    // removes bytes from the end: four values make 16 bytes, and a cut of 2 leaves 14, too few for
    // the third width.
    auto record = [](std::vector<int32_t> values, size_t cut = 0) {
        std::vector<BYTE> bytes;
        for (int32_t v : values)
            for (int k = 0; k < 4; ++k) bytes.push_back(BYTE(uint32_t(v) >> (8 * k)));
        bytes.resize(bytes.size() - cut);
        return bytes;
    };
    struct Case {
        const char* name;
        DWORD type;
        std::vector<BYTE> data;
        std::vector<int> widths;
    } cases[] = {
        {"matching", REG_BINARY, record({3, 11, 22, 33}), {11, 22, 33}},
        {"other count", REG_BINARY, record({2, 11, 22}), {240, 100, 100}},
        {"shorter than its count", REG_BINARY, record({3, 11, 22, 33}, 2), {240, 100, 100}},
        {"only a count", REG_BINARY, record({3}), {240, 100, 100}},
        {"not binary", REG_DWORD, record({3}), {240, 100, 100}},
        {"absent", REG_NONE, {}, {240, 100, 100}},
    };
    for (const Case& c : cases) {
        HKEY key = nullptr;
        // Missing levels of the path are created as well. The value of the case before is then
        // deleted, so the absent case really finds none.
        ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ::RegDeleteValueA(key, "14042");
        if (c.type != REG_NONE) ::RegSetValueExA(key, "14042", 0, c.type, c.data.data(), DWORD(c.data.size()));
        ::RegCloseKey(key);

        CSortListCtrl list;
        ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 300, 100), &m_host, 14042));
        // The headings must be set before loading, since the stored count is compared with the
        // columns present.
        list.SetHeadings("Layer Name,240;Layer State,100;Layer Color,100");
        list.LoadColumnInfo();
        for (size_t i = 0; i < c.widths.size(); ++i) EXPECT_EQ(list.GetColumnWidth(int(i)), c.widths[i]) << c.name;
    }
    ::RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
    ::RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\QuillonTests\\SortListTest");
    ::RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\QuillonTests");
}

TEST(SortHeaderDrawing, TrianglePointsUpWhenAscendingAndDownWhenDescending)
{
    // An item of 100 x 20 pixels: o = 5, R = 100, B = 20.
    const HDC hScreen = ::GetDC(nullptr);
    const HDC hDC = ::CreateCompatibleDC(hScreen);
    // The bitmap is made from the screen context because a new memory context holds a monochrome
    // bitmap, and one made from it would have no colours.
    const HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, 100, 20);
    ::ReleaseDC(nullptr, hScreen);
    const HGDIOBJ hOld = ::SelectObject(hDC, hBitmap);

    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    CSortHeaderCtrl header;
    ASSERT_TRUE(header.Create(WS_CHILD | HDS_BUTTONS, CRect(0, 0, 200, 20), &host, 3));
    HDITEMA item = {};
    item.mask = HDI_TEXT | HDI_FORMAT | HDI_WIDTH;
    item.pszText = const_cast<char*>("Name");
    item.fmt = HDF_LEFT | HDF_STRING;
    item.cxy = 100;
    ASSERT_EQ(::SendMessageA(header.m_hWnd, HDM_INSERTITEMA, 0, LPARAM(&item)), 0);

    // Sets the sorted column and direction, then has item 0 drawn directly. The rectangle starts
    // at 0, 0, so offsets within the item are also pixel positions in the bitmap.
    auto draw = [&](int nSortColumn, BOOL bAscending) {
        header.SetSortArrow(nSortColumn, bAscending);
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_HEADER;
        dis.itemID = 0;
        dis.hDC = hDC;
        dis.rcItem = {0, 0, 100, 20};
        header.DrawItem(&dis);
    };
    const COLORREF light = ::GetSysColor(COLOR_3DHILIGHT), dark = ::GetSysColor(COLOR_3DSHADOW);
    const COLORREF face = ::GetSysColor(COLOR_3DFACE);
    // Were an edge colour equal to the face colour, the pixel checks below could not tell a
    // triangle from the background.
    ASSERT_NE(light, face);
    ASSERT_NE(dark, face);
    // x = R - 3o + 1: on the base of either triangle, at y = B - o - 1 going up, y = o going down.
    draw(0, TRUE);
    // x = 100 - 15 + 1 = 86 and y = 20 - 5 - 1 = 14, on the base of the upward triangle, which is
    // drawn in the light colour.
    EXPECT_EQ(::GetPixel(hDC, 86, 14), light);
    EXPECT_EQ(::GetPixel(hDC, 86, 5), face);
    draw(0, FALSE);
    EXPECT_EQ(::GetPixel(hDC, 86, 5), dark);
    EXPECT_EQ(::GetPixel(hDC, 86, 14), face);
    // Another column sorted: this item keeps its owner drawing but has no triangle.
    draw(1, TRUE);
    EXPECT_EQ(::GetPixel(hDC, 86, 14), face);
    EXPECT_EQ(::GetPixel(hDC, 86, 5), face);
    ::SendMessageA(header.m_hWnd, HDM_GETITEMA, 0, LPARAM(&item));
    EXPECT_TRUE(item.fmt & HDF_OWNERDRAW);

    ::SelectObject(hDC, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hDC);
    host.DestroyWindow();
}

TEST_F(SortList, HeaderPaintsTheTriangleOfTheSortedColumn)
{
    ASSERT_TRUE(m_list.SetHeadings("Name,100;Count,100"));
    m_list.AddItem(0, {"a", "1"});
    const HWND hHeader = m_list.m_ctlHeader.m_hWnd;
    ASSERT_NE(hHeader, nullptr);
    RECT r = {};
    ASSERT_TRUE(::SendMessageA(hHeader, HDM_GETITEMRECT, 1, LPARAM(&r)));
    const int o = (r.bottom - r.top) / 4;
    ASSERT_GT(o, 1);

    // The header as it paints itself, through the list that hands it its drawing requests.
    auto paint = [&](int x, int y) {
        // WM_PRINTCLIENT makes the header draw into the given context, so its pixels can be read
        // although the host window is not shown.
        const HDC hScreen = ::GetDC(nullptr);
        const HDC hDC = ::CreateCompatibleDC(hScreen);
        const HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, 200, r.bottom);
        ::ReleaseDC(nullptr, hScreen);
        const HGDIOBJ hOld = ::SelectObject(hDC, hBitmap);
        ::SendMessageA(hHeader, WM_PRINTCLIENT, WPARAM(hDC), PRF_CLIENT);
        const COLORREF c = ::GetPixel(hDC, x, y);
        ::SelectObject(hDC, hOld);
        ::DeleteObject(hBitmap);
        ::DeleteDC(hDC);
        return c;
    };
    const int x = r.right - 3 * o + 1;
    // The first click sorts ascending, so the light base lies near the bottom; the second reverses
    // the order, and the dark base lies near the top.
    ClickHeading(1);
    EXPECT_EQ(paint(x, r.bottom - o - 1), ::GetSysColor(COLOR_3DHILIGHT));
    ClickHeading(1);
    EXPECT_EQ(paint(x, o), ::GetSysColor(COLOR_3DSHADOW));
}
