// Text entities: TEXT, MTEXT, ATTDEF, ATTRIB.
#pragma once
#include "kit/db/DbEntity.h"
#include "kit/db/DbOutOfLine.h"
#include "kit/db/DbRarePoint.h"

namespace OdDb {
// One byte each: the readers clamp both to their ranges.
enum TextHorzMode : uint8_t { kTextLeft = 0, kTextCenter = 1, kTextRight = 2, kTextAlign = 3, kTextMid = 4, kTextFit = 5 };
enum TextVertMode : uint8_t { kTextBase = 0, kTextBottom = 1, kTextVertMid = 2, kTextTop = 3 };
}

class OdDbText : public OdDbEntity {
public:
  OD_ENTITY_CLASS(OdDbText, "AcDbText", "TEXT")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kText; }
  OdString text;
  OdDbRarePoint alignmentPoint;  // second alignment point, used unless left/base aligned
  OdGePoint3d position;          // first alignment point (object coordinates as stored)
  double height = 0;
  double rotation = 0;         // radians
  double widthFactor = 1;
  double oblique = 0;          // radians
  OdDbObjectId textStyle;
  OdDbNormal normal;  // with the thickness
  // The small members last, where a derived class's own small ones can follow without padding.
  int generationFlags = 0;     // 2 backward, 4 upside down
  OdDb::TextHorzMode horzMode = OdDb::kTextLeft;
  OdDb::TextVertMode vertMode = OdDb::kTextBase;
  double thickness() const { return normal.thickness(); }
  void setThickness(double t) { normal.setThickness(t); }

  OdString textString() const { return text; }
  void setTextString(const OdString& s) { text = s; }
  bool isDefaultAlignment() const { return horzMode == OdDb::kTextLeft && vertMode == OdDb::kTextBase; }
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;
  // Copies the text properties (not the entity properties) of another text.
  void copyTextProperties(const OdDbText& o);
};

class OdDbAttributeDefinition : public OdDbText {
public:
  OD_ENTITY_CLASS(OdDbAttributeDefinition, "AcDbAttributeDefinition", "ATTDEF")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kAttributeDefinition; }
  enum Flags { kInvisible = 1, kConstant = 2, kVerify = 4, kPreset = 8 };
  bool lockPosition = false;
  int attFlags = 0;
  int fieldLength = 0;
  OdString tag, prompt;
  bool isInvisible() const { return (attFlags & kInvisible) != 0; }
  bool isConstant() const { return (attFlags & kConstant) != 0; }
};

class OdDbAttribute : public OdDbText {
public:
  OD_ENTITY_CLASS(OdDbAttribute, "AcDbAttribute", "ATTRIB")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kAttribute; }
  bool lockPosition = false;
  int attFlags = 0;
  int fieldLength = 0;
  OdString tagName;
  OdString tag() const { return tagName; }
  bool isInvisible() const { return (attFlags & 1) != 0; }
};

class OdDbMText : public OdDbEntity {
public:
  OD_ENTITY_CLASS(OdDbMText, "AcDbMText", "MTEXT")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kMText; }
  enum AttachmentPoint { kTopLeft = 1, kTopCenter, kTopRight, kMiddleLeft, kMiddleCenter, kMiddleRight, kBottomLeft, kBottomCenter, kBottomRight };
  OdString contents;            // with its inline formatting codes
  OdGePoint3d location;         // world coordinates
  OdGeVector3d direction{1, 0, 0};  // world x axis of the text
  OdDbNormal normal;
  OdDbObjectId textStyle;
  double textHeight = 0;
  double width = 0;             // reference rectangle width
  double rectHeight = 0;        // defined height (columns)
  double lineSpacingFactor = 1;
  int attachment = kTopLeft;
  int drawingDirection = 1;
  int lineSpacingStyle = 1;
  int backgroundFlags = 0;      // 1 fill, 2 window colour, 16 text frame
  OdCmColor backgroundColor;
  double actualHeight = 0, actualWidth = 0;
  // Columns (R2007 and later).
  struct Columns {
    int type = 0, count = 0;  // type 0 none, 1 static, 2 dynamic
    double width = 0, gutter = 0;
    std::vector<double> heights;
    bool flowReversed = false, autoHeight = false;
    bool isDefault() const;
  };
  // The columns and the background's scale are kept out of line: nearly every text has neither. Setting a default
  // where nothing was set takes no block.
  const Columns& columns() const { return m_rare.get().columns; }
  Columns& columnsForWrite() { return m_rare.forWrite().columns; }
  void setColumns(Columns c);
  double backgroundScale() const { return m_rare.get().backgroundScale; }
  void setBackgroundScale(double scale);

  // R2007 to R2013 files keep the columns in extended data ("ACAD", between ACAD_MTEXT_COLUMN_INFO_BEGIN
  // and _END: each setting a 1070 group code, then its value), the defined height in
  // ACAD_MTEXT_DEFINED_HEIGHT_BEGIN/_END and the texts of the later columns in ACAD_MTEXT_COLUMNS_BEGIN/_END
  // (added to linked): takes them from there. False (and no setting changed) when there are none.
  bool readColumnXData(std::vector<OdDbObjectId>* linked = nullptr);
  OdString text() const;  // contents without formatting codes
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;

private:
  static constexpr double kDefaultBackgroundScale = 1.5;
  struct Rare {
    Columns columns;
    double backgroundScale = kDefaultBackgroundScale;
  };
  OdDbOutOfLine<Rare> m_rare;
};

// Takes the columns of these texts from their extended data, once the file is read: a text whose later
// columns are linked texts with text of their own is, like each of them, drawn as one column.
void odReadMTextColumns(const std::vector<OdDbObjectId>& texts);

// Strips MTEXT inline codes (\P, \f...; , {}, stacking, \U+XXXX already decoded) to plain text.
OdString odMTextPlainText(const OdString& contents);
