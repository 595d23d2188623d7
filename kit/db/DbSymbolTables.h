// Symbol tables and their records: layers, linetypes, text styles, block records, dimension styles,
// viewports, views, UCSs, registered applications.
#pragma once
#include "kit/CmColor.h"
#include "kit/db/DbEntity.h"
#include <map>
#include <unordered_map>

class OdDbSymbolTableRecord : public OdDbObject {
public:
  OdString getName() const { return name; }
  void setName(const OdString& n) { name = n; }
  OdString name;
  int flags = 0;  // code 70
  bool isDependent() const { return (flags & 16) != 0; }
};
using OdDbSymbolTableRecordPtr = OdSmartPtr<OdDbSymbolTableRecord>;

// A table: records in file order with case-insensitive lookup by name.
class OdDbSymbolTable : public OdDbObject {
public:
  explicit OdDbSymbolTable(std::string tableName) : m_tableName(std::move(tableName)) {}
  const char* isA() const override { return "AcDbSymbolTable"; }
  const char* dxfName() const override { return "TABLE"; }
  const std::string& tableName() const { return m_tableName; }  // "LAYER", "BLOCK_RECORD", ...

  // Null id when absent (or erased, unless asked).
  OdDbObjectId getAt(const OdString& name, bool getErased = false) const;
  bool has(const OdString& name) const { return !getAt(name).isNull(); }
  bool has(OdDbObjectId id) const;
  // Adds a record already in the database; a second record of the same name keeps the first in lookups.
  void add(OdDbObjectId recordId, const OdString& name);
  const OdDbObjectIdArray& recordIds() const { return m_records; }
  // Records that are not erased, in order.
  std::vector<OdDbObjectId> ids() const;

private:
  static std::wstring key(const OdString& name);
  std::string m_tableName;
  OdDbObjectIdArray m_records;
  std::unordered_map<std::wstring, OdDbObjectId> m_byName;
};
using OdDbSymbolTablePtr = OdSmartPtr<OdDbSymbolTable>;

class OdDbLayerTableRecord : public OdDbSymbolTableRecord {
public:
  const char* isA() const override { return "AcDbLayerTableRecord"; }
  const char* dxfName() const override { return "LAYER"; }
  enum Flags { kFrozen = 1, kFrozenInNewViewports = 2, kLocked = 4 };
  OdCmColor color = OdCmColor::fromIndex(7);
  bool off = false;  // stored as a negative colour index
  bool plottable = true;
  OdDb::LineWeight lineWeightValue = OdDb::kLnWtByLwDefault;
  OdDbObjectId linetype;
  uint32_t transparency = 0;
  bool isOff() const { return off; }
  void setIsOff(bool v) { off = v; }
  bool isFrozen() const { return (flags & kFrozen) != 0; }
  void setIsFrozen(bool v) { flags = v ? (flags | kFrozen) : (flags & ~kFrozen); }
  bool isLocked() const { return (flags & kLocked) != 0; }
  bool isPlottable() const { return plottable; }
  int colorIndex() const { return color.colorIndex(); }
  OdDb::LineWeight lineWeight() const { return lineWeightValue; }
  OdDbObjectId linetypeObjectId() const { return linetype; }
};

class OdDbLinetypeTableRecord : public OdDbSymbolTableRecord {
public:
  const char* isA() const override { return "AcDbLinetypeTableRecord"; }
  const char* dxfName() const override { return "LTYPE"; }
  struct Dash {
    double length = 0;  // positive dash, negative gap, 0 dot
    int complexType = 0;  // code 74: 0 none, 2 text, 4 shape (bit 1: absolute rotation)
    int shapeNumber = 0;
    OdDbObjectId style;
    double scale = 1, rotation = 0, offsetX = 0, offsetY = 0;
    OdString text;
  };
  OdString description;
  double patternLength = 0;
  std::vector<Dash> dashes;
  int numDashes() const { return int(dashes.size()); }
};

