// The database without files: default content, ids and handles, erasing, entity properties,
// hyperlinks and the attribute-to-text conversion the control performs after opening.
#include "KitTestSupport.h"
#include <map>
#include <new>
#include <set>

using namespace kittest;

TEST(DatabaseTest, DefaultContents) {
  OdDbHostAppServices svc;
  // The first argument asks for the default content; the second selects metric units, which show
  // up as millimetres.
  OdDbDatabasePtr db = svc.createDatabase(true, OdDb::kMetric);
  EXPECT_EQ(db->getINSUNITS(), OdDb::kUnitsMillimeters);
  EXPECT_FALSE(db->getLayerZeroId().isNull());
  EXPECT_FALSE(db->getLinetypeContinuousId().isNull());
  EXPECT_FALSE(db->getTextStyleStandardId().isNull());
  auto layouts = db->layoutsInTabOrder();
  ASSERT_EQ(layouts.size(), 2u);
  EXPECT_EQ(layouts[0]->name, OdString(L"Model"));
  // The layouts are tied to the model and paper space block records by id, with the model layout
  // first in tab order.
  EXPECT_EQ(layouts[0]->blockRecord, db->getModelSpaceId());
  EXPECT_EQ(layouts[1]->blockRecord, db->getPaperSpaceId());
  EXPECT_EQ(db->findActiveLayout(), OdString(L"Model"));
  // Defaults are added once.
  size_t n = db->numObjects();
  db->ensureDefaults();
  EXPECT_EQ(db->numObjects(), n);
  OdDbDatabasePtr empty = svc.createDatabase(false);
  // Without default content there is no model space, and its id is null rather than pointing at an
  // empty record.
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
  // Handed over with its reference: the slot takes it only where it is free.
  OdDbObjectPtr next = odMake<OdDbCircle>();
  OdDbObject* const nextObject = next.get();
  EXPECT_FALSE(db->assignObject(later, std::move(next)));
  ASSERT_EQ(next.get(), nextObject);
  OdDbObjectId free = db->getOrCreateObjectId(OdDbHandle(0x999A));
  EXPECT_TRUE(db->assignObject(free, std::move(next)));
  EXPECT_TRUE(next.isNull());
  EXPECT_EQ(free.openObject().get(), nextObject);
  EXPECT_EQ(nextObject->numRefs(), 1);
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
  // A new entity takes its colour from the layer until one is set.
  EXPECT_EQ(line->colorIndex(), OdCmColor::kACIbyLayer);
  line->setColorIndex(3);
  EXPECT_EQ(line->colorIndex(), 3);
  EXPECT_TRUE(line->color().isByACI());
  // Index 0 stands for ByBlock, not for a colour of its own.
  line->setColorIndex(0);
  EXPECT_TRUE(line->color().isByBlock());
  OdCmColor tc;
  tc.setRGB(0x123456);
  line->setColor(tc);
  EXPECT_EQ(line->colorIndex(), 7);  // no index given with the true colour
  line->setLineWeight(OdDb::kLnWt070);
  EXPECT_EQ(line->lineWeight(), OdDb::kLnWt070);
  // Appending the line to model space does not give it a layer, so the name is empty until
  // setLayer is called.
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

// The process's count of highlighted objects follows every change of the flag, copies and moves of highlighted
// objects, and their destruction: drawing skips asking entities for the flag only while it is zero.
TEST(DatabaseTest, AnyHighlightedFollowsFlagsCopiesAndDestruction) {
  ASSERT_FALSE(OdDbObject::anyHighlighted());
  auto line = odMake<OdDbLine>();
  line->highlight(true);
  line->highlight(true);  // a second time counts nothing
  EXPECT_TRUE(OdDbObject::anyHighlighted());
  OdDbEntityPtr copy = line->cloneEntity();
  EXPECT_TRUE(copy->isHighlighted());
  line->highlight(false);
  line->highlight(false);
  EXPECT_TRUE(OdDbObject::anyHighlighted());  // the copy still is
  line->highlight(true);
  line = OdSmartPtr<OdDbLine>();  // destroyed highlighted
  EXPECT_TRUE(OdDbObject::anyHighlighted());
  copy->erase(true);  // another flag of the same byte leaves the count as it is
  copy->highlight(false);
  EXPECT_FALSE(OdDbObject::anyHighlighted());
  copy->highlight(true);
  {
    OdDbLine moved(std::move(*static_cast<OdDbLine*>(copy.get())));
    EXPECT_TRUE(moved.isHighlighted());
  }
  EXPECT_TRUE(OdDbObject::anyHighlighted());
  copy = OdDbEntityPtr();
  EXPECT_FALSE(OdDbObject::anyHighlighted());
}

TEST(DatabaseTest, HyperlinkRoundTripAndDisplayString) {
  auto line = odMake<OdDbLine>();
  auto& pe = OdDbEntityHyperlinkPE::instance();
  EXPECT_FALSE(pe.hasHyperlink(line.get()));
  struct Case { const wchar_t *name, *desc, *sub, *display; };
  // The display string prefers the description. Without one it uses the name, and adds the
  // sub-location after a dash: "doc.dwg" and "Part" give "doc.dwg - Part".
  const Case cases[] = {
      {L"http://a.invalid", L"Site", L"", L"Site"},
      {L"doc.dwg", L"", L"Part", L"doc.dwg - Part"},
      {L".\\notes.txt", L"", L"", L".\\notes.txt"},
  };
  // The same line serves each case, so a count of 1 also shows that setting a collection replaces
  // the previous link instead of adding to it.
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
  // An empty collection removes the link but must leave extended data stored under another
  // application name.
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
    // The look is copied while the attribute is still intact; it is erased only after its text has
    // been added.
    text->setLayer(att->layerId());
    text->setColor(att->color());
    text->copyTextProperties(*att);
    ms->appendOdDbEntity(text);
    att->erase();
  }
  EXPECT_TRUE(ref->attributes().empty());
  auto texts = modelEntities<OdDbText>(*db);
  size_t plain = 0;
  // Attributes can be seen as texts as well, so the cast leaves them out and counts just the
  // converted ones.
  for (const auto& t : texts) if (!dynamic_cast<OdDbAttribute*>(t.get())) ++plain;
  EXPECT_EQ(plain, 2u);
  // The growth equals the two new texts, so erasing the attributes took nothing out of the model
  // space list.
  EXPECT_EQ(ms->entities().size(), before + 2);
  EXPECT_EQ(texts[0]->textString(), OdString(L"first value"));
}

