// Palettes and view maths: matrices, zoom, dolly, roll, extents.
#include "GsTestSupport.h"
#include <cmath>

namespace {

TEST(GsPalette, StandardEntriesAndChoiceByBackground) {
  const ODCOLORREF* dark = odcmAcadDarkPalette();
  const ODCOLORREF* light = odcmAcadLightPalette();
  EXPECT_EQ(dark[1], ODRGB(255, 0, 0));
  EXPECT_EQ(dark[5], ODRGB(0, 0, 255));
  EXPECT_EQ(dark[7], ODRGB(255, 255, 255));
  EXPECT_EQ(light[7], ODRGB(0, 0, 0));
  EXPECT_EQ(dark[250], ODRGB(0x54, 0x54, 0x54));
  EXPECT_EQ(light[30], dark[30]);
  struct Case { int index; bool light; };
  // The grey of index 8 still counts as light, while the darker 0x54 grey of index 250 counts as
  // dark.
  for (Case c : {Case{7, true}, Case{255, true}, Case{0, false}, Case{8, true}, Case{250, false}}) {
    ODCOLORREF bg = odcmColorOfIndex(c.index);
    EXPECT_EQ(odcmIsLightBackground(bg), c.light) << c.index;
    // Compares pointers: the choice must return one of the two shared tables, not a copy with
    // equal entries.
    EXPECT_EQ(odcmAcadPalette(bg), c.light ? light : dark) << c.index;
  }
  const ODCOLORREF* mono = odcmMonochromePalette();
  EXPECT_EQ(mono[0], ODRGB(255, 255, 255));
  // ASSERT ends the test at the first wrong entry instead of reporting up to 255 of them.
  for (int i = 1; i < 256; ++i) ASSERT_EQ(mono[i], 0u) << i;
}

struct ViewFixture : ::testing::Test {
  OdSmartPtr<OdGsRasterDevice> device = odMake<OdGsRasterDevice>();
  OdGsViewPtr view;
  void SetUp() override {
    // 800 x 600 pixels and the 200 x 150 field below have the same shape, so the scale is 4 pixels
    // per unit both ways. A world point (x, y) lands at (400 + 4(x - 50), 300 - 4y), which is
    // where the expected numbers in these tests come from.
    device->onSize(OdGsDCRect(OdGsDCPoint(0, 600), OdGsDCPoint(800, 0)));
    view = device->createView();
    device->addView(view);
    view->setView(OdGePoint3d(50, 0, 1), OdGePoint3d(50, 0, 0), OdGeVector3d::kYAxis, 200, 150);
  }
  OdGePoint3d toDevice(const OdGePoint3d& w) const { return view->worldToDeviceMatrix() * w; }
};

TEST_F(ViewFixture, TargetAtCentreAndYRunsDown) {
  OdGePoint3d c = toDevice(OdGePoint3d(50, 0, 0));
  EXPECT_NEAR(c.x, 400, 1e-9);
  EXPECT_NEAR(c.y, 300, 1e-9);
  OdGePoint3d up = toDevice(OdGePoint3d(50, 10, 0));
  EXPECT_LT(up.y, c.y);
  EXPECT_NEAR(c.y - up.y, 40, 1e-9);  // 600 px for 150 units
  OdGsDCRect vp;
  view->getViewport(vp);
  EXPECT_EQ(vp.m_min.x, 0);
  // The rectangle keeps the corners as lower left and upper right, so m_min.y is greater than
  // m_max.y. Code that takes a height from it must allow for the sign.
  EXPECT_EQ(vp.m_min.y, 600);
  EXPECT_EQ(vp.m_max.x, 800);
  EXPECT_EQ(vp.m_max.y, 0);
}

TEST_F(ViewFixture, PixelToWorldAndBackRoundTrips) {
  view->roll(0.3);
  view->zoom(1.7);
  OdGeMatrix3d inv = view->worldToDeviceMatrix().inverse();
  for (long x : {0L, 13L, 400L, 799L})
    for (long y : {0L, 299L, 599L}) {
      OdGePoint3d w = inv * OdGePoint3d(double(x), double(y), 0);
      OdGePoint3d back = toDevice(w);
      // Adding 0.5 before the cut rounds to the nearest pixel. Without it a result such as
      // 12.9999999 would become 12 and fail for x = 13.
      EXPECT_EQ(long(back.x + 0.5), x);
      EXPECT_EQ(long(back.y + 0.5), y);
    }
}

TEST_F(ViewFixture, ZoomKeepsTheCentreAndScales) {
  OdGePoint3d p = OdGePoint3d(60, 5, 0);
  OdGePoint3d before = toDevice(p);
  view->zoom(2);
  OdGePoint3d c = toDevice(OdGePoint3d(50, 0, 0));
  EXPECT_NEAR(c.x, 400, 1e-9);
  EXPECT_NEAR(c.y, 300, 1e-9);
  OdGePoint3d after = toDevice(p);
  // (60, 5) starts 40 pixels right of the centre, at x = 440, and must end 80 pixels right of it,
  // at 480.
  EXPECT_NEAR(after.x - 400, 2 * (before.x - 400), 1e-9);
  view->zoom(0);  // refused
  view->zoom(-1);
  // Neither a zero nor a negative factor may touch the view, so the point is still where zoom(2)
  // put it.
  EXPECT_NEAR(toDevice(p).x, after.x, 1e-9);
}

TEST_F(ViewFixture, DollyByTheInverseOfScreenAndProjectionMovesByPixels) {
  OdGePoint3d p(70, 3, 0);
  OdGePoint3d before = toDevice(p);
  OdGeMatrix3d toEye = (view->screenMatrix() * view->projectionMatrix()).inverse();
  // The inverse turns a pixel vector into an eye-space one. Dolly moves the camera, so the picture
  // goes the other way: -25 and -10 shift the point from (480, 288) to (505, 298).
  view->dolly(toEye * OdGeVector3d(-25, -10, 0));
  OdGePoint3d after = toDevice(p);
  EXPECT_NEAR(after.x - before.x, 25, 1e-9);
  EXPECT_NEAR(after.y - before.y, 10, 1e-9);
}

TEST_F(ViewFixture, RollOfNinetyDegreesTurnsThePicture) {
  OdGePoint3d right = toDevice(OdGePoint3d(60, 0, 0));
  EXPECT_NEAR(right.y, 300, 1e-9);
  view->roll(M_PI / 2);
  OdGePoint3d turned = toDevice(OdGePoint3d(60, 0, 0));
  EXPECT_NEAR(turned.x, 400, 1e-6);
  // The point was 10 units, 40 pixels, right of the centre. After a quarter turn it is 40 pixels
  // above or below it; fabs leaves the direction open.
  EXPECT_NEAR(std::fabs(turned.y - 300), 40, 1e-6);
}

TEST_F(ViewFixture, FieldKeepsAspectOfTheScreen) {
  // a tall field in a wide window: the width grows so that the whole field stays visible
  view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d::kYAxis, 10, 100);
  OdGePoint3d top = toDevice(OdGePoint3d(0, 50, 0));
  // The height decides the scale, 600 / 100 = 6 pixels per unit, so y = 50 lies 300 pixels above
  // the centre, on the top edge. The visible width becomes 800 / 6 = 133.3 units instead of 10.
  EXPECT_NEAR(top.y, 0, 1e-9);
  OdGePoint3d side = toDevice(OdGePoint3d(10, 0, 0));
  EXPECT_NEAR(side.x - 400, 60, 1e-9);  // 600 px per 100 units both ways
}

