// TrueType text on the GDI device: the capitals as tall as the text height, the drawn width where
// the front end aligned it, and the weight and slant asked for.
#include "GdiTestSupport.h"
#include "kit/gs/GsRenderTarget.h"
#include <cmath>

namespace {
using gditest::MemoryDc;
using gditest::Screen;

const ODCOLORREF kRed = ODRGB(255, 0, 0), kWhite = ODRGB(255, 255, 255);

OdDbBlockTableRecordPtr modelSpace(OdDbDatabase& db) { return db.getModelSpaceId().openAs<OdDbBlockTableRecord>(); }

OdDbObjectId arialStyle(OdDbDatabase& db) {
  auto st = odMake<OdDbTextStyleTableRecord>();
  st->name = L"ARIAL";
  st->fileName = L"arial.ttf";
  st->typeface = L"Arial";
  OdDbObjectId id = db.addObject(st);
  db.table(db.getTextStyleTableId())->add(id, L"ARIAL");
  return id;
}

// A drawing whose extents are fixed by a green frame from (-20, -20) to (120, 60), 560 pixels wide:
// 4 pixels a unit.
OdDbDatabasePtr framed() {
  auto db = OdDbDatabase::createWithDefaults();
  auto ms = modelSpace(*db);
  const OdGePoint3d c[4] = {{-20, -20, 0}, {120, -20, 0}, {120, 60, 0}, {-20, 60, 0}};
  for (int i = 0; i < 4; ++i) {
    auto l = odMake<OdDbLine>();
    l->start = c[i];
    l->end = c[(i + 1) % 4];
    l->setColorIndex(3);
    ms->appendOdDbEntity(l);
  }
  return db;
}

OdDbText* addText(OdDbDatabase& db, const wchar_t* s, double height) {
  auto t = odMake<OdDbText>();
  t->text = s;
  t->height = height;
  t->setColorIndex(1);
  t->textStyle = arialStyle(db);
  OdDbText* raw = t.get();
  modelSpace(db)->appendOdDbEntity(t);
  return raw;
}

// The world box of the red pixels.
struct Ink {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  long pixels = 0;
};
Ink redInk(const Screen& s) {
  Ink ink;
  OdGeMatrix3d toWorld = s.device->viewAt(0)->worldToDeviceMatrix().inverse();
  for (int y = 0; y < s.mem.h; ++y)
    for (int x = 0; x < s.mem.w; ++x) {
      if (s.mem.at(x, y) != kRed) continue;
      ++ink.pixels;
      for (double dx : {0.0, 1.0})
        for (double dy : {0.0, 1.0}) {
          OdGePoint3d w = toWorld * OdGePoint3d(x + dx, y + dy, 0);
          ink.x0 = std::min(ink.x0, w.x); ink.x1 = std::max(ink.x1, w.x);
          ink.y0 = std::min(ink.y0, w.y); ink.y1 = std::max(ink.y1, w.y);
        }
    }
  return ink;
}

TEST(GsGdiTextSize, CapitalsAreAsTallAsTheTextHeight) {
  struct Case { double height, widthFactor; };
  for (const Case& c : {Case{10, 1}, Case{20, 1}, Case{10, 2}}) {
    auto db = framed();
    OdDbText* t = addText(*db, L"H", c.height);
    t->widthFactor = c.widthFactor;
    Screen s(db, 560, 320, kWhite);
    Ink ink = redInk(s);
    ASSERT_GT(ink.pixels, 0) << c.height;
    // the capital stands on the baseline and reaches the text height (a pixel's rounding either way)
    EXPECT_NEAR(ink.y0, 0, 0.6) << c.height;
    EXPECT_NEAR(ink.y1 - ink.y0, c.height, 0.1 * c.height + 0.5) << c.height;
    // the stroke widths and advance follow the width factor: H is about 0.7 of the height wide
    EXPECT_NEAR((ink.x1 - ink.x0) / (c.height * c.widthFactor), 0.72, 0.12) << c.height << " " << c.widthFactor;
  }
}

TEST(GsGdiTextSize, AlignedTextLandsWhereTheFrontEndPlacedIt) {
  // "HHHH" of height 10 aligned on (50, 20); its ink starts and ends within a side bearing of its box
  struct Case { OdDb::TextHorzMode h; OdDb::TextVertMode v; double left, right, bottom, top; };
  const double w = 4 * 0.722 * 10 * 2048 / 1614;  // four advances of a capital H
  const Case cases[] = {
      {OdDb::kTextLeft, OdDb::kTextBase, 50, 50 + w, 20, 30},
      {OdDb::kTextCenter, OdDb::kTextBase, 50 - w / 2, 50 + w / 2, 20, 30},
      {OdDb::kTextRight, OdDb::kTextBase, 50 - w, 50, 20, 30},
      {OdDb::kTextMid, OdDb::kTextBase, 50 - w / 2, 50 + w / 2, 15, 25},
      {OdDb::kTextRight, OdDb::kTextTop, 50 - w, 50, 10, 20},
      {OdDb::kTextLeft, OdDb::kTextVertMid, 50, 50 + w, 15, 25},
  };
  for (const Case& c : cases) {
    auto db = framed();
    OdDbText* t = addText(*db, L"HHHH", 10);
    t->horzMode = c.h;
    t->vertMode = c.v;
    t->position = t->alignmentPoint = OdGePoint3d(50, 20, 0);
    Screen s(db, 560, 320, kWhite);
    Ink ink = redInk(s);
    ASSERT_GT(ink.pixels, 0) << c.h << " " << c.v;
    EXPECT_NEAR(ink.x0, c.left, 1.5) << c.h << " " << c.v;
    EXPECT_NEAR(ink.x1, c.right, 1.5) << c.h << " " << c.v;
    EXPECT_NEAR(ink.y0, c.bottom, 0.6) << c.h << " " << c.v;
    EXPECT_NEAR(ink.y1, c.top, 1.1) << c.h << " " << c.v;
  }
}

TEST(GsGdiTextSize, FitAndAlignedTextsSpanTheirTwoPoints) {
  // many narrow characters squeezed by fit: no per-character rounding may add up past the end
  struct Case { OdDb::TextHorzMode mode; const wchar_t* text; double height; };
  const Case cases[] = {
      {OdDb::kTextFit, L"HHHHH", 10},
      {OdDb::kTextAlign, L"HHHHH", 10 * 100 / (5 * 0.722 * 10 * 2048 / 1614)},
      {OdDb::kTextFit, L"FITTED-TEXT-FITTED-TEXT-FITTED-TEXT", 10},
  };
  for (const Case& c : cases) {
    auto db = framed();
    OdDbText* t = addText(*db, c.text, 10);
    t->horzMode = c.mode;
    t->position = OdGePoint3d(0, 0, 0);
    t->alignmentPoint = OdGePoint3d(100, 0, 0);
    Screen s(db, 560, 320, kWhite);
    Ink ink = redInk(s);
    ASSERT_GT(ink.pixels, 0) << c.mode;
    // the first and last side bearings (about a tenth of an advance) stay inside the two points
    EXPECT_GT(ink.x0, -0.5) << c.mode;
    EXPECT_LT(ink.x0, 3.5) << c.mode;
    EXPECT_GT(ink.x1, 96.5) << c.mode;
    EXPECT_LT(ink.x1, 100.5) << c.mode;
    // fit keeps the height; aligned scales it with the width
    EXPECT_NEAR(ink.y1 - ink.y0, c.height, 0.1 * c.height + 0.5) << c.mode;
  }
}

TEST(GsGdiTextSize, MTextRightAttachedEndsAtItsLocation) {
  // a top-right attached block: the longest line's ink ends at the location, the first line's
  // capitals hang from it
  auto db = framed();
  auto m = odMake<OdDbMText>();
  m->contents = L"HELLO WORLD\\PHI";
  m->textHeight = 5;
  m->location = OdGePoint3d(100, 40, 0);
  m->attachment = OdDbMText::kTopRight;
  m->setColorIndex(1);
  m->textStyle = arialStyle(*db);
  modelSpace(*db)->appendOdDbEntity(m);
  Screen s(db, 560, 320, kWhite);
  Ink ink = redInk(s);
  ASSERT_GT(ink.pixels, 0);
  EXPECT_NEAR(ink.x1, 100, 1.0);
  EXPECT_NEAR(ink.y1, 40, 0.6);
  // "HELLO WORLD": 7.28 em of advances in a proportional face, less the side bearings
  EXPECT_NEAR(ink.x1 - ink.x0, 7.28 * 5 * 2048 / 1614 - 1, 3);
}

// Draws one text straight onto the device's back end.
class ProbeDevice : public OdGsGdiDevice {
public:
  Ink draw(MemoryDc& mem, const wchar_t* str, bool bold, bool italic) {
    properties().putAt(L"WindowHDC", OdGsVariant(static_cast<long long>(reinterpret_cast<intptr_t>(mem.dc))));
    onSize(OdGsDCRect(OdGsDCPoint(0, mem.h), OdGsDCPoint(mem.w, 0)));
    OdGsRenderTarget* target = beginUpdate();
    Ink ink;
    if (!target) return ink;
    OdString text(str), face(L"Arial");
    OdGsDeviceText t;
    t.text = text.str();
    t.typeface = &face;
    t.origin = OdGePoint2d(20, 150);
    t.xDir = OdGeVector2d(100, 0);
    t.yDir = OdGeVector2d(0, -100);
    t.bold = bold;
    t.italic = italic;
    OdGsDrawStyle st;
    st.color = kRed;
    target->beginFrame(mem.w, mem.h, kWhite);
    target->text(st, t);
    target->endFrame();
    endUpdate();
    // device pixels: x right, y down; the italic lean shows as the ink's mean x over its upper half
    // against its lower half
    double upper = 0, lower = 0;
    long nu = 0, nl = 0;
    for (int y = 0; y < mem.h; ++y)
      for (int x = 0; x < mem.w; ++x) {
        if (mem.at(x, y) != kRed) continue;
        ++ink.pixels;
        ink.x0 = std::min<double>(ink.x0, x); ink.x1 = std::max<double>(ink.x1, x);
        ink.y0 = std::min<double>(ink.y0, y); ink.y1 = std::max<double>(ink.y1, y);
        if (y < 100) { upper += x; ++nu; } else { lower += x; ++nl; }
      }
    lean = nu && nl ? upper / nu - lower / nl : 0;
    return ink;
  }
  double lean = 0;
};

TEST(GsGdiTextSize, BoldAndItalicReachTheFont) {
  struct Case { bool bold, italic; };
  MemoryDc mem(400, 200);
  auto regularDev = odMake<ProbeDevice>();
  Ink regular = regularDev->draw(mem, L"I", false, false);
  ASSERT_GT(regular.pixels, 100);
  EXPECT_NEAR(regularDev->lean, 0, 1.5);
  EXPECT_NEAR(regular.y1 + 1 - regular.y0, 100, 6);  // the capital I spans the height
  for (const Case& c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    auto dev = odMake<ProbeDevice>();
    Ink ink = dev->draw(mem, L"I", c.bold, c.italic);
    ASSERT_GT(ink.pixels, 100) << c.bold << c.italic;
    if (c.bold) EXPECT_GT(double(ink.pixels), 1.3 * double(regular.pixels)) << c.italic;
    else EXPECT_LT(double(ink.pixels), 1.15 * double(regular.pixels));
    if (c.italic) EXPECT_GT(dev->lean, 5) << c.bold;
    else EXPECT_NEAR(dev->lean, 0, 1.5) << c.bold;
  }
}

// Text too small to read (here under a pixel to two pixels tall; 4 pixels a unit) leaves its box in its
// colour where it stands instead of nothing.
TEST(GsGdiTextSize, TextTooSmallToReadLeavesAMark) {
  for (double height : {0.1, 0.3, 0.6}) {
    auto db = framed();
    OdDbText* t = addText(*db, L"SMALL PRINT", height);
    t->position = OdGePoint3d(40, 20, 0);
    Screen s(db, 560, 320, kWhite);
    Ink ink = redInk(s);
    ASSERT_GT(ink.pixels, 0) << height;
    EXPECT_NEAR(ink.x0, 40, 1) << height;
    EXPECT_NEAR(ink.y0, 20, 1) << height;
    EXPECT_LT(ink.y1 - ink.y0, 2) << height;
  }
}

}  // namespace
