// The markup base and the view's markup list: ids, deletion, ownership and the conversions through the view.
#include <gtest/gtest.h>

#include <cmath>

#include <windows.h>

#include <cstdlib>
#include <memory>

#include "control/QuillonApp.h"
#include "markup/KVEntity.h"
#include "markup/KVMarkupList.h"
#include "view/DwgCtrl.h"

namespace {

// A markup that counts how many of its kind are alive.
class CountedMarkup : public CKVEntity
{
public:
    // The count rises and falls with construction and destruction, so a test can tell a markup
    // that was freed from one merely taken out of the list.
    CountedMarkup() { ++s_nAlive; }
    ~CountedMarkup() override { --s_nAlive; }
    static int s_nAlive;
};
int CountedMarkup::s_nAlive = 0;

std::unique_ptr<CKVEntity> NewMarkup()
{
    return std::make_unique<CountedMarkup>();
}

} // namespace

TEST(KVMarkupList, IdsGrowForTheLifeOfTheList)
{
    CKVMarkupList list;
    // Asking for the next id does not use it up: the first markup added below still gets 1.
    EXPECT_EQ(list.GetNextEntityID(), 1);
    CKVEntity* a = list.AddTail(NewMarkup());
    CKVEntity* b = list.AddTail(NewMarkup());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetEntityID(), 1);
    EXPECT_EQ(b->GetEntityID(), 2);

    // An id already set (as a file might carry) plays no part.
    auto c = NewMarkup();
    // AddTail overwrites the 77 with the list's own next number, 3, and the counter does not jump
    // to 78.
    c->SetEntityID(77);
    EXPECT_EQ(list.AddTail(std::move(c))->GetEntityID(), 3);

    // Deleting only marks: the markup stays, keeps its id, and its id is not given again.
    b->SetDeleted(TRUE);
    // The count and the positions include deleted markups, so code that walks the list has to test
    // IsDeleted itself.
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(1), b);
    EXPECT_EQ(b->GetEntityID(), 2);
    EXPECT_EQ(list.AddTail(NewMarkup())->GetEntityID(), 4);

    // After the list is emptied the ids continue behind the highest one given.
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.AddTail(NewMarkup())->GetEntityID(), 5);

    // Nothing to add takes no id.
    EXPECT_EQ(list.AddTail(nullptr), nullptr);
    // The last markup added got 5, so 6 is still free after the null was refused.
    EXPECT_EQ(list.GetNextEntityID(), 6);
}

TEST(KVMarkupList, OwnsItsMarkupsAndWalksThemInOrder)
{
    // The counter is static and shared by the tests of this program, so each test that reads it
    // starts from zero.
    CountedMarkup::s_nAlive = 0;
    {
        CKVMarkupList list;
        CKVEntity* added[3];
        for (CKVEntity*& p : added)
            p = list.AddTail(NewMarkup());
        EXPECT_EQ(CountedMarkup::s_nAlive, 3);
        int i = 0;
        for (CKVEntity* p : list)
            EXPECT_EQ(p, added[i++]);
        EXPECT_EQ(i, 3);
        // An index outside 0 to count - 1 gives null, on either side.
        EXPECT_EQ(list.GetAt(-1), nullptr);
        EXPECT_EQ(list.GetAt(3), nullptr);

        // The middle markup is made current so that RemoveAll has a pointer to clear; otherwise
        // the list would go on pointing at a freed object.
        list.SetCurMarkup(added[1]);
        list.RemoveAll();
        EXPECT_EQ(CountedMarkup::s_nAlive, 0);
        EXPECT_EQ(list.GetCurMarkup(), nullptr);
        // One markup is left in on purpose, so that the list's destructor has something to free at
        // the end of the scope.
        list.AddTail(NewMarkup());
    }
    // The list frees what it still holds when it goes.
    EXPECT_EQ(CountedMarkup::s_nAlive, 0);
}

