/*
 * Estimates the extents of single-line and multi-line text, transforms both, recovers MTEXT
 * columns from extended data and strips inline codes. Both extents methods reduce the text to a
 * lower-left origin, two world axes and a size, which textBox turns into a box. Single-line text
 * keeps its points in object coordinates, so they pass through the normal's plane on the way to
 * world space and back; MTEXT keeps its location in world space. odReadMTextColumns drives
 * readColumnXData and needs the linked texts to be resolvable by then.
 */
#include "kit/db/DbTexts.h"
#include "kit/db/DbDatabase.h"
#include "kit/db/GeOcs.h"
#include <algorithm>
#include <cmath>

using namespace odgeom;

namespace {

// Rough box of a single line of text: glyphs taken as 0.6 of the height wide (fonts are the renderer's).
OdGeExtents3d textBox(const OdGePoint3d& origin, const OdGeVector3d& dirX, const OdGeVector3d& dirY, double w, double h) {
  OdGeExtents3d e;
  // All four corners are added because rotated text can reach its extremes at any of them.
  e.addPoint(origin).addPoint(origin + dirX * w).addPoint(origin + dirY * h).addPoint(origin + dirX * w + dirY * h);
  return e;
}

}  // namespace

OdResult OdDbText::getGeomExtents(OdGeExtents3d& ext) const {
  // Height 2, width factor 1 and five characters give 2 * 1 * 0.6 * 5 = 6.
  double w = height * widthFactor * 0.6 * text.getLength();
  OdGePoint3d anchor = isDefaultAlignment() ? position : alignmentPoint;
  double fx = 0, fy = 0;
  // fx and fy are the fractions of width and height to step from the anchor to the lower-left
  // corner: centred text 6 wide starts 3 before its anchor.
  switch (horzMode) {
    case OdDb::kTextCenter: case OdDb::kTextMid: fx = -0.5; break;
    case OdDb::kTextRight: fx = -1; break;
    // Aligned and fitted text spans its two points, so their distance replaces the estimated
    // width.
    case OdDb::kTextAlign: case OdDb::kTextFit: anchor = position; w = alignmentPoint.distanceTo(position); break;
    default: break;
  }
  if (horzMode == OdDb::kTextMid || vertMode == OdDb::kTextVertMid) fy = -0.5;
  else if (vertMode == OdDb::kTextTop) fy = -1;
  OdGeMatrix3d toW = OdGeMatrix3d::planeToWorld(normal);
  OdGeVector3d dx = toW * OdGeVector3d(std::cos(rotation), std::sin(rotation), 0);
  OdGeVector3d dy = toW * OdGeVector3d(-std::sin(rotation), std::cos(rotation), 0);
  OdGePoint3d o = toW * anchor + dx * (fx * w) + dy * (fy * height);
  ext = textBox(o, dx, dy, w, height);
  return eOk;
}

OdResult OdDbText::transformBy(const OdGeMatrix3d& m) {
  OdGeMatrix3d toW = OdGeMatrix3d::planeToWorld(normal);
  OdGeVector3d dx = toW * OdGeVector3d(std::cos(rotation), std::sin(rotation), 0);
  OdGeVector3d dy = toW * OdGeVector3d(-std::sin(rotation), std::cos(rotation), 0);
  // Both points go to world space through the old normal, before it is replaced below.
  OdGePoint3d p = m * (toW * position), a = m * (toW * alignmentPoint);
  OdGeVector3d ndx = m * dx, ndy = m * dy;
  OdGeVector3d n2 = transformNormal(m, normal);
  double sy = ndy.length();
  if (sy > 0) height *= sy;
  double sx = ndx.length();
  // Height takes the scale along the text's up axis, so the width factor takes only the ratio:
  // with sx 3 and sy 2, height doubles, the factor grows by 1.5 and the drawn width triples.
  if (sy > 0 && sx > 0) widthFactor *= sx / sy;
  normal = n2;
  position = worldToOcs(n2, p);
  alignmentPoint = worldToOcs(n2, a);
  rotation = ocsAngle(n2, ndx);
  return eOk;
}

void OdDbText::copyTextProperties(const OdDbText& o) {
  text = o.text; position = o.position; alignmentPoint = o.alignmentPoint; height = o.height; rotation = o.rotation;
  widthFactor = o.widthFactor; oblique = o.oblique; setThickness(o.thickness()); generationFlags = o.generationFlags;
  horzMode = o.horzMode; vertMode = o.vertMode; textStyle = o.textStyle; normal = o.normal;
}

