// What the vectoriser makes of a block: world-space primitives (polylines, filled polygons, texts)
// with resolved colours, lineweights and layers, grouped by the top-level entity they came from.
// Views draw from it at any zoom without reading the database again.
#pragma once
#include "kit/GeExtents3d.h"
#include "kit/OdString.h"
#include "kit/db/DbObjectId.h"

class OdDbEntity;
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

// Colour of a primitive: an index resolved through the device palette when drawn, a true colour, or
// the device background (wipeouts).
class OdGiColor {
public:
  static OdGiColor index(int i) { return OdGiColor(kIndexFlag | uint32_t(i & 0xFF)); }
  static OdGiColor rgb(uint32_t rrggbb) { return OdGiColor(rrggbb & 0xFFFFFF); }
  static OdGiColor background() { return OdGiColor(kBackgroundFlag); }
  OdGiColor() = default;
  bool isIndex() const { return (m_v & kIndexFlag) != 0; }
  bool isBackground() const { return (m_v & kBackgroundFlag) != 0; }
  int colorIndex() const { return int(m_v & 0xFF); }
  uint32_t rrggbb() const { return m_v & 0xFFFFFF; }
  uint32_t raw() const { return m_v; }
  bool operator==(const OdGiColor& o) const { return m_v == o.m_v; }

private:
  static constexpr uint32_t kIndexFlag = 0x80000000u, kBackgroundFlag = 0x40000000u;
  explicit OdGiColor(uint32_t v) : m_v(v) {}
  uint32_t m_v = kIndexFlag | 7;
};

// The face a device draws a text run with; runs of one style share it.
struct OdGiTextFont {
  OdString typeface;  // TrueType face or font file name from the style; empty for the default
  bool bold = false, italic = false;  // TrueType weight and slant asked for by the style or the text's codes
};

// A text run as the vectoriser makes it and readers take it (OdGiDisplayList::text): the characters stay the
// list's or the caller's.
struct OdGiTextRun {
  std::wstring_view text;
  OdGePoint3d origin;   // lower left of the first character on the baseline
  OdGeVector3d xDir;    // along the baseline, length = the text's width factor times its height
  OdGeVector3d yDir;    // up the characters, length = the text height (capitals; oblique texts lean it)
  double estimatedWidth = 0;  // world length of the baseline, estimated from the characters' advances
  uint32_t font = 0;          // into the list's fonts
};

// How a list keeps a text run: its characters in the list's textChars; origin and first direction as x and y. The
// second direction is not kept where it is the first turned a quarter turn about z (texts of width factor 1 in the
// plane) and all three lie in the plane z = +0; otherwise the list's textExtras hold it at `extra`, followed, for a
// run out of the plane, by (origin z, xDir z, 0).
struct OdGiTextRecord {
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  uint32_t firstChar = 0;
  uint32_t numChars : 31;
  uint32_t raised : 1;
  double originX = 0, originY = 0, xDirX = 0, xDirY = 0;
  double estimatedWidth = 0;
  uint32_t font = 0;
  uint32_t extra = kNone;  // into textExtras
  OdGiTextRecord() : numChars(0), raised(0) {}
  // Entries of textExtras the run holds.
  uint32_t numExtras() const { return extra == kNone ? 0 : raised ? 2 : 1; }
};

// A raster image: its source (a file found for it, or the image definition carrying encoded bytes),
// its placement in world space and its clip boundary (world points, none for the whole image).
struct OdGiImageRun {
  OdString sourcePath;          // resolved through the host's file search; empty when not found
  OdDbStub* imageDef = nullptr; // the definition (its embedded bytes are read at draw time)
  double width = 0, height = 0; // pixels
  OdGePoint3d origin;           // outer corner of the upper-left pixel
  OdGeVector3d u, v;            // one pixel right, one pixel down
  std::vector<OdGePoint3d> clip;
  bool clipInverted = false;
  int brightness = 50, contrast = 50, fade = 0;
  bool transparent = false;
};

// A curved segment of a polyline primitive: from its point `segment` to the next (to the first for the
// closing segment of a closed one) the path follows center + xAxis cos t + yAxis sin t for t from start
// to start + sweep (negative sweeps run clockwise). Kept as the curve, not as points: devices
// tessellate it for the zoom they draw at, and any affine transform of the curve stays exact.
struct OdGiArc {
  OdGePoint3d center;
  OdGeVector3d xAxis, yAxis;
  double start = 0, sweep = 0;
  uint32_t segment = 0;
};

// How a list keeps an arc: the second axis is stored only when it is not the first turned a quarter turn
// about z, which circles and arcs of plane drawings are, rotated and uniformly scaled too; centre and first axis
// keep x and y only while they lie in the plane z = +0.
struct OdGiArcRecord {
  static constexpr uint32_t kQuarterTurn = 0xFFFFFFFFu;
  double centerX = 0, centerY = 0, xAxisX = 0, xAxisY = 0;
  double start = 0, sweep = 0;
  uint32_t segment : 31;
  // Centre or first axis out of the plane: the second axis is stored, and after it (centre z, first axis z, 0).
  uint32_t raised : 1;
  uint32_t yAxis = kQuarterTurn;  // into the list's arcAxes
  OdGiArcRecord() : segment(0), raised(0) {}
};