TEST(KVEntity, StartsAsAnUnselectedLiveMarkupOfTheBaseClass)
{
    CKVEntity e;
    EXPECT_FALSE(e.IsSelected());
    EXPECT_FALSE(e.IsDeleted());
    EXPECT_EQ(e.m_nShowStyle, 1);
    EXPECT_EQ(e.m_nEntityID, 0);
    EXPECT_EQ(e.m_pView, nullptr);
    EXPECT_TRUE(e.m_strLayout.IsEmpty());
    EXPECT_TRUE(e.IsKindOf(RUNTIME_CLASS(CKVEntity)));
    EXPECT_FALSE(e.IsKindOf(RUNTIME_CLASS(CKVGePoint)));
    // Creating an object through the runtime class needs a default constructor; the caller owns
    // the result, and CObject's virtual destructor lets it be deleted through the base pointer.
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CKVEntity)->CreateObject());
    EXPECT_NE(DYNAMIC_DOWNCAST(CKVEntity, made.get()), nullptr);
    CDC* noDc = nullptr;
    EXPECT_EQ(e.Draw(noDc, TRUE), 0);
    EXPECT_FALSE(e.HitTestPoint(CKVGePoint(0, 0, 0), 1.0));
}

// The outputs start with recognisable values. Without a view the point conversions must leave them
// untouched, while the length conversions, which return their result, give 0.
TEST(KVEntity, WithoutAViewNothingIsConverted)
{
    CKVEntity e;
    POINT pix = {7, 8};
    e.WorldToDevice(CKVGePoint(1, 2, 3), pix);
    EXPECT_EQ(pix.x, 7);
    EXPECT_EQ(pix.y, 8);
    CKVGePoint w(4, 5, 6);
    e.DeviceToWorld(1, 2, w);
    e.DeviceToWorldD(1.5, 2.5, w);
    EXPECT_EQ(w.m_dPtx, 4);
    EXPECT_EQ(w.m_dPty, 5);
    EXPECT_EQ(w.m_dPtz, 6);
    EXPECT_EQ(e.DeviceLengthToWorld(100), 0.0);
    EXPECT_EQ(e.WorldLengthToDevice(100.0), 0);
    e.MovePointByDeviceVector(w, CKVVector(10.0, 10.0));
    EXPECT_EQ(w.m_dPtx, 4);
}

TEST(KVEntity, GeometryHelpers)
{
    CKVGePoint lo(0, 0, 0), hi(1, 1, 0);
    // Each bound moves only where the point lies beyond it: x = -2 lowers the minimum and y = 3
    // raises the maximum, while the minimum's y and the maximum's x stay.
    CKVEntity::ExtendBounds(lo, hi, CKVGePoint(-2, 3, 9));
    EXPECT_EQ(lo.m_dPtx, -2);
    EXPECT_EQ(lo.m_dPty, 0);
    EXPECT_EQ(hi.m_dPtx, 1);
    EXPECT_EQ(hi.m_dPty, 3);

    // The sum is cut to whole pixels, not the vector: 20 - 3.9 = 16.1 gives 16, where cutting -3.9
    // to -3 first would give 17. Likewise 10 + 2.9 = 12.9 gives 12, not a rounded 13.
    POINT p = CKVEntity::AddVectorToCPoint(POINT{10, 20}, CKVVector(2.9, -3.9));
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 16);
    p = CKVEntity::SubVectorFromCPoint(POINT{10, 20}, CKVVector(2.9, -3.9));
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 23);
    CKVVector v = CKVEntity::VectorBetweenDevicePoints(POINT{1, 2}, POINT{4, -2});
    EXPECT_EQ(v.x, 3);
    EXPECT_EQ(v.y, -4);
    // The result is a signed length along the second vector, whose own length cancels out: (3 * 10
    // + 4 * 0) / 10 = 3, and 4 * -2 / 2 = -4 when it points the other way. A zero vector has no
    // direction and gives 0.
    EXPECT_DOUBLE_EQ(CKVEntity::ProjectVector(CKVVector(3.0, 4.0), CKVVector(10.0, 0.0)), 3.0);
    EXPECT_DOUBLE_EQ(CKVEntity::ProjectVector(CKVVector(3.0, 4.0), CKVVector(0.0, -2.0)), -4.0);
    EXPECT_EQ(CKVEntity::ProjectVector(CKVVector(3.0, 4.0), CKVVector()), 0.0);

    // Unlike the pixel helpers, the 2d version keeps the fractions: 10.5 + 2.9 = 13.4.
    const OdGePoint2d q = CKVEntity::AddVectorToPoint2d(OdGePoint2d(10.5, 20.25), CKVVector(2.9, -3.9));
    EXPECT_DOUBLE_EQ(q.x, 13.4);
    EXPECT_DOUBLE_EQ(q.y, 16.35);

    // Without a view the view looks down the z axis: the bisector turns counter-clockwise from the first vector.
    CKVEntity e;
    EXPECT_EQ(e.GetViewDirection().z, 1.0);
    // The input lengths 2 and 5 play no part: the result is a unit vector at 45 degrees, halfway
    // between 0 and 90.
    const CKVVector half = e.BisectVectors(CKVVector(2.0, 0.0), CKVVector(0.0, 5.0));
    EXPECT_NEAR(half.x, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(half.y, std::sqrt(0.5), 1e-12);
    // The order of the arguments matters. Counter-clockwise from 90 degrees to 0 is a turn of 270;
    // half of it added to 90 gives 225 degrees, so both components are negative.
    const CKVVector wide = e.BisectVectors(CKVVector(0.0, 1.0), CKVVector(1.0, 0.0));
    EXPECT_NEAR(wide.x, -std::sqrt(0.5), 1e-12) << "three quarters of a turn, halved";
    EXPECT_NEAR(wide.y, -std::sqrt(0.5), 1e-12);
}

