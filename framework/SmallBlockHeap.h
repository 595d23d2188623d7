// The Windows programs' operator new and delete (SmallBlockHeap.cpp): small blocks from slabs of one size each.
#pragma once

#include <cstddef>

// Bytes the slabs hold committed now: a slab without live blocks keeps only its header's page.
size_t SmallBlockHeapBytes();
// Bytes committed now by the blocks of 64 KB or more, which have pages of their own (not in the C runtime's heap).
size_t OwnPagesBlockBytes();
