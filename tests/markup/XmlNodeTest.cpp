// The markup-file reader: the tree it builds from a table of texts, its error reports and its limits.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "markup/XmlNode.h"

namespace {

// A compact picture of a tree: name[attr=value;...]'value'(child,child).
std::string Dump(const CXmlNode& node)
{
    // Comment and character data nodes show their kind through their name, so they appear as
    // #COMMENT and #CDATA in the expected trees. The text is built depth first: name, attributes,
    // value, then the children by recursion.
    std::string s = node.GetName().str();
    if (node.GetAttrCount() > 0)
    {
        s += '[';
        for (int i = 0; i < node.GetAttrCount(); ++i)
        {
            const CXmlAttribute* a = node.GetAttrAt(i);
            if (i)
                s += ';';
            // A bare attribute has an empty value and still gets its equals sign, so z comes out
            // as "z=".
            s += a->m_strName.str() + "=" + a->m_strValue.str();
        }
        s += ']';
    }
    // The value stands before the children wherever it stood in the text. An empty value prints no
    // quotes, so "<a></a>" and "<a/>" give the same dump.
    if (!node.GetValue().IsEmpty())
        s += "'" + node.GetValue().str() + "'";
    if (node.GetChildCount() > 0)
    {
        s += '(';
        for (int i = 0; i < node.GetChildCount(); ++i)
        {
            if (i)
                s += ',';
            s += Dump(*node.GetChildAt(i));
        }
        s += ')';
    }
    return s;
}

// One row of the table. A row with a tree expects success and its code and error go unused; a row
// without one expects the load to return null with exactly this code and message.
struct LoadCase
{
    const char* what;
    const char* text;
    const char* tree; // null: the load fails
    int code;         // the error code of a failure (0: a failure without a report)
    const char* error;
};

// The strings pass through C++ escaping first, so four backslashes here are two in the text and
// one in the value. In the row where text replaces a blank value, the value starts as one space,
// "tail" takes its place, and "more" is dropped because the value is no longer blank.
const LoadCase kLoadCases[] = {
    {"text and end tag", "<a>x</a>", "a'x'", 0, ""},
    {"text to the end without end tag", "<a>text", "a'text'", 0, ""},
    {"children missing their end tags at the end", "<a><b>x", "a(b'x')", 0, ""},
    {"end tag in other case", "<a>x</A>", nullptr, 3, "'<a> ... </A>' is not wel-formed."},
    {"mismatch deep inside", "<a><b>1</c></a>", nullptr, 3, "'<b> ... </c>' is not wel-formed."},
    {"escaped <", "<a>p\\<q</a>", "a'p<q'", 0, ""},
    {"two backslashes make one", "<a>c:\\\\dir</a>", "a'c:\\dir'", 0, ""},
    {"known and unknown entities", "<a>x&amp;y&foo;&lt;&gt;&quot;&apos;</a>", "a'x&y&foo;<>\"''", 0, ""},
    {"entities are decoded once", "<a>&amp;lt;</a>", "a'&lt;'", 0, ""},
    {"entities keep their case", "<a>&AMP;</a>", "a'&AMP;'", 0, ""},
    {"children separated by tabs", "<a>\t\t<b>1</b>\t\t<c>2</c></a>", "a'\t\t'(b'1',c'2')", 0, ""},
    {"text between children replaces a blank value", "<a> <b/>tail<c/>more</a>", "a'tail'(b,c)", 0, ""},
    {"comment inside an element", "<a><!-- note --><b/></a>", "a(#COMMENT' note ',b)", 0, ""},
    {"escape inside an end marker", "<a><!--x-\\->y<b/></a>", "a'y'(#COMMENT'x',b)", 0, ""},
    {"character data kept as written", "<a><![cdata[<raw> &amp;]]></a>", "a(#CDATA'<raw> &amp;')", 0, ""},
    {"comment before the element", "<!-- c --> <a/>", "a", 0, ""},
    {"processing instruction skipped", "<?xml version='1.0'?>\r\n<a>v</a>", "a'v'", 0, ""},
    {"quoted, unquoted and bare attributes", "<a x='1' y=\"2\" k = v z></a>", "a[x=1;y=2;k=v;z=]", 0, ""},
    {"escaped quote and entities in attributes", "<a t='it\\'s' u=\"&lt;&quot;\"/>", "a[t=it's;u=<\"]", 0, ""},
    {"empty element with a space", "<a />", "a", 0, ""},
    {"end tag with a space", "<a>1</a ><b/>", "a'1'", 0, ""},
    {"no < at all", "plain words", nullptr, 0, ""},
    {"empty text", "", nullptr, 0, ""},
    {"start tag runs to the end", "<a x='1'", nullptr, 0, ""},
    {"quoted value never closed", "<a x='1>text</a>", nullptr, 0, ""},
    {"name runs to the end", "<abc", nullptr, 0, ""},
    {"slash not followed by >", "<a/x>", nullptr, 1, "Element must be closed."},
    {"end tag name runs to the end", "<a></a", nullptr, 2, "it must be closed with </a>"},
    {"attribute name runs to the end", "<a b", nullptr, 4, "<a> attribute has error "},
    {"comment never closed", "<a><!-- never closed", nullptr, 0, ""},
    {"markup file body", "<KVEntitys><KVRedLine><RLPoint>1.0,2.0,0.0</RLPoint><MarkLayoutName>Model</MarkLayoutName>"
                         "</KVRedLine></KVEntitys>",
     "KVEntitys(KVRedLine(RLPoint'1.0,2.0,0.0',MarkLayoutName'Model'))", 0, ""},
};

} // namespace

