/*
 * Checks who owns a GDI handle and how a device context works with the wrappers, mostly by asking
 * GDI itself: GetObjectType returns 0 for a handle that no longer names an object. The ownership
 * tests keep the raw handle, let its wrapper end, detach or be cleared, then query that handle.
 * The drawing test selects a bitmap into a memory context and reads pixels back, so each check
 * depends on the selections and fills before it.
 */
#include "framework/DC.h"
#include "framework/GdiObject.h"
#include "framework/Wnd.h"

#include <gtest/gtest.h>

TEST(GdiObjectTest, DestructorDeletesTheObject)
{
    // Declared outside the block so that the handle value outlives the wrapper and can still be
    // queried.
    HGDIOBJ handle;
    {
        CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
        handle = pen.m_hObject;
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(::GetObjectType(handle), (DWORD)OBJ_PEN);
    }
    EXPECT_EQ(::GetObjectType(handle), 0u);
}

TEST(GdiObjectTest, DetachLeavesTheObjectAlive)
{
    HGDIOBJ handle;
    {
        CBrush brush(RGB(0, 0, 255));
        handle = brush.Detach();
        EXPECT_EQ(brush.m_hObject, nullptr);
    }
    EXPECT_EQ(::GetObjectType(handle), (DWORD)OBJ_BRUSH);
    // After Detach no wrapper would delete the brush, so a second one takes it over and deletes
    // it.
    CBrush owner;
    EXPECT_TRUE(owner.Attach(handle));
    EXPECT_FALSE(owner.Attach(::GetStockObject(BLACK_BRUSH)));  // already holds one
    EXPECT_TRUE(owner.DeleteObject());
    EXPECT_EQ(::GetObjectType(handle), 0u);
    EXPECT_FALSE(owner.DeleteObject());
}

TEST(GdiObjectTest, TemporaryWrappersNeverDelete)
{
    CRgn rgn;
    ASSERT_TRUE(rgn.CreateRectRgn(0, 0, 10, 10));
    HRGN h = rgn;
    CRgn* temp = CRgn::FromHandle(h);
    EXPECT_EQ(temp, &rgn);  // the permanent wrapper
    HPEN stock = (HPEN)::GetStockObject(BLACK_PEN);
    CPen* stockPen = CPen::FromHandle(stock);
    ASSERT_NE(stockPen, nullptr);
    EXPECT_EQ(CPen::FromHandle(stock), stockPen);  // the same temporary again
    // Only the temporaries go: the stock pen and the region that rgn owns must survive. stockPen
    // is not used after this.
    AfxDeleteTempMaps();
    EXPECT_EQ(::GetObjectType(stock), (DWORD)OBJ_PEN);
    EXPECT_EQ(::GetObjectType(h), (DWORD)OBJ_REGION);
    CGdiObject stockOwner;
    ASSERT_TRUE(stockOwner.CreateStockObject(WHITE_BRUSH));
    stockOwner.DeleteObject();
    EXPECT_EQ(::GetObjectType(::GetStockObject(WHITE_BRUSH)), (DWORD)OBJ_BRUSH);
}

TEST(GdiObjectTest, RegionsCombineAndHitTest)
{
    CRgn a, b, both;
    ASSERT_TRUE(a.CreateRectRgn(0, 0, 10, 10));
    const POINT tri[] = {{20, 0}, {30, 0}, {20, 10}};
    ASSERT_TRUE(b.CreatePolygonRgn(tri, 3, ALTERNATE));
    // CombineRgn writes into an existing region, so the target starts as an empty one.
    ASSERT_TRUE(both.CreateRectRgn(0, 0, 0, 0));
    EXPECT_NE(both.CombineRgn(&a, &b, RGN_OR), ERROR);
    EXPECT_TRUE(both.PtInRegion(5, 5));
    EXPECT_TRUE(both.PtInRegion(CPoint(21, 1)));
    // The slanted edge runs along x + y = 30: (29, 9) gives 38 and is outside, though within the
    // bounding box, while (21, 1) gives 22.
    EXPECT_FALSE(both.PtInRegion(29, 9));
    EXPECT_FALSE(both.PtInRegion(15, 5));
    CRect box;
    both.GetRgnBox(&box);
    EXPECT_EQ(box, CRect(0, 0, 30, 10));
}

TEST(GdiObjectTest, SelectObjectReturnsThePreviousWrapper)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(nullptr, 8, 8));  // screen format: a memory DC alone is monochrome
    CBitmap* oldBmp = dc.SelectObject(&bmp);
    ASSERT_NE(oldBmp, nullptr);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* oldPen = dc.SelectObject(&red);
    ASSERT_NE(oldPen, nullptr);
    EXPECT_EQ(dc.SelectObject(oldPen), &red);
    dc.FillSolidRect(CRect(0, 0, 8, 8), RGB(0, 255, 0));
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(0, 255, 0));
    dc.SetBkColor(RGB(1, 2, 3));
    dc.FillSolidRect(0, 0, 2, 2, RGB(9, 9, 9));
    EXPECT_EQ(dc.GetBkColor(), RGB(1, 2, 3));
    dc.Draw3dRect(CRect(0, 0, 8, 8), RGB(255, 255, 255), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(0, 6), RGB(255, 255, 255));  // left edge
    EXPECT_EQ(dc.GetPixel(0, 7), RGB(0, 0, 0));        // bottom-left corner belongs to the bottom edge
    EXPECT_EQ(dc.GetPixel(7, 0), RGB(0, 0, 0));        // right edge
    EXPECT_EQ(dc.GetPixel(4, 7), RGB(0, 0, 0));        // bottom edge
    EXPECT_EQ(dc.GetPixel(4, 4), RGB(0, 255, 0));
    // bmp is destroyed before dc, and GDI does not delete a bitmap that is still selected.
    dc.SelectObject(oldBmp);
}

TEST(GdiObjectTest, PointFontHeightFollowsTheDevice)
{
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(120, "Arial"));
    LOGFONT lf;
    ASSERT_TRUE(font.GetLogFont(&lf));
    HDC screen = ::GetDC(nullptr);
    // The size is in tenths of a point, 720 to the inch: at 96 dpi, 96 * 120 / 720 = 16, so
    // lfHeight is -16.
    int expected = -::MulDiv(::GetDeviceCaps(screen, LOGPIXELSY), 120, 720);
    ::ReleaseDC(nullptr, screen);
    EXPECT_EQ(lf.lfHeight, expected);
    EXPECT_STREQ(lf.lfFaceName, "Arial");
}
