// CBlockAttData: one block reference found by the block-attribute pick, with the name of its block and its
// attributes as tag and value pairs.
#pragma once
#include "framework/Framework.h"

class CBlockAttData : public CObject
{
    DECLARE_DYNCREATE(CBlockAttData)

public:
    CBlockAttData();
    CBlockAttData(const CBlockAttData& other);
    CBlockAttData& operator=(const CBlockAttData& other);
    ~CBlockAttData() override = default;

    // Appends a pair and counts it.
    void AddAttribute(const CString& strTag, const CString& strValue);
    // FALSE when the tag and value lists differ in length or the index is not below their length; a negative
    // index throws std::invalid_argument.
    BOOL GetAttribute(int nIndex, CString& strTag, CString& strValue) const;
    int GetCount() const;
    void SetBlockName(const CString& strName);
    CString GetBlockName() const;
    void Clear();

    CStringArray m_arrTags;
    CStringArray m_arrValues;
    // Pairs added since the last clear, kept apart from the lists' lengths.
    int m_nCount;
    // Empty when the reference's block definition does not open.
    CString m_strBlockName;
};

using CBlockAttDataArray = CArray<CBlockAttData, const CBlockAttData&>;