TEST(XmlNode, LoadsTheTableOfTexts)
{
    for (const LoadCase& c : kLoadCases)
    {
        // Each row needs its own parse info, because a reported error stays in it and would spoil
        // the rows that follow.
        CXmlParseInfo info;
        CXmlNode node;
        const char* end = node.Load(c.text, &info);
        if (c.tree)
        {
            // The returned position is used below, so a null ends the test here and the remaining
            // rows are not run.
            ASSERT_NE(end, nullptr) << c.what << ": " << static_cast<const char*>(info.m_strError);
            // These compare addresses, not characters: the result must point into the caller's
            // text. The terminating null is included, since an element may run to the very end.
            EXPECT_GE(end, c.text) << c.what;
            EXPECT_LE(end, c.text + std::strlen(c.text)) << c.what;
            EXPECT_EQ(Dump(node), c.tree) << c.what;
            EXPECT_FALSE(info.m_bErrorOccur) << c.what;
        }
        else
        {
            EXPECT_EQ(end, nullptr) << c.what << ": " << Dump(node);
            EXPECT_EQ(info.m_nErrorCode, c.code) << c.what;
            // Code 0 marks a load that fails silently, as when a start tag or a comment is cut
            // off. The error flag must then stay clear, so a caller has to test the returned
            // pointer and not the flag alone.
            EXPECT_EQ(info.m_bErrorOccur != 0, c.code != 0) << c.what;
            EXPECT_STREQ(static_cast<const char*>(info.m_strError), c.error) << c.what;
            if (c.code)
            {
                EXPECT_GE(info.m_pszErrorPointer, c.text) << c.what;
                EXPECT_LE(info.m_pszErrorPointer, c.text + std::strlen(c.text)) << c.what;
            }
        }
    }
}

TEST(XmlNode, ReturnsThePositionBehindTheElement)
{
    struct
    {
        const char* text;
        const char* rest;
    } cases[] = {
        {"<a>x</a>rest", "rest"},
        {"<a/>rest", "rest"},
        {"  </b>rest", "</b>rest"}, // the end tag of an enclosing element: nothing read
        {"<a>x", ""},
    };
    for (const auto& c : cases)
    {
        CXmlNode node;
        CXmlParseInfo info;
        const char* end = node.Load(c.text, &info);
        ASSERT_NE(end, nullptr) << c.text;
        // The returned pointer is read as a string, which shows exactly where reading stopped. For
        // "  </b>rest" the blanks are skipped and the end tag is left in place, yet the result is
        // not null.
        EXPECT_STREQ(end, c.rest) << c.text;
    }
}

