#include "framework/NumberText.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

namespace {

bool IsBlank(char ch) noexcept { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

// The text between leading and trailing blanks; false when nothing is left.
bool Core(LPCTSTR text, std::string& core)
{
    if (!text) return false;
    std::string s(text);
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    core = s.substr(b, e - b);
    return !core.empty();
}

template <class T> CString FormatGeneral(T value, int digits)
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os << std::setprecision(digits) << value;
    return CString(os.str());
}

}  // namespace

CString AfxFormatDouble(double value) { return FormatGeneral(value, 15); }

CString AfxFormatFloat(float value)
{
    // %.15g of a float shows its binary noise (0.1f -> 0.100000001490116); use the
    // shortest text that reads back as the same float instead.
    for (int digits = 6; digits < 9; ++digits) {
        CString s = FormatGeneral(value, digits);
        float back;
        if (AfxParseFloat(s, back) && back == value) return s;
    }
    return FormatGeneral(value, 9);
}

CString AfxFormatInt(long long value)
{
    CString s;
    s.Format("%lld", value);
    return s;
}

CString AfxFormatUInt(unsigned long long value)
{
    CString s;
    s.Format("%llu", value);
    return s;
}

BOOL AfxParseDouble(LPCTSTR text, double& value)
{
    std::string core;
    if (!Core(text, core)) return FALSE;
    // Only decimal digits, sign, point and exponent: the stream would also take "inf" or hex on some libraries.
    for (char c : core)
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')) return FALSE;
    std::istringstream is(core);
    is.imbue(std::locale::classic());
    double v = 0;
    is >> std::noskipws >> v;
    if (is.fail() || !is.eof() || !std::isfinite(v)) return FALSE;
    value = v;
    return TRUE;
}

BOOL AfxParseFloat(LPCTSTR text, float& value)
{
    double d;
    if (!AfxParseDouble(text, d)) return FALSE;
    if (std::fabs(d) > (double)std::numeric_limits<float>::max()) return FALSE;
    value = (float)d;
    return TRUE;
}

namespace {
// Digits of core starting at i into magnitude; false on no digit, a stray char or overflow past limit.
bool Digits(const std::string& core, size_t i, unsigned long long limit, unsigned long long& magnitude)
{
    if (i >= core.size()) return false;
    unsigned long long m = 0;
    for (; i < core.size(); ++i) {
        char c = core[i];
        if (c < '0' || c > '9') return false;
        unsigned d = (unsigned)(c - '0');
        if (m > (limit - d) / 10) return false;
        m = m * 10 + d;
    }
    magnitude = m;
    return true;
}
}  // namespace

BOOL AfxParseInt(LPCTSTR text, long long minValue, long long maxValue, long long& value)
{
    std::string core;
    if (!Core(text, core)) return FALSE;
    size_t i = 0;
    bool negative = false;
    if (core[0] == '+' || core[0] == '-') negative = core[0] == '-', i = 1;
    unsigned long long limit = negative ? (unsigned long long)(-(minValue + 1)) + 1ULL : (unsigned long long)std::max(maxValue, 0LL);
    if (negative && minValue >= 0) limit = 0;
    unsigned long long m;
    if (!Digits(core, i, limit, m)) return FALSE;
    long long v = negative ? (m == 0 ? 0 : -(long long)(m - 1) - 1) : (long long)m;
    if (v < minValue || v > maxValue) return FALSE;
    value = v;
    return TRUE;
}

BOOL AfxParseUInt(LPCTSTR text, unsigned long long maxValue, unsigned long long& value)
{
    std::string core;
    if (!Core(text, core)) return FALSE;
    size_t i = core[0] == '+' ? 1 : 0;
    unsigned long long m;
    if (!Digits(core, i, maxValue, m)) return FALSE;
    value = m;
    return TRUE;
}
