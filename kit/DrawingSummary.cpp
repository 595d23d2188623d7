/*
 * Tallies a database's entities by type name and renders the tally as JSON or as text. of() fills
 * the struct in three passes: layouts, layers, then block definitions. The layout pass has to run
 * before the block pass, because it collects the record ids the block pass leaves out. Both
 * writers read nothing but the finished struct, and since the tallies are std::maps, types come
 * out sorted by name.
 */
#include "kit/DrawingSummary.h"
#include "kit/db/DbEntity.h"
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Adds to out instead of replacing it, so one map can gather the totals of many records, as
// blockEntities does. Only the record's own ids are walked: a block reference counts as one entity
// and its contents are not followed.
void countBlock(const OdDbBlockTableRecord& btr, std::map<std::string, int>& out) {
  // Counted by the record name's text pointer first (a handful of kinds, each name one literal), then
  // folded by name: no string or reference count per entity.
  std::vector<std::pair<const char*, int>> byName;
  const char* last = nullptr;
  int* lastCount = nullptr;
  const auto& ids = btr.entityIds;
  const size_t n = ids.size();
  for (size_t i = 0; i < n; ++i) {
#if defined(__GNUC__)
    // The walk waits on memory, object after object: ask for an object a few steps ahead meanwhile.
    // The stubs further ahead, so that reading the object pointer of the one 8 steps ahead does not wait either.
    if (i + 16 < n) __builtin_prefetch(ids[i + 16].stub());
    // The stub has to be read to reach its object pointer, hence the null test here, which the
    // line above does not need.
    if (i + 8 < n && ids[i + 8].stub()) __builtin_prefetch(ids[i + 8].stub()->object.get());
#endif
    const OdDbStub* stub = ids[i].stub();
    const OdDbObject* o = stub ? stub->object.get() : nullptr;
    // Empty ids, stubs without an object, erased objects and objects that are not entities are
    // left out of the count.
    if (!o || o->isErased() || !o->isEntity()) continue;
    const char* name = o->dxfName();
    // Entities of one kind often follow each other; such a run skips the search and goes straight
    // to the increment.
    if (name != last) {
      auto it = std::find_if(byName.begin(), byName.end(), [&](const auto& p) { return p.first == name; });
      if (it == byName.end()) it = byName.insert(byName.end(), {name, 0});
      last = name;
      // Taken again after each possible insert, since growing byName moves its elements and would
      // leave an older pointer dangling.
      lastCount = &it->second;
    }
    ++*lastCount;
  }
  // Merges by text: if one name turned up under two addresses with counts 3 and 4, both land in
  // the same entry as 7.
  for (const auto& [name, count] : byName) out[name] += count;
}

std::string jsonString(const std::string& s) {
  std::string o = "\"";
  // Read as unsigned so that UTF-8 bytes from 0x80 up do not turn negative, pass the
  // control-character test and get escaped.
  for (unsigned char c : s) {
    switch (c) {
      case '"': o += "\\\""; break;
      case '\\': o += "\\\\"; break;
      case '\n': o += "\\n"; break;
      case '\r': o += "\\r"; break;
      case '\t': o += "\\t"; break;
      default:
        if (c < 0x20) { char b[8]; std::snprintf(b, sizeof b, "\\u%04x", c); o += b; }
        else o += char(c);
    }
  }
  return o + "\"";
}

// JSON has no infinity or NaN, so those become null, in the text report too. 17 significant digits
// bring back the same double when parsed; 0.1 prints as 0.10000000000000001.
std::string num(double v) {
  if (!std::isfinite(v)) return "null";
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

std::string counts(const std::map<std::string, int>& m) {
  std::string o = "{";
  bool first = true;
  for (const auto& [k, v] : m) {
    if (!first) o += ", ";
    first = false;
    o += jsonString(k) + ": " + std::to_string(v);
  }
  return o + "}";
}

}  // namespace