TEST(XmlNode, NodesKnowTheirParentsAndKinds)
{
    CXmlNode root;
    CXmlParseInfo info;
    // The CDATA marker is in capitals here and in small letters in the table, so the reader has to
    // accept both.
    ASSERT_NE(root.Load("<r k='v'><!--c--><![CDATA[d]]><e>1</e></r>", &info), nullptr);
    // The children are dereferenced below, so a wrong count must stop the test first.
    ASSERT_EQ(root.GetChildCount(), 3);
    EXPECT_EQ(root.GetParent(), nullptr);
    EXPECT_EQ(root.GetDocument(), nullptr);
    EXPECT_EQ(root.GetChildAt(0)->GetType(), kXmlComment);
    EXPECT_EQ(root.GetChildAt(1)->GetType(), kXmlCData);
    EXPECT_EQ(root.GetChildAt(2)->GetType(), kXmlElement);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(root.GetChildAt(i)->GetParent(), &root);
    EXPECT_EQ(root.GetChildAt(-1), nullptr);
    EXPECT_EQ(root.GetChildAt(3), nullptr);
    ASSERT_NE(root.GetAttr("k"), nullptr);
    EXPECT_EQ(root.GetAttr("k")->m_pParent, &root);
    // Attribute names are matched with their case, as end tags are.
    EXPECT_EQ(root.GetAttr("K"), nullptr);
    EXPECT_EQ(root.GetAttrAt(1), nullptr);

    // A second load frees what the first built.
    ASSERT_NE(root.Load("<s/>", &info), nullptr);
    // Pointers to children and attributes taken before the second load are invalid from here on.
    EXPECT_EQ(root.GetChildCount(), 0);
    EXPECT_EQ(root.GetAttrCount(), 0);
    EXPECT_STREQ(static_cast<const char*>(root.GetName()), "s");
}

TEST(XmlNode, TheFirstFailureStaysReported)
{
    // All three loads share this parse info on purpose, to show what a later load leaves
    // untouched.
    CXmlParseInfo info;
    CXmlNode node;
    const char* first = "<a/x>";
    EXPECT_EQ(node.Load(first, &info), nullptr);
    EXPECT_EQ(node.Load("<a>1</b>", &info), nullptr);
    // On its own, the second text would report a mismatched end tag, code 3 in the table. The code
    // of the first failure is kept instead.
    EXPECT_EQ(info.m_nErrorCode, kXmlErrorUnclosedElement);
    // Offset 2 is the slash in "<a/x>", after "<" and "a".
    EXPECT_EQ(info.m_pszErrorPointer, first + 2);
    // A good load afterwards does not clear it either.
    EXPECT_NE(node.Load("<a/>", &info), nullptr);
    // The flag is set although the last load succeeded, so a parse info that is reused cannot tell
    // whether the latest load worked.
    EXPECT_TRUE(info.m_bErrorOccur);
}

TEST(XmlNode, OptionsChangeTrimmingAndForcing)
{
    CXmlParseInfo info;
    info.m_bTrimValue = 1;
    info.m_bForceParse = 1;
    info.m_bEntityValue = 0;
    CXmlNode node;
    // All three options show in one text: forcing accepts </b> as the end of <a>, trimming removes
    // the outer blanks, and "&amp;" stays as written because entities are not decoded.
    ASSERT_NE(node.Load("<a> x &amp; </b>", &info), nullptr);
    EXPECT_STREQ(static_cast<const char*>(node.GetValue()), "x &amp;");
}

TEST(XmlNode, TheProcessWideOptionsAreTheMarkupFileOnes)
{
    const CXmlParseInfo& info = CXmlParseInfo::ProcessWide();
    EXPECT_EQ(info.m_bTrimValue, 0);
    EXPECT_EQ(info.m_bEntityValue, 1);
    EXPECT_EQ(info.m_chEscape, '\\');
    EXPECT_EQ(info.m_bForceParse, 0);
    // The shared table itself is expected, not a copy. The check has to stop the test on failure
    // because the pointer is followed next.
    ASSERT_EQ(info.m_pEntities, &CXmlEntityTable::ProcessWide());
    // The five are the ones decoded in the table of texts: amp, lt, gt, quot and apos.
    EXPECT_EQ(info.m_pEntities->GetCount(), 5);
}

