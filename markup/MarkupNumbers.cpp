/*
 * Converts numbers with to_chars and from_chars, which ignore the locale and report failure by a
 * code, turned into 0 here. The three readers share one path: skip blanks, skip a plus sign, parse
 * the longest number and ignore what follows.
 */
#include "markup/MarkupNumbers.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

const char* SkipBlanks(const char* p, const char* end) noexcept
{
    while (p != end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')) ++p;
    return p;
}

// Skips one leading plus sign, which from_chars does not take.
const char* SkipPlus(const char* p, const char* end) noexcept
{
    // The plus stays before another sign, so "+-5" fails and gives 0 instead of -5; "+5" gives 5.
    if (p != end && *p == '+' && p + 1 != end && *(p + 1) != '-' && *(p + 1) != '+') ++p;
    return p;
}

} // namespace

CString KVFormatFixed(double dValue, int nDecimals)
{
    if (!std::isfinite(dValue)) dValue = 0.0;
    if (nDecimals < 0) nDecimals = 0;
    // With a sign and the point that makes 311 characters, which leaves 89 decimals for the
    // largest value; a longer result does not fit and is written as "0".
    char buf[400]; // the largest double has 309 integer digits
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, dValue, std::chars_format::fixed, nDecimals);
    return r.ec == std::errc() ? CString(buf, int(r.ptr - buf)) : CString("0");
}

double KVReadDouble(LPCTSTR lpszText)
{
    if (!lpszText) return 0.0;
    const char* end = lpszText + std::strlen(lpszText);
    const char* p = SkipPlus(SkipBlanks(lpszText, end), end);
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(p, end, value, std::chars_format::general);
    // The text "inf" or "nan" parses without an error, hence the test for a finite value.
    return r.ec == std::errc() && std::isfinite(value) ? value : 0.0;
}

int KVReadInt(LPCTSTR lpszText)
{
    if (!lpszText) return 0;
    const char* end = lpszText + std::strlen(lpszText);
    const char* p = SkipPlus(SkipBlanks(lpszText, end), end);
    int value = 0;
    const std::from_chars_result r = std::from_chars(p, end, value, 10);
    return r.ec == std::errc() ? value : 0;
}

unsigned long KVReadUInt(LPCTSTR lpszText)
{
    if (!lpszText) return 0;
    const char* end = lpszText + std::strlen(lpszText);
    const char* p = SkipPlus(SkipBlanks(lpszText, end), end);
    unsigned long value = 0;
    const std::from_chars_result r = std::from_chars(p, end, value, 10);
    // For an unsigned type from_chars takes no minus sign, so "-1" fails rather than wrapping
    // round.
    return r.ec == std::errc() ? value : 0;
}

// The bounds lie one beyond the range of int on the negative side, since -2147483648.9 still
// truncates to INT_MIN. NaN fails each comparison and infinities lie beyond DBL_MAX, so both reach
// the final 0.
int KVTruncToInt(double v) noexcept
{
    // The conversion truncates: no call to the library, which shapes make for every point of every frame.
    if (v > -2147483649.0 && v < 2147483648.0)
        return static_cast<int>(v);
    if (v >= 2147483648.0 && v <= DBL_MAX)
        return INT_MAX;
    if (v <= -2147483649.0 && v >= -DBL_MAX)
        return INT_MIN;
    return 0;
}
