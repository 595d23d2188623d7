// Handle to slot lookup of a database (handles are never 0). Files number their objects mostly from one
// up: those handles index a plain table, read in sequence as a file is; the others (far apart, or
// provisional) go to a hash table.
#pragma once
#include "kit/db/DbObjectId.h"
#include <algorithm>
#include <cstdint>
#include <vector>

// The hash table: open addressing with linear probing.
class OdDbSparseHandleIndex {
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
  // False when h was absent.
  bool erase(uint64_t h) {
    if (m_slots.empty() || h == 0) return false;
    size_t i = index(h);
    while (m_slots[i].key != h) {
      if (m_slots[i].key == 0) return false;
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
    return true;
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
  // Takes out every handle below bound, giving each to take(handle, stub); the smallest handle left.
  template <class Take>
  uint64_t moveBelow(uint64_t bound, Take&& take) {
    std::vector<Slot> kept;
    uint64_t smallest = UINT64_MAX;
    for (const auto& s : m_slots) {
      if (!s.key) continue;
      if (s.key < bound) { take(s.key, s.stub); continue; }
      kept.push_back(s);
      smallest = std::min(smallest, s.key);
    }
    if (kept.size() != m_count) {
      m_slots.assign(m_slots.size(), Slot());
      m_count = 0;
      for (const auto& s : kept) insert(s.key, s.stub);
    }
    return smallest;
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

class OdDbHandleIndex {
public:
  OdDbStub* find(uint64_t h) const { return h < m_dense.size() ? m_dense[size_t(h)] : m_sparse.find(h); }
  bool contains(uint64_t h) const { return find(h) != nullptr; }
  // h must be non-zero and absent.
  void insert(uint64_t h, OdDbStub* stub) {
    if (h < m_dense.size() || widenFor(h)) {
      m_dense[size_t(h)] = stub;
    } else {
      m_sparse.insert(h, stub);
      m_sparseSmallest = std::min(m_sparseSmallest, h);
    }
    ++m_count;
  }
  void erase(uint64_t h) {
    if (h < m_dense.size()) {
      OdDbStub*& cell = m_dense[size_t(h)];
      if (cell) { cell = nullptr; --m_count; }
    } else if (m_sparse.erase(h)) {
      --m_count;
    }
  }
  // The stub of h (non-zero); when there is none, the one make() gives is added first.
  template <class Make>
  OdDbStub* findOrAdd(uint64_t h, Make&& make) {
    if (h < m_dense.size() || widenFor(h)) {
      OdDbStub*& cell = m_dense[size_t(h)];
      if (!cell) { cell = make(); ++m_count; }
      return cell;
    }
    OdDbSparseHandleIndex::Slot& slot = m_sparse.probe(h);
    if (slot.key) return slot.stub;
    OdDbStub* s = make();
    m_sparse.claim(slot, h, s);
    m_sparseSmallest = std::min(m_sparseSmallest, h);
    ++m_count;
    return s;
  }
  size_t size() const { return m_count; }
  // Room for about n handles (readers call it with an estimate from the file).
  void reserve(size_t n) {
    m_expected = std::max(m_expected, n);
    m_dense.reserve(std::min<size_t>(n + 4096, size_t(1) << 24));
  }

private:
  // The plain table holds at most about two cells per handle expected or held, so that scattered
  // handles cannot make it large.
  uint64_t denseLimit() const { return 2 * uint64_t(std::max(m_expected, m_count)) + 4096; }
  // Grows the plain table to cover h when that stays within the limit; handles it now covers leave the hash.
  bool widenFor(uint64_t h) {
    const uint64_t limit = denseLimit();
    if (h >= limit) return false;
    const uint64_t size = std::min(limit, std::max<uint64_t>(h + 1, uint64_t(m_dense.size()) * 2));
    m_dense.resize(size_t(size), nullptr);
    if (m_sparseSmallest < size) m_sparseSmallest = m_sparse.moveBelow(size, [&](uint64_t k, OdDbStub* s) { m_dense[size_t(k)] = s; });
    return true;
  }

  std::vector<OdDbStub*> m_dense;  // by handle
  OdDbSparseHandleIndex m_sparse;  // the rest
  uint64_t m_sparseSmallest = UINT64_MAX;  // no handle of the hash is smaller
  size_t m_count = 0, m_expected = 0;
};
