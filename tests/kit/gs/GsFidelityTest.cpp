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

// A DXF drawing given as group code and value lines.
OdDbDatabasePtr readDxf(const std::vector<std::string>& pairs) {
  std::string text;
  for (const auto& line : pairs) text += line + "\n";
  static OdDbHostAppServices services;
  return services.readBuffer(reinterpret_cast<const uint8_t*>(text.data()), text.size(), L"fixture.dxf");
}

// Pixels of a colour in a square of the frame around a drawing point.
long colorAround(const gstest::Rendered& r, const OdGePoint3d& p, long radius, ODCOLORREF c) {
  OdGePoint3d d = r.view()->worldToDeviceMatrix() * p;
  long n = 0;
  for (long y = long(d.y) - radius; y <= long(d.y) + radius; ++y)
    for (long x = long(d.x) - radius; x <= long(d.x) + radius; ++x)
      if (x >= 0 && y >= 0 && x < r.device->width() && y < r.device->height()) n += r.at(x, y) == c;
  return n;
}
long redAround(const gstest::Rendered& r, const OdGePoint3d& p, long radius) { return colorAround(r, p, radius, kRed); }

// Multileader colours are encoded values (method in the high byte): 0xC3000001 is index 1, 0xC1000000
// by block. Its leader lines end in arrowheads.
TEST(GsFidelity, DxfMultileaderDrawsInItsColourWithItsArrowhead) {
  auto db = readDxf({"0", "SECTION", "2", "ENTITIES", "0", "MULTILEADER", "5", "2F", "8", "0", "100", "AcDbMLeader",
                     "300", "CONTEXT_DATA{", "40", "1.0", "10", "-2.0", "20", "-1.0", "30", "0.0", "41", "2.0", "140", "4.0",
                     "290", "1", "304", "Hi", "302", "LEADER{", "290", "1", "291", "1", "10", "-10.0", "20", "-1.0", "30", "0.0",
                     "11", "1.0", "21", "0.0", "31", "0.0", "40", "8.0", "304", "LEADER_LINE{", "10", "-20.0", "20", "-10.0",
                     "30", "0.0", "305", "}", "303", "}", "301", "}", "90", "2147483647", "170", "1", "91", "-1023410175",
                     "171", "-2", "290", "1", "41", "8.0", "42", "4.0", "172", "2", "92", "-1056964608", "0", "ENDSEC",
                     "0", "EOF"});
  ASSERT_TRUE(db);
  auto r = gstest::render(db, 320, 240, kWhite);
  // The leader line is red, half way along.
  EXPECT_GT(redAround(r, OdGePoint3d(-15, -5.5, 0), 2), 0);
  // The filled arrow at its tip holds many more red pixels than the line alone.
  const OdGePoint3d tip(-20, -10, 0), along = tip + (OdGeVector3d(10, 9, 0).normal() * 2.0);
  EXPECT_GT(redAround(r, along, 3), 20);
  EXPECT_LT(redAround(r, OdGePoint3d(-15, -5.5, 0) + OdGeVector3d(0, 3, 0), 2), 3);
}

// An array of block references shows its attributes in every cell, where the first cell has them moved.
TEST(GsFidelity, MInsertAttributesShowInEveryCell) {
  Drawing d;
  auto btr = odMake<OdDbBlockTableRecord>();
  btr->name = L"CELL";
  OdDbObjectId block = d.db->addObject(btr);
  d.db->table(d.db->getBlockTableId())->add(block, L"CELL");
  auto l = odMake<OdDbLine>();
  l->end = OdGePoint3d(1, 0, 0);
  btr->appendOdDbEntity(l);
  auto m = odMake<OdDbMInsertBlock>();
  m->blockRecord = block;
  m->columns = 3;
  m->rows = 2;
  m->columnSpacing = 20;
  m->rowSpacing = 10;
  auto att = odMake<OdDbAttribute>();
  att->tagName = L"TAG";
  att->text = L"A";
  att->position = OdGePoint3d(5, 2, 0);
  att->height = 2;
  m->attributeIds.push_back(d.db->addObject(att));
  d.add(m);
  OdGiDisplayList list;
  OdGiVectorizer(*d.db, list).vectorizeBlock(d.db->getModelSpaceId());
  std::vector<OdGePoint3d> origins;
  for (const auto& p : list.primitives)
    if (p.kind == OdGiPrimitive::kText) origins.push_back(list.text(p.text()).origin);
  ASSERT_EQ(origins.size(), 6u);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      OdGePoint3d want(5 + 20 * c, 2 + 10 * r, 0);
      bool found = false;
      for (const auto& o : origins) found = found || o.distanceTo(want) < 1e-9;
      EXPECT_TRUE(found) << "no attribute in cell " << r << ", " << c;
    }
}

