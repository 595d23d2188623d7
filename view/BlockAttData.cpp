/*
 * Keeps attribute tags and values in two parallel lists, where the same index in both makes one
 * pair. AddAttribute grows both together with the counter; copying and Clear treat lists, counter
 * and block name as one unit.
 */
#include "view/BlockAttData.h"

#include <stdexcept>

IMPLEMENT_DYNCREATE(CBlockAttData, CObject)

CBlockAttData::CBlockAttData() : m_nCount(0)
{
}

// The base is constructed afresh because a CObject cannot be copied.
CBlockAttData::CBlockAttData(const CBlockAttData& other)
    : CObject(), m_arrTags(other.m_arrTags), m_arrValues(other.m_arrValues), m_nCount(other.m_nCount),
      m_strBlockName(other.m_strBlockName)
{
}

CBlockAttData& CBlockAttData::operator=(const CBlockAttData& other)
{
    // Without this test, self-assignment would empty the lists before copying from them.
    if (this == &other)
        return *this;
    m_arrTags.RemoveAll();
    m_arrValues.RemoveAll();
    m_arrTags.Copy(other.m_arrTags);
    m_arrValues.Copy(other.m_arrValues);
    m_nCount = other.m_nCount;
    m_strBlockName = other.m_strBlockName;
    return *this;
}

void CBlockAttData::AddAttribute(const CString& strTag, const CString& strValue)
{
    m_arrTags.Add(strTag);
    m_arrValues.Add(strValue);
    ++m_nCount;
}

BOOL CBlockAttData::GetAttribute(int nIndex, CString& strTag, CString& strValue) const
{
    INT_PTR nSize = m_arrTags.GetSize();
    // Checked before the sign, so lists of unequal length give FALSE even for -1. With two
    // matching pairs, index 2 gives FALSE and -1 throws.
    if (nSize != m_arrValues.GetSize() || nIndex >= nSize)
        return FALSE;
    if (nIndex < 0)
        throw std::invalid_argument("block attribute index is negative");
    strTag = m_arrTags.GetAt(nIndex);
    strValue = m_arrValues.GetAt(nIndex);
    return TRUE;
}

int CBlockAttData::GetCount() const
{
    return m_nCount;
}

void CBlockAttData::SetBlockName(const CString& strName)
{
    m_strBlockName = strName;
}

CString CBlockAttData::GetBlockName() const
{
    return m_strBlockName;
}

void CBlockAttData::Clear()
{
    m_arrTags.RemoveAll();
    m_arrValues.RemoveAll();
    m_nCount = 0;
    m_strBlockName.Empty();
}