// Segments that draw an arc of `sweep` radians whose radius is radiusPx device pixels, within a fiftieth
// of a pixel of the true curve (at least 8 and at most 1024 a full turn; at least 128 from 16 pixels on).
int odgiArcSegments(double sweep, double radiusPx);
// Adds the arc's exact extents: its end points and the extremes of each coordinate it passes.
void odgiAddArcExtents(const OdGiArc& arc, OdGeExtents3d& ext);

// A block reference drawn from primitives it shares with the block's other references of the same rotation,
// scale and ByBlock properties: theirs, moved by the offset (added to their world points as they are drawn, so
// that they land where the reference's own would).
struct OdGiBlockInstance {
  OdGeVector3d offset;
  uint32_t firstPrimitive = 0, numPrimitives = 0;  // into blockPrimitives
};

// How primitives look: drawings have few looks for many primitives, so a list keeps each once (its styles).
struct OdGiPrimitiveStyle {
  OdGiColor color;
  int16_t lineWeight = 0;  // hundredths of a millimetre
  // Into layers: the effective layer (layer 0 inside blocks takes the reference's). The top-level entity's own layer
  // is the list's to tell (OdGiDisplayList::outerLayerOf).
  uint32_t layer = 0;
  bool operator==(const OdGiPrimitiveStyle& o) const { return color == o.color && lineWeight == o.lineWeight && layer == o.layer; }
};

struct OdGiPrimitive {
  enum Kind : uint8_t { kPolyline, kPolygon, kText, kImage, kInstance };
  Kind kind = kPolyline;
  bool closed = false;  // polyline: last point joins the first
  uint32_t style = 0;   // into styles: colour, lineweight and layer
  uint32_t firstPoint = 0, numPoints = 0;  // into points (polygon: all loops one after another)
  // What the kind adds: a polyline's curved segments (into arcs, by segment), a polygon's loops (into
  // loopSizes), a text's or an image's run (into texts or images; its frame is in points), a block
  // instance (into instances; each shared primitive shows by its own layer and this one's outer layer).
  uint32_t firstPart = 0, numParts = 0;

  uint32_t firstArc() const { return firstPart; }
  uint32_t numArcs() const { return kind == kPolyline ? numParts : 0; }
  uint32_t firstLoop() const { return firstPart; }
  uint32_t numLoops() const { return kind == kPolygon ? numParts : 0; }
  uint32_t text() const { return firstPart; }
  uint32_t instance() const { return firstPart; }
};

// The world points of a list's primitives. Plane drawings, nearly all, have every point in the plane z = +0: the
// array keeps x and y alone (16 bytes a point, not 24) until a point off that plane comes, and from then on the z
// values of all, each exactly as given. Changes either happen whole or leave the array as it was.
class OdGiPointArray {
public:
  size_t size() const { return m_xy.size(); }
  bool empty() const { return m_xy.empty(); }
  size_t capacity() const { return m_xy.capacity(); }
  // Every point lies in the plane z = +0 and no z is kept.
  bool flat() const { return m_z.empty(); }
  OdGePoint3d operator[](size_t i) const { return OdGePoint3d(m_xy[i].x, m_xy[i].y, m_z.empty() ? 0.0 : m_z[i]); }
  OdGePoint3d back() const { return (*this)[size() - 1]; }
  void reserve(size_t n);
  void push_back(const OdGePoint3d& p) { append(&p, 1); }
  void append(const OdGePoint3d* p, size_t n);
  // Appends the points [begin, end) of another array.
  void append(const OdGiPointArray& from, size_t begin, size_t end);
  // Only ever shortens (growing it would have to invent points).
  void resize(size_t n);
  void clear() { *this = OdGiPointArray(); }
  void shrink_to_fit();
  size_t memoryBytes() const { return m_xy.capacity() * sizeof(m_xy[0]) + m_z.capacity() * sizeof(double); }
  // Each block the array holds and its size in bytes, for a caller that hands pages back before they are freed.
  template <class F> void forEachBlock(const F& f) const {
    f(static_cast<const void*>(m_xy.data()), m_xy.capacity() * sizeof(m_xy[0]));
    f(static_cast<const void*>(m_z.data()), m_z.capacity() * sizeof(double));
  }

private:
  struct XY {
    double x, y;
  };
  std::vector<XY> m_xy;
  std::vector<double> m_z;  // empty while flat, else one for each point
};

