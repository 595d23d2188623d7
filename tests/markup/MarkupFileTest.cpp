// The markup file's text: the envelope, the red line's and the rectangle's elements byte for byte, texts that the
// reader treats specially, the forgiving ways of reading, and the layout step on load keeping stored coordinates.
#include "MarkupTestView.h"

#include <clocale>
#include <string>

#include "markup/KVMarkerCirRect.h"
#include "markup/KVMarkerCloud.h"
#include "markup/KVMarkerEllipse.h"
#include "markup/KVMarkerText.h"
#include "markup/KVRectangle.h"
#include "markup/KVRedLine.h"

namespace {

const char kDimSettings[] = "<KVDIMSetting><DIMExtend>0.250</DIMExtend>\t\t<DIMArrowLen>0.500</DIMArrowLen>"
                            "\t\t<DIMTextHei>1.500</DIMTextHei></KVDIMSetting>";

// What MakeRedLine's line looks like in the file: one RLPoint for each vertex in order, six
// decimals, nothing between the elements, and the layout name last.
const char kRedLineElement[] = "<KVRedLine><RLPoint>1.000000,2.000000,0.000000</RLPoint>"
                               "<RLPoint>3.500000,-4.250000,0.125000</RLPoint>"
                               "<MarkLayoutName>Model</MarkLayoutName></KVRedLine>";

// The rectangle that MakeRect builds, as the file holds it.
const char kRectElement[] =
    "<KVMarkerRect><KVMarkerIN><MaxPoint>200.000000,150.000000,0.000000</MaxPoint>"
    "\t\t<MinPoint>100.000000,50.000000,0.000000</MinPoint>"
    "\t\t<MarkPoint>110.000000,25.000000,0.000000</MarkPoint>"
    "\t\t<TextMaxPoint>200.000000,150.000000,0.000000</TextMaxPoint>"
    "\t\t<TextMinPoint>100.000000,50.000000,0.000000</TextMinPoint>"
    "\t\t<MarkContent>Hello</MarkContent>\t\t<MarkAuthor>ann</MarkAuthor>\t\t<MarkTime>2027/1/3/</MarkTime>"
    "\t\t<MarkFontName>Arial</MarkFontName>\t\t<MarkTextHei>1.250</MarkTextHei>\t\t<TextColor>0</TextColor>"
    "\t\t<LineColor>255</LineColor>\t\t<IsTextMark>0</IsTextMark>\t\t<FillColor>16777215</FillColor>"
    "<MarkType>0</MarkType>\t\t\t\t\t\t<MarkDia>18.000</MarkDia>\t\t\t\t\t\t<MarkLen>24.000</MarkLen>"
    "\t\t\t\t\t\t<MarkBmpID>224</MarkBmpID>\t\t\t\t\t\t<MarkEnable>1</MarkEnable>"
    "\t\t\t\t\t\t<MarkHideType>0</MarkHideType>\t\t\t\t\t\t<MarkTransparence>0</MarkTransparence>"
    "\t\t\t\t\t\t<OutMaxPt>0.000000,0.000000,0.000000</OutMaxPt>"
    "\t\t\t\t\t\t<OutMinPt>0.000000,0.000000,0.000000</OutMinPt>"
    "\t\t\t\t\t\t<MarkTitle>Marker 1</MarkTitle>\t\t\t\t\t\t<MarkLayoutName>Model</MarkLayoutName></KVMarkerIN>"
    "\t\t<LineWidth>0.00</LineWidth>\t\t<BordSpace>0.00</BordSpace></KVMarkerRect>";

// A boxed markup of any class with the fields of kRectElement's block.
template <class T>
std::unique_ptr<T> MakeMarker()
{
    // Fields not set here keep the constructor's values, and kRectElement checks those too: a line
    // colour of 255, which is RGB(255, 0, 0), a white fill of 16777215, a mark diameter of 18 and
    // a mark length of 24.
    auto r = std::make_unique<T>();
    r->m_ptBoxMax = CKVGePoint(200, 150, 0);
    r->m_ptBoxMin = CKVGePoint(100, 50, 0);
    r->m_ptMark = CKVGePoint(110, 25, 0);
    r->m_ptTextMax = r->m_ptBoxMax;
    r->m_ptTextMin = r->m_ptBoxMin;
    r->m_strContent = "Hello";
    r->m_strAuthor = "ann";
    r->m_strTime = "2027/1/3/";
    r->m_dTextHeight = 1.25;
    r->m_nBmpID = 224;
    r->m_strTitle = "Marker 1";
    r->m_strLayout = "Model";
    return r;
}

std::unique_ptr<CKVMarkerRect> MakeRect()
{
    return MakeMarker<CKVMarkerRect>();
}

// kRectElement's block under another element name, with the shape's own tail.
std::string ShapeElement(const std::string& name, const char* bordSpace)
{
    // Cuts the shared block out of kRectElement, so that the shapes cannot drift apart from the
    // rectangle's expected text when a field of the block changes.
    std::string element = kRectElement;
    const std::string block = element.substr(element.find("<KVMarkerIN>"));
    // The 13 is the length of "</KVMarkerIN>", so the cut keeps the end tag and drops the
    // rectangle's own LineWidth and BordSpace.
    const std::string blockOnly = block.substr(0, block.find("</KVMarkerIN>") + 13);
    std::string tail = "\t\t<LineWidth>0.00</LineWidth>";
    // A null bordSpace leaves the element out altogether, which differs from an element holding
    // 0.00.
    if (bordSpace)
        tail += std::string("\t\t<BordSpace>") + bordSpace + "</BordSpace>";
    return "<" + name + ">" + blockOnly + tail + "</" + name + ">";
}

// The fractions 3.5, -4.25 and 0.125 are exact in binary, so six decimals lose nothing and the
// values read back can be compared with EXPECT_EQ.
std::unique_ptr<CKVRedLine> MakeRedLine()
{
    auto line = std::make_unique<CKVRedLine>();
    line->m_arrVertices = {CKVGePoint(1, 2, 0), CKVGePoint(3.5, -4.25, 0.125)};
    line->m_strLayout = "Model";
    return line;
}

// The head holds the drawing name that SetUp gives the view. The elements must be passed in the
// order of the view's list, because the save keeps that order.
std::string Envelope(const std::string& elements)
{
    return "<KVHead>plan.dxf</KVHead><KVEntitys>" + elements + kDimSettings + "</KVEntitys>";
}

// All tests here share one view, which the base class makes once per suite. Whatever a test leaves
// in it would show up in the next test's saved text, so SetUp brings back every value that
// Envelope counts on.
class MarkupFile : public MarkupTestView
{
protected:
    void SetUp() override
    {
        MarkupTestView::SetUp();
        m_view.DeleteAllMarkups(FALSE);
        // Loading a file overwrites these settings in the view. After a test that reads a
        // dimextend of 0.75, for example, the next save would no longer match kDimSettings.
        m_view.m_drawMarkDim.ResetDimSettings();
        m_view.m_strDrawingName = "plan.dxf";
        m_view.m_strCurLayout = "Model";
    }
    void TearDown() override { m_view.DeleteAllMarkups(FALSE); }

