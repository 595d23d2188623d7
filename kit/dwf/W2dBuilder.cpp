#include "kit/dwf/W2dBuilder.h"
#include "kit/AuditInfo.h"
#include "kit/dwf/W2dColors.h"
#include "kit/dwf/W2dImageEncode.h"
#include <algorithm>
#include <cmath>

namespace {

constexpr double kAngleUnit = 2 * M_PI / 65536;  // the streams' angles are 360/65536 of a degree

OdGePoint3d pt(const W2dPoint& p) { return OdGePoint3d(double(p.x), double(p.y), 0); }
OdGePoint2d pt2(const W2dPoint& p) { return OdGePoint2d(double(p.x), double(p.y)); }

// Dash lengths in millimetres (negative: gap, zero: dot) of the numbered line patterns 2-31.
const std::vector<double>& patternDashes(int number) {
  static const std::vector<double> kPatterns[31] = {
      {},
      {12.7, -6.35},
      {0, -3.175},
      {12.7, -3.175, 0, -3.175},
      {6.35, -3.175},
      {12.7, -3.175},
      {25.4, -3.175},
      {12.7, -6.35},
      {25.4, -6.35},
      {50.8, -6.35},
      {25.4, -3.175, 12.7, -3.175},
      {12.7, -3.175, 6.35, -3.175, 6.35, -3.175},
      {25.4, -3.175, 6.35, -3.175},
      {25.4, -3.175, 0, -3.175, 0, -3.175},
      {25.4, -3.175, 0, -3.175},
      {12.7, -3.175, 0, -3.175, 6.35, -3.175, 0, -3.175},
      {0, -6.35},
      {12, -3},
      {12, -18},
      {24, -3, 0, -3},
      {24, -3, 0, -3, 0, -3},
      {24, -3, 0, -3, 0, -3, 0, -3},
      {0, -3},
      {24, -3, 6, -3},
      {24, -3, 6, -3, 6, -3},
      {12, -3, 0, -3},
      {12, -3, 12, -3, 0, -3},
      {12, -3, 0, -3, 0, -3},
      {12, -3, 12, -3, 0, -3, 0, -3},
      {12, -3, 0, -3, 0, -3, 0, -3},
      {12, -3, 12, -3, 0, -3, 0, -3, 0, -3}};
  static const std::vector<double> kNone;
  return number >= 1 && number <= 31 ? kPatterns[number - 1] : kNone;
}

// Indexed by pattern number - 1, in step with the dash table above; the two must be changed
// together.
const wchar_t* const kPatternNames[31] = {
    L"Solid", L"Dashed", L"Dotted", L"Dash_Dot", L"Short_Dash", L"Medium_Dash", L"Long_Dash", L"Short_Dash_X2",
    L"Medium_Dash_X2", L"Long_Dash_X2", L"Medium_Long_Dash", L"Medium_Dash_Short_Dash_Short_Dash",
    L"Long_Dash_Short_Dash", L"Long_Dash_Dot_Dot", L"Long_Dash_Dot", L"Medium_Dash_Dot_Short_Dash_Dot", L"Sparse_Dot",
    L"ISO_Dash", L"ISO_Dash_Space", L"ISO_Long_Dash_Dot", L"ISO_Long_Dash_Double_Dot", L"ISO_Long_Dash_Triple_Dot",
    L"ISO_Dot", L"ISO_Long_Dash_Short_Dash", L"ISO_Long_Dash_Double_Short_Dash", L"ISO_Dash_Dot",
    L"ISO_Double_Dash_Dot", L"ISO_Dash_Double_Dot", L"ISO_Double_Dash_Double_Dot", L"ISO_Dash_Triple_Dot",
    L"ISO_Double_Dash_Triple_Dot"};

// The line weights a drawing can hold, in hundredths of a millimetre and ascending; lineWeight()
// rounds to one of them.
const int16_t kLineWeights[] = {0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

// Finds a record by name or creates it. A record already in the target database is returned as it
// is, so callers fill in only fields that are still empty. The new record gets its id from the
// database before its owner and table entry are set, since both need it. The result is null when
// an existing id does not open as R.
template <class R>
OdSmartPtr<R> addRecord(OdDbDatabase& db, OdDbObjectId tableId, const OdString& name, OdDbObjectId& id) {
  auto table = tableId.openAs<OdDbSymbolTable>();
  if (!table) throw OdError(eInvalidInput, "the target database has no such table");
  id = table->getAt(name);
  if (!id.isNull()) return id.openAs<R>();
  auto r = odMake<R>();
  r->name = name;
  id = db.addObject(r);
  r->setOwnerId(tableId);
  table->add(id, name);
  return r;
}

}  // namespace

W2dBuilder::W2dBuilder(const W2dTarget& target, const W2dImportOptions& options)
    : m_target(target), m_options(options), m_db(target.database) {
  if (!m_db) throw OdError(eInvalidInput, "no target database");
  m_block = target.blockId.openAs<OdDbBlockTableRecord>();
  if (!m_block) throw OdError(eInvalidInput, "the target is not a block");
  // Lengths in the drawing plane scale by the square root of the plane's area scale.
  const auto& e = target.toTarget.entry;
  // With a uniform scale of 0.5 the determinant is 0.25 and the factor is 0.5. The absolute value
  // admits mirrored transforms, and the test below, written as a negation, also turns a NaN into
  // 1.
  m_scale = std::sqrt(std::fabs(e[0][0] * e[1][1] - e[0][1] * e[1][0]));
  if (!(m_scale > 0) || !std::isfinite(m_scale)) m_scale = 1;
  m_colorMap = odW2dDefaultColorMap();
  m_layer = m_db->getLayerZeroId();
  // Zero means no height given yet; text() then takes the height from the string's bounds.
  m_font.height = 0;
}

// --- rendition state

void W2dBuilder::setColorIndex(int64_t index) {
  if (index < 0 || index >= int64_t(m_colorMap.size())) index = m_colorMap.empty() ? 0 : int64_t(m_colorMap.size()) - 1;
  m_colorIndex = int(index);
  m_rgba = m_colorMap.empty() ? 0xFFFFFFFFu : m_colorMap[size_t(index)];
}

// Returns an indexed colour only if the option asks for it, the map is an index map and the index
// is 1-255. Direct colours set the index to -1 and so always come out as RGB. The alpha is handed
// out separately because it becomes the entity's transparency.
OdCmColor W2dBuilder::currentColor(uint32_t* alpha) const {
  if (alpha) *alpha = m_rgba >> 24;
  if (m_options.preserveColorIndices && m_mapIsIndexMap && m_colorIndex >= 1 && m_colorIndex <= 255)
    return OdCmColor::fromIndex(m_colorIndex);
  OdCmColor c;
  c.setRGB(m_rgba & 0xFFFFFF);
  return c;
}

// The stream may name a layer once and later refer to it by number alone, so a given name is
// remembered under its number. A number never named becomes the layer name itself: 7 gives layer
// "7".
OdDbObjectId W2dBuilder::layerFor(int64_t number, const std::wstring& givenName) {
  std::wstring name = givenName;
  if (!name.empty()) m_layerNames[number] = name;
  else {
    auto it = m_layerNames.find(number);
    name = it != m_layerNames.end() ? it->second : std::to_wstring(number);
  }
  if (name.empty()) return m_db->getLayerZeroId();
  auto it = m_layers.find(name);
  if (it != m_layers.end()) return it->second;
  OdDbObjectId id;
  auto layer = addRecord<OdDbLayerTableRecord>(*m_db, m_db->getLayerTableId(), name, id);
  if (layer && layer->linetype.isNull()) layer->linetype = m_db->getLinetypeContinuousId();
  m_layers[name] = id;
  return id;
}

// Returns null for the solid pattern and for no pattern, and add() then leaves the entity's
// linetype alone. For patterns 1-31 the standard name replaces the given one.
OdDbObjectId W2dBuilder::linetypeFor(int pattern, const std::wstring& givenName) {
  if (pattern == 1 || (pattern == 0 && givenName.empty())) return OdDbObjectId();
  std::wstring name = pattern >= 1 && pattern <= 31 ? kPatternNames[pattern - 1] : givenName;
  if (name.empty()) name = L"W2D_PATTERN_" + std::to_wstring(pattern);
  auto it = m_linetypes.find(name);
  if (it != m_linetypes.end()) return it->second;
  OdDbObjectId id;
  auto lt = addRecord<OdDbLinetypeTableRecord>(*m_db, m_db->getLinetypeTableId(), name, id);
  // A linetype that already has dashes in the target drawing is kept. Otherwise millimetres become
  // drawing units: at 25.4 mm per unit the pattern {12.7, -6.35} becomes {0.5, -0.25} with a
  // pattern length of 0.75.
  if (lt && lt->dashes.empty()) {
    const double toUnits = m_target.millimetresPerUnit > 0 ? 1 / m_target.millimetresPerUnit : 1;
    for (double d : patternDashes(pattern)) {
      OdDbLinetypeTableRecord::Dash dash;
      dash.length = d * toUnits;
      lt->dashes.push_back(dash);
      lt->patternLength += std::fabs(dash.length);
    }
    lt->description = name;
  }
  m_linetypes[name] = id;
  return id;
}

OdDbObjectId W2dBuilder::dashLinetype(int64_t patternId, const std::vector<int64_t>& dashes) {
  std::wstring name = L"W2D_DASH_" + std::to_wstring(patternId);
  auto it = m_linetypes.find(name);
  if (it != m_linetypes.end()) return it->second;
  OdDbObjectId id;
  auto lt = addRecord<OdDbLinetypeTableRecord>(*m_db, m_db->getLinetypeTableId(), name, id);
  if (lt && lt->dashes.empty()) {
    // On and off runs are given in device pixels; a pixel is taken as a quarter millimetre.
    const double pixel = 0.25 / (m_target.millimetresPerUnit > 0 ? m_target.millimetresPerUnit : 1);
    // Even entries are drawn and odd ones are gaps, stored negative; the pattern length adds both
    // as positive. At 1 mm per unit the runs {8, 4} become {2, -1}, length 3. Run lengths are
    // clamped and at most 64 are used, which bounds the record whatever the stream says.
    for (size_t i = 0; i < dashes.size() && i < 64; ++i) {
      OdDbLinetypeTableRecord::Dash dash;
      double len = double(std::clamp<int64_t>(dashes[i], 0, 10000)) * pixel;
      dash.length = i % 2 ? -len : len;
      lt->dashes.push_back(dash);
      lt->patternLength += len;
    }
  }
  m_linetypes[name] = id;
  return id;
}

// Bold and italic are part of the style name, so each variant of a font gets its own record, such
// as "Arial Bold Italic". A style of that name that already has a font file is left unchanged.
OdDbObjectId W2dBuilder::textStyleFor(const W2dFont& font) {
  if (font.name.empty()) return m_db->getTextStyleStandardId();
  std::wstring name = font.name;
  if (font.bold) name += L" Bold";
  if (font.italic) name += L" Italic";
  auto it = m_styles.find(name);
  if (it != m_styles.end()) return it->second;
  OdDbObjectId id;
  auto st = addRecord<OdDbTextStyleTableRecord>(*m_db, m_db->getTextStyleTableId(), name, id);
  if (st && st->fileName.isEmpty()) {
    st->fileName = font.name;
    st->typeface = font.name;
  }
  m_styles[name] = id;
  return id;
}

// Converts the stream's width through the plane scale to hundredths of a millimetre and picks the
// nearest permitted weight. 27 becomes 25, being 2 away rather than 3 from 30. On a tie the strict
// comparison keeps the thinner one, so 45 becomes 40.
OdDb::LineWeight W2dBuilder::lineWeight() const {
  double mm = double(m_lineWeight) * m_scale * m_target.millimetresPerUnit;
  // The cap is applied before rounding, so a huge width cannot overflow the int; anything above
  // the largest weight ends up there anyway.
  int hundredths = int(std::lround(std::min(mm * 100, 1000.0)));
  if (m_lineWeight <= 0 || hundredths <= 0) return OdDb::kLnWt000;
  int16_t best = kLineWeights[0];
  for (int16_t w : kLineWeights)
    if (std::abs(w - hundredths) < std::abs(best - hundredths)) best = w;
  return OdDb::LineWeight(best);
}

// False while the stream has switched visibility off or is inside a thumbnail or preview block.
bool W2dBuilder::drawing() const { return m_visible && !m_previewBlock; }

// The first switch handles state and returns, so attributes are followed even while nothing is
// drawn; otherwise objects after a hidden stretch would carry stale colours or layers. Only what
// falls through reaches the drawing() test and the second switch.
void W2dBuilder::apply(const W2dOp& op) {
  switch (op.kind) {
    case W2dOp::kColorIndex: setColorIndex(op.value); return;
    // The index of -1 stops currentColor() from reporting the previously selected index.
    case W2dOp::kColorRGBA: m_rgba = op.rgba; m_colorIndex = -1; return;
    case W2dOp::kColorMap:
      m_colorMap = op.colors;
      m_mapIsIndexMap = odW2dIsIndexColorMap(m_colorMap);
      return;
    case W2dOp::kFill: m_fill = op.flag; return;
    case W2dOp::kVisibility: m_visible = op.flag; return;
    case W2dOp::kLineWeight: m_lineWeight = op.value; return;
    case W2dOp::kLinePattern: m_linetype = linetypeFor(int(op.value), op.name); return;
    case W2dOp::kDashPattern:
      // A negative id or an empty dash list goes back to no linetype of its own.
      m_linetype = op.value < 0 || op.dashes.empty() ? OdDbObjectId() : dashLinetype(op.value, op.dashes);
      return;
    case W2dOp::kLayer: m_layer = layerFor(op.value, op.name); return;
    case W2dOp::kFont: {
      const W2dFont& f = op.font;
      // Sub-options not given keep their earlier values.
      if (f.fields & W2dFont::kName) m_font.name = f.name;
      if (f.fields & W2dFont::kCharset) m_font.charset = f.charset;
      if (f.fields & W2dFont::kPitch) m_font.pitch = f.pitch;
      if (f.fields & W2dFont::kFamily) m_font.family = f.family;
      if (f.fields & W2dFont::kStyle) { m_font.bold = f.bold; m_font.italic = f.italic; }
      if (f.fields & W2dFont::kHeight) m_font.height = f.height;
      if (f.fields & W2dFont::kRotation) m_font.rotation = f.rotation;
      if (f.fields & W2dFont::kWidthScale) m_font.widthScale = f.widthScale;
      if (f.fields & W2dFont::kSpacing) m_font.spacing = f.spacing;
      if (f.fields & W2dFont::kOblique) m_font.oblique = f.oblique;
      if (f.fields & W2dFont::kFlags) m_font.flags = f.flags;
      return;
    }
    case W2dOp::kUrl: {
      // Each link operation replaces the current set, so one without addresses ends linking. Later
      // entities all receive the links held here.
      m_link.clear();
      // With the flag set, the operation refers to a link defined earlier by index; an unknown
      // index leaves no link.
      if (op.flag) {
        auto it = m_linksByIndex.find(op.value);
        if (it != m_linksByIndex.end()) m_link.push_back(it->second);
        return;
      }
      for (const auto& u : op.urls) {
        if (u.address.empty()) continue;
        Link l{u.address, u.name};
        if (u.index >= 0) m_linksByIndex[u.index] = l;
        m_link.push_back(l);
      }
      return;
    }
    case W2dOp::kViewport: m_clip = op.points; return;
    case W2dOp::kUnits: m_units = op.matrix; return;
    case W2dOp::kBlockRef: {
      const std::wstring& n = op.name;
      // Holds until the next block reference, whose name decides again. The match is
      // case-sensitive.
      m_previewBlock = n.find(L"Thumbnail") != std::wstring::npos || n.find(L"Preview") != std::wstring::npos;
      return;
    }
    case W2dOp::kFillPattern: case W2dOp::kLineStyle: case W2dOp::kEnd: return;
    default: break;
  }
  if (!drawing()) return;
  switch (op.kind) {
    case W2dOp::kLines: lines(op); break;
    case W2dOp::kPolyline:
      // A filled outline needs three points; shorter ones are drawn as a line or point even with
      // fill on.
      if (m_fill && op.points.size() >= 3) solidLoops({op.points});
      else polyline(op.points, false);
      break;
    case W2dOp::kPolytriangle: case W2dOp::kGouraudPolytriangle: triangles(op); break;
    case W2dOp::kGouraudPolyline:
      // Each segment is a flat line in the colour of its first point, so three points coloured
      // red, green and blue give a red and a green line.
      for (size_t i = 0; i + 1 < op.points.size(); ++i) {
        auto l = odMake<OdDbLine>();
        l->start = pt(op.points[i]);
        l->end = pt(op.points[i + 1]);
        addColored(l, op.colors[i]);
      }
      break;
    case W2dOp::kPolymarker:
      for (const auto& p : op.points) {
        auto e = odMake<OdDbPoint>();
        e->position = pt(p);
        add(e);
      }
      break;
    case W2dOp::kContour: {
      std::vector<std::vector<W2dPoint>> loops;
      size_t at = 0;
      // The counts cut one shared point list into loops: {4, 3} gives points 0-3 and 4-6. A count
      // that runs past the end stops the split, and the loops found before it are still drawn.
      for (uint32_t n : op.counts) {
        if (at + n > op.points.size()) break;
        loops.emplace_back(op.points.begin() + long(at), op.points.begin() + long(at + n));
        at += n;
      }
      solidLoops(loops);
      break;
    }
    case W2dOp::kCircle: circle(op); break;
    case W2dOp::kEllipse: ellipse(op); break;
    case W2dOp::kBezier: bezier(op); break;
    case W2dOp::kText: text(op); break;
    case W2dOp::kImage: image(op); break;
    default: break;
  }
}

// --- geometry

void W2dBuilder::add(const OdDbEntityPtr& ent, bool lineProperties) {
  if (m_added >= m_options.maxEntities)
    odThrowOutOfMemory("the DWF stream draws more than " + std::to_string(m_options.maxEntities) + " entities");
  uint32_t alpha = 255;
  ent->setColor(currentColor(&alpha));
  if (alpha < 255) ent->setTransparency(0x02000000u | alpha);
  ent->setLayer(m_layer);
  if (lineProperties) {
    ent->setLineWeight(lineWeight());
    if (!m_linetype.isNull()) ent->setLinetype(m_linetype);
  }
  if (!m_target.toTarget.isIdentity()) ent->transformBy(m_target.toTarget);
  m_block->appendOdDbEntity(ent);
  if (!m_link.empty()) {
    OdDbHyperlinkCollection links;
    for (const auto& l : m_link) {
      OdDbHyperlink h;
      h.setName(l.address);
      if (l.name != l.address) h.setDescription(l.name);
      links.addTail(h);
    }
    OdDbEntityHyperlinkPE::instance().setHyperlinkCollection(ent.get(), links);
  }
  ++m_added;
}

// Swaps the given colour into the current state for one add() and then restores it. The index must
// go to -1 as well, or currentColor() could return the indexed colour instead of argb.
void W2dBuilder::addColored(const OdDbEntityPtr& ent, uint32_t argb, bool lineProperties) {
  uint32_t saved = m_rgba;
  int savedIndex = m_colorIndex;
  m_rgba = argb;
  m_colorIndex = -1;
  add(ent, lineProperties);
  m_rgba = saved;
  m_colorIndex = savedIndex;
}

void W2dBuilder::lines(const W2dOp& op) {
  // Points are taken in pairs as separate segments; an odd last point is ignored.
  for (size_t i = 0; i + 1 < op.points.size(); i += 2) {
    auto l = odMake<OdDbLine>();
    l->start = pt(op.points[i]);
    l->end = pt(op.points[i + 1]);
    add(l);
  }
}

void W2dBuilder::polyline(const std::vector<W2dPoint>& pts, bool close) {
  if (pts.empty()) return;
  // A lone point still leaves a mark, as a point entity.
  if (pts.size() == 1) {
    auto e = odMake<OdDbPoint>();
    e->position = pt(pts[0]);
    add(e);
    return;
  }
  auto pl = odMake<OdDbPolyline>();
  size_t n = pts.size();
  // The repeated end point is dropped because the closed flag draws the last side: A, B, C, A
  // becomes three vertices. Two equal points stay an open polyline.
  if (n > 2 && pts.front() == pts.back()) {  // a chain back to its start is a closed outline
    close = true;
    --n;
  }
  pl->vertices.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    OdDbPolyline::Vertex v;
    v.point = pt2(pts[i]);
    pl->vertices.push_back(v);
  }
  pl->closed = close;
  add(pl);
}

