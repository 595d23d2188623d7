#include "kit/db/DbSlots.h"
#include "kit/db/DbObject.h"
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>

namespace {

// The block a thread found last, and how many blocks had gone then.
struct FoundBlock {
  uintptr_t begin = 0, end = 0;
  OdDbDatabase* database = nullptr;
  uint64_t removals = 0;
};
thread_local FoundBlock t_last;

// Every block of every part by its address, with its end and the part's database. Blocks are few (one for 256
// slots); a thread keeps the one it found last, good for as long as no block has gone since.
class SlotBlocks {
public:
  static SlotBlocks& instance() {
    static SlotBlocks* blocks = new SlotBlocks;  // never destroyed: databases may go after static destructors
    return *blocks;
  }
  void add(const void* block, size_t bytes, OdDbDatabase* database) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(block);
    std::lock_guard<std::mutex> hold(m_lock);
    m_blocks.emplace(at, Block{at + bytes, database});
  }
  void remove(const void* block) noexcept {
    std::lock_guard<std::mutex> hold(m_lock);
    m_blocks.erase(reinterpret_cast<uintptr_t>(block));
    m_removals.fetch_add(1, std::memory_order_release);
  }
  OdDbDatabase* find(const void* p) noexcept {
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    FoundBlock& last = t_last;
    if (at >= last.begin && at < last.end && last.removals == m_removals.load(std::memory_order_acquire))
      return last.database;
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_blocks.upper_bound(at);
    if (it == m_blocks.begin()) return nullptr;
    --it;
    if (at >= it->second.end) return nullptr;
    last = {it->first, it->second.end, it->second.database, m_removals.load(std::memory_order_relaxed)};
    return it->second.database;
  }

private:
  struct Block {
    uintptr_t end;
    OdDbDatabase* database;
  };
  std::mutex m_lock;
  std::map<uintptr_t, Block> m_blocks;
  std::atomic<uint64_t> m_removals{0};
};

constexpr size_t kBlockBytes(size_t slots) { return slots * sizeof(OdDbStub); }

}  // namespace

OdDbSlotPart& OdDbSlotPart::operator=(OdDbSlotPart&& o) noexcept {
  if (this != &o) {
    clear();
    m_database = o.m_database;
    m_blocks = std::move(o.m_blocks);
    m_size = o.m_size;
    o.m_blocks.clear();
    o.m_size = 0;
  }
  return *this;
}

OdDbStub& OdDbSlotPart::emplace_back() {
  if (m_size == m_blocks.size() * kBlock) {
    // Room first: once the block is listed, nothing can fail.
    if (m_blocks.size() == m_blocks.capacity()) m_blocks.reserve(m_blocks.size() * 2 + 4);
    void* block = ::operator new(kBlockBytes(kBlock));
    try {
      SlotBlocks::instance().add(block, kBlockBytes(kBlock), m_database);
    } catch (...) {
      ::operator delete(block);
      throw;
    }
    m_blocks.push_back(static_cast<OdDbStub*>(block));
  }
  OdDbStub* slot = new (m_blocks.back() + m_size % kBlock) OdDbStub();
  ++m_size;
  return *slot;
}

void OdDbSlotPart::pop_back() noexcept {
  if (!m_size) return;
  --m_size;
  (*this)[m_size].~OdDbStub();
  if (m_size % kBlock == 0) {
    SlotBlocks::instance().remove(m_blocks.back());
    ::operator delete(m_blocks.back());
    m_blocks.pop_back();
  }
}

void OdDbSlotPart::clear() noexcept {
  for (size_t i = 0; i < m_size; ++i) (*this)[i].~OdDbStub();
  for (OdDbStub* block : m_blocks) {
    SlotBlocks::instance().remove(block);
    ::operator delete(block);
  }
  m_blocks.clear();
  m_size = 0;
}

OdDbDatabase* OdDbSlotPart::databaseOf(const OdDbStub* slot) noexcept {
  return slot ? SlotBlocks::instance().find(slot) : nullptr;
}
