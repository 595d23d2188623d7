/*
 * Fixes the text that numbers turn into and the text that parses back to numbers. Formatting is
 * checked against exact strings, and parsing against tables that pair each input with its outcome,
 * so a new case is one more row. The parsers report success through their result and hand the
 * number back through a reference. The last test changes the process's numeric locale and puts it
 * back.
 */
#include "framework/NumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>

TEST(NumberTextTest, DoublesUseFifteenSignificantDigits)
{
    struct Case { double value; const char* text; };
    // 0.1 + 0.2 is slightly more than 0.3 in binary; the excess lies beyond the fifteenth digit,
    // so the text is "0.3".
    const Case cases[] = {
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {0.0, "0"},
        {-12.5, "-12.5"},
        {100.0, "100"},
        {1e20, "1e+20"},
        {1.5e-7, "1.5e-07"},
        {123456789012345678.0, "1.23456789012346e+17"},
        {0.1 + 0.2, "0.3"},
    };
    for (const Case& c : cases) EXPECT_EQ(AfxFormatDouble(c.value), c.text) << c.text;
}

TEST(NumberTextTest, FloatsShowTheShortestExactText)
{
    EXPECT_EQ(AfxFormatFloat(0.1f), "0.1");
    EXPECT_EQ(AfxFormatFloat(2.5f), "2.5");
    EXPECT_EQ(AfxFormatFloat(1.0f / 3), "0.33333334");
    float back = 0;
    // 16777217 is 2^24 + 1, which a float cannot hold: the literal itself becomes 16777216, on
    // both sides of the comparison.
    ASSERT_TRUE(AfxParseFloat(AfxFormatFloat(16777217.0f), back));
    EXPECT_EQ(back, 16777217.0f);
}

TEST(NumberTextTest, ParseDoubleAcceptsOnlyWholeNumbers)
{
    struct Case { const char* text; bool ok; double value; };
    const Case cases[] = {
        {"1.5", true, 1.5},
        {"  -2e3 ", true, -2000.0},
        {"+.5", true, 0.5},
        {"7.", true, 7.0},
        {"0.333333333333333", true, 0.333333333333333},
        {"", false, 0},
        {"   ", false, 0},
        {"abc", false, 0},
        {"1.5x", false, 0},
        {"1,5", false, 0},
        {"1.2.3", false, 0},
        {"1e", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"0x10", false, 0},
        {"1e999", false, 0},
        {"- 1", false, 0},
    };
    for (const Case& c : cases) {
        // No case yields -99, so finding it afterwards shows that a refused text wrote nothing.
        double v = -99;
        EXPECT_EQ(AfxParseDouble(c.text, v) != FALSE, c.ok) << '"' << c.text << '"';
        if (c.ok) EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        else EXPECT_EQ(v, -99) << "value untouched for \"" << c.text << '"';
    }
}

TEST(NumberTextTest, ParseIntegersChecksRange)
{
    // lo and hi are inclusive: "-32768" passes with SHRT_MIN as lo, while "32768" is one above
    // SHRT_MAX and fails.
    struct Case { const char* text; long long lo; long long hi; bool ok; long long value; };
    const Case cases[] = {
        {"42", INT_MIN, INT_MAX, true, 42},
        {" -7 ", INT_MIN, INT_MAX, true, -7},
        {"+3", INT_MIN, INT_MAX, true, 3},
        {"2147483647", INT_MIN, INT_MAX, true, INT_MAX},
        {"-2147483648", INT_MIN, INT_MAX, true, INT_MIN},
        {"2147483648", INT_MIN, INT_MAX, false, 0},
        {"-2147483649", INT_MIN, INT_MAX, false, 0},
        {"32768", SHRT_MIN, SHRT_MAX, false, 0},
        {"-32768", SHRT_MIN, SHRT_MAX, true, -32768},
        {"99999999999999999999999", INT_MIN, INT_MAX, false, 0},
        {"1.5", INT_MIN, INT_MAX, false, 0},
        {"12a", INT_MIN, INT_MAX, false, 0},
        {"", INT_MIN, INT_MAX, false, 0},
        {"-", INT_MIN, INT_MAX, false, 0},
    };
    for (const Case& c : cases) {
        long long v = -99;
        EXPECT_EQ(AfxParseInt(c.text, c.lo, c.hi, v) != FALSE, c.ok) << '"' << c.text << '"';
        if (c.ok) EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(NumberTextTest, ParseUnsignedRefusesSignsAndOverflow)
{
    unsigned long long v = 0;
    EXPECT_TRUE(AfxParseUInt("4294967295", UINT_MAX, v));
    EXPECT_EQ(v, 4294967295ULL);
    EXPECT_FALSE(AfxParseUInt("4294967296", UINT_MAX, v));
    EXPECT_FALSE(AfxParseUInt("-1", UINT_MAX, v));
    // 256 fits the type but exceeds the limit passed in.
    EXPECT_FALSE(AfxParseUInt("256", 255, v));
    EXPECT_TRUE(AfxParseUInt(" +255 ", 255, v));
    EXPECT_EQ(v, 255u);
}

TEST(NumberTextTest, FullStopWhateverTheLocale)
{
    const char* old = setlocale(LC_NUMERIC, nullptr);
    // Copied, because a later setlocale call may overwrite the string it returned.
    std::string saved = old ? old : "C";
    if (!setlocale(LC_NUMERIC, "German_Germany.1252") && !setlocale(LC_NUMERIC, "de-DE"))
        GTEST_SKIP() << "no German locale here";
    // This locale writes a decimal comma, so text that followed it would be "1,25".
    EXPECT_EQ(AfxFormatDouble(1.25), "1.25");
    double v = 0;
    EXPECT_TRUE(AfxParseDouble("1.25", v));
    EXPECT_DOUBLE_EQ(v, 1.25);
    // The locale belongs to the whole process, so later tests would otherwise run under it.
    setlocale(LC_NUMERIC, saved.c_str());
}
