// Room for the short-lived lists of one task, handed out from 64 KB blocks of its own and given back whole when the
// task's scratch goes: the nodes of those lists do not share the heap's blocks with what lives on after the task, so
// freeing them leaves no holes among long-lived data (the Windows module's small-block slabs keep such holes
// resident), and the blocks stay below the size the C library maps on its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

class OdScratchBlocks {
public:
  OdScratchBlocks() = default;
  OdScratchBlocks(const OdScratchBlocks&) = delete;
  OdScratchBlocks& operator=(const OdScratchBlocks&) = delete;
  ~OdScratchBlocks() {
    for (void* b : m_blocks) ::operator delete(b);
  }

  // Throws std::bad_alloc where memory is short.
  void* take(size_t bytes, size_t align) {
    if (bytes > size_t(-1) / 2) throw std::bad_alloc();
    size_t skip = size_t(-reinterpret_cast<uintptr_t>(m_next)) & (align - 1);
    if (!m_next || bytes + skip > size_t(m_end - m_next)) {
      const size_t blockBytes = bytes + align > kBlockBytes ? bytes + align : kBlockBytes;
      m_blocks.reserve(m_blocks.size() + 1);  // room first, so that the push cannot throw with a block in hand
      char* block = static_cast<char*>(::operator new(blockBytes));
      m_blocks.push_back(block);
      m_next = block;
      m_end = block + blockBytes;
      skip = size_t(-reinterpret_cast<uintptr_t>(m_next)) & (align - 1);
    }
    void* p = m_next + skip;
    m_next += skip + bytes;
    return p;
  }

private:
  static constexpr size_t kBlockBytes = size_t(64) << 10;
  std::vector<void*> m_blocks;
  char* m_next = nullptr;
  char* m_end = nullptr;
};

// A standard allocator over a scratch: what a list gives back is reused only when the whole scratch goes.
template <class T>
class OdScratchAllocator {
public:
  using value_type = T;
  explicit OdScratchAllocator(OdScratchBlocks& blocks) : m_blocks(&blocks) {}
  template <class U>
  OdScratchAllocator(const OdScratchAllocator<U>& other) : m_blocks(other.m_blocks) {}
  T* allocate(size_t n) {
    if (n > size_t(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(m_blocks->take(n * sizeof(T), alignof(T)));
  }
  void deallocate(T*, size_t) {}
  template <class U>
  bool operator==(const OdScratchAllocator<U>& other) const { return m_blocks == other.m_blocks; }
  template <class U>
  bool operator!=(const OdScratchAllocator<U>& other) const { return m_blocks != other.m_blocks; }

private:
  template <class U>
  friend class OdScratchAllocator;
  OdScratchBlocks* m_blocks;
};
