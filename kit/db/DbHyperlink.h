// Hyperlinks attached to entities (the "PE_URL" extended data) and the protocol that reads them.
#pragma once
#include "kit/db/DbObject.h"

class OdDbHyperlink {
public:
  OdString name() const { return m_name; }
  OdString description() const { return m_description; }
  OdString subLocation() const { return m_subLocation; }
  void setName(const OdString& s) { m_name = s; }
  void setDescription(const OdString& s) { m_description = s; }
  void setSubLocation(const OdString& s) { m_subLocation = s; }
  int flag() const { return m_flag; }
  void setFlag(int f) { m_flag = f; }
  // The description when set; else the name, followed by " - " and the sub-location when that is set.
  OdString getDisplayString() const;

private:
  OdString m_name, m_description, m_subLocation;
  int m_flag = 0;
};

class OdDbHyperlinkCollection : public OdRxObject {
public:
  int count() const { return int(m_items.size()); }
  // Null for an index out of range.
  const OdDbHyperlink* item(int i) const { return (i >= 0 && i < count()) ? &m_items[size_t(i)] : nullptr; }
  void addTail(const OdDbHyperlink& h) { m_items.push_back(h); }
  void removeAt(int i) { if (i >= 0 && i < count()) m_items.erase(m_items.begin() + i); }

private:
  std::vector<OdDbHyperlink> m_items;
};
using OdDbHyperlinkCollectionPtr = OdSmartPtr<OdDbHyperlinkCollection>;

class OdDbEntityHyperlinkPE {
public:
  // The protocol object (stateless; one per process).
  static OdDbEntityHyperlinkPE& instance();
  // The object's hyperlinks (one at most in files written so far). Block definitions are not looked into.
  OdDbHyperlinkCollectionPtr getHyperlinkCollection(const OdDbObject* obj, bool oneOnly = false, bool ignoreBlockDefinition = true) const;
  unsigned getHyperlinkCount(const OdDbObject* obj, bool ignoreBlockDefinition = true) const;
  bool hasHyperlink(const OdDbObject* obj, bool ignoreBlockDefinition = true) const;
  // Replaces the object's hyperlinks.
  void setHyperlinkCollection(OdDbObject* obj, const OdDbHyperlinkCollection& links) const;
};
