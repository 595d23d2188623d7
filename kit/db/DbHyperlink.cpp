/*
 * Reads and writes an object's hyperlink as extended data under the PE_URL application.
 * getHyperlinkCollection walks the items once, using brace depth to tell the name from the grouped
 * fields, and the count and presence queries are built on it. setHyperlinkCollection writes the
 * same nesting, so the two must change together.
 */
#include "kit/db/DbHyperlink.h"

OdString OdDbHyperlink::getDisplayString() const {
  if (!m_description.isEmpty()) return m_description;
  if (!m_subLocation.isEmpty()) return m_name + OdString(L" - ") + m_subLocation;
  return m_name;
}

OdDbEntityHyperlinkPE& OdDbEntityHyperlinkPE::instance() {
  static OdDbEntityHyperlinkPE pe;
  return pe;
}

// Layout of the data: 1000 name, then an optional group 1002 "{" holding 1000 description, 1000 sub-location
// and a nested group with 1071 flags, closed by 1002 "}".
OdDbHyperlinkCollectionPtr OdDbEntityHyperlinkPE::getHyperlinkCollection(const OdDbObject* obj, bool, bool) const {
  OdDbHyperlinkCollectionPtr coll = odMake<OdDbHyperlinkCollection>();
  if (!obj) return coll;
  OdResBufArray items = obj->xData(L"PE_URL");
  if (items.empty()) return coll;
  OdDbHyperlink link;
  bool haveName = false;
  int depth = 0, stringsInGroup = 0;
  for (const auto& r : items) {
    if (r.code == 1002) {
      if (r.str == OdString(L"{")) { ++depth; stringsInGroup = 0; }
      else if (depth > 0) --depth;
      continue;
    }
    if (r.code == 1000) {
      // Only the first string outside the braces is the name; later ones at that depth are
      // ignored.
      if (depth == 0 && !haveName) { link.setName(r.str); haveName = true; }
      else if (depth == 1) {
        if (stringsInGroup == 0) link.setDescription(r.str);
        else if (stringsInGroup == 1) link.setSubLocation(r.str);
        ++stringsInGroup;
      }
    } else if (r.code == 1071 && depth >= 1) {
      link.setFlag(int(r.integer));
    }
  }
  // Without a name the result stays empty, even if a description or flags were found.
  if (haveName) coll->addTail(link);
  return coll;
}

unsigned OdDbEntityHyperlinkPE::getHyperlinkCount(const OdDbObject* obj, bool ignoreBlockDefinition) const {
  return unsigned(getHyperlinkCollection(obj, false, ignoreBlockDefinition)->count());
}

bool OdDbEntityHyperlinkPE::hasHyperlink(const OdDbObject* obj, bool ignoreBlockDefinition) const {
  return getHyperlinkCount(obj, ignoreBlockDefinition) > 0;
}

void OdDbEntityHyperlinkPE::setHyperlinkCollection(OdDbObject* obj, const OdDbHyperlinkCollection& links) const {
  if (!obj) return;
  OdDbXData& xd = obj->xDataForWrite();
  // Removal comes before the count test, so passing an empty collection deletes the stored link.
  xd.removeApp(L"PE_URL");
  if (links.count() == 0) return;
  const OdDbHyperlink* h = links.item(0);
  OdResBufArray g;
  g.push_back(OdResBuf::makeString(1001, L"PE_URL"));
  g.push_back(OdResBuf::makeString(1000, h->name()));
  g.push_back(OdResBuf::makeString(1002, L"{"));
  // Both strings are written even when empty, because the reader tells them apart by position;
  // without the first, the sub-location would be read back as the description.
  g.push_back(OdResBuf::makeString(1000, h->description()));
  g.push_back(OdResBuf::makeString(1000, h->subLocation()));
  g.push_back(OdResBuf::makeString(1002, L"{"));
  g.push_back(OdResBuf::makeInt(1071, h->flag()));
  g.push_back(OdResBuf::makeString(1002, L"}"));
  g.push_back(OdResBuf::makeString(1002, L"}"));
  xd.append(g);
}
