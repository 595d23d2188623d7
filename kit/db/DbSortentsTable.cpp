/*
 * Builds a map from entity to sort handle, pairs each unerased entity with its key, sorts the
 * pairs and writes the ids back over the array. Without a dictionary, table or entries the block's
 * own order is returned.
 */
#include "kit/db/DbSortentsTable.h"
#include "kit/db/DbDictionary.h"
#include "kit/db/DbSymbolTables.h"
#include <algorithm>
#include <unordered_map>

OdDbObjectIdArray odDbEntitiesInDrawOrder(const OdDbBlockTableRecord& block) {
  OdDbObjectIdArray stored = block.entities();
  if (block.extensionDictionary().isNull()) return stored;
  auto dict = block.extensionDictionary().openAs<OdDbDictionary>();
  auto table = dict ? dict->getAt(L"ACAD_SORTENTS").openAs<OdDbSortentsTable>() : OdSmartPtr<OdDbSortentsTable>();
  if (!table || table->sortHandles.empty()) return stored;
  std::unordered_map<const OdDbStub*, uint64_t> sortOf;
  sortOf.reserve(table->sortHandles.size());
  // An entity listed twice takes its last sort handle.
  for (const auto& [entity, sort] : table->sortHandles)
    if (entity.stub()) sortOf[entity.stub()] = uint64_t(sort);
  std::vector<std::pair<uint64_t, OdDbObjectId>> keyed;
  keyed.reserve(stored.size());
  for (const auto& id : stored) {
    auto it = sortOf.find(id.stub());
    keyed.emplace_back(it != sortOf.end() ? it->second : uint64_t(id.getHandle()), id);
  }
  // Equal keys must keep the block's order: keys 5, 3, 5 come out as second, first, third.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) stored[i] = keyed[i].second;
  return stored;
}