OdDrawingSummary OdDrawingSummary::of(const OdDbDatabase& db) {
  OdDrawingSummary s;
  s.format = db.originalFileFormat().empty() ? "DXF" : db.originalFileFormat();
  s.version = db.getACADVER();
  s.units = db.getINSUNITS();
  s.extMin = db.getEXTMIN();
  s.extMax = db.getEXTMAX();
  std::vector<OdDbObjectId> layoutBlocks;
  for (const auto& l : db.layoutsInTabOrder()) {
    Layout out;
    out.name = l->name.toUtf8();
    out.tabOrder = l->tabOrder;
    // A layout whose block record does not open is still listed, with no entities.
    if (auto btr = l->blockRecord.openAs<OdDbBlockTableRecord>()) {
      countBlock(*btr, out.entities);
      layoutBlocks.push_back(btr->objectId());
    }
    s.layouts.push_back(std::move(out));
  }
  if (auto layers = db.table(db.getLayerTableId())) {
    for (const auto& id : layers->ids()) {
      auto l = id.openAs<OdDbLayerTableRecord>();
      if (!l) continue;
      s.layers.push_back({l->name.toUtf8(), l->colorIndex(), !l->isOff(), l->isFrozen()});
    }
  }
  if (auto blocks = db.table(db.getBlockTableId())) {
    for (const auto& id : blocks->ids()) {
      auto b = id.openAs<OdDbBlockTableRecord>();
      if (!b || b->isModelSpace() || b->isPaperSpace() || b->isLayout()) continue;
      bool isLayoutBlock = false;
      // Catches a record that a layout points to although its own tests above did not mark it as a
      // layout block; otherwise its entities would be counted twice.
      for (const auto& lb : layoutBlocks) if (lb == id) isLayoutBlock = true;
      if (isLayoutBlock) continue;
      ++s.blockCount;
      countBlock(*b, s.blockEntities);
    }
  }
  return s;
}

std::string OdDrawingSummary::toJson(const std::string& file) const {
  std::string o = "{\"file\": " + jsonString(file) + ", \"format\": " + jsonString(format) + ", \"version\": " + jsonString(version) +
                  ", \"units\": " + std::to_string(units) + ", \"extents\": [[" + num(extMin.x) + ", " + num(extMin.y) + ", " +
                  num(extMin.z) + "], [" + num(extMax.x) + ", " + num(extMax.y) + ", " + num(extMax.z) + "]], \"layouts\": [";
  for (size_t i = 0; i < layouts.size(); ++i) {
    if (i) o += ", ";
    o += "{\"name\": " + jsonString(layouts[i].name) + ", \"tab_order\": " + std::to_string(layouts[i].tabOrder) +
         ", \"entities\": " + counts(layouts[i].entities) + "}";
  }
  o += "], \"layers\": [";
  for (size_t i = 0; i < layers.size(); ++i) {
    if (i) o += ", ";
    o += "{\"name\": " + jsonString(layers[i].name) + ", \"color\": " + std::to_string(layers[i].color) +
         ", \"on\": " + (layers[i].on ? "true" : "false") + ", \"frozen\": " + (layers[i].frozen ? "true" : "false") + "}";
  }
  o += "], \"blocks\": {\"count\": " + std::to_string(blockCount) + ", \"entities\": " + counts(blockEntities) + "}}";
  return o;
}

std::string OdDrawingSummary::toText(const std::string& file) const {
  std::string o = file + "\n  format: " + format + " " + version + "\n  units: " + std::to_string(units) + "\n  extents: (" +
                  num(extMin.x) + ", " + num(extMin.y) + ", " + num(extMin.z) + ") - (" + num(extMax.x) + ", " + num(extMax.y) +
                  ", " + num(extMax.z) + ")\n  layouts:\n";
  for (const auto& l : layouts) {
    o += "    " + l.name + " (tab " + std::to_string(l.tabOrder) + ")";
    for (const auto& [k, v] : l.entities) o += " " + k + "=" + std::to_string(v);
    o += "\n";
  }
  o += "  layers:\n";
  // The on/off state is printed for each layer, "frozen" only where it applies.
  for (const auto& l : layers)
    o += "    " + l.name + " color " + std::to_string(l.color) + (l.on ? " on" : " off") + (l.frozen ? " frozen" : "") + "\n";
  o += "  blocks: " + std::to_string(blockCount);
  for (const auto& [k, v] : blockEntities) o += " " + k + "=" + std::to_string(v);
  return o + "\n";
}
