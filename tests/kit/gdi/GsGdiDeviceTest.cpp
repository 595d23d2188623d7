// The GDI device under Wine: drawings rendered into a memory device context, pixels checked.
#include "GdiTestSupport.h"
#include <cmath>
#include <vector>

namespace {
using gditest::MemoryDc;
using gditest::Screen;

// The record goes into the database first, because that gives it the id under which the layer
// table then lists it. The returned id is what addLine takes as its layer.
OdDbObjectId addLayer(OdDbDatabase& db, const wchar_t* name, int color) {
  auto l = odMake<OdDbLayerTableRecord>();
  l->name = name;
  l->color = OdCmColor::fromIndex(color);
  OdDbObjectId id = db.addObject(l);
  db.table(db.getLayerTableId())->add(id, name);
  return id;
}

// Appends a line to model space and returns its id, so that a caller can still change the stored
// entity, as the dashed-line test does with its linetype. A null layer id stands for layer zero,
// and colour index 256 makes a line take its layer's colour.
OdDbObjectId addLine(OdDbDatabase& db, OdGePoint3d a, OdGePoint3d b, int color, OdDbObjectId layer = OdDbObjectId()) {
  auto l = odMake<OdDbLine>();
  l->start = a;
  l->end = b;
  l->setColorIndex(color);
  l->setLayer(layer.isNull() ? db.getLayerZeroId() : layer);
  return db.getModelSpaceId().openAs<OdDbBlockTableRecord>()->appendOdDbEntity(l);
}

TEST(GsGdiDevice, RedLineLandsOnTheExpectedPixelsAfterZoomExtents) {
  auto db = OdDbDatabase::createWithDefaults();
  addLine(*db, {0, 0, 0}, {100, 0, 0}, 1);
  addLine(*db, {0, 50, 0}, {100, 50, 0}, 7);
  Screen s(db, 200, 200, ODRGB(255, 255, 255));
  EXPECT_EQ(s.at(50, 0), ODRGB(255, 0, 0));
  EXPECT_EQ(s.at(50, 50), ODRGB(0, 0, 0));
  // The drawing spans y from 0 to 50, so the middle pixel falls near y = 25, between the two
  // lines, and must keep the background.
  EXPECT_EQ(s.mem.at(100, 100), ODRGB(255, 255, 255));
  OdGePoint3d p = s.px(50, 0);
  // Device y grows downwards, so this looks four pixels above the red line, on the side of the
  // other one. A line drawn too thick would show here.
  EXPECT_EQ(s.mem.at(int(p.x), int(p.y) - 4), ODRGB(255, 255, 255));
}

TEST(GsGdiDevice, MonochromePaletteDrawsBlackOnWhite) {
  auto db = OdDbDatabase::createWithDefaults();
  addLine(*db, {0, 0, 0}, {100, 0, 0}, 7);
  addLine(*db, {0, 50, 0}, {100, 50, 0}, 3);
  Screen dark(db, 200, 200, 0);
  EXPECT_EQ(dark.at(50, 0), ODRGB(255, 255, 255));
  EXPECT_EQ(dark.mem.at(100, 100), 0u);
  // The background passed is black again, yet the page must come out white, and the green line
  // must turn black just like the one of index 7.
  Screen mono(db, 200, 200, 0, true);
  EXPECT_EQ(mono.at(50, 0), 0u);
  EXPECT_EQ(mono.at(50, 50), 0u);
  EXPECT_EQ(mono.mem.at(100, 100), ODRGB(255, 255, 255));
}

TEST(GsGdiDevice, LayerOffOrFrozenDrawsNothingAndRollTurnsThePicture) {
  auto db = OdDbDatabase::createWithDefaults();
  OdDbObjectId off = addLayer(*db, L"OFF", 1), frozen = addLayer(*db, L"FROZEN", 1);
  off.openAs<OdDbLayerTableRecord>()->setIsOff(true);
  frozen.openAs<OdDbLayerTableRecord>()->setIsFrozen(true);
  addLine(*db, {0, 0, 0}, {100, 0, 0}, 3);
  // With index 256 these two lines would be red, their layers' colour, if they were drawn. The
  // green line on layer zero proves that the picture is not simply blank.
  addLine(*db, {0, 20, 0}, {100, 20, 0}, 256, off);
  addLine(*db, {0, 40, 0}, {100, 40, 0}, 256, frozen);
  Screen s(db, 200, 200, ODRGB(255, 255, 255));
  EXPECT_EQ(s.at(50, 0), ODRGB(0, 255, 0));
  EXPECT_EQ(s.at(50, 20), ODRGB(255, 255, 255));
  EXPECT_EQ(s.at(50, 40), ODRGB(255, 255, 255));
  // a roll of 90 degrees turns the horizontal line upright about the view's target
  OdGsView* v = s.device->viewAt(0);
  OdGePoint3d t = v->target();
  // Taken before the roll, because afterwards the same world point maps to another pixel. The old
  // place is needed at the end to check that the line has left it.
  OdGePoint3d before = s.px(90, 0);
  v->roll(M_PI / 2);
  // The roll changes the view, and update() draws it again; the pixel checks below read that
  // second picture.
  s.device->update();
  OdGePoint3d c = s.px(t.x, t.y), a = s.px(10, 0), b = s.px(90, 0);
  EXPECT_NEAR(a.x, b.x, 1.0);  // upright
  EXPECT_NEAR(c.x, 100, 1.0);
  EXPECT_EQ(s.at(90, 0), ODRGB(0, 255, 0));
  EXPECT_EQ(s.mem.at(int(before.x), int(before.y)), ODRGB(255, 255, 255));
}

OdDbBlockTableRecordPtr modelSpace(OdDbDatabase& db) { return db.getModelSpaceId().openAs<OdDbBlockTableRecord>(); }

TEST(GsGdiDevice, DashedLineHasGaps) {
  auto db = OdDbDatabase::createWithDefaults();
  auto lt = odMake<OdDbLinetypeTableRecord>();
  lt->name = L"DASHED";
  OdDbLinetypeTableRecord::Dash dash, gap;
  dash.length = 5;
  gap.length = -2.5;
  // A positive length draws and a negative one skips. The pattern length is the sum without signs,
  // 5 + 2.5 = 7.5, after which the dashes repeat.
  lt->dashes = {dash, gap};
  lt->patternLength = 7.5;
  OdDbObjectId ltId = db->addObject(lt);
  db->table(db->getLinetypeTableId())->add(ltId, lt->name);
  OdDbObjectId dashed = addLine(*db, {0, 0, 0}, {100, 0, 0}, 1);
  dashed.openAs<OdDbEntity>()->setLinetype(ltId);
  addLine(*db, {0, 10, 0}, {100, 10, 0}, 1);
  // The width governs the scale here, at roughly 4 pixels a unit, so a gap of 2.5 units is about
  // 10 pixels wide and a sample in its middle stays clear of the dash ends.
  Screen s(db, 408, 100, ODRGB(255, 255, 255));
  // One cycle draws 0 to 5 and skips 5 to 7.5. So 2.5 is the middle of the first dash, 6.25 the
  // middle of the gap, and 10 = 7.5 + 2.5 the middle of the second dash. The continuous line at y
  // = 10 has ink at 6.25 as well.
  EXPECT_EQ(s.at(2.5, 0), ODRGB(255, 0, 0));
  EXPECT_EQ(s.at(6.25, 0), ODRGB(255, 255, 255));
  EXPECT_EQ(s.at(10, 0), ODRGB(255, 0, 0));
  EXPECT_EQ(s.at(6.25, 10), ODRGB(255, 0, 0));
}

TEST(GsGdiDevice, SolidHatchFillsItsInteriorButNotItsIsland) {
  auto db = OdDbDatabase::createWithDefaults();
  auto h = odMake<OdDbHatch>();
  h->solidFill = true;
  h->setColorIndex(1);
  OdDbHatch::Loop outer, island;
  outer.flags = OdDbHatch::kPolyline | OdDbHatch::kExternal;
  outer.points = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  island.flags = OdDbHatch::kPolyline | OdDbHatch::kOutermost;
  island.points = {{30, 30}, {70, 30}, {70, 70}, {30, 70}};
  h->loops = {outer, island};
  modelSpace(*db)->appendOdDbEntity(h);
  Screen s(db, 204, 204, ODRGB(255, 255, 255));
  // The first two points lie inside the outer loop alone, at a corner and between the island's
  // right side (70) and the edge (100). The third lies inside both loops and must stay empty.
  EXPECT_EQ(s.at(10, 10), ODRGB(255, 0, 0));
  EXPECT_EQ(s.at(85, 50), ODRGB(255, 0, 0));
  EXPECT_EQ(s.at(50, 50), ODRGB(255, 255, 255));
}

TEST(GsGdiDevice, PaperViewportShowsOnlyWhatLiesInsideIt) {
  auto db = OdDbDatabase::createWithDefaults();
  addLine(*db, {0, 0, 0}, {100, 0, 0}, 1);    // inside the viewport's view
  addLine(*db, {500, 0, 0}, {600, 0, 0}, 3);  // far outside it
  auto paper = db->getPaperSpaceId().openAs<OdDbBlockTableRecord>();
  auto frame = odMake<OdDbLine>();
  // A single diagonal across the sheet. It sets the paper extents to 300 by 200, and its blue
  // pixels show that paper space itself is drawn beside the viewport.
  frame->start = {0, 0, 0};
  frame->end = {300, 200, 0};
  frame->setColorIndex(5);
  paper->appendOdDbEntity(frame);
  auto vp = odMake<OdDbViewport>();
  vp->number = 2;
  vp->centerPoint = {150, 100, 0};
  vp->width = 100;
  vp->height = 50;
  // The view height equals the viewport's height, so the scale is 1 and the viewport shows x from
  // 0 to 100 and y from -25 to 25. The green line starts at x = 500, 400 units past the right
  // edge.
  vp->viewCenter = {50, 0};
  vp->viewHeight = 50;
  paper->appendOdDbEntity(vp);
  // Leaving tile mode and choosing the layout must come before the Screen is built, since its
  // views are made for the layout that is active then.
  db->header().tileMode = 0;
  db->setCurrentLayout(L"Layout1");
  Screen s(db, 300, 200, ODRGB(255, 255, 255));
  ASSERT_GE(s.device->numViews(), 2);
  // This is a model point, so it goes through the matrix of the viewport's view and not that of
  // the sheet's view 0. The blue diagonal crosses the viewport's centre too, so red here also
  // means that the viewport's content lies on top.
  OdGePoint3d mid = s.device->viewAt(1)->worldToDeviceMatrix() * OdGePoint3d(50, 0, 0);
  EXPECT_EQ(s.mem.at(int(mid.x), int(mid.y)), ODRGB(255, 0, 0));
  int green = 0, blue = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      green += s.mem.at(x, y) == ODRGB(0, 255, 0);
      blue += s.mem.at(x, y) == ODRGB(0, 0, 255);
    }
  EXPECT_EQ(green, 0);
  EXPECT_GT(blue, 0);
}

