// The database without files: default content, ids and handles, erasing, entity properties,
// hyperlinks and the attribute-to-text conversion the control performs after opening.
#include "KitTestSupport.h"
#include <new>
#include <set>

using namespace kittest;

TEST(DatabaseTest, DefaultContents) {
  OdDbHostAppServices svc;
  OdDbDatabasePtr db = svc.createDatabase(true, OdDb::kMetric);
  EXPECT_EQ(db->getINSUNITS(), OdDb::kUnitsMillimeters);
  EXPECT_FALSE(db->getLayerZeroId().isNull());
  EXPECT_FALSE(db->getLinetypeContinuousId().isNull());
  EXPECT_FALSE(db->getTextStyleStandardId().isNull());
  auto layouts = db->layoutsInTabOrder();
  ASSERT_EQ(layouts.size(), 2u);
  EXPECT_EQ(layouts[0]->name, OdString(L"Model"));
  EXPECT_EQ(layouts[0]->blockRecord, db->getModelSpaceId());
  EXPECT_EQ(layouts[1]->blockRecord, db->getPaperSpaceId());
  EXPECT_EQ(db->findActiveLayout(), OdString(L"Model"));
  // Defaults are added once.
  size_t n = db->numObjects();
  db->ensureDefaults();
  EXPECT_EQ(db->numObjects(), n);
  OdDbDatabasePtr empty = svc.createDatabase(false);
  EXPECT_TRUE(empty->getModelSpaceId().isNull());
}

TEST(DatabaseTest, HandlesIdsAndErasing) {
  OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
  auto ms = db->getModelSpaceId().openAs<OdDbBlockTableRecord>();
  auto line = odMake<OdDbLine>();
  line->end = OdGePoint3d(1, 0, 0);
  OdDbObjectId id = ms->appendOdDbEntity(line);
  EXPECT_EQ(line->ownerId(), ms->objectId());
  EXPECT_EQ(db->getObjectId(line->handle()), id);
  // A forward reference: the slot exists before its object.
  OdDbObjectId later = db->getOrCreateObjectId(OdDbHandle(0x9999));
  EXPECT_FALSE(later.isValid());
  EXPECT_TRUE(later.openObject().isNull());
  EXPECT_THROW(later.safeOpenObject(), OdError);
  auto circle = odMake<OdDbCircle>();
  ASSERT_TRUE(db->assignObject(later, circle));
  EXPECT_EQ(circle->handle().value(), 0x9999u);
  EXPECT_FALSE(db->assignObject(later, odMake<OdDbCircle>()));  // slot taken
  // A handle already in use gives the new object a fresh one.
  OdDbObjectId other = db->addObject(odMake<OdDbPoint>(), OdDbHandle(0x9999));
  EXPECT_NE(other, later);
  EXPECT_GT(db->handseed().value(), 0x9999u);
  // Erased objects are skipped by walks and openObject, but can be opened on request.
  line->erase();
  EXPECT_TRUE(id.isErased());
  EXPECT_TRUE(id.openObject().isNull());
  EXPECT_FALSE(id.openObject(OdDb::kForRead, true).isNull());
  EXPECT_TRUE(ms->entities().empty());
  line->erase(false);
  EXPECT_EQ(ms->entities().size(), 1u);
}

TEST(DatabaseTest, EntityColourLineweightAndLayer) {
  OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
  auto line = odMake<OdDbLine>();
  db->getModelSpaceId().openAs<OdDbBlockTableRecord>()->appendOdDbEntity(line);
  EXPECT_EQ(line->colorIndex(), OdCmColor::kACIbyLayer);
  line->setColorIndex(3);
  EXPECT_EQ(line->colorIndex(), 3);
  EXPECT_TRUE(line->color().isByACI());
  line->setColorIndex(0);
  EXPECT_TRUE(line->color().isByBlock());
  OdCmColor tc;
  tc.setRGB(0x123456);
  line->setColor(tc);
  EXPECT_EQ(line->colorIndex(), 7);  // no index given with the true colour
  line->setLineWeight(OdDb::kLnWt070);
  EXPECT_EQ(line->lineWeight(), OdDb::kLnWt070);
  EXPECT_EQ(line->layer(), OdString());
  line->setLayer(db->getLayerZeroId());
  EXPECT_EQ(line->layer(), OdString(L"0"));
}

