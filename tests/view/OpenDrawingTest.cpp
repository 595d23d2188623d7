// The open road: where a name is looked for, what a failure leaves, and what a success opens.
#include <gtest/gtest.h>

#include <windows.h>

#include <new>

#include "control/QuillonApp.h"
#include "kit/gdi/GsGdiDevice.h"
#include "kit/db/DbTexts.h"
#include "kit/gs/GsModule.h"
#include "view/DwgCtrl.h"
#include "view/OpenPaths.h"
#include "view/SnapDrawing.h"

TEST(ResolveRelativePath, EachDotDotClimbsOneFolder)
{
    struct Case
    {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"C:\\a\\b\\c\\", "plan.dwg", "C:\\a\\b\\c\\plan.dwg"},
        {"C:\\a\\b\\c\\", "..\\..\\plan.dwg", "C:\\a\\plan.dwg"},
        {"C:\\a\\b\\c\\", "sub\\..\\plan.dwg", "C:\\a\\b\\plan.dwg"},
        {"C:\\a\\b\\c\\  ", "..\\x\\plan.dwg", "C:\\a\\b\\x\\plan.dwg"},
        {"C:\\a\\", "..\\..\\..\\plan.dwg", "C:\\plan.dwg"},
    };
    for (const Case& c : cases)
    {
        CString folder(c.folder), name(c.name);
        ResolveRelativePath(folder, name);
        EXPECT_STREQ(static_cast<const char*>(folder + name), c.joined) << c.folder << " + " << c.name;
    }
}

TEST(GetModuleFolder, EndsInABackslash)
{
    CString folder = GetModuleFolder();
    // This check must be fatal, because on an empty string the index below would be -1.
    ASSERT_FALSE(folder.IsEmpty());
    EXPECT_EQ(folder[folder.GetLength() - 1], '\\');
}

class OpenDrawing : public ::testing::Test
{
protected:
    // The kit runs while the module is loaded; a test program starts it itself.
    static void SetUpTestSuite() { theApp.InitInstance(); }
    static void TearDownTestSuite() { theApp.ExitInstance(); }
    // Google Test builds a new fixture object for each test, so every test starts with a fresh
    // view, while the kit started above is shared by the whole suite.
    CDwgCtrl m_view;
};

TEST_F(OpenDrawing, AMissingFileFailsWithTheRequestedNameAndLeavesNoDrawing)
{
    EXPECT_EQ(m_view.OpenDrawing("C:\\no\\such\\folder\\plan.dwg"), 0);
    EXPECT_STREQ(static_cast<const char*>(m_view.m_strLastError), "Load file C:\\no\\such\\folder\\plan.dwg failed");
    EXPECT_FALSE(m_view.m_pDb);
    EXPECT_FALSE(m_view.m_pDevice);
    // The requested name is stored even though the open failed, so a filled m_strFileName does not
    // mean that a drawing is open; m_pDb tells that.
    EXPECT_STREQ(static_cast<const char*>(m_view.m_strFileName), "C:\\no\\such\\folder\\plan.dwg");
}

TEST_F(OpenDrawing, ALocalDrawingOpensWithItsName)
{
    char path[MAX_PATH];
    // The compile-time path may hold forward slashes or be relative; this call makes it absolute
    // with backslashes.
    GetFullPathNameA(QUILLON_SOURCE_DIR "/samples/plan.dxf", MAX_PATH, path, nullptr);
    ASSERT_EQ(m_view.OpenDrawing(path), 1) << static_cast<const char*>(m_view.m_strLastError);
    EXPECT_TRUE(m_view.m_strLastError.IsEmpty());
    EXPECT_TRUE(m_view.m_pDb);
    EXPECT_TRUE(m_view.m_pDevice);
    EXPECT_FALSE(m_view.m_strDrawingName.IsEmpty());
}

TEST_F(OpenDrawing, ADrawingThatCannotBeShownFailsWithTheReasonAndLeavesNoDrawing)
{
    char path[MAX_PATH];
    GetFullPathNameA(QUILLON_SOURCE_DIR "/samples/plan.dxf", MAX_PATH, path, nullptr);
    struct Case
    {
        OdGsModule::Factory display;
        const char* reason;
    } cases[] = {
        {[] { return OdGsDevicePtr(); }, "no display device"},
        {[]() -> OdGsDevicePtr { throw std::bad_alloc(); }, "out of memory"},
    };
    struct Restore
    {
        ~Restore() { odgsRegisterWinGdiModule(); }
    } restore;
    for (const Case& c : cases)
    {
        odgsRegisterModule(L"WinGDI.txv", c.display);
        EXPECT_EQ(m_view.OpenDrawing(path), 0) << c.reason;
        CString expected;
        expected.Format("Load file %s failed: %s", path, c.reason);
        EXPECT_STREQ(static_cast<const char*>(m_view.m_strLastError), static_cast<const char*>(expected));
        EXPECT_FALSE(m_view.m_pDb) << c.reason;
        EXPECT_FALSE(m_view.m_pDevice) << c.reason;
    }
}

TEST_F(OpenDrawing, ADrawingBeyondTheLimitsOfItsDisplayOpensInPartAndSaysSo)
{
    OdDbDatabasePtr db = snapdrawing::BeyondTheDisplayLimits();
    ASSERT_EQ(m_view.OpenDatabase(db), 1);
    EXPECT_STREQ(static_cast<const char*>(m_view.m_strLastError),
                 "the drawing is shown in part: it exceeds the memory or work limit of its display");
    EXPECT_TRUE(m_view.m_pDevice);
}

TEST_F(OpenDrawing, ADwfNameInAnyCaseTakesTheDwfRoad)
{
    // The importer reports the missing file with the name resolved against the module folder.
    EXPECT_EQ(m_view.OpenDrawing("C:\\drawings\\PLAN.DWF"), 0);
    CString error = m_view.m_strLastError;
    // Position 0 means that the message begins with this text, which tells this road from the
    // "Load file" message of the other one. The resolved name in the middle is not compared in
    // full.
    EXPECT_EQ(error.Find("Open file ("), 0) << static_cast<const char*>(error);
    EXPECT_GE(error.Find("PLAN.DWF) failed"), 0) << static_cast<const char*>(error);
}

TEST_F(OpenDrawing, DwgDrawingsOfEveryReleaseOpen)
{
    // Real drawings of the shared corpus; skipped on a plain clone.
    const char* releases[] = {"r13", "r14", "2000", "2004", "2007", "2010", "2013", "2018"};
    char folder[MAX_PATH];
    GetFullPathNameA(QUILLON_CORPUS_DIR "/dwg", MAX_PATH, folder, nullptr);
    if (GetFileAttributesA(folder) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no corpus at " << folder;
    for (const char* release : releases)
    {
        CString path;
        path.Format("%s\\example_%s.dwg", folder, release);
        // One view opens the releases one after another, so each open also has to replace the
        // drawing before it. The check is not fatal, so one failing release does not hide the
        // others.
        EXPECT_EQ(m_view.OpenDrawing(path), 1) << release << ": " << static_cast<const char*>(m_view.m_strLastError);
        EXPECT_TRUE(m_view.m_pDevice) << release;
    }
}