// Four-byte aligned: in 32 bits, 44 bytes a record instead of 48 (x86 reads doubles at any address).
#pragma pack(push, 4)
struct OdGiEntityRecord {
  OdDbStub* id = nullptr;  // the top-level entity of the block
  uint32_t firstPrimitive = 0;
  uint32_t numPrimitives : 28;
  // The entity's own layer (frozen there, it hides every primitive of the entity, a reference's too) is its first
  // primitive's, as it is for all but references drawn in place; others are in the list's outerLayers.
  uint32_t ownLayer : 1;
  // The id's object is the entity drawn, not a copy made for drawing: it is read for its highlight while drawing
  // (OdGiDisplayList::entityOf).
  uint32_t owned : 1;
  // Draws construction lines or rays: their lines cross any view and stay out of the extents, which
  // hold the rest of the entity (invalid when nothing else).
  uint32_t unbounded : 1;
  // The extents lie in the plane z = 0, as nearly all do: the record keeps x and y, and the list gives them back
  // whole (OdGiDisplayList::extentsOf). Others are in the list's solidExtents.
  uint32_t flat : 1;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  OdGiEntityRecord() : numPrimitives(0), ownLayer(0), owned(0), unbounded(0), flat(0) {}
};
#pragma pack(pop)

class OdGiDisplayList {
public:
  OdGiPointArray points;
  std::vector<uint32_t> loopSizes;
  std::vector<OdGiArcRecord> arcs;
  std::vector<OdGeVector3d> arcAxes;  // second axes of the arcs that need one
  std::vector<OdGiTextRecord> texts;
  std::vector<wchar_t> textChars;       // the characters of the text runs, one after another
  std::vector<OdGeVector3d> textExtras; // second directions and heights of the text runs that need them
  std::vector<OdGiTextFont> fonts;
  std::vector<OdGiImageRun> images;
  std::vector<OdGiPrimitive> primitives;
  std::vector<OdGiEntityRecord> entities;
  std::vector<OdGiBlockInstance> instances;
  std::vector<OdGiPrimitive> blockPrimitives;  // what block instances share
  std::vector<OdGiPrimitiveStyle> styles;  // what primitives' style indices stand for
  std::vector<OdDbStub*> layers;  // what the styles' and entities' layer indices stand for
  // Extents of the entities not flat, by their index in entities, in that order.
  std::vector<std::pair<uint32_t, OdGeExtents3d>> solidExtents;
  // Own layers (into layers) of the entities whose first primitive lies on another, by their index in entities, in
  // that order.
  std::vector<std::pair<uint32_t, uint32_t>> outerLayers;
  OdGeExtents3d extents;  // of every primitive but construction lines and rays
  // Entities that failed to vectorise (skipped).
  unsigned failures = 0;
  // The drawing was too large for one list (its work budget or size limit): what follows was skipped.
  bool truncated = false;

  void clear() { *this = OdGiDisplayList(); }
  size_t size() const { return primitives.size(); }
  OdGiArc arc(size_t i) const;
  void addArc(const OdGiArc& a);
  // The text run at index i of texts; its characters are the list's, valid while the list is not changed.
  OdGiTextRun text(size_t i) const;
  void addText(const OdGiTextRun& t);
  OdDbStub* layerOf(uint32_t index) const { return index < layers.size() ? layers[index] : nullptr; }
  const OdGiPrimitiveStyle& styleOf(const OdGiPrimitive& p) const { return styles[p.style]; }
  // Gives back what the vectors reserved beyond their contents, one vector at a time; a vector with little to
  // give back keeps it rather than be copied whole.
  void shrinkToFit();
  // Bytes held by the list and the texts, images and clips it owns.
  size_t memoryBytes() const;
  // The world points of a polyline or polygon primitive, curved segments tessellated as for a
  // radius of radiusPx pixels (the default gives 128 steps a turn, the resolution curves were always
  // picked and clipped with, with a point at every quarter turn). A closed polyline does not repeat
  // its first point.
  // An instance's primitives give their points moved by its offset.
  void pathPoints(const OdGiPrimitive& p, std::vector<OdGePoint3d>& out, double radiusPx = 50,
                  const OdGeVector3d& offset = OdGeVector3d()) const;
  // Adds the exact world extents of a primitive (moved by offset; an instance's are those of its primitives).
  void addExtents(const OdGiPrimitive& p, OdGeExtents3d& ext, const OdGeVector3d& offset = OdGeVector3d()) const;
  // The exact world extents of the entity at index i of entities (construction lines and rays left out; invalid
  // when nothing else).
  OdGeExtents3d extentsOf(size_t i) const;
  // The entity a record was drawn from where the database owns it, else null. Objects keep their place for the
  // database's life, and the database outlives its display lists.
  static const OdDbEntity* entityOf(const OdGiEntityRecord& rec);
  // The own layer of the entity at index i of entities (into layers).
  uint32_t outerLayerOf(size_t i) const;
  // Appends the entity with its extents and its own layer (its primitives are in the list already).
  void addEntity(OdGiEntityRecord rec, const OdGeExtents3d& extents, uint32_t outerLayer);
  // Primitives of one top-level entity.
  std::vector<const OdGiPrimitive*> primitivesOf(OdDbObjectId id) const;
};