    std::string Saved()
    {
        CString text;
        m_view.BuildMarkupText(text);
        return text.str();
    }
    // Gives null when the markup at that place is of another class, so the call also checks the
    // type. The list owns the markup, so the pointer is dead after DeleteAllMarkups.
    template <class T>
    T* At(int i)
    {
        return dynamic_cast<T*>(m_view.m_markups.GetAt(i));
    }
};

} // namespace

TEST_F(MarkupFile, EmptyViewWritesTheHeadAndTheDimensionSettings)
{
    EXPECT_EQ(Saved(), Envelope(""));
}

TEST_F(MarkupFile, EachClassWritesItsElementByteForByte)
{
    m_view.m_markups.AddTail(MakeRedLine());
    m_view.m_markups.AddTail(MakeRect());
    EXPECT_EQ(Saved(), Envelope(std::string(kRedLineElement) + kRectElement));

    // Deleted markups are left out; an empty red line is written empty.
    m_view.m_markups.GetAt(0)->SetDeleted(TRUE);
    // The list now holds the deleted line, the rectangle and this new line. The new one has no
    // vertices and no layout, so no RLPoint appears, but its MarkLayoutName element is still
    // written, empty.
    m_view.m_markups.AddTail(std::make_unique<CKVRedLine>());
    EXPECT_EQ(Saved(), Envelope(std::string(kRectElement) + "<KVRedLine><MarkLayoutName></MarkLayoutName></KVRedLine>"));
}

