// Handle to slot lookup of a database: open addressing with linear probing (handles are never 0). A reader that
// knows the run its file's handles fill can have that run kept as a plain table instead (see reserveRun).
#pragma once
#include "kit/db/DbObjectId.h"
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class OdDbHandleIndex {
public:
  // Where the handles that readers give provisionally begin (OdDbDatabase::kProvisionalHandleBase).
  static constexpr uint64_t kProvisionalBase = 0x4000000000000000ull;

  OdDbStub* find(uint64_t h) const {
    if (h - m_runFirst < m_run.size()) return m_run[size_t(h - m_runFirst)];
    if (!isNarrow(h)) {
      auto it = m_wide.find(h);
      return it == m_wide.end() ? nullptr : it->second;
    }
    if (m_slots.empty()) return nullptr;
    const uint32_t key = keyOf(h);
    for (size_t i = index(key);; i = (i + 1) & m_mask) {
      const Slot& s = m_slots[i];
      if (s.key == key) return s.stub;
      if (s.key == 0) return nullptr;
    }
  }
  bool contains(uint64_t h) const { return find(h) != nullptr; }
  // h must be non-zero and absent.
  void insert(uint64_t h, OdDbStub* stub) {
    findOrInsert(h, [stub] { return stub; });
  }
  // The stub of h; when absent, make() gives the one to record (nothing is recorded when it throws).
  template <class Make>
  OdDbStub* findOrInsert(uint64_t h, Make&& make) {
    if (h - m_runFirst < m_run.size()) {
      OdDbStub*& at = m_run[size_t(h - m_runFirst)];
      if (!at) {
        at = make();
        ++m_runCount;
      }
      return at;
    }
    if (!isNarrow(h)) {
      auto it = m_wide.find(h);
      if (it != m_wide.end()) return it->second;
      OdDbStub* stub = make();
      m_wide.emplace(h, stub);
      return stub;
    }
    if ((m_count + 1) * 4 > m_slots.size() * 3) grow(m_slots.empty() ? 64 : m_slots.size() * 2);
    const uint32_t key = keyOf(h);
    size_t i = index(key);
    while (m_slots[i].key != key && m_slots[i].key != 0) i = (i + 1) & m_mask;
    if (m_slots[i].key == key) return m_slots[i].stub;
    OdDbStub* stub = make();
    m_slots[i].key = key;
    m_slots[i].stub = stub;
    ++m_count;
    return stub;
  }
  void erase(uint64_t h) {
    if (h - m_runFirst < m_run.size()) {
      OdDbStub*& at = m_run[size_t(h - m_runFirst)];
      if (at) --m_runCount;
      at = nullptr;
      return;
    }
    if (!isNarrow(h)) {
      m_wide.erase(h);
      return;
    }
    if (m_slots.empty()) return;
    const uint32_t key = keyOf(h);
    size_t i = index(key);
    while (m_slots[i].key != key) {
      if (m_slots[i].key == 0) return;
      i = (i + 1) & m_mask;
    }
    // Backward-shift deletion keeps every probe chain unbroken.
    size_t j = i;
    for (;;) {
      j = (j + 1) & m_mask;
      if (m_slots[j].key == 0) break;
      size_t home = index(m_slots[j].key);
      bool between = (i <= j) ? (i < home && home <= j) : (i < home || home <= j);
      if (!between) { m_slots[i] = m_slots[j]; i = j; }
    }
    m_slots[i] = {};
    --m_count;
  }
  size_t size() const { return m_count + m_wide.size() + m_runCount; }
  void reserve(size_t n) {
    const size_t cap = capacityFor(n);
    if (cap > m_slots.size()) grow(cap);
  }
  // Room for about n handles, most of them in [first, last]. Where a table of that run takes no more memory than
  // the probed slots for n would (files number their objects mostly in sequence: a run 5% longer than its count
  // takes a third of the slots' room), the handles of the run are kept in it and the slots are left for the rest.
  // Only an empty index takes a run.
  void reserveRun(uint64_t first, uint64_t last, size_t n) {
    if (size() == 0 && m_run.empty() && first != 0 && first <= last && last - first < n * 4) {
      const size_t length = size_t(last - first) + 1;
      if (length * sizeof(OdDbStub*) <= capacityFor(n) * sizeof(Slot)) {
        m_run.assign(length, nullptr);
        m_runFirst = first;
        return;
      }
    }
    reserve(n);
  }

private:
  // Files number their objects from 1 upwards and readers number the objects that come without a handle from
  // the provisional base: both runs fit a 32-bit key (the provisional one with the top bit set), so a slot takes
  // 12 bytes (8 on 32 bits) instead of 16. The rare other handles go to a map of their own.
  static bool isNarrow(uint64_t h) {
    return (h != 0 && h < 0x80000000ull) || (h >= kProvisionalBase && h - kProvisionalBase < 0x80000000ull);
  }
  static size_t capacityFor(size_t n) {
    size_t cap = 64;
    while (cap * 3 < n * 4) cap *= 2;
    return cap;
  }
  static uint32_t keyOf(uint64_t h) { return h < kProvisionalBase ? uint32_t(h) : uint32_t(h - kProvisionalBase) | 0x80000000u; }
#pragma pack(push, 4)
  struct Slot {
    uint32_t key = 0;
    OdDbStub* stub = nullptr;
  };
#pragma pack(pop)

  // Runs of eight consecutive handles share one group of slots (files number their objects mostly in
  // sequence, so lookups stay in cache); the groups themselves are spread by a multiplicative hash.
  size_t index(uint32_t h) const {
    return ((size_t((uint64_t(h >> 3) * 0x9E3779B97F4A7C15ull) >> (m_shift + 3)) << 3) | size_t(h & 7)) & m_mask;
  }
  void grow(size_t cap) {
    std::vector<Slot> old(cap);  // allocated first: when that fails, the index stays as it was
    old.swap(m_slots);
    m_mask = cap - 1;
    m_shift = 64;
    for (size_t c = cap; c > 1; c >>= 1) --m_shift;
    for (const auto& s : old) {
      if (!s.key) continue;
      size_t i = index(s.key);
      while (m_slots[i].key != 0) i = (i + 1) & m_mask;
      m_slots[i] = s;
    }
  }
  std::vector<Slot> m_slots;
  std::vector<OdDbStub*> m_run;   // the stub of handle m_runFirst + i, or null
  uint64_t m_runFirst = 0;
  size_t m_runCount = 0;
  std::unordered_map<uint64_t, OdDbStub*> m_wide;
  size_t m_count = 0, m_mask = 0;
  int m_shift = 64;
};
