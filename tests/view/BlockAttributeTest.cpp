// The block-attribute record, and the window pick that collects the block name and attributes of the block
// references inside the window, with the walk over its result.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "PickFixture.h"
#include "kit/db/DbSymbolTables.h"
#include "view/BlockAttData.h"

namespace {

using pickfixture::InputScript;
using pickfixture::Pump;

// Copies into std::string so that EXPECT_EQ compares the contents and prints them on a failure.
std::string Str(const CString& s)
{
    return static_cast<const char*>(s);
}

TEST(BlockAttData, CountsPairsAndRefusesIndexesOutsideThem)
{
    CBlockAttData record;
    CString tag = "untouched", value = "untouched";
    EXPECT_EQ(record.GetCount(), 0);
    EXPECT_FALSE(record.GetAttribute(0, tag, value));

    record.SetBlockName("DOOR");
    record.AddAttribute("W", "900");
    record.AddAttribute("H", "2100");
    EXPECT_EQ(record.GetCount(), 2);
    ASSERT_TRUE(record.GetAttribute(1, tag, value));
    EXPECT_EQ(Str(tag), "H");
    EXPECT_EQ(Str(value), "2100");
    EXPECT_FALSE(record.GetAttribute(2, tag, value));
    // The two sides of the range are refused in different ways: an index at or past the count
    // answers FALSE, a negative one throws. A caller that walks the pairs can stop on FALSE but
    // must not pass a negative index.
    EXPECT_THROW(record.GetAttribute(-1, tag, value), std::invalid_argument);

    CBlockAttData copy(record);
    record.Clear();
    EXPECT_EQ(record.GetCount(), 0);
    EXPECT_EQ(Str(record.GetBlockName()), "");
    EXPECT_FALSE(record.GetAttribute(0, tag, value));
    // The copy keeps its own lists.
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(Str(copy.GetBlockName()), "DOOR");
}

TEST(BlockAttData, AssignmentReplacesEveryPair)
{
    // The target is longer than the source on purpose, 5 pairs against 3. An assignment that only
    // wrote over the first three would leave F=5 at indexes 3 and 4 and a count of 5.
    CBlockAttData three, five;
    for (int i = 0; i < 3; ++i)
        three.AddAttribute("T", "3");
    for (int i = 0; i < 5; ++i)
        five.AddAttribute("F", "5");
    five.SetBlockName("FIVE");
    five = three;
    CString tag, value;
    EXPECT_EQ(five.GetCount(), 3);
    EXPECT_EQ(five.m_arrTags.GetSize(), 3);
    EXPECT_EQ(five.m_arrValues.GetSize(), 3);
    EXPECT_FALSE(five.GetAttribute(3, tag, value));
    ASSERT_TRUE(five.GetAttribute(2, tag, value));
    EXPECT_EQ(Str(tag), "T");
    // The source was never given a name, so the assignment takes FIVE away too.
    EXPECT_EQ(Str(five.GetBlockName()), "");
}

// Model space: an attributed reference of DOOR, a reference of DOOR without attributes, an attributed reference of
// PANEL and a plain line. Each block holds a line of 10 units from its base point.
struct AttributedDrawing
{
    OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();

    // Appends the reference before it makes the attributes, because each attribute takes the
    // reference's id as its owner. The link goes both ways: the owner id on the attribute,
    // attributeIds on the reference. Attributes stand 2 units above the insertion point, so a
    // reference at (20, 20) has them at (20, 22).
    OdDbObjectId AddReference(const OdDbBlockTableRecordPtr& block, OdGePoint3d at,
                              const std::vector<std::pair<const wchar_t*, const wchar_t*>>& attributes)
    {
        auto ref = odMake<OdDbBlockReference>();
        ref->blockRecord = block->objectId();
        ref->position = at;
        OdDbObjectId id = snapdrawing::ModelSpace(db)->appendOdDbEntity(ref);
        for (const auto& pair : attributes)
        {
            auto att = odMake<OdDbAttribute>();
            att->tagName = pair.first;
            att->text = pair.second;
            att->position = OdGePoint3d(at.x, at.y + 2, 0);
            att->height = 1;
            db->addObject(att);
            att->setOwnerId(id);
            ref->attributeIds.push_back(att->objectId());
        }
        return id;
    }

