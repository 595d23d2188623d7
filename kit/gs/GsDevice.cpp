#include "kit/gs/GsDevice.h"
#include "kit/gs/GsPalette.h"
#include "kit/db/DbSymbolTables.h"
#include <algorithm>
#include <cmath>

namespace {
// Device points of a world polyline; points closer than half a pixel to the last kept one are dropped
// (the last point always stays), so that small or distant curves cost what they show.
void toDevice(const OdGeMatrix3d& m, const OdGePoint3d* w, uint32_t n, std::vector<OdGePoint2d>& out) {
  out.clear();
  for (uint32_t i = 0; i < n; ++i) {
    const OdGePoint3d& p = w[i];
    OdGePoint2d d(m.entry[0][0] * p.x + m.entry[0][1] * p.y + m.entry[0][2] * p.z + m.entry[0][3],
                  m.entry[1][0] * p.x + m.entry[1][1] * p.y + m.entry[1][2] * p.z + m.entry[1][3]);
    if (!out.empty() && i + 1 < n && std::fabs(d.x - out.back().x) < 0.5 && std::fabs(d.y - out.back().y) < 0.5) continue;
    out.push_back(d);
  }
  if (n > 1 && out.size() == 1) out.push_back(out.front());
}
}  // namespace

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

bool OdGsDevice::isVisible(const OdGiPrimitive& p, const OdGsView& view, const LayerStates& layers) const {
  auto it = layers.find(p.layer);
  if (it != layers.end() && (it->second.off || it->second.frozen)) return false;
  if (p.outerLayer != p.layer) {
    auto o = layers.find(p.outerLayer);
    if (o != layers.end() && o->second.frozen) return false;
  }
  if (view.hasFrozenLayers() && (view.isFrozenHere(p.layer) || view.isFrozenHere(p.outerLayer))) return false;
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
  if (m_ctx) m_ctx->endUpdate();
}

void OdGsDevice::render(OdGsRenderTarget& target) {
  target.beginFrame(width(), height(), m_background);
  LayerStates layers = layerStates();
  for (auto& v : m_views) {
    try {
      renderView(target, *v, layers);
    } catch (const std::exception&) {
      // a view that cannot be drawn leaves its area as it is
    }
  }
  target.endFrame();
}

void OdGsDevice::renderView(OdGsRenderTarget& target, OdGsView& view, const LayerStates& layers) {
  const OdGiDisplayList* list = displayListOf(&view);
  if (!list) return;
  double l, t, r, b;
  view.screenRect(l, t, r, b);
  l = std::max(l, 0.0); t = std::max(t, 0.0);
  r = std::min(r, double(width())); b = std::min(b, double(height()));
  if (!(r > l) || !(b > t)) return;
  target.setClip(l, t, r, b);
  OdGeMatrix3d m = view.worldToDeviceMatrix();
  OdDbDatabase* db = m_ctx ? m_ctx->getDatabase() : nullptr;
  bool lw = m_lwDisplay || (db && db->getLWDISPLAY()) || (m_ctx && m_ctx->isPlotGeneration());
  std::vector<OdGePoint2d> dp;
  const OdDbStub* lastLayer = nullptr;
  const OdDbStub* lastOuter = nullptr;
  bool lastVisible = true;
  bool first = true;
  for (const auto& rec : list->entities) {
    // cull entities wholly outside the view
    if (rec.extents.isValidExtents()) {
      const OdGePoint3d& mn = rec.extents.minPoint();
      const OdGePoint3d& mx = rec.extents.maxPoint();
      OdGePoint3d c = m * OdGePoint3d((mn.x + mx.x) / 2, (mn.y + mx.y) / 2, (mn.z + mx.z) / 2);
      double hx = (mx.x - mn.x) / 2, hy = (mx.y - mn.y) / 2, hz = (mx.z - mn.z) / 2;
      double ex = std::fabs(m.entry[0][0]) * hx + std::fabs(m.entry[0][1]) * hy + std::fabs(m.entry[0][2]) * hz;
      double ey = std::fabs(m.entry[1][0]) * hx + std::fabs(m.entry[1][1]) * hy + std::fabs(m.entry[1][2]) * hz;
      if (c.x + ex < l - 2 || c.x - ex > r + 2 || c.y + ey < t - 2 || c.y - ey > b + 2) continue;
    }
    const auto* obj = rec.id && rec.id->object ? static_cast<const OdDbObject*>(rec.id->object.get()) : nullptr;
    const auto* ent = obj && obj->isEntity() ? static_cast<const OdDbEntity*>(obj) : nullptr;
    bool highlighted = ent && ent->isHighlighted();
    for (uint32_t k = 0; k < rec.numPrimitives; ++k) {
      const OdGiPrimitive& p = list->primitives[rec.firstPrimitive + k];
      if (first || p.layer != lastLayer || p.outerLayer != lastOuter) {
        first = false;
        lastLayer = p.layer;
        lastOuter = p.outerLayer;
        lastVisible = isVisible(p, view, layers);
      }
      if (!lastVisible) continue;
      OdGsDrawStyle s;
      s.color = resolveColor(p.color);
      s.highlighted = highlighted;
      s.widthPx = lw ? std::max(1, int(std::lround(p.lineWeight / 100.0 * m_pxPerMm))) : 1;
      switch (p.kind) {
        case OdGiPrimitive::kPolyline:
          toDevice(m, &list->points[p.firstPoint], p.numPoints, dp);
          target.polyline(s, dp.data(), dp.size(), p.closed && dp.size() > 2);
          break;
        case OdGiPrimitive::kPolygon:
          dp.clear();
          for (uint32_t i = 0; i < p.numPoints; ++i) dp.push_back((m * list->points[p.firstPoint + i]).convert2d());
          target.polygon(s, dp.data(), &list->loopSizes[p.firstLoop], p.numLoops);
          break;
        case OdGiPrimitive::kText: {
          const OdGiTextRun& tr = list->texts[p.text];
          OdGsDeviceText dt;
          dt.text = &tr.text;
          dt.typeface = &tr.typeface;
          dt.origin = (m * tr.origin).convert2d();
          OdGeVector3d xd = m * tr.xDir, yd = m * tr.yDir;
          dt.xDir = OdGeVector2d(xd.x, xd.y);
          dt.yDir = OdGeVector2d(yd.x, yd.y);
          dt.estimatedWidth = (m * (tr.xDir.normal() * tr.estimatedWidth)).length();
          dt.filled = !db || db->getTEXTFILL();
          if (dt.yDir.length() >= 0.5) target.text(s, dt);
          break;
        }
      }
    }
  }
}
