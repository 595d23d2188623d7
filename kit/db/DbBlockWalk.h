// The bound of every walk over block contents (drawing, the view's after-open step, picking, hyperlinks,
// selection, extents): nesting is capped, a block that is being walked is not entered again (blocks that
// insert themselves, directly or through others), and the work is counted against a budget. Once the budget
// is spent the walk enters and visits nothing more, and its owner keeps what it has.
#pragma once
#include "kit/GeExtents3d.h"
#include "kit/GeMatrix3d.h"
#include "kit/db/DbBlockReference.h"
#include "kit/db/DbObjectId.h"
#include <cstdint>
#include <memory>
#include <vector>

class OdDbBlockWalk {
public:
  // Deepest block nesting followed.
  static constexpr int kMaxDepth = 32;
  // Units of work of one walk (an entity visited, a piece made, a primitive drawn): about a second's worth.
  static constexpr uint64_t kDefaultBudget = 2000000;

  explicit OdDbBlockWalk(uint64_t budget = kDefaultBudget) : m_budget(budget) {}
  OdDbBlockWalk(const OdDbBlockWalk&) = delete;
  OdDbBlockWalk& operator=(const OdDbBlockWalk&) = delete;

  // Counts n units of work; false (and from then on) once the budget is spent.
  bool visit(uint64_t n = 1) {
    if (m_exhausted || n > m_budget - m_spent) {
      m_exhausted = true;
      return false;
    }
    m_spent += n;
    return true;
  }
  // Adds n units to the budget: a walk over a block of many entities may do work in proportion to them, since what
  // the file itself holds cannot multiply it.
  void allow(uint64_t n) { m_budget = n > UINT64_MAX - m_budget ? UINT64_MAX : m_budget + n; }
  // Ends the walk as if its budget were spent (a limit of its owner was reached).
  void stop() { m_exhausted = true; }
  bool exhausted() const { return m_exhausted; }
  uint64_t spent() const { return m_spent; }
  int depth() const { return int(m_stack.size()); }
  // The block is being walked (entered and not yet left).
  bool isEntered(const OdDbObjectId& block) const;

  // A block entered for the length of a scope. Nothing is entered when the block is null, the nesting is at its
  // cap, the block is being walked already, or the budget is spent.
  class Enter {
  public:
    Enter(OdDbBlockWalk& walk, const OdDbObjectId& block) : m_walk(walk), m_entered(walk.enter(block)) {}
    ~Enter() {
      if (m_entered) m_walk.leave();
    }
    Enter(const Enter&) = delete;
    Enter& operator=(const Enter&) = delete;
    explicit operator bool() const { return m_entered; }

  private:
    OdDbBlockWalk& m_walk;
    bool m_entered;
  };

  // Hands the pieces of an exploded reference to f (as an OdDbEntityPtr) until f answers true, with the reference's
  // block entered meanwhile, so that a block met again inside itself is not followed. A MINSERT's pieces are its
  // cells, references that enter the block each in turn. Each piece counts against the budget. The answer is
  // whether f answered true.
  template <class F>
  bool explodeReference(const OdDbBlockReference& ref, F&& f);

  // The walk that code on this thread takes part in, or null. Calls that are handed no walk (an entity's extents)
  // join it, so that one operation's walks share one budget and one stack.
  static OdDbBlockWalk* current();
  // Makes a walk the thread's current one for a scope: the one given, else the current one, else an own one.
  class Join {
  public:
    Join();
    explicit Join(OdDbBlockWalk& walk);
    ~Join();
    Join(const Join&) = delete;
    Join& operator=(const Join&) = delete;
    OdDbBlockWalk& walk() const { return *m_walk; }

  private:
    std::unique_ptr<OdDbBlockWalk> m_own;
    OdDbBlockWalk* m_walk;
    OdDbBlockWalk* m_previous;
  };

private:
  bool enter(const OdDbObjectId& block);
  bool explodeInto(const OdDbBlockReference& ref, OdRxObjectPtrArray& pieces);
  void leave() { m_stack.pop_back(); }

  std::vector<const OdDbStub*> m_stack;
  uint64_t m_budget;
  uint64_t m_spent = 0;
  bool m_exhausted = false;
};

template <class F>
bool OdDbBlockWalk::explodeReference(const OdDbBlockReference& ref, F&& f) {
  const bool cells = dynamic_cast<const OdDbMInsertBlock*>(&ref) != nullptr;
  const bool entered = !cells && enter(ref.blockRecord);
  struct Leave {
    OdDbBlockWalk* walk;
    ~Leave() {
      if (walk) walk->leave();
    }
  } leaveAtEnd{entered ? this : nullptr};
  bool done = false;
  OdRxObjectPtrArray pieces;
  if ((cells || entered) && explodeInto(ref, pieces)) {
    for (const auto& piece : pieces) {
      if (m_exhausted) break;
      if (OdDbEntityPtr e = odCast<OdDbEntity>(piece))
        if ((done = f(e))) break;
    }
  }
  return done;
}

// Extents of a block's entities, each transformed by m (attribute definitions left out when asked), measured
// within the current walk: a block that is being measured already, or one past the nesting cap, adds nothing.
// False when nothing had extents.
bool odDbBlockContentsExtents(const OdDbObjectId& block, const OdGeMatrix3d& m, bool skipAttributeDefinitions,
                              OdGeExtents3d& ext);
