#include "kit/gs/GiDisplayList.h"

// Collects pointers into primitives, which stay valid only while that vector is left unchanged.
std::vector<const OdGiPrimitive*> OdGiDisplayList::primitivesOf(OdDbObjectId id) const {
  std::vector<const OdGiPrimitive*> out;
  for (const auto& e : entities)
    if (e.id == id.stub())
      for (uint32_t i = 0; i < e.numPrimitives; ++i) out.push_back(&primitives[e.firstPrimitive + i]);
  return out;
}
