/*
 * Pins down the behaviour of CString: construction, searching, editing, formatting, direct buffer
 * access and conversion to and from BSTR. Each test builds its own strings, so the tests do not
 * depend on each other, though steps inside a test often build on the previous result. Tables pair
 * an input or computed result with the expected text, and most print the failing case. Many cases
 * sit on boundaries such as negative indexes, empty text and counts past the end.
 */
#include "framework/String.h"

#include <gtest/gtest.h>

#include <string>

TEST(CStringTest, ConstructionAndAccess)
{
    EXPECT_TRUE(CString().IsEmpty());
    // The cast selects the char overload; a null pointer counts as an empty string.
    EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
    EXPECT_EQ(CString("abcdef", 3), "abc");
    EXPECT_EQ(CString('x', 3), "xxx");
    CString s("hello");
    EXPECT_EQ(s.GetLength(), 5);
    EXPECT_EQ(s[1], 'e');
    // Indexing must compile without ambiguity for int, size_t and unsigned alike.
    EXPECT_EQ(s[size_t(2)], 'l');
    EXPECT_EQ(s[2u], 'l');
    s.SetAt(0, 'j');
    EXPECT_EQ(s, "jello");
    // Index 5 equals the length, so it is already out of range; the last valid index is 4.
    EXPECT_THROW(s.GetAt(5), std::out_of_range);
    EXPECT_THROW(s.SetAt(-1, 'x'), std::out_of_range);
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CStringTest, ConcatenationAndComparison)
{
    CString a("ab");
    EXPECT_EQ(a + "cd", "abcd");
    EXPECT_EQ("x" + a, "xab");
    EXPECT_EQ(a + 'c', "abc");
    a += CString("z");
    EXPECT_EQ(a, "abz");
    EXPECT_TRUE(CString("abc") < CString("abd"));
    EXPECT_TRUE(CString("abc") != "ABC");
    EXPECT_EQ(CString("abc").CompareNoCase("ABC"), 0);
    EXPECT_LT(CString("a").Compare("b"), 0);
}