// A wipeout added after the walls but sent behind them by the block's sort-entities table leaves them
// drawn; without the table it covers them.
TEST(GsFidelity, SortEntitiesTablePutsAWipeoutBehindTheWalls) {
  for (bool sorted : {false, true}) {
    Drawing d;
    OdDbObjectId wall = d.line(OdGePoint3d(0, 50, 0), OdGePoint3d(100, 50, 0), 1);
    d.line(OdGePoint3d(0, 0, 0), OdGePoint3d(100, 100, 0), 3);
    auto w = odMake<OdDbWipeout>();
    w->origin = OdGePoint3d(20, 20, 0);
    w->uVector = OdGeVector3d(0.6, 0, 0);
    w->vVector = OdGeVector3d(0, 0.6, 0);
    w->size = OdGePoint2d(100, 100);
    OdDbObjectId wipeout = d.add(w);
    if (sorted) {
      auto ms = d.db->getModelSpaceId().openAs<OdDbBlockTableRecord>();
      auto dict = odMake<OdDbDictionary>();
      OdDbObjectId dictId = d.db->addObject(dict);
      ms->setExtensionDictionary(dictId);
      auto table = odMake<OdDbSortentsTable>();
      table->blockId = ms->objectId();
      // the wipeout takes the wall's place in the order, the wall the wipeout's
      table->sortHandles.emplace_back(wipeout, wall.getHandle());
      table->sortHandles.emplace_back(wall, wipeout.getHandle());
      dict->setAt(L"ACAD_SORTENTS", d.db->addObject(table));
    }
    auto r = gstest::render(d.db, 200, 200, kBlack);
    OdGePoint3d mid = r.view()->worldToDeviceMatrix() * OdGePoint3d(50, 50, 0);
    OdGePoint3d wallPx = r.view()->worldToDeviceMatrix() * OdGePoint3d(40, 50, 0);
    EXPECT_EQ(r.at(long(wallPx.x), long(wallPx.y)) == kRed, sorted) << (sorted ? "sorted" : "in handle order");
    // The diagonal, drawn before the wipeout either way, stays covered.
    EXPECT_NE(r.at(long(mid.x) + 10, long(mid.y) - 10), ODRGB(0, 255, 0));
  }
}

TEST(GsFidelity, SortEntitiesTableReadFromDxf) {
  const std::string path = gstest::corpusDir() + "/dxf/ezdxf/examples_dxf/wipeout_door.dxf";
  if (!std::ifstream(path).good()) GTEST_SKIP() << "corpus drawing absent";
  OdDbDatabasePtr db = gstest::read(path);
  auto ms = db->getModelSpaceId().openAs<OdDbBlockTableRecord>();
  auto dict = ms->extensionDictionary().openAs<OdDbDictionary>();
  ASSERT_TRUE(dict);
  auto table = dict->getAt(L"ACAD_SORTENTS").openAs<OdDbSortentsTable>();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->blockId, db->getModelSpaceId());
  ASSERT_GT(table->sortHandles.size(), 4u);
  for (const auto& [entity, sort] : table->sortHandles) {
    EXPECT_TRUE(entity.openAs<OdDbEntity>()) << entity.getHandle().asciiNarrow();
    EXPECT_FALSE(sort.isNull()) << entity.getHandle().asciiNarrow();
  }
  // The first pair as the file has it: entity 226 drawn by 364.
  EXPECT_EQ(table->sortHandles[0].first.getHandle(), OdDbHandle(0x226));
  EXPECT_EQ(table->sortHandles[0].second, OdDbHandle(0x364));
}

