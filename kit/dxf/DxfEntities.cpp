// ENTITIES records: one reader per entity kind over the tags of the record.
#include "kit/dxf/DxfBuilder.h"
#include "kit/db/GeOcs.h"
#include <algorithm>
#include <cstring>

namespace {

// Turns the tags of one ENTITIES record into a database entity. kindOf maps the record name to a
// Kind, and readEntity creates the matching object, claims its handle and walks the tags in order.
// Because the same group code means different things in different places, the walk tracks the
// current subclass marker: shared properties go to commonEntityTag, coordinates go through
// per-kind pointer tables, and the rest goes to a switch on the kind. HATCH and MULTILEADER hand
// their remaining tags to readHatch, which follows a cursor, and readMLeader, which follows
// nesting levels. Steps that need the complete record, such as moving a circle's centre to world
// coordinates, run after the walk.
enum Kind {
  kUnknown, kLine, kPoint, kCircle, kArc, kEllipse, kXline, kRay, kSpline, kLwPolyline, kPolyline, kVertex, kSeqend,
  kText, kMText, kAttdef, kAttrib, kInsert, kDimension, kLeader, kMLeader, kTolerance, kHatch, kSolid, kTrace, kFace,
  kImage, kWipeout, kViewport, kOle2Frame, kTable, kModeler, kMline, kMesh
};

using dxftext::equals;

// A name that is not listed gives kUnknown, which readEntity keeps as an opaque entity and
// dxfIsTopLevelEntity rejects. A new name must go under its exact length and, for lengths 5 and 6,
// under its first character too, or it is never compared. Several names share one kind, so a
// reader that has to tell them apart must look at the name again, as readEntity does for
// dimensions.
Kind kindOf(std::string_view t) {
  // By length first: at most a few fixed-size comparisons per name.
  switch (t.size()) {
    case 3: if (equals(t, "ARC")) return kArc; if (equals(t, "RAY")) return kRay; break;
    case 4:
      if (equals(t, "LINE")) return kLine;
      if (equals(t, "TEXT")) return kText;
      if (equals(t, "BODY")) return kModeler;
      if (equals(t, "MESH")) return kMesh;
      break;
    case 5:
      switch (t[0]) {
        case 'P': if (equals(t, "POINT")) return kPoint; break;
        case 'X': if (equals(t, "XLINE")) return kXline; break;
        case 'M': if (equals(t, "MTEXT")) return kMText; if (equals(t, "MLINE")) return kMline; break;
        case 'H': if (equals(t, "HATCH")) return kHatch; break;
        case 'S': if (equals(t, "SOLID")) return kSolid; break;
        case 'T': if (equals(t, "TRACE")) return kTrace; break;
        case 'I': if (equals(t, "IMAGE")) return kImage; break;
        default: break;
      }
      break;
    case 6:
      switch (t[0]) {
        case 'C': if (equals(t, "CIRCLE")) return kCircle; break;
        case 'S': if (equals(t, "SPLINE")) return kSpline; if (equals(t, "SEQEND")) return kSeqend; break;
        case 'V': if (equals(t, "VERTEX")) return kVertex; break;
        case 'A': if (equals(t, "ATTRIB")) return kAttrib; if (equals(t, "ATTDEF")) return kAttdef; break;
        case 'I': if (equals(t, "INSERT")) return kInsert; break;
        case 'L': if (equals(t, "LEADER")) return kLeader; break;
        case '3': if (equals(t, "3DFACE")) return kFace; break;
        case 'R': if (equals(t, "REGION")) return kModeler; break;
        default: break;
      }
      break;
    case 7:
      if (equals(t, "ELLIPSE")) return kEllipse;
      if (equals(t, "MLEADER")) return kMLeader;
      if (equals(t, "WIPEOUT")) return kWipeout;
      if (equals(t, "3DSOLID") || equals(t, "SURFACE")) return kModeler;
      break;
    case 8: if (equals(t, "POLYLINE")) return kPolyline; if (equals(t, "VIEWPORT")) return kViewport; break;
    case 9:
      if (equals(t, "DIMENSION")) return kDimension;
      if (equals(t, "TOLERANCE")) return kTolerance;
      if (equals(t, "OLE2FRAME")) return kOle2Frame;
      break;
    case 10: if (equals(t, "LWPOLYLINE")) return kLwPolyline; if (equals(t, "ACAD_TABLE")) return kTable; break;
    case 11: if (equals(t, "MULTILEADER")) return kMLeader; if (equals(t, "NURBSURFACE")) return kModeler; break;
    case 12: if (equals(t, "PLANESURFACE") || equals(t, "SWEPTSURFACE")) return kModeler; break;
    case 13: if (equals(t, "ARC_DIMENSION")) return kDimension; if (equals(t, "LOFTEDSURFACE")) return kModeler; break;
    case 15: if (equals(t, "EXTRUDEDSURFACE") || equals(t, "REVOLVEDSURFACE")) return kModeler; break;
    case 22: if (equals(t, "LARGE_RADIAL_DIMENSION")) return kDimension; break;
    default: break;
  }
  return kUnknown;
}

// Code 10-39: which point (code % 10) and which axis (code / 10 - 1), from a table.
inline bool pointCode(int c, int& which, int& axis) {
  // Each byte holds the point number in its high half and the axis in its low half. Code 21 gives
  // k = 11 and the entry 0x11, so point 1 and axis 1, which is y.
  static constexpr uint8_t kWhichAxis[30] = {0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90,
                                             0x01, 0x11, 0x21, 0x31, 0x41, 0x51, 0x61, 0x71, 0x81, 0x91,
                                             0x02, 0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72, 0x82, 0x92};
  // The unsigned subtraction folds both range checks into one: code 5 wraps to a huge value and
  // fails the test below just as code 40 does with k = 30.
  unsigned k = unsigned(c) - 10;
  if (k >= 30) return false;
  which = kWhichAxis[k] >> 4;
  axis = kWhichAxis[k] & 15;
  return true;
}

// An axis other than 0 or 1 lands in z, so callers must pass 0 to 2, the range pointCode yields.
inline void setAxis(OdGePoint3d& p, int axis, double v) { (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v; }
inline void setAxis(OdGeVector3d& p, int axis, double v) { (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v; }

// Appends to what is already in out, so data split over several 310 tags is joined by calling this
// once per tag. A binary chunk is copied as it is; text is decoded two digits to a byte, so "4A6F"
// adds the bytes 0x4A and 0x6F.
void appendHex(std::string& out, const DxfTag& t) {
  if (t.type == DxfTag::kBinaryChunk) { out.append(t.raw); return; }
  std::string_view s = t.trimmed();
  auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  // The bound i + 1 leaves out an unpaired last digit: "4A6" adds only 0x4A. A character that is
  // not a hex digit ends the decoding, and the bytes before it stay in out.
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    int a = hex(s[i]), b = hex(s[i + 1]);
    if (a < 0 || b < 0) return;
    out += char(a * 16 + b);
  }
}

// The value is 4,194,304. The lists that check it are each capped on their own, and points beyond
// the cap are dropped while the rest of the record is still read.
const size_t kMaxPoints = 1u << 22;  // per entity; a file cannot make one entity hold more

}  // namespace

// VERTEX, SEQEND and ATTRIB are known to readEntity but do not count as top-level here. Names that
// kindOf does not list give false as well.
bool dxfIsTopLevelEntity(std::string_view name) {
  Kind k = kindOf(name);
  return k != kUnknown && k != kVertex && k != kSeqend && k != kAttrib;
}

// Returns true when the tag is used up, so that the caller moves on to the next one. The caller
// must ask only before the first subclass marker or under AcDbEntity, because codes such as 48
// have another meaning under the markers of some kinds.
bool DxfBuilder::commonEntityTag(OdDbEntity& e, const DxfTag& t) {
  switch (t.code) {
    case 8: e.setLayer(layerByName(t.raw)); return true;
    case 6: {
      std::string_view n = t.trimmed();
      if (n == "BYLAYER" || n == "ByLayer") return true;  // the default
      e.setLinetype(linetypeByName(t.raw));
      return true;
    }
    // The colour is read, changed and stored back as a whole, so parts set by an earlier tag are
    // carried along.
    case 62: { int ci = intValue(t); OdCmColor col = e.color(); col.setColorIndex(ci); e.setColor(col); return true; }
    // An index set by an earlier code 62 is read before setRGB and put back afterwards, so index
    // and true colour are both applied whichever overwrites what. Index 0 counts as none and is
    // not put back.
    case 420: { OdCmColor col = e.color(); int idx = col.isByACI() ? col.colorIndex() : 0; col.setRGB(uint32_t(integer(t))); if (idx) col.setColorIndex(idx); e.setColor(col); return true; }
    case 370: e.setLineWeight(OdDb::LineWeight(intValue(t))); return true;
    case 48: e.setLinetypeScale(real(t)); return true;
    case 60: e.setVisibility(integer(t) ? OdDb::kInvisible : OdDb::kVisible); return true;
    case 67: e.setPaperSpaceFlag(integer(t) != 0); return true;
    case 440: e.setTransparency(uint32_t(integer(t))); return true;
    // These codes are accepted without storing a value. Returning true also keeps them away from
    // the per-kind handling.
    case 347: case 390: case 284: case 430: return true;
    default: return false;
  }
}

OdDbEntityPtr DxfBuilder::readEntity(const Tags& tags) {
  // The record must hold at least its name tag. The view is reused below for record names, so the
  // tags have to outlive it.
  std::string_view type = tags.front().trimmed();
  Kind kind = kindOf(type);
  OdDbEntityPtr ent;
  // Typed views of the new entity (set by kind; no run-time type tests on the hot path).
  OdDbLine* line = nullptr; OdDbPoint* point = nullptr; OdDbCircle* circle = nullptr; OdDbArc* arc = nullptr;
  OdDbEllipse* ell = nullptr; OdDbXline* xline = nullptr; OdDbRay* ray = nullptr; OdDbSpline* spline = nullptr;
  OdDbPolyline* lw = nullptr; OdDbPolylineBase* pl = nullptr; OdDbVertex* vx = nullptr; OdDbText* text = nullptr;
  OdDbAttributeDefinition* attdef = nullptr; OdDbAttribute* attrib = nullptr; OdDbMText* mtext = nullptr;
  OdDbBlockReference* ins = nullptr; OdDbMInsertBlock* minsert = nullptr; OdDbDimension* dim = nullptr;
  OdDbLeader* leader = nullptr; OdDbMLeader* mleader = nullptr; OdDbFcf* fcf = nullptr; OdDbHatch* hatch = nullptr;
  OdDbFaceBase* face = nullptr; OdDbRasterImage* image = nullptr; OdDbViewport* vp = nullptr; OdDbOle2Frame* ole = nullptr;
  OdDbTable* table = nullptr; OdDbOpaqueEntity* opaque = nullptr; OdDbMline* mline = nullptr; OdDbSubDMesh* mesh = nullptr;
  // Stores the new object in ent, which keeps it alive, and a raw pointer in the typed view. The
  // returned pointer has the concrete type, so a caller can fill a second view of the same object,
  // such as text for an ATTDEF.
  auto make = [&](auto p, auto*& typed) { typed = p.get(); ent = p; return p.get(); };
  switch (kind) {
    case kLine: make(odMake<OdDbLine>(), line); break;
    case kPoint: make(odMake<OdDbPoint>(), point); break;
    case kCircle: make(odMake<OdDbCircle>(), circle); break;
    case kArc: make(odMake<OdDbArc>(), arc); break;
    case kEllipse: make(odMake<OdDbEllipse>(), ell); break;
    case kXline: make(odMake<OdDbXline>(), xline); break;
    case kRay: make(odMake<OdDbRay>(), ray); break;
    case kSpline: make(odMake<OdDbSpline>(), spline); break;
    case kLwPolyline: {
      make(odMake<OdDbPolyline>(), lw);
      // One allocation for the vertices: the record holds them all (code 10 starts each).
      size_t n = 0;
      // The comparison counts as 0 or 1, so n ends up as the number of vertices the record starts.
      for (const auto& t : tags) n += t.code == 10;
      lw->vertices.reserve(std::min(n, kMaxPoints));
      break;
    }
    case kPolyline: {
      int flags = 0;
      // The class depends on code 70, so it has to be looked up before the main loop runs. The
      // first one wins; without it the flags stay 0 and a 2D polyline is made. The tests run from
      // polyface to mesh to 3D, so polyface wins when several bits are set.
      for (const auto& t : tags) if (t.code == 70) { flags = intValue(t); break; }
      if (flags & OdDbPolylineBase::kPolyface) pl = make(odMake<OdDbPolyFaceMesh>(), pl);
      else if (flags & OdDbPolylineBase::k3dMesh) pl = make(odMake<OdDbPolygonMesh>(), pl);
      else if (flags & OdDbPolylineBase::k3dPolyline) pl = make(odMake<OdDb3dPolyline>(), pl);
      else pl = make(odMake<OdDb2dPolyline>(), pl);
      break;
    }
    case kVertex: make(odMake<OdDbVertex>(), vx); break;
    case kSeqend: ent = odMake<OdDbSequenceEnd>(); break;
    case kText: make(odMake<OdDbText>(), text); break;
    case kMText: make(odMake<OdDbMText>(), mtext); break;
    // Both text and attdef point to the same object: the text view receives the shared fields such
    // as height and rotation, the attdef view receives the tag, prompt and flags.
    case kAttdef: text = make(odMake<OdDbAttributeDefinition>(), attdef); break;
    case kAttrib: text = make(odMake<OdDbAttribute>(), attrib); break;
    case kInsert: {
      bool array = false;
      // One count above 1 is enough for an array, so 3 columns by 1 row gives an OdDbMInsertBlock,
      // while 1 by 1 or no counts gives a plain block reference. This must be known before
      // creation because the two are different classes.
      for (const auto& t : tags) if ((t.code == 70 || t.code == 71) && integer(t) > 1) array = true;
      if (array) ins = make(odMake<OdDbMInsertBlock>(), minsert);
      else make(odMake<OdDbBlockReference>(), ins);
      break;
    }
    case kDimension: {
      make(odMake<OdDbDimension>(), dim);
      // Three record names share kDimension, so the two special ones are noted on the entity to
      // keep them distinguishable. For a plain DIMENSION the field is left as constructed.
      if (type == "ARC_DIMENSION") dim->recordName = "ARC_DIMENSION";
      else if (type == "LARGE_RADIAL_DIMENSION") dim->recordName = "LARGE_RADIAL_DIMENSION";
      break;
    }
    case kLeader: make(odMake<OdDbLeader>(), leader); break;
    case kMLeader: make(odMake<OdDbMLeader>(), mleader); break;
    case kTolerance: make(odMake<OdDbFcf>(), fcf); break;
    case kHatch: make(odMake<OdDbHatch>(), hatch); break;
    case kSolid: face = make(odMake<OdDbSolid>(), face); break;
    case kTrace: face = make(odMake<OdDbTrace>(), face); break;
    case kFace: face = make(odMake<OdDbFace>(), face); break;
    case kImage: make(odMake<OdDbRasterImage>(), image); break;
    // A wipeout is read entirely through the image view, so changes to the image codes apply to it
    // too.
    case kWipeout: image = make(odMake<OdDbWipeout>(), image); break;
    case kViewport: make(odMake<OdDbViewport>(), vp); break;
    // The same object is reached as ole and as opaque, which makes the opaque branch of the loop
    // run for it as well.
    case kOle2Frame: opaque = make(odMake<OdDbOle2Frame>(), ole); break;
    case kTable: make(odMake<OdDbTable>(), table); break;
    // The record name is copied into the entity, since the kind alone no longer tells which of the
    // names it was.
    case kModeler: case kUnknown: make(odMake<OdDbOpaqueEntity>(std::string(type)), opaque); break;
    case kMline: make(odMake<OdDbMline>(), mline); break;
    case kMesh: make(odMake<OdDbSubDMesh>(), mesh); break;
  }
  claimHandle(tags, ent);

  // Per-kind targets for the generic point codes.
  OdGePoint3d* pts[10] = {};
  OdDbNormal* normal = nullptr;
  OdGeVector3d* vecs[10] = {};

  // Scratch takes the point of an old-style POLYLINE, of which only z is used, as the elevation.
  // The second alignment point of a text is collected here and copied over after the loop.
  OdGePoint3d scratch, secondAlignment;
  // One branch at most fills the tables. For a LINE, codes 10, 20 and 30 then write start, and 11,
  // 21 and 31 write end, without any code for that in the switch. Kinds whose points repeat, such
  // as LWPOLYLINE and LEADER, leave pts empty because a fixed target would keep only the last
  // point.
  if (line) { pts[0] = &line->start; pts[1] = &line->end; normal = &line->normal; }
  else if (point) { pts[0] = &point->position; normal = &point->normal; }
  else if (circle) { pts[0] = &circle->center; normal = &circle->normal; }
  else if (arc) { pts[0] = &arc->center; normal = &arc->normal; }
  else if (ell) { pts[0] = &ell->center; vecs[1] = &ell->majorAxis; normal = &ell->normal; }
  else if (xline) { pts[0] = &xline->basePoint; vecs[1] = &xline->direction; }
  else if (ray) { pts[0] = &ray->basePoint; vecs[1] = &ray->direction; }
  else if (spline) { vecs[2] = &spline->startTangent; vecs[3] = &spline->endTangent; normal = &spline->normal; }
  else if (lw) { normal = &lw->normal; }
  else if (pl) { pts[0] = &scratch; normal = &pl->normal; }
  else if (vx) { pts[0] = &vx->position; }
  else if (text) { pts[0] = &text->position; pts[1] = &secondAlignment; normal = &text->normal; }
  else if (mtext) { pts[0] = &mtext->location; vecs[1] = &mtext->direction; normal = &mtext->normal; }
  else if (ins) { pts[0] = &ins->position; normal = &ins->normal; }
  else if (dim) { pts[0] = &dim->defPoint; pts[1] = &dim->textPosition; pts[2] = &dim->insertPoint; pts[3] = &dim->defPoint2;
                  pts[4] = &dim->defPoint3; pts[5] = &dim->defPoint4; pts[6] = &dim->defPoint5; normal = &dim->normal; }
  else if (leader) { normal = &leader->normal; }
  else if (fcf) { pts[0] = &fcf->location; vecs[1] = &fcf->direction; normal = &fcf->normal; }
  else if (face) { for (int k = 0; k < 4; ++k) pts[k] = &face->corners[k]; normal = &face->normal; }
  else if (image) { pts[0] = &image->origin; vecs[1] = &image->uVector; vecs[2] = &image->vVector; }
  else if (vp) { pts[0] = &vp->centerPoint; pts[7] = &vp->viewTarget; vecs[6] = &vp->viewDirection; }
  else if (ole) { pts[0] = &ole->upperLeft; pts[1] = &ole->lowerRight; }
  else if (table) { pts[0] = &table->position; vecs[1] = &table->direction; normal = &table->normal; }

  // Kinds with repeated or nested groups take the slower checks below; the simple ones skip them.
  const bool special = hatch || mleader || mtext || lw || spline || leader || image || opaque || vp || mline || mesh;
  // Text from code 3 and from code 1 is gathered apart and joined after the loop, so that decoding
  // sees the whole string and not single pieces of it.
  std::string mtextRaw, mtextTail;
  bool embedded = false, sawColumnType = false, faceCorner3Set = false;
  bool tableRowsSet = false, tableColumnsSet = false;  // later 91/92 codes belong to the cells
  // The name from the last code 100. It is empty until the first marker, and files without markers
  // keep it empty for the whole record.
  std::string_view marker;
  bool entityMarker = false;  // marker == "AcDbEntity", kept with it
  bool ownerSeen = false;
  // Tells which of two byte runs a proxy's 310 tags belong to; code 92 switches it on and code 93
  // off.
  bool proxyGraphicsPart = false;
  OdGePoint3d sizePt, viewCenter3;
  const size_t tagCount = tags.size();  // the record stays as it is while it is read
  // Tag 0 is the record name, so reading starts at 1.
  for (size_t i = 1; i < tagCount; ++i) {
    const DxfTag& t = tags[i];
    const int c = t.code;
    // A cheap gate: the frequent geometry codes below 100 skip these tests. Codes from 100 up that
    // match none of them go on to the normal handling.
    if (c == 5 || c >= 100) {  // handle, markers, groups, owner, extended data
      // Only a code 5 in the first two positions after the name is passed over here. A later one
      // takes the ordinary path like other codes.
      if (c == 5 && i <= 2) continue;
      if (c == 100) { marker = t.trimmed(); entityMarker = equals(marker, "AcDbEntity"); continue; }
      // Code 101 starts an embedded object, whose codes would be mistaken for those of the entity.
      // Only MTEXT has a use for them; for other kinds the reading ends here and just the steps
      // after the loop follow.
      if (c == 101) {
        if (!mtext) break;
        embedded = true;
        continue;
      }
      if (c == 102) { readAppGroup(*ent, tags, i); continue; }
      // Extended data closes the record, so readXData gets the rest and the loop ends. It works on
      // a copy of the index.
      if (c == 1001) { size_t j = i; readXData(*ent, tags, j); break; }
      // The first 330 ahead of any marker is the owner and is not stored here. Once a marker has
      // been seen, a 330 goes on to the code below.
      if (c == 330 && !ownerSeen && marker.empty()) { ownerSeen = true; continue; }
    }
    // Records without markers count as the common part throughout, so their layer and colour are
    // still found. With markers, code 48 is a linetype scale under AcDbEntity but the column width
    // of an MTEXT under that text's own marker.
    bool entityPart = marker.empty() || entityMarker;
    if (entityPart) {
      // The size of the proxy graphics is not needed, since the buffer grows with each 310 chunk.
      // Dropping 92 here also matters for tables, where it would otherwise be taken for the number
      // of columns.
      if (entityMarker && (c == 92 || c == 160)) continue;
      if (entityMarker && c == 310) { appendHex(ent->proxyGraphicsForWrite(), t); continue; }
      if (commonEntityTag(*ent, t)) continue;
    }
    if (special) {
      // The four readers in this group start at the first tag the common part did not use and take
      // over the rest of the record, which is why the loop ends after each call. The steps after
      // the loop still run.
      if (hatch) { readHatch(*hatch, tags, i); break; }
      if (mleader) { readMLeader(*mleader, tags, i); break; }
      if (mline) { readMline(*mline, tags, i); break; }
      if (mesh) { readSubDMesh(*mesh, tags, i); break; }
      // After code 101 the numbers change meaning: 71 is the column type, not the attachment, and
      // 44 the column width, not the line spacing. The final continue drops everything else, so
      // points of the embedded object cannot overwrite the text's own location or direction.
      if (mtext && embedded) {
        switch (c) {
          case 71: mtext->columnsForWrite().type = intValue(t); break;
          case 72: mtext->columnsForWrite().count = intValue(t); break;
          case 44: mtext->columnsForWrite().width = real(t); break;
          case 45: mtext->columnsForWrite().gutter = real(t); break;
          case 73: mtext->columnsForWrite().autoHeight = integer(t) != 0; break;
          case 74: mtext->columnsForWrite().flowReversed = integer(t) != 0; break;
          case 46: if (mtext->columns().heights.size() < 1024) mtext->columnsForWrite().heights.push_back(real(t)); break;
          default: break;
        }
        continue;
      }
      // Repeated points.
      if (lw && (c == 10 || c == 20)) {
        // Code 10 opens a vertex, and the y, widths and bulge that follow go to the last one. The
        // order of tags is therefore what ties values to vertices.
        if (c == 10) { if (lw->vertices.size() < kMaxPoints) lw->vertices.emplace_back(); else continue; lw->vertices.back().point.x = realInPlace(t); }
        else if (!lw->vertices.empty()) lw->vertices.back().point.y = realInPlace(t);
        continue;
      }
      // Remainder 0 means control points and remainder 1 fit points, so 10, 20, 30 and 11, 21, 31
      // are taken here. Codes 12 and 13 do not match and reach the tangents through vecs.
      if (spline && ((c >= 10 && c <= 31) && (c % 10 == 0 || c % 10 == 1))) {
        auto& list = (c % 10 == 0) ? spline->controlPoints : spline->fitPoints;
        // An x value starts a new point with y and z at 0. A y or z with no point before it is
        // dropped.
        if (c < 20) { if (list.size() < kMaxPoints) list.emplace_back(real(t), 0, 0); }
        else if (!list.empty()) setAxis(list.back(), c / 10 - 1, real(t));
        continue;
      }
      // Works as for splines, with one list. The horizontal direction uses 211 to 231 and is read
      // in the switch.
      if (leader && (c == 10 || c == 20 || c == 30)) {
        if (c == 10) { if (leader->vertices.size() < kMaxPoints) leader->vertices.emplace_back(real(t), 0, 0); }
        else if (!leader->vertices.empty()) setAxis(leader->vertices.back(), c / 10 - 1, real(t));
        continue;
      }
      // Code 14 opens a corner of the clip boundary and 24 completes it, so a corner without a 24
      // keeps y at 0.
      if (image && (c == 14 || c == 24)) {
        if (c == 14) { if (image->clipBoundary.size() < kMaxPoints) image->clipBoundary.emplace_back(real(t), 0); }
        else if (!image->clipBoundary.empty()) image->clipBoundary.back().y = real(t);
        continue;
      }
      if (opaque) {
        if (c >= 10 && c <= 38) {
          // Points of an entity that is kept opaque go into one list in file order, whatever their
          // number: 10, 20, 30, 11, 21, 31 gives two points. Only the axis matters, and x opens a
          // new point.
          int which = c % 10, axis = c / 10 - 1;
          (void)which;
          if (axis == 0) { if (opaque->points.size() < 4096) opaque->points.emplace_back(real(t), 0, 0); }
          else if (!opaque->points.empty()) setAxis(opaque->points.back(), axis, real(t));
        } else if (kind == kModeler && (c == 1 || c == 3)) {
          // The modeler text is kept undecoded, with one line break after each tag, including the
          // pieces that come with code 3.
          opaque->modelerData.append(t.raw);
          opaque->modelerData += '\n';
        } else if (kind == kUnknown && equals(marker, "AcDbProxyEntity") && (c == 92 || c == 93 || c == 310)) {
          // a proxy's graphics (sized by 92) come before its own data (sized by 93)
          if (c != 310) proxyGraphicsPart = c == 92;
          else if (proxyGraphicsPart) appendHex(opaque->proxyGraphicsForWrite(), t);
        } else if (ole && c == 310) {
          appendHex(ole->data, t);
        } else if (ole && c == 70) {
          ole->oleVersion = intValue(t);
        }
        // The corners of an OLE frame are needed twice: they are already in the opaque point list
        // and now go on to upperLeft and lowerRight through pts. Other tags of opaque entities are
        // finished here.
        if (!(ole && (c == 10 || c == 20 || c == 30 || c == 11 || c == 21 || c == 31))) continue;
      }
      // Image size is two-dimensional, so 13 and 23 are stored and 33 is passed over below.
      if (image && c == 13) { sizePt.x = real(t); image->size.x = sizePt.x; continue; }
      if (image && c == 23) { image->size.y = real(t); continue; }
      if (image && c == 33) continue;
      // The view centre has only x and y, so it cannot use the 3D targets in pts.
      if (vp && (c == 12 || c == 22)) { (c == 12 ? vp->viewCenter.x : vp->viewCenter.y) = real(t); continue; }
    }
    int which, axis;
    if (pointCode(c, which, axis)) {
      // A touch of any axis of point 3 marks the fourth corner of a face as given. Code 39 also
      // passes pointCode, as point 9 and axis z, but no kind fills slot 9, so it still arrives at
      // the switch as thickness. Filling that slot would break this.
      if (pts[which]) { setAxis(*pts[which], axis, realInPlace(t)); if (face && which == 3) faceCorner3Set = true; continue; }
      if (vecs[which]) { setAxis(*vecs[which], axis, real(t)); continue; }
    }
    // Codes 210, 220 and 230 become components 0, 1 and 2. Kinds without a normal let them
    // through.
    if (c >= 210 && c <= 230 && c % 10 == 0 && normal) { normal->setComponent((c - 210) / 10, real(t)); continue; }

    // Only tags that no earlier step consumed arrive here. Codes a kind does not list are ignored
    // without a message.
    switch (kind) {
      case kLine: if (c == 39) line->setThickness(real(t)); break;
      case kPoint: if (c == 39) point->setThickness(real(t)); else if (c == 50) point->setEcsRotation(deg(real(t))); break;
      case kCircle: if (c == 40) circle->radius = real(t); else if (c == 39) circle->setThickness(real(t)); break;
      case kArc:
        if (c == 40) arc->radius = real(t);
        else if (c == 50) arc->startAngle = deg(real(t));
        else if (c == 51) arc->endAngle = deg(real(t));
        else if (c == 39) arc->setThickness(real(t));
        break;
      case kEllipse:
        if (c == 40) ell->radiusRatio = real(t);
        else if (c == 41) ell->startParam = real(t);
        else if (c == 42) ell->endParam = real(t);
        break;
      case kSpline:
        switch (c) {
          case 70: spline->flags = intValue(t); break;
          case 71: spline->degree = intValue(t); break;
          case 40: if (spline->knots.size() < kMaxPoints) spline->knots.push_back(real(t)); break;
          case 41: if (spline->weights.size() < kMaxPoints) spline->weights.push_back(real(t)); break;
          case 42: spline->knotTolerance = real(t); break;
          case 43: spline->controlTolerance = real(t); break;
          case 44: spline->fitTolerance = real(t); break;
          default: break;
        }
        break;
      case kLwPolyline:
        switch (c) {
          // One value carries both switches: 129 = 128 + 1 means closed and with plinegen, and
          // other bits are not kept.
          case 70: { int f = intValue(t); lw->closed = f & 1; lw->plinegen = (f & 128) != 0; break; }
          case 43: lw->constantWidth = real(t); break;
          case 38: lw->elevation = real(t); break;
          case 39: lw->setThickness(real(t)); break;
          // The widths and the bulge belong to the vertex opened by the latest code 10. Before the
          // first vertex there is nothing to attach them to, and they are dropped.
          case 40: if (!lw->vertices.empty()) lw->vertices.back().startWidth = real(t); break;
          case 41: if (!lw->vertices.empty()) lw->vertices.back().endWidth = real(t); break;
          case 42: if (!lw->vertices.empty()) lw->vertices.back().bulge = real(t); break;
          default: break;
        }
        break;
      case kPolyline:
        switch (c) {
          case 70: pl->flags = intValue(t); break;
          case 40: pl->defaultStartWidth = real(t); break;
          case 41: pl->defaultEndWidth = real(t); break;
          case 39: pl->setThickness(real(t)); break;
          case 71: pl->meshM = intValue(t); break;
          case 72: pl->meshN = intValue(t); break;
          case 73: pl->smoothM = intValue(t); break;
          case 74: pl->smoothN = intValue(t); break;
          case 75: pl->curveType = intValue(t); break;
          default: break;
        }
        break;
      case kVertex:
        switch (c) {
          case 40: vx->startWidth = real(t); break;
          case 41: vx->endWidth = real(t); break;
          case 42: vx->bulge = real(t); break;
          case 50: vx->tangent = deg(real(t)); break;
          case 70: vx->flags = intValue(t); break;
          // Codes 71 to 74 map to the indices 0 to 3, and the array must have room for all four.
          case 71: case 72: case 73: case 74: vx->faceIndices[c - 71] = intValue(t); break;
          default: break;
        }
        break;
      case kText: case kAttdef: case kAttrib:
        switch (c) {
          case 1: text->text = str(t); break;
          case 40: text->height = real(t); break;
          case 50: text->rotation = deg(real(t)); break;
          case 41: text->widthFactor = real(t); break;
          case 51: text->oblique = deg(real(t)); break;
          case 7: text->textStyle = styleByName(t.raw); break;
          case 71: text->generationFlags = intValue(t); break;
          // The clamp keeps the cast inside the enum's range: a stored 9 becomes 5 and a negative
          // value 0.
          case 72: text->horzMode = OdDb::TextHorzMode(std::clamp(intValue(t), 0, 5)); break;
          case 39: text->setThickness(real(t)); break;
          // Code 73 is the vertical mode for TEXT but the field length for ATTDEF and ATTRIB,
          // which carry their vertical mode in 74. In the last branch attrib cannot be null,
          // because the kind is then kAttrib.
          case 73:
            if (kind == kText) text->vertMode = OdDb::TextVertMode(std::clamp(intValue(t), 0, 3));
            else if (attdef) attdef->fieldLength = intValue(t);
            else attrib->fieldLength = intValue(t);
            break;
          case 74: if (kind != kText) text->vertMode = OdDb::TextVertMode(std::clamp(intValue(t), 0, 3)); break;
          case 2: if (attdef) attdef->tag = str(t); else if (attrib) attrib->tagName = str(t); break;
          case 3: if (attdef) attdef->prompt = str(t); break;
          case 70: if (attdef) attdef->attFlags = intValue(t); else if (attrib) attrib->attFlags = intValue(t); break;
          // The marker decides: 280 counts as the lock flag only under these two names and is
          // ignored elsewhere.
          case 280: if (marker == "AcDbAttribute" || marker == "AcDbAttributeDefinition") { if (attdef) attdef->lockPosition = integer(t) != 0; else if (attrib) attrib->lockPosition = integer(t) != 0; } break;
          default: break;
        }
        break;
      case kMText:
        switch (c) {
          case 3: mtextRaw.append(t.raw); break;
          case 1: mtextTail.append(t.raw); break;
          case 40: mtext->textHeight = real(t); break;
          case 41: mtext->width = real(t); break;
          case 46: mtext->rectHeight = real(t); break;
          // Valid attachments run from 1 to 9, so a 0 in the file becomes 1.
          case 71: mtext->attachment = std::clamp(intValue(t), 1, 9); break;
          case 72: mtext->drawingDirection = intValue(t); break;
          case 7: mtext->textStyle = styleByName(t.raw); break;
          case 50:
            // Code 50 has two uses. Once a column type was seen it is a column height. Before that
            // it is the rotation, used as radians, and it counts only while the direction still is
            // the x axis, so a direction read earlier from 11, 21 and 31 wins. A rotation of about
            // 1.5708 gives a direction along y.
            if (sawColumnType) { if (mtext->columns().heights.size() < 1024) mtext->columnsForWrite().heights.push_back(real(t)); }
            else if (mtext->direction == OdGeVector3d(1, 0, 0)) { double r = real(t); mtext->direction = OdGeVector3d(std::cos(r), std::sin(r), 0); }
            break;
          case 73: mtext->lineSpacingStyle = intValue(t); break;
          case 44: mtext->lineSpacingFactor = real(t); break;
          case 90: mtext->backgroundFlags = intValue(t); break;
          case 63: mtext->backgroundColor.setColorIndex(intValue(t)); break;
          case 421: mtext->backgroundColor.setRGB(uint32_t(integer(t))); break;
          case 45: mtext->setBackgroundScale(real(t)); break;
          case 42: mtext->actualWidth = real(t); break;
          case 43: mtext->actualHeight = real(t); break;
          // Besides storing the type, this switches the meaning of the code 50 tags that follow
          // from rotation to column height.
          case 75: mtext->columnsForWrite().type = intValue(t); sawColumnType = true; break;
          case 76: mtext->columnsForWrite().count = intValue(t); break;
          case 78: mtext->columnsForWrite().flowReversed = integer(t) != 0; break;
          case 79: mtext->columnsForWrite().autoHeight = integer(t) != 0; break;
          case 48: mtext->columnsForWrite().width = real(t); break;
          case 49: mtext->columnsForWrite().gutter = real(t); break;
          default: break;
        }
        break;
      case kInsert:
        switch (c) {
          case 2: ins->blockRecord = blockByName(t.raw, true); break;
          case 41: ins->scale.x = real(t); break;
          case 42: ins->scale.y = real(t); break;
          case 43: ins->scale.z = real(t); break;
          case 50: ins->rotation = deg(real(t)); break;
          // Counts of 0 or less become 1. The pointer is null for a plain reference, where the
          // array codes have no field to go to.
          case 70: if (minsert) minsert->columns = std::max(1, intValue(t)); break;
          case 71: if (minsert) minsert->rows = std::max(1, intValue(t)); break;
          case 44: if (minsert) minsert->columnSpacing = real(t); break;
          case 45: if (minsert) minsert->rowSpacing = real(t); break;
          default: break;
        }
        break;
      case kDimension:
        switch (c) {
          case 2: dim->blockRecord = blockByName(t.raw, true); break;
          case 3: dim->dimStyle = dimStyleByName(t.raw); break;
          case 70: dim->dimType = intValue(t); break;
          case 71: dim->attachment = intValue(t); break;
          case 1: dim->text = str(t); break;
          case 40: dim->leaderLength = real(t); break;
          case 42: dim->measurement = real(t); break;
          case 50: dim->rotation = deg(real(t)); break;
          case 51: dim->horizontalRotation = deg(real(t)); break;
          case 52: dim->obliqueAngle = deg(real(t)); break;
          case 53: dim->textRotation = deg(real(t)); break;
          default: break;
        }
        break;
      case kLeader:
        switch (c) {
          case 3: leader->dimStyle = dimStyleByName(t.raw); break;
          case 71: leader->hasArrowHead = integer(t) != 0; break;
          case 72: leader->pathType = intValue(t); break;
          case 73: leader->annotationType = intValue(t); break;
          case 40: leader->textHeight = real(t); break;
          case 41: leader->textWidth = real(t); break;
          case 340: leader->annotation = ref(t); break;
          case 211: leader->horizontalDirection.x = real(t); break;
          case 221: leader->horizontalDirection.y = real(t); break;
          case 231: leader->horizontalDirection.z = real(t); break;
          default: break;
        }
        break;
      case kTolerance:
        if (c == 1) fcf->text = str(t); else if (c == 3) fcf->dimStyle = dimStyleByName(t.raw);
        break;
      case kSolid: case kTrace: case kFace:
        if (c == 39) face->setThickness(real(t)); else if (c == 70) face->invisibleEdges = intValue(t);
        break;
      case kImage: case kWipeout:
        switch (c) {
          case 340: image->imageDef = ref(t); break;
          case 360: image->imageDefReactor = ref(t); break;
          case 70: image->displayFlags = intValue(t); break;
          case 280: image->clipping = integer(t) != 0; break;
          case 281: image->brightness = intValue(t); break;
          case 282: image->contrast = intValue(t); break;
          case 283: image->fade = intValue(t); break;
          case 71: image->clipType = intValue(t); break;
          case 290: image->clipInverted = integer(t) != 0; break;
          default: break;
        }
        break;
      case kViewport:
        switch (c) {
          case 40: vp->width = real(t); break;
          case 41: vp->height = real(t); break;
          // The on state is derived from the status: 0 and negative values mean off, positive ones
          // on.
          case 68: vp->status = intValue(t); vp->on = vp->status > 0; break;
          case 69: vp->number = intValue(t); break;
          case 45: vp->viewHeight = real(t); break;
          case 42: vp->lensLength = real(t); break;
          case 43: vp->frontClip = real(t); break;
          case 44: vp->backClip = real(t); break;
          case 50: vp->snapAngle = deg(real(t)); break;
          case 51: vp->twistAngle = deg(real(t)); break;
          // The lock is bit 14 of the flags (16384), copied to its own field while the whole value
          // is kept as well.
          case 90: vp->statusFlags = intValue(t); vp->locked = (vp->statusFlags & 0x4000) != 0; break;
          // Null references are left out, so the list holds only usable ids, at most 65,536 of
          // them.
          case 331: { OdDbObjectId id = ref(t); if (!id.isNull() && vp->frozenLayers.size() < 65536) vp->frozenLayers.push_back(id); break; }
          case 340: vp->clipBoundary = ref(t); break;
          default: break;
        }
        break;
      case kTable:
        switch (c) {
          // The block found by name is only a fallback. A non-null reference in 343 replaces it,
          // and when 343 comes first the name no longer changes anything, so the reference wins in
          // either order.
          case 2: if (table->blockRecord.isNull()) table->blockRecord = blockByName(t.raw, true); break;
          case 342: table->tableStyle = ref(t); break;
          case 343: { OdDbObjectId id = ref(t); if (!id.isNull()) table->blockRecord = id; break; }
          case 91: if (!tableRowsSet) { table->rows = intValue(t); tableRowsSet = true; } break;
          case 92: if (!tableColumnsSet) { table->columns = intValue(t); tableColumnsSet = true; } break;
          case 141: if (table->rowHeights.size() < 65536) table->rowHeights.push_back(real(t)); break;
          case 142: if (table->columnWidths.size() < 65536) table->columnWidths.push_back(real(t)); break;
          // Under AcDbBlockReference these codes are not cell text. Elsewhere each tag adds one
          // entry, in file order.
          case 1: case 302: if (table->cellTexts.size() < kMaxPoints && marker != "AcDbBlockReference") table->cellTexts.push_back(str(t)); break;
          default: break;
        }
        break;
      default: break;
    }
  }

  // Post-processing.
  if (ent->layerId().isNull()) m_withoutLayer.push_back(ent->objectId());
  // The normal may follow the centre in the record. Converting while reading could use a normal
  // that is not final, so it waits until all tags are in.
  if (circle) circle->center = odgeom::ocsToWorld(circle->normal, circle->center);
  if (arc) arc->center = odgeom::ocsToWorld(arc->normal, arc->center);
  // The dummy point of the POLYLINE record has served its purpose: z is the elevation, x and y are
  // discarded.
  if (pl) pl->elevation = scratch.z;
  if (text) text->alignmentPoint = secondAlignment;
  if (mtext) {
    // Pieces from code 3 come first and the text from code 1 last, whatever their order in the
    // record. The joined string is wrapped in a tag so that str decodes it like a single value.
    mtextRaw += mtextTail;
    DxfTag whole;
    whole.raw = mtextRaw;
    mtext->contents = str(whole);
    // No column type was found but extended data exists, so the id is noted. The test has to come
    // after the loop, since extended data is read last.
    if (mtext->columns().type == 0 && mtext->hasXData()) m_columnTexts.push_back(mtext->objectId());
  }
  // A three-cornered face has no code 13, so its fourth corner repeats the third and the face
  // becomes a triangle.
  if (face && !faceCorner3Set) face->corners[3] = face->corners[2];
  // Weights pair with control points by position. With 5 points and 4 weights no pairing can be
  // relied on, so the mismatch is reported and all weights go, leaving a spline without weights.
  // Having none at all is normal.
  if (spline && !spline->weights.empty() && spline->weights.size() != spline->controlPoints.size()) {
    problem("SPLINE weights do not match its control points", tags.front().position);
    spline->weights.clear();
  }
  // The problem is only reported; the insert is still returned with a null block reference.
  if (ins && ins->blockRecord.isNull() && kind == kInsert) problem("INSERT without a block name", tags.front().position);
  return ent;
}

// ---------------------------------------------------------------- HATCH

void DxfBuilder::readHatch(OdDbHatch& h, const Tags& tags, size_t from) {
  // Reads with a cursor because a hatch reuses its codes: 10 may be a header point, a vertex, a
  // centre or a seed, and only the position tells which. The boundary part must therefore follow
  // the expected order exactly. Reading goes in three stages: header, loops, then pattern and
  // gradient.
  size_t i = from;
  const size_t n = tags.size();
  // Also answers false at the end of the tags, so a check with at before take is the bounds check.
  // The function take has none of its own.
  auto at = [&](int code) { return i < n && tags[i].code == code; };
  auto take = [&]() -> const DxfTag& { return tags[i++]; };
  // Consumes the tag only if it has the wanted code. Otherwise the cursor stays and the default is
  // used, so an absent value does not shift what follows.
  auto realIf = [&](int code, double dflt) { return at(code) ? real(take()) : dflt; };
  // Takes x from xc and y from xc + 10, so pt2(11) reads codes 11 and 21. A missing coordinate
  // keeps the point's initial value and consumes nothing.
  auto pt2 = [&](int xc) {
    OdGePoint2d p;
    if (at(xc)) p.x = realInPlace(take());
    if (at(xc + 10)) p.y = realInPlace(take());
    return p;
  };
  // Header part up to the boundary count.
  while (i < n && !at(91)) {
    const DxfTag& t = take();
    switch (t.code) {
      // Of the header point only z is kept, as the elevation, so x and y are passed over. They
      // must be consumed here so that they are not mistaken for seed points later.
      case 10: break;
      case 20: break;
      case 30: h.elevation = real(t); break;
      case 210: h.normal.setComponent(0, real(t)); break;
      case 220: h.normal.setComponent(1, real(t)); break;
      case 230: h.normal.setComponent(2, real(t)); break;
      case 2: h.patternName = str(t); break;
      case 70: h.solidFill = integer(t) != 0; break;
      case 71: h.associative = integer(t) != 0; break;
      // The cursor has already moved past the 1001 tag, so i - 1 points back to it for readXData.
      case 1001: { size_t j = i - 1; readXData(h, tags, j); return; }
      default: break;
    }
  }
  if (at(91)) {
    int64_t loops = integer(take());
    // The count from the file is only an upper limit. The loop also ends when the tags run out or
    // the next one does not open a boundary with 92, so an inflated or negative count does no harm
    // to the cursor.
    for (int64_t l = 0; l < loops && i < n && at(92); ++l) {
      OdDbHatch::Loop loop;
      loop.flags = intValue(take());
      // The flag selects one of two layouts: a list of vertices with optional bulges, or a list of
      // typed edges.
      if (loop.flags & OdDbHatch::kPolyline) {
        bool hasBulge = false;
        if (at(72)) hasBulge = integer(take()) != 0;
        if (at(73)) loop.closed = integer(take()) != 0;
        int64_t count = at(93) ? integer(take()) : 0;
        // A vertex takes two tags at least: the remaining tags bound what the count may reserve.
        if (count > 0) loop.points.reserve(size_t(std::min<int64_t>(count, int64_t((n - i) / 2))));
        for (int64_t k = 0; k < count && at(10); ++k) {
          loop.points.push_back(pt2(10));
          double b = at(42) ? real(take()) : 0;
          // Bulges are added only once one is needed, with zeros filled in for the vertices before
          // it. Without the flag, vertex bulges of 0, 0 and 0.5 leave the list empty twice, then
          // give 0, 0, 0.5.
          if (hasBulge || b != 0) { loop.bulges.resize(loop.points.size() - 1, 0); loop.bulges.push_back(b); }
        }
        // Straight vertices after the last bulge are padded with 0, so the list is either empty or
        // exactly as long as the points.
        if (!loop.bulges.empty()) loop.bulges.resize(loop.points.size(), 0);
      } else {
        int64_t edges = at(93) ? integer(take()) : 0;
        for (int64_t k = 0; k < edges && at(72); ++k) {
          OdDbHatch::Edge e;
          int type = intValue(take());
          // The cast is made only for the four known types. Other numbers go to the default case
          // of the switch, and the edge is not stored.
          if (type >= 1 && type <= 4) e.type = OdDbHatch::EdgeType(type);
          switch (type) {
            case OdDbHatch::kLine: e.start = pt2(10); e.end = pt2(11); break;
            // In all edge types the reads follow the file's order, since each looks only at the
            // next tag. Swapping two of them would make both come up empty.
            case OdDbHatch::kCircArc:
              e.center = pt2(10); e.radius = realIf(40, 0);
              // Missing angles default to 0 and 360, a full turn.
              e.startAngle = deg(realIf(50, 0)); e.endAngle = deg(realIf(51, 360));
              e.ccw = at(73) ? integer(take()) != 0 : true;
              break;
            case OdDbHatch::kEllArc:
              e.center = pt2(10); e.majorAxis = pt2(11); e.ratio = realIf(40, 1);
              e.startAngle = deg(realIf(50, 0)); e.endAngle = deg(realIf(51, 360));
              e.ccw = at(73) ? integer(take()) != 0 : true;
              break;
            case OdDbHatch::kSpline: {
              // The spline data lives behind splineForWrite, which only this edge type calls.
              OdDbHatch::Edge::Spline& sp = e.splineForWrite();
              if (at(94)) sp.degree = intValue(take());
              if (at(73)) sp.rational = integer(take()) != 0;
              if (at(74)) sp.periodic = integer(take()) != 0;
              // Both counts come before the data and serve as limits; each list also ends at the
              // first tag with a different code.
              int64_t nk = at(95) ? integer(take()) : 0;
              int64_t nc = at(96) ? integer(take()) : 0;
              for (int64_t q = 0; q < nk && at(40); ++q) sp.knots.push_back(real(take()));
              for (int64_t q = 0; q < nc && at(10); ++q) {
                sp.controlPoints.push_back(pt2(10));
                // A weight follows its own control point directly, so it is looked for after each
                // point and not in a separate run.
                if (at(42)) sp.weights.push_back(real(take()));
              }
              if (at(97)) {
                int64_t nf = integer(take());
                for (int64_t q = 0; q < nf && at(11); ++q) sp.fitPoints.push_back(pt2(11));
              }
              if (at(12)) sp.startTangent = pt2(12);
              if (at(13)) sp.endTangent = pt2(13);
              break;
            }
            default:
              // The tag just taken holds the type, hence i - 1. The length of an unknown edge
              // cannot be known, so setting k to edges ends the loop; the edges read so far are
              // kept.
              problem("HATCH edge of unknown type " + std::to_string(type), tags[i - 1].position);
              k = edges;
              break;
          }
          if (type >= 1 && type <= 4) loop.edges.push_back(std::move(e));
        }
      }
      // At this position 97 counts the source objects, each a 330, whereas inside a spline edge it
      // counts fit points. Null references are consumed but not stored.
      if (at(97)) {
        int64_t ns = integer(take());
        for (int64_t q = 0; q < ns && at(330); ++q) { OdDbObjectId id = ref(take()); if (!id.isNull()) loop.sourceIds.push_back(id); }
      }
      h.loops.push_back(std::move(loop));
    }
  }
  // Pattern, seeds, gradient: codes are unique from here on.
  OdDbHatch::PatternLine* pline = nullptr;
  while (i < n) {
    const DxfTag& t = take();
    switch (t.code) {
      case 75: h.style = intValue(t); break;
      case 76: h.patternType = intValue(t); break;
      case 52: h.patternAngle = deg(real(t)); break;
      case 41: h.patternScale = real(t); break;
      case 77: h.patternDouble = integer(t) != 0; break;
      case 78: break;
      // Code 53 opens a pattern line, and the base, offset and dashes that follow belong to it.
      // Such values ahead of the first 53 are ignored.
      case 53: if (h.patternLines.size() < 4096) { h.patternLines.emplace_back(); pline = &h.patternLines.back(); pline->angle = deg(real(t)); } break;
      case 43: if (pline) pline->base.x = real(t); break;
      case 44: if (pline) pline->base.y = real(t); break;
      case 45: if (pline) pline->offset.x = real(t); break;
      case 46: if (pline) pline->offset.y = real(t); break;
      case 79: break;
      case 49: if (pline && pline->dashes.size() < 1024) pline->dashes.push_back(real(t)); break;
      case 98: break;
      // With the boundaries consumed, 10 and 20 now mean seed points: x opens one and y completes
      // the last.
      case 10: if (h.seedPoints.size() < 65536) h.seedPoints.emplace_back(real(t), 0); break;
      case 20: if (!h.seedPoints.empty()) h.seedPoints.back().y = real(t); break;
      case 450: h.gradient = integer(t) != 0; break;
      case 452: h.gradientOneColor = integer(t) != 0; break;
      case 460: h.gradientAngle = real(t); break;
      case 461: h.gradientShift = real(t); break;
      case 462: h.gradientTint = real(t); break;
      case 463:  // each gradient colour starts with its value
        // Value and colour are added together, so both lists stay equally long and entry n of one
        // belongs to entry n of the other. The colour is filled in by the 63 and 421 that follow.
        if (h.gradientValues.size() < 64) { h.gradientValues.push_back(real(t)); h.gradientColors.emplace_back(); }
        break;
      case 63: if (!h.gradientColors.empty()) h.gradientColors.back().setColorIndex(intValue(t)); break;
      case 421:
        if (!h.gradientColors.empty()) {
          OdCmColor& col = h.gradientColors.back();
          // The index from a preceding 63 is read before the true colour is set and restored after
          // it, so setting the second does not lose the first.
          int idx = col.isByACI() ? col.colorIndex() : 0;
          col.setRGB(uint32_t(integer(t)));
          if (idx) col.setColorIndex(idx);
        }
        break;
      case 470: h.gradientName = str(t); break;
      case 1001: { size_t j = i - 1; readXData(h, tags, j); return; }
      default: break;
    }
  }
}

// ---------------------------------------------------------------- MULTILEADER

void DxfBuilder::readMLeader(OdDbMLeader& m, const Tags& tags, size_t from) {
  // The levels mirror the nested blocks of the record and decide what a code means: 340 is the
  // leader style at the top but the text style in the context. Codes 300, 302 and 304 step
  // inwards, 305, 303 and 301 step back out, and they are checked ahead of the switch on the
  // level.
  enum Level { kTop, kContext, kLeader, kLine } level = kTop;
  for (size_t i = from; i < tags.size(); ++i) {
    const DxfTag& t = tags[i];
    int c = t.code;
    if (c == 1001) { size_t j = i; readXData(m, tags, j); return; }
    if (c == 300) { level = kContext; continue; }
    if (c == 301) { level = kTop; continue; }
    // The level changes only together with a new leader, so the leader's own tags find it at the
    // back of the list.
    if (c == 302) { if (m.leaders.size() < 4096) { m.leaders.emplace_back(); level = kLeader; } continue; }
    if (c == 303) { level = kContext; continue; }
    // Code 304 opens a line only inside a leader and only with this exact text. In the context the
    // same code carries the text content, so it must pass on to the switch.
    if (c == 304 && level == kLeader && t.trimmed() == "LEADER_LINE{") {
      if (!m.leaders.empty() && m.leaders.back().lines.size() < 4096) { m.leaders.back().lines.emplace_back(); level = kLine; }
      continue;
    }
    if (c == 305) { level = kLeader; continue; }
    switch (level) {
      case kLine: {
        if (m.leaders.empty() || m.leaders.back().lines.empty()) break;
        auto& pts = m.leaders.back().lines.back().points;
        // An x value opens a vertex of the current line, and y and z complete it. One line is
        // capped at kMaxPoints.
        if (c == 10) { if (pts.size() < kMaxPoints) pts.emplace_back(real(t), 0, 0); }
        else if ((c == 20 || c == 30) && !pts.empty()) setAxis(pts.back(), c / 10 - 1, real(t));
        break;
      }
      case kLeader: {
        if (m.leaders.empty()) break;
        auto& l = m.leaders.back();
        int which, axis;
        if (pointCode(c, which, axis)) {
          // Codes 10, 20 and 30 set the landing point and 11, 21 and 31 the dogleg direction.
          // Other point numbers are used up without effect.
          if (which == 0) setAxis(l.landing, axis, real(t));
          else if (which == 1) setAxis(l.dogleg, axis, real(t));
        } else if (c == 40) l.doglegLength = real(t);
        break;
      }
      case kContext: {
        int which, axis;
        // Codes 10 to 39 are settled here by point number, so 12, 22 and 32 give the text location
        // and 15, 25 and 35 the block position. The break below leaves the level's switch, so
        // codes in that range never reach the second one.
        if (pointCode(c, which, axis)) {
          if (which == 2) setAxis(m.textLocation, axis, real(t));
          else if (which == 3) setAxis(m.textDirection, axis, real(t));
          else if (which == 5) setAxis(m.blockPosition, axis, real(t));
          else if (which == 6) setAxis(m.blockScale, axis, real(t));
          else if (which == 1) m.normal.setComponent(axis, real(t));
          break;
        }
        switch (c) {
          // Arrives here because the test for a leader line applies only at leader level.
          case 304: m.text = str(t); break;
          case 41: m.textHeight = real(t); break;
          case 43: m.textWidth = real(t); break;
          case 140: m.arrowSize = real(t); break;
          case 340: m.textStyle = ref(t); break;
          case 341: m.blockContent = ref(t); break;
          case 46: m.blockRotation = real(t); break;
          default: break;
        }
        break;
      }
      case kTop:
        switch (c) {
          case 340: m.style = ref(t); break;
          case 342: m.arrowHead = ref(t); break;
          // The context sets the same field with code 140, so whichever comes later in the record
          // stays.
          case 42: m.arrowSize = real(t); break;
          case 172: m.contentType = intValue(t); break;
          // The context's value takes precedence: its codes 340 and 341 assign without a check,
          // while 343 and 344 here fill the field only if it is still null. The order of the two
          // parts therefore does not matter.
          case 343: if (m.textStyle.isNull()) m.textStyle = ref(t); break;
          case 344: if (m.blockContent.isNull()) m.blockContent = ref(t); break;
          // The colour is one packed 32-bit number, so it is decoded as a whole and not as an
          // index like code 62.
          case 91: m.lineColor = OdCmColor::fromEncoded(uint32_t(integer(t))); break;
          case 92: m.textColor = OdCmColor::fromEncoded(uint32_t(integer(t))); break;
          default: break;
        }
        break;
    }
  }
}
