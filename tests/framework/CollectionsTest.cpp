/*
 * Checks the list, array and map containers through their public calls. The list tests read the
 * contents both forwards and backwards after changes, so that a broken link in either direction
 * shows up. The array and map tests follow small sequences of edits and then try the bounds, where
 * a bad index or position must throw std::out_of_range.
 */
#include "framework/Array.h"
#include "framework/List.h"
#include "framework/Map.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// GetNext returns the current element and moves pos on, to null after the last one, which ends the
// loop. The elements are pointers, so the values behind them are collected.
template <class L> std::vector<int> Contents(const L& list)
{
    std::vector<int> out;
    for (POSITION pos = list.GetHeadPosition(); pos;) out.push_back(*list.GetNext(pos));
    return out;
}

// Walks from the tail, which relies on the links to the previous node that Contents never touches.
template <class L> std::vector<int> ContentsBackwards(const L& list)
{
    std::vector<int> out;
    for (POSITION pos = list.GetTailPosition(); pos;) out.push_back(*list.GetPrev(pos));
    return out;
}

}  // namespace

// Each v[i] holds the value i, so the expected contents read as plain indexes. The list stores
// only pointers into v and does not own them.
class TypedPtrListTest : public ::testing::Test {
protected:
    int v[6] = {0, 1, 2, 3, 4, 5};
    CTypedPtrList<CPtrList, int*> list;
};

TEST_F(TypedPtrListTest, HeadTailAndBothDirections)
{
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    // The four calls build {2}, {1, 2}, {1, 2, 3} and {0, 1, 2, 3}.
    list.AddTail(&v[2]);
    list.AddHead(&v[1]);
    list.AddTail(&v[3]);
    list.AddHead(&v[0]);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(Contents(list), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(ContentsBackwards(list), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(list.RemoveHead(), &v[0]);
    EXPECT_EQ(list.RemoveTail(), &v[3]);
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 2}));
    EXPECT_EQ(list.GetHead(), &v[1]);
    EXPECT_EQ(list.GetTail(), &v[2]);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    // Taking from an empty list throws and does not return null, which could be mistaken for a
    // stored pointer.
    EXPECT_THROW(list.RemoveHead(), std::out_of_range);
    EXPECT_THROW(list.GetTail(), std::out_of_range);
}