TEST(GsGdiDevice, TextDrawsThroughATrueTypeFont) {
  auto db = OdDbDatabase::createWithDefaults();
  auto t = odMake<OdDbText>();
  t->text = L"WWWW";
  t->height = 10;
  t->setColorIndex(1);
  modelSpace(*db)->appendOdDbEntity(t);
  // Gives the extents something besides the text, in green so that its pixels do not enter the red
  // count.
  addLine(*db, {0, -2, 0}, {30, -2, 0}, 3);
  Screen s(db, 300, 200, ODRGB(255, 255, 255));
  int red = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) red += s.mem.at(x, y) == ODRGB(255, 0, 0);
  EXPECT_GT(red, 50);
}

TEST(GsGdiDevice, DrawsIntoAWindowThroughItsDoubleBuffer) {
  auto db = OdDbDatabase::createWithDefaults();
  addLine(*db, {0, 0, 0}, {100, 0, 0}, 1);
  addLine(*db, {0, 50, 0}, {100, 50, 0}, 3);
  // STATIC is a predefined window class, so none has to be registered, and a popup without a
  // border has a client area of the full 200 by 200.
  HWND wnd = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(wnd);
  odgsRegisterWinGdiModule();
  OdGsDevicePtr gdi = odgsLoadModule(L"WinGDI.txv")->createDevice();
  EXPECT_TRUE(gdi->properties().putAt(L"WindowHWND", OdGsVariant(static_cast<long long>(reinterpret_cast<intptr_t>(wnd)))));
  EXPECT_TRUE(gdi->properties().putAt(L"DoubleBufferEnabled", OdGsVariant(true)));
  EXPECT_FALSE(gdi->properties().putAt(L"NoSuchProperty", OdGsVariant(1)));
  auto ctx = OdGiContextForDbDatabase::createObject();
  ctx->setDatabase(db.get());
  OdGsDevicePtr device = OdDbGsManager::setupActiveLayoutViews(gdi.get(), ctx.get());
  device->setBackgroundColor(ODRGB(255, 255, 255));
  device->setLogicalPalette(odcmAcadLightPalette(), 256);
  RECT rc;
  GetClientRect(wnd, &rc);
  // The rectangle is given from its lower left to its upper right corner. Device y grows
  // downwards, so bottom (200) belongs to the first point and top (0) to the second. The size is
  // set before the zoom, which fits the drawing to it.
  device->onSize(OdGsDCRect(OdGsDCPoint(rc.left, rc.bottom), OdGsDCPoint(rc.right, rc.top)));
  // The factor leaves a margin of 2 percent: 100 units take 200 / 102, about 1.96 pixels each.
  OdAbstractViewPEPtr(device->viewAt(0))->zoomExtents(device->viewAt(0), nullptr, 1.02);
  device->update();
  OdGePoint3d p = device->viewAt(0)->worldToDeviceMatrix() * OdGePoint3d(50, 0, 0);
  HDC dc = GetDC(wnd);
  // Read from the window itself, so the picture must have been copied out of the back buffer by
  // update().
  EXPECT_EQ(GetPixel(dc, int(p.x), int(p.y)), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, int(p.x), int(p.y) - 5), RGB(255, 255, 255));
  ReleaseDC(wnd, dc);
  DestroyWindow(wnd);
}

