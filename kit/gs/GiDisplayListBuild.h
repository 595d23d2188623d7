// Builds the display list of a block. A block of many entities is vectorised in ranges of its drawing order on
// worker threads, each range into a list of its own, and the lists are joined in order into the very list one
// vectoriser walking the whole block makes (the serial road, which small blocks take and which stays the
// reference). Where a range reaches a limit of the walk or runs out of memory, the serial road builds the list.
#pragma once
#include "kit/db/Db.h"
#include "kit/gs/GiDisplayList.h"

class OdGiDisplayListBuild {
public:
  // Entities a worker takes at the least: below twice as many a block is built on the caller's thread alone.
  static constexpr size_t kMinEntitiesPerWorker = 8192;
  // Threads worth using for a block of n entities on the cores this process may run on, at most the kit's pools'
  // odworkers::kMaxWorkers.
  static unsigned threadsFor(size_t entities);
  // Builds the block's list into out (empty), on up to `threads` threads (0: threadsFor the block's entities, 1: the
  // serial road; more: as many, however small the block, which tests use).
  // Top-level block references share their blocks' primitives when shareBlocks is set.
  static void build(const OdDbDatabase& db, OdDbObjectId blockId, bool shareBlocks, OdGiDisplayList& out, unsigned threads = 0);

private:
  static void serial(const OdDbDatabase& db, OdDbObjectId blockId, bool shareBlocks, OdGiDisplayList& out);
  // False when a range reached a limit the serial road may reach too (out is then left empty).
  static bool inRanges(const OdDbDatabase& db, OdDbObjectId blockId, bool shareBlocks, OdGiDisplayList& out, unsigned threads);
};
