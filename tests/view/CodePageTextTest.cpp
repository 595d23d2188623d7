// Text of pre-2007 drawings in a double-byte code page reads into wide strings through the system's conversion.
#include <gtest/gtest.h>

#include <string>

#include "control/QuillonApp.h"
#include "kit/db/DbSymbolTables.h"
#include "kit/db/DbTexts.h"

TEST(CodePageText, ChineseTextOfAnAnsi936DrawingIsDecoded)
{
    theApp.InitInstance();
    // "\xD6\xD0\xCE\xC4" is U+4E2D U+6587 in code page 936.
    const std::string dxf = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$DWGCODEPAGE\n  3\nANSI_936\n"
                            "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  8\n0\n 10\n0\n 20\n0\n 40\n2.5\n"
                            "  1\n\xD6\xD0\xCE\xC4\n  0\nENDSEC\n  0\nEOF\n";
    OdDbDatabasePtr db = theApp.m_openDwg.m_services.readBuffer(dxf.data(), dxf.size());
    ASSERT_TRUE(db);
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openAs<OdDbBlockTableRecord>();
    ASSERT_TRUE(ms);
    std::wstring found;
    for (OdDbObjectId id : ms->entities())
        if (OdSmartPtr<OdDbText> text = id.openAs<OdDbText>())
            found = text->text.c_str();
    EXPECT_EQ(found, std::wstring(L"\x4E2D\x6587"));
    theApp.ExitInstance();
}
