/*
 * Does the arithmetic of a drawing point and converts it to and from kit geometry and text. Moving
 * by a CKVVector and picking corners change x and y and keep z, while distance, the 3D kit
 * conversions and the text form use all three coordinates. Text is written and read through the
 * standard library's locale-independent conversions, so FromString reads back what ToString wrote,
 * to six decimals.
 */
#include "view/KVGePoint.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

IMPLEMENT_DYNCREATE(CKVGePoint, CObject)

namespace {

// A fixed set of characters, since isspace depends on the locale and is undefined for negative
// char values.
bool IsBlank(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The leading number of [first, last) the way atof reads it, but independent of the locale.
// No number, or one outside the range of double, gives 0.
double LeadingNumber(const char* first, const char* last) noexcept
{
    while (first != last && IsBlank(*first)) ++first;
    // from_chars accepts no leading plus, so it is skipped here. Without the second test "+-5"
    // would then read as -5 instead of 0.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && (*first == '+' || *first == '-')) return 0.0;
    }
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(first, last, value, std::chars_format::general);
    return r.ec == std::errc() ? value : 0.0;
}

// Appends "%.6f" of value with a full stop; a value that is not finite is written as 0, which reads back.
void AppendFixed6(std::string& out, double value)
{
    if (!std::isfinite(value)) value = 0.0;
    char buf[400];  // the largest double has 309 integer digits
    // Sign, 309 digits, point and six decimals make at most 317 characters, so the buffer
    // suffices.
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    // to_chars writes no terminating null; the length comes from r.ptr.
    out.append(buf, r.ec == std::errc() ? size_t(r.ptr - buf) : 0);
}

} // namespace

double CKVGePoint::DistanceTo(const CKVGePoint& pt) const noexcept
{
    return std::hypot(m_dPtx - pt.m_dPtx, m_dPty - pt.m_dPty, m_dPtz - pt.m_dPtz);
}

CKVVector CKVGePoint::VectorFrom(const CKVGePoint& pt) const noexcept
{
    // From (2, 3) to this point at (5, 7) gives (3, 4).
    return CKVVector(m_dPtx - pt.m_dPtx, m_dPty - pt.m_dPty);
}

CKVGePoint& CKVGePoint::operator+=(const CKVVector& v) noexcept
{
    m_dPtx += v.x;
    m_dPty += v.y;
    return *this;
}

// For (1, 8) and (4, 2) the maximum corner is (4, 8) and the minimum (1, 2). Either argument may
// be this point, as each axis reads only its own values.
void CKVGePoint::SetMaxCorner(const CKVGePoint& a, const CKVGePoint& b) noexcept
{
    m_dPtx = std::max(a.m_dPtx, b.m_dPtx);
    m_dPty = std::max(a.m_dPty, b.m_dPty);
}

void CKVGePoint::SetMinCorner(const CKVGePoint& a, const CKVGePoint& b) noexcept
{
    m_dPtx = std::min(a.m_dPtx, b.m_dPtx);
    m_dPty = std::min(a.m_dPty, b.m_dPty);
}

void CKVGePoint::SetGePoint3d(const OdGePoint3d& pt) noexcept
{
    m_dPtx = pt.x;
    m_dPty = pt.y;
    m_dPtz = pt.z;
}

OdGePoint3d CKVGePoint::ToGePoint3d() const noexcept
{
    return OdGePoint3d(m_dPtx, m_dPty, m_dPtz);
}

OdGePoint2d CKVGePoint::ToGePoint2d() const noexcept
{
    return OdGePoint2d(m_dPtx, m_dPty);
}

void CKVGePoint::AddGeVector(const OdGeVector3d& v) noexcept
{
    m_dPtx += v.x;
    m_dPty += v.y;
    m_dPtz += v.z;
}

void CKVGePoint::ToString(CString& strText) const
{
    std::string text;
    AppendFixed6(text, m_dPtx);
    text += ',';
    AppendFixed6(text, m_dPty);
    text += ',';
    AppendFixed6(text, m_dPtz);
    strText = text.c_str();
}

void CKVGePoint::FromString(LPCTSTR lpszText)
{
    if (!lpszText) return;
    const char* const end = lpszText + std::strlen(lpszText);
    const char* const comma1 = std::find(lpszText, end, ',');
    if (comma1 == end) return;
    // Commas only separate fields: "1,5,2" is x 1, y 5, z 2.
    const char* const comma2 = std::find(comma1 + 1, end, ',');
    if (comma2 == end) return;
    const double x = LeadingNumber(lpszText, comma1);
    const double y = LeadingNumber(comma1 + 1, comma2);
    // A third comma ends the number, so "1,2,3,4" gives z 3.
    const double z = LeadingNumber(comma2 + 1, end);
    m_dPtx = x;
    m_dPty = y;
    m_dPtz = z;
}
