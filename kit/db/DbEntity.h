// Base of every entity: common properties, extents, transform and explode.
#pragma once
#include "kit/CmColor.h"
#include "kit/GeExtents3d.h"
#include "kit/db/DbEntityLook.h"
#include "kit/db/DbNormal.h"
#include "kit/db/DbObject.h"

namespace OdDb {
enum LineWeight : int16_t {
  kLnWt000 = 0, kLnWt005 = 5, kLnWt009 = 9, kLnWt013 = 13, kLnWt015 = 15, kLnWt018 = 18, kLnWt020 = 20, kLnWt025 = 25,
  kLnWt030 = 30, kLnWt035 = 35, kLnWt040 = 40, kLnWt050 = 50, kLnWt053 = 53, kLnWt060 = 60, kLnWt070 = 70, kLnWt080 = 80,
  kLnWt090 = 90, kLnWt100 = 100, kLnWt106 = 106, kLnWt120 = 120, kLnWt140 = 140, kLnWt158 = 158, kLnWt200 = 200,
  kLnWt211 = 211, kLnWtByLayer = -1, kLnWtByBlock = -2, kLnWtByLwDefault = -3
};
enum Visibility { kVisible = 0, kInvisible = 1 };
}  // namespace OdDb

// What an entity is, for code that treats each kind its own way: one virtual call where a chain of casts would test
// class after class. A class derived from another entity class has a kind of its own.
enum class OdDbEntityKind : uint8_t {
  kOther, kLine, kPoint, kCircle, kArc, kEllipse, kXline, kRay, kSpline, kPolyline, kPolylineBase, kSolid, kFace,
  kText, kAttributeDefinition, kAttribute, kMText, kBlockReference, kMInsertBlock, kDimension, kLeader, kMLeader,
  kFcf, kTable, kHatch, kViewport, kRasterImage, kWipeout, kMline, kSubDMesh
};

class OdDbEntity;
using OdDbEntityPtr = OdSmartPtr<OdDbEntity>;
using OdRxObjectPtrArray = std::vector<OdRxObjectPtr>;

class OdDbEntity : public OdDbObject {
public:
  OdDbEntity() { m_small = OdDb::kLnWtByLayer; }
  OdDbEntity(const OdDbEntity& o) : OdDbObject(o) {
    setBit(kLookHeldBit, false);
    copyLookOf(o);
  }
  OdDbEntity(OdDbEntity&& o) noexcept;
  ~OdDbEntity() override { dropLook(); }
  const char* isA() const override { return "AcDbEntity"; }
  bool isEntity() const override { return true; }
  virtual OdDbEntityKind entityKind() const { return OdDbEntityKind::kOther; }

  // The block table record that owns the entity (for attributes and vertices, the owner entity).
  OdDbObjectId blockId() const { return ownerId(); }
  OdDbObjectId layerId() const { return m_look->layer; }
  void setLayer(OdDbObjectId id) {
    if (id != m_look->layer) setLook({id, m_look->linetype, m_look->color});
  }
  OdString layer() const;  // the layer's name; empty when it has none
  OdDbObjectId linetypeId() const { return m_look->linetype; }
  void setLinetype(OdDbObjectId id) {
    if (id != m_look->linetype) setLook({m_look->layer, id, m_look->color});
  }
  OdString linetype() const;  // the linetype's name, "ByLayer" when none is set

  const OdCmColor& color() const { return m_look->color; }
  void setColor(const OdCmColor& c) {
    if (!(c == m_look->color)) setLook({m_look->layer, m_look->linetype, c});
  }
  int16_t colorIndex() const { return m_look->color.colorIndex(); }
  void setColorIndex(int index) {
    OdCmColor c = m_look->color;
    c.setColorIndex(index);
    setColor(c);
  }
  // The layer, linetype and colour of another entity, all three at once.
  void setLookOf(const OdDbEntity& o);
  OdDb::LineWeight lineWeight() const { return OdDb::LineWeight(m_small); }
  void setLineWeight(OdDb::LineWeight w) { m_small = w; }
  // The scale and the transparency keep their defaults in almost every entity: stored aside when set.
  double linetypeScale() const { return rareIfAny() ? rareIfAny()->linetypeScale : 1.0; }
  void setLinetypeScale(double s) { if (s != 1.0 || rareIfAny()) rare().linetypeScale = s; }
  OdDb::Visibility visibility() const { return hasBit(kInvisibleBit) ? OdDb::kInvisible : OdDb::kVisible; }
  void setVisibility(OdDb::Visibility v) { setBit(kInvisibleBit, v == OdDb::kInvisible); }
  // Transparency as stored (code 440); 0 when by layer. By block, as most DWG entities store it, takes a flag.
  uint32_t transparency() const {
    if (hasBit(kTransparencyByBlockBit)) return kTransparencyByBlock;
    return rareIfAny() ? rareIfAny()->transparency : 0;
  }
  void setTransparency(uint32_t t) {
    setBit(kTransparencyByBlockBit, t == kTransparencyByBlock);
    if (rareIfAny() || (t != 0 && t != kTransparencyByBlock)) rare().transparency = t;
  }
  bool isInPaperSpaceFlag() const { return hasBit(kPaperSpaceBit); }
  void setPaperSpaceFlag(bool ps) { setBit(kPaperSpaceBit, ps); }

  // Geometric extents in world coordinates (for block references: of the transformed block contents).
  virtual OdResult getGeomExtents(OdGeExtents3d& ext) const;
  // Applies an affine transform to the geometry (uniform scaling assumed for circular shapes).
  virtual OdResult transformBy(const OdGeMatrix3d& m);
  // Simpler entities that make up this one (copies that belong to no block); eNotApplicable-like
  // eNotImplemented when the entity does not explode.
  virtual OdResult explode(OdRxObjectPtrArray& pieces) const;
  // Copy of the entity's own data, not added to any database.
  virtual OdDbEntityPtr cloneEntity() const = 0;
  // Highlighting is the display's concern; the flag is kept for it.
  void highlight(bool on = true) { setBit(kHighlightedBit, on); }
  bool isHighlighted() const { return hasBit(kHighlightedBit); }

protected:
  template <class T>
  OdDbEntityPtr cloneAs() const {
    OdSmartPtr<T> c(new T(static_cast<const T&>(*this)));
    c->setObjectId(OdDbObjectId());
    c->setOwnerId(OdDbObjectId());
    return c;
  }

private:
  static constexpr uint32_t kTransparencyByBlock = 0x01000000;
  // The entity holds a reference on the arena of its look (it does not live in that arena's memory).
  static constexpr uint8_t kLookHeldBit = 32;
  void setLook(const OdDbEntityLook& look);
  void copyLookOf(const OdDbEntity& o);
  void dropLook() noexcept;
  // In 32 bits this ends four bytes short of the eight that doubles align to: derived classes begin with a member
  // of four bytes there (a normal, an id, flags) where they have one.
  const OdDbEntityLook* m_look = &OdDbEntityLook::kDefault;
};

#define OD_ENTITY_NAMES(Name, Dxf)                                          \
  const char* isA() const override { return Name; }                         \
  const char* dxfName() const override { return Dxf; }

#define OD_ENTITY_CLASS(Cls, Name, Dxf)                                     \
  const char* isA() const override { return Name; }                         \
  const char* dxfName() const override { return Dxf; }                      \
  OdDbEntityPtr cloneEntity() const override { return cloneAs<Cls>(); }
