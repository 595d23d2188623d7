// The markup-file elements of the three dimension markups: written byte for byte as the format gives them, read
// back in any letter case and field order, with what a file may get wrong.
#include "DimensionTestView.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "markup/XmlNode.h"

namespace {

// The fixtures fix the format: points with six decimals, sizes and angles with three, two tabs
// between fields and none after the last. Since they are compared as whole strings, a change in
// field order or spacing fails too.
const char kLinear[] =
    "<KVMDLinear><LeadFirPoint>10.000000,20.000000,0.000000</LeadFirPoint>\t\t"
    "<LeadSecPoint>30.500000,20.000000,0.000000</LeadSecPoint>\t\t"
    "<PosFirPoint>10.000000,25.000000,0.000000</PosFirPoint>\t\t"
    "<PosSecPoint>30.500000,25.000000,0.000000</PosSecPoint>\t\t"
    "<TextPoint>20.250000,25.500000,0.000000</TextPoint>\t\t<TextContent>20.50</TextContent>\t\t"
    "<ArrowLen>0.500</ArrowLen>\t\t<ExtendLen>0.250</ExtendLen>\t\t<TextAngle>0.000</TextAngle>\t\t"
    "<TextHeight>1.500</TextHeight>\t\t<strFontName>Arial</strFontName>\t\t<LinerType>1</LinerType>\t\t"
    "<strLayout>Model</strLayout></KVMDLinear>";

// The tag spellings KVMDAnguar and SectPos are part of the format and must stay. The numbers fit
// together: the arc ends lie 5 from the vertex at 0 and 45 degrees, the text on the bisector at
// 22.5 degrees, and its angle is 270 + 22.5 = 292.5.
const char kAngular[] =
    "<KVMDAnguar><FirEdgeStart>1.000000,0.000000,0.000000</FirEdgeStart>\t\t"
    "<FirEdgeEnd>9.000000,0.000000,0.000000</FirEdgeEnd>\t\t"
    "<SecEdgeStart>0.707107,0.707107,0.000000</SecEdgeStart>\t\t"
    "<SecEdgeEnd>7.071068,7.071068,0.000000</SecEdgeEnd>\t\t<InterPt>0.000000,0.000000,0.000000</InterPt>\t\t"
    "<FirstPos>5.000000,0.000000,0.000000</FirstPos>\t\t<SectPos>3.535534,3.535534,0.000000</SectPos>\t\t"
    "<TextPos>5.958043,2.467911,0.000000</TextPos>\t\t<TextContent>45.00</TextContent>\t\t"
    "<ArrowLen>0.400</ArrowLen>\t\t<ExtendLen>0.200</ExtendLen>\t\t<TextAngle>292.500</TextAngle>\t\t"
    "<TextHeight>1.450</TextHeight>\t\t<strFontName>Times New Roman</strFontName>\t\t"
    "<strLayout>Layout1</strLayout></KVMDAnguar>";

// The tip lies on the circle at 45 degrees: 5 / sqrt(2) = 3.535534 added to both centre
// coordinates. The angles are in radians with three decimals, so a full circle is stored as 6.283,
// a little less than 2 pi.
const char kRadius[] =
    "<KVMDRadius><CenterPt>100.000000,-50.000000,0.000000</CenterPt>\t\t"
    "<ArrowStart>103.535534,-46.464466,0.000000</ArrowStart>\t\t"
    "<PostionPt>106.000000,-44.000000,0.000000</PostionPt>\t\t"
    "<EndArrowPt>110.000000,-44.000000,0.000000</EndArrowPt>\t\t"
    "<TextPt>110.250000,-44.000000,0.000000</TextPt>\t\t<StartAngle>0.000</StartAngle>\t\t"
    "<EndAngle>6.283</EndAngle>\t\t<Radius>5.000</Radius>\t\t<TextContent>R5.00 mm</TextContent>\t\t"
    "<ArrowLen>0.500</ArrowLen>\t\t<ExtendLen>0.250</ExtendLen>\t\t<TextHeight>1.500</TextHeight>\t\t"
    "<strFontName>Arial</strFontName>\t\t<strLayout>Model</strLayout></KVMDRadius>";

// Reads the element into a new object of the class and writes it again.
template <class T> std::string RoundTrip(const std::string& element, std::unique_ptr<T>* pOut = nullptr)
{
    CXmlNode node;
    // The marker equals no expected element, so a load failure shows up as a readable mismatch.
    // pOut is left as it was in that case.
    if (!node.Load(element.c_str()))
        return "(not loaded)";
    // No view is set: reading and writing must work on a markup that belongs to none.
    auto dim = std::make_unique<T>();
    dim->ReadXml(node);
    CString text;
    dim->WriteXml(text);
    // Handed over only after writing, so the caller's object is the one the returned text
    // describes.
    if (pOut)
        *pOut = std::move(dim);
    return static_cast<LPCSTR>(text);
}

std::string Lower(std::string s)
{
    // Element and field names only: the values of these fixtures hold no tag.
    bool bInTag = false;
    // The flag is set at '<' and cleared at '>', so "<TextContent>R5.00 mm</TextContent>" becomes
    // "<textcontent>R5.00 mm</textcontent>": the value keeps its capital R.
    for (char& c : s)
    {
        if (c == '<')
            bInTag = true;
        else if (c == '>')
            bInTag = false;
        else if (bInTag && c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return s;
}

} // namespace

TEST(DimensionFile, EachElementReadsAndWritesBackByteForByte)
{
    // This works although the stored numbers are rounded: 0.707107 is read as a double and gives
    // the same six decimals when written again.
    EXPECT_EQ(RoundTrip<CKVMDLinear>(kLinear), kLinear);
    EXPECT_EQ(RoundTrip<CKVMDAngler>(kAngular), kAngular);
    EXPECT_EQ(RoundTrip<CKVMDRadius>(kRadius), kRadius);
}

TEST(DimensionFile, NamesInAnyCaseAndFieldsInAnyOrderReadAlike)
{
    // The expected side is the element in its usual spelling: letter case matters neither for
    // finding an element nor for its fields, and the writer always uses its own names.
    EXPECT_EQ(RoundTrip<CKVMDLinear>(Lower(kLinear)), kLinear);
    EXPECT_EQ(RoundTrip<CKVMDAngler>(Lower(kAngular)), kAngular);
    EXPECT_EQ(RoundTrip<CKVMDRadius>(Lower(kRadius)), kRadius);
    // Fields backwards, one given twice (the last counts) and one the class does not know.
    const std::string shuffled =
        "<KVMDRadius><strLayout>Model</strLayout><strFontName>Arial</strFontName><TextHeight>1.5</TextHeight>"
        "<ExtendLen>0.25</ExtendLen><ArrowLen>0.5</ArrowLen><TextContent>R5.00 mm</TextContent><Radius>5</Radius>"
        "<EndAngle>6.283</EndAngle><StartAngle>0</StartAngle><TextPt>110.25,-44,0</TextPt>"
        "<EndArrowPt>110,-44,0</EndArrowPt><PostionPt>1,1,1</PostionPt><PostionPt>106,-44,0</PostionPt>"
        "<ArrowStart>103.535534,-46.464466,0</ArrowStart><Colour>5</Colour>"
        "<CenterPt>100,-50,0</CenterPt></KVMDRadius>";
    // The output is also brought to the standard form: "110.25,-44,0" comes out with six decimals,
    // Colour is dropped, and the second PostionPt replaces 1,1,1.
    EXPECT_EQ(RoundTrip<CKVMDRadius>(shuffled), kRadius);
}

TEST(DimensionFile, MissingAndDamagedFieldsKeepTheirDefaults)
{
    std::unique_ptr<CKVMDLinear> linear;
    const std::string text = RoundTrip<CKVMDLinear>(
        "<KVMDLinear><LeadFirPoint>1.5,2</LeadFirPoint><ArrowLen>abc</ArrowLen><LinerType>x</LinerType>"
        "<TextHeight> 2.25mm</TextHeight></KVMDLinear>",
        &linear);
    // A point with one comma keeps its value; a field that is no number reads as 0.
    EXPECT_EQ(linear->LeadFirPoint.m_dPtx, 0.0);
    // Given but unreadable is not the same as missing: "abc" gives 0, while ExtendLen, which is
    // absent, stays at its default of 0.25.
    EXPECT_EQ(linear->ArrowLen, 0.0);
    EXPECT_EQ(linear->LinerType, 0);
    // The blank before the number and the "mm" after it are ignored, so " 2.25mm" reads as 2.25.
    EXPECT_EQ(linear->TextHeight, 2.25);
    EXPECT_EQ(linear->ExtendLen, 0.25);
    EXPECT_EQ(linear->strFontName, "Arial");
    // Fields missing from the input are written too, with their defaults, so a saved element is
    // complete whatever it was read from.
    EXPECT_EQ(text,
              "<KVMDLinear><LeadFirPoint>0.000000,0.000000,0.000000</LeadFirPoint>\t\t"
              "<LeadSecPoint>0.000000,0.000000,0.000000</LeadSecPoint>\t\t"
              "<PosFirPoint>0.000000,0.000000,0.000000</PosFirPoint>\t\t"
              "<PosSecPoint>0.000000,0.000000,0.000000</PosSecPoint>\t\t"
              "<TextPoint>0.000000,0.000000,0.000000</TextPoint>\t\t<TextContent></TextContent>\t\t"
              "<ArrowLen>0.000</ArrowLen>\t\t<ExtendLen>0.250</ExtendLen>\t\t<TextAngle>0.000</TextAngle>\t\t"
              "<TextHeight>2.250</TextHeight>\t\t<strFontName>Arial</strFontName>\t\t<LinerType>0</LinerType>\t\t"
              "<strLayout></strLayout></KVMDLinear>");
}

TEST(DimensionFile, LongFaceNameIsCutForTheFontButKeptForTheFile)
{
    // Longer than a LOGFONT can hold: lfFaceName has 32 characters, the last of them for the
    // terminating zero.
    const std::string face(40, 'F');
    std::unique_ptr<CKVMDAngler> angular;
    const std::string text =
        RoundTrip<CKVMDAngler>("<KVMDAnguar><strFontName>" + face + "</strFontName></KVMDAnguar>", &angular);
    // A length of 31 shows both the cut and that the name is still terminated.
    EXPECT_EQ(std::strlen(angular->TextFont.lfFaceName), 31u);
    EXPECT_EQ(std::string(angular->TextFont.lfFaceName), face.substr(0, 31));
    // The full name lives in strFontName, and the writer must take it from there. Taken from the
    // font, the name would lose nine characters with the first save.
    EXPECT_EQ(std::string(static_cast<LPCSTR>(angular->strFontName)), face);
    EXPECT_NE(text.find("<strFontName>" + face + "</strFontName>"), std::string::npos);
    EXPECT_EQ(angular->TextFont.lfCharSet, DEFAULT_CHARSET);
}

TEST(DimensionFile, NumbersThatAreNotFiniteAreNeverWritten)
{
    CKVMDRadius radius;
    radius.Radius = std::numeric_limits<double>::quiet_NaN();
    radius.StartAngle = std::numeric_limits<double>::infinity();
    radius.CenterPt.m_dPtx = -std::numeric_limits<double>::infinity();
    CString text;
    radius.WriteXml(text);
    const std::string s = static_cast<LPCSTR>(text);
    // No tag of this element contains "nan" or "inf", so the whole text can be searched.
    EXPECT_EQ(s.find("nan"), std::string::npos) << s;
    EXPECT_EQ(s.find("inf"), std::string::npos) << s;
    EXPECT_NE(s.find("<Radius>0.000</Radius>"), std::string::npos) << s;
    // Only x was infinite: it is replaced by 0 on its own, and the point keeps its three
    // coordinates.
    EXPECT_NE(s.find("<CenterPt>0.000000,0.000000,0.000000</CenterPt>"), std::string::npos) << s;
}

TEST(DimensionFile, TextsThatTheReaderTreatsSpeciallyReadBackUnchanged)
{
    CKVMDLinear linear;
    // The '<' must not open a tag, and the literal "&lt;" must come back as these four characters,
    // not as '<'. That works only if the ampersand is treated specially on writing as well.
    linear.TextContent = "a<b & c\\d &lt;";
    linear.strFontName = "Font\\Face";
    linear.m_strLayout = "<Layout & 1>";
    CString text;
    linear.WriteXml(text);
    std::unique_ptr<CKVMDLinear> back;
    // The second writing is compared with the first, so escaping must not pile up from one save to
    // the next.
    EXPECT_EQ(RoundTrip<CKVMDLinear>(static_cast<LPCSTR>(text), &back), static_cast<LPCSTR>(text));
    EXPECT_EQ(back->TextContent, linear.TextContent);
    EXPECT_EQ(back->strFontName, linear.strFontName);
    EXPECT_EQ(back->m_strLayout, linear.m_strLayout);
}

class DimensionMarkupFile : public DimensionView
{
protected:
    // Loading a file fills the list and also changes the tool's settings, so both are put back.
    void TearDown() override { m_view.DeleteAllMarkups(FALSE); m_view.m_drawMarkDim.ResetDimSettings(); }
    std::string File(const std::string& body) const
    {
        // The head carries the view's own drawing name and the settings follow the markups, as
        // BuildMarkupText writes them. The result can therefore be compared with Saved() directly.
        return "<KVHead>" + std::string(static_cast<LPCSTR>(m_view.m_strDrawingName)) + "</KVHead><KVEntitys>" +
               body +
               "<KVDIMSetting><DIMExtend>0.300</DIMExtend>\t\t<DIMArrowLen>0.600</DIMArrowLen>\t\t"
               "<DIMTextHei>2.000</DIMTextHei></KVDIMSetting></KVEntitys>";
    }
    std::string Saved() const
    {
        CString text;
        m_view.BuildMarkupText(text);
        return static_cast<LPCSTR>(text);
    }
};

TEST_F(DimensionMarkupFile, AFileWithTheThreeKindsLoadsAndSavesByteForByte)
{
    const std::string file = File(std::string(kLinear) + kAngular + kRadius);
    ASSERT_TRUE(m_view.LoadMarkupText(file.c_str()));
    ASSERT_EQ(m_view.m_markups.GetCount(), 3);
    // The state numbers tell the kinds apart: 4 linear, 5 angular, 6 radius. Their sequence also
    // shows that the list keeps the file's order.
    EXPECT_EQ(CKVDrawMarkDim::EditStateOf(m_view.m_markups.GetAt(0)), 4);
    EXPECT_EQ(CKVDrawMarkDim::EditStateOf(m_view.m_markups.GetAt(1)), 5);
    EXPECT_EQ(CKVDrawMarkDim::EditStateOf(m_view.m_markups.GetAt(2)), 6);
    EXPECT_EQ(m_view.m_markups.GetAt(0)->m_pView, &m_view);
    // The KVDIMSetting element of the file goes to the tool, not to a markup.
    EXPECT_EQ(m_view.m_drawMarkDim.m_dDimArrowLen, 0.6);
    EXPECT_EQ(Saved(), file);
    // Drawn and hit-tested, nothing that is stored changes.
    for (CKVEntity* p : m_view.m_markups)
    {
        // Drawing and hit testing work out values that are not stored, such as the arc's radius.
        // None of that may leak into the fields that are saved.
        p->Draw(m_canvas.DC(), TRUE);
        p->HitTestPoint(World(300, 200), p->DeviceLengthToWorld(5));
    }
    EXPECT_EQ(Saved(), file);
}

TEST_F(DimensionMarkupFile, EditingOneDimensionChangesOnlyItsElement)
{
    const std::string file = File(std::string(kLinear) + kAngular + kRadius);
    ASSERT_TRUE(m_view.LoadMarkupText(file.c_str()));
    auto* pRadius = static_cast<CKVMDRadius*>(m_view.m_markups.GetAt(2));
    // The fixture's points lie within a few pixels of each other: the text's grip is taken by its number.
    const POINT text = Pixel(pRadius->TextPt);
    // Set directly because PickGrip takes the lowest grip within reach, which here need not be the
    // text's.
    pRadius->GripIndex = 3;
    pRadius->EndGripDrag(World(text.x + 20, text.y + 10));
    const std::string saved = Saved();
    const size_t at = file.find("<KVMDRadius>");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(saved.substr(0, at), file.substr(0, at));
    const size_t end = file.find("</KVMDRadius>");
    // Looked up separately in each text, since the moved point may be written with a different
    // number of characters and shift all that follows.
    const size_t savedEnd = saved.find("</KVMDRadius>");
    // From the closing tag to the end of the file, so the settings are compared as well.
    EXPECT_EQ(saved.substr(savedEnd), file.substr(end));
    // Only the text's point differs within the element.
    const std::string before = file.substr(at, end - at), after = saved.substr(at, savedEnd - at);
    // Without this the test would also pass if the drag had moved nothing.
    EXPECT_NE(before, after);
    const size_t t0 = before.find("<TextPt>"), t1 = before.find("</TextPt>");
    const size_t u0 = after.find("<TextPt>"), u1 = after.find("</TextPt>");
    EXPECT_EQ(before.substr(0, t0), after.substr(0, u0));
    EXPECT_EQ(before.substr(t1), after.substr(u1));
}

TEST_F(DimensionMarkupFile, DeletedDimensionsAreLeftOutAndLowerCaseElementsRead)
{
    const std::string file = File(Lower(kLinear) + Lower(kAngular) + kRadius);
    ASSERT_TRUE(m_view.LoadMarkupText(file.c_str()));
    ASSERT_EQ(m_view.m_markups.GetCount(), 3);
    // A deleted markup stays in the list and is only passed over when the file is written.
    m_view.m_markups.GetAt(1)->SetDeleted(TRUE);
    EXPECT_EQ(Saved(), File(std::string(kLinear) + kRadius));
}
