// The visual-styles binding degrades to "no style" whenever something is missing.
#include "ui/ThemeUtil.h"

#include <gtest/gtest.h>

TEST(ThemeUtil, EveryOperationAnswersNoneWithoutOpenThemeData)
{
    CThemeUtil theme;
    EXPECT_FALSE(theme.OpenThemeData(nullptr, L"SPIN")) << "no window";
    EXPECT_FALSE(theme.IsThemeDataOpen());

    int n = 12345;
    COLORREF clr = 0x123456;
    MARGINS mg{1, 2, 3, 4};
    WCHAR file[8] = L"keep";
    EXPECT_FALSE(theme.GetThemeEnumValue(4, 0, 4001, &n));
    EXPECT_FALSE(theme.GetThemeInt(4, 0, 2401, &n));
    EXPECT_FALSE(theme.GetThemeColor(4, 0, 3820, &clr));
    EXPECT_FALSE(theme.GetThemeMargins(4, 0, 3601, &mg));
    EXPECT_FALSE(theme.GetThemeFilename(4, 0, 3001, file, 8));
    EXPECT_EQ(theme.LoadThemeBitmap(L"a\\b.bmp"), nullptr);
    // Nothing was called, so the out values are untouched.
    EXPECT_EQ(n, 12345);
    EXPECT_EQ(clr, 0x123456u);
    EXPECT_EQ(mg.cxLeftWidth, 1);
    EXPECT_STREQ(file, L"keep");
}

TEST(ThemeUtil, OpenIsConsistentWithTheGetters)
{
    // With or without an active style (Wine usually has none), an opened theme answers
    // its getters and a failed open answers none of them.
    HWND hWnd = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    {
        CThemeUtil theme;
        const BOOL fOpen = theme.OpenThemeData(hWnd, L"SPIN");
        EXPECT_EQ(theme.IsThemeDataOpen(), fOpen != FALSE);
        int n = 0;
        EXPECT_EQ(theme.GetThemeInt(4, 0, 2401, &n), fOpen);
        if (fOpen) {
            EXPECT_FALSE(theme.OpenThemeData(hWnd, L"SPIN")) << "a second open is refused";
        }
    }
    ::DestroyWindow(hWnd);
}