TEST(GsViewExtents, ZoomExtentsFitsWithTheMargin) {
  GS_NEED_FIXTURES();
  auto r = gstest::render(gstest::read(gstest::fixtures() + "/lines.dxf"), 1000, 1000);
  OdGsView* v = r.view();
  // extents 100 x 50 around (50, 25): the field is 102 wide
  EXPECT_NEAR(v->fieldWidth(), 102, 1e-6);
  // 50 * 1.02. The field keeps the shape of the extents although the device is square; the width
  // then sets the scale, 1000 / 102 pixels per unit.
  EXPECT_NEAR(v->fieldHeight(), 51, 1e-6);
  OdGePoint3d c = v->worldToDeviceMatrix() * OdGePoint3d(50, 25, 0);
  EXPECT_NEAR(c.x, 500, 1e-6);
  EXPECT_NEAR(c.y, 500, 1e-6);
  OdGePoint3d left = v->worldToDeviceMatrix() * OdGePoint3d(0, 0, 0);
  // About 9.8 pixels from the left edge, which is the one unit of margin on that side.
  EXPECT_NEAR(left.x, 500 - 50 * 1000 / 102.0, 1e-6);
  // nothing to fit leaves the view as it was
  auto empty = OdDbDatabase::createWithDefaults();
  // Rendered without the zoom, so that the call below is the first attempt to fit this view.
  auto e = gstest::render(empty, 100, 100, ODRGB(255, 255, 255), false);
  double fw = e.view()->fieldWidth();
  EXPECT_FALSE(OdAbstractViewPEPtr(e.view())->zoomExtents(e.view(), nullptr, 1.02));
  EXPECT_EQ(e.view()->fieldWidth(), fw);
}

}  // namespace
