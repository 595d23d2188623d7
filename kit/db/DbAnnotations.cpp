/*
 * Measures, moves and explodes the annotation entities. Dimensions and tables take extents and
 * pieces from the block that draws them, through the two helpers below, and fall back on stored
 * points for extents when the block yields none. Leaders, multileaders and tolerances are measured
 * by their stored points alone, not by the size of their text. A transform edits the entity's own
 * points and directions; the contents of the block are not touched.
 */
#include "kit/db/DbAnnotations.h"
#include "kit/db/DbBlockWalk.h"
#include "kit/db/DbSymbolTables.h"
#include "kit/db/GeOcs.h"

using namespace odgeom;

namespace {

OdResult blockExtents(OdDbObjectId block, const OdGeMatrix3d& m, OdGeExtents3d& ext) {
  return odDbBlockContentsExtents(block, m, false, ext) ? eOk : eInvalidExtents;
}

// Appends transformed clones, so the entities in the block stay as they are and pieces keeps what
// it already held. Without the block it returns eKeyNotFound before adding a piece.
OdResult blockExplode(const OdDbEntity& owner, OdDbObjectId block, const OdGeMatrix3d& m, OdRxObjectPtrArray& pieces) {
  auto btr = block.openAs<OdDbBlockTableRecord>();
  if (!btr) return eKeyNotFound;
  for (const auto& id : btr->entities()) {
    auto e = id.openAs<OdDbEntity>();
    if (!e) continue;
    OdDbEntityPtr c = e->cloneEntity();
    c->transformBy(m);
    // By-block colour has meaning only inside a block; a loose piece takes the colour of the
    // entity it came from.
    if (c->color().isByBlock()) c->setColor(owner.color());
    pieces.push_back(c);
  }
  return eOk;
}

}  // namespace

OdGeMatrix3d OdDbDimension::blockTransform() const { return OdGeMatrix3d::translation(insertPoint.asVector()); }

OdResult OdDbDimension::getGeomExtents(OdGeExtents3d& ext) const {
  if (blockExtents(blockRecord, blockTransform(), ext) == eOk) return eOk;
  // Drops whatever the failed attempt left in ext, so the box holds just these two points.
  ext = OdGeExtents3d();
  ext.addPoint(defPoint).addPoint(textPosition);
  return eOk;
}
OdResult OdDbDimension::transformBy(const OdGeMatrix3d& m) {
  for (OdGePoint3d* p : {&defPoint, &textPosition, &defPoint2, &defPoint3, &defPoint4, &defPoint5}) *p = m * *p;
  normal = transformNormal(m, normal);
  // The drawing block keeps its own coordinates; the whole transform rides on the insert point.
  insertPoint = m * insertPoint;
  return eOk;
}
OdResult OdDbDimension::explode(OdRxObjectPtrArray& pieces) const { return blockExplode(*this, blockRecord, blockTransform(), pieces); }

OdResult OdDbLeader::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  for (const auto& p : vertices) ext.addPoint(p);
  return ext.isValidExtents() ? eOk : eInvalidExtents;
}
OdResult OdDbLeader::transformBy(const OdGeMatrix3d& m) {
  for (auto& p : vertices) p = m * p;
  normal = transformNormal(m, normal);
  // Only the direction counts, so the length a scaling matrix gives the vector is taken out again.
  horizontalDirection = (m * horizontalDirection).normal();
  return eOk;
}

OdResult OdDbMLeader::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  for (const auto& l : leaders) {
    ext.addPoint(l.landing);
    for (const auto& line : l.lines) for (const auto& p : line.points) ext.addPoint(p);
  }
  if (contentType == 2 && !text.isEmpty()) ext.addPoint(textLocation);
  if (contentType == 1) ext.addPoint(blockPosition);
  return ext.isValidExtents() ? eOk : eInvalidExtents;
}
OdResult OdDbMLeader::transformBy(const OdGeMatrix3d& m) {
  double s = m.scale();
  for (auto& l : leaders) {
    l.landing = m * l.landing;
    // The dogleg stays a unit vector and its length lives in doglegLength, so a scale of 2 turns a
    // length of 3 into 6 once, not twice.
    l.dogleg = (m * l.dogleg).normal();
    l.doglegLength *= s;
    for (auto& line : l.lines) for (auto& p : line.points) p = m * p;
  }
  textLocation = m * textLocation; textDirection = (m * textDirection).normal(); textHeight *= s; textWidth *= s;
  blockPosition = m * blockPosition; arrowSize *= s;
  normal = transformNormal(m, normal);
  return eOk;
}

OdResult OdDbFcf::getGeomExtents(OdGeExtents3d& ext) const { ext = OdGeExtents3d(); ext.addPoint(location); return eOk; }
OdResult OdDbFcf::transformBy(const OdGeMatrix3d& m) {
  location = m * location; direction = (m * direction).normal(); normal = transformNormal(m, normal);
  return eOk;
}

OdGeMatrix3d OdDbTable::blockTransform() const {
  // The table's block is drawn at the table's insertion point along its direction.
  OdGeVector3d dx = direction.isZeroLength() ? OdGeVector3d::kXAxis : direction.normal();
  // Z cross X gives a right-handed frame: direction (0,1,0) with normal (0,0,1) makes dy (-1,0,0).
  // The axes become the columns of m, so block point (2,0,0) lands at position + (0,2,0).
  OdGeVector3d dz = normal.normal(), dy = dz.crossProduct(dx).normal();
  OdGeMatrix3d m;
  m.entry[0][0] = dx.x; m.entry[0][1] = dy.x; m.entry[0][2] = dz.x; m.entry[0][3] = position.x;
  m.entry[1][0] = dx.y; m.entry[1][1] = dy.y; m.entry[1][2] = dz.y; m.entry[1][3] = position.y;
  m.entry[2][0] = dx.z; m.entry[2][1] = dy.z; m.entry[2][2] = dz.z; m.entry[2][3] = position.z;
  return m;
}
OdResult OdDbTable::getGeomExtents(OdGeExtents3d& ext) const {
  // Table blocks are written in world coordinates by every writer seen; fall back on the insertion point.
  if (blockExtents(blockRecord, OdGeMatrix3d(), ext) == eOk) return eOk;
  ext = OdGeExtents3d();
  ext.addPoint(position);
  return eOk;
}
OdResult OdDbTable::transformBy(const OdGeMatrix3d& m) {
  position = m * position; direction = (m * direction).normal(); normal = transformNormal(m, normal);
  return eOk;
}
// The identity matches getGeomExtents: the block's contents count as world coordinates already.
OdResult OdDbTable::explode(OdRxObjectPtrArray& pieces) const { return blockExplode(*this, blockRecord, OdGeMatrix3d(), pieces); }
