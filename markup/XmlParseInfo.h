// The options of one XML load and its error report.
#pragma once

#include "framework/String.h"
#include "markup/XmlEntityTable.h"

// Error codes of a failed load.
enum XmlError : int
{
    kXmlErrorNone = 0,
    kXmlErrorUnclosedElement = 1, // "/" in a start tag not followed by ">"
    kXmlErrorUnclosedEndTag = 2,  // an end tag whose name runs to the end of the text
    kXmlErrorMismatchedEndTag = 3,
    kXmlErrorAttribute = 4,       // an attribute name that runs to the end of the text
    kXmlErrorTooDeep = 5,         // more nested elements than kXmlMaxDepth
    kXmlErrorTooLarge = 6,        // a text or a tree beyond the limits below
};

// Limits that keep a hostile text from exhausting the stack or the heap.
const int kXmlMaxDepth = 256;
const size_t kXmlMaxTextLength = 32u * 1024u * 1024u;
const int kXmlMaxNodes = 1 << 20; // nodes and attributes of one load

struct CXmlParseInfo
{
    BYTE m_bTrimValue = 0;   // values are trimmed of white space
    BYTE m_bEntityValue = 1; // entities in values are decoded
    const CXmlEntityTable* m_pEntities = &CXmlEntityTable::ProcessWide();
    BYTE m_chEscape = '\\';  // the character after it is taken as it stands
    BYTE m_bForceParse = 0;  // a mismatched end tag closes the element instead of failing the load
    DWORD m_dwReserved = 0;

    // The first failure's report; it stays once set.
    BYTE m_bErrorOccur = 0;
    const char* m_pszErrorPointer = nullptr;
    int m_nErrorCode = kXmlErrorNone;
    CString m_strError;

    // Records a failure unless one is recorded already.
    void SetError(int nCode, const char* pszAt, const CString& strText)
    {
        if (m_bErrorOccur)
            return;
        m_bErrorOccur = 1;
        m_nErrorCode = nCode;
        m_pszErrorPointer = pszAt;
        m_strError = strText;
    }

    // The options every markup-file load uses.
    static CXmlParseInfo& ProcessWide()
    {
        static CXmlParseInfo info;
        return info;
    }
};
