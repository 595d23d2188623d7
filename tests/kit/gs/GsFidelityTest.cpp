// Pictures as the drawing's author saw them: what zoom to extents fits, which entity kinds draw, in
// which colour and order, on the raster device.
#include "GsTestSupport.h"
#include "kit/gs/GiVectorizer.h"
#include <cmath>

namespace {

struct Drawing {
  OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
  OdDbObjectId add(const OdDbEntityPtr& e) { return db->getModelSpaceId().openAs<OdDbBlockTableRecord>()->appendOdDbEntity(e); }
  OdDbObjectId line(OdGePoint3d a, OdGePoint3d b, int color = 7) {
    auto l = odMake<OdDbLine>();
    l->start = a;
    l->end = b;
    l->setColorIndex(color);
    return add(l);
  }
};

// Pixels of a colour in a frame.
long countColor(const gstest::Rendered& r, ODCOLORREF c) {
  long n = 0;
  const auto& t = r.device->target();
  for (long y = 0; y < t.height(); ++y)
    for (long x = 0; x < t.width(); ++x) n += t.pixel(x, y) == c;
  return n;
}

const ODCOLORREF kRed = ODRGB(255, 0, 0), kWhite = ODRGB(255, 255, 255), kBlack = ODRGB(0, 0, 0);

TEST(GsFidelity, ZoomExtentsLeavesConstructionLinesOutButDrawsThem) {
  for (bool ray : {false, true}) {
    Drawing d;
    d.line(OdGePoint3d(0, 0, 0), OdGePoint3d(100, 0, 0), 1);
    d.line(OdGePoint3d(0, 50, 0), OdGePoint3d(100, 50, 0), 1);
    OdDbEntityPtr inf;
    if (ray) {
      auto r = odMake<OdDbRay>();
      r->basePoint = OdGePoint3d(50, 25, 0);
      r->direction = OdGeVector3d(0, 1, 0);
      inf = r;
    } else {
      auto x = odMake<OdDbXline>();
      x->basePoint = OdGePoint3d(50, 25, 0);
      x->direction = OdGeVector3d(0, 1, 0);
      inf = x;
    }
    inf->setColorIndex(5);
    d.add(inf);
    auto r = gstest::render(d.db, 200, 200, kWhite);
    // The two lines fill the picture's width, as without the construction line.
    EXPECT_NEAR(r.view()->fieldWidth(), 102, 1e-6) << (ray ? "ray" : "xline");
    // The construction line is still drawn, through the middle, up to the top edge.
    EXPECT_NE(r.at(100, 2), kWhite) << (ray ? "ray" : "xline");
    EXPECT_EQ(r.at(100, 197) != kWhite, !ray) << (ray ? "ray" : "xline");
    // Zoomed far in away from its base point, it is still there (it is never culled).
    r.view()->zoom(50);
    r.view()->dolly(0, 20, 0);
    r.update();
    EXPECT_NE(r.at(100, 100), kWhite) << (ray ? "ray" : "xline");
  }
}

}  // namespace
