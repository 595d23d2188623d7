// Doubly linked lists addressed by POSITION: CList, CPtrList, CStringList, CTypedPtrList.
#pragma once

#include "framework/String.h"
#include <stdexcept>
#include <type_traits>

// Opaque iterator into a list: null means "none / past the end".
struct FwPositionTag;
// A position is a node's address cast to this type, so it survives inserts and the removal of
// other elements, and dies with its own node.
typedef FwPositionTag* POSITION;

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
    struct Node {
        Node* pNext;
        Node* pPrev;
        TYPE data;
    };

public:
    CList() = default;
    // Each node belongs to one list, so a member-wise copy would make two destructors delete the
    // same nodes.
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    ~CList() { RemoveAll(); }

    INT_PTR GetCount() const noexcept { return m_nCount; }
    INT_PTR GetSize() const noexcept { return m_nCount; }
    BOOL IsEmpty() const noexcept { return m_nCount == 0; }

    // Head/tail access on an empty list throws std::out_of_range.
    TYPE& GetHead() { return Checked(m_pHead)->data; }
    const TYPE& GetHead() const { return Checked(m_pHead)->data; }
    TYPE& GetTail() { return Checked(m_pTail)->data; }
    const TYPE& GetTail() const { return Checked(m_pTail)->data; }

    // On an empty list m_pHead is null, which InsertBefore reads as "at the head", so the first
    // element needs no special case.
    POSITION AddHead(ARG_TYPE value) { return InsertBefore(ToPos(m_pHead), value); }
    POSITION AddTail(ARG_TYPE value) { return InsertAfter(ToPos(m_pTail), value); }
    void AddTail(const CList& other) { for (Node* p = other.m_pHead; p; p = p->pNext) AddTail(p->data); }
    // Walks other backwards because each AddHead puts its value in front: adding [1, 2] to [3]
    // inserts 2, then 1, giving [1, 2, 3].
    void AddHead(const CList& other) { for (Node* p = other.m_pTail; p; p = p->pPrev) AddHead(p->data); }

    // The value is copied out first because Unlink deletes the node.
    TYPE RemoveHead() { Node* p = Checked(m_pHead); TYPE v = p->data; Unlink(p); return v; }
    TYPE RemoveTail() { Node* p = Checked(m_pTail); TYPE v = p->data; Unlink(p); return v; }
    void RemoveAll() noexcept
    {
        Node* p = m_pHead;
        // The next pointer is read before the delete frees the node holding it.
        while (p) { Node* n = p->pNext; delete p; p = n; }
        m_pHead = m_pTail = nullptr;
        m_nCount = 0;
    }

    POSITION GetHeadPosition() const noexcept { return ToPos(m_pHead); }
    POSITION GetTailPosition() const noexcept { return ToPos(m_pTail); }
    // Returns the element at pos and moves pos to the next (previous) one, null at the end.
    TYPE& GetNext(POSITION& pos) { Node* p = Checked(FromPos(pos)); pos = ToPos(p->pNext); return p->data; }
    const TYPE& GetNext(POSITION& pos) const { Node* p = Checked(FromPos(pos)); pos = ToPos(p->pNext); return p->data; }
    TYPE& GetPrev(POSITION& pos) { Node* p = Checked(FromPos(pos)); pos = ToPos(p->pPrev); return p->data; }
    const TYPE& GetPrev(POSITION& pos) const { Node* p = Checked(FromPos(pos)); pos = ToPos(p->pPrev); return p->data; }
    TYPE& GetAt(POSITION pos) { return Checked(FromPos(pos))->data; }
    const TYPE& GetAt(POSITION pos) const { return Checked(FromPos(pos))->data; }
    void SetAt(POSITION pos, ARG_TYPE value) { Checked(FromPos(pos))->data = value; }
    void RemoveAt(POSITION pos) { Unlink(Checked(FromPos(pos))); }

    // A null position inserts at the head (InsertBefore) or the tail (InsertAfter).
    POSITION InsertBefore(POSITION pos, ARG_TYPE value)
    {
        Node* next = pos ? FromPos(pos) : m_pHead;
        // TYPE(value) is copied before Link runs, so a throwing copy leaves the list unchanged.
        return ToPos(Link(new Node{next, next ? next->pPrev : nullptr, TYPE(value)}));
    }
    POSITION InsertAfter(POSITION pos, ARG_TYPE value)
    {
        Node* prev = pos ? FromPos(pos) : m_pTail;
        return ToPos(Link(new Node{prev ? prev->pNext : nullptr, prev, TYPE(value)}));
    }

    // Linear search from after startAfter (or the head); null when absent.
    POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const
    {
        // Passing the last result back in continues the search: in [5, 7, 5], Find(5) returns the
        // first node, the next call the third, and the one after that null.
        Node* p = startAfter ? FromPos(startAfter)->pNext : m_pHead;
        for (; p; p = p->pNext)
            if (p->data == value) return ToPos(p);
        return nullptr;
    }
    // Walks nIndex links from the head, so the cost grows with the index; index 2 takes two steps.
    // An index out of range gives null instead of throwing.
    POSITION FindIndex(INT_PTR nIndex) const noexcept
    {
        if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
        Node* p = m_pHead;
        while (nIndex-- > 0) p = p->pNext;
        return ToPos(p);
    }

private:
    static POSITION ToPos(Node* p) noexcept { return reinterpret_cast<POSITION>(p); }
    static Node* FromPos(POSITION pos) noexcept { return reinterpret_cast<Node*>(pos); }
    static Node* Checked(Node* p)
    {
        if (!p) throw std::out_of_range("CList: no element at this position");
        return p;
    }
    // Takes ownership of n, whose pNext / pPrev already name its neighbours.
    Node* Link(Node* n) noexcept
    {
        // A missing neighbour means n is at that end, so m_pHead or m_pTail moves instead; in an
        // empty list both do.
        if (n->pPrev) n->pPrev->pNext = n; else m_pHead = n;
        if (n->pNext) n->pNext->pPrev = n; else m_pTail = n;
        ++m_nCount;
        return n;
    }
    void Unlink(Node* p) noexcept
    {
        // The neighbours are joined around p before it is deleted; removing the only node sets
        // both ends to null.
        if (p->pPrev) p->pPrev->pNext = p->pNext; else m_pHead = p->pNext;
        if (p->pNext) p->pNext->pPrev = p->pPrev; else m_pTail = p->pPrev;
        --m_nCount;
        delete p;
    }

    // m_pHead and m_pTail are both null exactly when m_nCount is 0.
    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    INT_PTR m_nCount = 0;
};

// Removing elements frees the nodes, not what the pointers point to.
class CPtrList : public CList<void*, void*> {};
class CStringList : public CList<CString, const CString&> {};

namespace fwdetail {
// Chooses B, or A when B is left as void, so <CPtrList, T*> and <T*> both give T*.
template <class A, class B> struct PickElement { using type = B; };
template <class A> struct PickElement<A, void> { using type = A; };
}

// A list of typed pointers. Both CTypedPtrList<CPtrList, T*> and CTypedPtrList<T*> work.
template <class A, class B = void>
class CTypedPtrList : public CList<typename fwdetail::PickElement<A, B>::type,
                                   typename fwdetail::PickElement<A, B>::type> {
    static_assert(std::is_pointer<typename fwdetail::PickElement<A, B>::type>::value,
                  "CTypedPtrList holds pointers");
};
