/*
 * Keeps the stack of blocks being walked and the thread's current walk, which Join sets and puts
 * back, so nested measurements share one budget and one cycle check. The contents measure at the
 * end joins that walk, enters its block, and unites the transformed boxes of its entities.
 */
#include "kit/db/DbBlockWalk.h"
#include "kit/db/DbSymbolTables.h"
#include "kit/db/DbTexts.h"
#include <algorithm>

namespace {
thread_local OdDbBlockWalk* t_current = nullptr;
}

bool OdDbBlockWalk::isEntered(const OdDbObjectId& block) const {
  return std::find(m_stack.begin(), m_stack.end(), block.stub()) != m_stack.end();
}

bool OdDbBlockWalk::enter(const OdDbObjectId& block) {
  if (block.isNull() || m_exhausted || depth() >= kMaxDepth || isEntered(block)) return false;
  m_stack.push_back(block.stub());
  return true;
}

bool OdDbBlockWalk::explodeInto(const OdDbBlockReference& ref, OdRxObjectPtrArray& pieces) {
  if (!visit() || ref.explode(pieces) != eOk) return false;
  // One unit was charged before the explosion and one more is charged per piece: with 10 units
  // left and 12 pieces, 9 remain, the call fails and the walk is exhausted.
  return visit(pieces.size());
}

OdDbBlockWalk* OdDbBlockWalk::current() { return t_current; }

OdDbBlockWalk::Join::Join() : m_walk(t_current), m_previous(t_current) {
  if (!m_walk) {
    m_own = std::make_unique<OdDbBlockWalk>();
    m_walk = m_own.get();
  }
  t_current = m_walk;
}

OdDbBlockWalk::Join::Join(OdDbBlockWalk& walk) : m_walk(&walk), m_previous(t_current) { t_current = m_walk; }

// Runs before m_own is destroyed, so t_current is not left pointing at a dead walk.
OdDbBlockWalk::Join::~Join() { t_current = m_previous; }

bool odDbBlockContentsExtents(const OdDbObjectId& block, const OdGeMatrix3d& m, bool skipAttributeDefinitions,
                              OdGeExtents3d& ext) {
  ext = OdGeExtents3d();
  OdDbBlockWalk::Join join;
  OdDbBlockWalk& walk = join.walk();
  OdDbBlockWalk::Enter in(walk, block);
  if (!in) return false;
  auto btr = block.openAs<OdDbBlockTableRecord>();
  if (!btr) return false;
  for (const auto& id : btr->entities()) {
    if (!walk.visit()) break;
    auto e = id.openAs<OdDbEntity>();
    if (!e || (skipAttributeDefinitions && dynamic_cast<OdDbAttributeDefinition*>(e.get()))) continue;
    OdGeExtents3d ee;
    if (e->getGeomExtents(ee) == eOk) ext.addExt(ee.transformBy(m));
  }
  return ext.isValidExtents();
}
