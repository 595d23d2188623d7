// The front end: turns the entities of a block into display-list primitives, resolving colour
// (index, ByLayer, ByBlock, true colour), linetype dashes and lineweight, and following block
// references through one bounded walk. An entity that cannot be drawn is skipped and counted; once the walk's
// budget or the list's size limit is reached the rest is skipped and the list is marked truncated. Running out of
// memory is no entity's fault: it ends the walk the same way.
#pragma once
#include "kit/db/Db.h"
#include "kit/db/DbBlockWalk.h"
#include "kit/gs/GiDisplayList.h"
#include "kit/gs/GiShxFont.h"
#include <map>
#include <tuple>
#include <memory>
#include <unordered_map>

class OdGiVectorizer {
public:
  OdGiVectorizer(const OdDbDatabase& db, OdGiDisplayList& out);
  // Appends every entity of the block (model space, a paper-space block, any block).
  void vectorizeBlock(OdDbObjectId blockId);
  // Appends the entities [begin, end) of the block's drawing order (order) as vectorizeBlock appends them there, with
  // the walk's budget of the whole block: a part of a build that vectorises ranges apart and joins them.
  void vectorizeEntities(OdDbObjectId blockId, const OdDbBlockTableRecord& btr, const OdDbObjectIdArray& order, size_t begin,
                         size_t end);
  // Appends one top-level entity.
  void vectorizeEntity(const OdDbEntity& ent);
  // Grows the list once for what the block's entities are expected to give (by their kinds), so that building
  // it copies its vectors into fresh memory as few times as possible.
  void reserveFor(const OdDbBlockTableRecord& btr);
  // The same for n entities of a block (a range of its drawing order).
  void reserveFor(const OdDbObjectId* ids, size_t n);
  // Top-level block references share their block's primitives with the references of the same rotation, scale and
  // ByBlock properties (block instances) instead of each holding its own.
  void shareBlockDefinitions(bool share) { m_shareBlocks = share; }

  // Points one display list holds at most (their memory, not the time, is the limit).
  static constexpr size_t kMaxPoints = 16u << 20;
  // Work of a text in the walk's budget, against 1 for an entity or another primitive.
  static constexpr uint64_t kTextWork = 20;
  // Work a block's walk is allowed for each of its own entities, above the walk's default budget: a drawing of
  // many entities is drawn whole, while what its blocks multiply stays bounded.
  static constexpr uint64_t kWorkPerEntity = 64;

private:
  friend class OdGiDisplayListBuild;  // joins the lists of ranges vectorised apart
  struct Traits {
    // Entity coordinates to world, and its largest axis scale (asked for by every entity's linetype scale).
    void setXform(const OdGeMatrix3d& m) { xform = m; xformScale = m.scale(); }
    OdGeMatrix3d xform;                 // set through setXform
    double xformScale = 1;
    OdGiColor blockColor = OdGiColor::index(7);
    OdDbStub* blockLayer = nullptr;     // what layer 0 becomes
    OdDbStub* blockLinetype = nullptr;  // what ByBlock linetypes become
    int16_t blockLineWeight = 25;
    OdDbStub* outerLayer = nullptr;
    int depth = 0;
  };
  struct Style {
    OdGiColor color;
    OdDbStub* layer = nullptr;
    int16_t lineWeight = 0;
    const OdDbLinetypeTableRecord* linetype = nullptr;
    double ltScale = 1;
  };
  class Impl;
  // vectorizeEntity's work; allocation failure leaves it to its caller.
  void recordEntity(const OdDbEntity& ent);
  void entity(const OdDbEntity& ent, const Traits& t);
  Style styleOf(const OdDbEntity& ent, const Traits& t) const;
  Traits childTraits(const OdDbEntity& ref, const Traits& t, const OdGeMatrix3d& blockToWorld) const;
  void block(OdDbObjectId blockId, const OdDbEntity& ref, const Traits& t, const OdGeMatrix3d& blockToWorld, bool skipAttDefs);
  // A reference's block without its attribute definitions: an instance of a shared definition where it can be one,
  // else drawn in place.
  void placeBlock(OdDbObjectId blockId, const OdDbEntity& ref, const Traits& t, const OdGeMatrix3d& blockToWorld);
  struct Definition {
    bool shared = false;  // else drawn in place for each reference (its construction lines reach across the view)
    uint32_t firstPrimitive = 0, numPrimitives = 0;  // into the list's blockPrimitives
    uint64_t work = 0;    // what building it cost the walk: each further reference costs as much
    unsigned failures = 0;  // entities of the block that failed while it was built
    // [begin, end) of what it holds in the list's vectors (its primitives are in blockPrimitives).
    std::pair<uint32_t, uint32_t> points, loops, arcs, axes, texts, images;
  };
  Definition defineBlock(OdDbObjectId blockId, const OdDbEntity& ref, const Traits& t, const OdGeMatrix3d& linear);
  // What tells definitions apart: the block, the ByBlock properties and layer its entities take, and the
  // rotation and scale (bit for bit), so that shared primitives are what each reference would have made.
  struct DefinitionKey {
    OdDbStub* block;
    uint32_t color;
    OdDbStub* layer;
    OdDbStub* linetype;
    int16_t lineWeight;
    double linear[9];
    bool operator<(const DefinitionKey& o) const;
  };

