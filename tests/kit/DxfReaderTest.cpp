// The DXF reader on small drawings of the project's own: inline records and generated fixtures.
#include "KitTestSupport.h"
#include "kit/DrawingSummary.h"
#include <cctype>
#include <set>

using namespace kittest;

namespace {

// Three tables in one section, written as pairs of lines: a group code, then its value. Walls
// refers to the linetype DASHED by name and packs two facts into group 62, where -3 means colour 3
// and switched off. Glass has both an index colour (62) and a true colour (420).
// LayerLinetypeAndStyleRecords checks these values one by one, so a change here needs a change
// there.
const char* kTables =
    "0\nSECTION\n2\nTABLES\n"
    "0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nDASHED\n70\n0\n3\n__ __\n72\n65\n73\n2\n40\n0.75\n49\n0.5\n49\n-0.25\n0\nENDTAB\n"
    "0\nTABLE\n2\nLAYER\n"
    "0\nLAYER\n2\nWalls\n70\n1\n62\n-3\n6\nDASHED\n370\n50\n"
    "0\nLAYER\n2\nGlass\n70\n4\n62\n5\n420\n16711935\n6\nCONTINUOUS\n"
    "0\nENDTAB\n"
    "0\nTABLE\n2\nSTYLE\n0\nSTYLE\n2\nNotes\n70\n0\n40\n0\n41\n0.8\n50\n15\n3\nromans.shx\n4\nbigfont.shx\n0\nENDTAB\n"
    "0\nENDSEC\n";

// Header and entities are bare records placed inside sections made here, but tables goes in as it
// stands, so it must be a whole section or empty. Each argument must be made of complete code and
// value lines, the last one ended by a newline. One missing line would turn the values after it
// into group codes.
std::string drawing(const std::string& header, const std::string& tables, const std::string& entities) {
  return "0\nSECTION\n2\nHEADER\n" + header + "0\nENDSEC\n" + tables + "0\nSECTION\n2\nENTITIES\n" + entities +
         "0\nENDSEC\n0\nEOF\n";
}

}  // namespace

TEST(DxfReaderTest, HeaderVariables) {
  auto db = readDxfText(drawing(
      "9\n$ACADVER\n1\nAC1009\n9\n$INSUNITS\n70\n4\n9\n$EXTMIN\n10\n-1\n20\n-2\n30\n0\n9\n$EXTMAX\n10\n5\n20\n6\n30\n0\n"
      "9\n$TILEMODE\n70\n1\n9\n$LWDISPLAY\n290\n1\n9\n$TEXTFILL\n70\n0\n9\n$LTSCALE\n40\n2.5\n9\n$PDMODE\n70\n35\n"
      "9\n$PDSIZE\n40\n-5\n9\n$DWGCODEPAGE\n3\nANSI_1251\n9\n$CUSTOMVAR\n1\nkept\n",
      "", ""));
  EXPECT_EQ(db->getACADVER(), "AC1009");
  EXPECT_EQ(db->getINSUNITS(), 4);
  EXPECT_EQ(db->getEXTMIN(), OdGePoint3d(-1, -2, 0));
  EXPECT_EQ(db->getEXTMAX(), OdGePoint3d(5, 6, 0));
  EXPECT_TRUE(db->getTILEMODE());
  EXPECT_TRUE(db->getLWDISPLAY());
  EXPECT_FALSE(db->getTEXTFILL());
  EXPECT_DOUBLE_EQ(db->getLTSCALE(), 2.5);
  EXPECT_EQ(db->getPDMODE(), 35);
  EXPECT_DOUBLE_EQ(db->getPDSIZE(), -5);
  EXPECT_EQ(db->getDWGCODEPAGE(), "ANSI_1251");
  // A variable without a getter of its own is kept in the raw map under its name, dollar sign
  // included. The assertion has to stop the test here, because at() on the next line throws for a
  // missing key.
  ASSERT_EQ(db->header().raw.count("$CUSTOMVAR"), 1u);
  EXPECT_EQ(db->header().raw.at("$CUSTOMVAR").front().str, OdString(L"kept"));
}

