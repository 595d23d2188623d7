// The slots of a database in creation order. They live in parts whose elements never move (ids point at them):
// a reader that builds a stretch of a drawing on another thread makes its slots in a part of its own and hands the
// part over whole.
#pragma once
#include "kit/db/DbObjectId.h"
#include <deque>

class OdDbSlots {
public:
  using Part = std::deque<OdDbStub>;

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
    const_iterator(std::deque<Part>::const_iterator part, std::deque<Part>::const_iterator end) : m_part(part), m_end(end) {
      if (m_part != m_end) m_slot = m_part->begin();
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
    if (m_parts.empty()) m_parts.emplace_back();
    return m_parts.back().emplace_back();
  }
  // Takes over a part made elsewhere (moving a deque keeps its elements where they are); later slots follow it.
  void adopt(Part&& part) {
    if (part.empty()) return;
    m_parts.push_back(std::move(part));
    m_parts.emplace_back();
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
  std::deque<Part> m_parts;
};
