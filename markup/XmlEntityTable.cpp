/*
 * Turns entity texts into characters in one pass over a fixed table. Decoded output is not scanned
 * again, so "&amp;lt;" becomes "&lt;" and stays that way.
 */
#include "markup/XmlEntityTable.h"

#include <cstring>

CXmlEntityTable::CXmlEntityTable()
    : m_entries{{'&', "&amp;", 5}, {'"', "&quot;", 6}, {'\'', "&apos;", 6}, {'<', "&lt;", 4}, {'>', "&gt;", 4}}
{
}

CString CXmlEntityTable::Decode(const char* pszBegin, const char* pszEnd) const
{
    CString out;
    if (!pszBegin || pszEnd <= pszBegin)
        return out;
    std::string s;
    s.reserve(static_cast<size_t>(pszEnd - pszBegin));
    const char* p = pszBegin;
    while (p < pszEnd)
    {
        bool matched = false;
        if (*p == '&')
        {
            for (const Entry& e : m_entries)
            {
                // The length test comes first, so the comparison never reads past pszEnd, which
                // may lie in the middle of a longer text.
                if (pszEnd - p >= e.nLength && std::memcmp(p, e.szEntity, static_cast<size_t>(e.nLength)) == 0)
                {
                    s += e.ch;
                    p += e.nLength;
                    matched = true;
                    break;
                }
            }
        }
        if (!matched)
            s += *p++;
    }
    return CString(s);
}

const CXmlEntityTable& CXmlEntityTable::ProcessWide()
{
    static const CXmlEntityTable table;
    return table;
}
