#include "kit/db/DbAttributeTexts.h"

#include "kit/OdError.h"
#include "kit/db/DbBlockReference.h"
#include "kit/db/DbBlockWalk.h"
#include "kit/db/DbDictionary.h"
#include "kit/db/DbRaster.h"
#include "kit/db/DbSymbolTables.h"
#include "kit/db/DbTexts.h"

#include <map>
#include <new>
#include <type_traits>
#include <vector>

namespace {

// Units of the walk's budget that a text added for a nested attribute costs: what the step adds to a drawing stays
// a small part of what one draw may show.
const uint64_t kAddedTextCost = 50;

OdDbObjectId layoutBlock(const OdDbDictionary& layouts, const OdString& name) {
  auto layout = layouts.getAt(name).openAs<OdDbLayout>();
  return layout ? layout->blockRecord : OdDbObjectId();
}

// The entity an id names, unless erased or not an entity.
OdDbEntityPtr entityOf(const OdDbObjectId& id) {
  OdDbObjectPtr o = id.openObject();
  return o && o->isEntity() ? OdDbEntityPtr(static_cast<OdDbEntity*>(o.get())) : OdDbEntityPtr();
}

// Gives the text the attribute's look, for the attribute it replaces.
void setTextOfAttribute(OdDbText& text, const OdDbAttribute& att) {
  text.setLookOf(att);
  text.setLineWeight(att.lineWeight());
  text.setLinetypeScale(att.linetypeScale());
  // An attribute hidden by its own flag stays hidden as a text.
  text.setVisibility(att.isInvisible() ? OdDb::kInvisible : att.visibility());
  text.setTransparency(att.transparency());
  text.setPaperSpaceFlag(att.isInPaperSpaceFlag());
  text.copyTextProperties(att);
}

OdSmartPtr<OdDbText> textOfAttribute(const OdDbAttribute& att) {
  OdSmartPtr<OdDbText> text = odMake<OdDbText>();
  setTextOfAttribute(*text, att);
  return text;
}

static_assert(sizeof(OdDbText) <= sizeof(OdDbAttribute) && alignof(OdDbText) <= alignof(OdDbAttribute),
              "an attribute's storage holds its text");
static_assert(std::is_nothrow_move_constructible_v<OdDbText>, "a text moves into place without failing");

class AttributeTexts {
public:
  AttributeTexts(OdDbDatabase& db, OdDbBlockWalk& walk) : m_db(db), m_walk(walk) {}

  void layout(const OdString& name) {
    auto layouts = m_db.getLayoutDictionaryId().openAs<OdDbDictionary>();
    if (!layouts) throw OdError(eKeyNotFound);
    if (name.iCompare(OdString(L"Model")) != 0) block(layoutBlock(*layouts, OdString(L"Model")), true);
    block(layoutBlock(*layouts, name), false);
  }

private:
  // eraseImages: the walk of model space before a paper-space layout, where raster images are erased.
  void block(const OdDbObjectId& blockId, bool eraseImages) {
    auto btr = blockId.openAs<OdDbBlockTableRecord>();
    if (!btr) throw OdError(eKeyNotFound);
    // Model space inserted into itself is not followed into itself.
    OdDbBlockWalk::Enter in(m_walk, blockId);
    if (!in) return;
    // A block walked again (model space, before every paper-space layout) only loses its images, so that no
    // nested attribute becomes a text twice. The walks add only texts, so the images its first walk met are all
    // a later walk looks at: a drawing with several layouts is not walked whole once for each.
    auto known = m_images.find(blockId);
    if (known != m_images.end()) {
      const std::vector<OdDbObjectId> images = known->second;
      for (const auto& id : images)
        if (OdDbEntityPtr e = entityOf(id)) entity(e, blockId, eraseImages);
      return;
    }
    std::vector<OdDbObjectId>& images = m_images[blockId];
    // Texts appended during the walk are not walked again. The walk reads the ids in place, so that each entity is
    // touched once; erased ones are passed over as they come.
    const size_t count = btr->entityIds.size();
    for (size_t i = 0; i < count; ++i) {
      odDbPrefetchObjects(btr->entityIds.data(), i, count);
      const OdDbObjectId id = btr->entityIds[i];
      OdDbEntityPtr e = entityOf(id);
      if (!e) continue;
      const OdDbEntityKind kind = e->entityKind();
      if (kind == OdDbEntityKind::kRasterImage || kind == OdDbEntityKind::kWipeout) images.push_back(id);
      entity(e, blockId, eraseImages);
    }
  }

