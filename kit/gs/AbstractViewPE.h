// View operations that need the drawing: zoom to the extents of what a view shows.
#pragma once
#include "kit/GeExtents3d.h"
#include "kit/gs/GsView.h"

class OdAbstractViewPE {
public:
  // Extents of the view's drawing in eye coordinates; false when it shows nothing.
  bool viewExtents(const OdGsView* view, OdGeExtents3d& eyeExtents) const;
  // Centres the view on its drawing and fits it with the margin factor (1.02 leaves 2 %); false
  // (and the view unchanged) when there is nothing to fit. extents, when given, replaces the drawing's
  // (world coordinates).
  bool zoomExtents(OdGsView* view, const OdGeExtents3d* extents = nullptr, double margin = 1.02) const;
};

// Pointer-like access as callers write it: OdAbstractViewPEPtr(view)->zoomExtents(view, 0, 1.02).
class OdAbstractViewPEPtr {
public:
  OdAbstractViewPEPtr() = default;
  explicit OdAbstractViewPEPtr(const OdGsView*) {}
  template <class T>
  explicit OdAbstractViewPEPtr(const OdSmartPtr<T>&) {}
  const OdAbstractViewPE* operator->() const { return &m_pe; }

private:
  OdAbstractViewPE m_pe;
};
