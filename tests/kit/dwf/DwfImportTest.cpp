// Importing DWF files: packages built here and the real files of the shared corpus.
#include "DwfTestSupport.h"
#include "kit/HostAppServices.h"
#include "kit/OdError.h"
#include "kit/RxModule.h"
#include "kit/db/Db.h"
#include "kit/dwf/DwfImporter.h"
#include "kit/dwf/DwfPackage.h"
#include <cmath>
#include <gtest/gtest.h>

using namespace dwftest;

namespace {

// Each test turns DWF bytes, built in memory or read from the corpus, into a fresh default
// database and then inspects what arrived: layouts, their blocks, and the settings that say which
// space is shown. Most go through importBytes, which pairs the database with its paper layouts so
// that sheets can be checked by index; entitiesOf and drawingExtents then look inside a layout's
// block. The import module has to be registered before it can be loaded, which newImporter does
// each time. The corpus tests skip when their file is absent.
struct Imported {
  OdDbDatabasePtr db;
  std::vector<OdDbLayoutPtr> sheets;  // paper layouts in tab order
};

// Registers before every load, so no test depends on another having done it; registering again
// must therefore stay harmless. The quiet load answers null for an unknown module, and that null
// is passed on for the caller to check.
OdDbImporterPtr newImporter() {
  odRegisterDwfImportModule();
  OdRxModulePtr m = odrxLoadModule(L"TD_Dwf7Import", true);
  if (!m) return OdDbImporterPtr();
  return odCast<OdDbImporter>(m->create());
}

// A layoutNumber of -1 takes every sheet; otherwise it is an index counted from 0. Errors of the
// import are not caught here, since several tests expect them to come through.
Imported importBytes(const Bytes& dwf, int layoutNumber = -1, bool w3d = true) {
  Imported r;
  r.db = OdDbDatabase::createWithDefaults();
  OdDbImporterPtr imp = newImporter();
  imp->setProperty(L"Database", r.db);
  // No such file is opened: the bytes are handed over directly. The path still matters, because a
  // file without sheet names gets its layout name from it.
  imp->setProperty(L"DwfPath", OdString(L"test.dwf"));
  imp->setProperty(L"LayoutNumber", layoutNumber);
  imp->setProperty(L"ImportW3d", w3d);
  imp->importBytes(dwf.data(), dwf.size());
  // The list includes the model layout, which has to be left out for sheets[0] to be the first
  // paper sheet.
  for (const auto& l : r.db->layoutsInTabOrder())
    if (!l->isModelLayout()) r.sheets.push_back(l);
  return r;
}

// Extents of a block's entities other than its viewports.
OdGeExtents3d drawingExtents(OdDbObjectId block) {
  OdGeExtents3d ext;
  auto btr = block.openAs<OdDbBlockTableRecord>();
  for (const auto& id : btr->entities()) {
    auto e = id.openAs<OdDbEntity>();
    OdGeExtents3d ee;
    // An entity that cannot give its extents adds nothing. If none can, the result stays invalid,
    // so callers check isValidExtents before reading its corners.
    if (e && !odCast<OdDbViewport>(e) && e->getGeomExtents(ee) == eOk) ext.addExt(ee);
  }
  return ext;
}

// A block that cannot be opened counts as 0, so a test for more than 0 covers a missing block as
// well as an empty one. Viewports are left out by default, as they would make a sheet with nothing
// drawn on it look filled.
size_t entitiesOf(OdDbObjectId block, bool withViewports = false) {
  auto btr = block.openAs<OdDbBlockTableRecord>();
  if (!btr) return 0;
  size_t n = 0;
  for (const auto& id : btr->entities())
    if (withViewports || !id.openAs<OdDbViewport>()) ++n;
  return n;
}

}  // namespace

