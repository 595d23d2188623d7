// Pictures as the drawing's author saw them: what zoom to extents fits, which entity kinds draw, in
// which colour and order, on the raster device.
#include "GsTestSupport.h"
#include "kit/dwg/DwgReader.h"
#include "kit/gs/GiVectorizer.h"
#include <cmath>
#include <fstream>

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

// Layouts read from DWG: viewports carry no numbers there; the first of a layout is its paper view and
// the others are framed windows onto model space.
TEST(GsFidelity, DwgLayoutViewportsAreNumberedAndFramed) {
  const std::string path = gstest::corpusDir() + "/acadsharp/svg/export_sample.dwg";
  if (!std::ifstream(path).good()) GTEST_SKIP() << "corpus drawing absent";
  odRegisterDwgReader();
  OdDbDatabasePtr db = gstest::read(path);
  db->setCurrentLayout(L"Layout1");
  auto layout = db->findLayoutNamed(L"Layout1").openAs<OdDbLayout>();
  ASSERT_TRUE(layout);
  std::vector<OdSmartPtr<OdDbViewport>> vps;
  for (const auto& id : layout->getViewports()) vps.push_back(id.openAs<OdDbViewport>());
  ASSERT_EQ(vps.size(), 2u);
  EXPECT_EQ(vps[0]->number, 1);
  EXPECT_EQ(vps[1]->number, 2);
  EXPECT_TRUE(vps[1]->on);
  auto r = gstest::render(db, 400, 300, kBlack);
  ASSERT_EQ(r.device->numViews(), 2);
  // The frame's left and bottom edges are drawn, half way along.
  const auto& vp = *vps[1];
  OdGeMatrix3d m = r.view()->worldToDeviceMatrix();
  for (OdGePoint3d edge : {vp.centerPoint - OdGeVector3d(vp.width / 2, 0, 0), vp.centerPoint - OdGeVector3d(0, vp.height / 2, 0)}) {
    OdGePoint3d px = m * edge;
    bool ink = false;
    for (long dy = -1; dy <= 1; ++dy)
      for (long dx = -1; dx <= 1; ++dx) ink = ink || r.at(long(px.x) + dx, long(px.y) + dy) != kBlack;
    EXPECT_TRUE(ink) << "no frame at " << px.x << ", " << px.y;
  }
}

// R13/R14 keep a viewport's model view in its extended data.
TEST(GsFidelity, OldViewportsTakeTheirViewFromExtendedData) {
  auto db = OdDbDatabase::createWithDefaults();
  auto layer = odMake<OdDbLayerTableRecord>();
  layer->name = L"HIDDEN";
  OdDbObjectId layerId = db->addObject(layer);
  db->table(db->getLayerTableId())->add(layerId, L"HIDDEN");
  auto vp = odMake<OdDbViewport>();
  db->getPaperSpaceId().openAs<OdDbBlockTableRecord>()->appendOdDbEntity(vp);
  EXPECT_FALSE(vp->readExtendedViewData());
  OdResBufArray& x = vp->xDataForWrite().items();
  x.push_back(OdResBuf::makeString(1001, L"ACAD"));
  x.push_back(OdResBuf::makeString(1000, L"MVIEW"));
  x.push_back(OdResBuf::makeString(1002, L"{"));
  x.push_back(OdResBuf::makeInt(1070, 16));
  x.push_back(OdResBuf::makePoint(1010, OdGePoint3d(1, 2, 0)));
  x.push_back(OdResBuf::makePoint(1010, OdGePoint3d(0, 0, 1)));
  for (double v : {0.5, 40.0, 10.0, 20.0, 50.0, 0.0, 0.0}) x.push_back(OdResBuf::makeReal(1040, v));
  x.push_back(OdResBuf::makeInt(1070, 2));  // view mode: front clipping
  x.push_back(OdResBuf::makeInt(1070, 1000));
  x.push_back(OdResBuf::makeString(1002, L"{"));
  x.push_back(OdResBuf::makeString(1003, L"HIDDEN"));
  x.push_back(OdResBuf::makeString(1003, L"NO SUCH LAYER"));
  x.push_back(OdResBuf::makeString(1002, L"}"));
  x.push_back(OdResBuf::makeString(1002, L"}"));
  ASSERT_TRUE(vp->readExtendedViewData());
  EXPECT_EQ(vp->viewTarget, OdGePoint3d(1, 2, 0));
  EXPECT_EQ(vp->twistAngle, 0.5);
  EXPECT_EQ(vp->viewHeight, 40.0);
  EXPECT_EQ(vp->viewCenter.x, 10.0);
  EXPECT_EQ(vp->viewCenter.y, 20.0);
  EXPECT_EQ(vp->statusFlags & 0x1F, 2);
  ASSERT_EQ(vp->frozenLayers.size(), 1u);
  EXPECT_EQ(vp->frozenLayers[0], layerId);
}

}  // namespace
