// The entity table of the markup-file reader: the five characters that values may carry as entities.
#pragma once

#include "framework/String.h"

class CXmlEntityTable
{
public:
    struct Entry
    {
        char ch;
        char szEntity[11]; // up to 10 characters
        int nLength;
    };

    // The five standard entries: & " ' < >.
    CXmlEntityTable();

    int GetCount() const noexcept { return kCount; }
    const Entry& GetAt(int nIndex) const noexcept { return m_entries[nIndex]; }

    // Left to right, each entity text of the table (exact case) becomes its character; an entity that is not in
    // the table is copied unchanged.
    CString Decode(const char* pszBegin, const char* pszEnd) const;
    CString Decode(const CString& strText) const { return Decode(strText, static_cast<const char*>(strText) + strText.GetLength()); }

    // The instance every load uses.
    static const CXmlEntityTable& ProcessWide();

private:
    static const int kCount = 5;
    Entry m_entries[kCount];
};
