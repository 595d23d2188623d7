// An open drawing: its header variables, tables, blocks, layouts, dictionaries and every object by handle.
#pragma once
#include "kit/db/DbDictionary.h"
#include "kit/db/DbHandleIndex.h"
#include "kit/db/DbSlots.h"
#include "kit/db/DbSymbolTables.h"
#include <deque>
#include <map>
#include <unordered_map>

class OdDbDatabase;
using OdDbDatabasePtr = OdSmartPtr<OdDbDatabase>;
class OdDbHostAppServices;

namespace OdDb {
enum MeasurementValue { kEnglish = 0, kMetric = 1 };
enum UnitsValue { kUnitsUndefined = 0, kUnitsInches = 1, kUnitsFeet = 2, kUnitsMillimeters = 4, kUnitsCentimeters = 5, kUnitsMeters = 6 };
}

// Header variables the kit models by name; every variable read is also kept raw in `raw`.
struct OdDbHeaderVars {
  std::string acadver = "AC1032";       // $ACADVER
  std::string dwgCodePage = "ANSI_1252";  // $DWGCODEPAGE
  int insUnits = 0;                     // $INSUNITS
  int measurement = 0;                  // $MEASUREMENT
  OdGePoint3d extMin{1e20, 1e20, 1e20}, extMax{-1e20, -1e20, -1e20};  // $EXTMIN/$EXTMAX
  OdGePoint2d limMin{0, 0}, limMax{12, 9};  // $LIMMIN/$LIMMAX
  OdGePoint3d insBase;                  // $INSBASE
  int tileMode = 1;                     // $TILEMODE
  int lwDisplay = 0;                    // $LWDISPLAY
  int textFill = 1;                     // $TEXTFILL
  double ltScale = 1;                   // $LTSCALE
  double celtScale = 1;                 // $CELTSCALE
  int pdMode = 0;                       // $PDMODE
  double pdSize = 0;                    // $PDSIZE
  double textSize = 0.2;                // $TEXTSIZE
  int lunits = 2, luprec = 4, aunits = 0, auprec = 0;
  int angDir = 0;
  double angBase = 0;
  int maxActVp = 64;
  int psLtScale = 1;
  int fillMode = 1;
  int mirrText = 0;
  OdDbHandle handSeed;                  // $HANDSEED
  OdString clayer = L"0";               // $CLAYER
  OdString projectName, hyperlinkBase;
  std::map<std::string, OdResBufArray> raw;  // every variable as read, by name with its '$'
};

class OdDbDatabase : public OdRxObject {
public:
  OdDbDatabase();
  ~OdDbDatabase() override;
  OdDbDatabase(const OdDbDatabase&) = delete;
  OdDbDatabase& operator=(const OdDbDatabase&) = delete;
  const char* isA() const override { return "AcDbDatabase"; }

  // A database with the default contents: the tables, layer "0", the linetypes ByBlock, ByLayer and
  // Continuous, the text and dimension styles "Standard", model and paper space with their layouts, the
  // named-object and layout dictionaries.
  static OdDbDatabasePtr createWithDefaults(OdDb::MeasurementValue m = OdDb::kEnglish);
  // Adds whatever default content is missing (the readers call it after reading).
  void ensureDefaults();

