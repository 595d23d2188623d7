/*
 * Turns a context's display lists into a picture through a back end that a derived device
 * supplies. update asks beginUpdate for a target and render hands it, with the device, to
 * odgsDrawViews. Layer visibility works on a snapshot: layerStates reads the whole table into a
 * map, and isVisible looks layers up there instead of opening records for each primitive. Colours
 * pass through a palette that starts as the dark one.
 */
#include "kit/gs/GsDevice.h"
#include "kit/gs/GsPalette.h"
#include "kit/gs/GsView.h"
#include "kit/db/DbSymbolTables.h"
#include <algorithm>
#include <cmath>

OdGsDevice::OdGsDevice() {
  const ODCOLORREF* p = odcmAcadDarkPalette();
  std::copy(p, p + 256, m_palette);
}

OdGsViewPtr OdGsDevice::createView() {
  OdGsViewPtr v = odMake<OdGsView>();
  v->setDevice(this);
  return v;
}

void OdGsDevice::addView(const OdGsViewPtr& view) {
  if (!view) return;
  view->setDevice(this);
  m_views.push_back(view);
}

void OdGsDevice::setLogicalPalette(const ODCOLORREF* palette, int numColors) {
  if (!palette) return;
  // The count is clamped to 0-256, so a negative count copies nothing and a large one cannot
  // overrun m_palette.
  numColors = std::max(0, std::min(numColors, 256));
  std::copy(palette, palette + numColors, m_palette);
}

OdGsDevice::LayerStates OdGsDevice::layerStates() const {
  LayerStates out;
  OdDbDatabase* db = m_ctx ? m_ctx->getDatabase() : nullptr;
  if (!db) return out;
  auto table = db->table(db->getLayerTableId());
  if (!table) return out;
  for (const auto& id : table->ids())
    if (auto l = id.openAs<OdDbLayerTableRecord>()) out[id.stub()] = {l->isOff(), l->isFrozen()};
  return out;
}

bool OdGsDevice::isVisible(const OdDbStub* layer, const OdDbStub* outerLayer, const OdGsView& view, const LayerStates& layers) const {
  auto it = layers.find(layer);
  if (it != layers.end() && (it->second.off || it->second.frozen)) return false;
  // The outer layer hides the primitive only when frozen, not when off. A layer that is not in the
  // map counts as shown.
  if (outerLayer != layer) {
    auto o = layers.find(outerLayer);
    if (o != layers.end() && o->second.frozen) return false;
  }
  if (view.hasFrozenLayers() && (view.isFrozenHere(layer) || view.isFrozenHere(outerLayer))) return false;
  return true;
}

const OdGiDisplayList* OdGsDevice::displayListOf(const OdGsView* view) const {
  if (!m_ctx || !view || view->block().isNull()) return nullptr;
  return &m_ctx->displayList(view->block());
}

ODCOLORREF OdGsDevice::resolveColor(const OdGiColor& c) const {
  if (c.isBackground()) return m_background;
  if (c.isIndex()) return m_palette[c.colorIndex()];
  // A monochrome palette draws true colours like index 7 too.
  bool mono = true;
  // Entry 0 is left out of the comparison because the monochrome palette has white there and black
  // elsewhere.
  for (int i = 1; i < 256 && mono; ++i) mono = m_palette[i] == m_palette[1];
  if (mono) return m_palette[7];
  uint32_t v = c.rrggbb();
  return ODRGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

void OdGsDevice::update(OdGsDCRect*) {
  OdGsRenderTarget* target = beginUpdate();
  if (target) {
    render(*target);
    endUpdate();
  }
  // The context's update is ended even when beginUpdate gave no target.
  if (m_ctx) m_ctx->endUpdate();
}

void OdGsDevice::render(OdGsRenderTarget& target) { odgsDrawViews(*this, target); }
