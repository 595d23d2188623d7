// The view's background: colour indices through the fixed table, the palette by background.
#include <gtest/gtest.h>

#include "control/QuillonApp.h"
#include "kit/gs/GsPalette.h"
#include "view/DwgCtrl.h"

TEST(Background, ColourIndicesGiveTheTableColoursAndOthersAreIgnored)
{
    CDwgCtrl view;
    struct Case
    {
        // The rows share one view and run in order: -1 and 256 expect 0x0000FF only because index
        // 1 has just set it, so a row put between them would change what they must give.
        int index;
        COLORREF expected;
    } cases[] = {{7, 0xFFFFFF}, {0, 0x000000}, {255, 0xFFFFFF}, {8, 0x989898}, {250, 0x545454}, {1, 0x0000FF},
                 {-1, 0x0000FF}, {256, 0x0000FF}};
    for (const Case& c : cases)
    {
        view.SetBackgroundColor(c.index);
        EXPECT_EQ(view.GetBackgroundColor(), c.expected) << c.index;
    }
    // Closing a view stores its background, so black goes back in first; otherwise the next view
    // would start with the last colour.
    view.SetBackgroundColor(0);
}

TEST(Background, IsStoredPerUserWhenTheViewCloses)
{
    RegDeleteKeyA(HKEY_CURRENT_USER, kViewSettingsKey);
    {
        // The inner scope closes the view, which writes the value read below.
        CDwgCtrl view;
        EXPECT_EQ(view.GetBackgroundColor(), 0u) << "black without the key";
        view.SetBackgroundColor(7);
    }
    DWORD value = 0, cb = sizeof value;
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, kViewSettingsKey, kBackgroundValue, RRF_RT_REG_DWORD, nullptr, &value,
                           &cb),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 0xFFFFFFu);
    {
        CDwgCtrl view;
        EXPECT_EQ(view.GetBackgroundColor(), 0xFFFFFFu);
        view.SetBackgroundColor(0);
    }
}

TEST(Background, LightAndDarkBackgroundsChooseTheirPalettes)
{
    // 0x989898 still counts as light and 0x545454 as dark, so the switch lies between these two
    // greys.
    EXPECT_EQ(odcmAcadPalette(0xFFFFFF), odcmAcadLightPalette());
    EXPECT_EQ(odcmAcadPalette(0x989898), odcmAcadLightPalette());
    EXPECT_EQ(odcmAcadPalette(0x545454), odcmAcadDarkPalette());
    EXPECT_EQ(odcmAcadPalette(0x000000), odcmAcadDarkPalette());
}