  // --- objects and handles
  // The id for a handle; creates an empty slot when none exists yet. Null for the null handle.
  OdDbObjectId getOrCreateObjectId(OdDbHandle h);
  // The id for a handle, or null when the drawing has no such handle.
  OdDbObjectId getObjectId(OdDbHandle h) const;
  // Adds an object. A null or already-used handle gives the object the next free handle.
  OdDbObjectId addObject(const OdDbObjectPtr& obj, OdDbHandle h = OdDbHandle());
  // An empty slot under the next free handle, for an object to be put there with assignObject.
  OdDbObjectId newObjectId();
  // Puts an object into the slot of id (which must be empty); false when the slot is taken.
  bool assignObject(OdDbObjectId id, const OdDbObjectPtr& obj);
  // The same, taking over the caller's reference (which stays the caller's when the slot is taken).
  bool assignObject(OdDbObjectId id, OdDbObjectPtr&& obj);
  OdDbHandle handseed() const { return OdDbHandle(m_nextHandle); }
  // Handles from this value up are provisional: readers give them to objects that come without a
  // handle and renumber them once every handle of the file is known.
  static constexpr uint64_t kProvisionalHandleBase = OdDbHandleIndex::kProvisionalBase;
  // Moves an object to a new, unused handle; false when the handle is taken or null.
  bool changeHandle(OdDbObjectId id, OdDbHandle newHandle);
  size_t numObjects() const { return m_byHandle.size(); }
  // Room for about n handles (readers call it with an estimate from the file size).
  void reserveHandles(size_t n) { m_byHandle.reserve(n); }
  // The same for a reader that knows most handles lie in [first, last] (see OdDbHandleIndex::reserveRun).
  void reserveHandles(size_t n, uint64_t first, uint64_t last) { m_byHandle.reserveRun(first, last, n); }
  // Takes over the owner's reference of the arena the reader makes the objects in; it is let go once the
  // database has released its objects.
  void adoptObjectArena(OdDbObjectArena* arena);
  // Every slot in handle creation order (slots may be empty).
  const OdDbSlots& slots() const { return m_stubs; }
  // Slots made away from the database (a reader's worker threads make them in parts of their own, with this
  // database as theirs). indexSlot enters one under its handle, as getOrCreateObjectId would have made it, and is
  // false when the handle is taken; unindexSlot takes an indexed one out again; adoptSlots takes over a part whose
  // slots are all indexed or let go of.
  bool indexSlot(OdDbStub* stub);
  void unindexSlot(OdDbStub* stub) { m_byHandle.erase(stub->handle.value()); }
  void adoptSlots(OdDbSlots::Part&& part) { m_stubs.adopt(std::move(part)); }

  // --- header
  OdDbHeaderVars& header() { return m_header; }
  const OdDbHeaderVars& header() const { return m_header; }
  int getINSUNITS() const { return m_header.insUnits; }
  // The stored extents; when the drawing left them unset (min above max) they are computed from model
  // space on first use.
  OdGePoint3d getEXTMIN() const { ensureExtents(); return m_header.extMin; }
  OdGePoint3d getEXTMAX() const { ensureExtents(); return m_header.extMax; }
  bool getTILEMODE() const { return m_header.tileMode != 0; }
  bool getLWDISPLAY() const { return m_header.lwDisplay != 0; }
  bool getTEXTFILL() const { return m_header.textFill != 0; }
  double getLTSCALE() const { return m_header.ltScale; }
  int getPDMODE() const { return m_header.pdMode; }
  double getPDSIZE() const { return m_header.pdSize; }
  std::string getACADVER() const { return m_header.acadver; }
  std::string getDWGCODEPAGE() const { return m_header.dwgCodePage; }

