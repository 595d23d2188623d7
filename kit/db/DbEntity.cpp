/*
 * Keeps an entity's layer, linetype and colour behind one pointer, which leads to the static
 * default, a private heap record or a record in an arena's memory. kLookHeldBit tells whether the
 * entity owes that arena a release, so pointer and bit must change together. Replacing a look
 * secures the new record before the old one is given up.
 */
#include "kit/db/DbEntity.h"
#include "kit/db/DbSymbolTables.h"
#include "kit/db/DbObjectArena.h"

const OdDbEntityLook OdDbEntityLook::kDefault{};

OdDbEntity::OdDbEntity(OdDbEntity&& o) noexcept : OdDbObject(std::move(o)) {
  setBit(kLookHeldBit, false);
  const OdDbEntityLook* look = o.m_look;
  if (look->arena && !o.hasBit(kLookHeldBit)) {
    // The other lives in the look's arena and keeps it: this one takes a reference of its own.
    look->arena->addRef();
    m_look = look;
    setBit(kLookHeldBit, true);
    return;
  }
  // The heap record or held reference changes hands with no change of count; the source falls back
  // to the default, so its destructor frees nothing.
  m_look = look;
  setBit(kLookHeldBit, o.hasBit(kLookHeldBit));
  o.m_look = &OdDbEntityLook::kDefault;
  o.setBit(kLookHeldBit, false);
}

void OdDbEntity::copyLookOf(const OdDbEntity& o) {
  const OdDbEntityLook* look = o.m_look;
  // Leaves m_look alone, so callers must have it at the default already.
  if (look->isDefault()) return;
  if (look->arena) {
    look->arena->addRef();
    m_look = look;
    setBit(kLookHeldBit, true);
  } else {
    // A private record is cloned, never shared, because setLook edits it in place.
    m_look = new OdDbEntityLook(*look);
  }
}

void OdDbEntity::setLookOf(const OdDbEntity& o) {
  if (&o == this || o.m_look == m_look) return;
  const OdDbEntityLook* before = m_look;
  const bool held = hasBit(kLookHeldBit);
  m_look = &OdDbEntityLook::kDefault;
  setBit(kLookHeldBit, false);
  try {
    copyLookOf(o);
  } catch (...) {
    // The allocation failed: the old look is still owned and goes back with its bit.
    m_look = before;
    setBit(kLookHeldBit, held);
    throw;
  }
  if (held) before->arena->release();
  else if (!before->isDefault() && !before->arena) delete before;
}

void OdDbEntity::setLook(const OdDbEntityLook& look) {
  if (!m_look->isDefault() && !m_look->arena) {
    // A look of its own changes in place.
    auto* own = const_cast<OdDbEntityLook*>(m_look);
    own->layer = look.layer;
    own->linetype = look.linetype;
    own->color = look.color;
    return;
  }
  const OdDbEntityLook* next = &OdDbEntityLook::kDefault;
  bool held = false;
  if (!look.sameAs(OdDbEntityLook::kDefault)) {
    next = OdDbObjectArena::sharedLook(look);
    if (next) {
      held = !OdDbObjectArena::fillingChunkHolds(this);
      if (held) next->arena->addRef();
    } else {
      next = new OdDbEntityLook{look.layer, look.linetype, look.color, nullptr};
    }
  }
  // Dropped only now, so a throwing allocation above leaves the old look intact.
  dropLook();
  m_look = next;
  setBit(kLookHeldBit, held);
}

void OdDbEntity::dropLook() noexcept {
  const OdDbEntityLook* look = m_look;
  m_look = &OdDbEntityLook::kDefault;
  if (hasBit(kLookHeldBit)) {
    setBit(kLookHeldBit, false);
    look->arena->release();
  } else if (!look->isDefault() && !look->arena) {
    // An arena record without the bit is neither released nor deleted.
    delete look;
  }
}

OdString OdDbEntity::layer() const {
  auto l = layerId().openAs<OdDbSymbolTableRecord>();
  return l ? l->name : OdString();
}

OdString OdDbEntity::linetype() const {
  auto l = linetypeId().openAs<OdDbSymbolTableRecord>();
  return l ? l->name : OdString(L"ByLayer");
}

OdResult OdDbEntity::getGeomExtents(OdGeExtents3d&) const { return eInvalidExtents; }
OdResult OdDbEntity::transformBy(const OdGeMatrix3d&) { return eNotImplemented; }
OdResult OdDbEntity::explode(OdRxObjectPtrArray&) const { return eNotImplemented; }