// Makes one solid hatch from all loops, so that inner loops belong to the same fill as the outer
// one.
void W2dBuilder::solidLoops(const std::vector<std::vector<W2dPoint>>& loops) {
  auto h = odMake<OdDbHatch>();
  h->solidFill = true;
  h->patternName = L"SOLID";
  h->patternType = 1;
  for (const auto& pts : loops) {
    if (pts.size() < 3) continue;
    OdDbHatch::Loop loop;
    // The external flag goes to the first loop kept, which need not be the first given, since
    // loops under three points are skipped.
    loop.flags = OdDbHatch::kPolyline | (h->loops.empty() ? OdDbHatch::kExternal : 0);
    size_t n = pts.size();
    if (pts.front() == pts.back()) --n;
    for (size_t i = 0; i < n; ++i) loop.points.push_back(pt2(pts[i]));
    loop.closed = true;
    h->loops.push_back(std::move(loop));
  }
  // With no loop fit for filling, the points are drawn as outlines, so thin or degenerate shapes
  // do not vanish.
  if (h->loops.empty()) {
    for (const auto& pts : loops) polyline(pts, false);
    return;
  }
  add(h, false);
}

// Each point from the third on forms a triangle with the two before it. Shading is approximated by
// one flat colour per triangle, and only if there is a colour for every point; otherwise the
// current colour is used.
void W2dBuilder::triangles(const W2dOp& op) {
  const auto& p = op.points;
  bool shaded = op.kind == W2dOp::kGouraudPolytriangle && op.colors.size() == p.size();
  // The sign of the cross product tells on which side of the line a-b the point c lies; zero means
  // on it.
  auto side = [&](size_t a, size_t b, size_t c) {
    double cr = double(p[b].x - p[a].x) * double(p[c].y - p[a].y) - double(p[b].y - p[a].y) * double(p[c].x - p[a].x);
    return cr > 0 ? 1 : cr < 0 ? -1 : 0;
  };
  // Averages each byte, alpha included, on its own, so no channel carries into the next.
  auto average = [&](size_t a, size_t b, size_t c) {
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8)
      out |= ((((op.colors[a] >> s) & 255) + ((op.colors[b] >> s) & 255) + ((op.colors[c] >> s) & 255)) / 3) << s;
    return out;
  };
  for (size_t i = 0; i + 2 < p.size();) {
    auto s = odMake<OdDbSolid>();
    // Two triangles of the strip that lie on both sides of their shared edge make one quadrilateral solid
    // (a solid's corners go 0-1-3-2 around it, which is the strip's order).
    bool pair = !shaded && i + 3 < p.size() && side(i + 1, i + 2, i) * side(i + 1, i + 2, i + 3) < 0;
    s->corners[0] = pt(p[i]);
    s->corners[1] = pt(p[i + 1]);
    s->corners[2] = pt(p[i + 2]);
    // A triangle is a solid whose last two corners coincide.
    s->corners[3] = pair ? pt(p[i + 3]) : pt(p[i + 2]);
    if (shaded) addColored(s, average(i, i + 1, i + 2), false);
    else add(s, false);
    // A pair uses up two triangles of the strip, and each triangle advances it by one point.
    i += pair ? 2 : 1;
  }
}

