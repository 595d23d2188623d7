// The building stage of the W2D reader: keeps the stream's rendition state (colour and colour map, line
// weight and pattern, fill, visibility, layer, font, link, viewport, units) and turns drawing records into
// database entities of the target block.
#pragma once
#include "kit/dwf/W2dReader.h"
#include "kit/dwf/W2dTokenizer.h"
#include <map>
#include <string>

class W2dBuilder {
public:
  W2dBuilder(const W2dTarget& target, const W2dImportOptions& options);

  void apply(const W2dOp& op);
  size_t entitiesAdded() const { return m_added; }

private:
  struct Link {
    std::wstring address, name;
  };

  // Attributes
  void setColorIndex(int64_t index);
  OdCmColor currentColor(uint32_t* alpha = nullptr) const;
  OdDbObjectId layerFor(int64_t number, const std::wstring& name);
  OdDbObjectId linetypeFor(int pattern, const std::wstring& name);
  OdDbObjectId dashLinetype(int64_t id, const std::vector<int64_t>& dashes);
  OdDbObjectId textStyleFor(const W2dFont& font);
  OdDb::LineWeight lineWeight() const;
  bool drawing() const;

  // Geometry
  void add(const OdDbEntityPtr& ent, bool lineProperties = true);
  void addColored(const OdDbEntityPtr& ent, uint32_t argb, bool lineProperties = true);
  void lines(const W2dOp& op);
  void polyline(const std::vector<W2dPoint>& pts, bool close);
  void solidLoops(const std::vector<std::vector<W2dPoint>>& loops);
  void triangles(const W2dOp& op);
  void circle(const W2dOp& op);
  void ellipse(const W2dOp& op);
  void bezier(const W2dOp& op);
  void text(const W2dOp& op);
  void image(const W2dOp& op);

  W2dTarget m_target;
  W2dImportOptions m_options;
  OdDbDatabase* m_db;
  OdDbBlockTableRecordPtr m_block;
  double m_scale;  // block units per logical unit

  // Rendition state
  std::vector<uint32_t> m_colorMap;
  bool m_mapIsIndexMap = false;
  uint32_t m_rgba = 0xFFFFFFFFu;
  int m_colorIndex = -1;  // the colour came from this map index; -1 when given directly
  bool m_fill = false;
  bool m_visible = true;
  bool m_previewBlock = false;  // inside a thumbnail or preview block of an old stream
  int64_t m_lineWeight = 0;
  OdDbObjectId m_linetype;
  OdDbObjectId m_layer;
  W2dFont m_font;
  std::vector<Link> m_link;
  std::map<int64_t, Link> m_linksByIndex;
  std::vector<W2dPoint> m_clip;
  std::array<double, 16> m_units{};

  // Records made so far
  std::map<int64_t, std::wstring> m_layerNames;
  std::map<std::wstring, OdDbObjectId> m_layers, m_linetypes, m_styles;
  OdDbObjectId m_imageDictionary;
  size_t m_added = 0, m_images = 0;
};