TEST_F(MarkupFile, EveryBoxedShapeWritesAndReadsItsElement)
{
    // Checks the helper first: given the rectangle's own name and border space, it must rebuild
    // kRectElement exactly, or the comparisons below would mean nothing.
    EXPECT_EQ(ShapeElement("KVMarkerRect", "0.00"), kRectElement);
    m_view.m_markups.AddTail(MakeMarker<CKVMarkerCirRect>());
    m_view.m_markups.AddTail(MakeMarker<CKVMarkerEllipse>());
    m_view.m_markups.AddTail(MakeMarker<CKVMarkerCloud>());
    // The text markup's element is named CKVMarkerText, with the leading C that the other element
    // names lack.
    m_view.m_markups.AddTail(MakeMarker<CKVMarkerText>());
    // The ellipse keeps its border space of 2, the cloud has none.
    const std::string file = Envelope(ShapeElement("KVMarkerCirRect", "0.00") + ShapeElement("KVMarkerEllipse", "2.00") +
                                      ShapeElement("KVMarkerCloud", nullptr) + ShapeElement("CKVMarkerText", "0.00"));
    EXPECT_EQ(Saved(), file);

    // Read back, each as its class, and written again byte for byte; names in any case are read.
    m_view.DeleteAllMarkups(FALSE);
    std::string lower = file;
    // Both tags of the cloud are changed, because a start tag and its end tag must agree in case.
    // The counts 15 and 16 are the lengths of the two tags.
    lower.replace(lower.find("<KVMarkerCloud>"), 15, "<kvmarkercloud>");
    lower.replace(lower.find("</KVMarkerCloud>"), 16, "</kvmarkercloud>");
    ASSERT_TRUE(m_view.LoadMarkupText(lower.c_str()));
    ASSERT_EQ(m_view.m_markups.GetCount(), 4);
    EXPECT_NE(At<CKVMarkerCirRect>(0), nullptr);
    EXPECT_NE(At<CKVMarkerEllipse>(1), nullptr);
    EXPECT_NE(At<CKVMarkerCloud>(2), nullptr);
    ASSERT_NE(At<CKVMarkerText>(3), nullptr);
    EXPECT_EQ(At<CKVMarkerText>(3)->m_strContent, CString("Hello"));
    // Compared with file and not with lower: the lower-case name is accepted on reading, but the
    // save writes the usual spelling again.
    EXPECT_EQ(Saved(), file);
}

TEST_F(MarkupFile, ReadingGivesTheSameMarkupsWithNewIdsAndLoadThenSaveGivesTheSameBytes)
{
    const std::string file = Envelope(std::string(kRedLineElement) + kRectElement);
    ASSERT_TRUE(m_view.LoadMarkupText(file.c_str()));
    ASSERT_EQ(m_view.m_markups.GetCount(), 2);
    CKVRedLine* line = At<CKVRedLine>(0);
    CKVMarkerRect* rect = At<CKVMarkerRect>(1);
    ASSERT_TRUE(line && rect);
    // A loaded markup must point back to the view that read it, just as if it had been drawn
    // there.
    EXPECT_EQ(line->m_pView, &m_view);
    ASSERT_EQ(line->m_arrVertices.size(), 2u);
    EXPECT_EQ(line->m_arrVertices[1].m_dPtz, 0.125);
    EXPECT_EQ(rect->m_strContent, CString("Hello"));
    EXPECT_EQ(rect->m_nBmpID, 224);
    EXPECT_FALSE(rect->IsSelected());
    EXPECT_EQ(Saved(), file);

    // Read twice: every markup twice, each with an id of its own.
    ASSERT_TRUE(m_view.LoadMarkupText(file.c_str()));
    ASSERT_EQ(m_view.m_markups.GetCount(), 4);
    // Loading appends and does not replace. The ids run on by one for each markup, so the second
    // rectangle, at index 3, is two after the first one, at index 1.
    EXPECT_EQ(m_view.m_markups.GetAt(3)->GetEntityID(), m_view.m_markups.GetAt(1)->GetEntityID() + 2);
}

