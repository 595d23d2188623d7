// A small, forgiving reader of XML-like text: nodes with their attributes, children and text.
#pragma once

#include <memory>
#include <vector>

#include "framework/String.h"
#include "markup/XmlParseInfo.h"

class CXmlNode;

class CXmlAttribute
{
public:
    CString m_strName;
    CString m_strValue;
    CXmlNode* m_pParent = nullptr;
};

// Kinds of node.
enum XmlNodeType : int
{
    kXmlElement = 0,
    kXmlProcessingInstruction = 1,
    kXmlComment = 2,
    kXmlCData = 3,
    kXmlDocument = 4,
};

class CXmlNode
{
public:
    CXmlNode() = default;
    ~CXmlNode();
    CXmlNode(const CXmlNode&) = delete;
    CXmlNode& operator=(const CXmlNode&) = delete;

    // Reads one element (with its comments and children) from the text. Returns the position just behind what was
    // consumed, or null when the text cannot be read (pi then holds the first failure's report). Children and
    // attributes the node had are freed first. A null pi takes the process-wide options.
    const char* Load(const char* pszText, CXmlParseInfo* pi = nullptr);

    const CString& GetName() const noexcept { return m_strName; }
    const CString& GetValue() const noexcept { return m_strValue; }
    CXmlNode* GetParent() const noexcept { return m_pParent; }
    int GetType() const noexcept { return m_nType; }
    CXmlNode* GetDocument() const noexcept { return m_pDoc; }

    int GetChildCount() const noexcept { return static_cast<int>(m_children.size()); }
    // Null for an index outside [0, count).
    CXmlNode* GetChildAt(int nIndex) const noexcept;

    int GetAttrCount() const noexcept { return static_cast<int>(m_attributes.size()); }
    CXmlAttribute* GetAttrAt(int nIndex) const noexcept;
    // The first attribute of exactly this name, or null.
    CXmlAttribute* GetAttr(const char* pszName) const noexcept;

    // Names used for comment and character-data nodes.
    static const char kCommentName[];
    static const char kCDataName[];

private:
    struct LoadContext;

    const char* LoadNode(const char* p, LoadContext& ctx, int nDepth);
    void FreeContent() noexcept;
    // A copied-out value: unescaped, then entity-decoded and trimmed as the options say.
    static CString ValueOf(const char* pszBegin, const char* pszEnd, const CXmlParseInfo& pi);
    // The end of a text run: the next "<" that no escape character protects, or the end of the text.
    static const char* ScanText(const char* p, const CXmlParseInfo& pi) noexcept;

    CString m_strName;
    CString m_strValue;
    CXmlNode* m_pParent = nullptr;
    std::vector<std::unique_ptr<CXmlNode>> m_children;
    std::vector<std::unique_ptr<CXmlAttribute>> m_attributes;
    int m_nType = kXmlElement;
    CXmlNode* m_pDoc = nullptr;
};