// Text too small to read is marked by its box (a dot when the whole text is under a pixel).
TEST(GsFidelity, TinyTextLeavesAMark) {
  for (double height : {0.005, 0.1, 0.4}) {
    Drawing d;
    d.line(OdGePoint3d(0, 0, 0), OdGePoint3d(100, 0, 0), 3);
    d.line(OdGePoint3d(0, 100, 0), OdGePoint3d(100, 100, 0), 3);
    auto t = odMake<OdDbText>();
    t->text = L"NOTE";
    t->height = height;
    t->position = OdGePoint3d(50, 50, 0);
    t->setColorIndex(1);
    d.add(t);
    auto r = gstest::render(d.db, 200, 200, kBlack);
    EXPECT_GT(redAround(r, OdGePoint3d(50, 50, 0), 2), 0) << height;
  }
}

// A plotted sheet is paper: its colour under the content whatever the background, so that black lines
// show on a black view; a black-and-white palette keeps it white.
TEST(GsFidelity, SheetPaperIsDrawnUnderItsContent) {
  for (bool mono : {false, true}) {
    auto db = OdDbDatabase::createWithDefaults();
    auto layout = db->findLayoutNamed(L"Layout1").openAs<OdDbLayout>();
    ASSERT_TRUE(layout);
    layout->limMin = OdGePoint2d(0, 0);
    layout->limMax = OdGePoint2d(100, 80);
    layout->showPaper = true;
    layout->paperColor = 0xFFFAC8;
    auto l = odMake<OdDbLine>();
    l->start = OdGePoint3d(10, 40, 0);
    l->end = OdGePoint3d(90, 40, 0);
    OdCmColor black;
    black.setRGB(0);
    l->setColor(black);
    layout->blockRecord.openAs<OdDbBlockTableRecord>()->appendOdDbEntity(l);
    db->setCurrentLayout(L"Layout1");
    gstest::Rendered r = gstest::render(db, 200, 160, kBlack);
    if (mono) {
      r.device->setBackgroundColor(kWhite);
      r.device->setLogicalPalette(odcmMonochromePalette(), 256);
      r.update();
    }
    OdGeMatrix3d m = r.view()->worldToDeviceMatrix();
    OdGePoint3d onLine = m * OdGePoint3d(50, 40, 0), onPaper = m * OdGePoint3d(50, 20, 0), outside = m * OdGePoint3d(-30, 40, 0);
    const ODCOLORREF paper = mono ? kWhite : ODRGB(255, 250, 200);
    EXPECT_EQ(r.at(long(onPaper.x), long(onPaper.y)), paper) << mono;
    EXPECT_EQ(r.at(long(onLine.x), long(onLine.y)), kBlack) << mono;
    if (outside.x >= 0) EXPECT_EQ(r.at(long(outside.x), long(outside.y)), mono ? kWhite : kBlack) << mono;
  }
}