namespace {

// A view window with the sample drawing open.
class MarkupView : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { theApp.InitInstance(); }
    static void TearDownTestSuite() { theApp.ExitInstance(); }

    // A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        m_hParent = CreateWindowA("STATIC", "container", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 660, 500, nullptr,
                                  nullptr, nullptr, nullptr);
        m_parent.Attach(m_hParent);
        ASSERT_TRUE(m_view.CreateView(&m_parent, CRect(0, 0, 640, 480), 0));
        ASSERT_EQ(m_view.OpenDrawing(SamplePath()), 1);
    }
    void TearDown() override
    {
        // The view goes before its parent. Detaching then takes the handle from m_parent, whose
        // destructor would otherwise destroy the window too, and leaves that to the DestroyWindow
        // call below.
        m_view.DestroyWindow();
        m_parent.Detach();
        DestroyWindow(m_hParent);
    }
    static CString SamplePath()
    {
        char path[MAX_PATH];
        GetFullPathNameA(QUILLON_SOURCE_DIR "/samples/plan.dxf", MAX_PATH, path, nullptr);
        return path;
    }
    // The markup gets its view before it joins the list, since the conversions do nothing without
    // one. The list owns it; the returned pointer is valid until the list is emptied.
    CKVEntity* AddMarkup()
    {
        auto p = NewMarkup();
        p->m_pView = &m_view;
        p->m_strLayout = "Model";
        return m_view.m_markups.AddTail(std::move(p));
    }

    HWND m_hParent = nullptr;
    CWnd m_parent;
    CDwgCtrl m_view;
};

} // namespace

TEST_F(MarkupView, DeleteAllMarkupsFreesThemAndReleasesTheDevice)
{
    CountedMarkup::s_nAlive = 0;
    AddMarkup();
    CKVEntity* b = AddMarkup();
    // One markup is both marked deleted and current, so the test covers freeing a marked markup
    // and clearing the current pointer together.
    b->SetDeleted(TRUE);
    m_view.m_markups.SetCurMarkup(b);
    ASSERT_TRUE(m_view.m_pDevice);

    m_view.DeleteAllMarkups();
    EXPECT_EQ(m_view.m_markups.GetCount(), 0);
    EXPECT_EQ(CountedMarkup::s_nAlive, 0);
    EXPECT_EQ(m_view.m_markups.GetCurMarkup(), nullptr);
    EXPECT_FALSE(m_view.m_pDevice);
    // The ids go on behind the highest one given.
    EXPECT_EQ(AddMarkup()->GetEntityID(), 3);
}

