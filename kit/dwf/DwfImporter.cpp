#include "kit/dwf/DwfImporter.h"
#include "kit/HostAppServices.h"
#include "kit/RxModule.h"
#include "kit/db/DbViewport.h"
#include "kit/dwf/DwfPackage.h"
#include "kit/dwf/W2dReader.h"
#include "kit/dwf/W3dReader.h"
#include <algorithm>
#include <cmath>

const wchar_t kDwfImportModuleName[] = L"TD_Dwf7Import";

namespace {

class DwfImportModule : public OdRxModule {
public:
  OdString moduleName() const override { return kDwfImportModuleName; }
  OdRxObjectPtr create() override { return OdRxObjectPtr(odMake<DwfImporter>()); }
};

// Builds the layouts of one import: the first sheet takes over an empty paper layout of the new
// database, the others get layouts and paper-space blocks of their own.
class LayoutMaker {
public:
  explicit LayoutMaker(OdDbDatabase& db) : m_db(db) {}

  OdDbLayoutPtr make(const OdString& title, double width, double height) {
    auto dict = m_db.getLayoutDictionaryId().openAs<OdDbDictionary>();
    auto blocks = m_db.table(m_db.getBlockTableId());
    if (!dict || !blocks) throw OdError(eInvalidInput, "the database has no layout dictionary or block table");
    OdDbLayoutPtr layout = reusable(*dict);
    if (layout) {
      // The dictionary key has to match the layout's name, so the entry is taken out and put back.
      // Removing it first also frees the old name: a sheet titled "Layout1" can take over the
      // layout "Layout1" without becoming "Layout1 (2)".
      dict->remove(layout->name);
      layout->name = uniqueName(*dict, title);
      dict->setAt(layout->name, layout->objectId());
    } else {
      int maxTab = 0;
      // New tabs go after the existing ones, which keeps the sheets in package order.
      for (const auto& l : m_db.layoutsInTabOrder()) maxTab = std::max(maxTab, l->tabOrder);
      auto btr = odMake<OdDbBlockTableRecord>();
      OdString blockName;
      // Takes the lowest free number: if *Paper_Space0 exists, the block becomes *Paper_Space1.
      for (int n = 0;; ++n) {
        blockName.format(L"*Paper_Space%d", n);
        if (!blocks->has(blockName)) break;
      }
      btr->name = blockName;
      m_db.addObject(btr);
      btr->setOwnerId(blocks->objectId());
      blocks->add(btr->objectId(), btr->name);
      layout = odMake<OdDbLayout>();
      layout->name = uniqueName(*dict, title);
      layout->tabOrder = maxTab + 1;
      // Layout and block refer to each other; the block gets its half of the link below, once the
      // layout has been added.
      layout->blockRecord = btr->objectId();
      m_db.addObject(layout);
      layout->setOwnerId(dict->objectId());
      dict->setAt(layout->name, layout->objectId());
      btr->layout = layout->objectId();
    }
    // Remembered so that reusable() does not hand this layout to a later sheet.
    m_used.push_back(layout->objectId());
    layout->limMin = OdGePoint2d(0, 0);
    layout->limMax = OdGePoint2d(width, height);
    layout->plot.paperWidth = width;
    layout->plot.paperHeight = height;
    layout->plot.paperUnits = 1;  // millimetres
    // The layout's own view shows the whole sheet.
    if (auto btr = layout->blockRecord.openAs<OdDbBlockTableRecord>()) {
      auto vp = odMake<OdDbViewport>();
      vp->centerPoint = OdGePoint3d(width / 2, height / 2, 0);
      vp->width = width;
      vp->height = height;
      vp->number = 1;
      vp->viewCenter = OdGePoint2d(width / 2, height / 2);
      // Equal to the viewport's height, so customScale() is 1: 210 mm of paper shows 210 units.
      vp->viewHeight = height;
      vp->setLayer(m_db.getLayerZeroId());
      vp->setPaperSpaceFlag(true);
      btr->appendOdDbEntity(vp);
    }
    return layout;
  }

private:
  // Returns the first paper layout whose block holds no entities, or null. Even a lone viewport
  // rules a layout out, so existing content is left alone.
  OdDbLayoutPtr reusable(const OdDbDictionary& dict) {
    for (const auto& e : dict.entries()) {
      auto l = e.id.openAs<OdDbLayout>();
      if (!l || l->isModelLayout() || l->blockRecord == m_db.getModelSpaceId()) continue;
      if (std::find(m_used.begin(), m_used.end(), l->objectId()) != m_used.end()) continue;
      auto btr = l->blockRecord.openAs<OdDbBlockTableRecord>();
      if (btr && btr->entities().empty()) return l;
    }
    return OdDbLayoutPtr();
  }
  // Characters are replaced before the test for duplicates, since different titles can become
  // equal: "A/B" and "A:B" give "A_B" and "A_B (2)".
  static OdString uniqueName(const OdDbDictionary& dict, const OdString& title) {
    OdString base = title.isEmpty() ? OdString(L"Sheet") : title;
    // Layout names cannot hold these characters.
    for (wchar_t& c : base.str())
      if (c == L'<' || c == L'>' || c == L'/' || c == L'\\' || c == L'"' || c == L':' || c == L';' || c == L'?' ||
          c == L'*' || c == L'|' || c == L',' || c == L'=' || c == L'`' || c < 32)
        c = L'_';
    // Keeps the name "Model" for model space, which odDwfFinishDatabase() looks up by that name.
    if (base.iCompare(L"Model") == 0) base = L"Model sheet";
    OdString name = base;
    for (int n = 2; dict.has(name); ++n) name.format(L"%ls (%d)", base.c_str(), n);
    return name;
  }