TEST(XmlNode, DeepNestingFailsWithoutExhaustingTheStack)
{
    // End tags missing at the end of the text are accepted, so start tags alone build the full
    // depth. Exactly kXmlMaxDepth levels must still load.
    std::string ok;
    for (int i = 0; i < kXmlMaxDepth; ++i)
        ok += "<e>";
    CXmlParseInfo info;
    CXmlNode node;
    EXPECT_NE(node.Load(ok.c_str(), &info), nullptr);

    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<e>";
    CXmlParseInfo info2;
    // The node still holds the deep tree of the first load, so this call also has to free that
    // tree.
    EXPECT_EQ(node.Load(deep.c_str(), &info2), nullptr);
    EXPECT_EQ(info2.m_nErrorCode, kXmlErrorTooDeep);
}

TEST(XmlNode, AnOversizedTextIsRefused)
{
    // With its start tag the text is three characters longer than kXmlMaxTextLength. The missing
    // end tag is not what makes it fail, since text may run to the end.
    std::string big = "<a>" + std::string(kXmlMaxTextLength, 'x');
    CXmlParseInfo info;
    CXmlNode node;
    EXPECT_EQ(node.Load(big.c_str(), &info), nullptr);
    EXPECT_EQ(info.m_nErrorCode, kXmlErrorTooLarge);
}

TEST(XmlNode, EveryCutOfAMarkupTextLoadsOrFailsCleanly)
{
    const std::string text =
        "<KVEntitys><KVMarkerRect><KVMarkerIN><MaxPoint>1.000000,2.000000,0.000000</MaxPoint>\t\t"
        "<MarkContent>a\\<b &amp; c</MarkContent><!-- note --><![CDATA[x]]></KVMarkerIN>\t\t"
        "<LineWidth a='1' b=\"2\" c>1.00</LineWidth></KVMarkerRect><KVDIMSetting/></KVEntitys>";
    // The cuts run from the empty text to the whole one, both included. Whether a cut loads is
    // left open, because one between tags may load while one inside a tag fails; only the returned
    // position is checked.
    for (size_t n = 0; n <= text.size(); ++n)
    {
        // The copy puts a terminating null at the cut, and it must outlive the checks because the
        // result points into it.
        const std::string cut = text.substr(0, n);
        CXmlParseInfo info;
        CXmlNode node;
        const char* end = node.Load(cut.c_str(), &info);
        if (end)
        {
            EXPECT_GE(end, cut.c_str()) << n;
            EXPECT_LE(end, cut.c_str() + cut.size()) << n;
        }
    }
}

TEST(XmlNode, ScrambledMarkupNeverEscapesTheText)
{
    // Texts made of the characters the reader treats specially, from a fixed seed.
    const char alphabet[] = "<<>>//=='\"\\!-?[]CDATA&;amp lt \t\rx";
    std::mt19937 random(12345);
    // Both bounds are inclusive and sizeof counts the terminating null, so the last usable index
    // is sizeof - 2. With sizeof - 1 a null could be picked and would end the text early.
    // Characters listed twice, such as < and =, come up more often.
    std::uniform_int_distribution<size_t> pick(0, sizeof(alphabet) - 2);
    std::uniform_int_distribution<size_t> length(0, 120);
    for (int i = 0; i < 3000; ++i)
    {
        std::string text;
        // The length is drawn once, before the characters. The order of draws decides every later
        // text, so changing it changes the whole series.
        for (size_t n = length(random); n > 0; --n)
            text += alphabet[pick(random)];
        CXmlParseInfo info;
        CXmlNode node;
        const char* end = node.Load(text.c_str(), &info);
        if (end)
        {
            EXPECT_GE(end, text.c_str()) << text;
            EXPECT_LE(end, text.c_str() + text.size()) << text;
        }
        else if (info.m_bErrorOccur)
        {
            // A failure without a report is allowed and has no position to check.
            EXPECT_GE(info.m_pszErrorPointer, text.c_str()) << text;
            EXPECT_LE(info.m_pszErrorPointer, text.c_str() + text.size()) << text;
        }
    }
}
