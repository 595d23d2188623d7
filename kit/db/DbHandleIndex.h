// Handle to slot lookup of a database: open addressing with linear probing (handles are never 0).
#pragma once
#include "kit/db/DbObjectId.h"
#include <cstdint>
#include <vector>

class OdDbHandleIndex {
public:
  struct Slot { uint64_t key = 0; OdDbStub* stub = nullptr; };

  OdDbStub* find(uint64_t h) const {
    if (m_slots.empty() || h == 0) return nullptr;
    for (size_t i = index(h);; i = (i + 1) & m_mask) {
      const Slot& s = m_slots[i];
      if (s.key == h) return s.stub;
      if (s.key == 0) return nullptr;
    }
  }
  bool contains(uint64_t h) const { return find(h) != nullptr; }
  // h must be non-zero and absent.
  void insert(uint64_t h, OdDbStub* stub) {
    if ((m_count + 1) * 4 > m_slots.size() * 3) grow(m_slots.empty() ? 64 : m_slots.size() * 2);
    size_t i = index(h);
    while (m_slots[i].key != 0) i = (i + 1) & m_mask;
    m_slots[i] = {h, stub};
    ++m_count;
  }
  void erase(uint64_t h) {
    if (m_slots.empty() || h == 0) return;
    size_t i = index(h);
    while (m_slots[i].key != h) {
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
  // One probe for a lookup that may be followed by an insert: the slot holding h, or the free slot
  // where h belongs (key 0). The slot stays valid until the next insert, claim or erase.
  Slot& probe(uint64_t h) {
    if ((m_count + 1) * 4 > m_slots.size() * 3) grow(m_slots.empty() ? 64 : m_slots.size() * 2);
    size_t i = index(h);
    while (m_slots[i].key != h && m_slots[i].key != 0) i = (i + 1) & m_mask;
    return m_slots[i];
  }
  // Fills a free slot that probe(h) returned.
  void claim(Slot& slot, uint64_t h, OdDbStub* stub) {
    slot.key = h;
    slot.stub = stub;
    ++m_count;
  }
  size_t size() const { return m_count; }
  void reserve(size_t n) {
    size_t cap = 64;
    while (cap * 3 < n * 4) cap *= 2;
    if (cap > m_slots.size()) grow(cap);
  }

private:
  // Runs of eight consecutive handles share one group of slots (files number their objects mostly in
  // sequence, so lookups stay in cache); the groups themselves are spread by a multiplicative hash.
  size_t index(uint64_t h) const {
    return ((size_t(((h >> 3) * 0x9E3779B97F4A7C15ull) >> (m_shift + 3)) << 3) | size_t(h & 7)) & m_mask;
  }
  void grow(size_t cap) {
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(cap, Slot());
    m_mask = cap - 1;
    m_shift = 64;
    for (size_t c = cap; c > 1; c >>= 1) --m_shift;
    m_count = 0;
    for (const auto& s : old) if (s.key) insert(s.key, s.stub);
  }
  std::vector<Slot> m_slots;
  size_t m_count = 0, m_mask = 0;
  int m_shift = 64;
};
