// Typed group values keep every kind's value through copies, moves and assignments; the point and the bytes,
// kept out of line, are copied with their item, never shared.
#include "kit/db/DbXData.h"
#include <gtest/gtest.h>
#include <cmath>
#include <utility>

namespace {

OdResBuf binary(int code, const std::string& bytes) {
  OdResBuf r;
  r.code = code;
  r.kind = OdResBuf::kBinary;
  r.bytesForWrite() = bytes;
  return r;
}

TEST(ResBufTest, EveryKindKeepsItsValueThroughCopiesAndMoves) {
  OdResBuf handle;
  handle.code = 1005;
  handle.kind = OdResBuf::kHandle;
  handle.integer = 0x2A;
  handle.str = OdString(L"2A");
  const OdResBufArray items = {OdResBuf::makeString(1000, OdString(L"text")), OdResBuf::makeReal(1040, -0.0),
                               OdResBuf::makeInt(1071, -7), OdResBuf::makePoint(1010, OdGePoint3d(1, -2, 3)), handle,
                               binary(1004, std::string("\x00\xBE\x01", 3))};
  auto same = [](const OdResBuf& a, const OdResBuf& b) {
    return a.code == b.code && a.kind == b.kind && a.str == b.str && std::signbit(a.real) == std::signbit(b.real) &&
           a.real == b.real && a.integer == b.integer && a.point() == b.point() && a.bytes() == b.bytes();
  };
  OdResBufArray copies = items;  // copied
  OdResBufArray assigned(items.size(), OdResBuf::makePoint(1, OdGePoint3d(9, 9, 9)));
  for (size_t i = 0; i < items.size(); ++i) assigned[i] = copies[i];  // assigned over an item with a point
  OdResBufArray moved = std::move(copies);
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_TRUE(same(moved[i], items[i])) << i;
    EXPECT_TRUE(same(assigned[i], items[i])) << i;
  }
  // Items without a point or bytes answer the origin and nothing.
  EXPECT_EQ(items[0].point(), OdGePoint3d::kOrigin);
  EXPECT_TRUE(items[2].bytes().empty());

  // A copy's out-of-line values are its own.
  OdResBuf copy = items[5];
  copy.bytesForWrite()[1] = 'x';
  copy.setPoint(OdGePoint3d(4, 5, 6));
  EXPECT_EQ(items[5].bytes(), std::string("\x00\xBE\x01", 3));
  EXPECT_EQ(items[5].point(), OdGePoint3d::kOrigin);
  OdResBuf self = items[3];
  self = *&self;
  EXPECT_EQ(self.point(), OdGePoint3d(1, -2, 3));
}

}  // namespace