TEST_F(MarkupView, OpeningADrawingDeletesTheMarkupsWhateverTheOutcome)
{
    CountedMarkup::s_nAlive = 0;
    AddMarkup();
    ASSERT_EQ(m_view.OpenDrawing(SamplePath()), 1);
    EXPECT_EQ(m_view.m_markups.GetCount(), 0);
    EXPECT_TRUE(m_view.m_pDevice);

    AddMarkup();
    AddMarkup();
    // Opening fails with 0, yet the two markups are gone: they are deleted even when no new
    // drawing replaces the old one. They had ids 2 and 3, so the next is 4.
    EXPECT_EQ(m_view.OpenDrawing("C:\\no\\such\\folder\\plan.dwg"), 0);
    EXPECT_EQ(m_view.m_markups.GetCount(), 0);
    EXPECT_EQ(CountedMarkup::s_nAlive, 0);
    EXPECT_EQ(AddMarkup()->GetEntityID(), 4);
}

TEST_F(MarkupView, DeviceBoundsAreOrderedWhateverTheCorners)
{
    CKVEntity* e = AddMarkup();
    CKVGePoint a, b;
    e->DeviceToWorld(100, 50, a);
    e->DeviceToWorld(300, 400, b);
    struct
    {
        // The three cases name the same rectangle by different corner pairs: upper left with lower
        // right, the reverse, and lower left with upper right.
        CKVGePoint min, max;
    } cases[] = {{a, b}, {b, a}, {CKVGePoint(a.m_dPtx, b.m_dPty, 0), CKVGePoint(b.m_dPtx, a.m_dPty, 0)}};
    for (const auto& c : cases)
    {
        e->m_ptMin = c.min;
        e->m_ptMax = c.max;
        POINT first = {0, 0}, second = {0, 0};
        e->GetDeviceBounds(first, second);
        // The first point is the corner with the smallest world coordinates. World y grows upwards
        // and pixel y downwards, so it has the larger pixel y, 400, and the second point has 50.
        EXPECT_EQ(first.x, 100);
        EXPECT_EQ(first.y, 400);
        EXPECT_EQ(second.x, 300);
        EXPECT_EQ(second.y, 50);
    }
}

TEST_F(MarkupView, PixelAndWorldConversionsAgree)
{
    CKVEntity* e = AddMarkup();
    for (POINT p : {POINT{0, 0}, POINT{320, 240}, POINT{639, 479}})
    {
        CKVGePoint w;
        e->DeviceToWorld(p.x, p.y, w);
        // Starting at -1, outside the tested pixels, shows a conversion that wrote nothing.
        POINT q = {-1, -1};
        e->WorldToDevice(w, q);
        EXPECT_EQ(q.x, p.x);
        EXPECT_EQ(q.y, p.y);
    }
    const double world = e->DeviceLengthToWorld(100);
    EXPECT_GT(world, 0.0);
    // Device lengths are whole pixels, so the way back may be off by one.
    EXPECT_NEAR(e->WorldLengthToDevice(world), 100, 1);
    EXPECT_NEAR(e->WorldLengthToDevice(world * 2.5), 250, 1);

    // Moving a world point by a pixel vector moves its pixel by that much.
    CKVGePoint w;
    e->DeviceToWorld(200, 200, w);
    // The vector is in pixels with y downwards, so -30 moves the point up the screen: 200 + 15 =
    // 215 and 200 - 30 = 170.
    e->MovePointByDeviceVector(w, CKVVector(15.0, -30.0));
    POINT q = {0, 0};
    e->WorldToDevice(w, q);
    EXPECT_EQ(q.x, 215);
    EXPECT_EQ(q.y, 170);
}
