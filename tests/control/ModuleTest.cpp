// The module's application object and its registration helpers, in-process.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "control/ComponentCategories.h"
#include "control/QuillonApp.h"

TEST(ComponentCategories, DescriptionIsCutTo127WideCharacters)
{
    struct Case
    {
        size_t length;
        size_t registered;
    } cases[] = {{0, 0}, {1, 1}, {127, 127}, {128, 127}, {400, 127}};
    for (const Case& c : cases)
    {
        std::wstring description(c.length, L'x');
        wchar_t out[128];
        CategoryDescription(description.c_str(), out);
        EXPECT_EQ(std::wcslen(out), c.registered) << "length " << c.length;
    }
}

TEST(QuillonApp, TheKitRunsFromTheFirstInitInstanceToTheLastExitInstance)
{
    // The test program does not load the module as a DLL, so no InitInstance ran yet.
    ASSERT_EQ(theApp.m_nInitCount, 0);
    EXPECT_FALSE(theApp.m_openDwg.IsKitRunning());

    theApp.InitInstance();
    EXPECT_TRUE(theApp.m_openDwg.IsKitRunning());
    theApp.InitInstance();
    EXPECT_EQ(theApp.m_nInitCount, 2);

    theApp.ExitInstance();
    EXPECT_TRUE(theApp.m_openDwg.IsKitRunning());
    theApp.ExitInstance();
    EXPECT_FALSE(theApp.m_openDwg.IsKitRunning());
    EXPECT_EQ(theApp.m_nInitCount, 0);
    EXPECT_EQ(g_pCurDwgCtrl, nullptr);
}