TEST_F(MarkupFile, TextsThatTheReaderTreatsSpeciallyReadBackIdentical)
{
    // The writer doubles a backslash, turns < into &lt; and & into &amp;, and leaves > and quotes
    // alone. A carriage return with line feed becomes $&a&$, a lone line feed $&a%$, so the two
    // kinds of break stay apart. Thus a backslash, <tag>, a line break, a backslash and & are
    // written as \\&lt;tag>$&a&$\\&amp;.
    struct Case
    {
        const char* text;
        const char* written; // as the content element holds it
    } cases[] = {
        {"two\r\nlines", "two$&a&$lines"},
        {"lone\nfeed", "lone$&a%$feed"},
        {"a < b & c > d", "a &lt; b &amp; c > d"},
        {"c:\\dir\\", "c:\\\\dir\\\\"},
        {"&lt; stays &amp;", "&amp;lt; stays &amp;amp;"},
        {"\\<tag>\r\n\\&", "\\\\&lt;tag>$&a&$\\\\&amp;"},
        {"\"quoted\" 'too'", "\"quoted\" 'too'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        m_view.DeleteAllMarkups(FALSE);
        auto rect = MakeRect();
        rect->m_strContent = c.text;
        rect->m_strAuthor = c.text;
        rect->m_strTitle = c.text;
        rect->m_strLayout = "Model";
        m_view.m_markups.AddTail(std::move(rect));
        const std::string file = Saved();
        // The written form is checked for the content only; author and title are checked by
        // reading them back.
        EXPECT_NE(file.find(std::string("<MarkContent>") + c.written + "</MarkContent>"), std::string::npos);
        m_view.DeleteAllMarkups(FALSE);
        ASSERT_TRUE(m_view.LoadMarkupText(file.c_str()));
        CKVMarkerRect* back = At<CKVMarkerRect>(0);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->m_strContent, CString(c.text));
        EXPECT_EQ(back->m_strAuthor, CString(c.text));
        EXPECT_EQ(back->m_strTitle, CString(c.text));
    }
}

