// Value types of the kit: strings, handles, geometry.
#include "kit/GeExtents3d.h"
#include "kit/GeLine2d.h"
#include "kit/GeMatrix3d.h"
#include "kit/OdString.h"
#include "kit/db/DbHandle.h"
#include <gtest/gtest.h>

TEST(OdStringTest, Utf8RoundTripAndInvalidBytesAsLatin1) {
  const std::string utf8 = "A\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80";  // A ü € 😀
  OdString s = OdString::fromUtf8(utf8);
  EXPECT_EQ(s.toUtf8(), utf8);
  // A lone continuation byte and a truncated sequence are kept as their Latin-1 characters.
  OdString bad = OdString::fromUtf8("x\x80y\xE2\x82");
  // Five characters: x, 0x80, y, then 0xE2 and 0x82 one by one, since the three-byte sequence
  // lacks its last byte.
  EXPECT_EQ(bad.getLength(), 5);
  EXPECT_EQ(bad.getAt(1), wchar_t(0x80));
  EXPECT_EQ(bad.getAt(3), wchar_t(0xE2));
}

TEST(OdStringTest, CaseInsensitiveComparisonAndEditing) {
  EXPECT_EQ(OdString(L"Model").iCompare(L"MODEL"), 0);
  EXPECT_EQ(OdString(L"\u0441\u043B\u043E\u0439").iCompare(L"\u0421\u041B\u041E\u0419"), 0);  // Cyrillic
  // Comparing raw codes would give the opposite sign, because 'a' sorts after 'A'; only with case
  // folded does c against D decide.
  EXPECT_LT(OdString(L"abc").iCompare(L"ABD"), 0);
  EXPECT_NE(OdString(L"ab").iCompare(L"abc"), 0);
  OdString s(L"  GotoLayout:Sheet  ");
  s.trimLeft().trimRight();
  EXPECT_EQ(s, OdString(L"GotoLayout:Sheet"));
  // GotoLayout fills indexes 0 to 9, so the colon is at 10 and mid(11) starts just behind it.
  EXPECT_EQ(s.find(L':'), 10);
  EXPECT_EQ(s.mid(11), OdString(L"Sheet"));
  EXPECT_EQ(s.left(4), OdString(L"Goto"));
  // A count or start past the end is cut to the string: right gives all of it, mid gives an empty
  // string.
  EXPECT_EQ(s.right(100), s);
  EXPECT_EQ(s.mid(100), OdString());
  OdString f;
  f.format(L"Load file %ls failed", L"a.dwg");
  EXPECT_EQ(f, OdString(L"Load file a.dwg failed"));
}

TEST(OdDbHandleTest, ParsesHexAndRejectsJunk) {
  struct Case { const char* text; bool ok; uint64_t value; };
  // Sixteen F digits are the largest 64-bit value; the seventeen-digit case would overflow and
  // must be refused, not wrapped.
  const Case cases[] = {
      {"1F", true, 0x1F}, {"  00ab ", true, 0xAB}, {"0", true, 0}, {"FFFFFFFFFFFFFFFF", true, ~0ull},
      {"", false, 0}, {"12G", false, 0}, {"1FFFFFFFFFFFFFFFF", false, 0}, {"-1", false, 0},
  };
  for (const auto& c : cases) {
    OdDbHandle h;
    EXPECT_EQ(OdDbHandle::parse(c.text, h), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(h.value(), c.value) << c.text;
  }
  EXPECT_EQ(OdDbHandle(0x2A).asciiNarrow(), "2A");
  EXPECT_EQ(OdDbHandle(0).asciiNarrow(), "0");
}

TEST(OdGeLine2dTest, DistanceAndIntersection) {
  OdGeLine2d diag(OdGePoint2d(0, 0), OdGePoint2d(2, 2));
  // The line is y = x, so the distance is |0 - 2| / sqrt(2) = sqrt(2).
  EXPECT_NEAR(diag.distanceTo(OdGePoint2d(0, 2)), std::sqrt(2.0), 1e-12);
  OdGeLine2d vertical(OdGePoint2d(3, -5), OdGeVector2d(0, 7));
  OdGePoint2d p;
  // The crossing at (3,3) lies beyond (2,2), the second point given for diag, so lines count as
  // unbounded.
  ASSERT_TRUE(diag.intersectWith(vertical, p));
  EXPECT_NEAR(p.x, 3, 1e-12);
  EXPECT_NEAR(p.y, 3, 1e-12);
  OdGeLine2d parallel(OdGePoint2d(1, 0), OdGeVector2d(5, 5));
  EXPECT_FALSE(diag.intersectWith(parallel, p));
  // A degenerate line measures to its base point and intersects nothing.
  OdGeLine2d point(OdGePoint2d(1, 1), OdGeVector2d(0, 0));
  // The offset from (1,1) to (4,5) is (3,4), of length 5.
  EXPECT_NEAR(point.distanceTo(OdGePoint2d(4, 5)), 5, 1e-12);
  EXPECT_FALSE(point.intersectWith(diag, p));
}

TEST(OdGeMatrix3dTest, ComposeInvertAndArbitraryAxis) {
  // The rightmost factor acts first: (1,0,0) is scaled to (2,0,0), turned to (0,2,0) and moved to
  // (5,2,0).
  OdGeMatrix3d m = OdGeMatrix3d::translation(OdGeVector3d(5, 0, 0)) * OdGeMatrix3d::rotation(M_PI / 2, OdGeVector3d::kZAxis) *
                   OdGeMatrix3d::scaling(2, 2, 2);
  OdGePoint3d p = m * OdGePoint3d(1, 0, 0);
  EXPECT_NEAR(p.x, 5, 1e-12);
  EXPECT_NEAR(p.y, 2, 1e-12);
  OdGePoint3d back = m.inverse() * p;
  EXPECT_NEAR(back.x, 1, 1e-12);
  EXPECT_NEAR(back.y, 0, 1e-12);
  EXPECT_THROW(OdGeMatrix3d::scaling(0, 1, 1).inverse(), OdError);
  // The object coordinate system of (0,0,-1) mirrors x.
  OdGePoint3d w = OdGeMatrix3d::planeToWorld(OdGeVector3d(0, 0, -1)) * OdGePoint3d(1, 2, 3);
  // For this normal the arbitrary axis rule takes x as world Y cross normal, (-1,0,0), and y as
  // normal cross x, (0,1,0). So (1,2,3) becomes (-1,2,-3).
  EXPECT_NEAR(w.x, -1, 1e-12);
  EXPECT_NEAR(w.y, 2, 1e-12);
  EXPECT_NEAR(w.z, -3, 1e-12);
}

TEST(OdGeExtents3dTest, StartsEmptyAndTransformsCorners) {
  OdGeExtents3d e;
  EXPECT_FALSE(e.isValidExtents());
  e.addExt(OdGeExtents3d());  // an empty box adds nothing
  EXPECT_FALSE(e.isValidExtents());
  e.addPoint(OdGePoint3d(0, 0, 0)).addPoint(OdGePoint3d(2, 1, 0));
  e.transformBy(OdGeMatrix3d::rotation(M_PI / 2, OdGeVector3d::kZAxis));
  // The quarter turn sends (2,0) to (0,2) and (0,1) to (-1,0), so the 2 by 1 box now spans x from
  // -1 to 0 and y from 0 to 2.
  EXPECT_NEAR(e.minPoint().x, -1, 1e-12);
  EXPECT_NEAR(e.maxPoint().y, 2, 1e-12);
}