void W2dBuilder::circle(const W2dOp& op) {
  const OdGePoint3d c = pt(op.points[0]);
  const double r = double(op.radius);
  if (r <= 0) return;
  double a0 = op.start * kAngleUnit, a1 = op.end * kAngleUnit;
  if (m_fill) {
    auto h = odMake<OdDbHatch>();
    h->solidFill = true;
    h->patternName = L"SOLID";
    OdDbHatch::Loop loop;
    loop.flags = OdDbHatch::kExternal;
    OdDbHatch::Edge arc;
    arc.type = OdDbHatch::kCircArc;
    arc.center = OdGePoint2d(c.x, c.y);
    arc.radius = r;
    arc.startAngle = op.fullShape ? 0 : a0;
    // A hatch arc must run forward, so an end at or before the start gets a full turn: 270 to 90
    // degrees becomes 270 to 450.
    arc.endAngle = op.fullShape ? 2 * M_PI : (a1 > a0 ? a1 : a1 + 2 * M_PI);
    if (op.fullShape) loop.edges.push_back(arc);
    else {  // a wedge: centre, along the arc, back to the centre
      OdGePoint2d sp(c.x + r * std::cos(a0), c.y + r * std::sin(a0)), ep(c.x + r * std::cos(a1), c.y + r * std::sin(a1));
      OdDbHatch::Edge in, out;
      in.start = arc.center; in.end = sp;
      out.start = ep; out.end = arc.center;
      loop.edges = {in, arc, out};
    }
    h->loops.push_back(loop);
    add(h, false);
    return;
  }
  if (op.fullShape) {
    auto e = odMake<OdDbCircle>();
    e->center = c;
    e->radius = r;
    add(e);
  } else {
    auto e = odMake<OdDbArc>();
    e->center = c;
    e->radius = r;
    e->startAngle = a0;
    e->endAngle = a1;
    add(e);
  }
}

