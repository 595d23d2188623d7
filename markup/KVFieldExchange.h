// One pass over the fields of a markup-file element: either writing them, in order, into the text of the file, or
// reading them from the element's children. A class lists its fields once and both directions follow that list.
#pragma once

#include <windows.h>

#include "framework/String.h"
#include "view/KVGePoint.h"

class CXmlNode;

class CKVFieldExchange
{
public:
    // Writing: every field is appended to strText as "<name>text</name>".
    explicit CKVFieldExchange(CString& strText) : m_pText(&strText) {}
    // Reading: every field takes the text of the element's children of its name (compared without case; the last
    // one wins); a field without such a child keeps its value.
    explicit CKVFieldExchange(const CXmlNode& element) : m_pElement(&element) {}

    bool IsReading() const noexcept { return m_pElement != nullptr; }

    // Literal text between the fields (separators, start and end tags); nothing when reading.
    void Raw(const char* pszText);
    // "%.6f,%.6f,%.6f"; read only from a text with two commas.
    void Point(const char* pszName, CKVGePoint& pt);
    // "%.<nDecimals>f" with a full stop; a text that is not a number reads as 0.
    void Real(const char* pszName, double& dValue, int nDecimals);
    void Int(const char* pszName, int& nValue);
    void UInt(const char* pszName, unsigned& nValue);
    // The colour word as an unsigned decimal.
    void Colour(const char* pszName, COLORREF& crValue);
    // Any text: written so that the reader gives it back unchanged.
    void Text(const char* pszName, CString& strValue);
    // A marker's content: its line breaks as "$&a&$" (CRLF) and "$&a%$" (LF).
    void Content(const char* pszName, CString& strValue);

private:
    // Calls read for the text of each child named pszName, in order.
    template <class Read>
    void ForEachChild(const char* pszName, Read read) const;
    void Append(const char* pszName, const CString& strText);

    CString* m_pText = nullptr;
    const CXmlNode* m_pElement = nullptr;
};

// The text as the reader needs it to give it back: each backslash doubled, "&" as "&amp;", "<" as "&lt;". A text
// without these characters is written as it stands.
CString KVEscapeXmlText(const CString& strText);
// A marker's content for its file: escaped, then each CRLF as "$&a&$" and each remaining LF as "$&a%$".
CString KVEncodeMarkContent(const CString& strContent);
// The read content: "$&a&$" back to CRLF, then "$&a%$" to LF.
CString KVDecodeMarkContent(const CString& strValue);
