// Layout set-up on databases built in memory: viewports with their own frozen layers, lineweights.
#include "GsTestSupport.h"
#include "kit/db/Db.h"

namespace {
// Builds small drawings in memory and checks how the view is set up from them: paper space
// viewports, displayed lineweights and the stored model view. The add helpers create an object,
// give it an owner and return a handle to it, so a test can still change it before rendering.
// Header and layout settings must be in place before gstest::render, or be followed by update().
// Pixels are then found through the matrix of the view that drew them.
const ODCOLORREF kWhite = ODRGB(255, 255, 255);

OdDbObjectId addLayer(OdDbDatabase& db, const wchar_t* name, int color) {
  auto l = odMake<OdDbLayerTableRecord>();
  l->name = name;
  l->color = OdCmColor::fromIndex(color);
  OdDbObjectId id = db.addObject(l);
  // Adding the object to the database only yields an id; this second step enters it in the layer
  // table under its name.
  db.table(db.getLayerTableId())->add(id, name);
  return id;
}

// Colour 256 is the index for by layer, so a line added without a colour takes that of its layer.
OdDbObjectId addLine(OdDbDatabase& db, OdDbObjectId block, OdGePoint3d a, OdGePoint3d b, OdDbObjectId layer, int color = 256) {
  auto l = odMake<OdDbLine>();
  l->start = a;
  l->end = b;
  l->setLayer(layer);
  l->setColorIndex(color);
  return block.openAs<OdDbBlockTableRecord>()->appendOdDbEntity(l);
}

OdSmartPtr<OdDbViewport> addViewport(OdDbDatabase& db, OdGePoint3d center, double w, double h, OdGePoint2d viewCenter, double viewHeight) {
  auto vp = odMake<OdDbViewport>();
  vp->number = 2;
  vp->centerPoint = center;
  vp->width = w;
  vp->height = h;
  vp->viewCenter = viewCenter;
  vp->viewHeight = viewHeight;
  db.getPaperSpaceId().openAs<OdDbBlockTableRecord>()->appendOdDbEntity(vp);
  // Handed back after it is appended so that the caller can go on to set frozen layers on the same
  // object.
  return vp;
}

TEST(GsLayout, ViewportsFreezeTheirOwnLayersAndClipTheModel) {
  auto db = OdDbDatabase::createWithDefaults();
  OdDbObjectId red = addLayer(*db, L"RED", 1), green = addLayer(*db, L"GREEN", 3);
  addLine(*db, db->getModelSpaceId(), {0, 0, 0}, {100, 0, 0}, red);
  addLine(*db, db->getModelSpaceId(), {0, 10, 0}, {100, 10, 0}, green);
  // two viewports onto the same model view, the second with GREEN frozen
  addViewport(*db, {100, 100, 0}, 100, 50, {50, 5}, 50);
  // Height 50 showing a view height of 50 gives a scale of one to one. This viewport covers paper
  // x 250..350 and the first 50..150, both showing model x 0..100 and y -20..30.
  auto second = addViewport(*db, {300, 100, 0}, 100, 50, {50, 5}, 50);
  second->frozenLayers.push_back(green);
  // paper lines marking the sheet
  addLine(*db, db->getPaperSpaceId(), {0, 0, 0}, {400, 0, 0}, db->getLayerZeroId(), 5);
  addLine(*db, db->getPaperSpaceId(), {0, 200, 0}, {400, 200, 0}, db->getLayerZeroId(), 5);
  // Tile mode 0 leaves model space for paper space; it is set with the current layout before
  // rendering, as the views are made from both.
  db->header().tileMode = 0;
  db->setCurrentLayout(L"Layout1");
  auto r = gstest::render(db, 800, 400, kWhite, true);
  // The sheet takes view 0 and the two viewports views 1 and 2, which are the indices used below.
  ASSERT_EQ(r.device->numViews(), 3);
  // Takes the point through the chosen view's own matrix, so the same model point gives a
  // different pixel in view 1 than in view 2.
  auto at = [&](int view, double x, double y) {
    OdGePoint3d p = r.device->viewAt(view)->worldToDeviceMatrix() * OdGePoint3d(x, y, 0);
    return r.at(long(p.x), long(p.y));
  };
  EXPECT_EQ(at(1, 50, 0), ODRGB(255, 0, 0));
  EXPECT_EQ(at(1, 50, 10), ODRGB(0, 255, 0));
  EXPECT_EQ(at(2, 50, 0), ODRGB(255, 0, 0));
  EXPECT_EQ(at(2, 50, 10), kWhite);  // frozen in this viewport only
  // the model line runs past the viewport's edge (x 0..100 shown, 100 units wide from 0) but nothing of
  // it shows between the two viewports
  OdGePoint3d between = r.view()->worldToDeviceMatrix() * OdGePoint3d(200, 100, 0);
  // Paper x 200 lies in the gap between the viewports, which runs from 150 to 250.
  EXPECT_EQ(r.at(long(between.x), long(between.y)), kWhite);
  // zooming the paper view moves the viewports with it
  OdGePoint3d before = r.device->viewAt(1)->worldToDeviceMatrix() * OdGePoint3d(50, 0, 0);
  // Only the sheet's view is zoomed; the viewport's matrix has to follow without being touched.
  r.view()->zoom(2);
  OdGePoint3d after = r.device->viewAt(1)->worldToDeviceMatrix() * OdGePoint3d(50, 0, 0);
  OdGePoint3d paperCentre = r.view()->worldToDeviceMatrix() * OdGePoint3d(100, 100, 0);
  EXPECT_NE(before.x, after.x);
  // Model x 50 is the viewport's view centre, so it must still fall on the viewport's centre at
  // paper x 100, within a pixel.
  EXPECT_NEAR(after.x, paperCentre.x, 1.0);
}

TEST(GsLayout, LineweightsShowInPixelsWhenDisplayed) {
  auto db = OdDbDatabase::createWithDefaults();
  OdDbObjectId id = addLine(*db, db->getModelSpaceId(), {0, 0, 0}, {100, 0, 0}, db->getLayerZeroId(), 1);
  id.openAs<OdDbEntity>()->setLineWeight(OdDb::kLnWt100);  // 1 mm: about 4 pixels at 96 dpi
  addLine(*db, db->getModelSpaceId(), {0, 50, 0}, {100, 50, 0}, db->getLayerZeroId(), 3);
  // Counts pure red pixels in one column, 10 either side of the line, which gives the drawn
  // thickness. A blended edge pixel would not be counted.
  auto count = [&](gstest::Rendered& r) {
    OdGePoint3d p = r.view()->worldToDeviceMatrix() * OdGePoint3d(50, 0, 0);
    int n = 0;
    for (long y = long(p.y) - 10; y <= long(p.y) + 10; ++y) n += r.at(long(p.x), y) == ODRGB(255, 0, 0);
    return n;
  };
  auto thin = gstest::render(db, 300, 300);
  EXPECT_EQ(count(thin), 1);
  db->header().lwDisplay = 1;
  thin.update();
  // 1 mm at 96 dpi is 96 / 25.4 = 3.78 pixels, which rounds to 4.
  EXPECT_EQ(count(thin), 4);
}

TEST(GsLayout, ModelSpaceStartsFromTheActiveViewportRecord) {
  auto db = OdDbDatabase::createWithDefaults();
  addLine(*db, db->getModelSpaceId(), {0, 0, 0}, {100, 0, 0}, db->getLayerZeroId(), 1);
  auto vt = db->table(db->getViewportTableId());
  // Either the table or the record may be absent; both cases end in a null pointer and skip the
  // test.
  auto active = vt ? vt->getAt(L"*Active").openAs<OdDbViewportTableRecord>() : OdSmartPtr<OdDbViewportTableRecord>();
  if (!active) GTEST_SKIP() << "no active viewport record in the defaults";
  active->center = {20, 30};
  active->height = 40;
  active->aspectRatio = 1;
  auto r = gstest::render(db, 200, 200, kWhite, false);
  OdGePoint3d c = r.view()->worldToDeviceMatrix() * OdGePoint3d(20, 30, 0);
  // The record's centre must land in the middle of the 200 by 200 window. Window and record are
  // both square, so the height of 40 needs no fitting and comes back unchanged.
  EXPECT_NEAR(c.x, 100, 1e-6);
  EXPECT_NEAR(c.y, 100, 1e-6);
  EXPECT_NEAR(r.view()->fieldHeight(), 40, 1e-9);
}

}  // namespace
