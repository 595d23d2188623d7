// CEditObject's entity selection and block-attribute collection: both walk what SelectObject finds under a pixel box.
#include "view/EditObject.h"

#include <algorithm>
#include <exception>

#include "kit/db/DbBlockReference.h"
#include "kit/db/DbBlockWalk.h"
#include "kit/db/DbDatabase.h"
#include "kit/db/DbSymbolTables.h"
#include "kit/db/DbTexts.h"
#include "kit/gs/GsView.h"
#include "view/KitStrings.h"

namespace {

void SetHighlighted(OdDbEntity& entity, bool bOn)
{
    entity.highlight(bOn);
}

// Turns a kit error into a null pointer, so callers need one test for an id that does not open and
// for one whose opening throws.
OdDbEntityPtr OpenEntity(OdDbObjectId id)
{
    try
    {
        return id.openAs<OdDbEntity>();
    }
    catch (const OdError&)
    {
        return OdDbEntityPtr();
    }
}

} // namespace

// Compares the database the list was started with against pDb by address. A null pDb also drops
// the list; when no database is held, nothing happens.
void CEditObject::ForgetSelectionOutside(const OdDbDatabase* pDb)
{
    if (m_pSelectionDb && m_pSelectionDb.get() != static_cast<const OdRxObject*>(pDb))
    {
        // The old drawing is gone from the screen: its entities need no unhighlighting.
        m_arrSelected.clear();
        m_pSelectionDb.release();
    }
}

// Keeps the list free of null ids and duplicates; FALSE means nothing was added.
BOOL CEditObject::AddToSelection(OdDbObjectId id)
{
    if (id.isNull() || std::find(m_arrSelected.begin(), m_arrSelected.end(), id) != m_arrSelected.end())
        return FALSE;
    // The first id added sets the database that ForgetSelectionOutside compares against; it stays
    // set until the list is emptied.
    if (!m_pSelectionDb)
        m_pSelectionDb = OdRxObjectPtr(id.database());
    m_arrSelected.push_back(id);
    return TRUE;
}

void CEditObject::RemoveFromSelection(OdDbObjectId id)
{
    auto it = std::find(m_arrSelected.begin(), m_arrSelected.end(), id);
    if (it != m_arrSelected.end())
        m_arrSelected.erase(it);
    // An empty list belongs to no drawing, so the next AddToSelection can take the database of its
    // own id.
    if (m_arrSelected.empty())
        m_pSelectionDb.release();
}

// An id that does not open is neither highlighted nor listed. One already selected is highlighted
// again, but AddToSelection keeps it listed once.
void CEditObject::SelectById(OdDbObjectId id)
{
    OdDbEntityPtr pEntity = OpenEntity(id);
    if (!pEntity)
        return;
    SetHighlighted(*pEntity, true);
    AddToSelection(id);
}

// Adds to the present selection; a caller wanting a fresh one calls ClearSelection first.
void CEditObject::SelectInWindow(OdGsView* pView, OdDbObjectId layoutId, const CRect& rcWindow)
{
    EntityIdList found;
    try
    {
        SelectObject(pView, layoutId, rcWindow, found);
    }
    catch (const OdError&)
    {
        // What was found before the kit failed still counts.
    }
    for (const OdDbObjectId& id : found)
        SelectById(id);
}

