// A display device: its views, output rectangle, background and 256-entry logical palette, and the
// drawing of its views' display lists through a back end. Concrete devices supply the back end.
#pragma once
#include "kit/gs/GiContextForDbDatabase.h"
#include "kit/gs/GsRenderTarget.h"
#include "kit/gs/GsView.h"
#include <unordered_map>
#include <vector>

class OdGsDevice;
using OdGsDevicePtr = OdSmartPtr<OdGsDevice>;

class OdGsDevice : public OdRxObject {
public:
  OdGsDevice();
  const char* isA() const override { return "OdGsDevice"; }

  OdGsProperties& properties() { return m_props; }
  const OdGsProperties& properties() const { return m_props; }

  OdGsViewPtr createView();
  void addView(const OdGsViewPtr& view);
  int numViews() const { return int(m_views.size()); }
  OdGsView* viewAt(int i) const { return i >= 0 && i < numViews() ? m_views[size_t(i)].get() : nullptr; }
  void eraseAllViews() { m_views.clear(); }

  // The output rectangle; windows give m_min (left, bottom) and m_max (right, top).
  virtual void onSize(const OdGsDCRect& rect) { m_rect = rect; }
  const OdGsDCRect& outputRect() const { return m_rect; }
  void getSize(OdGsDCRect& rect) const { rect = m_rect; }
  long width() const { return m_rect.width(); }
  long height() const { return m_rect.height(); }

  // Draws every view. Errors of single entities are skipped; the picture is always finished.
  virtual void update(OdGsDCRect* updatedRect = nullptr);
  void invalidate() { if (m_ctx) m_ctx->invalidate(); }

  void setBackgroundColor(ODCOLORREF c) { m_background = c; }
  ODCOLORREF getBackgroundColor() const { return m_background; }
  // Copies up to 256 entries; missing ones keep the standard palette's.
  void setLogicalPalette(const ODCOLORREF* palette, int numColors);
  const ODCOLORREF* getLogicalPalette(int& numColors) const { numColors = 256; return m_palette; }

  void setUserGiContext(OdGiContextForDbDatabase* ctx) { m_ctx = OdGiContextForDbDatabasePtr(ctx); }
  OdGiContextForDbDatabase* userGiContext() const { return m_ctx.get(); }

  // Lineweights drawn in device pixels (also on when the database's LWDISPLAY is set).
  void setLineWeightDisplay(bool on) { m_lwDisplay = on; }
  bool lineWeightDisplay() const { return m_lwDisplay; }
  double pixelsPerMillimetre() const { return m_pxPerMm; }
  void setPixelsPerMillimetre(double v) { if (v > 0) m_pxPerMm = v; }

  // --- shared with views
  struct LayerState { bool off = false, frozen = false; };
  using LayerStates = std::unordered_map<const OdDbStub*, LayerState>;
  LayerStates layerStates() const;
  // Whether a primitive on the layer, from a top-level entity on outerLayer, shows in the view.
  bool isVisible(const OdDbStub* layer, const OdDbStub* outerLayer, const OdGsView& view, const LayerStates& layers) const;
  const OdGiDisplayList* displayListOf(const OdGsView* view) const;
  ODCOLORREF resolveColor(const OdGiColor& c) const;
  // Renders every view into a back end (what update does with the device's own back end).
  void render(OdGsRenderTarget& target);

protected:
  // The device's own back end for update; null when it cannot draw now (no window, no size).
  virtual OdGsRenderTarget* beginUpdate() { return nullptr; }
  virtual void endUpdate() {}

private:
  OdGsProperties m_props;
  std::vector<OdGsViewPtr> m_views;
  OdGsDCRect m_rect;
  ODCOLORREF m_background = 0;
  ODCOLORREF m_palette[256];
  OdGiContextForDbDatabasePtr m_ctx;
  bool m_lwDisplay = false;
  double m_pxPerMm = 96 / 25.4;
};