TEST_F(MarkupFile, ForgivingReads)
{
    // In the second case eight characters are exactly the length of <KVHead>, so what remains
    // starts at <KVEntitys>. That text also lacks </KVEntitys>, and the red line is read all the
    // same.
    struct Case
    {
        const char* what;
        std::string text;
        int count; // markups read
    } cases[] = {
        {"no head", std::string("<KVEntitys>") + kRedLineElement + "</KVEntitys>", 1},
        {"head without its end loses eight characters", std::string("<KVHead><KVEntitys>") + kRedLineElement, 1},
        {"line breaks between the elements", std::string("<KVHead>x</KVHead>\r\n<KVEntitys>\r\n") + kRedLineElement +
                                                 "\n" + kRectElement + "\r\n</KVEntitys>\r\n",
         2},
        {"an unknown element and a comment are skipped",
         std::string("<KVEntitys><Future><a>1</a></Future><!-- note -->") + kRedLineElement + "</KVEntitys>", 1},
        {"lower-case names", "<kventitys><kvredline><rlpoint>5,6,7</rlpoint><marklayoutname>Model</marklayoutname>"
                             "</kvredline><kvmarkerrect><kvmarkerin><maxpoint>9,9,0</maxpoint><marktype>5</marktype>"
                             "</kvmarkerin><linewidth>1.5</linewidth></kvmarkerrect></kventitys>",
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Loading adds to what is there, so without this the counts would pile up from case to
        // case.
        m_view.DeleteAllMarkups(FALSE);
        ASSERT_TRUE(m_view.LoadMarkupText(c.text.c_str()));
        EXPECT_EQ(m_view.m_markups.GetCount(), c.count);
    }
    // These checks look at what the last case left in the view, so the lower-case one has to stay
    // at the end of the table.
    CKVRedLine* line = At<CKVRedLine>(0);
    CKVMarkerRect* rect = At<CKVMarkerRect>(1);
    ASSERT_TRUE(line && rect);
    ASSERT_EQ(line->m_arrVertices.size(), 1u);
    EXPECT_EQ(line->m_arrVertices[0].m_dPtx, 5.0);
    EXPECT_EQ(line->m_strLayout, CString("Model"));
    EXPECT_EQ(rect->m_ptBoxMax.m_dPtx, 9.0);
    EXPECT_EQ(rect->m_dLineWidth, 1.5);
    EXPECT_EQ(rect->m_nMarkType, 0) << "the mark type is never taken from a file";
}

TEST_F(MarkupFile, FieldsInAnyOrderTheLastOneWinsAndMissingOnesKeepTheirDefaults)
{
    // BordSpace stands before the block it normally follows, MarkAuthor comes twice, MinPoint has
    // only one comma and MarkTextHei holds no number. None of this makes the load fail.
    const char text[] = "<KVEntitys><KVMarkerRect><BordSpace>2.5</BordSpace><KVMarkerIN>"
                        "<MarkAuthor>first</MarkAuthor><MinPoint>1,2</MinPoint><MarkTextHei>x</MarkTextHei>"
                        "<MarkAuthor>second</MarkAuthor></KVMarkerIN></KVMarkerRect>"
                        "<KVDIMSetting><dimextend>0.75</dimextend></KVDIMSetting></KVEntitys>";
    ASSERT_TRUE(m_view.LoadMarkupText(text));
    CKVMarkerRect* rect = At<CKVMarkerRect>(0);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->m_strAuthor, CString("second"));
    EXPECT_EQ(rect->m_dBordSpace, 2.5);
    EXPECT_EQ(rect->m_ptBoxMin.m_dPtx, 0.0) << "a point needs two commas";
    EXPECT_EQ(rect->m_dTextHeight, 0.0);
    // Neither the mark diameter nor the line colour is in the text, so both show the constructor's
    // values.
    EXPECT_EQ(rect->m_dMarkDia, 18.0);
    EXPECT_EQ(rect->m_crLine, RGB(255, 0, 0));
    // The element in the file changes the view's own settings: dimextend goes from 0.25 to 0.75,
    // while the arrow length, which is not in the text, stays at 0.5.
    EXPECT_EQ(m_view.m_drawMarkDim.m_dDimExtend, 0.75);
    EXPECT_EQ(m_view.m_drawMarkDim.m_dDimArrowLen, 0.5);
}

TEST_F(MarkupFile, ADamagedTextAddsNothing)
{
    // One markup is there beforehand, so the count shows both that nothing is added and that a
    // failed load does not clear the list.
    m_view.m_markups.AddTail(MakeRedLine());
    // The last two texts begin with a good red line and break only after it. A reader that added
    // markups while still parsing would leave two in the list. In the third text the fault is an
    // RLPoint closed by rlpoint.
    const std::string texts[] = {
        "",
        "no markup here",
        std::string("<KVEntitys>") + kRedLineElement + "<KVRedLine><RLPoint>1,2,3</rlpoint></KVRedLine></KVEntitys>",
        std::string("<KVEntitys>") + kRedLineElement + "<KVMarkerRect", // cut off inside a start tag
    };
    for (const std::string& t : texts)
    {
        SCOPED_TRACE(t);
        EXPECT_FALSE(m_view.LoadMarkupText(t.c_str()));
        EXPECT_EQ(m_view.m_markups.GetCount(), 1);
    }
}

TEST_F(MarkupFile, NumbersUseAFullStopWhateverTheLocale)
{
    // Names for the same kind of locale differ between systems, so they are tried in turn.
    // setlocale returns null for a name it does not know, and set stays null if none is accepted.
    const char* locales[] = {"de-DE", "German", "fr_FR.UTF-8"};
    const char* set = nullptr;
    for (const char* l : locales)
        if ((set = std::setlocale(LC_ALL, l)) != nullptr)
            break;
    m_view.m_markups.AddTail(MakeRect());
    const std::string file = Saved();
    // The locale belongs to the whole process, so it goes back to "C" before the skip or any check
    // can end the test, or later tests would run with a decimal comma.
    std::setlocale(LC_ALL, "C");
    if (!set)
        GTEST_SKIP() << "no locale with a decimal comma";
    // With a decimal comma this would be 1,250. Points would suffer more, since the comma also
    // separates their coordinates: 200,000000,150,000000 can no longer be split.
    EXPECT_NE(file.find("<MarkTextHei>1.250</MarkTextHei>"), std::string::npos);
    EXPECT_EQ(file, Envelope(kRectElement));
}