void W2dBuilder::ellipse(const W2dOp& op) {
  double rh = double(op.radius), rv = double(op.radius2);
  // One radius may be zero, which gives a flat ellipse; only with neither positive is nothing
  // drawn.
  if (rh <= 0 && rv <= 0) return;
  const OdGePoint3d c = pt(op.points[0]);
  double tilt = op.tilt * kAngleUnit;
  double s = op.fullShape ? 0 : op.start * kAngleUnit, e = op.fullShape ? 2 * M_PI : op.end * kAngleUnit;
  if (!op.fullShape && e <= s) e += 2 * M_PI;
  // The major axis runs along the larger radius; parameters are measured from it.
  OdGeVector3d major(rh * std::cos(tilt), rh * std::sin(tilt), 0);
  double ratio = rh > 0 ? rv / rh : 1;
  // The major axis must be the longer one, so a tall ellipse turns it by 90 degrees and moves the
  // parameters back by as much. With radii 10 and 20 and no tilt, the axis is (0, 20), the ratio
  // 0.5, and a start of 0 becomes -90 degrees, which is still the point (10, 0) from the centre.
  if (rv > rh) {
    major = OdGeVector3d(-rv * std::sin(tilt), rv * std::cos(tilt), 0);
    ratio = rh / rv;
    s -= M_PI / 2;
    e -= M_PI / 2;
  }
  if (m_fill) {
    auto h = odMake<OdDbHatch>();
    h->solidFill = true;
    h->patternName = L"SOLID";
    OdDbHatch::Loop loop;
    loop.flags = OdDbHatch::kExternal;
    OdDbHatch::Edge arc;
    arc.type = OdDbHatch::kEllArc;
    arc.center = OdGePoint2d(c.x, c.y);
    arc.majorAxis = OdGePoint2d(major.x, major.y);
    arc.ratio = ratio;
    arc.startAngle = s;
    arc.endAngle = e;
    if (op.fullShape) loop.edges.push_back(arc);
    else {
      // The minor axis is the major one turned 90 degrees counter-clockwise and shortened by the
      // ratio. The wedge's end points are computed from the same parameters as the arc, so its
      // sides meet it.
      OdGeVector3d minor = OdGeVector3d::kZAxis.crossProduct(major) * ratio;
      OdGePoint3d sp = c + major * std::cos(s) + minor * std::sin(s), ep = c + major * std::cos(e) + minor * std::sin(e);
      OdDbHatch::Edge in, out;
      in.start = arc.center; in.end = OdGePoint2d(sp.x, sp.y);
      out.start = OdGePoint2d(ep.x, ep.y); out.end = arc.center;
      loop.edges = {in, arc, out};
    }
    h->loops.push_back(loop);
    add(h, false);
    return;
  }
  // The tilt must be zero because circle() ignores it, and arc angles are measured from the tilted
  // axis.
  if (std::fabs(rh - rv) <= 0.5 && tilt == 0) {  // a circular outline
    W2dOp c2 = op;
    c2.kind = W2dOp::kCircle;
    c2.radius = op.radius;
    circle(c2);
    return;
  }
  auto el = odMake<OdDbEllipse>();
  el->center = c;
  el->majorAxis = major;
  // A flat ellipse would have ratio 0, so a tiny minimum is kept.
  el->radiusRatio = std::clamp(ratio, 1e-6, 1.0);
  el->startParam = s;
  el->endParam = e;
  add(el);
}

