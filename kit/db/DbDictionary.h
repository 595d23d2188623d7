// Named-object containers and their usual contents: DICTIONARY, XRECORD, LAYOUT.
#pragma once
#include "kit/db/DbObject.h"
#include "kit/GeExtents3d.h"

class OdDbDictionary : public OdDbObject {
public:
  const char* isA() const override { return "AcDbDictionary"; }
  const char* dxfName() const override { return "DICTIONARY"; }
  struct Entry { OdString name; OdDbObjectId id; };
  // Null id when absent; names compare without case.
  OdDbObjectId getAt(const OdString& name) const;
  bool has(const OdString& name) const { return !getAt(name).isNull(); }
  // Replaces the entry of the same name (case-insensitive), else appends.
  void setAt(const OdString& name, OdDbObjectId id);
  bool remove(const OdString& name);
  const std::vector<Entry>& entries() const { return m_entries; }
  int numEntries() const { return int(m_entries.size()); }
  bool hardOwner = false;
  int cloning = 1;

private:
  std::vector<Entry> m_entries;
};
using OdDbDictionaryPtr = OdSmartPtr<OdDbDictionary>;

class OdDbXrecord : public OdDbObject {
public:
  const char* isA() const override { return "AcDbXrecord"; }
  const char* dxfName() const override { return "XRECORD"; }
  OdResBufArray data;
  int cloning = 1;
};

// PLOTSETTINGS fields shared by layouts.
struct OdDbPlotSettingsData {
  OdString pageSetupName, plotConfigName, paperSize, plotViewName, styleSheet;
  double marginLeft = 0, marginBottom = 0, marginRight = 0, marginTop = 0;
  double paperWidth = 0, paperHeight = 0;
  OdGePoint2d plotOrigin, windowMin, windowMax;
  double customScaleNumerator = 1, customScaleDenominator = 1;
  int flags = 0, paperUnits = 0, rotation = 0, plotType = 0, standardScaleType = 0;
};

class OdDbLayout : public OdDbObject {
public:
  const char* isA() const override { return "AcDbLayout"; }
  const char* dxfName() const override { return "LAYOUT"; }
  OdString name;
  int tabOrder = 0;
  int layoutFlags = 0;
  OdDbObjectId blockRecord;   // the model or paper space block
  OdDbObjectId lastActiveViewport;
  OdGePoint2d limMin, limMax;
  OdGePoint3d insertionBase, extMin, extMax;
  double elevation = 0;
  OdDbPlotSettingsData plot;
  // A plotted sheet (imported from DWF) is shown on its paper: limMin to limMax in this colour
  // (0x00RRGGBB) under its content, whatever the view's background.
  bool showPaper = false;
  uint32_t paperColor = 0xFFFFFF;

  OdString getLayoutName() const { return name; }
  int getTabOrder() const { return tabOrder; }
  OdDbObjectId getBlockTableRecordId() const { return blockRecord; }
  bool isModelLayout() const { return name.iCompare(L"Model") == 0; }
  // Paper-space viewport entities of the layout's block, in drawing order (the first is the layout's own view).
  OdDbObjectIdArray getViewports() const;
};
using OdDbLayoutPtr = OdSmartPtr<OdDbLayout>;