OdString OdDbMText::text() const { return odMTextPlainText(contents); }

bool OdDbMText::Columns::isDefault() const {
  // A zero is the default only with its sign: -0 is kept as read.
  return type == 0 && count == 0 && width == 0 && !std::signbit(width) && gutter == 0 && !std::signbit(gutter) &&
         heights.empty() && !flowReversed && !autoHeight;
}

// Once a block exists even default columns must be written, or the earlier ones would stay in
// force.
void OdDbMText::setColumns(Columns c) {
  if (m_rare.ifAny() || !c.isDefault()) m_rare.forWrite().columns = std::move(c);
}

void OdDbMText::setBackgroundScale(double scale) {
  if (m_rare.ifAny() || scale != kDefaultBackgroundScale) m_rare.forWrite().backgroundScale = scale;
}

bool OdDbMText::readColumnXData(std::vector<OdDbObjectId>* linked) {
  const OdResBufArray items = xData(L"ACAD");
  auto isNumber = [](const OdResBuf& r) { return r.kind == OdResBuf::kInt || (r.kind == OdResBuf::kReal && std::isfinite(r.real)); };
  auto number = [](const OdResBuf& r) { return r.kind == OdResBuf::kInt ? double(r.integer) : r.real; };
  bool found = false;
  // Strings of code 1000 open the sections; items outside a known section are passed over.
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].code != 1000) continue;
    if (items[i].str == OdString(L"ACAD_MTEXT_COLUMNS_BEGIN")) {
      for (++i; i < items.size() && items[i].code != 1000; ++i)
        if (linked && items[i].code == 1005 && items[i].kind == OdResBuf::kHandle && database() && linked->size() < 1024)
          linked->push_back(database()->getObjectId(OdDbHandle(uint64_t(items[i].integer))));
      // Steps back so that the outer loop's increment lands on the string that ended the section,
      // which may itself open another.
      --i;
      continue;
    }
    if (items[i].str != OdString(L"ACAD_MTEXT_COLUMN_INFO_BEGIN") && items[i].str != OdString(L"ACAD_MTEXT_DEFINED_HEIGHT_BEGIN"))
      continue;
    // settings up to the closing name: a code, then its value (the heights: their count, then each)
    for (++i; i + 1 < items.size() && items[i].code == 1070 && items[i].kind == OdResBuf::kInt; i += 2) {
      // Each pass uses a code and its value: 75 followed by 1 sets the column type to 1.
      const OdResBuf& v = items[i + 1];
      if (!isNumber(v)) break;
      const double x = number(v);
      switch (items[i].integer) {
        case 75: columnsForWrite().type = std::clamp(int(x), 0, 2); break;
        case 76: columnsForWrite().count = std::clamp(int(x), 0, 1024); break;
        case 78: columnsForWrite().flowReversed = x != 0; break;
        case 79: columnsForWrite().autoHeight = x != 0; break;
        case 48: columnsForWrite().width = x; break;
        case 49: columnsForWrite().gutter = x; break;
        // A height the text already has wins over the one in extended data.
        case 46: if (!(rectHeight > 0)) rectHeight = x; break;
        case 50: {
          // Clamping before the cast keeps a negative or huge count within 0 to 1024. Fewer
          // heights than announced are accepted.
          const size_t n = size_t(std::clamp(x, 0.0, 1024.0));
          std::vector<double>& heights = columnsForWrite().heights;
          heights.clear();
          for (size_t k = 0; k < n && i + 2 + k < items.size() && items[i + 2 + k].code == 1040 && isNumber(items[i + 2 + k]); ++k)
            heights.push_back(number(items[i + 2 + k]));
          // With the code at 10, its count at 11 and heights at 12 and 13, i becomes 12 and the
          // loop's own step moves it to 14.
          i += heights.size();
          break;
        }
        default: break;
      }
      found = true;
    }
    --i;  // on the closing name, or on what is not a setting
  }
  return found;
}