  // emission (points already in world coordinates)
  void polyline(const Style& s, const std::vector<OdGePoint3d>& pts, bool closed, bool applyLinetype = true);
  void polygon(const Style& s, const std::vector<std::vector<OdGePoint3d>>& loops);
  void text(const Style& s, const OdGiTextRun& run);
  // A primitive of the kind in the style's colour, lineweight and layer.
  OdGiPrimitive primitive(OdGiPrimitive::Kind kind, const Style& s);
  // Indices into the list's layers and fonts, each entered once.
  uint32_t layerIndex(OdDbStub* layer);
  uint32_t styleIndex(OdGiColor color, int16_t lineWeight, uint32_t layer);
  uint32_t fontIndex(const OdString& typeface, bool bold, bool italic);
  void pushPolyline(const Style& s, const OdGePoint3d* p, size_t n, bool closed);
  // One straight piece without a linetype (as polyline of the two points with applyLinetype false).
  void segment(const Style& s, const OdGePoint3d& a, const OdGePoint3d& b) {
    const OdGePoint3d ends[2] = {a, b};
    pushPolyline(s, ends, 2, false);
  }
  // A polyline whose segments may be arcs (sorted by segment); drawn without a linetype.
  void pushPath(const Style& s, const OdGePoint3d* pts, size_t numPts, const OdGiArc* arcs, size_t numArcs, bool closed);
  // An elliptic arc from start through sweep (a whole curve when full), kept as a curve unless a
  // linetype has to walk along it.
  void curve(const Style& s, const OdGePoint3d& c, const OdGeVector3d& x, const OdGeVector3d& y, double start, double sweep, bool full);

  // entity kinds
  void point(const OdDbPoint& e, const Style& s, const Traits& t);
  void lwpolyline(const OdDbPolyline& e, const Style& s, const Traits& t);
  void polylineBase(const OdDbPolylineBase& e, const Style& s, const Traits& t);
  void spline(const OdDbSpline& e, const Style& s, const Traits& t);
  void hatch(const OdDbHatch& e, const Style& s, const Traits& t);
  void gradientHatch(const OdDbHatch& e, const Style& s, const std::vector<std::vector<OdGePoint2d>>& loops, const OdGeMatrix3d& toWorld);
  void rasterImage(const OdDbRasterImage& e, const Style& s, const Traits& t);
  void dbText(const OdDbText& e, const Style& s, const Traits& t);
  void mtext(const OdDbMText& e, const Style& s, const Traits& t);
  void leader(const OdDbLeader& e, const Style& s, const Traits& t);
  // An arrow len long (world units) at tip pointing away from next: the arrow block, else a closed
  // filled triangle. Nothing when the segment is too short to hold it.
  void arrowHead(const Style& s, OdDbObjectId arrowBlock, const OdDbEntity& ref, const Traits& t, const OdGePoint3d& tip,
                 const OdGePoint3d& next, double len, const OdGeVector3d& normal);
  void mleader(const OdDbMLeader& e, const Style& s, const Traits& t);
  void mline(const OdDbMline& e, const Style& s, const Traits& t);
  void subDMesh(const OdDbSubDMesh& e, const Style& s, const Traits& t);
  // The graphics saved with an entity of a kind drawn no other way (proxy graphics).
  void proxyGraphics(const OdDbEntity& e, const Traits& t);
  OdString typefaceOf(OdDbObjectId style) const;
  // Text output: shape fonts become strokes; TrueType text (and text whose shape font is not found)
  // goes to the device.
  struct TextFont {
    std::shared_ptr<const OdGiShxFont> shx, big;
    OdString typeface;  // what the device draws with when no shape font does
    int codePage = 0;   // of the big font's double-byte codes
    int shxCodePage = 0;  // of an 8-bit shape font (the drawing's)
    bool vertical = false;  // characters stacked downwards (a vertical style of a font that has them)
    bool bold = false, italic = false;  // of a TrueType style
  };
  const TextFont& fontOfStyle(OdDbObjectId style);
  const TextFont& fontNamed(const TextFont& base, const OdString& name, bool shapeFont);
  // Width of a text in units of its height (width factor 1); bold widens TrueType text.
  static double advanceUnits(const TextFont& f, const std::wstring& text, bool bold = false);
  // Depth of the font's descenders below the baseline, in units of its height.
  static double descentUnits(const TextFont& f);
  // xUnit: one text height along the baseline (times the width factor); yUnit: one height up the characters.
  // advance: advanceUnits of the text, when the caller has it already (negative: worked out here).
  void emitText(const Style& s, const TextFont& f, const std::wstring& text, const OdGePoint3d& origin, const OdGeVector3d& xUnit,
                const OdGeVector3d& yUnit, bool bold, bool italic, double advance = -1);
  // The shape or text of a complex linetype element ending at a point of a path going along dir.
  void linetypeElement(const Style& s, const OdDbLinetypeTableRecord::Dash& d, const OdGePoint3d& at, const OdGeVector3d& dir);
  // Length of construction lines and rays: ten times the drawing's extents.
  double infiniteLength();