TEST_F(TypedPtrListTest, InsertBeforeAfterAndFind)
{
    // The position stays usable while nodes are added around it. The list grows as {2}, {1, 2},
    // {1, 2, 4} and {0, 1, 2, 4}, then 3 goes in before 4 and 5 after the tail.
    POSITION p2 = list.AddTail(&v[2]);
    list.InsertBefore(p2, &v[1]);
    list.InsertAfter(p2, &v[4]);
    list.InsertBefore(list.GetHeadPosition(), &v[0]);
    POSITION p4 = list.Find(&v[4]);
    ASSERT_NE(p4, nullptr);
    list.InsertBefore(p4, &v[3]);
    list.InsertAfter(list.GetTailPosition(), &v[5]);
    EXPECT_EQ(Contents(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(ContentsBackwards(list), (std::vector<int>{5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(list.Find(&v[0], list.GetHeadPosition()), nullptr);  // search starts after the position
    EXPECT_EQ(list.GetAt(list.FindIndex(3)), &v[3]);
    // With six elements the last index is 5. An index outside 0 to 5 gives a null position and
    // does not throw.
    EXPECT_EQ(list.FindIndex(6), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    // Replaces the pointer held in the node. The array v itself does not change.
    list.SetAt(list.FindIndex(0), &v[5]);
    EXPECT_EQ(list.GetHead(), &v[5]);
}

TEST_F(TypedPtrListTest, RemoveWhileIterating)
{
    for (int& x : v) list.AddTail(&x);
    // Remove the odd ones: GetNext advances before the current node is removed.
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        POSITION cur = pos;
        int* p = list.GetNext(pos);
        if (*p % 2) list.RemoveAt(cur);
    }
    EXPECT_EQ(Contents(list), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(ContentsBackwards(list), (std::vector<int>{4, 2, 0}));
    // Removing the head and the tail keeps the ends right.
    list.RemoveAt(list.GetHeadPosition());
    // Of {0, 2, 4} the head 0 is already gone, and removing the tail 4 leaves only 2, which is
    // then both head and tail.
    list.RemoveAt(list.GetTailPosition());
    EXPECT_EQ(Contents(list), (std::vector<int>{2}));
    EXPECT_EQ(list.GetHead(), list.GetTail());
    list.RemoveAt(list.GetHeadPosition());
    EXPECT_TRUE(list.IsEmpty());
    // Removing the last node must clear the tail as well as the head, or the list would keep a
    // position to a dead node.
    EXPECT_EQ(list.GetTailPosition(), nullptr);
}

TEST(StringListTest, HoldsValues)
{
    CStringList names;
    names.AddTail("b");
    names.AddHead(CString("a"));
    POSITION pos = names.Find(CString("b"));
    ASSERT_NE(pos, nullptr);
    // GetAt returns a reference, so the append changes the string inside the list, as GetTail
    // shows below.
    names.GetAt(pos) += "!";
    EXPECT_EQ(names.GetTail(), "b!");
    EXPECT_EQ(names.GetCount(), 2);
}

TEST(ArrayTest, InsertAtAndRemoveAtBounds)
{
    CDWordArray a;
    // The contents go from {1, 3} to {1, 2, 3}, then {1, 2, 3, 4}, then {0, 0, 1, 2, 3, 4}.
    a.Add(1);
    a.Add(3);
    a.InsertAt(1, 2);
    a.InsertAt(3, 4);       // at the end
    a.InsertAt(0, 0, 2);    // two copies at the front
    ASSERT_EQ(a.GetSize(), 6);
    const DWORD want[] = {0, 0, 1, 2, 3, 4};
    for (INT_PTR i = 0; i < a.GetSize(); ++i) EXPECT_EQ(a[i], want[i]) << i;
    // The size is 6 and the index 8, so slots 6 and 7 are filled with zeros and the 9 lands in
    // slot 8.
    a.InsertAt(8, 9);       // past the end grows with zeros
    EXPECT_EQ(a.GetSize(), 9);
    EXPECT_EQ(a[6], 0u);
    EXPECT_EQ(a[8], 9u);
    a.RemoveAt(6, 3);
    EXPECT_EQ(a.GetSize(), 6);
    // Leaves {1, 2, 3, 4}, the four elements that the bounds checks below count on.
    a.RemoveAt(0, 2);
    EXPECT_EQ(a.GetAt(0), 1u);
    EXPECT_THROW(a.RemoveAt(3, 2), std::out_of_range);  // 3 + 2 > 4
    EXPECT_THROW(a.RemoveAt(-1), std::out_of_range);
    EXPECT_THROW(a.GetAt(4), std::out_of_range);
    EXPECT_THROW(a.SetAt(-1, 0), std::out_of_range);
    EXPECT_THROW(a.InsertAt(-1, 0), std::out_of_range);
    // Still four elements: a refused call throws before it changes the array.
    EXPECT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a.GetUpperBound(), 3);
}

TEST(ArrayTest, SetSizeAndSetAtGrow)
{
    CStringArray s;
    s.SetSize(2);
    EXPECT_TRUE(s[1].IsEmpty());
    // Index 4 lies past the two elements, so the array grows to 5 and the slots between stay empty
    // strings.
    s.SetAtGrow(4, "e");
    EXPECT_EQ(s.GetCount(), 5);
    EXPECT_EQ(s[4], "e");
    s.ElementAt(0) = "a";
    EXPECT_EQ(s.GetAt(0), "a");
    // Shrinking drops the elements from the end.
    s.SetSize(1);
    EXPECT_EQ(s.GetSize(), 1);
    s.RemoveAll();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_THROW(s.SetSize(-1), std::out_of_range);
}

TEST(ArrayTest, TypedPtrArrayAndCopy)
{
    int x = 1, y = 2;
    CTypedPtrArray<CPtrArray, int*> a;
    a.Add(&x);
    a.Add(&y);
    CTypedPtrArray<CPtrArray, int*> b;
    // Copies the pointers, not the ints. The arrays are independent afterwards: removing from b
    // leaves a with two elements.
    b.Copy(a);
    b.RemoveAt(0);
    EXPECT_EQ(a.GetSize(), 2);
    EXPECT_EQ(*b[0], 2);
    CArray<double> d;
    d.Add(1.5);
    // The array is its own source here. Append must cope with its storage moving while it reads,
    // and must stop after the one original element: 1.5 + 1.5 = 3.0.
    d.Append(d);
    EXPECT_EQ(d.GetSize(), 2);
    double sum = 0;
    for (double v : d) sum += v;
    EXPECT_DOUBLE_EQ(sum, 3.0);
}

TEST(MapTest, LookupSetRemoveAndIterate)
{
    CMapStringToString m;
    m.SetAt("b", "2");
    m["a"] = "1";
    m.SetAt("c", "3");
    // The key exists already, so its value is replaced and the count stays at 3.
    m.SetAt("b", "two");
    EXPECT_EQ(m.GetCount(), 3);
    CString v;
    EXPECT_TRUE(m.Lookup("b", v));
    EXPECT_EQ(v, "two");
    EXPECT_FALSE(m.Lookup("B", v));  // keys compare with case
    EXPECT_TRUE(m.RemoveKey("a"));
    EXPECT_FALSE(m.RemoveKey("a"));
    CString keys;
    for (POSITION pos = m.GetStartPosition(); pos;) {
        CString key, value;
        m.GetNextAssoc(pos, key, value);
        keys += key + "=" + value + ";";
    }
    // The exact string also fixes the order of iteration, b before c, and shows that the removed
    // key is gone.
    EXPECT_EQ(keys, "b=two;c=3;");
    m.RemoveAll();
    EXPECT_EQ(m.GetStartPosition(), nullptr);
    POSITION none = nullptr;
    CString k, val;
    // A null position is the end of the iteration, so asking for one more pair throws.
    EXPECT_THROW(m.GetNextAssoc(none, k, val), std::out_of_range);
}
