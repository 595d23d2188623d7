// Raster images and attributes after an open.
#include "view/TiffDraw.h"

#include "kit/OdError.h"

namespace {

// Units of the walk's budget that a text added for a nested attribute costs: what the step adds to a drawing stays
// a small part of what one draw may show.
const uint64_t kAddedTextCost = 50;

OdDbObjectId LayoutBlock(const OdDbDictionary& layouts, const OdString& strName)
{
    auto pLayout = layouts.getAt(strName).openAs<OdDbLayout>();
    return pLayout ? pLayout->blockRecord : OdDbObjectId();
}

// A single-line text with the attribute's look, for the attribute it replaces.
OdSmartPtr<OdDbText> TextOfAttribute(const OdDbAttribute& att)
{
    OdSmartPtr<OdDbText> pText = odMake<OdDbText>();
    pText->setLayer(att.layerId());
    pText->setLinetype(att.linetypeId());
    pText->setColor(att.color());
    pText->setLineWeight(att.lineWeight());
    pText->setLinetypeScale(att.linetypeScale());
    // An attribute hidden by its own flag stays hidden as a text.
    pText->setVisibility(att.isInvisible() ? OdDb::kInvisible : att.visibility());
    pText->setTransparency(att.transparency());
    pText->setPaperSpaceFlag(att.isInPaperSpaceFlag());
    pText->copyTextProperties(att);
    return pText;
}

} // namespace

void CTiffDraw::Collect(const OdDbDatabasePtr& pDb)
{
    if (!pDb)
        return;
    m_converted.clear();
    try
    {
        OdDbDatabase& db = *pDb;
        OdDbBlockWalk walk;
        OdDbBlockWalk::Join join(walk);
        const OdString active = db.findActiveLayout();
        auto pLayouts = db.getLayoutDictionaryId().openAs<OdDbDictionary>();
        if (!pLayouts)
            return;
        CollectLayout(db, active, walk);
        // A copy: the walks add texts to blocks, not layouts, but stay safe if the dictionary changes.
        const std::vector<OdDbDictionary::Entry> entries = pLayouts->entries();
        for (const auto& entry : entries)
        {
            if (entry.name.iCompare(active) == 0)
                continue;
            if (LayoutBlock(*pLayouts, entry.name).isNull())
                continue;
            CollectLayout(db, entry.name, walk);
        }
    }
    catch (...)
    {
        // What was changed until then stays changed.
    }
    m_converted.clear();
}

void CTiffDraw::CollectLayout(OdDbDatabase& db, const OdString& strLayout, OdDbBlockWalk& walk)
{
    auto pLayouts = db.getLayoutDictionaryId().openAs<OdDbDictionary>();
    if (!pLayouts)
        throw OdError(eKeyNotFound);
    if (strLayout.iCompare(OdString(L"Model")) != 0)
        WalkBlock(LayoutBlock(*pLayouts, OdString(L"Model")), true, walk);
    WalkBlock(LayoutBlock(*pLayouts, strLayout), false, walk);
}

void CTiffDraw::WalkBlock(const OdDbObjectId& blockId, bool bWrite, OdDbBlockWalk& walk)
{
    auto pBlock = blockId.openAs<OdDbBlockTableRecord>();
    if (!pBlock)
        throw OdError(eKeyNotFound);
    // Model space inserted into itself is not followed into itself.
    OdDbBlockWalk::Enter in(walk, blockId);
    if (!in)
        return;
    const bool bConvert = m_converted.insert(blockId).second;
    // Texts appended during the walk are not walked again.
    const std::vector<OdDbObjectId> ids = pBlock->entities();
    for (const auto& id : ids)
    {
        OdDbEntityPtr pEnt = id.openAs<OdDbEntity>();
        if (!pEnt || pEnt->isErased())
            continue;
        if (!bConvert && !odCast<OdDbRasterImage>(pEnt))
            continue;
        ConvertEntity(pEnt, blockId, bWrite, walk);
    }
}

void CTiffDraw::ConvertEntity(const OdDbEntityPtr& pEnt, const OdDbObjectId& blockId, bool bWrite,
                              OdDbBlockWalk& walk)
{
    if (!walk.visit())
        return;
    if (odCast<OdDbRasterImage>(pEnt) && !odCast<OdDbWipeout>(pEnt))
    {
        // Images of the layout's own walk (model space on the model tab) stay and the walk goes on.
        if (bWrite)
            pEnt->erase();
        return;
    }
    auto pRef = odCast<OdDbBlockReference>(pEnt);
    if (!pRef)
        return;
    auto pBlock = blockId.openAs<OdDbBlockTableRecord>();
    if (!pBlock)
        throw OdError(eKeyNotFound);
    // A text for an attribute of an exploded piece adds to the drawing (the attribute stays in its block), where one
    // for a reference of the block replaces it: the additions are what a fan-out of blocks multiplies, so they cost
    // more of the walk's budget.
    const bool bPiece = pEnt->objectId().isNull();
    for (const auto& pAtt : pRef->attributes())
    {
        if (bPiece && !walk.visit(kAddedTextCost))
            return;
        pBlock->appendOdDbEntity(TextOfAttribute(*pAtt));
        pAtt->erase();
    }
    walk.explodeReference(*pRef, [&](const OdDbEntityPtr& pPiece) {
        ConvertEntity(pPiece, blockId, bWrite, walk);
        return false;
    });
}
