/*
 * Resolves object ids through the database slot they point at, telling a null id, a slot without
 * an object and an erased object apart. The open mode does not affect the result: openers share
 * the slot's one object. Reactors and proxy graphics that were never stored read as a shared empty
 * value.
 */
#include "kit/db/DbObjectId.h"
#include "kit/db/DbObject.h"
#include "kit/db/DbSlots.h"

bool OdDbObjectId::isValid() const { return m_stub && m_stub->object; }
bool OdDbObjectId::isErased() const { return m_stub && m_stub->object && m_stub->object->isErased(); }
OdDbHandle OdDbObjectId::getHandle() const { return m_stub ? m_stub->handle : OdDbHandle(); }
OdDbDatabase* OdDbObjectId::database() const { return OdDbSlotPart::databaseOf(m_stub); }

OdDbObjectPtr OdDbObjectId::openObject(OdDb::OpenMode, bool openErased) const {
  if (!m_stub || !m_stub->object) return OdDbObjectPtr();
  if (m_stub->object->isErased() && !openErased) return OdDbObjectPtr();
  return m_stub->object;
}

OdDbObjectPtr OdDbObjectId::safeOpenObject(OdDb::OpenMode mode, bool openErased) const {
  // With this ruled out first, a null from openObject below can only mean the object is erased.
  if (!m_stub || !m_stub->object) throw OdError(eNullObjectId);
  OdDbObjectPtr p = openObject(mode, openErased);
  if (!p) throw OdError(eWasErased);
  return p;
}

const OdDbObjectIdArray& OdDbObject::reactors() const {
  static const OdDbObjectIdArray none;
  return m_extras ? m_extras->reactors : none;
}

const std::string& OdDbObject::proxyGraphics() const {
  static const std::string none;
  const Rare* r = rareIfAny();
  return r ? r->proxyGraphics : none;
}
