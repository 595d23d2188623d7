// Memory for the objects a reader creates: large chunks handed out by bumping a pointer, so that reading
// a drawing makes a few allocations in place of one per object. Every object made while an arena is
// current on the thread comes from it and keeps it alive; the chunks go back to the heap when the last
// such object and the arena's owner have let go, whatever the order (an object may outlive its database).
#pragma once
#include <atomic>
#include <cstddef>
#include <vector>

struct OdDbEntityLook;

class OdDbObjectArena {
public:
  // An arena whose chunks hold about chunkBytes each (readers size them from the file); the caller owns
  // the one reference it starts with.
  static OdDbObjectArena* create(size_t chunkBytes);
  // No more objects come for now (a read is done): the room left in the chunk being filled goes back to the system
  // where the heap can give back part of a block; an object made later takes a new chunk.
  void giveBackRoom() noexcept;
  // The owner is done: no more objects come from the arena, and its room goes back.
  void releaseOwner() noexcept {
    giveBackRoom();
    release();
  }
  // About `bytes` more are to come: the next chunk holds what the current one has no room for (with a margin),
  // at most the usual chunk, so that the last one of a read holds little idle memory. 0 after the bulk.
  void expect(size_t bytes);
  // Bytes handed out so far (objects' sizes rounded up to eight), and those of the arena's blocks.
  size_t bytesTaken() const { return m_taken; }
  size_t bytesHeld() const { return m_held; }

  // Makes an arena current on this thread for the life of the scope (the previous one comes back after).
  class Scope {
  public:
    explicit Scope(OdDbObjectArena* arena);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    OdDbObjectArena* m_previous;
  };

  // The allocation functions of database objects: from the current arena when there is one, else from
  // the heap. Both throw std::bad_alloc when memory is short.
  static void* allocateObject(size_t n);
  static void freeObject(void* p) noexcept;

  // The current arena's record of this look (its layer, linetype and colour), made in the arena the first time
  // and found again for the next entities of the look; null without a current arena. `outside` tells whether
  // the object lies outside the chunk the arena is filling: an object just made there keeps the arena alive by
  // itself, any other must take a reference for its look. Throws std::bad_alloc.
  static const OdDbEntityLook* sharedLook(const OdDbEntityLook& look, const void* object, bool& outside);
  // A reference for what keeps the arena's memory in use without being an object of it.
  void addRef() { m_refs.fetch_add(1, std::memory_order_relaxed); }
  void release() noexcept;

private:
  OdDbObjectArena(size_t chunkBytes, bool hugeChunks)
      : m_chunkBytes(chunkBytes), m_nextChunkBytes(chunkBytes), m_hugeChunks(hugeChunks) {}
  ~OdDbObjectArena();
  void* take(size_t n);
  void* newChunk();  // m_nextChunkBytes, recorded in m_chunks (which has room for it)
  // A block of the arena's (its link first, then the usable bytes it answers), recorded in m_chunks (which has
  // room for it).
  void* adopt(size_t bytes, bool huge);
  const OdDbEntityLook* lookInTable(const OdDbEntityLook& look);

  struct Chunk {
    void* memory;
    bool huge;  // aligned to huge pages (freed with std::free), else from operator new
  };
  std::atomic<long> m_refs{1};
  size_t m_chunkBytes;
  size_t m_nextChunkBytes;  // of the next chunk: m_chunkBytes unless expect() knows less is to come
  size_t m_taken = 0, m_held = 0;
  bool m_hugeChunks;
  char* m_begin = nullptr;  // of the chunk being filled
  char* m_next = nullptr;
  char* m_end = nullptr;
  // Looks by a hash of their values, in a table taken from the arena (a larger one replaces it as looks come);
  // past the largest, a new look takes over the slot where it would go (the old one stays valid, only no
  // longer found).
  const OdDbEntityLook** m_looks = nullptr;
  size_t m_lookSlots = 0, m_lookCount = 0;
  // The last few looks found: entities come in runs of a few looks (each kind of a plan on its own layer).
  static constexpr size_t kRecentLooks = 4;
  const OdDbEntityLook* m_recentLooks[kRecentLooks] = {};
  size_t m_nextRecent = 0;
  std::vector<Chunk> m_chunks;
};