TEST(DwfImport, ModuleAndProperties) {
  // The second argument picks how an unknown module is reported: true answers null, false throws.
  EXPECT_TRUE(odrxLoadModule(L"NoSuchModule", true).isNull());
  EXPECT_THROW(odrxLoadModule(L"NoSuchModule", false), OdError);
  OdDbImporterPtr imp = newImporter();
  ASSERT_TRUE(imp);
  EXPECT_TRUE(odrxLoadModule(L"td_dwf7import", true));  // names compare without case
  // The eight properties, each with the type the open road gives it.
  OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
  EXPECT_NO_THROW(imp->setProperty(L"Database", db));
  EXPECT_NO_THROW(imp->setProperty(L"DwfPath", OdString(L"x.dwf")));
  EXPECT_NO_THROW(imp->setProperty(L"Password", OdString()));
  EXPECT_NO_THROW(imp->setProperty(L"PaperWidth", 297.0));
  EXPECT_NO_THROW(imp->setProperty(L"PaperHeight", 210.0));
  EXPECT_NO_THROW(imp->setProperty(L"PreserveColorIndices", false));
  EXPECT_NO_THROW(imp->setProperty(L"LayoutNumber", -1));
  EXPECT_NO_THROW(imp->setProperty(L"ImportW3d", true));
  struct Bad { const wchar_t* name; OdRxValue value; OdResult code; };
  // An unknown name and a wrong type have separate codes. Values are not converted to fit: 1.5 is
  // no layout number, 1 is no bool and the text 297 is no width.
  const Bad bad[] = {{L"NoSuch", OdRxValue(1), eKeyNotFound},
                     {L"LayoutNumber", OdRxValue(1.5), eNotThatKindOfClass},
                     {L"ImportW3d", OdRxValue(1), eNotThatKindOfClass},
                     {L"DwfPath", OdRxValue(true), eNotThatKindOfClass},
                     {L"PaperWidth", OdRxValue(OdString(L"297")), eNotThatKindOfClass}};
  for (const auto& b : bad) {
    try {
      imp->setProperty(b.name, b.value);
      ADD_FAILURE() << "accepted " << OdString(b.name).toUtf8();
    } catch (const OdError& e) {
      EXPECT_EQ(e.code(), b.code);
    }
  }
  // The refused 1.5 left the earlier value in place.
  EXPECT_EQ(imp->property(L"LayoutNumber").asInt(), -1);
  // No database, or a file that is not there.
  OdDbImporterPtr empty = newImporter();
  EXPECT_THROW(empty->import(), OdError);
  // With the database set, its absence can no longer be the reason for the second throw.
  empty->setProperty(L"Database", db);
  empty->setProperty(L"DwfPath", OdString(L"/no/such/file.dwf"));
  EXPECT_THROW(empty->import(), OdError);
}

TEST(DwfImport, SheetsBecomeLayoutsInPackageOrder) {
  // Sizes are in inches and layouts in millimetres, so 36 by 24 is expected as 914.4 by 609.6. The
  // name Plan is given twice on purpose: layout names must differ, so the later sheet gets a
  // number.
  Bytes dwf = makeDwfPackage({{"Plan", 36, 24}, {"Elevations", 11, 8.5}, {"Plan", 17, 11}});
  Imported r = importBytes(dwf);
  ASSERT_EQ(r.sheets.size(), 3u);
  EXPECT_EQ(r.sheets[0]->name.toUtf8(), "Plan");
  EXPECT_EQ(r.sheets[1]->name.toUtf8(), "Elevations");
  EXPECT_EQ(r.sheets[2]->name.toUtf8(), "Plan (2)");
  EXPECT_NEAR(r.sheets[0]->plot.paperWidth, 36 * 25.4, 1e-6);
  EXPECT_NEAR(r.sheets[0]->plot.paperHeight, 24 * 25.4, 1e-6);
  EXPECT_NEAR(r.sheets[1]->limMax.x, 11 * 25.4, 1e-6);
  EXPECT_LT(r.sheets[0]->tabOrder, r.sheets[1]->tabOrder);
  EXPECT_LT(r.sheets[1]->tabOrder, r.sheets[2]->tabOrder);
  for (const auto& l : r.sheets) EXPECT_GT(entitiesOf(l->blockRecord), 0u) << l->name.toUtf8();
  // The descriptor's transform (units of 0.001 in, offset half an inch) places the stream's line
  // from 0,0 to 1000,1000 in sheet millimetres.
  OdGeExtents3d ext = drawingExtents(r.sheets[0]->blockRecord);
  ASSERT_TRUE(ext.isValidExtents());
  // The start is 0.5 in, or 12.7 mm; the end is 1000 * 0.001 + 0.5 = 1.5 in, or 38.1 mm.
  EXPECT_NEAR(ext.minPoint().x, 12.7, 1e-6);
  EXPECT_NEAR(ext.minPoint().y, 12.7, 1e-6);
  EXPECT_NEAR(ext.maxPoint().x, 38.1, 1e-6);
  EXPECT_NEAR(ext.maxPoint().y, 38.1, 1e-6);
  // The default layout was taken over, each sheet has a block of its own, the first is current.
  EXPECT_TRUE(r.db->findLayoutNamed(L"Layout1").isNull());
  EXPECT_NE(r.sheets[0]->blockRecord, r.sheets[1]->blockRecord);
  EXPECT_EQ(r.db->findActiveLayout().toUtf8(), "Plan");
  // TILEMODE off means a paper layout is shown, not model space.
  EXPECT_FALSE(r.db->getTILEMODE());
}

