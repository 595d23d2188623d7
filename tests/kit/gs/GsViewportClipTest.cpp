// Paper-space viewports clipped by an entity: model space shows only inside the entity's outline.
#include "GsTestSupport.h"
#include "kit/db/Db.h"

namespace {
const ODCOLORREF kWhite = ODRGB(255, 255, 255), kRed = ODRGB(255, 0, 0);

// Model space filled with red horizontal lines; a viewport onto it in Layout1 clipped by the given
// paper-space entity (centre 150,100, reach 50).
OdDbDatabasePtr clippedLayout(const OdSmartPtr<OdDbEntity>& clip, bool clipOn = true) {
  auto db = OdDbDatabase::createWithDefaults();
  auto model = db->getModelSpaceId().openAs<OdDbBlockTableRecord>();
  for (int i = 0; i <= 100; ++i) {
    auto l = odMake<OdDbLine>();
    l->start = {0, double(i), 0};
    l->end = {100, double(i), 0};
    l->setColorIndex(1);
    model->appendOdDbEntity(l);
  }
  auto paper = db->getPaperSpaceId().openAs<OdDbBlockTableRecord>();
  auto corner = odMake<OdDbLine>();  // paper extents: 0,0 .. 300,200
  corner->start = {0, 0, 0};
  corner->end = {300, 200, 0};
  corner->setColorIndex(5);
  paper->appendOdDbEntity(corner);
  clip->setColorIndex(3);
  OdDbObjectId clipId = paper->appendOdDbEntity(clip);
  auto vp = odMake<OdDbViewport>();
  vp->number = 2;
  vp->centerPoint = {150, 100, 0};
  vp->width = 100;
  vp->height = 100;
  vp->viewCenter = {50, 50};
  vp->viewHeight = 100;
  vp->clipBoundary = clipId;
  vp->statusFlags = clipOn ? 0x10000 : 0;
  paper->appendOdDbEntity(vp);
  db->header().tileMode = 0;
  db->setCurrentLayout(L"Layout1");
  return db;
}

ODCOLORREF paperAt(const gstest::Rendered& r, double x, double y) {
  OdGePoint3d p = r.view()->worldToDeviceMatrix() * OdGePoint3d(x, y, 0);
  return r.at(long(p.x), long(p.y));
}

// Red pixels of the device in a paper rectangle.
long redIn(const gstest::Rendered& r, double x0, double y0, double x1, double y1) {
  OdGeMatrix3d m = r.view()->worldToDeviceMatrix();
  OdGePoint3d a = m * OdGePoint3d(x0, y0, 0), b = m * OdGePoint3d(x1, y1, 0);
  long n = 0;
  for (long y = long(std::min(a.y, b.y)); y <= long(std::max(a.y, b.y)); ++y)
    for (long x = long(std::min(a.x, b.x)); x <= long(std::max(a.x, b.x)); ++x) n += r.at(x, y) == kRed;
  return n;
}

TEST(GsViewportClip, CircleClippedViewportShowsNothingOutsideTheCircle) {
  auto circle = odMake<OdDbCircle>();
  circle->center = {150, 100, 0};
  circle->radius = 50;
  auto r = gstest::render(clippedLayout(circle), 300, 200);
  ASSERT_GE(r.device->numViews(), 2);
  EXPECT_GT(redIn(r, 140, 90, 160, 110), 20);  // the centre shows model space
  // the viewport's corners lie outside the circle: nothing of model space there
  EXPECT_EQ(redIn(r, 101, 51, 112, 62), 0);
  EXPECT_EQ(redIn(r, 188, 138, 199, 149), 0);
  EXPECT_EQ(redIn(r, 101, 138, 112, 149), 0);
  // the clip entity is the frame: no rectangle is drawn at the viewport's edge
  EXPECT_EQ(paperAt(r, 100.5, 70), kWhite);
}

TEST(GsViewportClip, PolylineOutlineClipsAndAViewportWithoutTheFlagStaysRectangular) {
  auto triangle = odMake<OdDbPolyline>();
  triangle->closed = true;
  triangle->vertices.resize(3);
  triangle->vertices[0].point = {100, 50};
  triangle->vertices[1].point = {200, 50};
  triangle->vertices[2].point = {100, 150};
  {
    auto r = gstest::render(clippedLayout(triangle), 300, 200);
    EXPECT_GT(redIn(r, 105, 55, 120, 70), 20);
    EXPECT_EQ(redIn(r, 170, 120, 198, 148), 0);  // beyond the hypotenuse
  }
  // A copy that belongs to no database (the first drawing is gone).
  auto again = odCast<OdDbPolyline>(triangle->cloneEntity());
  auto r = gstest::render(clippedLayout(again, false), 300, 200);
  EXPECT_GT(redIn(r, 170, 120, 198, 148), 20);
}
}  // namespace