// The small properties share one byte of flags and the rare ones a record allocated when first set: each keeps
// its own value whatever the others do, and copies carry them all.
TEST(DatabaseTest, EntityPropertiesKeepTheirValuesPackedOrAside) {
  OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
  auto line = odMake<OdDbLine>();
  db->getModelSpaceId().openAs<OdDbBlockTableRecord>()->appendOdDbEntity(line);
  EXPECT_EQ(line->lineWeight(), OdDb::kLnWtByLayer);
  EXPECT_EQ(line->linetypeScale(), 1.0);
  EXPECT_EQ(line->transparency(), 0u);
  EXPECT_EQ(line->visibility(), OdDb::kVisible);
  EXPECT_FALSE(line->isInPaperSpaceFlag() || line->isHighlighted() || line->isErased());
  EXPECT_TRUE(line->extensionDictionary().isNull());

  // Transparency: by layer, by block (kept as a flag), a value of its own, and back, in every order.
  for (uint32_t t : {0x01000000u, 0x020000FFu, 0u, 0x02000040u, 0x01000000u, 0u}) {
    line->setTransparency(t);
    EXPECT_EQ(line->transparency(), t);
  }
  line->setLinetypeScale(2.5);
  line->setVisibility(OdDb::kInvisible);
  line->setPaperSpaceFlag(true);
  line->highlight(true);
  line->setLineWeight(OdDb::kLnWt211);
  line->setTransparency(0x01000000u);
  line->setExtensionDictionary(db->getNamedObjectsDictionaryId());
  line->erase(true);
  EXPECT_EQ(line->linetypeScale(), 2.5);
  EXPECT_EQ(line->visibility(), OdDb::kInvisible);
  EXPECT_TRUE(line->isInPaperSpaceFlag() && line->isHighlighted() && line->isErased());
  EXPECT_EQ(line->lineWeight(), OdDb::kLnWt211);
  EXPECT_EQ(line->transparency(), 0x01000000u);
  EXPECT_EQ(line->extensionDictionary(), db->getNamedObjectsDictionaryId());

  OdDbEntityPtr copy = line->cloneEntity();
  EXPECT_EQ(copy->linetypeScale(), 2.5);
  EXPECT_EQ(copy->visibility(), OdDb::kInvisible);
  EXPECT_TRUE(copy->isInPaperSpaceFlag());
  EXPECT_EQ(copy->lineWeight(), OdDb::kLnWt211);
  EXPECT_EQ(copy->transparency(), 0x01000000u);

  line->erase(false);
  line->highlight(false);
  line->setLinetypeScale(1.0);
  line->setTransparency(0);
  line->setExtensionDictionary(OdDbObjectId());
  EXPECT_FALSE(line->isErased() || line->isHighlighted());
  EXPECT_TRUE(line->isInPaperSpaceFlag());
  EXPECT_EQ(line->visibility(), OdDb::kInvisible);
  EXPECT_EQ(line->linetypeScale(), 1.0);
  EXPECT_EQ(line->transparency(), 0u);
  EXPECT_TRUE(line->extensionDictionary().isNull());
  EXPECT_EQ(line->lineWeight(), OdDb::kLnWt211);
  // Negative line weights (by block, by default) survive the short they are kept in.
  line->setLineWeight(OdDb::kLnWtByLwDefault);
  EXPECT_EQ(line->lineWeight(), OdDb::kLnWtByLwDefault);
}

TEST(DatabaseTest, HyperlinkRoundTripAndDisplayString) {
  auto line = odMake<OdDbLine>();
  auto& pe = OdDbEntityHyperlinkPE::instance();
  EXPECT_FALSE(pe.hasHyperlink(line.get()));
  struct Case { const wchar_t *name, *desc, *sub, *display; };
  const Case cases[] = {
      {L"http://a.invalid", L"Site", L"", L"Site"},
      {L"doc.dwg", L"", L"Part", L"doc.dwg - Part"},
      {L".\\notes.txt", L"", L"", L".\\notes.txt"},
  };
  for (const auto& c : cases) {
    OdDbHyperlinkCollection links;
    OdDbHyperlink h;
    h.setName(c.name); h.setDescription(c.desc); h.setSubLocation(c.sub);
    links.addTail(h);
    pe.setHyperlinkCollection(line.get(), links);
    auto back = pe.getHyperlinkCollection(line.get());
    ASSERT_EQ(back->count(), 1);
    EXPECT_EQ(back->item(0)->name(), OdString(c.name));
    EXPECT_EQ(back->item(0)->getDisplayString(), OdString(c.display));
  }
  // Other applications' data is left alone.
  line->xDataForWrite().append({OdResBuf::makeString(1001, L"OTHER"), OdResBuf::makeInt(1070, 5)});
  pe.setHyperlinkCollection(line.get(), OdDbHyperlinkCollection());
  EXPECT_FALSE(pe.hasHyperlink(line.get()));
  EXPECT_EQ(line->xData(L"OTHER").size(), 1u);
}

