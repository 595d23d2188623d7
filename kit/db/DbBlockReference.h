// Block references: INSERT (with its attributes) and MINSERT arrays.
#pragma once
#include "kit/db/DbTexts.h"

class OdDbBlockReference : public OdDbEntity {
public:
  OD_ENTITY_NAMES("AcDbBlockReference", "INSERT")
  OdDbEntityPtr cloneEntity() const override { return finishClone(odCast<OdDbBlockReference>(cloneAs<OdDbBlockReference>())); }
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kBlockReference; }
  OdDbObjectId blockRecord;  // the block definition
  OdGePoint3d position;      // insertion point (object coordinates of the normal)
  OdGeVector3d scale{1, 1, 1};
  double rotation = 0;
  OdDbNormal normal;
  OdDbObjectIdArray attributeIds;
  OdDbObjectId seqendId;
  // Attributes of a copy that belongs to no database (explode pieces); used when attributeIds is empty.
  std::vector<OdSmartPtr<OdDbAttribute>> ownedAttributes;

  OdDbObjectId blockTableRecord() const { return blockRecord; }
  OdGePoint3d insertionPoint() const { return position; }
  // Block coordinates to world: translation(-base point), scale, rotation, the normal's plane, insertion point.
  OdGeMatrix3d blockTransform() const;
  // Attributes that are not erased, in order.
  std::vector<OdSmartPtr<OdDbAttribute>> attributes() const;
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;
  // Transformed copies of the block's entities (attribute definitions left out), then the attributes.
  OdResult explode(OdRxObjectPtrArray& pieces) const override;

protected:
  OdDbEntityPtr finishClone(OdSmartPtr<OdDbBlockReference> c) const;
};

class OdDbMInsertBlock : public OdDbBlockReference {
public:
  OD_ENTITY_NAMES("AcDbMInsertBlock", "INSERT")
  OdDbEntityPtr cloneEntity() const override { return finishClone(odCast<OdDbBlockReference>(cloneAs<OdDbMInsertBlock>())); }
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kMInsertBlock; }
  int columns = 1, rows = 1;
  double columnSpacing = 0, rowSpacing = 0;
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult explode(OdRxObjectPtrArray& pieces) const override;
};
