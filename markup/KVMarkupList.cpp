/*
 * Keeps markups in insertion order under ids from a counter that clearing does not reset, and
 * drops the borrowed current-markup pointer when the list is emptied.
 */
#include "markup/KVMarkupList.h"

CKVEntity* CKVMarkupList::AddTail(std::unique_ptr<CKVEntity> pEntity)
{
    if (!pEntity)
        return nullptr;
    pEntity->SetEntityID(m_nNextEntityID++);
    m_items.push_back(std::move(pEntity));
    return m_items.back().get();
}

void CKVMarkupList::RemoveAll() noexcept
{
    m_pCurMarkup = nullptr;
    m_items.clear();
}

CKVEntity* CKVMarkupList::GetAt(int nIndex) const noexcept
{
    return nIndex >= 0 && nIndex < GetCount() ? m_items[static_cast<size_t>(nIndex)].get() : nullptr;
}