// Selects or deselects from the front of what lies under pt. With a text, a line and a circle
// found in that order, the text and the line change, the circle is left alone and the result is
// TRUE. With texts alone, they all change but the result is FALSE.
BOOL CEditObject::SelectAtPoint(OdGsView* pView, OdDbObjectId layoutId, POINT pt, BOOL bSelect)
{
    EntityIdList found;
    try
    {
        // The box reaches two pixels each way: a click at (100, 50) searches from (98, 48) to
        // (102, 52).
        SelectObject(pView, layoutId, CRect(pt.x - 2, pt.y - 2, pt.x + 2, pt.y + 2), found);
    }
    catch (const OdError&)
    {
    }
    for (const OdDbObjectId& id : found)
    {
        OdDbEntityPtr pEntity = OpenEntity(id);
        if (!pEntity)
            continue;
        SetHighlighted(*pEntity, bSelect != FALSE);
        if (bSelect)
            AddToSelection(id);
        else
            RemoveFromSelection(id);
        // Single-line texts lie over other entities: they go along, anything else ends the walk.
        if (!dynamic_cast<OdDbText*>(pEntity.get()))
            return TRUE;
    }
    return FALSE;
}

// Highlighting is switched off before the list is emptied, because the ids are needed to reach the
// entities. An id that no longer opens is skipped here and still leaves the list.
void CEditObject::ClearSelection()
{
    for (const OdDbObjectId& id : m_arrSelected)
        if (OdDbEntityPtr pEntity = OpenEntity(id))
            SetHighlighted(*pEntity, false);
    m_arrSelected.clear();
    m_pSelectionDb.release();
}

// Indexes follow the order of selection; one out of range gives an empty string.
CString CEditObject::GetSelectedHandle(int nIndex) const
{
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_arrSelected.size())
        return CString();
    return CString(m_arrSelected[static_cast<size_t>(nIndex)].getHandle().asciiNarrow().c_str());
}

// When no selected entity opens, ext keeps what the caller passed in.
void CEditObject::GetSelectionExtents(OdGeExtents3d& ext) const
{
    // An entity without extents contributes what the working box held before it.
    OdGeExtents3d work;
    bool bFirst = true;
    // One walk measures the whole selection.
    OdDbBlockWalk::Join join;
    for (const OdDbObjectId& id : m_arrSelected)
    {
        OdDbEntityPtr pEntity = OpenEntity(id);
        if (!pEntity)
            continue;
        // Measured into a box of its own, so a failed or throwing getGeomExtents leaves work as it
        // was.
        OdGeExtents3d entityExt;
        try
        {
            if (pEntity->getGeomExtents(entityExt) == eOk)
                work = entityExt;
        }
        catch (const OdError&)
        {
        }
        // The first entity that opens overwrites ext, which keeps the caller's old box out of the
        // union; later ones extend it.
        if (bFirst)
            ext = work;
        else
            ext.addExt(work);
        bFirst = false;
    }
}

// Appends to arrBlocks without emptying it, one record for each reference found that has at least
// one attribute not erased.
void CEditObject::CollectBlockAttributes(OdGsView* pView, OdDbObjectId layoutId, const CRect& rcWindow,
                                         CBlockAttDataArray& arrBlocks) const
{
    EntityIdList found;
    try
    {
        SelectObject(pView, layoutId, rcWindow, found);
    }
    catch (const OdError&)
    {
    }
    for (const OdDbObjectId& id : found)
    {
        // The try sits inside the loop so that one failing reference does not end the walk. The
        // record is added as the last step, so a half-read one is dropped.
        try
        {
            OdSmartPtr<OdDbBlockReference> pRef = id.openAs<OdDbBlockReference>();
            if (!pRef)
                continue;
            CBlockAttData record;
            // A block definition that does not open leaves the name unset, and the attributes are
            // still collected.
            if (OdDbBlockTableRecordPtr pBlock = pRef->blockTableRecord().openAs<OdDbBlockTableRecord>())
                record.SetBlockName(FromKitString(pBlock->name));
            for (const OdSmartPtr<OdDbAttribute>& pAtt : pRef->attributes())
                if (pAtt && !pAtt->isErased())
                    record.AddAttribute(FromKitString(pAtt->tag()), FromKitString(pAtt->textString()));
            if (record.GetCount() > 0)
                arrBlocks.Add(record);
        }
        catch (const OdError&)
        {
            // A reference the kit cannot read adds nothing.
        }
    }
}