TEST(DxfReaderTest, LayerLinetypeAndStyleRecords) {
  auto db = readDxfText(drawing("9\n$ACADVER\n1\nAC1009\n", kTables, "0\nLINE\n8\nwalls\n10\n0\n20\n0\n11\n1\n21\n1\n"));
  auto layers = db->table(db->getLayerTableId());
  // The record is named Walls, the lookup says WALLS and the entity further down says walls; the
  // three must reach one record.
  auto walls = layers->getAt(L"WALLS").openAs<OdDbLayerTableRecord>();
  ASSERT_TRUE(walls);
  // The sign of group 62 carries the off state and its absolute value the colour: -3 gives off and
  // index 3. Frozen comes from the flags in group 70 instead, where bit 1 is set.
  EXPECT_TRUE(walls->isOff());
  EXPECT_TRUE(walls->isFrozen());
  EXPECT_EQ(walls->colorIndex(), 3);
  EXPECT_EQ(walls->lineWeight(), OdDb::kLnWt050);
  // The layer holds an object id, not the name from group 6, so opening it proves that DASHED was
  // resolved to the linetype record.
  auto dashed = walls->linetype.openAs<OdDbLinetypeTableRecord>();
  ASSERT_TRUE(dashed);
  EXPECT_EQ(dashed->numDashes(), 2);
  // The length comes from group 40 and agrees with the dashes: 0.5 drawn plus a gap of 0.25,
  // stored as -0.25, make 0.75.
  EXPECT_DOUBLE_EQ(dashed->patternLength, 0.75);
  auto glass = layers->getAt(L"Glass").openAs<OdDbLayerTableRecord>();
  ASSERT_TRUE(glass);
  EXPECT_FALSE(glass->isOff());
  EXPECT_TRUE(glass->isLocked());
  // With both groups present the true colour decides what kind of colour this is, while the index
  // 5 stays readable beside it. 16711935 is 255 * 65536 + 255, which is 0xFF00FF.
  EXPECT_TRUE(glass->color.isByColor());
  EXPECT_EQ(glass->color.rgb(), 0xFF00FFu);
  EXPECT_EQ(glass->colorIndex(), 5);
  auto notes = db->table(db->getTextStyleTableId())->getAt(L"Notes").openAs<OdDbTextStyleTableRecord>();
  ASSERT_TRUE(notes);
  EXPECT_EQ(notes->fileName, OdString(L"romans.shx"));
  EXPECT_EQ(notes->bigFontFileName, OdString(L"bigfont.shx"));
  // The file gives angles in degrees and the records hold radians, hence the conversion and the
  // small tolerance.
  EXPECT_NEAR(notes->obliquingAngle, 15 * M_PI / 180, 1e-12);
  // The entity's layer name differs in case from the record: same layer.
  auto lines = modelEntities<OdDbLine>(*db);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->layerId(), walls->objectId());
}

