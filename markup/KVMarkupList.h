// The view's markup list: owns its markups in insertion order and gives each an id as it enters.
#pragma once

#include <memory>
#include <vector>

#include "markup/KVEntity.h"

class CKVMarkupList
{
    using Items = std::vector<std::unique_ptr<CKVEntity>>;

public:
    // Walks the markups from head to tail as plain pointers.
    class const_iterator
    {
    public:
        explicit const_iterator(Items::const_iterator it) : m_it(it) {}
        CKVEntity* operator*() const { return m_it->get(); }
        const_iterator& operator++()
        {
            ++m_it;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return m_it != other.m_it; }
        bool operator==(const const_iterator& other) const { return m_it == other.m_it; }

    private:
        Items::const_iterator m_it;
    };

    CKVMarkupList() = default;
    CKVMarkupList(const CKVMarkupList&) = delete;
    CKVMarkupList& operator=(const CKVMarkupList&) = delete;

    // Takes the markup at the tail and gives it the next id; returns it (null for a null markup).
    CKVEntity* AddTail(std::unique_ptr<CKVEntity> pEntity);
    // Frees every markup. The id counter goes on: ids stay unique for the life of the list.
    void RemoveAll() noexcept;

    int GetCount() const noexcept { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const noexcept { return m_items.empty(); }
    // Null for an index outside [0, count).
    CKVEntity* GetAt(int nIndex) const noexcept;
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }

    // The id the next markup will get.
    int GetNextEntityID() const noexcept { return m_nNextEntityID; }

    // The markup that the last context-menu test found; not owned, cleared with the list.
    CKVEntity* GetCurMarkup() const noexcept { return m_pCurMarkup; }
    void SetCurMarkup(CKVEntity* pEntity) noexcept { m_pCurMarkup = pEntity; }

private:
    Items m_items;
    int m_nNextEntityID = 1;
    CKVEntity* m_pCurMarkup = nullptr;
};
