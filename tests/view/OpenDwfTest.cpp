// The DWF road of the open: the import module, its outcome and the sheets it leaves as layouts.
#include <gtest/gtest.h>

#include <windows.h>

#include "control/QuillonApp.h"
#include "kit/RxModule.h"
#include "kit/dwf/DwfImporter.h"
#include "view/DwgCtrl.h"

namespace {

// Gives the absolute path of a corpus file, or an empty string when it is not there. Callers test
// for the empty string and skip instead of failing.
CString CorpusDwf(const char* name)
{
    char path[MAX_PATH];
    GetFullPathNameA((std::string(QUILLON_CORPUS_DIR "/dwf/") + name).c_str(), MAX_PATH, path, nullptr);
    return GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES ? CString() : CString(path);
}

} // namespace

class OpenDwf : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { theApp.InitInstance(); }
    static void TearDownTestSuite() { theApp.ExitInstance(); }
    // The view is new for each test, so the database and error text checked below come from that
    // test's own open.
    CDwgCtrl m_view;
};

TEST_F(OpenDwf, AMultiSheetPackageOpensWithEverySheetAsALayout)
{
    CString path = CorpusDwf("IRD-Addition.dwf");
    if (path.IsEmpty())
        GTEST_SKIP() << "corpus absent";
    ASSERT_EQ(m_view.OpenDrawing(path), 1) << static_cast<const char*>(m_view.m_strLastError);
    EXPECT_TRUE(m_view.m_strLastError.IsEmpty());
    ASSERT_TRUE(m_view.m_pDb);
    EXPECT_TRUE(m_view.m_pDevice);
    std::vector<std::string> sheets;
    // The model layout is passed over, so only the sheets are counted, and tab order makes the
    // first and last names below predictable.
    for (const auto& l : m_view.m_pDb->layoutsInTabOrder())
        if (!l->isModelLayout())
            sheets.push_back(l->name.toUtf8());
    // A wrong count ends the test here, since front() and back() must not be called on an empty
    // vector.
    ASSERT_EQ(sheets.size(), 11u);
    EXPECT_EQ(sheets.front(), "T-01 TITLE SHEET");
    EXPECT_EQ(sheets.back(), "S-04 STRUCTURAL SECTIONS");
    // After the open the first sheet in tab order is the active layout, not the model layout.
    EXPECT_EQ(m_view.m_pDb->findActiveLayout().toUtf8(), "T-01 TITLE SHEET");
    EXPECT_FALSE(m_view.m_strDrawingName.IsEmpty());
}

TEST_F(OpenDwf, EveryCorpusFileOpens)
{
    for (const char* name : {"Arbor-Press-3D.dwf", "underlay.dwf"})
    {
        CString path = CorpusDwf(name);
        // The skip returns from the whole test, so a missing first file also leaves the second one
        // untried.
        if (path.IsEmpty())
            GTEST_SKIP() << "corpus absent";
        EXPECT_EQ(m_view.OpenDrawing(path), 1) << name << ": " << static_cast<const char*>(m_view.m_strLastError);
        EXPECT_TRUE(m_view.m_pDevice) << name;
    }
}

TEST_F(OpenDwf, AFileThatCannotBeImportedFailsWithTheResolvedName)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    CString path = CString(temp) + "quillon-not-a-package.dwf";
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // The 22 bytes are the text without its terminating zero: 12 for the header in brackets and 10
    // for the rest.
    WriteFile(h, "(DWF V06.00)PK garbage", 22, &written, nullptr);
    // The file was created with no sharing, so it has to be closed before the importer can open
    // it.
    CloseHandle(h);
    EXPECT_EQ(m_view.OpenDrawing(path), 0);
    // The path is already absolute, so resolving it changes nothing and the message can be
    // compared whole.
    EXPECT_STREQ(static_cast<const char*>(m_view.m_strLastError), static_cast<const char*>("Open file (" + path + ") failed"));
    EXPECT_TRUE(m_view.m_pDb);  // the partly filled database stays
    DeleteFileA(path);
}

TEST_F(OpenDwf, WithoutTheModuleTheOpenEndsQuietly)
{
    // The registration is shared by the whole program. The checks that follow are not fatal, so
    // the last line is reached and registers the module again for later tests.
    odrxUnregisterModule(kDwfImportModuleName);
    EXPECT_EQ(m_view.OpenDrawing("C:\\drawings\\plan.dwf"), 0);
    // Here the return value 0 is the only sign of failure; a caller that shows m_strLastError
    // would have nothing to show.
    EXPECT_TRUE(m_view.m_strLastError.IsEmpty());
    EXPECT_TRUE(m_view.m_pDb);  // the new, empty database
    odRegisterDwfImportModule();
}