// A multiline draws each element of its style at its offset in its colour, the fill between the
// outermost elements and the caps the style asks for.
TEST(GsFidelity, MultilineDrawsItsStyledElementsCapsAndFill) {
  Drawing d;
  auto style = odMake<OdDbMlineStyle>();
  style->name = L"TWO";
  style->flags = OdDbMlineStyle::kFillOn | OdDbMlineStyle::kStartSquareCap | OdDbMlineStyle::kEndRoundCap;
  style->fillColor = OdCmColor::fromIndex(5);
  style->elements.push_back({0.5, OdCmColor::fromIndex(1), OdDbObjectId(), OdString()});
  style->elements.push_back({-0.5, OdCmColor::fromIndex(3), OdDbObjectId(), OdString()});
  auto m = odMake<OdDbMline>();
  m->style = d.db->addObject(style);
  m->scale = 10;
  m->justification = 1;  // zero: the elements lie either side of the path
  for (double x : {0.0, 100.0}) {
    OdDbMline::Vertex v;
    v.position = OdGePoint3d(x, 0, 0);
    v.direction = OdGeVector3d(1, 0, 0);
    v.miter = OdGeVector3d(0, 1, 0);
    v.elementParams = {{5, 0}, {-5, 0}};
    m->vertices.push_back(v);
  }
  d.add(m);
  d.line(OdGePoint3d(-20, -40, 0), OdGePoint3d(-20, 40, 0), 8);  // room around it
  auto r = gstest::render(d.db, 300, 200, kBlack);
  const ODCOLORREF kGreen = ODRGB(0, 255, 0), kBlue = ODRGB(0, 0, 255);
  EXPECT_GT(colorAround(r, OdGePoint3d(50, 5, 0), 1, kRed), 0);     // element 0 at +5
  EXPECT_GT(colorAround(r, OdGePoint3d(50, -5, 0), 1, kGreen), 0);  // element 1 at -5
  EXPECT_GT(colorAround(r, OdGePoint3d(50, 0, 0), 2, kBlue), 20);   // the fill between them
  EXPECT_EQ(colorAround(r, OdGePoint3d(50, 12, 0), 2, kBlue), 0);
  EXPECT_GT(colorAround(r, OdGePoint3d(0.5, 0, 0), 1, ODRGB(255, 255, 255)), 0);  // the square cap at the start
  EXPECT_GT(colorAround(r, OdGePoint3d(105, 0, 0), 1, ODRGB(255, 255, 255)), 0);  // the round cap beyond the end
}

// A mesh draws the edges of its faces, smoothed as many times as it says: one subdivision of a quad
// puts edges through its middle.
TEST(GsFidelity, MeshDrawsItsEdgesAtItsSubdivisionLevel) {
  for (int level : {0, 1, 2}) {
    Drawing d;
    auto mesh = odMake<OdDbSubDMesh>();
    mesh->vertices = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    mesh->faceList = {4, 0, 1, 2, 3, 3, 0, 1, 99};  // the second face names no vertex 99: left out
    mesh->subdivisionLevel = level;
    mesh->setColorIndex(1);
    d.add(mesh);
    auto r = gstest::render(d.db, 200, 200, kBlack);
    if (level <= 1) EXPECT_GT(redAround(r, OdGePoint3d(50, 0, 0), 2), 0) << level;  // the rim's middle, kept by one step
    EXPECT_EQ(redAround(r, OdGePoint3d(50, 50, 0), 1) > 0, level >= 1) << level;
    // Each step makes four quads of one: 4, 12 and 40 edges, each drawn once.
    OdGiDisplayList list;
    OdGiVectorizer(*d.db, list).vectorizeEntity(*mesh);
    EXPECT_EQ(list.primitives.size(), size_t(level == 0 ? 4 : level == 1 ? 12 : 40)) << level;
  }
}

