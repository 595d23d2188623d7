// The benchmark plan written directly as DXF text, fast enough for drawings of hundreds of megabytes: the
// grid of make_bench_dxf.py (lines, bulged polylines, arcs, circles, texts, solid hatches and block
// references with two attributes) in an R2000 file.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace benchplan {

// Emits DXF as pairs of a group code line and a value line straight into the stdio stream, so
// memory use does not grow with the size of the plan. It does not own the file: writePlan opens
// and closes it, and write errors stay in the stream until they are checked there.
class Writer {
public:
  explicit Writer(std::FILE* f) : m_f(f) {}
  void tag(int code, const char* value) { std::fprintf(m_f, "%3d\n%s\n", code, value); }
  void tag(int code, const std::string& value) { tag(code, value.c_str()); }
  // Ten significant digits keep coordinates such as 1234567.2 intact, and whole numbers come out
  // without a decimal point.
  void num(int code, double v) { std::fprintf(m_f, "%3d\n%.10g\n", code, v); }
  void integer(int code, long long v) { std::fprintf(m_f, "%3d\n%lld\n", code, v); }
  void handle(int code, uint64_t h) { std::fprintf(m_f, "%3d\n%llX\n", code, static_cast<unsigned long long>(h)); }
  // The y and z codes follow from the x code: code 11 writes 11, 21 and 31, with z fixed at 0.
  void point(int code, double x, double y) { num(code, x); num(code + 10, y); num(code + 20, 0); }
  uint64_t next() { return m_handle++; }
  // The common part of an entity record in the given owner.
  void entity(const char* type, uint64_t owner, const char* layer, const char* subclass) {
    tag(0, type);
    // Each call uses up one handle, so a caller that needs this entity's handle must read
    // handseed() before the call.
    handle(5, next());
    handle(330, owner);
    tag(100, "AcDbEntity");
    tag(8, layer);
    tag(100, subclass);
  }
  uint64_t handseed() const { return m_handle; }

private:
  std::FILE* m_f;
  // Generated handles start above the fixed ones in writePlan, the highest of which is 0x30, so
  // the two ranges cannot collide.
  uint64_t m_handle = 0x100;
};