// Back-buffer lines at every slope, whole in the window and then zoomed in so far that their ends lie hundreds of
// thousands of pixels outside it (the stepping starts deep into the line): each pixel drawn lies on the line.
TEST(GsGdiDevice, LinesReachingFarOutsideTheWindowStayOnTheirCourse) {
  // Through a point beside the view's centre, about which the zoom goes.
  for (double angle : {0.0, 0.004, 0.37, 0.8, 1.2, 1.5707, 2.0, 2.7, 3.1}) {
    const OdGeVector3d d(45 * std::cos(angle), 45 * std::sin(angle), 0);
    const OdGePoint3d e[2] = {OdGePoint3d(50.003, 49.998, 0) - d, OdGePoint3d(50.003, 49.998, 0) + d};
    auto db = OdDbDatabase::createWithDefaults();
    addLine(*db, e[0], e[1], 1);
    // Two tiny marks at opposite corners hold the extents at 0 to 100 whatever the angle, and
    // being black they do not count as red.
    addLine(*db, {0, 0, 0}, {0, 0.01, 0}, 7);  // the extents: the square of the lines
    addLine(*db, {100, 100, 0}, {100, 99.99, 0}, 7);
    Screen s(db, 200, 200, ODRGB(255, 255, 255));
    for (double zoom : {1.0, 3000.0}) {
      if (zoom != 1) {
        // At about 2 pixels a unit, zoom 3000 gives some 6000, which puts the ends 45 units away
        // at about 270,000 pixels. The offset of 0.003 and 0.002 from the centre becomes about 18
        // and 12 pixels, so the line still crosses the window.
        s.device->viewAt(0)->zoom(zoom);
        s.device->update();
      }
      const OdGePoint3d a = s.px(e[0].x, e[0].y), b = s.px(e[1].x, e[1].y);
      const double len = std::hypot(b.x - a.x, b.y - a.y);
      long red = 0;
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
          if (s.mem.at(x, y) != ODRGB(255, 0, 0)) continue;
          ++red;
          // The cross product of the line's direction with the vector from its start to the
          // pixel's centre, divided by the length, is the distance from the line. For a level line
          // it comes down to |y + 0.5 - a.y|.
          const double off = std::fabs((b.x - a.x) * (y + 0.5 - a.y) - (b.y - a.y) * (x + 0.5 - a.x)) / len;
          EXPECT_LE(off, 1.0) << "angle " << angle << " zoom " << zoom << " pixel " << x << "," << y;
        }
      // Without this an empty picture would pass, since the distance check looks at red pixels
      // alone.
      EXPECT_GT(red, 100) << "angle " << angle << " zoom " << zoom;
    }
  }
}