void W2dBuilder::bezier(const W2dOp& op) {
  const auto& p = op.points;
  if (p.size() < 4) return;
  // Neighbouring curves share an end point, so 7 points make 2 curves; points left over at the end
  // are ignored.
  size_t curves = (p.size() - 1) / 3;
  if (m_fill) {
    // The filled region is bounded by the curve and the edge back to its start.
    std::vector<W2dPoint> outline{p[0]};
    const int steps = 16;
    for (size_t k = 0; k < curves; ++k) {
      const W2dPoint &a = p[3 * k], &b = p[3 * k + 1], &c = p[3 * k + 2], &d = p[3 * k + 3];
      for (int i = 1; i <= steps; ++i) {
        double t = double(i) / steps, u = 1 - t;
        double x = u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x;
        double y = u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y;
        outline.push_back({int64_t(std::llround(x)), int64_t(std::llround(y))});
      }
    }
    solidLoops({outline});
    return;
  }
  // A chain of cubic Bezier segments is a cubic spline with every inner knot three times over.
  auto sp = odMake<OdDbSpline>();
  sp->degree = 3;
  sp->flags = OdDbSpline::kPlanar;
  for (size_t i = 0; i < 1 + 3 * curves; ++i) sp->controlPoints.push_back(pt(p[i]));
  // The end knots appear four times so that the spline starts and ends on its outer control
  // points. Two curves have 7 control points and the knots 0,0,0,0,1,1,1,2,2,2,2, which is 7 + 3 +
  // 1 = 11 as a cubic needs.
  for (int i = 0; i < 4; ++i) sp->knots.push_back(0);
  for (size_t k = 1; k < curves; ++k)
    for (int i = 0; i < 3; ++i) sp->knots.push_back(double(k));
  for (int i = 0; i < 4; ++i) sp->knots.push_back(double(curves));
  add(sp);
}