TEST(GsFidelity, MeshAndMultilineReadFromDxf) {
  const std::string path = gstest::corpusDir() + "/dxf/ezdxf/examples_dxf/uncommon.dxf";
  if (!std::ifstream(path).good()) GTEST_SKIP() << "corpus drawing absent";
  OdDbDatabasePtr db = gstest::read(path);
  size_t meshes = 0;
  for (const auto& id : db->getModelSpaceId().openAs<OdDbBlockTableRecord>()->entities())
    if (auto m = id.openAs<OdDbSubDMesh>()) {
      ++meshes;
      EXPECT_EQ(m->vertices.size(), 56u);
      EXPECT_EQ(m->faceList.size(), 270u);
      OdGiDisplayList list;
      OdGiVectorizer(*db, list).vectorizeEntity(*m);
      EXPECT_GT(list.primitives.size(), 50u);
    }
  EXPECT_EQ(meshes, 1u);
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

// R2007 to R2013 files keep the columns of a multiline text in its extended data. A text of flowing
// columns holds all of it; a text of fixed columns is split by the writer into linked texts, one a
// column, each written with the width of them all.
TEST(GsFidelity, MultilineTextColumnsFromExtendedData) {
  std::string lines;
  for (int i = 0; i < 30; ++i) lines += "Line\\P";
  auto mtext = [](const char* handle, const char* x, const char* width, const std::string& text, std::vector<std::string> xdata) {
    std::vector<std::string> e = {"0", "MTEXT", "5", handle, "100", "AcDbEntity", "8", "0", "100", "AcDbMText", "10", x,
                                  "20", "0.0", "30", "0.0", "40", "1.0", "41", width, "71", "1", "1", text};
    if (!xdata.empty()) e.insert(e.end(), {"1001", "ACAD"});
    e.insert(e.end(), xdata.begin(), xdata.end());
    return e;
  };
  const std::vector<std::string> flowing = {
      "1000", "ACAD_MTEXT_COLUMN_INFO_BEGIN", "1070", "75", "1070", "2", "1070", "79", "1070", "0", "1070", "76", "1070", "3",
      "1070", "48", "1040", "10.0", "1070", "49", "1040", "2.0", "1070", "50", "1070", "2", "1040", "20.0", "1040", "10.0",
      "1000", "ACAD_MTEXT_COLUMN_INFO_END", "1000", "ACAD_MTEXT_COLUMNS_BEGIN", "1070", "47", "1070", "3", "1005", "31",
      "1005", "32", "1000", "ACAD_MTEXT_COLUMNS_END"};
  std::vector<std::string> split = flowing;
  split[5] = "1";  // fixed columns
  split.erase(split.begin() + 24, split.begin() + 32);  // without heights
  auto drawing = [&](const std::vector<std::string>& info, const std::string& second) {
    std::vector<std::string> pairs = {"0", "SECTION", "2", "ENTITIES"};
    for (auto e : {mtext("30", "0.0", "34.0", lines, info), mtext("31", "12.0", "34.0", second, {}), mtext("32", "24.0", "34.0", "", {})})
      pairs.insert(pairs.end(), e.begin(), e.end());
    pairs.insert(pairs.end(), {"0", "ENDSEC", "0", "EOF"});
    return readDxf(pairs);
  };
  auto textOf = [](const OdDbDatabasePtr& db, uint64_t handle) { return db->getObjectId(OdDbHandle(handle)).openAs<OdDbMText>(); };

  // Flowing: the first text's 30 lines fill a column of 20, one of 10, then the rest.
  auto db = drawing(flowing, "");
  ASSERT_TRUE(db);
  auto first = textOf(db, 0x30);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->columns().type, 2);
  EXPECT_EQ(first->columns().count, 3);
  EXPECT_DOUBLE_EQ(first->columns().width, 10);
  EXPECT_DOUBLE_EQ(first->columns().gutter, 2);
  EXPECT_EQ(first->columns().heights, (std::vector<double>{20, 10}));
  OdGiDisplayList list;
  OdGiVectorizer(*db, list).vectorizeEntity(*first);
  ASSERT_TRUE(list.extents.isValidExtents());
  EXPECT_GT(list.extents.maxPoint().x, 24);  // into the third column
  EXPECT_GT(list.extents.minPoint().y, -21);  // no column deeper than 20

  // Fixed and split: every part is a column of its own width.
  db = drawing(split, lines);
  ASSERT_TRUE(db);
  first = textOf(db, 0x30);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->columns().type, 0);
  for (uint64_t h : {0x30, 0x31, 0x32}) EXPECT_DOUBLE_EQ(textOf(db, h)->width, 10) << h;
  // A text without such data keeps its width.
  db = drawing({}, lines);
  ASSERT_TRUE(db);
  EXPECT_DOUBLE_EQ(textOf(db, 0x31)->width, 34);
}