TEST(DxfReaderTest, EntityGeometryOfEachKind) {
  // One record of each kind in a single drawing. The checks below pick their entity by class, so
  // the order of the records does not matter to them.
  std::string ents =
      "0\nLINE\n8\n0\n62\n1\n370\n35\n10\n1\n20\n2\n30\n3\n11\n4\n21\n5\n31\n6\n"
      "0\nCIRCLE\n8\n0\n10\n1\n20\n2\n30\n0\n40\n3\n210\n0\n220\n0\n230\n-1\n"  // centre in OCS of (0,0,-1)
      "0\nARC\n8\n0\n10\n0\n20\n0\n40\n2\n50\n0\n51\n90\n"
      "0\nLWPOLYLINE\n8\n0\n90\n3\n70\n1\n43\n0.5\n10\n0\n20\n0\n42\n1\n10\n2\n20\n0\n10\n2\n20\n2\n"
      "0\nPOLYLINE\n8\n0\n66\n1\n70\n8\n0\nVERTEX\n8\n0\n10\n0\n20\n0\n30\n1\n70\n32\n0\nVERTEX\n8\n0\n10\n1\n20\n1\n30\n2\n70\n32\n0\nSEQEND\n8\n0\n"
      "0\nTEXT\n8\n0\n10\n1\n20\n1\n40\n2\n1\nHello\n50\n30\n72\n1\n11\n3\n21\n3\n"
      "0\nSOLID\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n12\n0\n22\n1\n"
      "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n4\n21\n0\n40\n0.5\n41\n0\n42\n3.14159\n"
      "0\nPOINT\n8\n0\n10\n7\n20\n8\n"
      "0\nFUTURETHING\n8\n0\n10\n9\n20\n9\n";
  auto db = readDxfText(dxfWithEntities(ents));
  auto line = modelEntities<OdDbLine>(*db).at(0);
  EXPECT_EQ(line->start, OdGePoint3d(1, 2, 3));
  EXPECT_EQ(line->end, OdGePoint3d(4, 5, 6));
  EXPECT_EQ(line->colorIndex(), 1);
  EXPECT_EQ(line->lineWeight(), OdDb::kLnWt035);
  auto circle = modelEntities<OdDbCircle>(*db).at(0);
  // A normal of (0,0,-1) makes the arbitrary axis rule choose (-1,0,0) as the x axis and leave y
  // at (0,1,0). The stored centre (1,2,0) therefore lies at (-1,2,0) in the world.
  EXPECT_NEAR(circle->center.x, -1, 1e-12);  // world coordinates
  EXPECT_NEAR(circle->center.y, 2, 1e-12);
  auto arc = modelEntities<OdDbArc>(*db).at(0);
  EXPECT_NEAR(arc->endAngle, M_PI / 2, 1e-12);
  EXPECT_NEAR(arc->endPoint().y, 2, 1e-12);
  auto lw = modelEntities<OdDbPolyline>(*db).at(0);
  // Each group 10 begins a new vertex, and a group 42 belongs to the vertex before it. The bulge
  // of 1 is thus on vertex 0, for the segment from (0,0) to (2,0).
  EXPECT_EQ(lw->numVerts(), 3u);
  EXPECT_TRUE(lw->isClosed());
  EXPECT_DOUBLE_EQ(lw->getBulgeAt(0), 1);
  OdGeExtents3d ext;
  ASSERT_EQ(lw->getGeomExtents(ext), eOk);
  // A bulge is the tangent of a quarter of the arc's angle, so 1 means 180 degrees. Over the chord
  // from (0,0) to (2,0) that is a half circle of radius 1 about (1,0), running counterclockwise
  // through (1,-1). Extents taken from the vertices alone would give a minimum of 0.
  EXPECT_NEAR(ext.minPoint().y, -1, 1e-9);  // the half circle of the bulge dips below
  // Bit 8 in group 70 is what makes this POLYLINE a 3D one; EachEntityNameMakesItsKind has the
  // same record name with 0 there and gets a 2D polyline.
  auto pl = modelEntities<OdDb3dPolyline>(*db).at(0);
  EXPECT_EQ(pl->vertices().size(), 2u);
  EXPECT_FALSE(pl->seqendId.isNull());
  auto text = modelEntities<OdDbText>(*db).at(0);
  EXPECT_EQ(text->textString(), OdString(L"Hello"));
  EXPECT_EQ(text->horzMode, OdDb::kTextCenter);
  // Groups 11 and 21 give the alignment point, which is separate from the insertion point (1,1).
  // The missing group 31 leaves z at 0.
  EXPECT_EQ(text->alignmentPoint, OdGePoint3d(3, 3, 0));
  auto solid = modelEntities<OdDbSolid>(*db).at(0);
  EXPECT_EQ(solid->corners[3], solid->corners[2]);  // a triangle repeats its third corner
  auto ell = modelEntities<OdDbEllipse>(*db).at(0);
  // The major axis is (4,0) and the ratio 0.5, so the minor half axis is 2 long and the parameter
  // pi/2 gives the point (0,2).
  EXPECT_NEAR(ell->pointAtParam(M_PI / 2).y, 2, 1e-12);
  auto unknown = modelEntities<OdDbOpaqueEntity>(*db).at(0);
  EXPECT_STREQ(unknown->dxfName(), "FUTURETHING");
  EXPECT_EQ(unknown->layer(), OdString(L"0"));
  // The record has no group 5, so the entity must have been given a handle while it was read.
  EXPECT_FALSE(unknown->handle().isNull());
}