TEST(DwfImport, SheetsAreShownOnTheirPaper) {
  SheetSpec plain{"Plain", 11, 8.5}, tinted{"Tinted", 11, 8.5}, bad{"Bad", 11, 8.5};
  tinted.paperColor = "255 250 200";
  // Wrong twice over: 300 is beyond a byte, and the third component is absent.
  bad.paperColor = "300 0";
  Imported r = importBytes(makeDwfPackage({plain, tinted, bad}));
  ASSERT_EQ(r.sheets.size(), 3u);
  for (const auto& l : r.sheets) EXPECT_TRUE(l->showPaper) << l->name.toUtf8();
  EXPECT_EQ(r.sheets[0]->paperColor, 0xFFFFFFu);  // none given: white
  // 255, 250 and 200 are FF, FA and C8, red in the highest byte.
  EXPECT_EQ(r.sheets[1]->paperColor, 0xFFFAC8u);
  EXPECT_EQ(r.sheets[2]->paperColor, 0xFFFFFFu);  // not a colour: white
  EXPECT_FALSE(r.db->findLayoutNamed(L"Model").openAs<OdDbLayout>()->showPaper);
}

TEST(DwfImport, LayoutNumberSelectsOneSheet) {
  Bytes dwf = makeDwfPackage({{"A", 11, 8.5}, {"B", 17, 11}, {"C", 22, 17}});
  Imported r = importBytes(dwf, 1);
  ASSERT_EQ(r.sheets.size(), 1u);
  EXPECT_EQ(r.sheets[0]->name.toUtf8(), "B");
  EXPECT_NEAR(r.sheets[0]->plot.paperWidth, 17 * 25.4, 1e-6);
  // Three sheets have the numbers 0 to 2, so 3 is the first one out of range.
  EXPECT_THROW(importBytes(dwf, 3), OdError);
}

TEST(DwfImport, SheetWithoutTransformFitsThePaper) {
  SheetSpec s{"Loose", 10, 5};
  // Without a transform the exact placement is left open: the drawing only has to lie within the
  // 10 by 5 in sheet, 254 by 127 mm.
  s.transform.clear();
  Imported r = importBytes(makeDwfPackage({s}));
  ASSERT_EQ(r.sheets.size(), 1u);
  OdGeExtents3d ext = drawingExtents(r.sheets[0]->blockRecord);
  ASSERT_TRUE(ext.isValidExtents());
  EXPECT_GE(ext.minPoint().x, -1e-6);
  EXPECT_GE(ext.minPoint().y, -1e-6);
  EXPECT_LE(ext.maxPoint().x, 254 + 1e-6);
  EXPECT_LE(ext.maxPoint().y, 127 + 1e-6);
}

