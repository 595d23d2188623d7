// W3D (3D streaming graphics) streams into model-space entities: shells become polyface meshes,
// polylines 3D polylines. Opcodes that are not modelled are skipped; nothing in the stream is trusted.
#pragma once
#include "kit/GeMatrix3d.h"
#include "kit/db/Db.h"
#include <cstddef>
#include <cstdint>

class OdDbAuditInfo;

struct W3dTarget {
  OdDbDatabase* database = nullptr;
  OdDbObjectId blockId;      // usually model space
  OdGeMatrix3d toTarget;     // stream coordinates to the block's
  OdDbAuditInfo* audit = nullptr;
};

// Reads a stream (starting at its ";; HSF V" comment header) and appends its geometry to target.blockId.
// Returns the number of entities added. A stream that is not W3D throws OdError(eInvalidInput); damage
// further on ends the reading with what was read so far, reported to target.audit.
size_t odReadW3d(const uint8_t* data, size_t size, const W3dTarget& target);
