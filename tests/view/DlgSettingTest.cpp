// The guard that marks the view as showing a modal dialog.
#include <gtest/gtest.h>

#include "ui/DlgSetting.h"

// The flag is a switch and not a count: a guard sets it to 1 and clears it at its end, whatever it
// was before. After a nested guard it is therefore clear while the outer guard still lives.
TEST(DlgSetting, SetsTheFlagForItsLifeAndAlwaysClearsItAtTheEnd)
{
    struct Case {
        const char* name;
        BOOL before;
    } cases[] = {{"flag clear before", FALSE}, {"flag already set before", TRUE}};
    for (const Case& c : cases) {
        CDwgCtrl view;
        view.m_bDialogUp = c.before;
        {
            CDlgSetting guard(&view);
            EXPECT_EQ(guard.m_pView, &view) << c.name;
            EXPECT_EQ(view.m_bDialogUp, 1) << c.name;
            {
                CDlgSetting inner(&view);
                EXPECT_EQ(view.m_bDialogUp, 1) << c.name;
            }
            EXPECT_EQ(view.m_bDialogUp, 0) << c.name << ": the inner guard's end clears it too";
        }
        EXPECT_EQ(view.m_bDialogUp, 0) << c.name;
    }
}

// A null view is allowed, at the guard's start and at its end.
TEST(DlgSetting, WithoutAViewDoesNothing)
{
    CDlgSetting guard(nullptr);
    EXPECT_EQ(guard.m_pView, nullptr);
}
