/*
 * Fills a device with the views of one layout. The model layout gets a single view placed from the
 * active viewport record; a paper layout gets a view of the sheet, then one model space view for
 * each usable viewport, tied to the sheet's view. Cameras from stored records go through
 * applyView, and where no usable record places the main view, zooming to the extents takes over.
 * The context must carry a database, and views already on the device are dropped.
 */
#include "kit/gs/DbGsManager.h"
#include "kit/gs/AbstractViewPE.h"
#include "kit/db/Db.h"
#include "kit/gs/GiVectorizer.h"
#include <cmath>

namespace {
// The camera of a view record: centre in display coordinates about the target, seen along the direction.
void applyView(OdGsView& v, const OdGePoint3d& target, const OdGeVector3d& direction, const OdGePoint2d& center, double height,
               double width, double twist) {
  OdGeVector3d dir = direction.isZeroLength() ? OdGeVector3d::kZAxis : direction.normal();
  // Looking almost straight along Z, that axis can't serve as up because it is nearly parallel to
  // the view direction, so Y replaces it.
  OdGeVector3d up = std::fabs(dir.z) > 0.999 ? OdGeVector3d::kYAxis : OdGeVector3d::kZAxis;
  v.setView(target + dir, target, up, width > 0 ? width : height, height > 0 ? height : 1);
  // The centre is applied before the twist, along the axes setView has just laid down.
  v.dolly(center.x, center.y, 0);
  if (twist != 0 && std::isfinite(twist)) v.roll(-twist);
}

// The outline of a viewport's clip entity in paper space: a polyline's vertices with its arcs, or the
// points of whatever the entity draws (circles, ellipses, splines, old-style polylines).
std::vector<OdGePoint3d> clipOutlineOf(const OdDbDatabase& db, const OdDbEntity& e) {
  std::vector<OdGePoint3d> out;
  if (auto* pl = dynamic_cast<const OdDbPolyline*>(&e)) {
    const auto& v = pl->vertices;
    if (v.size() < 2) return out;
    std::vector<OdGePoint2d> pts = {v[0].point};
    // The modulo adds the segment from the last vertex back to the first, so the outline is closed
    // whether or not the polyline is. A square without bulges collects five points, and the last
    // is dropped.
    for (size_t i = 0; i < v.size(); ++i) odgiBulgePoints(v[i].point, v[(i + 1) % v.size()].point, v[i].bulge, pts);
    pts.pop_back();  // back at the start
    OdGeMatrix3d toW = OdGeMatrix3d::planeToWorld(pl->normal);
    for (const auto& p : pts) out.push_back(toW * OdGePoint3d(p.x, p.y, pl->elevation));
    return out;
  }
  OdGiDisplayList list;
  // Other entities are drawn into a temporary list, and the points of their polylines and polygons
  // are joined in drawing order.
  OdGiVectorizer(db, list).vectorizeEntity(e);
  std::vector<OdGePoint3d> pts;
  for (const auto& p : list.primitives)
    if (p.kind == OdGiPrimitive::kPolyline || p.kind == OdGiPrimitive::kPolygon) {
      list.pathPoints(p, pts);
      out.insert(out.end(), pts.begin(), pts.end());
    }
  return out;
}
}  // namespace

OdGsDevicePtr OdDbGsManager::setupActiveLayoutViews(OdGsDevice* device, OdGiContextForDbDatabase* ctx) {
  if (!device || !ctx || !ctx->getDatabase()) return OdGsDevicePtr();
  OdDbDatabase* db = ctx->getDatabase();
  OdDbObjectId layout = db->currentLayoutId();
  if (layout.isNull()) layout = db->findLayoutNamed(db->findActiveLayout());
  return setupLayoutViews(layout, device, ctx);
}