TEST(DatabaseTest, AttributesBecomeTextsOfTheSameLook) {
  const std::string& dir = generatedFixtures();
  if (dir.empty()) GTEST_SKIP() << "fixture generator unavailable";
  auto db = readPath(dir + "/nested_blocks.dxf");
  auto ms = db->getModelSpaceId().openAs<OdDbBlockTableRecord>();
  size_t before = ms->entities().size();
  auto ref = modelEntities<OdDbBlockReference>(*db).at(0);
  for (const auto& att : ref->attributes()) {
    auto text = odMake<OdDbText>();
    text->setLayer(att->layerId());
    text->setColor(att->color());
    text->copyTextProperties(*att);
    ms->appendOdDbEntity(text);
    att->erase();
  }
  EXPECT_TRUE(ref->attributes().empty());
  auto texts = modelEntities<OdDbText>(*db);
  size_t plain = 0;
  for (const auto& t : texts) if (!dynamic_cast<OdDbAttribute*>(t.get())) ++plain;
  EXPECT_EQ(plain, 2u);
  EXPECT_EQ(ms->entities().size(), before + 2);
  EXPECT_EQ(texts[0]->textString(), OdString(L"first value"));
}

TEST(DatabaseTest, HandleIndexKeepsChainsAcrossErase) {
  OdDbHandleIndex index;
  std::vector<OdDbStub> stubs(5000);
  // Handles that collide in the low bits and a dense run, so probe chains wrap and interleave.
  std::vector<uint64_t> keys;
  for (uint64_t i = 1; i <= 2500; ++i) keys.push_back(i);
  for (uint64_t i = 1; i <= 2500; ++i) keys.push_back(i << 32);
  for (size_t i = 0; i < keys.size(); ++i) index.insert(keys[i], &stubs[i]);
  EXPECT_EQ(index.size(), keys.size());
  for (size_t i = 0; i < keys.size(); i += 3) index.erase(keys[i]);
  index.erase(999999999);  // absent: nothing happens
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i % 3 == 0) EXPECT_EQ(index.find(keys[i]), nullptr) << keys[i];
    else EXPECT_EQ(index.find(keys[i]), &stubs[i]) << keys[i];
  }
  EXPECT_EQ(index.find(0), nullptr);
}

