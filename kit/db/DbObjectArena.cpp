#include "kit/db/DbObjectArena.h"
#include "kit/db/DbEntityLook.h"
#include "kit/BlockShrink.h"
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <type_traits>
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

// Every block of every live arena begins with its link in one list, so that an object's address tells the
// arena it came from and objects carry no pointer of their own (eight bytes each). The links live in the
// blocks themselves: keeping the list allocates nothing. Blocks are few (tens), and the one found last
// comes first, as objects mostly go in the order they came.
struct alignas(8) BlockLink {
  BlockLink* previous;
  BlockLink* next;
  uintptr_t end;  // the block's usable bytes run from just after the link to here
  OdDbObjectArena* arena;
};
constexpr size_t kLink = sizeof(BlockLink);

class BlockRegistry {
public:
  static BlockRegistry& instance() {
    static BlockRegistry* registry = new BlockRegistry;  // never destroyed: objects may go after static destructors
    return *registry;
  }
  void add(BlockLink* link) noexcept {
    std::lock_guard<std::mutex> hold(m_lock);
    pushFront(link);
  }
  void remove(BlockLink* link) noexcept {
    std::lock_guard<std::mutex> hold(m_lock);
    unlink(link);
  }
  // The arena whose memory holds p; null for the heap.
  OdDbObjectArena* find(const void* p) noexcept {
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    std::lock_guard<std::mutex> hold(m_lock);
    for (BlockLink* l = m_head; l; l = l->next) {
      if (at < reinterpret_cast<uintptr_t>(l + 1) || at >= l->end) continue;
      if (l != m_head) {
        unlink(l);
        pushFront(l);
      }
      return l->arena;
    }
    return nullptr;
  }

private:
  void pushFront(BlockLink* l) {
    l->previous = nullptr;
    l->next = m_head;
    if (m_head) m_head->previous = l;
    m_head = l;
  }
  void unlink(BlockLink* l) {
    if (l->previous) l->previous->next = l->next;
    else m_head = l->next;
    if (l->next) l->next->previous = l->previous;
  }
  std::mutex m_lock;
  BlockLink* m_head = nullptr;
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
    BlockRegistry::instance().remove(static_cast<BlockLink*>(c.memory));
    if (c.huge) std::free(c.memory);
    else ::operator delete(c.memory);
  }
}

void* OdDbObjectArena::newChunk() {
  // A smaller last chunk is not worth whole huge pages.
  return adopt(m_nextChunkBytes, m_hugeChunks && m_nextChunkBytes == m_chunkBytes);
}

void OdDbObjectArena::expect(size_t bytes) {
  const size_t room = size_t(m_end - m_next);
  size_t more = bytes > room ? bytes - room : 0;
  more += more / 8 + kLink;
  m_nextChunkBytes = std::clamp(more, kMinChunk, m_chunkBytes) & ~size_t(7);
}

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
  BlockLink* link = static_cast<BlockLink*>(p);
  link->end = reinterpret_cast<uintptr_t>(p) + bytes;
  link->arena = this;
  BlockRegistry::instance().add(link);
  m_chunks.push_back({p, huge});
  m_held += bytes;
  return link + 1;
}

void OdDbObjectArena::giveBackRoom() noexcept {
  // A read leaves the chunk it was filling partly used for the drawing's life, and a threaded read one a lane.
  void (*shrink)(void*, size_t) = odmemory::shrinkBlock.load(std::memory_order_acquire);
  if (shrink && m_begin && m_next != m_end) {
    void* chunk = reinterpret_cast<BlockLink*>(m_begin) - 1;
    const bool huge = std::any_of(m_chunks.begin(), m_chunks.end(), [&](const Chunk& c) { return c.memory == chunk && c.huge; });
    if (!huge) shrink(chunk, size_t(m_next - static_cast<char*>(chunk)));
    m_end = m_next;  // nothing more is placed there, whoever asks
  }
}

