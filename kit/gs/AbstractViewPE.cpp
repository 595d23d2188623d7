/*
 * Measures what a view shows in eye coordinates and moves the camera to fit it. zoomExtents()
 * takes the caller's box or the result of viewExtents(), and changes the view only after every
 * check has passed.
 */
#include "kit/gs/AbstractViewPE.h"
#include "kit/gs/GsDevice.h"
#include <cmath>

bool OdAbstractViewPE::viewExtents(const OdGsView* view, OdGeExtents3d& eyeExtents) const {
  if (!view || !view->device()) return false;
  const OdGiDisplayList* list = view->device()->displayListOf(view);
  if (!list || !list->extents.isValidExtents()) return false;
  OdGeMatrix3d vm = view->viewingMatrix();
  eyeExtents = OdGeExtents3d();
  // transform each entity's box rather than the whole: a rotated view gets tight extents
  for (const auto& e : list->entities) {
    OdGeExtents3d x = e.extents;
    eyeExtents.addExt(x.transformBy(vm));
  }
  return eyeExtents.isValidExtents();
}

bool OdAbstractViewPE::zoomExtents(OdGsView* view, const OdGeExtents3d* extents, double margin) const {
  if (!view) return false;
  OdGeExtents3d eye;
  if (extents) {
    if (!extents->isValidExtents()) return false;
    eye = *extents;
    eye.transformBy(view->viewingMatrix());
  } else if (!viewExtents(view, eye)) {
    return false;
  }
  // The negated test also catches NaN.
  if (!(margin > 0) || !std::isfinite(margin)) margin = 1.02;
  OdGePoint3d mn = eye.minPoint(), mx = eye.maxPoint();
  double w = mx.x - mn.x, h = mx.y - mn.y;
  if (!std::isfinite(w) || !std::isfinite(h)) return false;
  double size = std::max(w, h);
  if (!(size > 0)) size = 1;
  if (w < size * 1e-9) w = size * 1e-3;
  if (h < size * 1e-9) h = size * 1e-3;
  OdGeVector3d c((mn.x + mx.x) / 2, (mn.y + mx.y) / 2, 0);
  // The camera moves first, because setView() then reads the moved position and target.
  view->dolly(c);
  view->setView(view->position(), view->target(), view->upVector(), w * margin, h * margin);
  return true;
}
