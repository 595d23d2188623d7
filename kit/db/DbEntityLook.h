// The layer, linetype and colour of an entity, kept in one record that many entities share: the entities of a
// drawing come in long runs of one look. A reader's entities take their records from the reader's arena (found
// again there for the next entity of the same look, freed with the arena); an entity made elsewhere keeps a
// record of its own; an entity with none of the three set keeps the one default record.
#pragma once
#include "kit/CmColor.h"
#include "kit/db/DbObjectId.h"

class OdDbObjectArena;

struct OdDbEntityLook {
  OdDbObjectId layer;
  OdDbObjectId linetype;
  OdCmColor color;
  OdDbObjectArena* arena = nullptr;  // the arena whose memory holds the record; null for the default and an entity's own

  bool sameAs(const OdDbEntityLook& o) const { return layer == o.layer && linetype == o.linetype && color == o.color; }
  bool isDefault() const { return this == &kDefault; }
  static const OdDbEntityLook kDefault;
};