void OdDbObjectArena::release() noexcept {
  if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void* OdDbObjectArena::take(size_t n) {
  n = (n + 7) & ~size_t(7);
  if (size_t(m_end - m_next) >= n) {
    void* p = m_next;
    m_next += n;
    m_taken += n;
    return p;
  }
  // Room first, so that the push below cannot throw with a chunk in hand.
  if (m_chunks.size() == m_chunks.capacity()) m_chunks.reserve(m_chunks.size() * 2 + 8);
  if (n > m_chunkBytes / 8 || n + kLink > m_nextChunkBytes) {
    // A large object gets a block of its own; the current chunk stays in use.
    void* p = adopt(kLink + n, false);
    m_taken += n;
    return p;
  }
  const size_t bytes = m_nextChunkBytes;
  char* c = static_cast<char*>(newChunk());
  m_begin = c;
  m_next = c + n;
  m_end = c + (bytes - kLink);
  m_taken += n;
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

namespace {
static_assert(std::is_trivially_destructible_v<OdDbEntityLook>, "looks go with their arena's chunks, never destroyed one by one");

size_t lookHash(const OdDbEntityLook& l) {
  uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(l.layer.stub())) * 0x9E3779B97F4A7C15ull;
  h ^= uint64_t(reinterpret_cast<uintptr_t>(l.linetype.stub())) * 0xC2B2AE3D27D4EB4Full;
  h ^= (uint64_t(l.color.rgb()) << 16 ^ uint64_t(uint16_t(l.color.colorIndex())) << 3 ^ l.color.colorMethod()) * 0x165667B19E3779F9ull;
  return size_t(h >> 32) ^ size_t(h >> 48);
}
}  // namespace

const OdDbEntityLook* OdDbObjectArena::sharedLook(const OdDbEntityLook& look, const void* object, bool& outside) {
  OdDbObjectArena* a = t_current;
  if (!a) return nullptr;
  const char* at = static_cast<const char*>(object);
  outside = at < a->m_begin || at >= a->m_next;
  for (const OdDbEntityLook* recent : a->m_recentLooks)
    if (recent && recent->sameAs(look)) return recent;
  const OdDbEntityLook* found = a->lookInTable(look);
  a->m_recentLooks[a->m_nextRecent] = found;
  a->m_nextRecent = (a->m_nextRecent + 1) % kRecentLooks;
  return found;
}

const OdDbEntityLook* OdDbObjectArena::lookInTable(const OdDbEntityLook& look) {
  constexpr size_t kFirstSlots = 256, kMostSlots = 16384, kProbes = 8;
  if (m_lookCount * 2 >= m_lookSlots && m_lookSlots < kMostSlots) {
    const size_t slots = m_lookSlots ? m_lookSlots * 2 : kFirstSlots;
    auto** table = static_cast<const OdDbEntityLook**>(take(slots * sizeof(OdDbEntityLook*)));
    std::fill_n(table, slots, nullptr);
    for (size_t i = 0; i < m_lookSlots; ++i) {
      const OdDbEntityLook* l = m_looks[i];
      if (!l) continue;
      size_t at = lookHash(*l) & (slots - 1);
      while (table[at]) at = (at + 1) & (slots - 1);
      table[at] = l;
    }
    m_looks = table;
    m_lookSlots = slots;
  }
  const size_t home = lookHash(look) & (m_lookSlots - 1);
  size_t at = home;
  for (size_t probe = 0; probe < kProbes; ++probe, at = (at + 1) & (m_lookSlots - 1)) {
    const OdDbEntityLook* l = m_looks[at];
    if (!l) break;
    if (l->sameAs(look)) return l;
  }
  OdDbEntityLook* made = ::new (take(sizeof(OdDbEntityLook))) OdDbEntityLook{look.layer, look.linetype, look.color, this};
  if (m_looks[at]) at = home;  // every probed slot taken: the new look takes its own
  else ++m_lookCount;
  m_looks[at] = made;
  return made;
}

void OdDbObjectArena::freeObject(void* p) noexcept {
  if (!p) return;
  // Arena memory is not reused object by object: the whole arena goes when its last object does.
  if (OdDbObjectArena* a = BlockRegistry::instance().find(p)) a->release();
  else ::operator delete(p);
}
