// W2D graphics streams (binary and ASCII opcodes) into database entities.
#pragma once
#include "kit/GeMatrix3d.h"
#include "kit/db/Db.h"
#include <cstddef>
#include <cstdint>

class OdDbAuditInfo;

struct W2dImportOptions {
  bool preserveColorIndices = false;  // colours by index where the stream's colour map allows, else true colour
  size_t maxEntities = 1000000;       // entities one stream may add; more fail the import as out of memory
};

// Where the stream's entities go.
struct W2dTarget {
  OdDbDatabase* database = nullptr;
  OdDbObjectId blockId;     // the block table record (model space or a layout's paper space block)
  OdGeMatrix3d toTarget;    // the stream's logical coordinates to the block's coordinates (e.g. sheet millimetres)
  OdDbAuditInfo* audit = nullptr;  // optional: receives what was skipped
  double millimetresPerUnit = 1.0;  // size of one block unit in millimetres (line weights, line patterns)
};

// Reads one W2D stream (starting at its "(W2D V06.00)" or "(DWF V00.nn)" header, or at the first opcode when
// the header is absent) and appends its entities to target.blockId. Damage inside the stream skips what cannot be
// read and reports it; a stream that is not W2D at all throws OdError(eInvalidInput), and one that needs more
// memory than the limits allow (options.maxEntities, the expansion of compressed parts) the kit's out-of-memory
// error. Never trusts a size or count.
void odReadW2d(const uint8_t* data, size_t size, const W2dTarget& target, const W2dImportOptions& options);

// Logical extents of the stream's drawing (for placing a sheet when its descriptor gives no transform);
// false when the stream draws nothing.
bool odW2dExtents(const uint8_t* data, size_t size, OdGeExtents3d& extents);