TEST(DxfReaderTest, HatchBoundaryKinds) {
  const std::string& dir = generatedFixtures();
  // An empty path means there are no generated drawings to read. The test is then skipped, not
  // failed, and this must happen before the path is used.
  if (dir.empty()) GTEST_SKIP() << "fixture generator unavailable";
  auto db = readPath(dir + "/hatch_kinds.dxf");
  auto hatches = modelEntities<OdDbHatch>(*db);
  ASSERT_EQ(hatches.size(), 3u);
  const auto& solid = *hatches[0];
  EXPECT_TRUE(solid.isSolidFill());
  ASSERT_EQ(solid.numLoops(), 1);
  EXPECT_TRUE(solid.loops[0].isPolyline());
  ASSERT_EQ(solid.loops[0].points.size(), 4u);
  // Bulges run parallel to the points, one for each vertex. Index 1 therefore curves the segment
  // that leaves the second point.
  ASSERT_EQ(solid.loops[0].bulges.size(), 4u);
  EXPECT_DOUBLE_EQ(solid.loops[0].bulges[1], 0.5);
  const auto& pattern = *hatches[1];
  EXPECT_FALSE(pattern.isSolidFill());
  EXPECT_EQ(pattern.patternName, OdString(L"ANSI31"));
  EXPECT_NEAR(pattern.patternAngle, 15 * M_PI / 180, 1e-9);
  EXPECT_DOUBLE_EQ(pattern.patternScale, 2);
  EXPECT_FALSE(pattern.patternLines.empty());
  ASSERT_EQ(pattern.numLoops(), 1);
  // This boundary is stored as separate edges, not as points with bulges. Their order is part of
  // the check, since consecutive edges form the outline.
  const auto& edges = pattern.loops[0].edges;
  ASSERT_EQ(edges.size(), 4u);
  EXPECT_EQ(edges[0].type, OdDbHatch::kLine);
  EXPECT_EQ(edges[1].type, OdDbHatch::kCircArc);
  EXPECT_DOUBLE_EQ(edges[1].radius, 5);
  EXPECT_EQ(edges[2].type, OdDbHatch::kEllArc);
  EXPECT_DOUBLE_EQ(edges[2].ratio, 0.5);
  EXPECT_EQ(edges[3].type, OdDbHatch::kSpline);
  // Four control points are the fewest a cubic spline can have: degree plus one.
  EXPECT_EQ(edges[3].spline().controlPoints.size(), 4u);
  EXPECT_EQ(edges[3].spline().degree, 3);
  const auto& grad = *hatches[2];
  EXPECT_TRUE(grad.gradient);
  EXPECT_EQ(grad.numLoops(), 2);
  ASSERT_EQ(grad.gradientColors.size(), 2u);
  EXPECT_EQ(grad.gradientColors[0].rgb(), 0xFF0000u);
  EXPECT_EQ(grad.gradientColors[1].rgb(), 0x0000FFu);
}