TEST(DwfImport, ClassicSingleStreamFile) {
  Bytes dwf = bytesOf("(DWF V00.55)L 0,0 1000,1000 (EndOfDWF)");
  Imported r = importBytes(dwf);
  ASSERT_EQ(r.sheets.size(), 1u);
  EXPECT_EQ(r.sheets[0]->name.toUtf8(), "test");  // named after the file
  // This stream brings no sheet size, and importBytes sets no PaperWidth or PaperHeight, so the
  // importer's defaults show.
  EXPECT_NEAR(r.sheets[0]->plot.paperWidth, 297, 1e-9);  // the importer's paper
  EXPECT_NEAR(r.sheets[0]->plot.paperHeight, 210, 1e-9);
}

TEST(DwfImport, DamagedPackagesFailCleanly) {
  Bytes good = makeDwfPackage({{"A"}});
  // Cutting off the last third loses the zip directory, which stands at the end of the archive.
  Bytes truncated(good.begin(), good.begin() + long(good.size() * 2 / 3));
  Bytes damaged = good;
  // A byte of the first entry's data (the manifest, stored in deflate blocks): its CRC no longer matches.
  damaged[12 + 30 + 12 + 5 + 40] ^= 0x01;
  Bytes noHeader(good.begin() + 12, good.end());
  Bytes oldVersion = good;
  // Index 7 is the 6 of V06.00, so the header now reads V04.00.
  oldVersion[7] = '4';
  const std::pair<const char*, Bytes> cases[] = {
      {"truncated", truncated}, {"damaged entry", damaged}, {"no header", noHeader}, {"version 4", oldVersion},
      {"header only", bytesOf("(DWF V06.00)")}};
  for (const auto& c : cases) EXPECT_THROW(importBytes(c.second), OdError) << c.first;
}

TEST(DwfImport, FinishingStepIsSafeOnAPartlyFilledDatabase) {
  OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
  EXPECT_NO_THROW(odDwfFinishDatabase(*db));
  // No sheet was brought in, so model space stays the one shown.
  EXPECT_TRUE(db->getTILEMODE());
  odDwfFinishDatabase(*db);
  // A second run adds and removes nothing: the model layout and the default paper layout remain.
  EXPECT_EQ(db->layoutsInTabOrder().size(), 2u);
}

// ---------------------------------------------------------------- the shared corpus

TEST(DwfCorpus, MultiSheetEPlot) {
  std::string path = corpusFile("IRD-Addition.dwf");
  if (path.empty()) GTEST_SKIP() << "corpus absent";
  OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
  OdDbImporterPtr imp = newImporter();
  imp->setProperty(L"Database", db);
  imp->setProperty(L"DwfPath", OdString::fromUtf8(path));
  imp->setProperty(L"ImportW3d", true);
  // Unlike importBytes, this opens and reads the file named by DwfPath.
  imp->import();
  std::vector<OdDbLayoutPtr> sheets;
  for (const auto& l : db->layoutsInTabOrder())
    if (!l->isModelLayout()) sheets.push_back(l);
  ASSERT_EQ(sheets.size(), 11u);
  EXPECT_EQ(sheets.front()->name.toUtf8(), "T-01 TITLE SHEET");
  EXPECT_EQ(sheets[1]->name.toUtf8(), "AS-01 ARCH SITE PLAN");
  for (const auto& l : sheets) {
    EXPECT_NEAR(l->plot.paperWidth, 36.0 * 25.4, 0.01) << l->name.toUtf8();
    EXPECT_NEAR(l->plot.paperHeight, 24.0 * 25.4, 0.01) << l->name.toUtf8();
    EXPECT_GT(entitiesOf(l->blockRecord), 0u) << l->name.toUtf8();
  }
  EXPECT_EQ(db->findActiveLayout().toUtf8(), "T-01 TITLE SHEET");

  // One sheet by number.
  OdDbDatabasePtr one = OdDbDatabase::createWithDefaults();
  OdDbImporterPtr imp2 = newImporter();
  imp2->setProperty(L"Database", one);
  imp2->setProperty(L"DwfPath", OdString::fromUtf8(path));
  // Counted from 0, this is the third sheet, after T-01 and AS-01.
  imp2->setProperty(L"LayoutNumber", 2);
  imp2->import();
  std::vector<OdString> names;
  for (const auto& l : one->layoutsInTabOrder())
    if (!l->isModelLayout()) names.push_back(l->name);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].toUtf8(), "A-01 MAIN AND SECOND FLOOR PLAN");
}

