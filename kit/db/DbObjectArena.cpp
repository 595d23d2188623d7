#include "kit/db/DbObjectArena.h"
#include <algorithm>
#include <cstdlib>
#include <new>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

thread_local OdDbObjectArena* t_current = nullptr;

// Every object starts with the arena it came from (null for the heap), padded so that the object keeps
// the alignment of its doubles.
struct alignas(8) ObjectHeader {
  OdDbObjectArena* arena;
};
constexpr size_t kHeader = sizeof(ObjectHeader);

constexpr size_t kMinChunk = size_t(64) << 10, kMaxChunk = size_t(16) << 20;

// Chunks of large drawings are filled from end to end: in whole huge pages they cost one page fault (and
// one page to clear) per 2 MB instead of one per 4 KB, the largest part of reading a big drawing's time
// in the kernel.
constexpr size_t kHugePage = size_t(2) << 20;
#if defined(__linux__)
constexpr bool kHugeChunks = true;
#else
constexpr bool kHugeChunks = false;
#endif

}  // namespace

OdDbObjectArena* OdDbObjectArena::create(size_t chunkBytes) {
  size_t bytes = std::clamp(chunkBytes, kMinChunk, kMaxChunk) & ~size_t(7);
  // Below a few huge pages, rounding up to whole ones would hold too much idle memory.
  const bool huge = kHugeChunks && bytes >= 4 * kHugePage;
  if (huge) bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  return new OdDbObjectArena(bytes, huge);
}

OdDbObjectArena::~OdDbObjectArena() {
  for (const Chunk& c : m_chunks) {
    if (c.huge) std::free(c.memory);
    else ::operator delete(c.memory);
  }
}

void* OdDbObjectArena::newChunk() {
#if defined(__linux__)
  if (m_hugeChunks) {
    void* p = nullptr;
    if (posix_memalign(&p, kHugePage, m_chunkBytes) != 0) throw std::bad_alloc();
    madvise(p, m_chunkBytes, MADV_HUGEPAGE);  // a hint: without it the chunk works the same
    m_chunks.push_back({p, true});
    return p;
  }
#endif
  void* p = ::operator new(m_chunkBytes);
  m_chunks.push_back({p, false});
  return p;
}

void OdDbObjectArena::release() noexcept {
  if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void* OdDbObjectArena::take(size_t n) {
  n = (n + 7) & ~size_t(7);
  if (size_t(m_end - m_next) >= n) {
    void* p = m_next;
    m_next += n;
    return p;
  }
  // Room first, so that the push below cannot throw with a chunk in hand.
  if (m_chunks.size() == m_chunks.capacity()) m_chunks.reserve(m_chunks.size() * 2 + 8);
  if (n > m_chunkBytes / 8) {
    // A large object gets a block of its own; the current chunk stays in use.
    void* p = ::operator new(n);
    m_chunks.push_back({p, false});
    return p;
  }
  char* c = static_cast<char*>(newChunk());
  m_next = c + n;
  m_end = c + m_chunkBytes;
  return c;
}

OdDbObjectArena::Scope::Scope(OdDbObjectArena* arena) : m_previous(t_current) { t_current = arena; }
OdDbObjectArena::Scope::~Scope() { t_current = m_previous; }

void* OdDbObjectArena::allocateObject(size_t n) {
  OdDbObjectArena* a = t_current;
  ObjectHeader* h = static_cast<ObjectHeader*>(a ? a->take(kHeader + n) : ::operator new(kHeader + n));
  h->arena = a;
  if (a) a->m_refs.fetch_add(1, std::memory_order_relaxed);
  return h + 1;
}

void OdDbObjectArena::freeObject(void* p) noexcept {
  if (!p) return;
  ObjectHeader* h = static_cast<ObjectHeader*>(p) - 1;
  // Arena memory is not reused object by object: the whole arena goes when its last object does.
  if (h->arena) h->arena->release();
  else ::operator delete(h);
}