OdGsDevicePtr OdDbGsManager::setupLayoutViews(OdDbObjectId layoutId, OdGsDevice* device, OdGiContextForDbDatabase* ctx) {
  if (!device || !ctx || !ctx->getDatabase()) return OdGsDevicePtr();
  OdDbDatabase* db = ctx->getDatabase();
  device->setUserGiContext(ctx);
  device->eraseAllViews();
  auto layout = layoutId.openAs<OdDbLayout>();
  OdDbObjectId block = layout ? layout->blockRecord : OdDbObjectId();
  // A layout that can't be opened is shown as model space.
  bool model = !layout || layout->isModelLayout() || block == db->getModelSpaceId();
  if (model || block.isNull()) {
    OdGsViewPtr v = device->createView();
    v->setBlock(db->getModelSpaceId());
    bool placed = false;
    if (auto vt = db->table(db->getViewportTableId())) {
      if (auto rec = vt->getAt(L"*Active").openAs<OdDbViewportTableRecord>()) {
        applyView(*v, rec->target, rec->viewDirection, rec->center, rec->height, rec->height * rec->aspectRatio, rec->twist);
        // A record without a positive height gives no usable scale, so the view is fitted to its
        // drawing after it has been added to the device.
        placed = rec->height > 0;
      }
    }
    device->addView(v);
    if (!placed) OdAbstractViewPE().zoomExtents(v.get());
    return OdGsDevicePtr(device);
  }
  // paper view
  OdGsViewPtr paper = device->createView();
  paper->setBlock(block);
  if (layout->showPaper && layout->limMax.x > layout->limMin.x && layout->limMax.y > layout->limMin.y)
    paper->setPaper(layout->limMin, layout->limMax, layout->paperColor);
  device->addView(paper);
  OdDbObjectIdArray vps = layout->getViewports();
  bool placed = false;
  for (const auto& id : vps) {
    auto vp = id.openAs<OdDbViewport>();
    if (!vp) continue;
    // Number 1 stands for the sheet itself and places the paper view instead of becoming a view.
    // The first entry does the same when it has no positive number: with 0, 2, 3 the first places
    // the sheet and the others become views. The comparison is by address, so the loop must keep
    // iterating by reference.
    if (vp->number == 1 || (!placed && vp->number <= 0 && &id == &vps.front())) {
      if (vp->height > 0 && vp->width > 0) {
        paper->setView(vp->centerPoint + OdGeVector3d::kZAxis, vp->centerPoint, OdGeVector3d::kYAxis, vp->width, vp->height);
        placed = true;
      }
      continue;
    }
    // The size checks also protect the division by height below.
    if (!vp->on || vp->width <= 0 || vp->height <= 0 || vp->viewHeight <= 0) continue;
    OdGsViewPtr v = device->createView();
    v->setBlock(db->getModelSpaceId());
    v->setPaperViewport(paper.get(), vp->centerPoint, vp->width, vp->height);
    // The view width follows the viewport's proportions: 200 by 100 with a view height of 50 shows
    // a width of 100.
    applyView(*v, vp->viewTarget, vp->viewDirection, vp->viewCenter, vp->viewHeight, vp->viewHeight * vp->width / vp->height,
              vp->twistAngle);
    for (const auto& l : vp->frozenLayers) v->freezeLayer(l);
    if (vp->statusFlags & 0x10000) {
      if (auto clip = vp->clipBoundary.openAs<OdDbEntity>()) {
        auto outline = clipOutlineOf(*db, *clip);
        // Fewer than three points enclose no area, so such an outline is ignored.
        if (outline.size() >= 3) v->setClipOutline(std::move(outline));
      }
    }
    device->addView(v);
  }
  // The fit runs only if no viewport placed the sheet, and the layout limits are used only if the
  // fit fails too. With empty limits the paper view keeps the camera it was created with.
  if (!placed && !OdAbstractViewPE().zoomExtents(paper.get())) {
    OdGePoint2d mn = layout->limMin, mx = layout->limMax;
    if (mx.x > mn.x && mx.y > mn.y) {
      OdGePoint3d c((mn.x + mx.x) / 2, (mn.y + mx.y) / 2, 0);
      paper->setView(c + OdGeVector3d::kZAxis, c, OdGeVector3d::kYAxis, mx.x - mn.x, mx.y - mn.y);
    }
  }
  return OdGsDevicePtr(device);
}
