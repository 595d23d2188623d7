// The process-wide host state: font-path list, pen widths and the armed tool's kind.
#include <gtest/gtest.h>

#include "view/KVOpenDwg.h"

// Splits font-path lists into an array, keeps a pen width for each colour index, and swaps the
// armed tool's kind with a way back. AppendFontPaths adds to the caller's array, so several calls
// build one list. Tests that change shared state put a plain value back at the end.
TEST(FontPaths, ValueIsSplitAtSemicolonsWithoutDuplicatesByCase)
{
    // The first spelling wins and spaces count. An empty piece between semicolons is kept once,
    // but nothing is added after a final semicolon.
    struct Case
    {
        const char* value;
        std::vector<std::string> paths;
    } cases[] = {
        {"", {}},
        {"C:\\f1", {"C:\\f1"}},
        {"C:\\f1;c:\\F1;;C:\\f2", {"C:\\f1", "", "C:\\f2"}},
        {"C:\\f1;", {"C:\\f1"}},
        {";;", {""}},
        {" C:\\a ; C:\\a", {" C:\\a ", " C:\\a"}},
    };
    for (const Case& c : cases)
    {
        CStringArray paths;
        AppendFontPaths(c.value, paths);
        ASSERT_EQ(static_cast<size_t>(paths.GetSize()), c.paths.size()) << c.value;
        for (size_t i = 0; i < c.paths.size(); ++i)
            EXPECT_STREQ(static_cast<const char*>(paths[i]), c.paths[i].c_str()) << c.value;
    }
}

TEST(FontPaths, LaterValuesOnlyAddWhatIsNew)
{
    CStringArray paths;
    AppendFontPaths("C:\\fonts", paths);
    AppendFontPaths("c:\\FONTS;D:\\more", paths);
    ASSERT_EQ(paths.GetSize(), 2);
    EXPECT_STREQ(static_cast<const char*>(paths[1]), "D:\\more");
}

TEST(PenWidths, OutOfRangeIndexReadsColourZeroAndIsIgnoredBySetter)
{
    CKVOpenDwg host;
    EXPECT_DOUBLE_EQ(host.GetPenWidth(7), 0.4);
    host.SetPenWidth(0, 0.25);
    // Both calls must be dropped: redirected to colour 0, they would replace its 0.25 with 1.0.
    host.SetPenWidth(300, 1.0);
    host.SetPenWidth(-1, 1.0);
    EXPECT_DOUBLE_EQ(host.GetPenWidth(300), 0.25);
    EXPECT_DOUBLE_EQ(host.GetPenWidth(-5), 0.25);
    for (int i = 1; i < 256; ++i)
        ASSERT_DOUBLE_EQ(host.GetPenWidth(i), 0.4) << i;
    host.SetPenWidth(0, 0.4);
}

TEST(RubberKind, RestoreReturnsTheKindSavedBeforeTheLastSet)
{
    CKVOpenDwg host;
    g_nToolKind = 3;
    host.SetRubberKind(-1);
    EXPECT_EQ(g_nToolKind, -1);
    host.RestoreRubberKind();
    EXPECT_EQ(g_nToolKind, 3);
    g_nToolKind = 0;
}