TEST(DxfReaderTest, NestedBlocksWithAttributes) {
  const std::string& dir = generatedFixtures();
  if (dir.empty()) GTEST_SKIP() << "fixture generator unavailable";
  auto db = readPath(dir + "/nested_blocks.dxf");
  auto refs = modelEntities<OdDbBlockReference>(*db);
  // The count includes the array insert, whose class is also a block reference; it is cast to its
  // own class further down.
  ASSERT_EQ(refs.size(), 3u);
  auto atts = refs[0]->attributes();
  ASSERT_EQ(atts.size(), 2u);
  EXPECT_EQ(atts[0]->tag(), OdString(L"TAG1"));
  EXPECT_EQ(atts[0]->textString(), OdString(L"first value"));
  EXPECT_EQ(atts[1]->textString(), OdString(L"second value"));
  // An attribute is owned by the reference it hangs on, not by model space or by the block
  // definition.
  EXPECT_EQ(atts[0]->ownerId(), refs[0]->objectId());
  EXPECT_TRUE(refs[1]->attributes().empty());
  auto outer = refs[0]->blockRecord.openAs<OdDbBlockTableRecord>();
  ASSERT_TRUE(outer);
  EXPECT_EQ(outer->name, OdString(L"OUTER"));
  EXPECT_TRUE(outer->hasAttributeDefinitions());
  // Block transform: base point (1,1) moved to (10,10), rotated by 90 degrees.
  OdGePoint3d p = refs[0]->blockTransform() * OdGePoint3d(2, 1, 0);
  // Traced through: (2,1) less the base point is (1,0), the rotation turns that into (0,1), and
  // the move to (10,10) gives (10,11).
  EXPECT_NEAR(p.x, 10, 1e-9);
  EXPECT_NEAR(p.y, 11, 1e-9);
  // Exploding gives the two nested references (transformed copies) and the attributes.
  OdRxObjectPtrArray pieces;
  ASSERT_EQ(refs[0]->explode(pieces), eOk);
  int inserts = 0, attribs = 0;
  for (const auto& piece : pieces) {
    if (dynamic_cast<OdDbAttribute*>(piece.get())) ++attribs;
    else if (dynamic_cast<OdDbBlockReference*>(piece.get())) ++inserts;
  }
  EXPECT_EQ(inserts, 2);
  EXPECT_EQ(attribs, 2);
  // Exploding copies: the database's attributes stay where they were.
  auto before = atts[0]->position;
  // The shift of 100 would show in atts[0] if explode had handed out the stored attribute itself.
  // Pieces that are not entities fail the cast and are passed over.
  for (const auto& piece : pieces)
    if (auto e = odCast<OdDbEntity>(OdSmartPtr<OdRxObject>(piece))) e->transformBy(OdGeMatrix3d::translation(OdGeVector3d(100, 0, 0)));
  EXPECT_EQ(atts[0]->position, before);
  // MINSERT array: 2 columns, 3 rows.
  auto minsert = odCast<OdDbMInsertBlock>(refs[2]);
  ASSERT_TRUE(minsert);
  EXPECT_EQ(minsert->rows * minsert->columns, 6);
  OdGeExtents3d ext;
  ASSERT_EQ(minsert->getGeomExtents(ext), eOk);
  EXPECT_NEAR(ext.maxPoint().y - ext.minPoint().y, 6.0, 1e-9);  // two rows 5 apart, circles of radius 0.5
}

TEST(DxfReaderTest, LayoutsTabOrderActiveLayoutAndViewports) {
  const std::string& dir = generatedFixtures();
  if (dir.empty()) GTEST_SKIP() << "fixture generator unavailable";
  auto db = readPath(dir + "/layouts.dxf");
  auto layouts = db->layoutsInTabOrder();
  ASSERT_EQ(layouts.size(), 4u);
  EXPECT_EQ(layouts[0]->name, OdString(L"Model"));
  EXPECT_EQ(layouts[2]->name, OdString(L"Sheet A"));
  EXPECT_EQ(layouts[3]->name, OdString(L"Sheet B"));
  // The drawing opens on model space (TILEMODE 1); its active paper layout is the one saved last.
  EXPECT_TRUE(db->getTILEMODE());
  // Two questions with different answers: by default the model tab counts as active, while passing
  // false asks for the paper layout even when model space is showing.
  EXPECT_EQ(db->findActiveLayout(), OdString(L"Model"));
  EXPECT_EQ(db->findActiveLayout(false), OdString(L"Sheet B"));
  auto vps = layouts[3]->getViewports();
  ASSERT_EQ(vps.size(), 2u);
  auto second = vps[1].openAs<OdDbViewport>();
  EXPECT_EQ(second->centerPoint, OdGePoint3d(150, 50, 0));
  EXPECT_DOUBLE_EQ(second->viewHeight, 50);
  // Layout names are matched without regard to case, and the name reported back is the stored
  // spelling, not the one passed in. Choosing the model layout also keeps TILEMODE true.
  db->setCurrentLayout(L"model");
  EXPECT_TRUE(db->getTILEMODE());
  EXPECT_EQ(db->findActiveLayout(), OdString(L"Model"));
  db->setCurrentLayout(L"SHEET A");
  EXPECT_EQ(db->findActiveLayout(), OdString(L"Sheet A"));
  // An unknown name throws and must leave the current layout alone; the next line checks that
  // Sheet A is still active.
  EXPECT_THROW(db->setCurrentLayout(L"No such layout"), OdError);
  EXPECT_EQ(db->findActiveLayout(), OdString(L"Sheet A"));
}

