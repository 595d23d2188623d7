/*
 * Finds, replaces and removes dictionary entries by a linear, case-insensitive scan that keeps
 * them in insertion order, and collects the viewports in a layout's block.
 */
#include "kit/db/DbDictionary.h"
#include "kit/db/DbSymbolTables.h"
#include "kit/db/DbViewport.h"

OdDbObjectId OdDbDictionary::getAt(const OdString& name) const {
  for (const auto& e : m_entries) if (e.name.iCompare(name) == 0) return e.id;
  return OdDbObjectId();
}

void OdDbDictionary::setAt(const OdString& name, OdDbObjectId id) {
  for (auto& e : m_entries)
    if (e.name.iCompare(name) == 0) { e.id = id; return; }
  m_entries.push_back({name, id});
}

bool OdDbDictionary::remove(const OdString& name) {
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
    if (it->name.iCompare(name) == 0) { m_entries.erase(it); return true; }
  return false;
}

OdDbObjectIdArray OdDbLayout::getViewports() const {
  OdDbObjectIdArray out;
  auto btr = blockRecord.openAs<OdDbBlockTableRecord>();
  if (!btr) return out;
  for (const auto& id : btr->entities())
    if (id.openAs<OdDbViewport>()) out.push_back(id);
  return out;
}
