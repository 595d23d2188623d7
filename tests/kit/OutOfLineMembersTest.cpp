// Members kept out of line (a multiline text's columns and background scale, a hatch edge's spline) read as their
// defaults until set, keep what is set (a negative zero too) through copies and transforms, and a copy's block is
// its own.
#include "kit/GeMatrix3d.h"
#include "kit/db/DbHatch.h"
#include "kit/db/DbTexts.h"
#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(OutOfLineMembersTest, TextColumnsAndBackgroundScale) {
  OdDbMText plain;
  EXPECT_TRUE(plain.columns().isDefault());
  EXPECT_EQ(plain.backgroundScale(), 1.5);
  plain.setColumns(OdDbMText::Columns());
  plain.setBackgroundScale(1.5);
  EXPECT_TRUE(plain.columns().isDefault());

  OdDbMText::Columns negativeZero;
  negativeZero.width = -0.0;
  EXPECT_FALSE(negativeZero.isDefault());
  OdDbMText signed0;
  signed0.setColumns(negativeZero);
  EXPECT_TRUE(std::signbit(signed0.columns().width));

  OdDbMText text;
  OdDbMText::Columns c;
  c.type = 2;
  c.count = 3;
  c.width = 10;
  c.gutter = 2;
  c.heights = {20, 10};
  c.autoHeight = true;
  text.setColumns(c);
  text.setBackgroundScale(1.25);
  auto copy = OdSmartPtr<OdDbMText>::cast(text.cloneEntity());
  ASSERT_TRUE(copy);
  copy->columnsForWrite().heights.push_back(5);
  EXPECT_EQ(text.columns().heights, (std::vector<double>{20, 10}));
  EXPECT_EQ(copy->columns().count, 3);
  EXPECT_EQ(copy->backgroundScale(), 1.25);

  // Scaled with the text; a text without columns stays without.
  text.transformBy(OdGeMatrix3d::scaling(2, 2, 2));
  EXPECT_DOUBLE_EQ(text.columns().width, 20);
  EXPECT_DOUBLE_EQ(text.columns().gutter, 4);
  plain.transformBy(OdGeMatrix3d::scaling(2, 2, 2));
  EXPECT_TRUE(plain.columns().isDefault());
}

TEST(OutOfLineMembersTest, HatchEdgeSpline) {
  OdDbHatch::Edge line;
  line.setSpline(OdDbHatch::Edge::Spline());
  EXPECT_TRUE(line.spline().isDefault());
  EXPECT_EQ(line.spline().degree, 3);

  OdDbHatch hatch;
  OdDbHatch::Loop loop;
  OdDbHatch::Edge edge;
  edge.type = OdDbHatch::kSpline;
  OdDbHatch::Edge::Spline s;
  s.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  s.controlPoints = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  s.endTangent = OdGePoint2d(-0.0, 0);
  edge.setSpline(s);
  loop.edges = {line, edge};
  hatch.loops.push_back(loop);

  auto copy = OdSmartPtr<OdDbHatch>::cast(hatch.cloneEntity());
  ASSERT_TRUE(copy);
  hatch.transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0)));
  const OdDbHatch::Edge::Spline& moved = hatch.loops[0].edges[1].spline();
  EXPECT_DOUBLE_EQ(moved.controlPoints[3].x, 14);
  EXPECT_TRUE(std::signbit(moved.endTangent.x));
  EXPECT_DOUBLE_EQ(copy->loops[0].edges[1].spline().controlPoints[3].x, 4);  // the copy's own block
  EXPECT_TRUE(hatch.loops[0].edges[0].spline().isDefault());
  OdGeExtents3d ext;
  ASSERT_EQ(copy->getGeomExtents(ext), eOk);
  EXPECT_DOUBLE_EQ(ext.maxPoint().x, 4);
}

}  // namespace