void W2dBuilder::text(const W2dOp& op) {
  if (op.text.empty()) return;
  auto t = odMake<OdDbText>();
  // Underscored and overscored fonts: the text's own toggles for the whole string.
  std::wstring str = op.text;
  if (m_font.flags & W2dFont::kOverscore) str = L"%%o" + str;
  if (m_font.flags & W2dFont::kUnderscore) str = L"%%u" + str;
  t->text = OdString(str);
  t->position = pt(op.points[0]);
  t->alignmentPoint = t->position;
  double height = double(m_font.height);
  double rotation = m_font.rotation * kAngleUnit;
  if (op.hasBounds) {
    // The bounds run lower-left, lower-right, upper-right, upper-left around the string.
    OdGeVector3d up = pt(op.bounds[3]) - pt(op.bounds[0]);
    OdGeVector3d along = pt(op.bounds[1]) - pt(op.bounds[0]);
    // A font without a height takes the length of the left edge of the bounds. If that gives
    // nothing either, the text is not drawn.
    if (height <= 0) height = up.length();
    if (!(m_font.fields & W2dFont::kRotation) && m_font.rotation == 0 && along.length() > 0)
      rotation = std::atan2(along.y, along.x);
  }
  if (height <= 0) return;
  t->height = height;
  t->rotation = rotation;
  // The scale is in 1024ths: 512 halves the character width, and zero or less means normal width.
  t->widthFactor = m_font.widthScale > 0 ? m_font.widthScale / 1024.0 : 1;
  t->oblique = m_font.oblique * kAngleUnit;
  // Stream angles are unsigned, so a backward slant arrives as a large angle: 64000 units are
  // 351.5625 degrees and become -8.4375.
  if (t->oblique > M_PI) t->oblique -= 2 * M_PI;
  if (m_font.flags & W2dFont::kMirrorX) t->generationFlags |= 2;
  if (m_font.flags & W2dFont::kMirrorY) t->generationFlags |= 4;
  t->textStyle = textStyleFor(m_font);
  add(t, false);
}