// Writes a plan of about `megabytes` MB; false when the file cannot be written.
inline bool writePlan(const char* path, double megabytes) {
  // Binary mode keeps the line ends as single newlines on Windows too.
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  Writer w(f);
  const uint64_t blockRecordTable = 1, layerTable = 2, modelRecord = 0x20, paperRecord = 0x21, taggedRecord = 0x22,
                 rootDictionary = 0x30;
  const char* layers[] = {"0", "LINES", "CURVES", "TEXT", "FILL", "BLOCKS"};

  w.tag(0, "SECTION"); w.tag(2, "HEADER");
  w.tag(9, "$ACADVER"); w.tag(1, "AC1015");
  w.tag(9, "$INSUNITS"); w.integer(70, 4);
  w.tag(0, "ENDSEC");

  w.tag(0, "SECTION"); w.tag(2, "TABLES");
  // The 6 is the number of entries in the layers array and has to change with it.
  w.tag(0, "TABLE"); w.tag(2, "LAYER"); w.handle(5, layerTable); w.tag(100, "AcDbSymbolTable"); w.integer(70, 6);
  for (const char* l : layers) {
    w.tag(0, "LAYER"); w.handle(5, w.next()); w.handle(330, layerTable); w.tag(100, "AcDbSymbolTableRecord");
    w.tag(100, "AcDbLayerTableRecord"); w.tag(2, l); w.integer(70, 0); w.integer(62, 7); w.tag(6, "Continuous");
  }
  w.tag(0, "ENDTAB");
  w.tag(0, "TABLE"); w.tag(2, "BLOCK_RECORD"); w.handle(5, blockRecordTable); w.tag(100, "AcDbSymbolTable"); w.integer(70, 3);
  const std::pair<uint64_t, const char*> records[] = {{modelRecord, "*Model_Space"}, {paperRecord, "*Paper_Space"}, {taggedRecord, "TAGGED"}};
  for (const auto& r : records) {
    w.tag(0, "BLOCK_RECORD"); w.handle(5, r.first); w.handle(330, blockRecordTable); w.tag(100, "AcDbSymbolTableRecord");
    w.tag(100, "AcDbBlockTableRecord"); w.tag(2, r.second);
  }
  w.tag(0, "ENDTAB");
  w.tag(0, "ENDSEC");

  w.tag(0, "SECTION"); w.tag(2, "BLOCKS");
  // Every block record gets a matching BLOCK and ENDBLK under the same name and owner; only TAGGED
  // has content, and its flag 2 announces attribute definitions.
  for (const auto& r : records) {
    w.entity("BLOCK", r.first, "0", "AcDbBlockBegin");
    w.tag(2, r.second); w.integer(70, r.first == taggedRecord ? 2 : 0); w.point(10, 0, 0); w.tag(3, r.second);
    if (r.first == taggedRecord) {
      w.entity("LINE", taggedRecord, "0", "AcDbLine"); w.point(10, 0, 0); w.point(11, 1, 0);
      w.entity("CIRCLE", taggedRecord, "0", "AcDbCircle"); w.point(10, 0.5, 0); w.num(40, 0.25);
      const std::pair<const char*, double> defs[] = {{"ID", -0.5}, {"NAME", -0.8}};
      for (const auto& d : defs) {
        w.entity("ATTDEF", taggedRecord, "0", "AcDbText"); w.point(10, 0, d.second); w.num(40, 0.2); w.tag(1, "");
        w.tag(100, "AcDbAttributeDefinition"); w.tag(3, d.first); w.tag(2, d.first); w.integer(70, 0);
      }
    }
    w.entity("ENDBLK", r.first, "0", "AcDbBlockEnd");
  }
  w.tag(0, "ENDSEC");

  w.tag(0, "SECTION"); w.tag(2, "ENTITIES");
  // About 830 bytes per cell (the script writes the same cells in 960).
  const long cells = long(megabytes * 1024 * 1024 / 830);
  // The grid is square, so the count is rounded down: 1 MB gives 1263 cells, side 35 and thus 1225
  // cells. A size of 0 still writes one cell.
  const long side = std::max(1L, long(std::sqrt(double(cells))));
  char text[64];
  for (long i = 0; i < side; ++i)
    for (long j = 0; j < side; ++j) {
      const double x = i * 10.0, y = j * 10.0;
      w.entity("LINE", modelRecord, "LINES", "AcDbLine"); w.point(10, x, y); w.point(11, x + 5, y + 5);
      w.entity("LWPOLYLINE", modelRecord, "LINES", "AcDbPolyline"); w.integer(90, 4); w.integer(70, 1);
      // Vertices are written with num because a lightweight polyline has no z per vertex. The
      // bulge 0.5 belongs to the vertex before it, so the arc, about 106 degrees, runs from the
      // third corner to the fourth.
      w.num(10, x); w.num(20, y); w.num(10, x + 2); w.num(20, y); w.num(10, x + 2); w.num(20, y + 2); w.num(42, 0.5);
      w.num(10, x); w.num(20, y + 2);
      w.entity("ARC", modelRecord, "CURVES", "AcDbCircle"); w.point(10, x + 5, y); w.num(40, 1.5);
      w.tag(100, "AcDbArc"); w.num(50, 0); w.num(51, 135);
      w.entity("CIRCLE", modelRecord, "CURVES", "AcDbCircle"); w.point(10, x + 7, y + 7); w.num(40, 1.0);
      std::snprintf(text, sizeof text, "cell %ld %ld", i, j);
      w.entity("TEXT", modelRecord, "TEXT", "AcDbText"); w.point(10, x, y + 8); w.num(40, 0.5); w.tag(1, text);
      w.tag(100, "AcDbText");
      if ((i + j) % 4 == 0) {
        w.entity("HATCH", modelRecord, "FILL", "AcDbHatch"); w.point(10, 0, 0); w.num(210, 0); w.num(220, 0); w.num(230, 1);
        w.tag(2, "SOLID"); w.integer(70, 1); w.integer(71, 0); w.integer(91, 1);
        // The single boundary loop is a closed polyline without bulges; the 4 must match the
        // corners that follow.
        w.integer(92, 3); w.integer(72, 0); w.integer(73, 1); w.integer(93, 4);
        w.num(10, x + 3); w.num(20, y + 3); w.num(10, x + 4); w.num(20, y + 3); w.num(10, x + 4); w.num(20, y + 4);
        w.num(10, x + 3); w.num(20, y + 4); w.integer(97, 0);
        w.integer(75, 1); w.integer(76, 1); w.integer(98, 0);
      }
      if ((i + j) % 3 == 0) {
        // Peeks at the handle the INSERT is about to take, so that its attributes and SEQEND can
        // name it as owner. No entity may be written in between.
        const uint64_t ref = w.handseed();
        w.entity("INSERT", modelRecord, "BLOCKS", "AcDbBlockReference"); w.integer(66, 1); w.tag(2, "TAGGED");
        w.point(10, x + 8, y + 2);
        std::snprintf(text, sizeof text, "%ld-%ld", i, j);
        // Holds a pointer to text, which must stay unchanged until the loop ends. Cell (2, 1) has
        // its reference at (28, 12), with ID "2-1" at y 11.5 and NAME at 11.2, the same offsets as
        // in the definitions.
        const std::pair<const char*, const char*> atts[] = {{"ID", text}, {"NAME", "part"}};
        double dy = -0.5;
        for (const auto& a : atts) {
          w.entity("ATTRIB", ref, "BLOCKS", "AcDbText"); w.point(10, x + 8, y + 2 + dy); w.num(40, 0.2); w.tag(1, a.second);
          w.tag(100, "AcDbAttribute"); w.tag(2, a.first); w.integer(70, 0);
          dy = -0.8;
        }
        w.entity("SEQEND", ref, "BLOCKS", "AcDbEntity");
      }
    }
  w.tag(0, "ENDSEC");

  w.tag(0, "SECTION"); w.tag(2, "OBJECTS");
  w.tag(0, "DICTIONARY"); w.handle(5, rootDictionary); w.handle(330, 0); w.tag(100, "AcDbDictionary");
  w.tag(0, "ENDSEC");
  w.tag(0, "EOF");
  // The error flag is read before fclose ends the stream's life. The close comes first in the
  // return so that it runs even after an error, and a failed final flush also gives false.
  const bool ok = std::ferror(f) == 0;
  return std::fclose(f) == 0 && ok;
}

}  // namespace benchplan
