// Pixels through the portable raster back end, selection, and every corpus drawing.
#include "GsTestSupport.h"
#include <filesystem>

namespace {
const ODCOLORREF kWhite = ODRGB(255, 255, 255), kBlack = 0, kRed = ODRGB(255, 0, 0);

TEST(GsRaster, RedLineLandsOnTheExpectedPixelsAfterZoomExtents) {
  GS_NEED_FIXTURES();
  auto r = gstest::render(gstest::read(gstest::fixtures() + "/lines.dxf"), 400, 400);
  // field 102 x 51 in 400 px: the line y=0 is at 200 + 25 * 400/102
  long y = long(200 + 25 * 400 / 102.0);
  // 25 units at 400/102 pixels per unit are 98.04 pixels, so y is 298.04 cut to 298. Row 295 must
  // already be white, which also limits how thick the line may be.
  EXPECT_EQ(r.at(200, y), kRed);
  EXPECT_EQ(r.at(200, y - 3), kWhite);
  // 50 units left of the centre is 200 - 196.08 = 3.92, cut to 3. Column 4 is then just inside the
  // line's start and column 0 lies before it.
  long x0 = long(200 - 50 * 400 / 102.0);
  EXPECT_EQ(r.at(x0 + 1, y), kRed);
  EXPECT_EQ(r.at(x0 - 3, y), kWhite);
  // index 7 draws black on white
  long y7 = long(200 - 25 * 400 / 102.0);
  EXPECT_EQ(r.at(200, y7), kBlack);
}

TEST(GsRaster, MonochromePaletteTurnsWhiteOnBlackIntoBlackOnWhite) {
  GS_NEED_FIXTURES();
  auto r = gstest::render(gstest::read(gstest::fixtures() + "/lines.dxf"), 400, 400, kBlack);
  long y7 = long(200 - 25 * 400 / 102.0), y1 = long(200 + 25 * 400 / 102.0);
  EXPECT_EQ(r.at(200, y7), kWhite);
  EXPECT_EQ(r.at(5, 5), kBlack);
  // This palette holds black in every entry but 0, so the background has to be changed as well:
  // black lines on the old black background would not show. It also explains why the red line at
  // y1 is expected black.
  r.device->setLogicalPalette(odcmMonochromePalette(), 256);
  r.device->setBackgroundColor(kWhite);
  r.update();
  EXPECT_EQ(r.at(200, y7), kBlack);
  EXPECT_EQ(r.at(200, y1), kBlack);
  EXPECT_EQ(r.at(5, 5), kWhite);
}

TEST(GsRaster, LayersOffOrFrozenDrawNothing) {
  GS_NEED_FIXTURES();
  auto r = gstest::render(gstest::read(gstest::fixtures() + "/layers.dxf"), 300, 300);
  // Taken once and reused by the lambda, which holds only because nothing below moves the view.
  OdGeMatrix3d m = r.view()->worldToDeviceMatrix();
  auto pix = [&](double wy) { OdGePoint3d p = m * OdGePoint3d(50, wy, 0); return r.at(long(p.x), long(p.y)); };
  EXPECT_EQ(pix(0), ODRGB(0, 255, 0));
  EXPECT_EQ(pix(20), kWhite);
  EXPECT_EQ(pix(40), kWhite);
  // turning the layer back on shows it without vectorising again
  unsigned before = r.ctx->vectorizeCount();
  auto hidden = r.db->table(r.db->getLayerTableId())->getAt(L"HIDDEN").openAs<OdDbLayerTableRecord>();
  hidden->setIsOff(false);
  // Only the layer record has changed, so the line must appear from the display list already
  // built. Building it again would raise the count taken before the change.
  r.update();
  EXPECT_EQ(pix(20), kRed);
  EXPECT_EQ(r.ctx->vectorizeCount(), before);
}

TEST(GsRaster, DashedLineHasGaps) {
  GS_NEED_FIXTURES();
  auto r = gstest::render(gstest::read(gstest::fixtures() + "/dashed.dxf"), 408, 100);
  OdGeMatrix3d m = r.view()->worldToDeviceMatrix();
  auto pix = [&](double wx, double wy) { OdGePoint3d p = m * OdGePoint3d(wx, wy, 0); return r.at(long(p.x), long(p.y)); };
  EXPECT_EQ(pix(2.5, 0), kRed);    // in the first dash (0..5)
  EXPECT_EQ(pix(6.25, 0), kWhite); // in the first gap (5..7.5)
  // One period is 7.5 units, so 10 lies 2.5 into the second dash (7.5..12.5).
  EXPECT_EQ(pix(10, 0), kRed);
  EXPECT_EQ(pix(6.25, 10), kRed);  // the continuous line has none
}

TEST(GsRaster, SolidHatchFillsItsInteriorButNotItsIsland) {
  GS_NEED_FIXTURES();
  auto r = gstest::render(gstest::read(gstest::fixtures() + "/hatch_island.dxf"), 204, 204);
  OdGeMatrix3d m = r.view()->worldToDeviceMatrix();
  auto pix = [&](double wx, double wy) { OdGePoint3d p = m * OdGePoint3d(wx, wy, 0); return r.at(long(p.x), long(p.y)); };
  EXPECT_EQ(pix(10, 10), kRed);
  // On the same row as the island sample at (50, 50), so the fill has to be present beside the
  // hole on that row.
  EXPECT_EQ(pix(85, 50), kRed);
  EXPECT_EQ(pix(50, 50), kWhite);
}

TEST(GsRaster, PaperViewportShowsOnlyWhatLiesInsideIt) {
  GS_NEED_FIXTURES();
  auto db = gstest::read(gstest::fixtures() + "/paper.dxf");
  // render() sets up the views of the active layout, so the sheet must be made current first.
  db->setCurrentLayout(L"Sheet");
  auto r = gstest::render(db, 600, 400, kWhite, false);
  // An ASSERT because viewAt(1) is used below. View 0 is the sheet, view 1 the viewport on it.
  ASSERT_GE(r.device->numViews(), 2);
  OdGsView* paper = r.view();
  OdGsView* vp = r.device->viewAt(1);
  // the model line y=0 from x=0 to 100 fills the viewport's width on paper from x=100 to 200 at y=100
  OdGePoint3d onPaper = paper->worldToDeviceMatrix() * OdGePoint3d(150, 100, 0);
  // The same spot reached by two routes: paper (150, 100) and model (50, 0) are both the middle of
  // the line. The two matrices may differ by up to a pixel.
  OdGePoint3d throughViewport = vp->worldToDeviceMatrix() * OdGePoint3d(50, 0, 0);
  EXPECT_NEAR(onPaper.x, throughViewport.x, 1.0);
  EXPECT_NEAR(onPaper.y, throughViewport.y, 1.0);
  EXPECT_EQ(r.at(long(throughViewport.x), long(throughViewport.y)), kRed);
  // the green line lies far outside the viewport's view: nowhere on the sheet
  long green = 0;
  for (long y = 0; y < 400; ++y)
    for (long x = 0; x < 600; ++x) green += r.at(x, y) == ODRGB(0, 255, 0);
  EXPECT_EQ(green, 0);
  // the paper's own lines show
  OdGePoint3d edge = paper->worldToDeviceMatrix() * OdGePoint3d(150, 200, 0);
  EXPECT_EQ(r.at(long(edge.x), long(edge.y)), ODRGB(0, 0, 255));
}

TEST(GsRaster, ViewChangesNeverVectoriseAgain) {
  GS_NEED_FIXTURES();
  auto r = gstest::render(gstest::read(gstest::fixtures() + "/shapes.dxf"), 200, 200);
  unsigned n = r.ctx->vectorizeCount();
  // Each change gets its own update, so a display list rebuilt for zoom, dolly or roll alone would
  // show in the final count.
  r.view()->zoom(2);
  r.update();
  r.view()->dolly(3, 4, 0);
  r.update();
  r.view()->roll(1);
  r.update();
  EXPECT_EQ(r.ctx->vectorizeCount(), n);
}

struct Collect : OdGsSelectionReactor {
  std::vector<OdDbObjectId> ids;
  // Ids are kept in the order reported and duplicates are not dropped, so the size checks below
  // also catch an entity that is reported twice.
  bool selected(const OdDbObjectId& id, OdGsView*) override { ids.push_back(id); return true; }
};

TEST(GsSelection, PointBoxWindowAndCrossing) {
  GS_NEED_FIXTURES();
  auto r = gstest::render(gstest::read(gstest::fixtures() + "/lines.dxf"), 400, 400);
  auto ids = r.db->getModelSpaceId().openAs<OdDbBlockTableRecord>()->entities();
  OdGeMatrix3d m = r.view()->worldToDeviceMatrix();
  OdGePoint3d onRed = m * OdGePoint3d(50, 0, 0);
  OdGsDCPoint box[2] = {OdGsDCPoint(long(onRed.x) - 5, long(onRed.y) - 5), OdGsDCPoint(long(onRed.x) + 5, long(onRed.y) + 5)};
  Collect point;
  r.view()->select(box, 2, &point, OdGsView::kPoint);
  ASSERT_EQ(point.ids.size(), 1u);
  EXPECT_EQ(point.ids[0], ids[0]);
  // a crossing box across both lines takes both; the same box as a window takes neither
  OdGePoint3d a = m * OdGePoint3d(40, -5, 0), b = m * OdGePoint3d(60, 55, 0);
  // The box covers x 40..60 and y -5..55, while the lines run from x 0 to 100 at y 0 and y 50. It
  // cuts both and contains neither.
  OdGsDCPoint cross[2] = {OdGsDCPoint(long(a.x), long(a.y)), OdGsDCPoint(long(b.x), long(b.y))};
  Collect crossing, window;
  r.view()->select(cross, 2, &crossing, OdGsView::kCrossing);
  r.view()->select(cross, 2, &window, OdGsView::kWindow);
  EXPECT_EQ(crossing.ids.size(), 2u);
  EXPECT_TRUE(window.ids.empty());
  // a window around everything takes both
  Collect all;
  // The zoom margin keeps the lines' ends at about x = 4 and x = 396, so both lie wholly inside
  // this window.
  OdGsDCPoint whole[2] = {OdGsDCPoint(0, 0), OdGsDCPoint(400, 400)};
  r.view()->select(whole, 2, &all, OdGsView::kWindow);
  EXPECT_EQ(all.ids.size(), 2u);
}

TEST(GsSelection, HighlightRedraws) {
  GS_NEED_FIXTURES();
  auto r = gstest::render(gstest::read(gstest::fixtures() + "/lines.dxf"), 400, 400);
  long before = r.inkPixels();
  auto red = r.db->getModelSpaceId().openAs<OdDbBlockTableRecord>()->entities()[0].openAs<OdDbEntity>();
  red->highlight(true);
  r.update();
  long after = r.inkPixels();
  // The gaps of the highlighted line leave fewer inked pixels. Taking the highlight off must give
  // back exactly the first count.
  EXPECT_LT(after, before);  // drawn dashed
  red->highlight(false);
  r.update();
  EXPECT_EQ(r.inkPixels(), before);
}

TEST(GsCorpus, EveryDxfRendersWithoutExceptionAndWithInk) {
  std::string dir = gstest::corpusDir() + "/dxf";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus";
  int files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (e.path().extension() != ".dxf") continue;
    OdDbDatabasePtr db;
    try {
      db = gstest::read(e.path().string());
    } catch (const OdError&) {
      continue;  // reading is the reader's concern
    }
    ++files;
    SCOPED_TRACE(e.path().string());
    // Declared outside the macro, which wraps its statement in a block of its own; a variable
    // declared in there would be gone before the checks below.
    gstest::Rendered r;
    ASSERT_NO_THROW(r = gstest::render(db, 160, 120));
    ASSERT_NO_THROW(r.update());
    // A drawing whose block yields no primitives may rightly stay blank, so ink is demanded only
    // when the display list holds something, and only where there is a single view.
    bool hasEntities = !r.ctx->displayList(r.view()->block()).primitives.empty();
    if (hasEntities && r.device->numViews() == 1) EXPECT_GT(r.inkPixels(), 0);
  }
  // Without this, an empty folder or a reader that rejects every drawing would let the test pass
  // with nothing rendered.
  EXPECT_GT(files, 0);
}

}  // namespace