TEST_F(MarkupFile, LoadingKeepsStoredCoordinatesOnEveryLayoutAndWithoutADrawing)
{
    // Corners between pixels, and a text box that the current zoom would lay out otherwise.
    const char element[] = "<KVEntitys><KVMarkerRect><KVMarkerIN><MaxPoint>1234.567891,987.654321,0.000000</MaxPoint>"
                           "<MinPoint>1000.123457,800.987654,0.000000</MinPoint>"
                           "<MarkPoint>1010.111111,700.222222,0.000000</MarkPoint>"
                           "<TextMaxPoint>1230.000001,980.000001,0.000000</TextMaxPoint>"
                           "<TextMinPoint>1004.444444,804.444444,0.000000</TextMinPoint>"
                           "<MarkLayoutName>%s</MarkLayoutName></KVMarkerIN>"
                           "<BordSpace>1.50</BordSpace></KVMarkerRect></KVEntitys>";
    struct Case
    {
        const char* what;
        const char* layout; // of the markup; the view shows "Model"
    } cases[] = {{"on the layout shown", "Model"}, {"on another layout", "Layout1"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_view.DeleteAllMarkups(FALSE);
        CString one;
        // The element text is a format string, and its one %s takes the layout name.
        one.Format(element, c.layout);
        ASSERT_TRUE(m_view.LoadMarkupText(one));
        // The text read holds only some of the fields, while this save writes them all. The
        // numbers are therefore looked up here, and the whole text is compared only after the
        // second round.
        const std::string first = Saved();
        EXPECT_NE(first.find("<MinPoint>1000.123457,800.987654,0.000000</MinPoint>"), std::string::npos);
        EXPECT_NE(first.find("<TextMinPoint>1004.444444,804.444444,0.000000</TextMinPoint>"), std::string::npos);
        m_view.DeleteAllMarkups(FALSE);
        ASSERT_TRUE(m_view.LoadMarkupText(first.c_str()));
        EXPECT_EQ(Saved(), first);
    }

    // A view without a drawing reads and writes the same numbers.
    CDwgCtrl bare;
    // This view has no window and no drawing, so no zoom could serve for laying out the box. The
    // layout name matches the markup's, so the markup counts as being on the current layout.
    bare.m_strCurLayout = "Model";
    CString one;
    one.Format(element, "Model");
    ASSERT_TRUE(bare.LoadMarkupText(one));
    CString text;
    bare.BuildMarkupText(text);
    EXPECT_NE(text.Find("<MaxPoint>1234.567891,987.654321,0.000000</MaxPoint>"), -1);
    EXPECT_NE(text.Find("<MarkPoint>1010.111111,700.222222,0.000000</MarkPoint>"), -1);
}

TEST_F(MarkupFile, FilesAreReadAndWrittenByName)
{
    char temp[MAX_PATH];
    // The path returned ends with a backslash, so the folder name is appended directly.
    GetTempPathA(MAX_PATH, temp);
    const std::string dir = std::string(temp) + "markup_file_test";
    // The result does not matter: a folder left by an earlier run makes the call fail but serves
    // as well.
    CreateDirectoryA(dir.c_str(), nullptr);
    const CString first = (dir + "\\first.mrk").c_str(), second = (dir + "\\second.mrk").c_str();

    m_view.m_markups.AddTail(MakeRedLine());
    m_view.m_markups.AddTail(MakeRect());
    m_view.WriteMarkupFile(first);
    EXPECT_TRUE(m_view.m_strLastError.IsEmpty()) << m_view.m_strLastError.str();
    m_view.DeleteAllMarkups(FALSE);
    m_view.OpenMarkupFile(first);
    EXPECT_TRUE(m_view.m_strLastError.IsEmpty()) << m_view.m_strLastError.str();
    EXPECT_EQ(m_view.m_markups.GetCount(), 2);
    m_view.WriteMarkupFile(second);
    // Reads in binary mode, so line ends are compared as they are on disk. A file that cannot be
    // opened gives an empty string, which never equals the expected bytes.
    auto slurp = [](const CString& path) {
        std::string s;
        if (FILE* f = fopen(path, "rb"))
        {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0)
                s.append(buf, n);
            fclose(f);
        }
        return s;
    };
    const std::string bytes = slurp(first);
    EXPECT_EQ(bytes, Envelope(std::string(kRedLineElement) + kRectElement));
    EXPECT_EQ(slurp(second), bytes);

    // Failures say so; a failed save leaves the file there was.
    m_view.OpenMarkupFile((dir + "\\missing.mrk").c_str());
    EXPECT_NE(m_view.m_strLastError.Find("failed"), -1);
    // The two markups loaded before stay in the view when a file cannot be opened.
    EXPECT_EQ(m_view.m_markups.GetCount(), 2);
    m_view.WriteMarkupFile((dir + "\\no such folder\\x.mrk").c_str());
    EXPECT_FALSE(m_view.m_strLastError.IsEmpty());
    SetFileAttributesA(second, FILE_ATTRIBUTE_READONLY);
    // The view is emptied so that a save that did go through would write different bytes. Equal
    // bytes below then prove that the old file survived.
    m_view.DeleteAllMarkups(FALSE);
    m_view.WriteMarkupFile(second);
    // Taken off again at once, because DeleteFileA fails on a read-only file and the folder could
    // then not be removed.
    SetFileAttributesA(second, FILE_ATTRIBUTE_NORMAL);
    // The content is compared only if the save reported an error; a save that replaces a read-only
    // file is accepted too.
    if (!m_view.m_strLastError.IsEmpty())
        EXPECT_EQ(slurp(second), bytes);

    // A damaged file adds nothing and says so.
    {
        FILE* f = fopen(first, "wb");
        fputs("<KVEntitys><KVRedLine></kvredline>", f);
        fclose(f);
    }
    m_view.OpenMarkupFile(first);
    // Nine characters are the length of "Load file", so only the start of the message is fixed and
    // the rest may change.
    EXPECT_EQ(m_view.m_strLastError.Left(9), CString("Load file"));
    EXPECT_EQ(m_view.m_markups.GetCount(), 0);

    // The files go first, since RemoveDirectoryA removes only an empty folder.
    DeleteFileA(first);
    DeleteFileA(second);
    RemoveDirectoryA(dir.c_str());
}

