// Gradient hatches: bands of colour clipped to the loops, shaded by kind, angle and tint.
#include "GsTestSupport.h"
#include "kit/db/Db.h"

namespace {
// Renders a square hatch with a gradient fill and reads single pixels back to see how the colours
// run. gradientDrawing builds a new database for each render, at() finds the pixel under a world
// point, and towardsBlue reduces a red and blue mix to one number. Shades are compared with loose
// limits, while background and pixels at equal positions along the gradient are compared exactly.
const ODCOLORREF kWhite = ODRGB(255, 255, 255);

// A gradient over the square 0..100 (an island 40..60 when asked), red to blue unless one colour.
OdDbDatabasePtr gradientDrawing(const char* kind, double angle, bool island = false, bool oneColor = false, double tint = 0) {
  auto db = OdDbDatabase::createWithDefaults();
  auto h = odMake<OdDbHatch>();
  h->gradient = true;
  h->solidFill = true;
  h->gradientName = OdString::fromUtf8(kind);
  h->gradientAngle = angle;
  h->gradientOneColor = oneColor;
  h->gradientTint = tint;
  OdCmColor red, blue;
  red.setRGB(0xFF0000);
  blue.setRGB(0x0000FF);
  // Colours and values run in parallel, one value for each colour, so both must change together;
  // with a single colour the tint decides the other end.
  h->gradientColors = oneColor ? std::vector<OdCmColor>{red} : std::vector<OdCmColor>{red, blue};
  h->gradientValues = oneColor ? std::vector<double>{0} : std::vector<double>{0, 1};
  OdDbHatch::Loop outer;
  outer.flags = OdDbHatch::kPolyline | OdDbHatch::kExternal;
  outer.points = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  h->loops = {outer};
  if (island) {
    OdDbHatch::Loop inner;
    inner.flags = OdDbHatch::kPolyline | OdDbHatch::kOutermost;
    inner.points = {{40, 40}, {60, 40}, {60, 60}, {40, 60}};
    h->loops.push_back(inner);
  }
  db->getModelSpaceId().openAs<OdDbBlockTableRecord>()->appendOdDbEntity(h);
  return db;
}

ODCOLORREF at(const gstest::Rendered& r, double x, double y) {
  // The result is truncated to whole pixels, so samples are best taken away from edges.
  OdGePoint3d p = r.view()->worldToDeviceMatrix() * OdGePoint3d(x, y, 0);
  return r.at(long(p.x), long(p.y));
}
// How far towards the second colour (blue) a pixel is: 0 red .. 1 blue.
double towardsBlue(ODCOLORREF c) { return double(ODGETBLUE(c)) / (double(ODGETRED(c)) + double(ODGETBLUE(c)) + 1e-9); }

TEST(GsGradientHatch, LinearShadesFromTheFirstColourToTheSecondAlongItsAngle) {
  {
    auto r = gstest::render(gradientDrawing("LINEAR", 0), 204, 204);
    // The outer samples sit 3 units inside the square, clear of its boundary pixels but still
    // close to the pure end colours.
    double a = towardsBlue(at(r, 3, 50)), b = towardsBlue(at(r, 50, 50)), c = towardsBlue(at(r, 97, 50));
    EXPECT_LT(a, 0.1);
    EXPECT_GT(b, 0.3);
    EXPECT_LT(b, 0.7);
    EXPECT_GT(c, 0.9);
    EXPECT_EQ(at(r, 50, 3), at(r, 50, 97));  // nothing changes across the direction
    EXPECT_EQ(at(r, 50, 50), at(r, 50, 5));
  }
  {
    // A quarter turn sends the gradient up the y axis, so the samples swap their roles: y now
    // changes the shade and x must not.
    auto r = gstest::render(gradientDrawing("LINEAR", M_PI / 2), 204, 204);
    EXPECT_LT(towardsBlue(at(r, 50, 3)), 0.1);
    EXPECT_GT(towardsBlue(at(r, 50, 97)), 0.9);
    EXPECT_EQ(at(r, 3, 50), at(r, 97, 50));
  }
}

TEST(GsGradientHatch, EveryKindStaysInsideItsLoopsAndShadesItsOwnWay) {
  // centre: how far the centre is towards the second colour, compared with the left edge's
  struct Case { const char* kind; bool centreNearerSecond; };
  // Each INV kind expects the reverse of its plain partner. GR_LINEAR passes as true simply
  // because its inner sample lies further along x than its edge sample.
  const Case cases[] = {{"CYLINDER", true},      {"INVCYLINDER", false},      {"SPHERICAL", true},   {"INVSPHERICAL", false},
                        {"HEMISPHERICAL", true}, {"INVHEMISPHERICAL", false}, {"CURVED", true},      {"INVCURVED", false},
                        {"GR_LINEAR", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    auto r = gstest::render(gradientDrawing(c.kind, 0, true), 204, 204);
    // The true centre (50,50) falls in the island and shows background, so (30,50), 10 units left
    // of the island, stands for it.
    double centre = towardsBlue(at(r, 30, 50)), edge = towardsBlue(at(r, 2, 50));
    if (c.centreNearerSecond) EXPECT_GT(centre, edge + 0.1);
    else EXPECT_LT(centre, edge - 0.1);
    EXPECT_EQ(at(r, 50, 50), kWhite);  // the island
    // One unit outside the square, and then one more pixel to the left, keeps the sample off a
    // boundary pixel that rounding might fill.
    OdGePoint3d outside = r.view()->worldToDeviceMatrix() * OdGePoint3d(-1, 50, 0);
    EXPECT_EQ(r.at(long(outside.x) - 1, long(outside.y)), kWhite);
  }
}

TEST(GsGradientHatch, OneColourGradientRunsTowardsItsTint) {
  auto light = gstest::render(gradientDrawing("LINEAR", 0, false, true, 1.0), 204, 204);
  ODCOLORREF end = at(light, 97, 50);
  // Pure red has no green, so a rise in green can only come from the tint; red itself would stay
  // at 255 all the way to white.
  EXPECT_GT(ODGETGREEN(end), 200u);  // towards white
  EXPECT_LT(ODGETGREEN(at(light, 3, 50)), 30u);
  auto dark = gstest::render(gradientDrawing("LINEAR", 0, false, true, 0.0), 204, 204);
  // Towards black the red channel is the one that falls, so this half measures red instead.
  EXPECT_LT(ODGETRED(at(dark, 97, 50)), 40u);  // towards black
}
}  // namespace
