// A text's second alignment point: the origin costs no allocation, every other point (negative zeros included)
// comes back exactly as set, through assignment, copies, clones and a read.
#include "KitTestSupport.h"
#include "alloc/FailingAllocator.h"
#include "kit/db/Db.h"

#include <cstring>

using namespace kittest;

namespace {

// Stores alignment points in texts and reads them back bit for bit, so that 0.0 and -0.0 count as
// different. One test sets points in code and counts the allocations, the other gets them by
// reading a small DXF text.
bool sameBits(const OdGePoint3d& a, const OdGePoint3d& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(TextAlignmentPoint, EveryPointComesBackExactlyAndOnlyTheOriginIsFree) {
  const struct {
    OdGePoint3d p;
    long allocations;
  } cases[] = {
      {OdGePoint3d(0, 0, 0), 0},    {OdGePoint3d(-0.0, 0, 0), 1}, {OdGePoint3d(0, 0, -0.0), 1},
      {OdGePoint3d(3, 4, 0), 1},    {OdGePoint3d(0, 0, 1e-300), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << " " << c.p.y << " " << c.p.z);
    OdDbText text;
    EXPECT_EQ(countAllocations([&] { text.alignmentPoint = c.p; }), c.allocations);
    EXPECT_TRUE(sameBits(text.alignmentPoint, c.p));
    // The source and the target are one object here, so the value must survive its own
    // replacement.
    text.alignmentPoint = text.alignmentPoint;  // onto itself
    EXPECT_TRUE(sameBits(text.alignmentPoint, c.p));
    OdDbText copy(text);
    EXPECT_TRUE(sameBits(copy.alignmentPoint, c.p));
    OdDbEntityPtr clone = text.cloneEntity();
    EXPECT_TRUE(sameBits(static_cast<OdDbText&>(*clone).alignmentPoint, c.p));
    OdDbText other;
    // The target is a separate text still at its defaults, so the point can only have come through
    // copyTextProperties.
    other.copyTextProperties(text);
    EXPECT_TRUE(sameBits(other.alignmentPoint, c.p));
    // Set back to the origin, the point's block goes.
    text.alignmentPoint = OdGePoint3d::kOrigin;
    EXPECT_EQ(countAllocations([&] { OdDbText again(text); }), 0);
  }
}

TEST(TextAlignmentPoint, ReadFromItsCodesOrLeftAtTheOrigin) {
  // The first text has no codes 11, 21 and 31 and must stay at the origin. The second gives them
  // as 5, -0.0 and 0, so the minus sign has to survive the parsing of the number as well as the
  // storing.
  const std::string body =
      "0\nTEXT\n8\n0\n10\n1\n20\n2\n30\n0\n40\n1\n1\nleft\n"
      "0\nTEXT\n8\n0\n10\n1\n20\n2\n30\n0\n40\n1\n1\ncentred\n72\n1\n11\n5\n21\n-0.0\n31\n0\n";
  OdDbDatabasePtr db = readDxfText(dxfWithEntities(body));
  ASSERT_TRUE(db);
  auto ms = db->getModelSpaceId().openAs<OdDbBlockTableRecord>();
  ASSERT_TRUE(ms);
  ASSERT_EQ(ms->entities().size(), 2u);
  auto left = ms->entities()[0].openAs<OdDbText>(), centred = ms->entities()[1].openAs<OdDbText>();
  ASSERT_TRUE(left && centred);
  EXPECT_TRUE(sameBits(left->alignmentPoint, OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(sameBits(centred->alignmentPoint, OdGePoint3d(5, -0.0, 0)));
}

}  // namespace
