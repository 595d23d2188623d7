/*
 * Places a block in the drawing. Position, scale, rotation and normal combine into one matrix,
 * which serves both extents and explode; transformBy goes the other way and reads those fields
 * back from the moved axes. Attributes carry their own world geometry, so they take a transform
 * directly and do not pass through that matrix. A block array is measured and exploded as shifted
 * copies of one cell.
 */
#include "kit/db/DbBlockReference.h"
#include "kit/db/DbBlockWalk.h"
#include "kit/db/DbSymbolTables.h"
#include "kit/db/GeOcs.h"

using namespace odgeom;

OdGeMatrix3d OdDbBlockReference::blockTransform() const {
  OdGePoint3d base;
  if (auto btr = blockRecord.openAs<OdDbBlockTableRecord>()) base = btr->origin;
  // Applied right to left. With base (1,0,0), scale 2, a quarter turn, position (10,0,0) and
  // normal +Z, block point (3,0,0) goes to (2,0,0), (4,0,0), (0,4,0) and ends at (10,4,0).
  OdGeMatrix3d m = OdGeMatrix3d::planeToWorld(normal) * OdGeMatrix3d::translation(position.asVector()) *
                   OdGeMatrix3d::rotation(rotation, OdGeVector3d::kZAxis) * OdGeMatrix3d::scaling(scale.x, scale.y, scale.z) *
                   OdGeMatrix3d::translation(-base.asVector());
  return m;
}

std::vector<OdSmartPtr<OdDbAttribute>> OdDbBlockReference::attributes() const {
  std::vector<OdSmartPtr<OdDbAttribute>> out;
  if (!attributeIds.empty()) {
    for (const auto& id : attributeIds) if (auto a = id.openAs<OdDbAttribute>()) out.push_back(a);
  } else {
    for (const auto& a : ownedAttributes) if (a && !a->isErased()) out.push_back(a);
  }
  return out;
}

OdResult OdDbBlockReference::getGeomExtents(OdGeExtents3d& ext) const {
  // The result is not checked: a block with nothing to measure can still leave extents from
  // visible attributes, and the validity test at the end decides.
  odDbBlockContentsExtents(blockRecord, blockTransform(), true, ext);
  for (const auto& a : attributes()) {
    OdGeExtents3d ee;
    if (!a->isInvisible() && a->getGeomExtents(ee) == eOk) ext.addExt(ee);
  }
  return ext.isValidExtents() ? eOk : eInvalidExtents;
}

OdResult OdDbBlockReference::transformBy(const OdGeMatrix3d& m) {
  // Everything that depends on the old normal is worked out before normal is overwritten; position
  // is in the plane of the normal, not in world coordinates.
  OdGeMatrix3d toW = OdGeMatrix3d::planeToWorld(normal);
  OdGeVector3d dx = toW * OdGeVector3d(std::cos(rotation), std::sin(rotation), 0);
  OdGeVector3d dy = toW * OdGeVector3d(-std::sin(rotation), std::cos(rotation), 0);
  OdGeVector3d dz = normal.normal();
  OdGePoint3d p = m * (toW * position);
  OdGeVector3d ndx = m * dx, ndy = m * dy, ndz = m * dz;
  OdGeVector3d n2 = transformNormal(m, normal);
  scale.x *= ndx.length(); scale.y *= ndy.length(); scale.z *= ndz.length();
  // A mirror shows as a flipped turn from X to Y. Negating x with n2 still +Z gives ndx (-1,0,0)
  // and ndy (0,1,0), cross product -Z, so scale.y changes sign and the rotation becomes a half
  // turn.
  if (ndx.crossProduct(ndy).dotProduct(n2) < 0) scale.y = -scale.y;
  normal = n2;
  position = worldToOcs(n2, p);
  rotation = ocsAngle(n2, ndx);
  for (auto& a : attributes()) a->transformBy(m);
  return eOk;
}

