// MLINE, MLINESTYLE and MESH records: their repeated groups are read in the order the file gives them.
#include "kit/dxf/DxfBuilder.h"
#include <algorithm>

namespace {

// Turns the collected tags of one record into a multiline, a mesh or a multiline style. Each
// reader makes a single pass from index `from`, and since a code's meaning depends on what came
// before it, each keeps a little state: the newest vertex or element, the current group, or
// whether the elements have begun. A 1001 tag hands the rest of the record to readXData and ends
// the pass.
const size_t kMaxItems = 1u << 22;  // per record; a file cannot make one record hold more

// The callers get the axis from the group code as c / 10 - 1: 10 gives 0 (x), 21 gives 1 (y), 32
// gives 2 (z).
void setAxis(OdGePoint3d& p, int axis, double v) { (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v; }
void setAxis(OdGeVector3d& p, int axis, double v) { (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v; }

}  // namespace

// Code 11 opens a vertex and the codes after it fill the newest one; those that come before any 11
// are dropped.
void DxfBuilder::readMline(OdDbMline& m, const Tags& tags, size_t from) {
  std::vector<double>* params = nullptr;
  for (size_t i = from; i < tags.size(); ++i) {
    const DxfTag& t = tags[i];
    const int c = t.code;
    if (c == 1001) { size_t j = i; readXData(m, tags, j); return; }
    // Fetched anew for each tag, because emplace_back may move the vertices.
    OdDbMline::Vertex* v = m.vertices.empty() ? nullptr : &m.vertices.back();
    switch (c) {
      case 2: m.styleName = str(t); break;
      case 340: m.style = ref(t); break;
      case 40: m.scale = real(t); break;
      case 70: m.justification = intValue(t); break;
      case 71: m.flags = intValue(t); break;
      case 10: case 20: case 30: setAxis(m.basePoint, c / 10 - 1, real(t)); break;
      case 210: case 220: case 230: m.normal.setComponent((c - 210) / 10, real(t)); break;
      case 11:
        if (m.vertices.size() >= kMaxItems) return;
        m.vertices.emplace_back();
        m.vertices.back().position.x = real(t);
        // A 41 must not reach the previous vertex's list, so it is ignored until the next 74.
        params = nullptr;
        break;
      case 21: case 31: if (v) setAxis(v->position, c / 10 - 1, real(t)); break;
      case 12: case 22: case 32: if (v) setAxis(v->direction, c / 10 - 1, real(t)); break;
      case 13: case 23: case 33: if (v) setAxis(v->miter, c / 10 - 1, real(t)); break;
      case 74:  // an element's parameters follow
        if (v && v->elementParams.size() < 1024) {
          v->elementParams.emplace_back();
          params = &v->elementParams.back();
        } else {
          // Without this, the 41 values of a refused element would be added to the one before it.
          params = nullptr;
        }
        break;
      case 41: if (params && params->size() < 1024) params->push_back(real(t)); break;
      default: break;  // 72/73 counts (the groups say it), 75/42 area fill parameters
    }
  }
}

// The group only moves forward, so a code that returns later in the record cannot reopen the
// vertices or faces.
void DxfBuilder::readSubDMesh(OdDbSubDMesh& m, const Tags& tags, size_t from) {
  // 92 vertex count and the 10 points, 93 face list size and its 90 items; later 90 items (edges,
  // overrides) and 91 markers belong to other groups.
  enum { kNone, kVertices, kFaces, kDone } group = kNone;
  int64_t remaining = 0;
  for (size_t i = from; i < tags.size(); ++i) {
    const DxfTag& t = tags[i];
    const int c = t.code;
    if (c == 1001) { size_t j = i; readXData(m, tags, j); return; }
    // Goes on instead of leaving the loop, so that a later 1001 is still found.
    if (group == kDone) continue;
    switch (c) {
      case 91: if (group == kNone) m.subdivisionLevel = intValue(t); break;
      case 92:
        if (group == kNone) {
          group = kVertices;
          remaining = std::min<int64_t>(integer(t), int64_t(kMaxItems));
          // The count is only a claim: 92 with 1000000 and 50 tags left reserves 50, and a
          // negative one reserves nothing.
          m.vertices.reserve(size_t(std::max<int64_t>(0, std::min<int64_t>(remaining, int64_t(tags.size() - i)))));
        }
        break;
      case 10:
        if (group == kVertices && remaining-- > 0) m.vertices.emplace_back(real(t), 0, 0);
        break;
      case 20: case 30: if (group == kVertices && !m.vertices.empty()) setAxis(m.vertices.back(), c / 10 - 1, real(t)); break;
      case 93:
        if (group == kVertices || group == kNone) {
          group = kFaces;
          remaining = std::min<int64_t>(integer(t), int64_t(kMaxItems));
        }
        break;
      case 90:
        if (group == kFaces) {
          if (remaining-- > 0) m.faceList.push_back(int32_t(std::clamp<int64_t>(integer(t), -1, INT32_MAX)));
          // With 93 = 5, the items 4 0 1 2 3 are stored and the fifth closes the group; with 93 =
          // 0 the first 90 closes it unstored.
          if (remaining <= 0) group = kDone;
        }
        break;
      // Ends the face list even if fewer items came than 93 announced.
      case 94: if (group == kFaces) group = kDone; break;
      default: break;
    }
  }
}

void DxfBuilder::readMlineStyle(OdDbMlineStyle& s, const Tags& tags, size_t from) {
  // Before 71 the style's own values, after it one group of 49/62/420/6 per element.
  bool inElements = false;
  for (size_t i = from; i < tags.size(); ++i) {
    const DxfTag& t = tags[i];
    const int c = t.code;
    if (c == 1001) { size_t j = i; readXData(s, tags, j); return; }
    OdDbMlineStyle::Element* e = inElements && !s.elements.empty() ? &s.elements.back() : nullptr;
    switch (c) {
      case 2: s.name = str(t); break;
      case 3: s.description = str(t); break;
      case 70: s.flags = intValue(t); break;
      case 51: s.startAngle = deg(real(t)); break;
      case 52: s.endAngle = deg(real(t)); break;
      case 71: inElements = true; break;
      case 49:
        if (inElements && s.elements.size() < 1024) {
          s.elements.emplace_back();
          s.elements.back().offset = real(t);
        }
        break;
      case 62:
        if (e) e->color.setColorIndex(intValue(t));
        else if (!inElements) s.fillColor.setColorIndex(intValue(t));
        break;
      case 420: {
        OdCmColor& col = e ? e->color : s.fillColor;
        if (!inElements || e) {
          // Read before setRGB and set again after it, so a nonzero index from an earlier 62 has
          // the last word.
          int idx = col.isByACI() ? col.colorIndex() : 0;
          col.setRGB(uint32_t(integer(t)));
          if (idx) col.setColorIndex(idx);
        }
        break;
      }
      case 6:
        if (e) {
          e->linetypeName = str(t);
          e->linetype = linetypeByName(t.raw);
        }
        break;
      default: break;
    }
  }
}