// Stores the pixels as an embedded image definition in the drawing's image dictionary and places
// an image entity that refers to it. Data already in a known file format is kept as it is; the
// remaining formats are expanded to a BMP with the colour map current at this point.
void W2dBuilder::image(const W2dOp& op) {
  if (op.points.size() < 2 || op.columns == 0 || op.rows == 0 || op.data.empty()) return;
  std::vector<uint8_t> bytes;
  const wchar_t* format = L"";
  switch (op.imageFormat) {
    case W2dOp::kPNG: bytes = op.data; format = L"png"; break;
    case W2dOp::kJPEG: bytes = op.data; format = L"jpeg"; break;
    case W2dOp::kGroup4: case W2dOp::kGroup4XMapped: {
      // Group 4 data may come wrapped in a TIFF file, recognised by its little- or big-endian
      // signature; otherwise it is labelled as a bare stream.
      bool tiff = op.data.size() >= 4 && ((op.data[0] == 'I' && op.data[1] == 'I' && op.data[2] == 42 && op.data[3] == 0) ||
                                          (op.data[0] == 'M' && op.data[1] == 'M' && op.data[2] == 0 && op.data[3] == 42));
      bytes = op.data;
      format = tiff ? L"tiff" : L"g4";
      break;
    }
    case W2dOp::kGroup3X: bytes = op.data; format = L"g3x"; break;
    default:
      bytes = odW2dPixelsToBmp(op, m_colorMap);
      format = L"bmp";
      break;
  }
  if (bytes.empty()) {
    if (m_target.audit) m_target.audit->printInfo(L"W2D image skipped: its pixel data is shorter than its size");
    return;
  }
  // The dictionary is looked up once, created if the drawing has none, and its id kept for the
  // images that follow.
  if (m_imageDictionary.isNull()) {
    auto nod = m_db->getNamedObjectsDictionaryId().openAs<OdDbDictionary>();
    if (!nod) return;
    m_imageDictionary = nod->getAt(L"ACAD_IMAGE_DICT");
    if (m_imageDictionary.isNull()) {
      auto d = odMake<OdDbDictionary>();
      m_imageDictionary = m_db->addObject(d);
      d->setOwnerId(nod->objectId());
      nod->setAt(L"ACAD_IMAGE_DICT", m_imageDictionary);
    }
  }
  auto dict = m_imageDictionary.openAs<OdDbDictionary>();
  if (!dict) return;
  auto def = odMake<OdDbRasterImageDef>();
  OdString defName;
  // Names already in the dictionary, for example from an earlier import into the same drawing, are
  // passed over so that their definitions are not replaced.
  do {
    defName.format(L"W2D_IMAGE_%u", unsigned(++m_images));
  } while (dict->has(defName));
  def->fileName = defName;
  def->sizeInPixels = OdGePoint2d(op.columns, op.rows);
  def->embeddedData = std::move(bytes);
  def->embeddedFormat = format;
  OdDbObjectId defId = m_db->addObject(def);
  def->setOwnerId(m_imageDictionary);
  dict->setAt(defName, defId);

  auto img = odMake<OdDbRasterImage>();
  const OdGePoint3d lo = pt(op.points[0]), hi = pt(op.points[1]);
  // The two points may be any opposite corners, so the lower-left one is worked out here.
  img->origin = OdGePoint3d(std::min(lo.x, hi.x), std::min(lo.y, hi.y), 0);
  // The vectors span one pixel, not the whole image: 200 units across 100 columns give 2.
  img->uVector = OdGeVector3d(std::fabs(hi.x - lo.x) / op.columns, 0, 0);
  img->vVector = OdGeVector3d(0, std::fabs(hi.y - lo.y) / op.rows, 0);
  img->size = OdGePoint2d(op.columns, op.rows);
  img->imageDef = defId;
  img->displayFlags = OdDbRasterImage::kShow | OdDbRasterImage::kShowUnAligned;
  if (op.imageFormat == W2dOp::kRGBA || op.imageFormat == W2dOp::kGroup4XMapped || op.imageFormat == W2dOp::kPNG)
    img->displayFlags |= OdDbRasterImage::kTransparent;
  add(img, false);
}