TEST(DxfReaderTest, MTextKeepsItsInlineCodes) {
  const std::string& dir = generatedFixtures();
  if (dir.empty()) GTEST_SKIP() << "fixture generator unavailable";
  auto db = readPath(dir + "/mtext_codes.dxf");
  auto m = modelEntities<OdDbMText>(*db).at(0);
  // The doubled backslashes are C++ escapes, so the string holds single ones. The contents stay
  // exactly as written, codes and braces included, and only text() interprets them.
  EXPECT_EQ(m->contents, OdString(L"Line one\\PLine {\\fArial|b1;bold} \\H2.5x;big\\S1/2; end"));
  // Here \P becomes a newline, the font and height codes vanish with their arguments and braces,
  // and the stack \S1/2; leaves 1/2 directly after "big".
  EXPECT_EQ(m->text(), OdString(L"Line one\nLine bold big1/2 end"));
  EXPECT_EQ(m->attachment, OdDbMText::kMiddleCenter);
  EXPECT_DOUBLE_EQ(m->textHeight, 2);
}

TEST(DxfReaderTest, CodePageAndUnicodeStrings) {
  const std::string& dir = generatedFixtures();
  if (dir.empty()) GTEST_SKIP() << "fixture generator unavailable";
  auto db = readPath(dir + "/cp1251.dxf");
  // The expected names are written as escapes so that they do not depend on the encoding of this
  // source file. The layer table and the entity's own layer name, checked below, must decode to
  // the same characters.
  EXPECT_TRUE(db->table(db->getLayerTableId())->has(L"\u0421\u043B\u043E\u0439"));
  auto texts = modelEntities<OdDbText>(*db);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->textString(), OdString(L"\u041F\u0440\u0438\u0432\u0435\u0442"));
  EXPECT_EQ(texts[0]->layer(), OdString(L"\u0421\u043B\u043E\u0439"));
  EXPECT_EQ(texts[1]->textString(), OdString(L"\u03A9\u20AC"));
  auto db2 = readPath(dir + "/unicode_r2013.dxf");
  EXPECT_EQ(modelEntities<OdDbText>(*db2).at(0)->textString(), OdString(L"\u65E5\u672C\u8A9E \u00FC \u20AC"));
}

TEST(DxfReaderTest, HyperlinksFromExtendedData) {
  const std::string& dir = generatedFixtures();
  if (dir.empty()) GTEST_SKIP() << "fixture generator unavailable";
  auto db = readPath(dir + "/hyperlink.dxf");
  auto lines = modelEntities<OdDbLine>(*db);
  ASSERT_EQ(lines.size(), 2u);
  auto& pe = OdDbEntityHyperlinkPE::instance();
  ASSERT_TRUE(pe.hasHyperlink(lines[0].get()));
  auto links = pe.getHyperlinkCollection(lines[0].get());
  ASSERT_EQ(links->count(), 1);
  EXPECT_EQ(links->item(0)->name(), OdString(L"http://example.invalid/page"));
  EXPECT_EQ(links->item(0)->description(), OdString(L"the page"));
  EXPECT_EQ(links->item(0)->subLocation(), OdString(L"part2"));
  EXPECT_EQ(links->item(0)->getDisplayString(), OdString(L"the page"));
  auto second = pe.getHyperlinkCollection(lines[1].get());
  ASSERT_EQ(second->count(), 1);
  EXPECT_EQ(second->item(0)->getDisplayString(), OdString(L"GotoLayout:Layout1"));
  // An index past the end gives null and does not throw.
  EXPECT_EQ(second->item(5), nullptr);
}

