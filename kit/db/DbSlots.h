// The slots of a database in creation order. They live in parts whose elements never move (ids point at them):
// a reader that builds a stretch of a drawing on another thread makes its slots in a part of its own and hands the
// part over whole.
#pragma once
#include "kit/db/DbObjectId.h"
#include <cstddef>
#include <deque>
#include <vector>

// Slots in blocks of a fixed count that never move. A slot carries no pointer to its database (eight bytes of
// every slot, and a drawing has one a handle): every block is listed with the database of its part, and a slot's
// address finds it there (see databaseOf), which few callers ask.
class OdDbSlotPart {
public:
  explicit OdDbSlotPart(OdDbDatabase* database = nullptr) : m_database(database) {}
  OdDbSlotPart(OdDbSlotPart&& o) noexcept
      : m_database(o.m_database), m_blocks(std::move(o.m_blocks)), m_size(o.m_size) {
    o.m_blocks.clear();
    o.m_size = 0;
  }
  OdDbSlotPart& operator=(OdDbSlotPart&& o) noexcept;
  OdDbSlotPart(const OdDbSlotPart&) = delete;
  OdDbSlotPart& operator=(const OdDbSlotPart&) = delete;
  ~OdDbSlotPart() { clear(); }

  // The database the part's slots belong to; it can change only while the part holds no block.
  void setDatabase(OdDbDatabase* database) {
    if (m_blocks.empty()) m_database = database;
  }

  // A new empty slot after the others. Throws std::bad_alloc (and nothing changes) when memory is short.
  OdDbStub& emplace_back();
  void pop_back() noexcept;
  void clear() noexcept;
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  OdDbStub& operator[](size_t i) { return m_blocks[i / kBlock][i % kBlock]; }
  const OdDbStub& operator[](size_t i) const { return m_blocks[i / kBlock][i % kBlock]; }

  template <class Part, class Slot>
  class Iterator {
  public:
    Iterator() = default;
    Slot& operator*() const { return (*m_part)[m_at]; }
    Slot* operator->() const { return &(*m_part)[m_at]; }
    Iterator& operator++() {
      ++m_at;
      return *this;
    }
    bool operator==(const Iterator& o) const { return m_at == o.m_at; }
    bool operator!=(const Iterator& o) const { return m_at != o.m_at; }

  private:
    friend class OdDbSlotPart;
    Iterator(Part* part, size_t at) : m_part(part), m_at(at) {}
    Part* m_part = nullptr;
    size_t m_at = 0;
  };
  using iterator = Iterator<OdDbSlotPart, OdDbStub>;
  using const_iterator = Iterator<const OdDbSlotPart, const OdDbStub>;
  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, m_size); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, m_size); }

  // The database of the part holding the slot; null for a slot of no part (or of a part without a database).
  static OdDbDatabase* databaseOf(const OdDbStub* slot) noexcept;

private:
  static constexpr size_t kBlock = 256;
  OdDbDatabase* m_database;
  std::vector<OdDbStub*> m_blocks;
  size_t m_size = 0;
};

class OdDbSlots {
public:
  using Part = OdDbSlotPart;

  explicit OdDbSlots(OdDbDatabase* database) : m_database(database) {}

  class const_iterator {
  public:
    const OdDbStub& operator*() const { return *m_slot; }
    const OdDbStub* operator->() const { return &*m_slot; }
    const_iterator& operator++() {
      ++m_slot;
      settle();
      return *this;
    }
    bool operator==(const const_iterator& o) const { return m_part == o.m_part && (m_part == m_end || m_slot == o.m_slot); }
    bool operator!=(const const_iterator& o) const { return !(*this == o); }

  private:
    friend class OdDbSlots;
    const_iterator(std::deque<Part>::const_iterator part, std::deque<Part>::const_iterator end)
        : m_part(part), m_end(end), m_slot(part != end ? part->begin() : Part::const_iterator()) {
      settle();
    }
    // Past the parts that are used up (empty ones included).
    void settle() {
      while (m_part != m_end && m_slot == m_part->end())
        if (++m_part != m_end) m_slot = m_part->begin();
    }
    std::deque<Part>::const_iterator m_part, m_end;
    Part::const_iterator m_slot;
  };

  const_iterator begin() const { return const_iterator(m_parts.begin(), m_parts.end()); }
  const_iterator end() const { return const_iterator(m_parts.end(), m_parts.end()); }

  // A new empty slot after all others.
  OdDbStub& add() {
    if (m_parts.empty()) m_parts.emplace_back(m_database);
    return m_parts.back().emplace_back();
  }
  // Takes over a part made elsewhere for this database (its slots stay where they are); later slots follow it.
  void adopt(Part&& part) {
    if (part.empty()) return;
    m_parts.push_back(std::move(part));
    m_parts.emplace_back(m_database);
  }
  // Parts holding slots: one for a database read in one stretch.
  size_t parts() const {
    size_t n = 0;
    for (const Part& p : m_parts) n += !p.empty();
    return n;
  }
  template <class F>
  void forEach(F&& f) {
    for (Part& p : m_parts)
      for (OdDbStub& s : p) f(s);
  }

private:
  OdDbDatabase* m_database;
  std::deque<Part> m_parts;
};