  OdDbDatabase& m_db;
  std::vector<OdDbObjectId> m_used;
};

// Places a stream without a transform: its extents fitted into the sheet's printable area.
OdGeMatrix3d fitToSheet(const std::vector<uint8_t>& w2d, const DwfSheet& sheet, double width, double height) {
  OdGeExtents3d ext;
  // A stream whose extents cannot be found is placed with the default matrix instead of failing
  // the import.
  if (!odW2dExtents(w2d.data(), w2d.size(), ext) || !ext.isValidExtents()) return OdGeMatrix3d();
  double x0 = 0, y0 = 0, x1 = width, y1 = height;
  // The clip rectangle wins; otherwise a margin of 2% of the shorter side is kept. A 297 x 210
  // sheet gets 4.2 mm on each side, leaving 288.6 x 201.6.
  if (sheet.hasClip) { x0 = sheet.clip[0]; y0 = sheet.clip[1]; x1 = sheet.clip[2]; y1 = sheet.clip[3]; }
  else { double m = std::min(width, height) * 0.02; x0 += m; y0 += m; x1 -= m; y1 -= m; }
  double ew = ext.maxPoint().x - ext.minPoint().x, eh = ext.maxPoint().y - ext.minPoint().y;
  double s = 1;
  // The smaller ratio keeps the proportions and fits both ways: 1000 x 500 units in 288.6 x 201.6
  // mm give min(0.2886, 0.4032) = 0.2886. Extents flat in one direction use the other one, and a
  // single point keeps scale 1.
  if (ew > 0 && eh > 0) s = std::min((x1 - x0) / ew, (y1 - y0) / eh);
  else if (ew > 0) s = (x1 - x0) / ew;
  else if (eh > 0) s = (y1 - y0) / eh;
  // The negated comparison also catches NaN.
  if (!(s > 0) || !std::isfinite(s)) s = 1;
  OdGePoint3d c((ext.minPoint().x + ext.maxPoint().x) / 2, (ext.minPoint().y + ext.maxPoint().y) / 2, 0);
  // Applied from right to left: the centre of the extents goes to the origin, is scaled there,
  // then moves to the centre of the area. Z keeps its scale.
  OdGeMatrix3d m = OdGeMatrix3d::translation(OdGeVector3d((x0 + x1) / 2, (y0 + y1) / 2, 0)) * OdGeMatrix3d::scaling(s, s, 1) *
                   OdGeMatrix3d::translation(OdGeVector3d(-c.x, -c.y, 0));
  return m;
}

// Returns 0 for an unknown unit, which makes importBytes() leave the header's units as they are.
int insUnitsOf(const std::string& units) {
  if (units == "mm") return OdDb::kUnitsMillimeters;
  if (units == "cm") return OdDb::kUnitsCentimeters;
  if (units == "m") return OdDb::kUnitsMeters;
  if (units == "ft") return OdDb::kUnitsFeet;
  if (units == "in") return OdDb::kUnitsInches;
  return 0;
}

}  // namespace

