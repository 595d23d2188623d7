// A view of a device: a camera (position, target, up, field) onto one block, placed in a normalised
// viewport of the device (or, for a paper-space viewport, in a paper rectangle of a parent view).
#pragma once
#include "kit/GeMatrix3d.h"
#include "kit/GePoint2d.h"
#include "kit/db/DbObjectId.h"
#include "kit/gs/GsTypes.h"
#include <unordered_set>
#include <vector>

class OdGsDevice;
class OdGsRenderTarget;
class OdGsView;
using OdGsViewPtr = OdSmartPtr<OdGsView>;

// Told of every entity a selection finds; returning false ends the selection.
class OdGsSelectionReactor {
public:
  virtual ~OdGsSelectionReactor() = default;
  virtual bool selected(const OdDbObjectId& id, OdGsView* view) = 0;
};

class OdGsView : public OdRxObject {
public:
  enum Projection { kParallel, kPerspective };
  enum SelectionMode { kWindow, kCrossing, kPoint };
  const char* isA() const override { return "OdGsView"; }

  OdGsDevice* device() const { return m_device; }
  void setDevice(OdGsDevice* d) { m_device = d; }

  // What the view shows: the entities of a block (model space, or a layout's paper space).
  void setBlock(OdDbObjectId blockId) { m_block = blockId; }
  OdDbObjectId block() const { return m_block; }

  // Normalised viewport of the device (0,0 lower left to 1,1 upper right).
  void setViewport(const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight) { m_ll = lowerLeft; m_ur = upperRight; }
  void getViewport(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const { lowerLeft = m_ll; upperRight = m_ur; }
  // The viewport in device pixels (m_min lower left, m_max upper right, y running down).
  void getViewport(OdGsDCRect& rect) const;
  // A paper-space viewport: the paper rectangle (centre, width, height) in the parent view's world.
  void setPaperViewport(OdGsView* parent, const OdGePoint3d& center, double width, double height);
  OdGsView* parentView() const { return m_parent; }
  // A paper-space viewport clipped by an entity: the entity's outline in the parent view's world
  // (empty: the viewport's rectangle alone clips).
  void setClipOutline(std::vector<OdGePoint3d> outline) { m_clipOutline = std::move(outline); }
  const std::vector<OdGePoint3d>& clipOutline() const { return m_clipOutline; }
  // A sheet of paper (world rectangle, colour 0x00RRGGBB) drawn under everything the view shows.
  void setPaper(const OdGePoint2d& min, const OdGePoint2d& max, uint32_t rgb) { m_hasPaper = true; m_paperMin = min; m_paperMax = max; m_paperRgb = rgb; }
  bool hasPaper() const { return m_hasPaper; }
  void getPaper(OdGePoint2d& min, OdGePoint2d& max, uint32_t& rgb) const { min = m_paperMin; max = m_paperMax; rgb = m_paperRgb; }
  // The pixel rectangle the view draws into: left, top, right, bottom (left <= right, top <= bottom).
  void screenRect(double& left, double& top, double& right, double& bottom) const;

  void setView(const OdGePoint3d& position, const OdGePoint3d& target, const OdGeVector3d& upVector, double fieldWidth,
               double fieldHeight, Projection projection = kParallel);
  OdGePoint3d position() const { return m_position; }
  OdGePoint3d target() const { return m_target; }
  OdGeVector3d upVector() const { return m_up; }
  double fieldWidth() const { return m_fieldWidth; }
  double fieldHeight() const { return m_fieldHeight; }
  bool isPerspective() const { return false; }

  // world to eye (origin at the target, x right, y up, z towards the viewer)
  OdGeMatrix3d viewingMatrix() const;
  // eye to normalised device (-1..1 across the field, aspect corrected to the screen rectangle)
  OdGeMatrix3d projectionMatrix() const;
  // normalised device to device pixels
  OdGeMatrix3d screenMatrix() const;
  OdGeMatrix3d worldToDeviceMatrix() const { return screenMatrix() * projectionMatrix() * viewingMatrix(); }
  OdGeMatrix3d deviceToWorldMatrix() const { return worldToDeviceMatrix().inverse(); }

  // Zooms about the centre: a factor above 1 enlarges.
  void zoom(double factor);
  // Moves camera and target by a vector in eye coordinates.
  void dolly(const OdGeVector3d& v);
  void dolly(double x, double y, double z) { dolly(OdGeVector3d(x, y, z)); }
  // Turns the camera about the viewing direction (radians).
  void roll(double angle);

  // Layers frozen in this view only (paper-space viewports).
  void freezeLayer(OdDbObjectId layer) { m_frozen.insert(layer.stub()); }
  void thawLayer(OdDbObjectId layer) { m_frozen.erase(layer.stub()); }
  void clearFrozenLayers() { m_frozen.clear(); }
  bool isFrozenHere(const OdDbStub* layer) const { return m_frozen.count(const_cast<OdDbStub*>(layer)) != 0; }
  bool hasFrozenLayers() const { return !m_frozen.empty(); }

  // Entities whose drawing lies inside (window) or touches (crossing, point) the device polygon
  // (two points: the corners of a box).
  void select(const OdGsDCPoint* points, int numPoints, OdGsSelectionReactor* reactor, SelectionMode mode = kCrossing);

  void invalidate() {}

private:
  void effectiveField(double& fw, double& fh) const;
  OdGsDevice* m_device = nullptr;
  OdGsView* m_parent = nullptr;
  OdGePoint3d m_paperCenter;
  double m_paperWidth = 0, m_paperHeight = 0;
  OdDbObjectId m_block;
  OdGePoint2d m_ll{0, 0}, m_ur{1, 1};
  OdGePoint3d m_position{0, 0, 1}, m_target{0, 0, 0};
  OdGeVector3d m_up{0, 1, 0};
  double m_fieldWidth = 1, m_fieldHeight = 1;
  std::unordered_set<OdDbStub*> m_frozen;
  std::vector<OdGePoint3d> m_clipOutline;
  bool m_hasPaper = false;
  OdGePoint2d m_paperMin, m_paperMax;
  uint32_t m_paperRgb = 0xFFFFFF;
};

// Draws every view of the device into a back end: each clipped to its rectangle and outline, entities
// outside it culled, entities smaller than a pixel drawn as a dot, images through the back end (their
// frame when it cannot show them).
void odgsDrawViews(OdGsDevice& device, OdGsRenderTarget& target);