    // The references cover x 20 to 30, 60 to 70 and 100 to 110 at y 20, and the plain line lies
    // apart at y 90. A window can therefore take in each of them alone; the corners in the tests
    // depend on these gaps.
    AttributedDrawing()
    {
        auto door = snapdrawing::AddBlock(db, L"DOOR");
        snapdrawing::AddLine(door, OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
        auto panel = snapdrawing::AddBlock(db, L"PANEL");
        snapdrawing::AddLine(panel, OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
        AddReference(door, OdGePoint3d(20, 20, 0), {{L"W", L"900"}, {L"H", L"2100"}, {L"MAT", L"Oak"}});
        AddReference(door, OdGePoint3d(60, 20, 0), {});
        AddReference(panel, OdGePoint3d(100, 20, 0), {{L"NUM", L"7"}});
        snapdrawing::AddLine(snapdrawing::ModelSpace(db), OdGePoint3d(20, 90, 0), OdGePoint3d(60, 90, 0));
    }
};

class BlockAttributePick : public pickfixture::PickView
{
protected:
    // A failed ASSERT leaves only this function, not the test that called it. The scale is 4
    // pixels per drawing unit.
    void Show(const OdDbDatabasePtr& db)
    {
        ASSERT_EQ(m_view.OpenDatabase(db), 1);
        pickfixture::CentreView(m_view, OdGePoint3d(80, 60, 0), 4);
    }
    // Two presses at the corners (drawing units) while the pick waits.
    short PickWindow(OdGePoint3d a, OdGePoint3d b)
    {
        InputScript script(m_view.m_hWnd);
        script.Press(Pixel(a));
        script.Mouse(WM_MOUSEMOVE, 0, Pixel(b));
        script.Press(Pixel(b));
        script.EndAll(m_view);
        short result = m_view.ExtractBlockAttByWindow();
        Pump();
        return result;
    }
    // Block name, then tag=value pairs of the current record.
    std::string Current()
    {
        std::string s = Str(m_view.GetCurBlkName());
        for (int i = 0; i < m_view.GetCurBlockValuesCount(); ++i)
            s += " " + Str(m_view.GetCurBlkTagByIndex(i)) + "=" + Str(m_view.GetCurBlkValueByIndex(i));
        return s;
    }
    // Reads the result by making each record current in turn, so afterwards the last record is the
    // current one. With an empty result the current record is left as the pick left it, which lets
    // a test look at it after this walk.
    std::vector<std::string> Records()
    {
        std::vector<std::string> out;
        for (int i = 0; i < m_view.GetExtractBlocksCount(); ++i)
        {
            // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and so
            // can't stand in a function that returns one.
            EXPECT_EQ(m_view.SetCurBlockIndex(i), 1);
            out.push_back(Current());
        }
        return out;
    }
};

// The window from (15, 15) to (35, 26) holds the first DOOR line, x 20 to 30 at y 20, and the
// attributes starting at y 22. All cases use one view, so an empty case that follows a filled one
// also shows that the earlier result is gone: the door without attributes comes right after two
// picks of the attributed one.
TEST_F(BlockAttributePick, TheWindowCollectsEachAttributedReferenceInsideIt)
{
    AttributedDrawing drawing;
    Show(drawing.db);
    struct Case
    {
        const char* name;
        OdGePoint3d from, to;
        std::vector<std::string> records;
    } cases[] = {
        {"around the attributed door", {15, 15, 0}, {35, 26, 0}, {"DOOR W=900 H=2100 MAT=Oak"}},
        {"the same window drawn from its lower right", {35, 15, 0}, {15, 26, 0}, {"DOOR W=900 H=2100 MAT=Oak"}},
        {"around the door without attributes", {55, 15, 0}, {75, 26, 0}, {}},
        {"over every reference", {10, 10, 0}, {115, 30, 0}, {"DOOR W=900 H=2100 MAT=Oak", "PANEL NUM=7"}},
        {"over the plain line", {15, 85, 0}, {65, 95, 0}, {}},
        {"over nothing", {120, 80, 0}, {140, 100, 0}, {}},
        {"two presses at one point over nothing", {130, 90, 0}, {130, 90, 0}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The answer is 1 for an empty window too: it says that the pick ran to its end, not that
        // it found something. The count of records tells the rest.
        EXPECT_EQ(PickWindow(c.from, c.to), 1);
        EXPECT_FALSE(m_view.m_bBlockAttPick);
        EXPECT_EQ(Records(), c.records);
        if (c.records.empty())
        {
            // The current record was emptied when the pick was armed.
            EXPECT_EQ(Current(), "");
            EXPECT_EQ(m_view.GetCurBlockValuesCount(), 0);
        }
    }
}

TEST_F(BlockAttributePick, IndexesOutsideTheResultChangeNothing)
{
    AttributedDrawing drawing;
    Show(drawing.db);
    ASSERT_EQ(PickWindow(OdGePoint3d(10, 10, 0), OdGePoint3d(115, 30, 0)), 1);
    ASSERT_EQ(m_view.GetExtractBlocksCount(), 2);
    ASSERT_EQ(m_view.SetCurBlockIndex(1), 1);
    // The result has two records, so 2 is the first index past the end. PANEL was made current
    // beforehand, and a refused index must leave it so rather than empty the record.
    for (int index : {2, -1, 1000})
    {
        EXPECT_EQ(m_view.SetCurBlockIndex(index), 0) << index;
        EXPECT_EQ(Current(), "PANEL NUM=7") << index;
    }
    CString tag = "kept", value = "kept";
    // PANEL has a single pair, so index 1 is just past its end. This call then leaves the caller's
    // strings as they were, while the two single getters below answer with empty strings.
    EXPECT_FALSE(m_view.GetCurBlockDataValueByIndex(1, tag, value));
    EXPECT_EQ(Str(tag), "kept");
    EXPECT_EQ(Str(m_view.GetCurBlkTagByIndex(1)), "");
    EXPECT_EQ(Str(m_view.GetCurBlkValueByIndex(1)), "");
    EXPECT_THROW(m_view.GetCurBlkTagByIndex(-1), std::invalid_argument);
    EXPECT_THROW(m_view.GetCurBlkValueByIndex(-1), std::invalid_argument);
    ASSERT_TRUE(m_view.GetCurBlockDataValueByIndex(0, tag, value));
    EXPECT_EQ(Str(tag) + "=" + Str(value), "NUM=7");
}

// One attributed reference of DOOR, as a file holds it.
const char kAttributedDxf[] = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
                              "0\nSECTION\n2\nBLOCKS\n"
                              "0\nBLOCK\n8\n0\n2\nDOOR\n70\n2\n10\n0\n20\n0\n30\n0\n3\nDOOR\n"
                              "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n"
                              "0\nENDBLK\n8\n0\n0\nENDSEC\n"
                              "0\nSECTION\n2\nENTITIES\n"
                              "0\nINSERT\n8\n0\n66\n1\n2\nDOOR\n10\n20\n20\n20\n30\n0\n"
                              "0\nATTRIB\n8\n0\n10\n21\n20\n22\n30\n0\n40\n1\n1\n900\n2\nW\n70\n0\n"
                              "0\nSEQEND\n8\n0\n0\nENDSEC\n0\nEOF\n";

// The same bytes reach the view by two roads, and the same window is then drawn over both. Read
// and shown directly, the reference keeps its attribute and gives W=900; after OpenFromBuffer the
// attribute has become a text, so the reference counts as one without attributes and yields no
// record.
TEST_F(BlockAttributePick, AnOpenTurnsAttributesIntoTextsThatThePickDoesNotReport)
{
    struct Case
    {
        const char* name;
        bool open;  // through the view's open road, which converts the attributes
        std::vector<std::string> records;
    } cases[] = {
        {"read and shown as it is", false, {"DOOR W=900"}},
        {"opened", true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.open)
        {
            // sizeof counts the literal's closing zero, so 1 is taken off to pass the DXF text
            // alone. Success is 0 here but 1 from OpenDatabase in the other branch.
            ASSERT_EQ(m_view.OpenFromBuffer(reinterpret_cast<const BYTE*>(kAttributedDxf), sizeof kAttributedDxf - 1),
                      0);
        }
        else
        {
            OdDbDatabasePtr db = theApp.m_openDwg.m_services.readBuffer(kAttributedDxf, sizeof kAttributedDxf - 1);
            ASSERT_TRUE(db);
            ASSERT_EQ(m_view.OpenDatabase(db), 1);
        }
        pickfixture::CentreView(m_view, OdGePoint3d(80, 60, 0), 4);
        EXPECT_EQ(PickWindow(OdGePoint3d(15, 15, 0), OdGePoint3d(35, 26, 0)), 1);
        EXPECT_EQ(Records(), c.records);
    }
}

// The right button comes when the first corner is already set, so a half-drawn window has to be
// dropped. The press after it must not serve as the missing corner; if it did, the attributed door
// would be collected. The call still answers 1.
TEST_F(BlockAttributePick, TheRightButtonEndsThePickWithNothingCollected)
{
    AttributedDrawing drawing;
    Show(drawing.db);
    InputScript script(m_view.m_hWnd);
    script.Press(Pix(15, 15));
    script.Mouse(WM_RBUTTONDOWN, MK_RBUTTON, Pix(35, 26));
    script.Press(Pix(35, 26));
    script.EndAll(m_view);
    EXPECT_EQ(m_view.ExtractBlockAttByWindow(), 1);
    Pump();
    EXPECT_FALSE(m_view.m_bBlockAttPick);
    EXPECT_EQ(m_view.GetExtractBlocksCount(), 0);
}

TEST_F(BlockAttributePick, TheWindowIsPickedEvenWhileTheMeasureToolWaits)
{
    AttributedDrawing drawing;
    Show(drawing.db);
    // The measure tool also waits for presses in the view. Both presses must go to the pick while
    // m_bToolBusy is set.
    m_view.StartMeasure();
    ASSERT_TRUE(m_view.m_bToolBusy);
    EXPECT_EQ(PickWindow(OdGePoint3d(15, 15, 0), OdGePoint3d(35, 26, 0)), 1);
    EXPECT_EQ(m_view.GetExtractBlocksCount(), 1);
    // The measure tool took no point.
    EXPECT_FALSE(m_view.m_bRubberLine);
}

TEST_F(BlockAttributePick, ARunningPickAnswersASecondCallAtOnce)
{
    AttributedDrawing drawing;
    Show(drawing.db);
    InputScript script(m_view.m_hWnd);
    // None of the answers that these tests expect from the pick (1, 0 and -1), so a 1 at the end
    // shows that the second call was really made.
    short inner = -5;
    bool innerRunning = false, overlapped = false;
    script.Press(Pix(15, 15));
    // This step runs from inside the first call's wait, after its first corner. The flag is set
    // just for the time of the second call, which the next step uses as its probe.
    script.Then([&] {
        innerRunning = true;
        inner = m_view.ExtractBlockAttByWindow();
        innerRunning = false;
    });
    // Reached inside the second call only if that call waited in a loop of its own.
    script.Then([&] { overlapped = innerRunning; });
    script.Press(Pix(35, 26));
    script.EndAll(m_view);
    EXPECT_EQ(m_view.ExtractBlockAttByWindow(), 1);
    Pump();
    EXPECT_EQ(inner, 1);
    EXPECT_FALSE(overlapped);
    // The first call's window still came through.
    EXPECT_EQ(m_view.GetExtractBlocksCount(), 1);
}

TEST_F(BlockAttributePick, TheQuitMessageLeavesThePickArmedAndGoesOnToTheOuterLoop)
{
    AttributedDrawing drawing;
    Show(drawing.db);
    Pump();
    ::PostQuitMessage(3);
    EXPECT_EQ(m_view.ExtractBlockAttByWindow(), 0);
    EXPECT_TRUE(m_view.m_bBlockAttPick);
    MSG msg;
    // The wait has met the quit message but must not swallow it: it has to be in the queue again
    // with its exit code 3, so that the outer loop can end. PM_REMOVE takes it out here, or it
    // would end the next loop to run in this thread.
    ASSERT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    // The quit left the pick armed, so the test ends it by hand.
    m_view.EndBlockAttPick();
}

TEST_F(BlockAttributePick, WithoutADrawingNothingIsArmed)
{
    // -1 stands for no drawing, apart from 0 for a wait cut short by the quit message and 1 for a
    // pick that came to its end.
    EXPECT_EQ(m_view.ExtractBlockAttByWindow(), -1);
    EXPECT_FALSE(m_view.m_bBlockAttPick);
}

// Through the automation interface.
class BlockAttributeAutomation : public pickfixture::PickControl
{
};

TEST_F(BlockAttributeAutomation, ThePickAndItsResultAnswerThroughDispatch)
{
    AttributedDrawing drawing;
    ASSERT_EQ(View().OpenDatabase(drawing.db), 1);
    pickfixture::CentreView(View(), OdGePoint3d(80, 60, 0), 4);
    InputScript script(View().m_hWnd);
    script.Press(Pix(10, 10));
    script.Press(Pix(115, 30));
    script.EndAll(View());
    VARIANT result;
    ASSERT_EQ(Method(55, {}, &result), S_OK);
    Pump();
    EXPECT_EQ(result.vt, VT_I2);
    EXPECT_EQ(result.iVal, 1);
    EXPECT_EQ(GetLong(19), 2);               // ExtractBlocksCount
    ASSERT_EQ(Method(56, {pickfixture::I2(0)}), S_OK);  // SetCurBlockIndex
    EXPECT_EQ(GetString(21), "DOOR");       // CurBlkName
    EXPECT_EQ(GetLong(20), 3);               // CurBlockValuesCount
    EXPECT_EQ(GetString(67, {pickfixture::I2(2)}), "MAT");
    EXPECT_EQ(GetString(68, {pickfixture::I2(2)}), "Oak");
    EXPECT_EQ(GetString(67, {pickfixture::I2(3)}), "");

    struct Case
    {
        short index;
        short result;
        const char* tag;
        const char* value;
    } cases[] = {{1, 0, "H", "2100"}, {3, -1, "kept tag", "kept value"}, {100, -1, "kept tag", "kept value"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        BSTR tag = ::SysAllocString(L"kept tag"), value = ::SysAllocString(L"kept value");
        VARIANT args[3];
        args[0] = pickfixture::I2(c.index);
        args[1].vt = VT_BYREF | VT_BSTR;
        args[1].pbstrVal = &tag;
        args[2].vt = VT_BYREF | VT_BSTR;
        args[2].pbstrVal = &value;
        ASSERT_EQ(Method(57, {args[0], args[1], args[2]}, &result), S_OK);
        EXPECT_EQ(result.iVal, c.result);
        EXPECT_EQ(Str(CString(tag)), c.tag);
        EXPECT_EQ(Str(CString(value)), c.value);
        // The control frees the strings it replaces: the caller frees only what it holds now.
        ::SysFreeString(tag);
        ::SysFreeString(value);
    }
    // A negative index is reported to the caller as an exception.
    VARIANT ignored;
    EXPECT_EQ(Invoke(67, DISPATCH_PROPERTYGET, {pickfixture::I2(-1)}, &ignored), DISP_E_EXCEPTION);
}

TEST_F(BlockAttributeAutomation, EscThroughTheControlEndsThePick)
{
    AttributedDrawing drawing;
    ASSERT_EQ(View().OpenDatabase(drawing.db), 1);
    pickfixture::CentreView(View(), OdGePoint3d(80, 60, 0), 4);
    InputScript script(View().m_hWnd);
    // Taken just before the key goes in, this shows that the pick was still waiting after its
    // first corner. The cleared flag at the end is then the work of Esc, and the second press
    // finds no window to finish.
    bool armedBeforeEsc = false;
    script.Press(Pix(15, 15));
    script.Then([&] {
        armedBeforeEsc = View().m_bBlockAttPick != FALSE;
        PressKey(VK_ESCAPE);
    });
    script.Press(Pix(35, 26));
    script.EndAll(View());
    EXPECT_EQ(View().ExtractBlockAttByWindow(), 1);
    Pump();
    EXPECT_TRUE(armedBeforeEsc);
    EXPECT_FALSE(View().m_bBlockAttPick);
    EXPECT_EQ(View().GetExtractBlocksCount(), 0);
}

} // namespace
