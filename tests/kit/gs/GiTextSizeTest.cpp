// Text size, placement and style in the front end and the raster back end: heights are those of the
// capitals, widths those of a proportional face whose capitals have that height.
#include "GsTestSupport.h"
#include "kit/gs/GiMTextLayout.h"
#include "kit/gs/GiVectorizer.h"
#include <cmath>
#include <set>

namespace {
// Checks text from the width estimate, through the vectorizer's runs, to painted pixels and the
// calls a render target receives. The drawing tests build fresh databases, add one text through
// the helpers, adjust it through the returned pointer and only then vectorize or render, so
// changes to an entity must come before that step. Expected widths share one rule: an advance in
// ems times 2048 / 1614 gives the advance as a multiple of the capital height. For H that is about
// 0.916, or 9.16 units at height 10.
const ODCOLORREF kRed = ODRGB(255, 0, 0);
// advance of a capital H against the capital height in a proportional face
const double kAdvanceH = 0.722 * 2048 / 1614;

OdDbBlockTableRecordPtr modelSpace(OdDbDatabase& db) { return db.getModelSpaceId().openAs<OdDbBlockTableRecord>(); }

// A TrueType style; flags, when given, ride in the style's extended data after the face name.
OdDbObjectId trueTypeStyle(OdDbDatabase& db, const wchar_t* name, int64_t flags = -1) {
  auto st = odMake<OdDbTextStyleTableRecord>();
  st->name = name;
  st->fileName = L"arial.ttf";
  st->typeface = L"Arial";
  // A negative value means no extended data at all, which differs from 0: zero would still write
  // the face name with neither style bit set.
  if (flags >= 0) {
    st->xDataForWrite().append({OdResBuf::makeString(1001, L"ACAD"), OdResBuf::makeString(1000, L"Arial"), OdResBuf::makeInt(1071, flags)});
  }
  // The record needs its id from the database before the text style table can list it under its
  // name.
  OdDbObjectId id = db.addObject(st);
  db.table(db.getTextStyleTableId())->add(id, name);
  return id;
}

OdDbText* addText(OdDbDatabase& db, const wchar_t* s, double height, OdDbObjectId style) {
  auto t = odMake<OdDbText>();
  t->text = s;
  t->height = height;
  // Index 1 is red, the colour the raster test searches for in the image.
  t->setColorIndex(1);
  t->textStyle = style;
  // The raw pointer owns nothing. It stays usable only while the database holds the entity, so
  // callers keep the database alive as long as they use it.
  OdDbText* raw = t.get();
  modelSpace(db)->appendOdDbEntity(t);
  return raw;
}

OdDbMText* addMText(OdDbDatabase& db, const wchar_t* s, double height, OdDbObjectId style) {
  auto m = odMake<OdDbMText>();
  m->contents = s;
  m->textHeight = height;
  m->setColorIndex(1);
  m->textStyle = style;
  OdDbMText* raw = m.get();
  modelSpace(db)->appendOdDbEntity(m);
  return raw;
}

OdGiDisplayList vectorize(const OdDbDatabasePtr& db) {
  OdGiDisplayList list;
  // The vectorizer writes into the list by reference; the result reflects the entities as they are
  // at this call, and later edits need another one.
  OdGiVectorizer v(*db, list);
  v.vectorizeBlock(db->getModelSpaceId());
  return list;
}

TEST(GiTextSize, WidthEstimateIsThatOfAFaceWhoseCapitalsHaveTheHeight) {
  struct Case { const wchar_t* text; double ems; };  // advances in ems of the face
  // Each sum adds the advances character by character: five i of 0.222 give 1.11 ems. Ten H give
  // 7.22 ems, which at height 10 is 7.22 * 10 * 2048 / 1614, about 91.6 units.
  const Case cases[] = {{L"HHHHHHHHHH", 7.22}, {L"iiiii", 1.11}, {L"mmmm", 3.332}, {L"Hello, World", 0.722 + 0.556 + 0.222 * 2 + 0.556 + 0.278 * 2 + 0.944 + 0.556 + 0.333 + 0.222 + 0.556}};
  for (const Case& c : cases) {
    OdGiMTextFormat f;
    f.height = 10;
    EXPECT_NEAR(odgiEstimateTextWidth(f, c.text), c.ems * 10 * 2048 / 1614, 0.05) << OdString(c.text).toUtf8();
    f.widthFactor = 0.5;
    EXPECT_NEAR(odgiEstimateTextWidth(f, c.text), c.ems * 5 * 2048 / 1614, 0.05) << OdString(c.text).toUtf8();
    // The format still has the width factor 0.5, so bold is compared with the halved regular
    // width. Only "wider" is required, not a fixed amount.
    f.bold = true;
    EXPECT_GT(odgiEstimateTextWidth(f, c.text), c.ems * 5 * 2048 / 1614) << OdString(c.text).toUtf8();
  }
}

TEST(GiTextSize, SingleLineAlignmentsPlaceTheRunByItsEstimatedWidth) {
  struct Case { OdDb::TextHorzMode h; OdDb::TextVertMode v; double fx, fy; };  // origin = anchor + (fx * width, fy * height)
  // Depth below the baseline as a share of the capital height, about 0.269. Bottom alignment
  // therefore lifts the baseline: at height 10 with the anchor at y = 20 it lies near 22.69.
  const double descent = 434.0 / 1614;
  const Case cases[] = {
      {OdDb::kTextLeft, OdDb::kTextBase, 0, 0},        {OdDb::kTextCenter, OdDb::kTextBase, -0.5, 0},
      {OdDb::kTextRight, OdDb::kTextBase, -1, 0},      {OdDb::kTextMid, OdDb::kTextBase, -0.5, -0.5},
      {OdDb::kTextLeft, OdDb::kTextTop, 0, -1},        {OdDb::kTextCenter, OdDb::kTextVertMid, -0.5, -0.5},
      {OdDb::kTextRight, OdDb::kTextBottom, -1, descent},
  };
  for (const Case& c : cases) {
    auto db = OdDbDatabase::createWithDefaults();
    OdDbText* t = addText(*db, L"HHHH", 10, trueTypeStyle(*db, L"A"));
    t->horzMode = c.h;
    t->vertMode = c.v;
    // Both points get the same value, so the expected origin does not depend on which of them a
    // mode uses as its anchor.
    t->position = t->alignmentPoint = OdGePoint3d(50, 20, 0);
    auto list = vectorize(db);
    ASSERT_EQ(list.texts.size(), 1u) << c.h << " " << c.v;
    const OdGiTextRun r = list.text(0);
    const double w = 4 * kAdvanceH * 10;
    EXPECT_NEAR(r.estimatedWidth, w, 1e-6) << c.h << " " << c.v;
    EXPECT_NEAR(r.yDir.length(), 10, 1e-9) << c.h << " " << c.v;
    // For centre with vertical middle, w is about 36.65, so the origin is expected near (50 -
    // 18.32, 20 - 5) = (31.68, 15).
    EXPECT_NEAR(r.origin.x, 50 + c.fx * w, 1e-6) << c.h << " " << c.v;
    EXPECT_NEAR(r.origin.y, 20 + c.fy * 10, 1e-6) << c.h << " " << c.v;
  }
}

TEST(GiTextSize, FitStretchesAndAlignedScalesToTheTwoPoints) {
  struct Case { OdDb::TextHorzMode mode; double height, widthFactor; };
  const double natural = 5 * kAdvanceH * 10;
  // Five H are naturally about 45.8 wide, so filling 100 units takes a factor of about 2.18. Fit
  // puts it all into the width factor and keeps height 10; aligned raises the height to about 21.8
  // and keeps the factor at 1.
  for (const Case& c : {Case{OdDb::kTextFit, 10, 100 / natural}, Case{OdDb::kTextAlign, 10 * 100 / natural, 1}}) {
    auto db = OdDbDatabase::createWithDefaults();
    OdDbText* t = addText(*db, L"HHHHH", 10, trueTypeStyle(*db, L"A"));
    t->horzMode = c.mode;
    t->position = OdGePoint3d(0, 0, 0);
    t->alignmentPoint = OdGePoint3d(100, 0, 0);
    auto list = vectorize(db);
    ASSERT_EQ(list.texts.size(), 1u) << c.mode;
    const OdGiTextRun r = list.text(0);
    EXPECT_NEAR(r.estimatedWidth, 100, 1e-6) << c.mode;
    EXPECT_NEAR(r.yDir.length(), c.height, 1e-6) << c.mode;
    // The length of xDir carries height times width factor, so both modes give about 21.8 here;
    // the length of yDir is what tells them apart.
    EXPECT_NEAR(r.xDir.length(), c.height * c.widthFactor, 1e-6) << c.mode;
    EXPECT_NEAR(r.origin.x, 0, 1e-9) << c.mode;
  }
}

TEST(GiTextSize, MTextWrapsByTheWidthOfTheFace) {
  // "HHHH HHHH" of height 10: each word 36.6 wide; a 70-unit box cannot hold both, an 80-unit one can
  struct Case { double width; size_t lines; };
  // With a space of 0.278 em, about 3.5 units, the unbroken line is about 76.8 wide, which falls
  // between the two boxes.
  for (const Case& c : {Case{70, 2}, Case{80, 1}}) {
    auto db = OdDbDatabase::createWithDefaults();
    OdDbMText* m = addMText(*db, L"HHHH HHHH", 10, trueTypeStyle(*db, L"A"));
    m->width = c.width;
    m->attachment = OdDbMText::kTopRight;
    m->location = OdGePoint3d(100, 0, 0);
    auto list = vectorize(db);
    std::set<double> baselines;
    // Lines are counted by distinct baselines, since a line may come as more than one run.
    // Rounding to a thousandth keeps floating-point noise from splitting one baseline into two.
    for (size_t i = 0; i < list.texts.size(); ++i) baselines.insert(std::round(list.text(i).origin.y * 1000) / 1000);
    EXPECT_EQ(baselines.size(), c.lines) << c.width;
    // right-aligned lines end at the location; the first line's capitals hang from it
    for (size_t i = 0; i < list.texts.size(); ++i) {
      const OdGiTextRun r = list.text(i);
      EXPECT_NEAR(r.origin.x + r.estimatedWidth, 100, 1e-6) << c.width;
      EXPECT_LT(r.origin.y + r.yDir.length(), 1e-9) << c.width;
    }
    EXPECT_NEAR(list.text(0).origin.y, -10, 1e-9) << c.width;
  }
}

TEST(GiTextSize, BoldAndItalicComeFromFontCodesAndTheStyle) {
  // A styleFlags of -1 creates the style without extended data; bold and italic are what the MTEXT
  // run must show.
  struct Case { const wchar_t* contents; int64_t styleFlags; bool bold, italic; };
  const Case cases[] = {
      {L"{\\fArial|b1|i1|c0|p34;W}", -1, true, true},
      {L"{\\fArial|b1|i0;W}", -1, true, false},
      {L"{\\fArial|b0|i1;W}", -1, false, true},
      {L"W", -1, false, false},
      {L"W", 0x02000000 | 0x22, true, false},          // a bold style (pitch and family in the low byte)
      {L"W", 0x01000000, false, true},                 // an italic style
      {L"{\\fArial|b0|i0;W}", 0x03000000, false, false}, // codes naming the face override the style
  };
  for (const Case& c : cases) {
    auto db = OdDbDatabase::createWithDefaults();
    OdDbObjectId style = trueTypeStyle(*db, L"S", c.styleFlags);
    addMText(*db, c.contents, 10, style);
    auto list = vectorize(db);
    ASSERT_EQ(list.texts.size(), 1u) << OdString(c.contents).toUtf8();
    EXPECT_EQ(list.fonts[list.text(0).font].bold, c.bold) << OdString(c.contents).toUtf8() << " " << c.styleFlags;
    EXPECT_EQ(list.fonts[list.text(0).font].italic, c.italic) << OdString(c.contents).toUtf8() << " " << c.styleFlags;
    // Besides having no flags to test, -1 has every bit set, so the masks below would wrongly
    // expect bold and italic.
    if (c.styleFlags < 0) continue;
    // single-line texts of the style too
    auto db2 = OdDbDatabase::createWithDefaults();
    OdDbObjectId style2 = trueTypeStyle(*db2, L"S", c.styleFlags);
    addText(*db2, L"W", 10, style2);
    auto list2 = vectorize(db2);
    ASSERT_EQ(list2.texts.size(), 1u);
    // Expectations come from the style bits, not from c.bold and c.italic: a plain text has no
    // font codes to override the style. In the last case the MTEXT is regular while this text is
    // bold and italic.
    EXPECT_EQ(list2.fonts[list2.text(0).font].bold, (c.styleFlags & 0x02000000) != 0) << c.styleFlags;
    EXPECT_EQ(list2.fonts[list2.text(0).font].italic, (c.styleFlags & 0x01000000) != 0) << c.styleFlags;
  }
}

TEST(GsRasterTextSize, BoxOfACapitalIsAsTallAsTheTextHeight) {
  // the raster back end draws a text's box: a capital H of height 10 at 4 pixels a unit spans
  // 40 pixels up and its advance across
  auto db = OdDbDatabase::createWithDefaults();
  addText(*db, L"H", 10, trueTypeStyle(*db, L"A"));
  auto r = gstest::render(db, 400, 400, ODRGB(255, 255, 255), false);
  OdGsView* v = r.view();
  // A field of 100 by 100 units on 400 by 400 pixels gives the 4 pixels a unit that is asserted
  // below before anything is measured.
  v->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d::kYAxis, 100, 100);
  r.update();
  OdGeMatrix3d m = v->worldToDeviceMatrix();
  ASSERT_NEAR((m * OdGePoint3d(1, 0, 0)).x - (m * OdGePoint3d(0, 0, 0)).x, 4, 1e-9);
  // The bounds start inverted, so the first red pixel sets all four. If none is found x1 stays -1
  // and the assertion after the scan stops the test.
  long x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
  for (long y = 0; y < 400; ++y)
    for (long x = 0; x < 400; ++x)
      if (r.at(x, y) == kRed) { x0 = std::min(x0, x); x1 = std::max(x1, x); y0 = std::min(y0, y); y1 = std::max(y1, y); }
  ASSERT_GE(x1, 0);
  // The difference between the last and first pixel index is one less than the number of pixels
  // covered, and edges may round either way; the tolerance of 1.5 absorbs both.
  EXPECT_NEAR(double(y1 - y0), 40, 1.5);
  EXPECT_NEAR(double(x1 - x0), 4 * 10 * kAdvanceH, 1.5);
}