TEST(CStringTest, SubstringsClampTheirArguments)
{
    struct Case { const char* what; CString got; const char* want; };
    const CString s("abcdef");
    // A negative start is moved to 0 without shortening the count, so Mid(-1, 2) gives "ab" and
    // not "a". Counts past the end stop at the last character.
    const Case cases[] = {
        {"Mid(2)", s.Mid(2), "cdef"},
        {"Mid(2,2)", s.Mid(2, 2), "cd"},
        {"Mid(-1,2)", s.Mid(-1, 2), "ab"},
        {"Mid(4,10)", s.Mid(4, 10), "ef"},
        {"Mid(10)", s.Mid(10), ""},
        {"Left(3)", s.Left(3), "abc"},
        {"Left(-1)", s.Left(-1), ""},
        {"Left(99)", s.Left(99), "abcdef"},
        {"Right(2)", s.Right(2), "ef"},
        {"Right(99)", s.Right(99), "abcdef"},
        {"Right(0)", s.Right(0), ""},
        {"SpanIncluding", CString("aabxa").SpanIncluding("ab"), "aab"},
        {"SpanExcluding", CString("key=value").SpanExcluding("=;"), "key"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(CStringTest, Searching)
{
    const CString s("a.b.c");
    EXPECT_EQ(s.Find('.'), 1);
    // The start index is inclusive and the result is still counted from the beginning of the
    // string.
    EXPECT_EQ(s.Find('.', 2), 3);
    EXPECT_EQ(s.Find('.', 4), -1);
    EXPECT_EQ(s.Find('x'), -1);
    EXPECT_EQ(s.Find(".c"), 3);
    // An empty search text matches right at the start index.
    EXPECT_EQ(s.Find("", 2), 2);
    EXPECT_EQ(s.Find("a", 99), -1);
    EXPECT_EQ(s.ReverseFind('.'), 3);
    EXPECT_EQ(s.ReverseFind('z'), -1);
    // The earliest position in the string wins, not the order of the set: 'b' at 2 comes before
    // 'c' at 4.
    EXPECT_EQ(s.FindOneOf("cb"), 2);
}

TEST(CStringTest, TokenizeWalksAllTokens)
{
    CString s(",a,,bc,");
    // Tokenize advances pos itself, so the same variable must be passed to each call. Leading,
    // doubled and trailing commas produce no empty tokens, and -1 marks the end.
    int pos = 0;
    EXPECT_EQ(s.Tokenize(",", pos), "a");
    EXPECT_EQ(s.Tokenize(",", pos), "bc");
    EXPECT_EQ(s.Tokenize(",", pos), "");
    EXPECT_EQ(pos, -1);
}

TEST(CStringTest, ReplaceRemoveInsertDelete)
{
    struct Case { const char* input; const char* oldText; const char* newText; int count; const char* want; };
    // Replacement text is not scanned again, so "aaaa" becomes "aa" with a count of 2. An empty
    // search text replaces nothing.
    const Case cases[] = {
        {"aaa", "a", "bb", 3, "bbbbbb"},
        {"abcabc", "bc", "", 2, "aa"},
        {"abc", "x", "y", 0, "abc"},
        {"aaaa", "aa", "a", 2, "aa"},  // non-overlapping, left to right
        {"abc", "", "x", 0, "abc"},
    };
    for (const Case& c : cases) {
        CString s(c.input);
        EXPECT_EQ(s.Replace(c.oldText, c.newText), c.count) << c.input;
        EXPECT_EQ(s, c.want) << c.input;
    }
    CString s("a-b-c");
    EXPECT_EQ(s.Replace('-', '+'), 2);
    EXPECT_EQ(s, "a+b+c");
    EXPECT_EQ(s.Remove('+'), 2);
    EXPECT_EQ(s, "abc");
    s.Insert(1, "XY");
    EXPECT_EQ(s, "aXYbc");
    // An index past the end appends, and Delete below likewise cuts an oversized count down to
    // what is left.
    s.Insert(99, '!');
    EXPECT_EQ(s, "aXYbc!");
    s.Delete(1, 2);
    EXPECT_EQ(s, "abc!");
    s.Delete(3, 99);
    EXPECT_EQ(s, "abc");
}

TEST(CStringTest, Trimming)
{
    struct Case { const char* input; const char* both; const char* left; const char* right; };
    // Whitespace inside the text stays; only the ends are trimmed.
    const Case cases[] = {
        {"  a b \t\r\n", "a b", "a b \t\r\n", "  a b"},
        {"", "", "", ""},
        {" \t ", "", "", ""},
        {"x", "x", "x", "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CString(c.input).Trim(), c.both) << '"' << c.input << '"';
        EXPECT_EQ(CString(c.input).TrimLeft(), c.left) << '"' << c.input << '"';
        EXPECT_EQ(CString(c.input).TrimRight(), c.right) << '"' << c.input << '"';
    }
    EXPECT_EQ(CString("xxaxx").Trim('x'), "a");
    // The trims chain from left to right: "0012.500" becomes "0012.5", then "12.5".
    EXPECT_EQ(CString("0012.500").TrimRight("0").TrimLeft("0"), "12.5");
}

TEST(CStringTest, CaseConversion)
{
    EXPECT_EQ(CString("MiXeD 1").MakeUpper(), "MIXED 1");
    EXPECT_EQ(CString("MiXeD 1").MakeLower(), "mixed 1");
    EXPECT_EQ(CString("abc").MakeReverse(), "cba");
}

TEST(CStringTest, FormatTable)
{
    struct Case { CString got; const char* want; };
    auto fmt = [](const char* f, auto... args) { CString s; s.Format(f, args...); return s; };
    // With 15 significant digits 0.1 prints as "0.1", because the binary rounding error lies
    // further to the right.
    const Case cases[] = {
        {fmt("%d", 42), "42"},
        {fmt("%5d|%-5d|", 7, 7), "    7|7    |"},
        {fmt("%.6f,%.6f,%.6f", 1.0, -2.5, 0.0), "1.000000,-2.500000,0.000000"},
        {fmt("%.15g", 0.1), "0.1"},
        {fmt("%.15g", 1.0 / 3), "0.333333333333333"},
        {fmt("%s=%u", "n", 3u), "n=3"},
        {fmt("%x", 255), "ff"},
        {fmt("%c%c", 'o', 'k'), "ok"},
        {fmt("%%"), "%"},
        {fmt("%s", ""), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(CStringTest, FormatHasNoLengthLimit)
{
    std::string big(100000, 'q');
    CString s;
    s.Format("<%s>", big.c_str());
    // 100000 characters plus the two angle brackets.
    EXPECT_EQ(s.GetLength(), 100002);
    s.AppendFormat("%d", 12);
    // Three characters span the join, showing that AppendFormat kept the existing text.
    EXPECT_EQ(s.Right(3), ">12");
}

TEST(CStringTest, GetBufferReleaseBuffer)
{
    CString s("abc");
    // The requested length must cover whatever is written before ReleaseBuffer; "hello" needs 5 of
    // the 10.
    char* p = s.GetBuffer(10);
    strcpy(p, "hello");
    // Without an argument the new length is found from the terminating null.
    s.ReleaseBuffer();
    EXPECT_EQ(s, "hello");
    EXPECT_EQ(s.GetLength(), 5);
    p = s.GetBuffer(10);
    p[0] = 'J';
    // An explicit length cuts the string, so "Jello" becomes "Je".
    s.ReleaseBuffer(2);
    EXPECT_EQ(s, "Je");
    // A shorter GetBuffer keeps the contents.
    p = s.GetBuffer(0);
    EXPECT_EQ(p[0], 'J');
    s.ReleaseBuffer();
    EXPECT_EQ(s, "Je");
}

TEST(CStringTest, BstrRoundTripKeepsAnsiCharacters)
{
    // Characters above 0x7F in the ANSI code page must survive ANSI -> BSTR -> ANSI.
    char text[] = {'C', 'a', 'f', (char)0xE9, ' ', (char)0xB0, '1', 0};
    CString original(text);
    BSTR b = original.AllocSysString();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(AfxSysStringLen(b), 7u);
    wchar_t expected[8] = {};
    // The expected text comes from the same ANSI code page, so the test does not hard-code what
    // the bytes above 0x7F map to.
    MultiByteToWideChar(CP_ACP, 0, text, -1, expected, 8);
    EXPECT_EQ(std::wstring(b), std::wstring(expected));
    CString back(b);
    EXPECT_EQ(back, original);
    AfxSysFreeString(b);

    BSTR target = nullptr;
    CString("x").SetSysString(&target);
    // The second call replaces the BSTR from the first, which leaves a single string to free.
    CString("longer").SetSysString(&target);
    EXPECT_EQ(CString(target), "longer");
    AfxSysFreeString(target);

    BSTR empty = CString().AllocSysString();
    // An empty string still yields an allocated BSTR of length 0, not a null pointer.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(AfxSysStringLen(empty), 0u);
    AfxSysFreeString(empty);
}

TEST(CStringTest, WideConstructionWithLength)
{
    EXPECT_EQ(CString(L"wide text", 4), "wide");
    EXPECT_EQ(CString(static_cast<const wchar_t*>(nullptr)), "");
}

TEST(CStringTest, LoadStringOfMissingResourceIsEmpty)
{
    // Starting with text shows that a failed load clears the string instead of leaving it alone.
    CString s("old");
    EXPECT_FALSE(s.LoadString(0xFFF0));
    EXPECT_TRUE(s.IsEmpty());
}