void odRegisterDwfImportModule() { odrxRegisterModule(OdRxModulePtr(odMake<DwfImportModule>())); }

DwfImporter::DwfImporter() {
  declare(L"Database", OdRxValue(OdRxObjectPtr()));
  declare(L"DwfPath", OdRxValue(OdString()));
  declare(L"Password", OdRxValue(OdString()));
  declare(L"PaperWidth", OdRxValue(297.0));
  declare(L"PaperHeight", OdRxValue(210.0));
  declare(L"PreserveColorIndices", OdRxValue(false));
  declare(L"LayoutNumber", OdRxValue(-1));
  declare(L"ImportW3d", OdRxValue(false));
}

void DwfImporter::import() {
  odGuardMemory("the DWF file needs more memory than is free", [&] { importFile(); });
}

void DwfImporter::importBytes(const uint8_t* data, size_t size) {
  odGuardMemory("the DWF file needs more memory than is free", [&] { importData(data, size); });
}

void DwfImporter::importFile() {
  auto db = odCast<OdDbDatabase>(property(L"Database").asObject());
  if (!db) throw OdError(eInvalidInput, "no database to import into");
  OdString path = property(L"DwfPath").asString();
  if (path.isEmpty()) throw OdError(eInvalidInput, "no DWF file named");
  OdDbSystemServices fallback;
  OdDbSystemServices* sys = db->appServices() ? db->appServices()->systemServices() : &fallback;
  OdStreamBufPtr stream = sys->createFile(path, Oda::kFileRead, Oda::kShareDenyNo, Oda::kOpenExisting);
  const uint8_t* p = stream->data();
  size_t n = size_t(stream->length());
  std::vector<uint8_t> copy;
  if (!p) {
    copy.resize(n);
    stream->seek(0);
    copy.resize(stream->getBytes(copy.data(), copy.size()));
    p = copy.data();
    n = copy.size();
  }
  importData(p, n);
}