TEST(GsGdiDevice, BackBufferLinesMarkTheStepsOfTheirFlooredEndsWithinTheWindowOrCrossingIt) {
  // From the floored device ends, step i of the major axis moves the minor one by (2 i minor + major) / (2 major),
  // rounded down, the last point left out: exactly those pixels, whether the line lies in the window or crosses it.
  for (double zoom : {1.0, 6.0})
    for (double angle : {0.0, 0.3, 0.785398, 1.0, 1.5707963, 1.9, 2.5, 3.14159265, 3.6, 4.3, 4.71238898, 5.2, 5.9}) {
      // The line is 40 units long, about 80 pixels at zoom 1, which fits the window, and about 480
      // at zoom 6, which runs out of it on both sides.
      const OdGeVector3d d(20 * std::cos(angle), 20 * std::sin(angle), 0);
      const OdGePoint3d e[2] = {OdGePoint3d(50.003, 49.998, 0) - d, OdGePoint3d(50.003, 49.998, 0) + d};
      auto db = OdDbDatabase::createWithDefaults();
      addLine(*db, e[0], e[1], 1);
      addLine(*db, {0, 0, 0}, {0, 0.01, 0}, 7);  // the extents: a square around the line's centre
      addLine(*db, {100, 100, 0}, {100, 99.99, 0}, 7);
      Screen s(db, 200, 200, ODRGB(255, 255, 255));
      if (zoom != 1) {
        s.device->viewAt(0)->zoom(zoom);
        s.device->update();
      }
      const OdGePoint3d a = s.px(e[0].x, e[0].y), b = s.px(e[1].x, e[1].y);
      // Floor and not a plain cast: at zoom 6 ends can be negative, and a cast would round -0.5 to
      // 0 instead of -1.
      const long x0 = long(std::floor(a.x)), y0 = long(std::floor(a.y)), x1 = long(std::floor(b.x)), y1 = long(std::floor(b.y));
      const long dx = x1 - x0, dy = y1 - y0, adx = std::labs(dx), ady = std::labs(dy), major = std::max(adx, ady);
      const long minor = std::min(adx, ady), sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
      std::vector<bool> expected(200 * 200, false);
      long inside = 0;
      for (long i = 0; i < major; ++i) {
        // Worked for major 10 and minor 4: steps 1 to 4 give 18/20, 26/20, 34/20 and 42/20, so 0,
        // 1, 1 and 2. The 64-bit product cannot overflow where long has 32 bits.
        const long q = long((2 * int64_t(i) * minor + major) / (2 * int64_t(major)));
        const long x = adx >= ady ? x0 + sx * i : x0 + sx * q, y = adx >= ady ? y0 + sy * q : y0 + sy * i;
        // Clipping happens per pixel after the stepping, so the rounding still counts from the
        // line's true start and not from where it enters the window. The bounds test must also
        // come before the index is used.
        if (x >= 0 && x < 200 && y >= 0 && y < 200 && !expected[size_t(y * 200 + x)]) {
          expected[size_t(y * 200 + x)] = true;
          ++inside;
        }
      }
      ASSERT_GT(inside, 50) << "zoom " << zoom << " angle " << angle;
      long wrong = 0;
      // Counts both kinds of error, a red pixel that was not expected and an expected one that is
      // not red.
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) wrong += (s.mem.at(x, y) == ODRGB(255, 0, 0)) != expected[size_t(y * 200 + x)];
      EXPECT_EQ(wrong, 0) << "zoom " << zoom << " angle " << angle;
    }
}