  void entity(const OdDbEntityPtr& e, const OdDbObjectId& blockId, bool eraseImages) {
    if (!m_walk.visit()) return;
    const OdDbEntityKind kind = e->entityKind();
    if (kind == OdDbEntityKind::kRasterImage) {
      // Images of the layout's own walk (model space on the model tab) stay and the walk goes on.
      if (eraseImages) e->erase();
      return;
    }
    if (kind != OdDbEntityKind::kBlockReference && kind != OdDbEntityKind::kMInsertBlock) return;
    OdDbBlockReference* ref = static_cast<OdDbBlockReference*>(e.get());
    auto owner = blockId.openAs<OdDbBlockTableRecord>();
    if (!owner) throw OdError(eKeyNotFound);
    // A text for an attribute of an exploded piece adds to the drawing (the attribute stays in its block), where
    // one for a reference of the block replaces it: the additions are what a fan-out of blocks multiplies, so they
    // cost more of the walk's budget.
    const bool piece = e->objectId().isNull();
    if (!piece && !ref->attributeIds.empty()) {
      for (size_t i = 0; i < ref->attributeIds.size(); ++i) replaceAttribute(ref->attributeIds[i], *owner);
    } else {
      for (const auto& att : ref->attributes()) {
        if (piece && !m_walk.visit(kAddedTextCost)) return;
        owner->appendOdDbEntity(textOfAttribute(*att));
        att->erase();
      }
    }
    // A reference of a block with nothing to change inside it is not exploded: most are of plain geometry.
    if (kind == OdDbEntityKind::kBlockReference && !mayHoldWork(ref->blockRecord, 0)) return;
    m_walk.explodeReference(*ref, [&](const OdDbEntityPtr& p) {
      entity(p, blockId, eraseImages);
      return false;
    });
  }

  // The text of a drawing's own attribute. An attribute that only its id still holds is drawn and read no more
  // once replaced: it is ended and its text built in its storage, so that the step keeps nothing beside the text
  // (an attribute's strings, or a text's own allocation). Its id then names no object, which every later walk
  // passes over as it does an erased one. An attribute held elsewhere too is erased and stays.
  void replaceAttribute(const OdDbObjectId& id, OdDbBlockTableRecord& owner) {
    OdDbStub* stub = id.stub();
    OdDbObject* object = stub ? stub->object.get() : nullptr;
    auto* att = dynamic_cast<OdDbAttribute*>(object);
    if (!att || att->isErased()) return;
    OdDbText text;
    setTextOfAttribute(text, *att);
    if (att->numRefs() != 1 || id.database() != &m_db) {
      owner.appendOdDbEntity(OdSmartPtr<OdDbText>(new OdDbText(std::move(text))));
      att->erase();
      return;
    }
    // What may fail comes first: the text's id and its room in the block.
    const OdDbObjectId textId = m_db.newObjectId();
    std::vector<OdDbObjectId>& ids = owner.entityIds;
    if (ids.size() == ids.capacity()) ids.reserve(ids.size() * 2 + 16);
    void* storage = dynamic_cast<void*>(object);
    stub->object.detach();
    object->~OdDbObject();
    // Its storage goes back as the attribute's would have when the text is released.
    OdDbText* placed = ::new (storage) OdDbText(std::move(text));
    m_db.assignObject(textId, OdDbObjectPtr(placed));
    owner.appendOdDbEntity(OdDbEntityPtr(placed));
  }

  // Whether the pieces of a reference of the block may hold something to change: an image, or a reference with
  // attributes, in it or in the blocks it references. Each block is looked at once. A block met again inside
  // itself, or past the walk's nesting cap, answers yes: the walk's own bounds then decide, as for any block.
  bool mayHoldWork(const OdDbObjectId& blockId, int depth) {
    auto known = m_holdsWork.find(blockId);
    if (known != m_holdsWork.end()) return known->second;
    if (depth >= OdDbBlockWalk::kMaxDepth) return true;
    auto btr = blockId.openAs<OdDbBlockTableRecord>();
    if (!btr) return true;
    m_holdsWork[blockId] = true;
    bool holds = false;
    for (const auto& id : btr->entities()) {
      OdDbEntityPtr e = entityOf(id);
      if (!e) continue;
      const OdDbEntityKind kind = e->entityKind();
      if (kind == OdDbEntityKind::kRasterImage) holds = true;
      else if (kind == OdDbEntityKind::kBlockReference || kind == OdDbEntityKind::kMInsertBlock) {
        const auto& ref = static_cast<const OdDbBlockReference&>(*e);
        holds = !ref.attributeIds.empty() || !ref.ownedAttributes.empty() || mayHoldWork(ref.blockRecord, depth + 1);
      }
      if (holds) break;
    }
    m_holdsWork[blockId] = holds;
    return holds;
  }

  OdDbDatabase& m_db;
  OdDbBlockWalk& m_walk;
  // The blocks walked so far, each with the images and wipeouts among its entities.
  std::map<OdDbObjectId, std::vector<OdDbObjectId>> m_images;
  std::map<OdDbObjectId, bool> m_holdsWork;
};

}  // namespace

bool odDbConvertAttributesToTexts(OdDbDatabase& db) {
  OdDbBlockWalk walk;
  OdDbBlockWalk::Join join(walk);
  try {
    AttributeTexts step(db, walk);
    const OdString active = db.findActiveLayout();
    auto layouts = db.getLayoutDictionaryId().openAs<OdDbDictionary>();
    if (!layouts) return true;
    step.layout(active);
    // A copy: the walks add texts to blocks, not layouts, but stay safe if the dictionary changes.
    const std::vector<OdDbDictionary::Entry> entries = layouts->entries();
    for (const auto& entry : entries) {
      if (entry.name.iCompare(active) == 0) continue;
      if (layoutBlock(*layouts, entry.name).isNull()) continue;
      step.layout(entry.name);
    }
  } catch (...) {
    // What was changed until then stays changed.
  }
  return !walk.exhausted();
}