void DwfImporter::importData(const uint8_t* data, size_t size) {
  auto db = odCast<OdDbDatabase>(property(L"Database").asObject());
  if (!db) throw OdError(eInvalidInput, "no database to import into");
  if (!data && size) throw OdError(eInvalidInput, "no data");
  OdString path = property(L"DwfPath").asString();
  double paperW = property(L"PaperWidth").asDouble(), paperH = property(L"PaperHeight").asDouble();
  if (!(paperW > 0) || !(paperH > 0) || paperW > 1e6 || paperH > 1e6) { paperW = 297; paperH = 210; }
  int layoutNumber = property(L"LayoutNumber").asInt();
  bool importW3d = property(L"ImportW3d").asBool();
  W2dImportOptions w2dOptions;
  w2dOptions.preserveColorIndices = property(L"PreserveColorIndices").asBool();

  db->ensureDefaults();
  DwfPackage package(std::vector<uint8_t>(data, data + size), path);
  const auto& sheets = package.sheets();
  if (layoutNumber < -1 || (layoutNumber >= 0 && size_t(layoutNumber) >= sheets.size() && !sheets.empty()))
    throw OdError(eInvalidIndex, "the DWF file has no sheet " + std::to_string(layoutNumber));

  LayoutMaker layouts(*db);
  for (size_t i = 0; i < sheets.size(); ++i) {
    if (layoutNumber >= 0 && size_t(layoutNumber) != i) continue;
    const DwfSheet& sheet = sheets[i];
    double w = sheet.hasPaper ? sheet.paperWidth : paperW, h = sheet.hasPaper ? sheet.paperHeight : paperH;
    OdDbLayoutPtr layout = layouts.make(sheet.title, w, h);
    layout->showPaper = true;
    layout->paperColor = sheet.paperColor;
    for (const DwfGraphic& g : sheet.graphics) {
      std::vector<uint8_t> w2d = package.readGraphic(g);
      W2dTarget target;
      target.database = db.get();
      target.blockId = layout->blockRecord;
      target.toTarget = g.hasTransform ? g.transform : fitToSheet(w2d, sheet, w, h);
      odReadW2d(w2d.data(), w2d.size(), target, w2dOptions);
    }
  }
  size_t modelEntities = 0;
  if (importW3d) {
    for (const DwfModel& model : package.models()) {
      int units = insUnitsOf(model.units);
      if (units && sheets.empty()) db->header().insUnits = units;
      for (const DwfGraphic& g : model.graphics) {
        std::vector<uint8_t> w3d = package.readGraphic(g);
        W3dTarget target;
        target.database = db.get();
        target.blockId = db->getModelSpaceId();
        target.toTarget = g.transform;
        modelEntities += odReadW3d(w3d.data(), w3d.size(), target);
      }
    }
    // A 3D model is first seen from the front, right and above, fitted to its extents.
    if (modelEntities && sheets.empty())
      if (auto vports = db->table(db->getViewportTableId()))
        if (auto active = vports->getAt(L"*Active").openAs<OdDbViewportTableRecord>()) {
          active->viewDirection = OdGeVector3d(1, -1, 1).normal();
          active->height = 0;
        }
  }
  if (db->getFilename().isEmpty()) db->setFilename(path);
  odDwfFinishDatabase(*db);
}

void odDwfFinishDatabase(OdDbDatabase& db) {
  db.ensureDefaults();
  // Minimum above maximum denotes an empty box, so the old extents are discarded before the
  // update.
  db.header().extMin = OdGePoint3d(1e20, 1e20, 1e20);
  db.header().extMax = OdGePoint3d(-1e20, -1e20, -1e20);
  db.updateExtents();
  // The first sheet with content is shown; model space when no sheet has any.
  OdDbObjectId firstWithContent;
  for (const auto& l : db.layoutsInTabOrder()) {
    if (l->isModelLayout() || l->blockRecord == db.getModelSpaceId()) continue;
    auto btr = l->blockRecord.openAs<OdDbBlockTableRecord>();
    if (!btr) continue;
    for (const auto& id : btr->entities()) {
      auto e = id.openAs<OdDbEntity>();
      // Viewports do not count as content, since LayoutMaker puts one on the sheets it makes, even
      // blank ones.
      if (e && !odCast<OdDbViewport>(e)) { firstWithContent = l->objectId(); break; }
    }
    // The break above leaves just the entity loop; this one ends the search through the layouts.
    if (!firstWithContent.isNull()) break;
  }
  if (!firstWithContent.isNull()) {
    db.setCurrentLayout(firstWithContent);
  } else {
    OdDbObjectId model = db.findLayoutNamed(L"Model");
    if (!model.isNull()) db.setCurrentLayout(model);
    db.header().tileMode = 1;
  }
  if (db.originalFileFormat().empty()) db.setOriginalFileFormat("DWF");
}
