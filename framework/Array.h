// Growable arrays: CArray, CTypedPtrArray, CStringArray and the small numeric arrays.
#pragma once

#include "framework/List.h"
#include <vector>

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
public:
    CArray() = default;
    // Declaring the copy members suppresses the implicit moves, so std::move on an array copies
    // its elements and leaves the source intact.
    CArray(const CArray&) = default;
    CArray& operator=(const CArray&) = default;
    virtual ~CArray() = default;

    INT_PTR GetSize() const noexcept { return (INT_PTR)m_v.size(); }
    INT_PTR GetCount() const noexcept { return (INT_PTR)m_v.size(); }
    // The size is cast to signed before the subtraction, so an empty array gives -1 and a loop up
    // to this bound runs zero times.
    INT_PTR GetUpperBound() const noexcept { return (INT_PTR)m_v.size() - 1; }
    BOOL IsEmpty() const noexcept { return m_v.empty(); }
    // Growing fills new elements with TYPE(); nGrowBy is accepted for compatibility.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
    {
        (void)nGrowBy;
        // The check comes before the cast to size_t, which would turn -1 into a huge size.
        if (nNewSize < 0) throw std::out_of_range("CArray::SetSize: negative size");
        m_v.resize((size_t)nNewSize);
    }
    // Keeps the allocated capacity for reuse; FreeExtra asks the vector to give it back.
    void RemoveAll() noexcept { m_v.clear(); }
    void FreeExtra() { m_v.shrink_to_fit(); }

    // Index errors throw std::out_of_range.
    const TYPE& GetAt(INT_PTR i) const { return m_v.at(Index(i)); }
    TYPE& GetAt(INT_PTR i) { return m_v.at(Index(i)); }
    void SetAt(INT_PTR i, ARG_TYPE value) { m_v.at(Index(i)) = value; }
    TYPE& ElementAt(INT_PTR i) { return m_v.at(Index(i)); }
    const TYPE& ElementAt(INT_PTR i) const { return m_v.at(Index(i)); }
    TYPE& operator[](INT_PTR i) { return ElementAt(i); }
    const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
    // Null for an empty array; otherwise valid only until a call that reallocates, such as Add or
    // SetSize.
    TYPE* GetData() noexcept { return m_v.empty() ? nullptr : m_v.data(); }
    const TYPE* GetData() const noexcept { return m_v.empty() ? nullptr : m_v.data(); }

    // Sets element i, growing the array when i is past the end.
    void SetAtGrow(INT_PTR i, ARG_TYPE value)
    {
        if (i < 0) throw std::out_of_range("CArray::SetAtGrow: negative index");
        // With 2 elements, SetAtGrow(5, x) resizes to 6: elements 2 to 4 are TYPE() and element 5
        // takes x.
        if ((size_t)i >= m_v.size()) m_v.resize((size_t)i + 1);
        m_v[(size_t)i] = value;
    }
    INT_PTR Add(ARG_TYPE value) { m_v.push_back(value); return (INT_PTR)m_v.size() - 1; }
    // Returns the index of the first appended element, which is the old size.
    INT_PTR Append(const CArray& src) { INT_PTR old = GetSize(); m_v.insert(m_v.end(), src.m_v.begin(), src.m_v.end()); return old; }
    void Copy(const CArray& src) { m_v = src.m_v; }
    // Inserting at or past the end grows the array first.
    void InsertAt(INT_PTR i, ARG_TYPE value, INT_PTR nCount = 1)
    {
        if (i < 0 || nCount < 0) throw std::out_of_range("CArray::InsertAt: negative index or count");
        // With 2 elements and i 5, elements 2 to 4 are filled with TYPE() first, so that begin() +
        // i is a valid position; this happens even when nCount is 0.
        if ((size_t)i > m_v.size()) m_v.resize((size_t)i);
        m_v.insert(m_v.begin() + i, (size_t)nCount, TYPE(value));
    }
    void InsertAt(INT_PTR i, const CArray& src)
    {
        if (i < 0) throw std::out_of_range("CArray::InsertAt: negative index");
        if ((size_t)i > m_v.size()) m_v.resize((size_t)i);
        m_v.insert(m_v.begin() + i, src.m_v.begin(), src.m_v.end());
    }
    void RemoveAt(INT_PTR i, INT_PTR nCount = 1)
    {
        // The range may touch the end: with 5 elements, RemoveAt(3, 2) passes and RemoveAt(3, 3)
        // throws, since 6 > 5.
        if (i < 0 || nCount < 0 || (size_t)(i + nCount) > m_v.size())
            throw std::out_of_range("CArray::RemoveAt: range outside the array");
        m_v.erase(m_v.begin() + i, m_v.begin() + i + nCount);
    }

    // Range-for support.
    typename std::vector<TYPE>::iterator begin() noexcept { return m_v.begin(); }
    typename std::vector<TYPE>::iterator end() noexcept { return m_v.end(); }
    typename std::vector<TYPE>::const_iterator begin() const noexcept { return m_v.begin(); }
    typename std::vector<TYPE>::const_iterator end() const noexcept { return m_v.end(); }

private:
    // Shared check behind GetAt, SetAt, ElementAt and operator[]; negatives are tested before the
    // cast to unsigned.
    size_t Index(INT_PTR i) const
    {
        if (i < 0 || (size_t)i >= m_v.size()) throw std::out_of_range("CArray: index outside the array");
        return (size_t)i;
    }
    std::vector<TYPE> m_v;
};

// Declaring Add here hides the base version, so both forms are listed; each returns the new
// element's index.
class CStringArray : public CArray<CString, const CString&> {
public:
    INT_PTR Add(const char* psz) { return CArray::Add(CString(psz)); }
    INT_PTR Add(const CString& s) { return CArray::Add(s); }
};
// Stores bare pointers: removing or destroying elements does not delete what they point to.
class CPtrArray : public CArray<void*, void*> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CWordArray : public CArray<WORD, WORD> {};
class CByteArray : public CArray<BYTE, BYTE> {};

// An array of typed pointers. Both CTypedPtrArray<CPtrArray, T*> and CTypedPtrArray<T*> work.
template <class A, class B = void>
class CTypedPtrArray : public CArray<typename fwdetail::PickElement<A, B>::type,
                                     typename fwdetail::PickElement<A, B>::type> {
    static_assert(std::is_pointer<typename fwdetail::PickElement<A, B>::type>::value,
                  "CTypedPtrArray holds pointers");
};
