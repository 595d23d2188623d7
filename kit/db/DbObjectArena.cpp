#include "kit/db/DbObjectArena.h"
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

thread_local OdDbObjectArena* t_current = nullptr;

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

// The memory of every live arena by address, so that an object's address tells the arena it came from and
// objects carry no pointer of their own (eight bytes each). Ranges never overlap: each is a live block.
class ChunkRegistry {
public:
  static ChunkRegistry& instance() {
    static ChunkRegistry* registry = new ChunkRegistry;  // never destroyed: objects may go after static destructors
    return *registry;
  }
  void add(const void* begin, size_t bytes, OdDbObjectArena* arena) {
    const Range r{address(begin), address(begin) + bytes, arena};
    std::lock_guard<std::mutex> hold(m_lock);
    m_ranges.insert(std::upper_bound(m_ranges.begin(), m_ranges.end(), r.begin, beginsAfter), r);
  }
  void remove(const void* begin) noexcept {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), address(begin), beginsAfter);
    if (it != m_ranges.begin() && (--it)->begin == address(begin)) m_ranges.erase(it);
  }
  // The arena whose memory holds p; null for the heap.
  OdDbObjectArena* find(const void* p) const noexcept {
    const uintptr_t at = address(p);
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), at, beginsAfter);
    if (it == m_ranges.begin()) return nullptr;
    --it;
    return at < it->end ? it->arena : nullptr;
  }

private:
  struct Range {
    uintptr_t begin, end;
    OdDbObjectArena* arena;
  };
  static uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }
  static bool beginsAfter(uintptr_t at, const Range& r) { return at < r.begin; }
  mutable std::mutex m_lock;
  std::vector<Range> m_ranges;  // by address
};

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
    ChunkRegistry::instance().remove(c.memory);
    if (c.huge) std::free(c.memory);
    else ::operator delete(c.memory);
  }
}

void* OdDbObjectArena::newChunk() { return adopt(m_chunkBytes, m_hugeChunks); }

void* OdDbObjectArena::adopt(size_t bytes, bool huge) {
  void* p = nullptr;
#if defined(__linux__)
  if (huge) {
    if (posix_memalign(&p, kHugePage, bytes) != 0) throw std::bad_alloc();
    madvise(p, bytes, MADV_HUGEPAGE);  // a hint: without it the chunk works the same
  }
#endif
  huge = p != nullptr;
  if (!p) p = ::operator new(bytes);
  try {
    ChunkRegistry::instance().add(p, bytes, this);
  } catch (...) {
    if (huge) std::free(p);
    else ::operator delete(p);
    throw;
  }
  m_chunks.push_back({p, huge});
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
    return adopt(n, false);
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
  if (!a) return ::operator new(n);
  void* p = a->take(n);
  a->m_refs.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void OdDbObjectArena::freeObject(void* p) noexcept {
  if (!p) return;
  // Arena memory is not reused object by object: the whole arena goes when its last object does.
  if (OdDbObjectArena* a = ChunkRegistry::instance().find(p)) a->release();
  else ::operator delete(p);
}