TEST(DatabaseTest, HandleIndexKeepsChainsAcrossErase) {
  OdDbHandleIndex index;
  // Sized once and never grown, because the index holds pointers into this vector.
  std::vector<OdDbStub> stubs(5000);
  // Handles that collide in the low bits and a dense run, so probe chains wrap and interleave.
  std::vector<uint64_t> keys;
  for (uint64_t i = 1; i <= 2500; ++i) keys.push_back(i);
  // Shifting by 32 leaves the low half zero: 1 becomes 0x100000000 and 2 becomes 0x200000000.
  for (uint64_t i = 1; i <= 2500; ++i) keys.push_back(i << 32);
  for (size_t i = 0; i < keys.size(); ++i) index.insert(keys[i], &stubs[i]);
  EXPECT_EQ(index.size(), keys.size());
  // Removes positions 0, 3, 6 and so on from both groups of keys, which leaves gaps in the middle
  // of probe chains.
  for (size_t i = 0; i < keys.size(); i += 3) index.erase(keys[i]);
  index.erase(999999999);  // absent: nothing happens
  // Survivors must still be found past those gaps; a search that stopped at a removed entry would
  // lose the keys stored behind it.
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

// An index keeping a run of handles in a table finds, erases and counts exactly as the probed slots do, for the
// run's handles, those around its edges and every other range, whether the run was taken or refused.
TEST(DatabaseTest, HandleIndexRunKeepsWhatSlotsKeep) {
  const uint64_t p = OdDbDatabase::kProvisionalHandleBase;
  struct Setup {
    const char* name;
    uint64_t first, last;
  };
  const Setup setups[] = {
      {"run of the handles", 1000, 1999},
      {"run shorter than the handles", 1200, 1300},
      {"run too sparse to take", 1, 1000000},
      {"run given backwards", 1999, 1000},
      {"no run (first 0)", 0, 1999},
  };
  std::vector<uint64_t> keys;
  for (uint64_t h = 1000; h <= 1999; ++h)
    if (h % 7) keys.push_back(h);
  for (uint64_t h : std::initializer_list<uint64_t>{1, 999, 2000, 2001, 0x7FFFFFFF, 0x100000000 + 1000, p + 1000, ~uint64_t(0)})
    keys.push_back(h);
  const uint64_t absent[] = {0, 7, 1001, 1008, 2003, 0x100000000 + 1001, p + 1001};  // never inserted
  for (const Setup& setup : setups) {
    SCOPED_TRACE(setup.name);
    OdDbHandleIndex index;
    index.reserveRun(setup.first, setup.last, keys.size());
    std::vector<OdDbStub> stubs(keys.size() + 2);
    std::map<uint64_t, OdDbStub*> expected;
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(index.findOrInsert(keys[i], [&] { return &stubs[i]; }), &stubs[i]);
      expected[keys[i]] = &stubs[i];
    }
    EXPECT_EQ(index.findOrInsert(keys[0], []() -> OdDbStub* { return nullptr; }), &stubs[0]);  // found: nothing made
    for (size_t i = 0; i < keys.size(); i += 4) {
      index.erase(keys[i]);
      expected.erase(keys[i]);
    }
    for (uint64_t h : absent) index.erase(h);
    // A stub that cannot be made leaves nothing recorded, inside the run and outside it.
    for (uint64_t h : {keys[0], uint64_t(2002)}) {
      EXPECT_THROW(index.findOrInsert(h, []() -> OdDbStub* { throw std::bad_alloc(); }), std::bad_alloc);
      EXPECT_EQ(index.find(h), nullptr);
    }
    EXPECT_EQ(index.findOrInsert(2002, [&] { return &stubs[keys.size()]; }), &stubs[keys.size()]);
    expected[2002] = &stubs[keys.size()];
    index.insert(keys[4], &stubs[keys.size() + 1]);
    expected[keys[4]] = &stubs[keys.size() + 1];
    EXPECT_EQ(index.size(), expected.size());
    for (uint64_t h : keys) {
      auto it = expected.find(h);
      EXPECT_EQ(index.find(h), it == expected.end() ? nullptr : it->second) << std::hex << h;
      EXPECT_EQ(index.contains(h), it != expected.end()) << std::hex << h;
    }
    for (uint64_t h : absent) EXPECT_EQ(index.find(h), nullptr) << std::hex << h;
  }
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

// Bulge segments reach past their end points: the extents must hold every point of every arc, and no
// more than the arcs reach (sampling the arcs misses the extremes between the samples).
TEST(DatabaseTest, PolylineExtentsHoldTheirBulgeArcsExactly) {
  struct Case {
    const char* what;
    double bulge;
    bool closed;
    OdGeVector3d normal;
  };
  const Case cases[] = {
      {"half turn counter-clockwise", 1, false, OdGeVector3d::kZAxis},
      {"half turn clockwise", -1, false, OdGeVector3d::kZAxis},
      {"shallow arc", 0.3, false, OdGeVector3d::kZAxis},
      {"major arc", 2.5, false, OdGeVector3d::kZAxis},
      {"major arc clockwise", -3.7, false, OdGeVector3d::kZAxis},
      {"nearly straight", 1e-4, false, OdGeVector3d::kZAxis},
      {"closed into a circle", 1, true, OdGeVector3d::kZAxis},
      {"reversed plane", 0.8, false, OdGeVector3d(0, 0, -1)},
      {"tilted plane", 1.6, true, OdGeVector3d(1, 2, 3)},
      {"upright plane", -0.6, false, OdGeVector3d(0, 1, 0)},
  };
  auto coord = [](const OdGePoint3d& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OdDbPolyline pl;
    pl.normal = c.normal;
    pl.elevation = 2;
    pl.closed = c.closed;
    const OdGePoint2d pts[] = {{1, 1}, {4, 2.5}, {3, 5}};
    for (const auto& p : pts) {
      OdDbPolyline::Vertex v;
      v.point = p;
      v.bulge = c.bulge;
      pl.vertices.push_back(v);
    }
    OdGeExtents3d ext;
    ASSERT_EQ(pl.getGeomExtents(ext), eOk);
    // Dense samples of each segment's arc, from its angle (sweep = 4 atan bulge), in world coordinates.
    OdGeMatrix3d m = OdGeMatrix3d::planeToWorld(c.normal);
    OdGeExtents3d sampled;
    size_t n = pl.vertices.size(), segments = c.closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
      OdGePoint2d a = pl.vertices[i].point, b = pl.vertices[(i + 1) % n].point;
      double sweep = 4 * std::atan(c.bulge), chord = a.distanceTo(b);
      double r = chord / (2 * std::sin(std::fabs(sweep) / 2));
      // The centre sits on the chord's perpendicular bisector, on the side that makes a->b turn by `sweep`.
      OdGePoint2d mid((a.x + b.x) / 2, (a.y + b.y) / 2);
      OdGeVector2d left(-(b.y - a.y) / chord, (b.x - a.x) / chord);
      OdGePoint2d centre = mid + left * (r * std::cos(sweep / 2) * (sweep > 0 ? 1 : -1));
      double start = std::atan2(a.y - centre.y, a.x - centre.x);
      for (int k = 0; k <= 20000; ++k) {
        double t = start + sweep * k / 20000;
        sampled.addPoint(m * OdGePoint3d(centre.x + r * std::cos(t), centre.y + r * std::sin(t), pl.elevation));
      }
    }
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(coord(ext.minPoint(), axis), coord(sampled.minPoint(), axis), 1e-6) << "axis " << axis;
      EXPECT_NEAR(coord(ext.maxPoint(), axis), coord(sampled.maxPoint(), axis), 1e-6) << "axis " << axis;
    }
    // Exploded, the segments become arcs over the same points (past a half turn too).
    if (!(c.normal.x == 0 && c.normal.y == 0 && c.normal.z == 1)) continue;
    OdRxObjectPtrArray pieces;
    ASSERT_EQ(pl.explode(pieces), eOk);
    OdGeExtents3d exploded;
    for (const auto& piece : pieces) {
      OdGeExtents3d pe;
      auto* e = dynamic_cast<OdDbEntity*>(piece.get());
      ASSERT_TRUE(e && e->getGeomExtents(pe) == eOk);
      exploded.addExt(pe);
    }
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(coord(exploded.minPoint(), axis), coord(sampled.minPoint(), axis), 1e-6) << "exploded, axis " << axis;
      EXPECT_NEAR(coord(exploded.maxPoint(), axis), coord(sampled.maxPoint(), axis), 1e-6) << "exploded, axis " << axis;
    }
  }
}
