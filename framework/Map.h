// Associative containers addressed by key, iterated by POSITION: CMap and its usual instances.
#pragma once

#include "framework/List.h"
#include <map>

// Iteration order is the key order (not a hash order).
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap {
public:
    CMap() = default;
    CMap(const CMap&) = default;
    CMap& operator=(const CMap&) = default;
    virtual ~CMap() = default;

    INT_PTR GetCount() const noexcept { return (INT_PTR)m_map.size(); }
    INT_PTR GetSize() const noexcept { return (INT_PTR)m_map.size(); }
    BOOL IsEmpty() const noexcept { return m_map.empty(); }

    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        auto it = m_map.find(KEY(key));
        if (it == m_map.end()) return FALSE;
        rValue = it->second;
        return TRUE;
    }
    // Inserts a default value when the key is new.
    VALUE& operator[](ARG_KEY key) { return m_map[KEY(key)]; }
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { m_map[KEY(key)] = newValue; }
    BOOL RemoveKey(ARG_KEY key) { return m_map.erase(KEY(key)) ? TRUE : FALSE; }
    void RemoveAll() noexcept { m_map.clear(); }

    POSITION GetStartPosition() const noexcept { return m_map.empty() ? nullptr : ToPos(*m_map.begin()); }
    // Returns the entry at pos and moves pos to the next one (null at the end). Removing
    // the entry at pos invalidates pos.
    void GetNextAssoc(POSITION& pos, KEY& rKey, VALUE& rValue) const
    {
        if (!pos) throw std::out_of_range("CMap::GetNextAssoc: no entry at this position");
        const auto& entry = *reinterpret_cast<const typename Map::value_type*>(pos);
        rKey = entry.first;
        rValue = entry.second;
        auto next = m_map.upper_bound(entry.first);
        pos = next == m_map.end() ? nullptr : ToPos(*next);
    }

private:
    using Map = std::map<KEY, VALUE>;
    static POSITION ToPos(const typename Map::value_type& entry) noexcept
    {
        return reinterpret_cast<POSITION>(const_cast<typename Map::value_type*>(&entry));
    }
    Map m_map;
};

class CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR> {};
class CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {};
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {};
