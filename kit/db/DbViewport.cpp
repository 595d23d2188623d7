/*
 * Gives a viewport's paper-space rectangle, moves and scales it, and fills in its model view from
 * extended data. The reader first sorts the values by type, keeping their order, then checks them,
 * and only then assigns fields, so a false return leaves the viewport unchanged.
 */
#include "kit/db/DbViewport.h"
#include "kit/db/DbDatabase.h"
#include "kit/db/DbSymbolTables.h"
#include <cmath>

OdResult OdDbViewport::getGeomExtents(OdGeExtents3d& ext) const {
  OdGeVector3d h(width / 2, height / 2, 0);
  ext = OdGeExtents3d(centerPoint - h, centerPoint + h);
  return eOk;
}

OdResult OdDbViewport::transformBy(const OdGeMatrix3d& m) {
  double s = m.scale();
  centerPoint = m * centerPoint; width *= s; height *= s;
  return eOk;
}

bool OdDbViewport::readExtendedViewData() {
  const OdResBufArray items = xData(L"ACAD");
  size_t i = 0;
  while (i < items.size() && !(items[i].code == 1000 && items[i].str.iCompare(L"MVIEW") == 0)) ++i;
  if (i == items.size()) return false;
  // The values follow one another in a fixed order: 1002 "{", the version, then the view.
  std::vector<const OdResBuf*> points, reals, ints;
  std::vector<OdString> frozen;
  int depth = 0;
  for (++i; i < items.size(); ++i) {
    const OdResBuf& r = items[i];
    if (r.code == 1002) {
      // The outer brace brings depth to 1, where the view values lie, and the inner one to 2,
      // where frozen layers are named; closing the outer one ends the scan.
      depth += r.str == OdString(L"{") ? 1 : -1;
      if (depth <= 0) break;
    } else if (depth == 2 && r.code == 1003) {
      frozen.push_back(r.str);
    } else if (depth == 1) {
      if (r.code == 1010 && r.kind == OdResBuf::kPoint) points.push_back(&r);
      else if (r.code == 1040 && r.kind == OdResBuf::kReal) reals.push_back(&r);
      else if (r.code == 1070 && r.kind == OdResBuf::kInt) ints.push_back(&r);
    }
  }
  // version, view mode; target, direction; twist, height, centre x and y, lens, front and back clip
  if (points.size() < 2 || reals.size() < 7 || ints.size() < 2) return false;
  // One value that is not finite rejects the whole view.
  for (const OdResBuf* r : reals)
    if (!std::isfinite(r->real)) return false;
  viewTarget = points[0]->point();
  viewDirection = OdGeVector3d(points[1]->point().x, points[1]->point().y, points[1]->point().z);
  // A zero direction would define no view, so it falls back to the z axis.
  if (viewDirection.isZeroLength()) viewDirection = OdGeVector3d::kZAxis;
  twistAngle = reals[0]->real;
  viewHeight = reals[1]->real;
  viewCenter.x = reals[2]->real;
  viewCenter.y = reals[3]->real;
  lensLength = reals[4]->real;
  frontClip = reals[5]->real;
  backClip = reals[6]->real;
  // Merged by OR, so flags already set survive: 0x20 with mode 1 gives 0x21.
  statusFlags |= int(ints[1]->integer & 0x1F);  // perspective, clipping and UCS follow, as in the flags
  if (OdDbDatabase* db = database()) {
    if (auto layers = db->table(db->getLayerTableId()))
      for (const auto& name : frozen) {
        // Names with no live layer record are skipped.
        OdDbObjectId id = layers->getAt(name);
        if (!id.isNull()) frozenLayers.push_back(id);
      }
  }
  return true;
}