class OdDbTextStyleTableRecord : public OdDbSymbolTableRecord {
public:
  const char* isA() const override { return "AcDbTextStyleTableRecord"; }
  const char* dxfName() const override { return "STYLE"; }
  OdString fileName;     // primary font file (SHX or TrueType)
  OdString bigFontFileName;
  OdString typeface;     // TrueType face name from the extended data, when given
  double textSize = 0;
  double xScale = 1;
  double obliquingAngle = 0;  // radians
  double priorSize = 0;
  int generationFlags = 0;
  bool isShapeFile() const { return (flags & 1) != 0; }
  bool isVertical() const { return (flags & 4) != 0; }
};

class OdDbBlockTableRecord : public OdDbSymbolTableRecord {
public:
  const char* isA() const override { return "AcDbBlockTableRecord"; }
  const char* dxfName() const override { return "BLOCK_RECORD"; }
  enum BlockFlags { kAnonymous = 1, kHasAttributes = 2, kExternal = 4, kOverlay = 8, kXrefDependent = 16, kResolved = 32, kReferenced = 64 };
  OdGePoint3d origin;  // base point
  OdString description;
  OdString pathName;   // external reference path
  int blockFlags = 0;  // BLOCK code 70
  OdDbObjectId layout;
  int insertUnits = 0;
  bool explodable = true, scaleUniformly = false;
  OdDbObjectId blockBeginId, blockEndId;
  OdDbObjectIdArray entityIds;  // in drawing order

  bool isLayout() const { return !layout.isNull(); }
  bool isAnonymous() const { return (blockFlags & kAnonymous) != 0 || (name.getLength() > 0 && name.getAt(0) == L'*'); }
  bool hasAttributeDefinitions() const;
  bool isFromExternalReference() const { return (blockFlags & kExternal) != 0; }
  bool isModelSpace() const;
  bool isPaperSpace() const;
  OdGePoint3d getOrigin() const { return origin; }
  // Entities that are not erased, in order.
  std::vector<OdDbObjectId> entities() const;
  // Adds the entity to the database (new handle unless it has one) and to this block.
  OdDbObjectId appendOdDbEntity(const OdDbEntityPtr& ent);
};
using OdDbBlockTableRecordPtr = OdSmartPtr<OdDbBlockTableRecord>;

// Dimension style: every variable kept by group code; the common ones named.
class OdDbDimStyleTableRecord : public OdDbSymbolTableRecord {
public:
  const char* isA() const override { return "AcDbDimStyleTableRecord"; }
  const char* dxfName() const override { return "DIMSTYLE"; }
  std::map<int, OdResBuf> values;
  double real(int code, double dflt) const;
  int integer(int code, int dflt) const;
  double dimscale() const { return real(40, 1); }
  double dimasz() const { return real(41, 0.18); }
  double dimtxt() const { return real(140, 0.18); }
  double dimexe() const { return real(44, 0.18); }
  double dimexo() const { return real(42, 0.0625); }
  int dimdec() const { return integer(271, 4); }
};

class OdDbViewportTableRecord : public OdDbSymbolTableRecord {
public:
  const char* isA() const override { return "AcDbViewportTableRecord"; }
  const char* dxfName() const override { return "VPORT"; }
  OdGePoint2d lowerLeft{0, 0}, upperRight{1, 1};
  OdGePoint2d center;
  OdGePoint3d target;
  OdGeVector3d viewDirection = OdGeVector3d::kZAxis;
  double height = 1, aspectRatio = 1, lensLength = 50, twist = 0;
  double frontClip = 0, backClip = 0;
  int viewMode = 0;
};

class OdDbViewTableRecord : public OdDbSymbolTableRecord {
public:
  const char* isA() const override { return "AcDbViewTableRecord"; }
  const char* dxfName() const override { return "VIEW"; }
  OdGePoint2d center;
  OdGePoint3d target;
  OdGeVector3d viewDirection = OdGeVector3d::kZAxis;
  double height = 1, width = 1, lensLength = 50, twist = 0;
};

class OdDbUCSTableRecord : public OdDbSymbolTableRecord {
public:
  const char* isA() const override { return "AcDbUCSTableRecord"; }
  const char* dxfName() const override { return "UCS"; }
  OdGePoint3d origin;
  OdGeVector3d xAxis{1, 0, 0}, yAxis{0, 1, 0};
};

class OdDbRegAppTableRecord : public OdDbSymbolTableRecord {
public:
  const char* isA() const override { return "AcDbRegAppTableRecord"; }
  const char* dxfName() const override { return "APPID"; }
};