TEST(DxfReaderTest, MemoryOpenGivesTheSameDatabaseAsTheFile) {
  const std::string& dir = generatedFixtures();
  if (dir.empty()) GTEST_SKIP() << "fixture generator unavailable";
  auto bytes = readBytes(dir + "/nested_blocks.dxf");
  OdDbHostAppServices svc;
  auto fromMemory = svc.readBuffer(bytes.data(), bytes.size());
  auto fromFile = readPath(dir + "/nested_blocks.dxf");
  // Both summaries get the same name "x", so a difference can only come from the databases. The
  // comparison reaches as far as the summary does, not to each stored object.
  EXPECT_EQ(OdDrawingSummary::of(*fromMemory).toJson("x"), OdDrawingSummary::of(*fromFile).toJson("x"));
}

// Every entity name the reader knows makes its own kind of entity; solids and surfaces, and names it
// does not know, are kept whole as opaque entities under their own name.
TEST(DxfReaderTest, EachEntityNameMakesItsKind) {
  struct Case { const char* name; const char* isA; };
  // The last three entries guard the matching itself: LINES and TEXTX merely begin with a known
  // name, and line differs only in case. All three must end up as proxies, so a name has to match
  // whole and in its exact case.
  const Case cases[] = {
      {"LINE", "AcDbLine"}, {"POINT", "AcDbPoint"}, {"CIRCLE", "AcDbCircle"}, {"ARC", "AcDbArc"},
      {"ELLIPSE", "AcDbEllipse"}, {"XLINE", "AcDbXline"}, {"RAY", "AcDbRay"}, {"SPLINE", "AcDbSpline"},
      {"LWPOLYLINE", "AcDbPolyline"}, {"TEXT", "AcDbText"}, {"MTEXT", "AcDbMText"}, {"ATTDEF", "AcDbAttributeDefinition"},
      {"DIMENSION", "AcDbDimension"}, {"ARC_DIMENSION", "AcDbDimension"}, {"LARGE_RADIAL_DIMENSION", "AcDbDimension"},
      {"LEADER", "AcDbLeader"}, {"MULTILEADER", "AcDbMLeader"}, {"MLEADER", "AcDbMLeader"}, {"TOLERANCE", "AcDbFcf"},
      {"HATCH", "AcDbHatch"}, {"SOLID", "AcDbSolid"}, {"TRACE", "AcDbTrace"}, {"3DFACE", "AcDbFace"},
      {"IMAGE", "AcDbRasterImage"}, {"WIPEOUT", "AcDbWipeout"}, {"VIEWPORT", "AcDbViewport"},
      {"OLE2FRAME", "AcDbOle2Frame"}, {"ACAD_TABLE", "AcDbTable"}, {"REGION", "AcDbProxyEntity"},
      {"3DSOLID", "AcDbProxyEntity"}, {"BODY", "AcDbProxyEntity"}, {"SURFACE", "AcDbProxyEntity"},
      {"PLANESURFACE", "AcDbProxyEntity"}, {"EXTRUDEDSURFACE", "AcDbProxyEntity"}, {"LOFTEDSURFACE", "AcDbProxyEntity"},
      {"REVOLVEDSURFACE", "AcDbProxyEntity"}, {"SWEPTSURFACE", "AcDbProxyEntity"}, {"NURBSURFACE", "AcDbProxyEntity"},
      {"LINES", "AcDbProxyEntity"}, {"TEXTX", "AcDbProxyEntity"}, {"line", "AcDbProxyEntity"}};
  for (const Case& c : cases) {
    RecordingAudit audit;
    // The record has just a layer and a group 1 text, no geometry. The kind must follow from the
    // name alone, and missing values must not make the reader drop the entity.
    auto db = readDxfText(dxfWithEntities(std::string("0\n") + c.name + "\n8\n0\n1\nacis data\n"), &audit);
    auto ents = modelEntities<OdDbEntity>(*db);
    ASSERT_EQ(ents.size(), 1u) << c.name;
    EXPECT_STREQ(ents[0]->isA(), c.isA) << c.name;
    if (std::string(c.isA) == "AcDbProxyEntity") {
      EXPECT_STREQ(ents[0]->dxfName(), c.name);
      // Solids and surfaces keep their modeler text; unknown entities do not interpret theirs.
      auto opaque = odCast<OdDbOpaqueEntity>(ents[0]);
      ASSERT_TRUE(opaque) << c.name;
      bool modeler = std::string(c.name).find("SURFACE") != std::string::npos || std::string(c.name) == "REGION" ||
                     std::string(c.name) == "3DSOLID" || std::string(c.name) == "BODY";
      // The comparison works both ways: REGION must contain the text, and LINES must not.
      EXPECT_EQ(opaque->modelerData.find("acis data") != std::string::npos, modeler) << c.name;
    }
  }
  // The records that belong to an owner make their kinds under it (the block itself is left out).
  RecordingAudit audit;
  // The insert names block B, which these records do not define, yet the reference and its
  // attribute must still be made. Group 66 announces the records that follow and SEQEND closes
  // them.
  auto db = readDxfText(dxfWithEntities(
      "0\nPOLYLINE\n8\n0\n66\n1\n70\n0\n0\nVERTEX\n8\n0\n10\n1\n20\n2\n0\nSEQEND\n8\n0\n"
      "0\nINSERT\n8\n0\n2\nB\n66\n1\n0\nATTRIB\n8\n0\n2\nTAG\n1\nvalue\n0\nSEQEND\n8\n0\n"), &audit);
  auto pl = modelEntities<OdDb2dPolyline>(*db);
  ASSERT_EQ(pl.size(), 1u);
  // The vertex is reached through the ids its polyline holds, as is the closing record, which has
  // an id of its own and is not counted among the vertices.
  ASSERT_EQ(pl[0]->vertexIds.size(), 1u);
  EXPECT_STREQ(pl[0]->vertexIds[0].openObject()->isA(), "AcDbVertex");
  EXPECT_STREQ(pl[0]->seqendId.openObject()->isA(), "AcDbSequenceEnd");
  auto ins = modelEntities<OdDbBlockReference>(*db);
  ASSERT_EQ(ins.size(), 1u);
  ASSERT_EQ(ins[0]->attributeIds.size(), 1u);
  EXPECT_STREQ(ins[0]->attributeIds[0].openObject()->isA(), "AcDbAttribute");
}