// Records whether each text reached the back end filled.
class TextFillRecorder : public OdGsRenderTarget {
public:
  std::vector<bool> filled;
  void beginFrame(long, long, ODCOLORREF) override {}
  void setClip(double, double, double, double) override {}
  void polyline(const OdGsDrawStyle&, const OdGePoint2d*, size_t, bool) override {}
  void polygon(const OdGsDrawStyle&, const OdGePoint2d*, const uint32_t*, size_t) override {}
  // Entries pile up in drawing order over successive renders, so a caller reusing the recorder
  // must clear the vector first.
  void text(const OdGsDrawStyle&, const OdGsDeviceText& t) override { filled.push_back(t.filled); }
  void endFrame() override {}
};

TEST(GsTextFill, TrueTypeTextFollowsTheHostsTextFillElseTheDrawingsOwn) {
  // The host's and the drawing's settings are opposite in every row, so the result shows which of
  // the two was followed.
  struct Case { const char* how; bool withHost, hostFill, headerFill, filled; } cases[] = {
      {"host fills, drawing says outline", true, true, false, true},
      {"host outlines, drawing says fill", true, false, true, false},
      {"no host, drawing says outline", false, true, false, false},
      {"no host, drawing says fill", false, false, true, true},
  };
  for (const Case& c : cases) {
    // Declared before the database so that it is destroyed after it, as a database created by the
    // services may still refer to them.
    OdDbHostAppServices services;
    services.setTEXTFILL(c.hostFill);
    // Without a host the database is not created from the services, so the flag set on them must
    // have no effect.
    OdDbDatabasePtr db = c.withHost ? services.createDatabase() : OdDbDatabase::createWithDefaults();
    db->header().textFill = c.headerFill ? 1 : 0;
    addText(*db, L"FILL", 10, trueTypeStyle(*db, L"TT"));
    gstest::Rendered r = gstest::render(db, 200, 100);
    TextFillRecorder recorder;
    r.device->render(recorder);
    ASSERT_EQ(recorder.filled.size(), 1u) << c.how;
    EXPECT_EQ(recorder.filled[0], c.filled) << c.how;
    // The host's flag is read at each drawing: a change shows at the next update without a new device.
    if (c.withHost) {
      services.setTEXTFILL(!c.hostFill);
      recorder.filled.clear();
      r.device->render(recorder);
      ASSERT_EQ(recorder.filled.size(), 1u) << c.how;
      EXPECT_EQ(recorder.filled[0], !c.filled) << c.how;
    }
  }
}

}  // namespace
