#include "kit/db/DbAttributeTexts.h"

#include "kit/OdError.h"
#include "kit/db/DbBlockReference.h"
#include "kit/db/DbBlockWalk.h"
#include "kit/db/DbDictionary.h"
#include "kit/db/DbRaster.h"
#include "kit/db/DbSymbolTables.h"
#include "kit/db/DbTexts.h"

#include <set>
#include <vector>

namespace {

// Units of the walk's budget that a text added for a nested attribute costs: what the step adds to a drawing stays
// a small part of what one draw may show.
const uint64_t kAddedTextCost = 50;

OdDbObjectId layoutBlock(const OdDbDictionary& layouts, const OdString& name) {
  auto layout = layouts.getAt(name).openAs<OdDbLayout>();
  return layout ? layout->blockRecord : OdDbObjectId();
}

// A single-line text with the attribute's look, for the attribute it replaces.
OdSmartPtr<OdDbText> textOfAttribute(const OdDbAttribute& att) {
  OdSmartPtr<OdDbText> text = odMake<OdDbText>();
  text->setLayer(att.layerId());
  text->setLinetype(att.linetypeId());
  text->setColor(att.color());
  text->setLineWeight(att.lineWeight());
  text->setLinetypeScale(att.linetypeScale());
  // An attribute hidden by its own flag stays hidden as a text.
  text->setVisibility(att.isInvisible() ? OdDb::kInvisible : att.visibility());
  text->setTransparency(att.transparency());
  text->setPaperSpaceFlag(att.isInPaperSpaceFlag());
  text->copyTextProperties(att);
  return text;
}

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
    // nested attribute becomes a text twice.
    const bool convert = m_converted.insert(blockId).second;
    // Texts appended during the walk are not walked again.
    const std::vector<OdDbObjectId> ids = btr->entities();
    for (const auto& id : ids) {
      OdDbEntityPtr e = id.openAs<OdDbEntity>();
      if (!e || e->isErased()) continue;
      if (!convert && !odCast<OdDbRasterImage>(e)) continue;
      entity(e, blockId, eraseImages);
    }
  }

  void entity(const OdDbEntityPtr& e, const OdDbObjectId& blockId, bool eraseImages) {
    if (!m_walk.visit()) return;
    if (odCast<OdDbRasterImage>(e) && !odCast<OdDbWipeout>(e)) {
      // Images of the layout's own walk (model space on the model tab) stay and the walk goes on.
      if (eraseImages) e->erase();
      return;
    }
    auto ref = odCast<OdDbBlockReference>(e);
    if (!ref) return;
    auto owner = blockId.openAs<OdDbBlockTableRecord>();
    if (!owner) throw OdError(eKeyNotFound);
    // A text for an attribute of an exploded piece adds to the drawing (the attribute stays in its block), where
    // one for a reference of the block replaces it: the additions are what a fan-out of blocks multiplies, so they
    // cost more of the walk's budget.
    const bool piece = e->objectId().isNull();
    for (const auto& att : ref->attributes()) {
      if (piece && !m_walk.visit(kAddedTextCost)) return;
      owner->appendOdDbEntity(textOfAttribute(*att));
      att->erase();
    }
    m_walk.explodeReference(*ref, [&](const OdDbEntityPtr& p) {
      entity(p, blockId, eraseImages);
      return false;
    });
  }

  OdDbDatabase& m_db;
  OdDbBlockWalk& m_walk;
  std::set<OdDbObjectId> m_converted;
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
