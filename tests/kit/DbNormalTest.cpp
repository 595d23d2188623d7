// Entity normals and thicknesses: the z axis without thickness costs no allocation, every other vector and
// thickness (negative zeros included) comes back exactly as set, through assignment, one coordinate at a
// time, copies and clones.
#include "KitTestSupport.h"
#include "alloc/FailingAllocator.h"
#include "kit/db/Db.h"

#include <cmath>
#include <cstring>

using namespace kittest;

namespace {

// Puts normals and thicknesses on circles, texts and lines, then reads them back bit for bit while
// counting heap allocations. The byte comparison matters because the == operator treats 0.0 and
// -0.0 as equal, so a lost sign would go unnoticed with it. The tests go from whole vectors to
// single coordinates, then to a normal and a thickness kept side by side, and end with a thickness
// showing in an entity's extents. Resetting a value to its default is checked by counting what a
// copy of the entity allocates.
bool sameBits(const OdGeVector3d& a, const OdGeVector3d& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(EntityNormal, EveryVectorComesBackExactlyAndOnlyTheZAxisIsFree) {
  const struct {
    OdGeVector3d v;
    long allocations;
  } cases[] = {
      {OdGeVector3d(0, 0, 1), 0},     {OdGeVector3d(-0.0, 0, 1), 1}, {OdGeVector3d(0, -0.0, 1), 1},
      {OdGeVector3d(0, 0, -1), 1},    {OdGeVector3d(1, 0, 0), 1},    {OdGeVector3d(0.6, 0, 0.8), 1},
      {OdGeVector3d(0, 0, 0), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v.x << " " << c.v.y << " " << c.v.z << (std::signbit(c.v.x) ? " -x" : ""));
    OdDbCircle circle;
    // The circle is made before the counting starts, so the count covers the assignment alone.
    // (-0.0, 0, 1) must cost 1 although it compares equal to the z axis, since its sign bit has to
    // be kept somewhere.
    EXPECT_EQ(countAllocations([&] { circle.normal = c.v; }), c.allocations);
    EXPECT_TRUE(sameBits(circle.normal, c.v));
    OdDbCircle copy(circle);
    EXPECT_TRUE(sameBits(copy.normal, c.v));
    // Assigning a value to itself would lose it if the target gave up its storage before reading
    // the source.
    circle.normal = circle.normal;  // onto itself
    EXPECT_TRUE(sameBits(circle.normal, c.v));
    OdDbEntityPtr clone = circle.cloneEntity();
    EXPECT_TRUE(sameBits(static_cast<OdDbCircle&>(*clone).normal, c.v));
    // Set back to the z axis, the vector's block goes.
    circle.normal = OdGeVector3d::kZAxis;
    EXPECT_EQ(countAllocations([&] { OdDbCircle again(circle); }), 0);
  }
}

TEST(EntityNormal, CoordinatesSetOneByOneMakeTheVector) {
  OdDbText text;
  const double coords[][3] = {{0, 0, 1}, {0.6, 0, 0.8}, {0, 0, 1}, {0, 1, 0}, {-0.0, 0, 1}};
  for (const auto& c : coords) {
    // The text is reused, so each row starts from the one before and passes through mixed vectors:
    // from (0, 1, 0) to (-0.0, 0, 1) it holds (-0.0, 1, 0), then (-0.0, 0, 0). None of these steps
    // may drop a coordinate already set.
    for (int axis = 0; axis < 3; ++axis) text.normal.setComponent(axis, c[axis]);
    EXPECT_TRUE(sameBits(text.normal, OdGeVector3d(c[0], c[1], c[2]))) << c[0] << " " << c[1] << " " << c[2];
  }
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(EntityNormal, ThicknessComesBackExactlyBesideTheNormalAndOnlyZeroIsFree) {
  const struct {
    OdGeVector3d v;
    double thickness;
    // No row expects more than 1: the normal (0, -1, 0) with thickness 7 changes both values and
    // still takes a single allocation.
    long allocations;  // setting the normal, then the thickness
  } cases[] = {
      {OdGeVector3d(0, 0, 1), 0, 0},    {OdGeVector3d(0, 0, 1), -0.0, 1}, {OdGeVector3d(0, 0, 1), 2.5, 1},
      {OdGeVector3d(0, 0, 1), -1e-300, 1}, {OdGeVector3d(0.6, 0, 0.8), 0, 1}, {OdGeVector3d(0, -1, 0), 7, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v.x << " " << c.v.y << " " << c.v.z << " thickness " << c.thickness
                                    << (std::signbit(c.thickness) ? " (negative)" : ""));
    OdDbLine line;
    EXPECT_EQ(countAllocations([&] {
                line.normal = c.v;
                line.setThickness(c.thickness);
              }),
              c.allocations);
    EXPECT_TRUE(sameBits(line.normal, c.v));
    EXPECT_TRUE(sameBits(line.thickness(), c.thickness));
    // Copies and clones take both; assigning a normal keeps the thickness.
    OdDbLine copy(line);
    EXPECT_TRUE(sameBits(copy.normal, c.v));
    EXPECT_TRUE(sameBits(copy.thickness(), c.thickness));
    OdDbEntityPtr clone = line.cloneEntity();
    EXPECT_TRUE(sameBits(static_cast<OdDbLine&>(*clone).thickness(), c.thickness));
    line.normal = OdGeVector3d(1, 0, 0);
    // Where c.v is the z axis and the thickness is 2.5, this brings back the default normal while
    // the thickness still needs its storage.
    line.normal = copy.normal;
    EXPECT_TRUE(sameBits(line.normal, c.v));
    EXPECT_TRUE(sameBits(line.thickness(), c.thickness));
    OdDbCircle circle;
    // Only the vector may pass over: a line of thickness 2.5 must leave the circle at 0.0.
    circle.normal = line.normal;
    EXPECT_TRUE(sameBits(circle.thickness(), 0.0));
    // Back to the defaults, the block goes.
    line.setThickness(0);
    line.normal = OdGeVector3d::kZAxis;
    EXPECT_EQ(countAllocations([&] { OdDbLine again(line); }), 0);
  }
}

TEST(EntityNormal, ThicknessRaisesALinesExtents) {
  OdDbLine line;
  line.start = OdGePoint3d(0, 0, 0);
  line.end = OdGePoint3d(1, 2, 0);
  line.setThickness(3);
  OdGeExtents3d ext;
  ASSERT_EQ(line.getGeomExtents(ext), eOk);
  EXPECT_EQ(ext.minPoint(), OdGePoint3d(0, 0, 0));
  // The line lies at z = 0 and its normal is the default z axis, so a thickness of 3 lifts the top
  // to z = 3 and leaves x and y alone.
  EXPECT_EQ(ext.maxPoint(), OdGePoint3d(1, 2, 3));
}

}  // namespace