TEST_F(MarkupFile, UnsafeNamesAreRefused)
{
    const char* const refusedForSaving[] = {
        "c:\\notes.txt", "c:\\markups.mrk.exe", "c:\\nul.mrk", "c:\\dir\\COM1.mrk", "con.mrk",
        "\\\\server\\share\\a.mrk", "//server/share/a.mrk", "\\\\?\\c:\\a.mrk", "c:\\a.txt:hidden.mrk",
        "http://server/a.mrk",
    };
    for (const char* name : refusedForSaving)
    {
        SCOPED_TRACE(name);
        m_view.WriteMarkupFile(name);
        EXPECT_NE(m_view.m_strLastError.Find("refused"), -1) << m_view.m_strLastError.str();
    }
    // The refusal has to come before a file is created, not only as a message afterwards.
    EXPECT_EQ(GetFileAttributesA("c:\\notes.txt"), INVALID_FILE_ATTRIBUTES);
    // Reading has its own list. The file address holds a second scheme further on, and nul stands
    // without folder or extension.
    const char* const refusedForReading[] = {
        "\\\\server\\share\\a.mrk", "//server/share/a.mrk", "file://server/share/http:a.mrk", "nul",
    };
    for (const char* name : refusedForReading)
    {
        SCOPED_TRACE(name);
        m_view.OpenMarkupFile(name);
        EXPECT_NE(m_view.m_strLastError.Find("refused"), -1) << m_view.m_strLastError.str();
    }
}