// Entities name their layers in any spelling and in any order, more of them than the reader keeps
// close at hand: each spelling finds the one layer its name folds to.
TEST(DxfReaderTest, LayerNamesInEverySpellingFindTheirLayer) {
  std::string ents;
  const int kLayers = 13;
  for (int round = 0; round < 4; ++round)
    for (int k = 0; k < kLayers; ++k) {
      // Since 5 and 13 have no common factor, k * 5 modulo 13 visits each layer once per round.
      // Round 0 goes 0, 5, 10, 2 and so on; round 1 starts at 1. A new layer count must keep this
      // property, or some layers would never be named.
      int n = (k * 5 + round) % kLayers;  // a different order in each round
      std::string name = "Layer" + std::to_string(n);
      // Round 1 writes LAYER7 and round 2 puts blanks around Layer7, while rounds 0 and 3 use the
      // plain spelling. The cast to unsigned char is needed because toupper is undefined for
      // negative values other than EOF.
      if (round == 1) for (auto& ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      if (round == 2) name = " " + name + " ";
      // The start point's x carries the layer number, which lets the loop below work out which
      // layer each line should be on without relying on the order.
      ents += "0\nLINE\n8\n" + name + "\n10\n" + std::to_string(n) + "\n20\n0\n11\n1\n21\n1\n";
    }
  auto db = readDxfText(dxfWithEntities(ents));
  auto layers = db->table(db->getLayerTableId());
  auto lines = modelEntities<OdDbLine>(*db);
  ASSERT_EQ(lines.size(), size_t(4 * kLayers));
  std::set<OdDbObjectId> distinct;
  for (const auto& line : lines) {
    int n = int(line->start.x);
    OdDbObjectId want = layers->getAt(OdString(("LAYER" + std::to_string(n)).c_str()));
    ASSERT_FALSE(want.isNull()) << n;
    EXPECT_EQ(line->layerId(), want) << n;
    distinct.insert(line->layerId());
  }
  // The check per line would also pass if all names led to one and the same layer; counting the
  // distinct ids rules that out.
  EXPECT_EQ(distinct.size(), size_t(kLayers));
}
