/*
 * Parses XML-like text by recursive descent into a tree in which each node owns its children and
 * attributes. Load checks the size, sets up the shared node count and starts LoadNode, which reads
 * a start tag, its attributes and its content, and calls itself for each child. The position in
 * the text travels through the return values: a pointer says where the caller goes on, and null
 * stops every level above. Raw text passes through ScanText to find its end and ValueOf to become
 * a value. Failures are reported through the parse options, which keep the first one.
 */
#include "markup/XmlNode.h"

#include <cctype>
#include <cstring>
#include <new>

const char CXmlNode::kCommentName[] = "#COMMENT";
const char CXmlNode::kCDataName[] = "#CDATA";

// One context is passed by reference through the whole recursion, so the limit applies to the
// total of nodes and attributes and not to each level.
struct CXmlNode::LoadContext
{
    CXmlParseInfo& pi;
    int nNodes;
};

namespace {

bool IsSpace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

const char* SkipSpace(const char* p) noexcept
{
    while (IsSpace(*p))
        ++p;
    return p;
}

bool IsBlank(const CString& s) noexcept
{
    for (const char c : s.str())
        if (!IsSpace(c))
            return false;
    return true;
}

char Lower(char c) noexcept
{
    // The cast is needed because tolower is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool StartsNoCase(const char* p, const char* pszPrefix) noexcept
{
    for (; *pszPrefix; ++p, ++pszPrefix)
        if (!*p || Lower(*p) != Lower(*pszPrefix))
            return false;
    return true;
}

// Finds an end marker without case; escape characters between its characters are passed over. On success
// pszStart is where the marker begins and the result is just behind it; null when the text ends first.
const char* FindMarker(const char* p, const char* pszMarker, char chEscape, const char*& pszStart) noexcept
{
    for (; *p; ++p)
    {
        if (Lower(*p) != Lower(pszMarker[0]))
            continue;
        const char* q = p + 1;
        const char* m = pszMarker + 1;
        for (; *m; ++m, ++q)
        {
            // With a backslash as escape, "-\->" therefore ends a comment just as "-->" does. An
            // escape before the first marker character has no effect.
            while (chEscape && *q == chEscape)
                ++q;
            if (!*q || Lower(*q) != Lower(*m))
                break;
        }
        if (!*m)
        {
            pszStart = p;
            return q;
        }
    }
    return nullptr;
}

// The leading constructs that may stand where an element is expected.
struct Construct
{
    const char* pszOpen;
    const char* pszClose;
    int nType;
    const char* pszName; // null: skipped
};

const Construct kConstructs[] = {
    {"<?", "?>", kXmlProcessingInstruction, nullptr},
    {"<!--", "-->", kXmlComment, CXmlNode::kCommentName},
    {"<![CDATA[", "]]>", kXmlCData, CXmlNode::kCDataName},
};

} // namespace

// Destroying the child pointers recurses once per tree level, which kXmlMaxDepth bounds for loaded
// trees.
CXmlNode::~CXmlNode() = default;

void CXmlNode::FreeContent() noexcept
{
    m_children.clear();
    m_attributes.clear();
}

CXmlNode* CXmlNode::GetChildAt(int nIndex) const noexcept
{
    return nIndex >= 0 && nIndex < GetChildCount() ? m_children[static_cast<size_t>(nIndex)].get() : nullptr;
}

CXmlAttribute* CXmlNode::GetAttrAt(int nIndex) const noexcept
{
    return nIndex >= 0 && nIndex < GetAttrCount() ? m_attributes[static_cast<size_t>(nIndex)].get() : nullptr;
}

CXmlAttribute* CXmlNode::GetAttr(const char* pszName) const noexcept
{
    if (!pszName)
        return nullptr;
    for (const auto& a : m_attributes)
        if (a->m_strName.str() == pszName)
            return a.get();
    return nullptr;
}

const char* CXmlNode::ScanText(const char* p, const CXmlParseInfo& pi) noexcept
{
    const char esc = static_cast<char>(pi.m_chEscape);
    // An escape and the character after it are passed in one step, so "\<" does not end the run.
    // The test of p[1] keeps an escape at the very end from carrying p past the terminator.
    while (*p && *p != '<')
        p += (esc && *p == esc && p[1]) ? 2 : 1;
    return p;
}

CString CXmlNode::ValueOf(const char* pszBegin, const char* pszEnd, const CXmlParseInfo& pi)
{
    const char esc = static_cast<char>(pi.m_chEscape);
    std::string s;
    s.reserve(static_cast<size_t>(pszEnd - pszBegin));
    for (const char* p = pszBegin; p < pszEnd; ++p)
    {
        if (esc && *p == esc)
        {
            // The escape itself is dropped and its follower copied unexamined, so "a\<b" gives
            // "a<b" and two backslashes give one. An escape with nothing after it vanishes.
            if (p + 1 < pszEnd)
                s += *++p;
            continue;
        }
        s += *p;
    }
    CString value(s);
    if (pi.m_bEntityValue && pi.m_pEntities)
        value = pi.m_pEntities->Decode(value);
    if (pi.m_bTrimValue)
        value.Trim();
    return value;
}

const char* CXmlNode::Load(const char* pszText, CXmlParseInfo* pi)
{
    // An earlier report in the options is not cleared here, so a reused object keeps its first
    // failure. The recorded error position points into the caller's text and is usable only as
    // long as that text lives.
    CXmlParseInfo& info = pi ? *pi : CXmlParseInfo::ProcessWide();
    FreeContent();
    if (!pszText)
        return nullptr;
    // Never trust the text's size: a longer text is refused before anything is allocated for it.
    if (strnlen(pszText, kXmlMaxTextLength + 1) > kXmlMaxTextLength)
    {
        info.SetError(kXmlErrorTooLarge, pszText, "The text is too large.");
        return nullptr;
    }
    LoadContext ctx{info, 1};
    try
    {
        return LoadNode(pszText, ctx, 0);
    }
    catch (const std::bad_alloc&)
    {
        FreeContent();
        info.SetError(kXmlErrorTooLarge, pszText, "The text is too large.");
        return nullptr;
    }
}

// Returns the position behind what was read, or null to stop the load. Null can come without a
// report, for instance when the text ends inside a start tag. After a failure the node may still
// hold the attributes and children read so far.
const char* CXmlNode::LoadNode(const char* p, LoadContext& ctx, int nDepth)
{
    CXmlParseInfo& pi = ctx.pi;
    const char esc = static_cast<char>(pi.m_chEscape);
    FreeContent();
    if (nDepth > kXmlMaxDepth)
    {
        CString text;
        text.Format("Elements are nested deeper than %d levels.", kXmlMaxDepth);
        pi.SetError(kXmlErrorTooDeep, p, text);
        return nullptr;
    }

    // The start of the element, behind any processing instructions, comments and character-data sections.
    for (;;)
    {
        p = std::strchr(p, '<');
        if (!p)
            return nullptr;
        // The name stays empty here, which tells the caller to discard this node. In
        // "<a><?x?></a>" the child skips the instruction, meets "</a>" and returns it, and the
        // parent then closes on it.
        if (p[1] == '/')
            return p; // the end tag of the enclosing element
        const Construct* pConstruct = nullptr;
        for (const Construct& c : kConstructs)
            if (StartsNoCase(p, c.pszOpen))
                pConstruct = &c;
        if (!pConstruct)
            break;
        const char* pszBody = p + std::strlen(pConstruct->pszOpen);
        const char* pszBodyEnd = nullptr;
        const char* pszAfter = FindMarker(pszBody, pConstruct->pszClose, esc, pszBodyEnd);
        if (!pszAfter)
            return nullptr; // the construct takes the rest of the text, and no element follows
        // The comment or character data is added to the parent as a finished node, while this node
        // stays nameless and is dropped by the caller. A root has no parent, so it skips such
        // sections and goes on to its element.
        if (pConstruct->pszName && m_pParent)
        {
            if (++ctx.nNodes > kXmlMaxNodes)
            {
                pi.SetError(kXmlErrorTooLarge, p, "The text holds too many nodes.");
                return nullptr;
            }
            auto node = std::make_unique<CXmlNode>();
            node->m_strName = pConstruct->pszName;
            node->m_strValue = CString(pszBody, static_cast<int>(pszBodyEnd - pszBody));
            node->m_nType = pConstruct->nType;
            node->m_pParent = m_pParent;
            m_pParent->m_children.push_back(std::move(node));
            return pszAfter;
        }
        p = pszAfter;
    }

    // The name.
    const char* q = p + 1;
    while (*q && !std::strchr(" />\t\r\n", *q))
        ++q;
    if (!*q)
        return nullptr;
    m_strName = CString(p + 1, static_cast<int>(q - p - 1));
    p = q;

    // The attributes.
    for (;;)
    {
        p = SkipSpace(p);
        if (!*p)
            return nullptr;
        if (*p == '>' || *p == '/')
            break;
        const char* pszName = p;
        while (*p && !IsSpace(*p) && *p != '=' && *p != '>' && *p != '/')
            ++p;
        if (!*p)
        {
            CString text;
            text.Format("<%s> attribute has error ", static_cast<const char*>(m_strName));
            pi.SetError(kXmlErrorAttribute, pszName, text);
            return nullptr;
        }
        auto attr = std::make_unique<CXmlAttribute>();
        attr->m_strName = CString(pszName, static_cast<int>(p - pszName));
        attr->m_pParent = this;
        // The look-ahead passes blanks to find a "=". Without one the attribute keeps an empty
        // value and reading resumes at r, so x y="1" gives an empty x and a y of 1.
        const char* r = SkipSpace(p);
        if (*r == '=')
        {
            r = SkipSpace(r + 1);
            if (*r == '"' || *r == '\'')
            {
                const char quote = *r;
                const char* s = r + 1;
                const char* e = s;
                while (*e && *e != quote)
                    e += (esc && *e == esc && e[1]) ? 2 : 1;
                if (!*e)
                    return nullptr;
                attr->m_strValue = ValueOf(s, e, pi);
                p = e + 1;
            }
            else
            {
                // An unquoted value ends only at white space or ">", so a slash belongs to it:
                // b=x/y gives "x/y".
                const char* e = r;
                while (*e && !IsSpace(*e) && *e != '>')
                    ++e;
                if (!*e)
                    return nullptr;
                attr->m_strValue = ValueOf(r, e, pi);
                p = e;
            }
        }
        else
            p = r;
        if (++ctx.nNodes > kXmlMaxNodes)
        {
            pi.SetError(kXmlErrorTooLarge, pszName, "The text holds too many nodes.");
            return nullptr;
        }
        m_attributes.push_back(std::move(attr));
    }

    if (*p == '/')
    {
        if (p[1] == '>')
            return p + 2;
        pi.SetError(kXmlErrorUnclosedElement, p, "Element must be closed.");
        return nullptr;
    }

    // The text behind the start tag.
    ++p;
    // A value of white space alone still counts as blank, so later text can replace it. For "<a>
    // <b/>hi</a>" the value is first a single space and becomes "hi" after the child.
    if (IsBlank(m_strValue))
    {
        const char* e = ScanText(p, pi);
        m_strValue = ValueOf(p, e, pi);
        p = e;
    }

    // The content: children, comments and texts up to this element's end tag.
    while (*p)
    {
        if (*p != '<')
        {
            // Text between children replaces a blank value; other text is passed over.
            const char* e = ScanText(p, pi);
            if (IsBlank(m_strValue))
                m_strValue = ValueOf(p, e, pi);
            p = e;
            continue;
        }
        if (p[1] == '/')
        {
            const char* s = SkipSpace(p + 2);
            const char* e = s;
            while (*e && !IsSpace(*e) && *e != '>')
                ++e;
            if (!*e)
            {
                CString text;
                text.Format("it must be closed with </%s>", static_cast<const char*>(m_strName));
                pi.SetError(kXmlErrorUnclosedEndTag, p, text);
                return nullptr;
            }
            const CString strEnd(s, static_cast<int>(e - s));
            // With m_bForceParse any end tag closes the innermost open element. In "<a><b></a>"
            // the end tag closes b, and a then ends with the text.
            if (strEnd.str() != m_strName.str() && !pi.m_bForceParse)
            {
                CString text;
                text.Format("'<%s> ... </%s>' is not wel-formed.", static_cast<const char*>(m_strName),
                            static_cast<const char*>(strEnd));
                pi.SetError(kXmlErrorMismatchedEndTag, p, text);
                return nullptr;
            }
            e = SkipSpace(e);
            return *e == '>' ? e + 1 : e;
        }
        if (++ctx.nNodes > kXmlMaxNodes)
        {
            pi.SetError(kXmlErrorTooLarge, p, "The text holds too many nodes.");
            return nullptr;
        }
        auto child = std::make_unique<CXmlNode>();
        child->m_pParent = this;
        child->m_nType = m_nType;
        const char* r = child->LoadNode(p, ctx, nDepth + 1);
        // A named child is attached before the result is checked, so a failed load keeps the part
        // read. A nameless one met an end tag, added a comment or data node itself, or failed
        // before its name.
        if (!child->m_strName.IsEmpty())
            m_children.push_back(std::move(child));
        if (!r)
            return nullptr;
        p = r;
    }
    // A missing end tag at the end of the text is tolerated.
    return p;
}