// Slots keep 32 bits of key: the file's own run and the provisional run each fit them, every other handle is kept
// apart; all of them are found, erased and counted alike, and a stub that cannot be made leaves nothing recorded.
TEST(DatabaseTest, HandleIndexKeepsHandlesOfEveryRange) {
  const uint64_t p = OdDbDatabase::kProvisionalHandleBase;
  std::vector<uint64_t> keys;
  for (uint64_t i = 1; i <= 1500; ++i) keys.push_back(i);
  for (uint64_t i = 0; i < 1500; ++i) keys.push_back(p + i);
  // Around the edges of both runs, and handles with the same low 32 bits as the run's.
  for (uint64_t h : std::initializer_list<uint64_t>{0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x100000001, 0x200000005, p - 1,
                                                    p + 0x7FFFFFFF, p + 0x80000000, p + 0x100000000, ~uint64_t(0)})
    keys.push_back(h);
  OdDbHandleIndex index;
  std::vector<OdDbStub> stubs(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) index.insert(keys[i], &stubs[i]);
  EXPECT_EQ(index.size(), keys.size());
  for (size_t i = 0; i < keys.size(); i += 4) index.erase(keys[i]);
  size_t kept = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i % 4 == 0) {
      EXPECT_EQ(index.find(keys[i]), nullptr) << std::hex << keys[i];
    } else {
      EXPECT_EQ(index.find(keys[i]), &stubs[i]) << std::hex << keys[i];
      ++kept;
    }
  }
  EXPECT_EQ(index.size(), kept);
  EXPECT_EQ(index.find(0x300000005ull), nullptr);

  OdDbStub extra;
  for (uint64_t h : std::initializer_list<uint64_t>{5000, p + 5000, 0x500000000}) {
    EXPECT_THROW(index.findOrInsert(h, []() -> OdDbStub* { throw std::bad_alloc(); }), std::bad_alloc);
    EXPECT_EQ(index.find(h), nullptr);
    EXPECT_EQ(index.findOrInsert(h, [&] { return &extra; }), &extra);
    EXPECT_EQ(index.findOrInsert(h, []() -> OdDbStub* { return nullptr; }), &extra);  // found: nothing made
  }
  EXPECT_EQ(index.size(), kept + 3);

  // Through the database: provisional handles renumbered into the file's run keep their objects.
  OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
  auto line = odMake<OdDbLine>();
  OdDbObjectId id = db->addObject(line, OdDbHandle(p + 7));
  EXPECT_EQ(db->getObjectId(OdDbHandle(p + 7)), id);
  const OdDbHandle seed = db->handseed();
  EXPECT_TRUE(db->changeHandle(id, seed));
  EXPECT_TRUE(db->getObjectId(OdDbHandle(p + 7)).isNull());
  EXPECT_EQ(db->getObjectId(seed), id);
  EXPECT_EQ(id.openObject().get(), line.get());
}

// Code that treats each kind of entity its own way switches on entityKind: a class derived from another entity class
// that kept its base's kind would be drawn as its base (a wipeout as an image, an attribute as plain text).
TEST(DatabaseTest, EveryEntityClassHasAKindOfItsOwn) {
  const OdDbLine line;
  const OdDbPoint point;
  const OdDbCircle circle;
  const OdDbArc arc;
  const OdDbEllipse ellipse;
  const OdDbXline xline;
  const OdDbRay ray;
  const OdDbSpline spline;
  const OdDbPolyline lwpolyline;
  const OdDb2dPolyline polyline2d;
  const OdDbSolid solid;
  const OdDbFace face;
  const OdDbText text;
  const OdDbAttributeDefinition attdef;
  const OdDbAttribute attrib;
  const OdDbMText mtext;
  const OdDbBlockReference insert;
  const OdDbMInsertBlock minsert;
  const OdDbDimension dimension;
  const OdDbLeader leader;
  const OdDbMLeader mleader;
  const OdDbFcf fcf;
  const OdDbTable table;
  const OdDbHatch hatch;
  const OdDbViewport viewport;
  const OdDbRasterImage image;
  const OdDbWipeout wipeout;
  const OdDbMline mline;
  const OdDbSubDMesh mesh;
  const OdDbEntity* all[] = {&line, &point, &circle, &arc, &ellipse, &xline, &ray, &spline, &lwpolyline, &polyline2d,
                             &solid, &face, &text, &attdef, &attrib, &mtext, &insert, &minsert, &dimension, &leader,
                             &mleader, &fcf, &table, &hatch, &viewport, &image, &wipeout, &mline, &mesh};
  std::set<OdDbEntityKind> kinds;
  for (const OdDbEntity* e : all) {
    EXPECT_NE(e->entityKind(), OdDbEntityKind::kOther) << e->isA();
    EXPECT_TRUE(kinds.insert(e->entityKind()).second) << e->isA() << " shares its kind";
  }
  // The variants of one record share their base's drawing.
  EXPECT_EQ(OdDbTrace().entityKind(), OdDbEntityKind::kSolid);
  EXPECT_EQ(OdDb3dPolyline().entityKind(), OdDbEntityKind::kPolylineBase);
  EXPECT_EQ(OdDbPolyFaceMesh().entityKind(), OdDbEntityKind::kPolylineBase);
  EXPECT_EQ(OdDbPolygonMesh().entityKind(), OdDbEntityKind::kPolylineBase);
  EXPECT_EQ(OdDbOle2Frame().entityKind(), OdDbEntityKind::kOther);
}
