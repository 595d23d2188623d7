// Default content of a database, and the repair of missing default content after reading.
#include "kit/db/DbDatabase.h"

namespace {

// Returns the table registered under the name, or creates and registers one. addObject has to come
// before setTableId, because the new table has no id until then.
OdDbSymbolTablePtr ensureTable(OdDbDatabase& db, const char* name) {
  OdDbObjectId id = db.tableIdByName(name);
  auto t = id.openAs<OdDbSymbolTable>();
  if (t) return t;
  t = odMake<OdDbSymbolTable>(name);
  db.addObject(t);
  db.setTableId(name, t->objectId());
  return t;
}

template <class R>
OdSmartPtr<R> ensureRecord(OdDbDatabase& db, const OdDbSymbolTablePtr& table, const wchar_t* name) {
  OdDbObjectId id = table->getAt(name);
  // A record that is already present is returned as it is, so values read from a drawing are not
  // overwritten.
  if (!id.isNull()) return id.openAs<R>();
  auto r = odMake<R>();
  r->name = name;
  // Gives the record its id, which the table entry below needs. Owner and table entry are both
  // set, so the record can be reached from either side.
  db.addObject(r);
  r->setOwnerId(table->objectId());
  table->add(r->objectId(), r->name);
  return r;
}

// Finds or creates a child dictionary. If the name exists but its id does not open as a
// dictionary, setAt redirects that entry to the new one.
OdDbDictionaryPtr ensureDictionary(OdDbDatabase& db, const OdDbDictionaryPtr& parent, const wchar_t* name) {
  auto d = parent->getAt(name).openAs<OdDbDictionary>();
  if (d) return d;
  d = odMake<OdDbDictionary>();
  db.addObject(d);
  d->setOwnerId(parent->objectId());
  parent->setAt(name, d->objectId());
  return d;
}

OdDbLayoutPtr addLayout(OdDbDatabase& db, const OdDbDictionaryPtr& dict, const OdString& name, int tab, OdDbObjectId block) {
  auto l = odMake<OdDbLayout>();
  l->name = name;
  l->tabOrder = tab;
  l->blockRecord = block;
  db.addObject(l);
  l->setOwnerId(dict->objectId());
  dict->setAt(name, l->objectId());
  auto btr = block.openAs<OdDbBlockTableRecord>();
  // Layout and block refer to each other; blockRecord was set above, and this is the way back.
  if (btr) btr->layout = l->objectId();
  return l;
}

}  // namespace

OdDbDatabasePtr OdDbDatabase::createWithDefaults(OdDb::MeasurementValue m) {
  OdDbDatabasePtr db = odMake<OdDbDatabase>();
  db->header().measurement = m;
  // Only the units depend on the measurement system here; the default content is the same for
  // both.
  db->header().insUnits = m == OdDb::kMetric ? OdDb::kUnitsMillimeters : OdDb::kUnitsInches;
  db->ensureDefaults();
  return db;
}

// Fills gaps in dependency order: tables before their records, linetypes before the layer that
// uses one, and space blocks before the layouts that are matched against them. Content found on
// the way is kept, so it suits both an empty database and one just read.
void OdDbDatabase::ensureDefaults() {
  auto layers = ensureTable(*this, "LAYER");
  auto ltypes = ensureTable(*this, "LTYPE");
  auto styles = ensureTable(*this, "STYLE");
  auto blocks = ensureTable(*this, "BLOCK_RECORD");
  auto dims = ensureTable(*this, "DIMSTYLE");
  auto vports = ensureTable(*this, "VPORT");
  ensureTable(*this, "VIEW");
  ensureTable(*this, "UCS");
  auto apps = ensureTable(*this, "APPID");

  ensureRecord<OdDbLinetypeTableRecord>(*this, ltypes, L"ByBlock");
  ensureRecord<OdDbLinetypeTableRecord>(*this, ltypes, L"ByLayer");
  auto cont = ensureRecord<OdDbLinetypeTableRecord>(*this, ltypes, L"Continuous");
  if (cont->description.isEmpty()) cont->description = L"Solid line";
  auto zero = ensureRecord<OdDbLayerTableRecord>(*this, layers, L"0");
  // Only a layer without a linetype gets Continuous; a linetype that was read stays.
  if (zero->linetype.isNull()) zero->linetype = cont->objectId();
  auto std = ensureRecord<OdDbTextStyleTableRecord>(*this, styles, L"Standard");
  if (std->fileName.isEmpty()) std->fileName = L"txt";
  ensureRecord<OdDbDimStyleTableRecord>(*this, dims, L"Standard");
  ensureRecord<OdDbViewportTableRecord>(*this, vports, L"*Active");
  ensureRecord<OdDbRegAppTableRecord>(*this, apps, L"ACAD");

  // A usable id set earlier is kept, whatever the block's name. Otherwise the block is looked up
  // by its standard name and created if absent.
  if (m_modelSpace.isNull() || !m_modelSpace.isValid()) {
    auto ms = ensureRecord<OdDbBlockTableRecord>(*this, blocks, L"*Model_Space");
    m_modelSpace = ms->objectId();
  }
  if (m_paperSpace.isNull() || !m_paperSpace.isValid()) {
    auto ps = ensureRecord<OdDbBlockTableRecord>(*this, blocks, L"*Paper_Space");
    m_paperSpace = ps->objectId();
  }

  auto nod = m_nod.openAs<OdDbDictionary>();
  if (!nod) {
    nod = odMake<OdDbDictionary>();
    addObject(nod);
    m_nod = nod->objectId();
  }
  auto layoutDict = ensureDictionary(*this, nod, L"ACAD_LAYOUT");
  ensureDictionary(*this, nod, L"ACAD_GROUP");

  // Every layout block needs a layout and every layout a valid block.
  bool haveModel = false, havePaper = false;
  int maxTab = 0;
  for (const auto& e : layoutDict->entries()) {
    auto l = e.id.openAs<OdDbLayout>();
    if (!l) continue;
    // Starts from 0, so the first paper layout of a new drawing gets tab 1, after the model tab at
    // 0.
    maxTab = std::max(maxTab, l->tabOrder);
    if (l->blockRecord == m_modelSpace) haveModel = true;
    if (l->blockRecord == m_paperSpace) havePaper = true;
  }
  if (!haveModel) {
    OdDbObjectId existing = layoutDict->getAt(L"Model");
    auto l = existing.openAs<OdDbLayout>();
    // A layout named Model that points at another block is relinked in both directions; adding a
    // second one would replace its dictionary entry.
    if (l) { l->blockRecord = m_modelSpace; auto ms = m_modelSpace.openAs<OdDbBlockTableRecord>(); if (ms) ms->layout = l->objectId(); }
    else addLayout(*this, layoutDict, L"Model", 0, m_modelSpace);
  }
  if (!havePaper) {
    OdString name = L"Layout1";
    // Takes the first free name: if Layout1 and Layout2 exist with tabs 1 and 2 but neither uses
    // the paper space block, the new layout becomes Layout3 with tab 3.
    for (int n = 2; layoutDict->has(name); ++n) name.format(L"Layout%d", n);
    addLayout(*this, layoutDict, name, maxTab + 1, m_paperSpace);
  }
}
