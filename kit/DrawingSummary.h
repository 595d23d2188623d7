// What a drawing holds, counted the way the tools and tests report it: top-level entities by DXF type
// per layout (paper-space viewports included, vertices/attributes/sequence ends with their owner) and
// in block definitions.
#pragma once
#include "kit/db/DbDatabase.h"
#include <map>
#include <string>
#include <vector>

struct OdDrawingSummary {
  struct Layout {
    std::string name;
    int tabOrder = 0;
    std::map<std::string, int> entities;
  };
  struct Layer {
    std::string name;
    int color = 7;
    bool on = true, frozen = false;
  };
  std::string format;   // "DXF" or "DWG"
  std::string version;  // $ACADVER
  int units = 0;        // $INSUNITS
  OdGePoint3d extMin, extMax;
  std::vector<Layout> layouts;  // in tab order
  std::vector<Layer> layers;
  int blockCount = 0;           // block definitions other than the layout blocks
  std::map<std::string, int> blockEntities;

  static OdDrawingSummary of(const OdDbDatabase& db);
  // One line of JSON (no trailing newline).
  std::string toJson(const std::string& file) const;
  // Readable multi-line text.
  std::string toText(const std::string& file) const;
};
