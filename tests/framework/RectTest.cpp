/*
 * Checks rectangle, point and size arithmetic in one sequence, where r carries its changed
 * coordinates from step to step.
 */
#include "framework/Rect.h"

#include <gtest/gtest.h>

TEST(RectTest, Helpers)
{
    CRect r(10, 20, 0, 5);
    r.NormalizeRect();
    EXPECT_EQ(r, CRect(0, 5, 10, 20));
    EXPECT_EQ(r.Width(), 10);
    EXPECT_EQ(r.Height(), 15);
    // The vertical midpoint is 25 / 2, which integer division cuts to 12.
    EXPECT_EQ(r.CenterPoint(), CPoint(5, 12));
    EXPECT_TRUE(r.PtInRect(CPoint(0, 5)));
    EXPECT_FALSE(r.PtInRect(CPoint(10, 5)));  // right/bottom edges are outside
    r.InflateRect(1, 2);
    EXPECT_EQ(r, CRect(-1, 3, 11, 22));
    r.OffsetRect(1, -3);
    EXPECT_EQ(r.TopLeft(), CPoint(0, 0));
    EXPECT_EQ(r.BottomRight(), CPoint(12, 19));
    CRect i;
    EXPECT_FALSE(i.IntersectRect(CRect(0, 0, 5, 5), CRect(6, 6, 9, 9)));
    EXPECT_TRUE(i.IsRectEmpty());
    CRect u;
    u.UnionRect(CRect(0, 0, 5, 5), CRect(6, 6, 9, 9));
    // The union also covers the gap between the two rectangles.
    EXPECT_EQ(u, CRect(0, 0, 9, 9));
    EXPECT_EQ(CPoint(5, 5) - CPoint(2, 1), CSize(3, 4));
    EXPECT_EQ(CPoint(MAKELPARAM(-3, 7)), CPoint(-3, 7));
    r.SetRect(1, 2, 3, 4);
    EXPECT_EQ(r.Size(), CSize(2, 2));
}
