/*
 * Finds the eye-space box of what a view shows and moves the camera to fit it. viewExtents merges
 * the entity boxes of the view's display list; zoomExtents takes that result, or a given world
 * box, and uses its x and y ranges. Every refusal comes before the first camera call, which is
 * what keeps the view unchanged on false.
 */
#include "kit/gs/AbstractViewPE.h"
#include "kit/gs/GsDevice.h"
#include "kit/GeAbs.h"
#include <algorithm>
#include <cmath>

bool OdAbstractViewPE::viewExtents(const OdGsView* view, OdGeExtents3d& eyeExtents) const {
  if (!view || !view->device()) return false;
  const OdGiDisplayList* list = view->device()->displayListOf(view);
  if (!list || !list->extents.isValidExtents()) return false;
  OdGeMatrix3d vm = view->viewingMatrix();
  eyeExtents = OdGeExtents3d();
  // transform each entity's box rather than the whole: a rotated view gets tight extents. A box's image spans its
  // centre's image plus or minus |vm| times its half size.
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  for (size_t i = 0; i < list->entities.size(); ++i) {
    const OdGeExtents3d extents = list->extentsOf(i);
    if (!extents.isValidExtents()) continue;
    const OdGePoint3d& mn = extents.minPoint();
    const OdGePoint3d& mx = extents.maxPoint();
    const double c[3] = {(mn.x + mx.x) / 2, (mn.y + mx.y) / 2, (mn.z + mx.z) / 2};
    const double h[3] = {(mx.x - mn.x) / 2, (mx.y - mn.y) / 2, (mx.z - mn.z) / 2};
    for (int r = 0; r < 3; ++r) {
      const double* row = vm.entry[r];
      const double centre = row[0] * c[0] + row[1] * c[1] + row[2] * c[2] + row[3];
      // With a row of (0.6, 0.8, 0) and half sizes 1, 1, 1 the half span is 1.4.
      const double half = odGeAbs(row[0]) * h[0] + odGeAbs(row[1]) * h[1] + odGeAbs(row[2]) * h[2];
      lo[r] = std::min(lo[r], centre - half);
      hi[r] = std::max(hi[r], centre + half);
    }
  }
  // The bounds start inverted and stay so when no entity had a valid box.
  if (lo[0] <= hi[0]) eyeExtents.set(OdGePoint3d(lo[0], lo[1], lo[2]), OdGePoint3d(hi[0], hi[1], hi[2]));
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
  // Written as a negation so that NaN also falls back to the default.
  if (!(margin > 0) || !std::isfinite(margin)) margin = 1.02;
  OdGePoint3d mn = eye.minPoint(), mx = eye.maxPoint();
  double w = mx.x - mn.x, h = mx.y - mn.y;
  if (!std::isfinite(w) || !std::isfinite(h)) return false;
  double size = std::max(w, h);
  if (!(size > 0)) size = 1;
  if (w < size * 1e-9) w = size * 1e-3;
  if (h < size * 1e-9) h = size * 1e-3;
  OdGeVector3d c((mn.x + mx.x) / 2, (mn.y + mx.y) / 2, 0);
  // The dolly comes first because setView reads back the position and target it moved.
  view->dolly(c);
  view->setView(view->position(), view->target(), view->upVector(), w * margin, h * margin);
  return true;
}
