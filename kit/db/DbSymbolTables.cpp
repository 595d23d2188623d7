/*
 * Looks up and lists symbol table records, and answers queries on block and dimension style
 * records. A table keeps its ids in the order added, beside a map from upper-cased name to the
 * first id added under it; name lookups try the map before walking the list. Erased ids stay in
 * both, so name lookups and listings filter them when read.
 */
#include "kit/db/DbSymbolTables.h"
#include "kit/db/DbDatabase.h"
#include "kit/db/DbTexts.h"
#include <algorithm>
#include <climits>

std::wstring OdDbSymbolTable::key(const OdString& name) {
  OdString k = name;
  return k.makeUpper().str();
}

OdDbObjectId OdDbSymbolTable::getAt(const OdString& name, bool getErased) const {
  auto it = m_byName.find(key(name));
  if (it != m_byName.end() && (getErased || !it->second.isErased())) return it->second;
  // Reaching this line with getErased set means the map has no such key, since an erased hit was
  // already returned.
  if (getErased) return OdDbObjectId();
  // A later record of the same name may stand in for an erased one.
  for (const auto& id : m_records) {
    if (id.isErased()) continue;
    // The record's present name is compared, so a record renamed after add is found here although
    // the map still holds its old key.
    auto rec = id.openAs<OdDbSymbolTableRecord>();
    if (rec && rec->name.iCompare(name) == 0) return id;
  }
  return OdDbObjectId();
}

bool OdDbSymbolTable::has(OdDbObjectId id) const {
  for (const auto& r : m_records) if (r == id) return true;
  return false;
}

void OdDbSymbolTable::add(OdDbObjectId recordId, const OdString& name) {
  m_records.push_back(recordId);
  m_byName.emplace(key(name), recordId);
}

std::vector<OdDbObjectId> OdDbSymbolTable::ids() const {
  std::vector<OdDbObjectId> out;
  out.reserve(m_records.size());
  for (const auto& id : m_records) if (id.isValid() && !id.isErased()) out.push_back(id);
  return out;
}

bool OdDbBlockTableRecord::hasAttributeDefinitions() const {
  for (const auto& id : entityIds) {
    auto e = id.openObject();
    if (e && dynamic_cast<OdDbAttributeDefinition*>(e.get())) return true;
  }
  return false;
}

bool OdDbBlockTableRecord::isModelSpace() const {
  OdDbDatabase* db = database();
  // A known model space id decides alone; the name counts only without a database or while that id
  // is null.
  if (db && !db->getModelSpaceId().isNull()) return db->getModelSpaceId() == objectId();
  return name.iCompare(L"*Model_Space") == 0;
}

bool OdDbBlockTableRecord::isPaperSpace() const {
  OdDbDatabase* db = database();
  if (db && !db->getPaperSpaceId().isNull()) return db->getPaperSpaceId() == objectId();
  return name.iCompare(L"*Paper_Space") == 0;
}

std::vector<OdDbObjectId> OdDbBlockTableRecord::entities() const {
  std::vector<OdDbObjectId> out;
  out.reserve(entityIds.size());
  for (const auto& id : entityIds) if (id.isValid() && !id.isErased()) out.push_back(id);
  return out;
}

OdDbObjectId OdDbBlockTableRecord::appendOdDbEntity(const OdDbEntityPtr& ent) {
  OdDbDatabase* db = database();
  if (!db) throw OdError(eNullObjectId, "block is not in a database");
  if (!ent) throw OdError(eInvalidInput, "null entity");
  OdDbObjectId id = ent->objectId();
  // An entity already in this database keeps its id; one with no id, or an id from another
  // database, is added here first.
  if (id.isNull() || id.database() != db) id = db->addObject(ent);
  ent->setOwnerId(objectId());
  entityIds.push_back(id);
  return id;
}

double OdDbDimStyleTableRecord::real(int code, double dflt) const {
  auto it = values.find(code);
  if (it == values.end()) return dflt;
  return it->second.kind == OdResBuf::kReal ? it->second.real : double(it->second.integer);
}

int OdDbDimStyleTableRecord::integer(int code, int dflt) const {
  auto it = values.find(code);
  if (it == values.end()) return dflt;
  if (it->second.kind == OdResBuf::kInt) return int(std::clamp<int64_t>(it->second.integer, INT32_MIN, INT32_MAX));
  double r = it->second.real;
  // Reals are truncated toward zero, so 2.9 gives 2. Out-of-range values and NaN fail the test and
  // give the default, whereas integers above are clamped.
  return (r >= INT32_MIN && r <= INT32_MAX) ? int(r) : dflt;
}