  // --- tables and dictionaries (null when the drawing lacks them and ensureDefaults has not run)
  OdDbObjectId getBlockTableId() const { return m_blockTable; }
  OdDbObjectId getLayerTableId() const { return m_layerTable; }
  OdDbObjectId getLinetypeTableId() const { return m_linetypeTable; }
  OdDbObjectId getTextStyleTableId() const { return m_styleTable; }
  OdDbObjectId getDimStyleTableId() const { return m_dimStyleTable; }
  OdDbObjectId getViewportTableId() const { return m_vportTable; }
  OdDbObjectId getViewTableId() const { return m_viewTable; }
  OdDbObjectId getUCSTableId() const { return m_ucsTable; }
  OdDbObjectId getRegAppTableId() const { return m_appidTable; }
  OdDbSymbolTablePtr table(OdDbObjectId tableId) const { return tableId.openAs<OdDbSymbolTable>(); }
  // Sets a table id by its DXF name ("LAYER", "LTYPE", "STYLE", "BLOCK_RECORD", "DIMSTYLE", "VPORT",
  // "VIEW", "UCS", "APPID"); false for another name.
  bool setTableId(const std::string& tableName, OdDbObjectId id);
  OdDbObjectId tableIdByName(const std::string& tableName) const;
  OdDbObjectId getNamedObjectsDictionaryId() const { return m_nod; }
  void setNamedObjectsDictionaryId(OdDbObjectId id) { m_nod = id; }
  OdDbObjectId getLayoutDictionaryId() const;
  OdDbObjectId getModelSpaceId() const { return m_modelSpace; }
  OdDbObjectId getPaperSpaceId() const { return m_paperSpace; }
  void setModelSpaceId(OdDbObjectId id) { m_modelSpace = id; }
  void setPaperSpaceId(OdDbObjectId id) { m_paperSpace = id; }
  OdDbObjectId getLayerZeroId() const;
  OdDbObjectId getLinetypeByLayerId() const;
  OdDbObjectId getLinetypeByBlockId() const;
  OdDbObjectId getLinetypeContinuousId() const;
  OdDbObjectId getTextStyleStandardId() const;

  // --- layouts
  // Layouts of the layout dictionary sorted by tab order (model first), erased ones left out.
  std::vector<OdDbLayoutPtr> layoutsInTabOrder() const;
  OdDbObjectId findLayoutNamed(const OdString& name) const;
  OdDbObjectId currentLayoutId() const;
  // The active layout's name: "Model" when TILEMODE is set, else the active paper-space layout.
  OdString findActiveLayout(bool allowModel = true) const;
  // Makes the named layout current (case-insensitive); throws OdError(eKeyNotFound) for an unknown name.
  void setCurrentLayout(const OdString& name);
  void setCurrentLayout(OdDbObjectId layoutId);

  // --- file identity
  OdString getFilename() const { return m_fileName; }
  void setFilename(const OdString& f) { m_fileName = f; }
  // "DXF" or "DWG" for a drawing read from a file; empty for a new database.
  std::string originalFileFormat() const { return m_fileFormat; }
  void setOriginalFileFormat(const std::string& f) { m_fileFormat = f; }
  bool isBinaryDxf() const { return m_binaryDxf; }
  void setBinaryDxf(bool b) { m_binaryDxf = b; }
  OdDbHostAppServices* appServices() const { return m_services; }
  void setAppServices(OdDbHostAppServices* s) { m_services = s; }

  // Recomputes $EXTMIN/$EXTMAX from the model space entities; false when there are none with extents.
  bool updateExtents();
  // getEXTMIN and getEXTMAX answer without measuring the model space first (which changes the header).
  bool extentsKnown() const {
    return m_extentsTried || !(m_header.extMin.x > m_header.extMax.x || m_header.extMin.y > m_header.extMax.y);
  }

private:
  void ensureExtents() const {
    if (!extentsKnown()) {
      m_extentsTried = true;
      const_cast<OdDbDatabase*>(this)->updateExtents();
    }
  }
  mutable bool m_extentsTried = false;

public:

private:
  OdDbSlots m_stubs{this};
  OdDbHandleIndex m_byHandle;
  uint64_t m_nextHandle = 1;
  OdDbHeaderVars m_header;
  OdDbObjectId m_blockTable, m_layerTable, m_linetypeTable, m_styleTable, m_dimStyleTable, m_vportTable, m_viewTable,
      m_ucsTable, m_appidTable, m_nod, m_modelSpace, m_paperSpace;
  OdDbObjectId m_currentLayout;
  OdString m_fileName;
  std::string m_fileFormat;
  bool m_binaryDxf = false;
  OdDbHostAppServices* m_services = nullptr;
  OdDbObjectArena* m_arena = nullptr;
};