void odReadMTextColumns(const std::vector<OdDbObjectId>& texts) {
  std::vector<OdDbObjectId> linked;
  for (const auto& id : texts) {
    auto first = id.openAs<OdDbMText>();
    // The list is shared by all passes, so ids from the previous text must go first.
    linked.clear();
    // A text that already has a column type is left alone.
    if (!first || first->columns().type != 0 || !first->readColumnXData(&linked)) continue;
    // When the later columns hold text, the writer split it: every part is then one column of its own.
    bool split = false;
    for (const auto& other : linked)
      if (auto column = other.openAs<OdDbMText>(); column && other != id && !column->contents.isEmpty()) split = true;
    if (!split) {
      // the first holds all the text and draws every column: the empty parts draw no frame of their own
      for (const auto& other : linked)
        if (auto column = other.openAs<OdDbMText>(); column && other != id) column->backgroundFlags = 0;
      continue;
    }
    // Without a usable column width the texts stay as they were read.
    if (!(first->columns().width > 0) || !std::isfinite(first->columns().width)) continue;
    // Type 0 stops the first text from being divided again; it and its linked parts then take the
    // column width as their own.
    first->columnsForWrite().type = 0;
    first->width = first->columns().width;
    for (const auto& other : linked)
      if (auto column = other.openAs<OdDbMText>(); column && other != id) column->width = first->columns().width;
  }
}

OdResult OdDbMText::getGeomExtents(OdGeExtents3d& ext) const {
  OdGeVector3d dx = direction.isZeroLength() ? ocsX(normal) : direction.normal();
  OdGeVector3d dy = normal.normal().crossProduct(dx).normal();
  // Measured sizes come first, then the defined ones, then an estimate from the plain text or a
  // single text height.
  double w = actualWidth > 0 ? actualWidth : width;
  if (w <= 0) w = textHeight * 0.6 * odMTextPlainText(contents).getLength();
  double h = actualHeight > 0 ? actualHeight : (rectHeight > 0 ? rectHeight : textHeight);
  // Attachments 1 to 9 run in rows of three from the top left: 6 gives column 2, row 1, so the
  // origin lies a full width left of the location and half the height below it.
  int col = (attachment - 1) % 3, row = (attachment - 1) / 3;
  OdGePoint3d o = location - dx * (w * col / 2.0) - dy * h + dy * (h * row / 2.0);
  ext = textBox(o, dx, dy, w, h);
  return eOk;
}

OdResult OdDbMText::transformBy(const OdGeMatrix3d& m) {
  OdGeVector3d dx = direction.isZeroLength() ? ocsX(normal) : direction.normal();
  OdGeVector3d dy = normal.normal().crossProduct(dx).normal();
  // The scale along the up axis is applied to every size, widths included, and is measured before
  // the normal changes.
  double s = (m * dy).length();
  location = m * location;
  direction = (m * dx).normal();
  normal = transformNormal(m, normal);
  textHeight *= s; width *= s; rectHeight *= s; actualHeight *= s; actualWidth *= s;
  // Only an existing block is scaled, so that a text without columns does not acquire one.
  if (Rare* r = m_rare.ifAny()) {
    r->columns.width *= s;
    r->columns.gutter *= s;
  }
  return eOk;
}

OdString odMTextPlainText(const OdString& contents) {
  const std::wstring& s = contents.str();
  std::wstring out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    wchar_t c = s[i];
    // Bare braces only group formatting; escaped ones are kept by the switch below.
    if (c == L'{' || c == L'}') continue;
    if (c != L'\\') { out += c; continue; }
    if (i + 1 >= s.size()) break;
    wchar_t k = s[++i];
    switch (k) {
      case L'P': out += L'\n'; break;
      case L'~': out += L'\u00A0'; break;
      case L'\\': case L'{': case L'}': out += k; break;
      case L'S': {  // stacked text up to ';': numerator and denominator joined by '/'
        // "\S1^2;" becomes "1/2"; a missing semicolon takes the stack to the end of the string.
        size_t e = s.find(L';', i + 1);
        if (e == std::wstring::npos) e = s.size();
        for (size_t j = i + 1; j < e; ++j) out += (s[j] == L'^' || s[j] == L'#') ? L'/' : s[j];
        i = e;
        break;
      }
      // These codes are a single letter with no semicolon, so treating them like the default case
      // would swallow the text after them.
      case L'L': case L'l': case L'O': case L'o': case L'K': case L'k': case L'N': case L'X': break;
      default: {  // codes with an argument ended by ';'
        // "\H2.5;Ab" leaves "Ab"; with no semicolon the rest of the string is dropped.
        size_t e = s.find(L';', i + 1);
        i = e == std::wstring::npos ? s.size() : e;
        break;
      }
    }
  }
  return OdString(std::move(out));
}