OdResult OdDbBlockReference::explode(OdRxObjectPtrArray& pieces) const {
  auto btr = blockRecord.openAs<OdDbBlockTableRecord>();
  if (!btr) return eKeyNotFound;
  OdGeMatrix3d m = blockTransform();
  for (const auto& id : btr->entities()) {
    auto e = id.openAs<OdDbEntity>();
    // Definitions are left out; the reference's own attributes are appended below instead, without
    // m because they are already in place.
    if (!e || dynamic_cast<OdDbAttributeDefinition*>(e.get())) continue;
    OdDbEntityPtr c = e->cloneEntity();
    c->transformBy(m);
    // Pieces on layer "0" or by block take the reference's properties.
    if (c->color().isByBlock()) c->setColor(color());
    if (c->lineWeight() == OdDb::kLnWtByBlock) c->setLineWeight(lineWeight());
    auto layer = c->layerId().openAs<OdDbSymbolTableRecord>();
    if (!layer || layer->name == OdString(L"0")) c->setLayer(layerId());
    pieces.push_back(c);
  }
  for (const auto& a : attributes()) pieces.push_back(a->cloneEntity());
  return eOk;
}

OdDbEntityPtr OdDbBlockReference::finishClone(OdSmartPtr<OdDbBlockReference> c) const {
  auto src = attributes();
  // The copied ids still name the source's attributes, and attributes() prefers ids over owned
  // ones. Left in, they would make a transform of the clone move the source's attributes.
  c->attributeIds.clear();
  c->seqendId = OdDbObjectId();
  c->ownedAttributes.clear();
  for (const auto& a : src) c->ownedAttributes.push_back(odCast<OdDbAttribute>(a->cloneEntity()));
  return c;
}

namespace {
const int kMaxArray = 4096;  // MINSERT cells explored for extents and explode
}

OdResult OdDbMInsertBlock::getGeomExtents(OdGeExtents3d& ext) const {
  OdGeExtents3d one;
  OdResult r = OdDbBlockReference::getGeomExtents(one);
  ext = OdGeExtents3d();
  if (r != eOk) return r;
  int rs = std::max(1, rows), cs = std::max(1, columns);
  OdGeMatrix3d toW = OdGeMatrix3d::planeToWorld(normal) * OdGeMatrix3d::rotation(rotation, OdGeVector3d::kZAxis);
  // The array spans a parallelogram: the extents of its four corner cells cover it.
  for (int i : {0, rs - 1})
    for (int j : {0, cs - 1}) {
      // Spacing is turned but not scaled. Three rows 5 apart give row offsets 0 and 10; a single
      // row just adds the same cell twice.
      OdGeVector3d off = toW * OdGeVector3d(j * columnSpacing, i * rowSpacing, 0);
      OdGeExtents3d e = one;
      ext.addExt(e.transformBy(OdGeMatrix3d::translation(off)));
    }
  return eOk;
}

OdResult OdDbMInsertBlock::explode(OdRxObjectPtrArray& pieces) const {
  int rs = std::max(1, rows), cs = std::max(1, columns);
  // Counted in 64 bits, as a product of two large ints would overflow. 64 by 64 cells pass; 64 by
  // 65 are refused before any piece is added.
  if (int64_t(rs) * cs > kMaxArray) return eInvalidInput;
  OdGeMatrix3d toW = OdGeMatrix3d::planeToWorld(normal) * OdGeMatrix3d::rotation(rotation, OdGeVector3d::kZAxis);
  for (int i = 0; i < rs; ++i)
    for (int j = 0; j < cs; ++j) {
      auto cell = odMake<OdDbBlockReference>();
      cell->blockRecord = blockRecord; cell->position = position; cell->scale = scale; cell->rotation = rotation; cell->normal = normal;
      cell->setLayer(layerId()); cell->setColor(color()); cell->setLinetype(linetypeId()); cell->setLineWeight(lineWeight());
      // The offset is a world vector while position is not, so the shift goes through transformBy.
      // The pieces are references, row by row, to be exploded in turn for their geometry.
      cell->transformBy(OdGeMatrix3d::translation(toW * OdGeVector3d(j * columnSpacing, i * rowSpacing, 0)));
      pieces.push_back(cell);
    }
  return eOk;
}