TEST(DwfCorpus, EveryFileImports) {
  for (const char* name : {"IRD-Addition.dwf", "Arbor-Press-3D.dwf", "underlay.dwf"}) {
    std::string path = corpusFile(name);
    // The skip leaves the whole test, so underlay.dwf is known to exist when it is read again
    // after the loop.
    if (path.empty()) GTEST_SKIP() << "corpus absent";
    Bytes bytes = readFile(path);
    EXPECT_NO_THROW(importBytes(bytes)) << name;
  }
  std::string path = corpusFile("underlay.dwf");
  Imported r = importBytes(readFile(path));
  ASSERT_EQ(r.sheets.size(), 1u);
  EXPECT_EQ(r.sheets[0]->name.toUtf8(), "Underlay_R2013-Model");
  EXPECT_NEAR(r.sheets[0]->plot.paperWidth, 11 * 25.4, 0.01);
  EXPECT_GT(entitiesOf(r.sheets[0]->blockRecord), 0u);
}

TEST(DwfCorpus, EModelBecomesModelSpaceGeometry) {
  std::string path = corpusFile("Arbor-Press-3D.dwf");
  if (path.empty()) GTEST_SKIP() << "corpus absent";
  Bytes bytes = readFile(path);
  Imported without = importBytes(bytes, -1, false);
  // With ImportW3d off the 3D model is left out, which shows that the entities counted below come
  // from it.
  EXPECT_EQ(entitiesOf(without.db->getModelSpaceId()), 0u);
  Imported r = importBytes(bytes, -1, true);
  EXPECT_TRUE(r.sheets.empty() || entitiesOf(r.sheets[0]->blockRecord) == 0u);
  size_t n = entitiesOf(r.db->getModelSpaceId());
  EXPECT_GT(n, 10u);
  EXPECT_TRUE(r.db->getTILEMODE());
  EXPECT_EQ(r.db->getINSUNITS(), int(OdDb::kUnitsInches));
  // The parts sit where their segments' matrices place them: inside the extents the descriptor gives
  // (-1.45 -8.59 0 to 12.91 21.91 29.25), filling them but for a margin along x.
  OdGePoint3d mn = r.db->getEXTMIN(), mx = r.db->getEXTMAX();
  // The descriptor's box begins at -1.45, but the parts may start up to 0.1 because of the margin;
  // the other sides are held to 0.1 or closer.
  EXPECT_GT(mn.x, -1.46);
  EXPECT_LT(mn.x, 0.1);
  EXPECT_NEAR(mx.x, 12.9, 0.1);
  EXPECT_NEAR(mn.y, -8.59, 0.05);
  EXPECT_NEAR(mx.y, 21.91, 0.05);
  EXPECT_NEAR(mn.z, 0.0, 0.05);
  EXPECT_NEAR(mx.z, 29.25, 0.05);
}

TEST(DwfImport, TheKitsReaderRoutesDwfThroughTheModule) {
  Bytes dwf = makeDwfPackage({{"Only", 11, 8.5}});
  OdDbHostAppServices services;
  // Earlier tests in the same run may have registered the module, so it is removed first to get
  // the failure.
  odrxUnregisterModule(kDwfImportModuleName);
  try {
    services.readBuffer(dwf.data(), dwf.size(), L"plan.dwf");
    ADD_FAILURE() << "read without the module";
  } catch (const OdError& e) {
    EXPECT_EQ(e.code(), eUnsupportedFormat);
  }
  // Needed for the next read, which would otherwise fail as the first did.
  odRegisterDwfImportModule();
  OdDbDatabasePtr db = services.readBuffer(dwf.data(), dwf.size(), L"plan.dwf");
  ASSERT_TRUE(db);
  EXPECT_EQ(db->originalFileFormat(), "DWF");
  EXPECT_EQ(db->getFilename().toUtf8(), "plan.dwf");
  EXPECT_EQ(db->findActiveLayout().toUtf8(), "Only");
}