TEST(GsGdiDevice, BackBufferAndDirectDrawingGiveTheSamePicture) {
  // thin lines and fills go straight into the back buffer; drawn on the target itself they go through GDI
  auto db = OdDbDatabase::createWithDefaults();
  for (int i = 0; i < 12; ++i) addLine(*db, {0, i * 8.0, 0}, {100, 100 - i * 8.0, 0}, 1 + i % 6);
  auto arc = odMake<OdDbArc>();
  arc->center = {50, 50, 0};
  arc->radius = 30;
  arc->endAngle = 4;
  arc->setColorIndex(3);
  modelSpace(*db)->appendOdDbEntity(arc);
  auto h = odMake<OdDbHatch>();
  h->solidFill = true;
  h->setColorIndex(5);
  OdDbHatch::Loop outer, island;
  outer.flags = OdDbHatch::kPolyline | OdDbHatch::kExternal;
  outer.points = {{10, 10}, {45, 12}, {40, 45}, {12, 40}};
  island.flags = OdDbHatch::kPolyline | OdDbHatch::kOutermost;
  island.points = {{20, 20}, {30, 20}, {30, 30}, {20, 30}};
  h->loops = {outer, island};
  modelSpace(*db)->appendOdDbEntity(h);
  // The two screens differ in the last argument alone, so a differing pixel comes from the way of
  // drawing and not from the content.
  Screen direct(db, 200, 200, ODRGB(255, 255, 255), false, true);
  Screen gdi(db, 200, 200, ODRGB(255, 255, 255), false, false);
  long ink = 0, differ = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      ODCOLORREF a = direct.mem.at(x, y), b = gdi.mem.at(x, y);
      ink += a != ODRGB(255, 255, 255);
      differ += a != b;
    }
  EXPECT_GT(ink, 1500);
  // Fewer than one pixel in twenty of the ink may differ; with 1600 inked pixels that is at most
  // 79. The minimum of ink above keeps this share meaningful.
  EXPECT_LT(differ, ink / 20) << differ << " of " << ink;
}

}  // namespace