  // Room for n more points and one more primitive of that much work; false (and the list truncated) when there is
  // none.
  bool room(size_t n, uint64_t work = 1);
  const OdDbLayerTableRecord* layerRecord(OdDbStub* layer) const;

  const OdDbDatabase& m_db;
  OdGiDisplayList& m_out;
  OdDbBlockWalk m_walk;
  size_t m_pointsAsked = 0;  // the most points the list was asked to hold (room's limit was checked against)
  // A range of a build on several threads: it changes nothing shared (where it would, it stops, and the build takes
  // the serial road).
  bool m_inRange = false;
  // The walk is this thread's current one (vectorizeEntities joined it for its range of entities).
  bool m_joined = false;
  OdDbStub* m_layer0 = nullptr;
  OdDbStub* m_byLayerLinetype = nullptr;
  OdDbStub* m_byBlockLinetype = nullptr;
  // The records of the last few layers and linetypes seen: entities come in runs on a handful of them, and a cast
  // for each entity costs more than drawing a line.
  template <class T> class RecordCache {
  public:
    const T* of(OdDbStub* stub) {
      for (const auto& e : m_entries)
        if (e.first == stub && stub) return e.second;
      const T* record = stub && stub->object ? dynamic_cast<const T*>(stub->object.get()) : nullptr;
      m_entries[m_next] = {stub, record};
      m_next = (m_next + 1) % kSize;
      return record;
    }

  private:
    static constexpr size_t kSize = 8;
    std::pair<OdDbStub*, const T*> m_entries[kSize] = {};
    size_t m_next = 0;
  };
  // Scratch of lwpolyline's curved path (nothing it calls uses them): no allocation for each polyline.
  std::vector<OdGePoint3d> m_pathPoints;
  std::vector<OdGiArc> m_pathArcs;
  mutable RecordCache<OdDbLayerTableRecord> m_layers;
  mutable RecordCache<OdDbLinetypeTableRecord> m_linetypes;
  const OdDbLinetypeTableRecord* m_entityLinetype = nullptr;
  std::vector<std::pair<size_t, size_t>> m_unboundedPoints;  // points of the current entity's infinite lines
  std::unordered_map<OdDbStub*, TextFont> m_styleFonts;
  std::map<std::wstring, TextFont> m_namedFonts;
  std::unordered_map<OdDbStub*, std::shared_ptr<const OdGiShxFont>> m_shapeFiles;  // of linetype shape styles
  std::unordered_map<OdDbStub*, OdString> m_imagePaths;  // image definition: the file found for it
  std::unordered_map<OdDbStub*, uint32_t> m_layerIndices;
  OdDbStub* m_lastLayer = nullptr;
  uint32_t m_lastLayerIndex = 0;
  std::map<std::tuple<uint32_t, int16_t, uint32_t>, uint32_t> m_styleIndices;  // (colour, lineweight, layer): style
  uint32_t m_lastStyle = UINT32_MAX;  // into the list's styles: the one styleIndex gave last
  std::map<std::tuple<std::wstring, bool, bool>, uint32_t> m_fontIndices;
  uint32_t m_lastFont = UINT32_MAX;  // into the list's fonts: the one fontIndex gave last
  bool m_shareBlocks = false;
  std::map<DefinitionKey, Definition> m_definitions;
  // Points and arcs of the definitions built while recording the current entity: not its own, left out of its
  // extents (its instances add theirs).
  std::vector<std::pair<size_t, size_t>> m_definitionPoints, m_definitionArcs;
};

// The circle of a bulged polyline segment from a to b: its centre, radius, the angle of a and the signed
// included angle; false for a straight segment.
bool odgiBulgeArc(const OdGePoint2d& a, const OdGePoint2d& b, double bulge, OdGePoint2d& center, double& radius, double& start,
                  double& sweep);
// Points along a bulged polyline segment from a to b (b included, a not), in the segment's plane.
void odgiBulgePoints(const OdGePoint2d& a, const OdGePoint2d& b, double bulge, std::vector<OdGePoint2d>& out);
// Points of an elliptic arc from start to end parameter (both included); xAxis and yAxis carry the radii.
void odgiArcPoints(const OdGePoint3d& c, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis, double start, double end,
                   std::vector<OdGePoint3d>& out);
// Evaluates a B-spline (rational when weights are given) at n+1 even parameter steps.
bool odgiSplinePoints(int degree, const std::vector<double>& knots, const std::vector<OdGePoint3d>& ctrl,
                      const std::vector<double>& weights, std::vector<OdGePoint3d>& out);
