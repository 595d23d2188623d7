// The font combo (TrueType families of the simplified-Chinese character set) and the colour-index swatch.
#include "ui/ColorStatic.h"
#include "ui/KVFontCombox.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

// Handles the messages already waiting and returns as soon as the queue is empty, where GetMessage
// would block.
void Pump()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

class SmallWidgets : public ::testing::Test
{
protected:
    // One visible parent serves the whole suite. It has to be on screen because the swatch test
    // reads real pixels from a child of it.
    static void SetUpTestSuite()
    {
        s_parent = std::make_unique<CWnd>();
        // A system colour given in place of a brush is its index plus one, so that index 0 is not
        // mistaken for no brush.
        LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
        s_parent->CreateEx(0, cls, "small widgets test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 240,
                           nullptr, nullptr);
    }
    static void TearDownTestSuite()
    {
        s_parent->ShowWindow(SW_HIDE);
        // The window is destroyed while its CWnd still exists, and only then is the object
        // released.
        s_parent->DestroyWindow();
        s_parent.reset();
    }
    static inline std::unique_ptr<CWnd> s_parent;
};

int CALLBACK CollectFamily(const LOGFONTA* pLogFont, const TEXTMETRICA*, DWORD dwType, LPARAM lParam)
{
    // The type is compared for equality, so a font with further flags beside TrueType is left out.
    // Unnamed faces and those starting with '@' are left out too.
    if (dwType == TRUETYPE_FONTTYPE && pLogFont->lfFaceName[0] && pLogFont->lfFaceName[0] != '@')
        reinterpret_cast<std::multiset<std::string>*>(lParam)->insert(pLogFont->lfFaceName);
    // A zero here would end the enumeration after the first font.
    return 1;
}

// The families the system reports for the character set, filtered as the combo must.
std::multiset<std::string> ExpectedFamilies(BYTE nCharSet)
{
    // A multiset ignores the order of the list but still counts repeated names, so a family listed
    // twice by mistake is noticed.
    std::multiset<std::string> names;
    // The empty face name asks for every family; only the character set narrows the search.
    LOGFONTA lf = {};
    lf.lfCharSet = nCharSet;
    HDC hdc = ::GetDC(nullptr);
    ::EnumFontFamiliesExA(hdc, &lf, CollectFamily, reinterpret_cast<LPARAM>(&names), 0);
    ::ReleaseDC(nullptr, hdc);
    return names;
}

std::multiset<std::string> Listed(const CKVFontCombox& combo)
{
    std::multiset<std::string> listed;
    for (int i = 0; i < combo.GetCount(); ++i)
    {
        CString s;
        combo.GetLBText(i, s);
        listed.insert(std::string(s));
    }
    return listed;
}

TEST(FontComboFilter, ListsOnlyPlainTrueTypeFamilies)
{
    struct Case { const char* face; DWORD type; BOOL listed; };
    // One name with different types and two rejected names with the right type show that both
    // conditions must hold.
    const Case cases[] = {
        {"SimSun", TRUETYPE_FONTTYPE, TRUE},
        {"@SimSun", TRUETYPE_FONTTYPE, FALSE},
        {"", TRUETYPE_FONTTYPE, FALSE},
        {"SimSun", TRUETYPE_FONTTYPE | DEVICE_FONTTYPE, FALSE},
        {"SimSun", RASTER_FONTTYPE, FALSE},
        {"SimSun", DEVICE_FONTTYPE, FALSE},
        {"SimSun", 0, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CKVFontCombox::IsListed(c.face, c.type), c.listed) << c.face << " type " << c.type;
}

TEST_F(SmallWidgets, FontComboListsTheCharsetsFamilies)
{
    CKVFontCombox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(10, 10, 200, 200),
                             s_parent.get(), 101));
    const std::multiset<std::string> expected = ExpectedFamilies(CKVFontCombox::kCharSet);
    combo.FillFontList("");
    EXPECT_EQ(Listed(combo), expected);
    CString sel;
    // Fonts depend on the machine, so both outcomes are covered. Selecting entry 0 of an empty
    // list fails and leaves no selection.
    if (expected.empty())
    {
        // Nothing of the character set here: entry 0 is asked for and nothing is selected.
        EXPECT_EQ(combo.GetCurSel(), CB_ERR);
        EXPECT_FALSE(combo.GetSelectedFont(sel));
    }
    else
    {
        EXPECT_EQ(combo.GetCurSel(), 0);
        EXPECT_TRUE(combo.GetSelectedFont(sel));
    }
    combo.DestroyWindow();
}

