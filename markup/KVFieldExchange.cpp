#include "markup/KVFieldExchange.h"

#include "markup/MarkupNumbers.h"
#include "markup/XmlNode.h"

namespace {

const char kCrLfMark[] = "$&a&$";
const char kLfMark[] = "$&a%$";

} // namespace

CString KVEscapeXmlText(const CString& strText)
{
    if (strText.FindOneOf("\\&<") < 0)
        return strText;
    std::string out;
    out.reserve(strText.str().size() + 16);
    for (const char c : strText.str())
    {
        // The reader drops an unescaped backslash and then decodes entities: undo both in reverse.
        switch (c)
        {
        case '\\': out += "\\\\"; break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        default: out += c; break;
        }
    }
    return CString(out.c_str(), static_cast<int>(out.size()));
}

CString KVEncodeMarkContent(const CString& strContent)
{
    // Escaped first, so that the ampersands of the line-break marks stay as they are.
    CString text = KVEscapeXmlText(strContent);
    text.Replace("\r\n", kCrLfMark);
    text.Replace("\n", kLfMark);
    return text;
}

CString KVDecodeMarkContent(const CString& strValue)
{
    CString text = strValue;
    text.Replace(kCrLfMark, "\r\n");
    text.Replace(kLfMark, "\n");
    return text;
}

template <class Read>
void CKVFieldExchange::ForEachChild(const char* pszName, Read read) const
{
    for (int i = 0; i < m_pElement->GetChildCount(); ++i)
    {
        const CXmlNode* pChild = m_pElement->GetChildAt(i);
        if (pChild->GetName().CompareNoCase(pszName) == 0)
            read(pChild->GetValue());
    }
}

void CKVFieldExchange::Append(const char* pszName, const CString& strText)
{
    CString& out = *m_pText;
    out += "<";
    out += pszName;
    out += ">";
    out += strText;
    out += "</";
    out += pszName;
    out += ">";
}

void CKVFieldExchange::Raw(const char* pszText)
{
    if (!IsReading())
        *m_pText += pszText;
}

void CKVFieldExchange::Point(const char* pszName, CKVGePoint& pt)
{
    if (IsReading())
        return ForEachChild(pszName, [&](const CString& v) { pt.FromString(v); });
    CString text;
    pt.ToString(text);
    Append(pszName, text);
}

void CKVFieldExchange::Real(const char* pszName, double& dValue, int nDecimals)
{
    if (IsReading())
        return ForEachChild(pszName, [&](const CString& v) { dValue = KVReadDouble(v); });
    Append(pszName, KVFormatFixed(dValue, nDecimals));
}

void CKVFieldExchange::Int(const char* pszName, int& nValue)
{
    if (IsReading())
        return ForEachChild(pszName, [&](const CString& v) { nValue = KVReadInt(v); });
    CString text;
    text.Format("%d", nValue);
    Append(pszName, text);
}

void CKVFieldExchange::UInt(const char* pszName, unsigned& nValue)
{
    if (IsReading())
        return ForEachChild(pszName, [&](const CString& v) { nValue = static_cast<unsigned>(KVReadUInt(v)); });
    CString text;
    text.Format("%u", nValue);
    Append(pszName, text);
}

void CKVFieldExchange::Colour(const char* pszName, COLORREF& crValue)
{
    unsigned n = static_cast<unsigned>(crValue);
    UInt(pszName, n);
    crValue = static_cast<COLORREF>(n);
}

void CKVFieldExchange::Text(const char* pszName, CString& strValue)
{
    if (IsReading())
        return ForEachChild(pszName, [&](const CString& v) { strValue = v; });
    Append(pszName, KVEscapeXmlText(strValue));
}

void CKVFieldExchange::Content(const char* pszName, CString& strValue)
{
    if (IsReading())
        return ForEachChild(pszName, [&](const CString& v) { strValue = KVDecodeMarkContent(v); });
    Append(pszName, KVEncodeMarkContent(strValue));
}