// Selection by name, on the families of a character set this system has.
TEST_F(SmallWidgets, FontComboSelectsByExactName)
{
    CKVFontCombox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(10, 10, 200, 200),
                             s_parent.get(), 101));
    const std::multiset<std::string> expected = ExpectedFamilies(ANSI_CHARSET);
    combo.FillFontList("", ANSI_CHARSET);
    combo.FillFontList("", ANSI_CHARSET); // a second fill starts from an empty list
    EXPECT_EQ(Listed(combo), expected);
    // With a single entry the last one is also entry 0, and a match by name could not be told from
    // the fallback.
    if (combo.GetCount() < 2)
    {
        combo.DestroyWindow();
        GTEST_SKIP() << "fewer than two TrueType families installed";
    }
    const int last = combo.GetCount() - 1;
    CString lastName;
    combo.GetLBText(last, lastName);
    // The same fonts are listed again, so the name is expected back at the position it was read
    // from.
    combo.FillFontList(lastName, ANSI_CHARSET);
    EXPECT_EQ(combo.GetCurSel(), last);
    CString sel;
    ASSERT_TRUE(combo.GetSelectedFont(sel));
    EXPECT_EQ(std::string(sel), std::string(lastName));

    // A name differing only in letter case is not found: entry 0.
    std::string changed(lastName);
    // Swaps the case of ASCII letters only, so "Arial" becomes "aRIAL" and other bytes stay as
    // they are.
    for (char& ch : changed)
        ch = (ch >= 'a' && ch <= 'z') ? char(ch - 'a' + 'A') : (ch >= 'A' && ch <= 'Z') ? char(ch - 'A' + 'a') : ch;
    // A name without ASCII letters is unchanged by the swap and would still be found, so it is
    // left out.
    if (changed != std::string(lastName))
    {
        combo.FillFontList(changed.c_str(), ANSI_CHARSET);
        EXPECT_EQ(combo.GetCurSel(), 0);
    }
    combo.FillFontList("No such family", ANSI_CHARSET);
    EXPECT_EQ(combo.GetCurSel(), 0);
    combo.DestroyWindow();
}

TEST_F(SmallWidgets, SwatchFillsWithTheIndexColour)
{
    CColorStatic swatch;
    ASSERT_TRUE(swatch.Create("", WS_CHILD | WS_VISIBLE, CRect(20, 20, 60, 50), s_parent.get(), 102));
    // Outstanding paints are finished first, so that none of them draws over the pixels read
    // below.
    s_parent->UpdateWindow();
    Pump();
    struct Case { int index; COLORREF colour; };
    const Case cases[] = {{1, RGB(255, 0, 0)}, {3, RGB(0, 255, 0)}, {5, RGB(0, 0, 255)}};
    HDC hdc = ::GetDC(swatch.GetSafeHwnd());
    for (const Case& c : cases)
    {
        // Nothing is pumped between this call and the pixel reads, so the colour has to be drawn
        // within the call itself.
        swatch.SetColorIndex(c.index);
        EXPECT_EQ(swatch.GetColorIndex(), c.index);
        EXPECT_EQ(CColorStatic::ColorOfIndex(c.index), c.colour) << c.index;
        EXPECT_EQ(::GetPixel(hdc, 0, 0), c.colour) << c.index;
        // The swatch is 40 by 30 pixels, which makes (39, 29) its last pixel; with (0, 0) it shows
        // that the fill reaches opposite corners.
        EXPECT_EQ(::GetPixel(hdc, 39, 29), c.colour) << c.index;
    }
    // A repaint draws the swatch again.
    swatch.Invalidate();
    // Invalidate only marks the area; UpdateWindow sends the paint at once, so the pixel can be
    // read on the next line. Index 5 was set last, hence blue.
    swatch.UpdateWindow();
    EXPECT_EQ(::GetPixel(hdc, 20, 15), RGB(0, 0, 255));

    // No colour: unchanged until the next repaint, which shows the plain background.
    swatch.SetColorIndex(-1);
    EXPECT_EQ(::GetPixel(hdc, 20, 15), RGB(0, 0, 255));
    swatch.Invalidate();
    swatch.UpdateWindow();
    // The plain background depends on the system's colours, so the test only asks that the blue is
    // gone.
    EXPECT_NE(::GetPixel(hdc, 20, 15), RGB(0, 0, 255));
    ::ReleaseDC(swatch.GetSafeHwnd(), hdc);
    swatch.DestroyWindow();
}

} // namespace
