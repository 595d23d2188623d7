// The hyperlink under a pixel box: the first entity there that carries one, looking into the pieces of block
// references that lie under the pick, and through the viewports of a paper-space layout.
#include "view/EditObject.h"

#include <cmath>
#include <exception>

#include "kit/db/DbBlockReference.h"
#include "kit/db/DbBlockWalk.h"
#include "kit/OdError.h"
#include "kit/db/DbHyperlink.h"
#include "kit/gs/GsDevice.h"
#include "kit/gs/GsView.h"
#include "view/DwgCtrl.h"
#include "view/KitStrings.h"

namespace {

POINT ToPixel(const OdGsView* pView, const OdGePoint3d& pt)
{
    OdGePoint3d d = pView->worldToDeviceMatrix() * pt;
    POINT pix = {static_cast<LONG>(std::lround(d.x)), static_cast<LONG>(std::lround(d.y))};
    return pix;
}

// The pick pixel lies between the two pixels on both axes.
bool PickBetween(POINT a, POINT b, POINT pick)
{
    return static_cast<long long>(a.x - pick.x) * (b.x - pick.x) <= 0 &&
           static_cast<long long>(a.y - pick.y) * (b.y - pick.y) <= 0;
}

// The entity's first hyperlink. For a block reference only its pieces count, and of those only one whose extents
// on the screen hold the pick pixel (or whose extents are unknown).
bool EntityHyperlink(const OdDbEntity* pEntity, const OdGsView* pView, POINT pick, OdDbBlockWalk& walk, OdString& name,
                     OdString& text)
{
    if (!pEntity || !walk.visit())
        return false;
    if (const OdDbBlockReference* pRef = dynamic_cast<const OdDbBlockReference*>(pEntity))
    {
        return walk.explodeReference(*pRef, [&](const OdDbEntityPtr& pPiece) {
            if (!EntityHyperlink(pPiece.get(), pView, pick, walk, name, text))
                return false;
            OdGeExtents3d extents;
            if (pPiece->getGeomExtents(extents) != eOk)
                return true;
            return PickBetween(ToPixel(pView, extents.minPoint()), ToPixel(pView, extents.maxPoint()), pick);
        });
    }
    const OdDbEntityHyperlinkPE& pe = OdDbEntityHyperlinkPE::instance();
    OdDbHyperlinkCollectionPtr links = pe.getHyperlinkCollection(pEntity, false, true);
    if (!pe.hasHyperlink(pEntity, true) || !links || links->count() < 1)
        return false;
    const OdDbHyperlink* pLink = links->item(0);
    if (!pLink)
        return false;
    name = pLink->name();
    text = pLink->getDisplayString();
    return true;
}

bool FirstHyperlink(const EntityIdList& selection, const OdGsView* pView, POINT pick, OdDbBlockWalk& walk,
                    OdString& name, OdString& text)
{
    for (const OdDbObjectId& id : selection)
    {
        OdDbEntityPtr pEntity = id.openAs<OdDbEntity>();
        if (pEntity && EntityHyperlink(pEntity.get(), pView, pick, walk, name, text))
            return true;
    }
    return false;
}

// The views of the layout's viewports: those the device draws inside pPaper whose rectangle holds the pick.
std::vector<OdGsView*> ViewportsUnder(OdGsView* pPaper, POINT pick)
{
    std::vector<OdGsView*> views;
    OdGsDevice* pDevice = pPaper->device();
    if (!pDevice)
        return views;
    for (int i = 0; i < pDevice->numViews(); ++i)
    {
        OdGsView* pView = pDevice->viewAt(i);
        if (!pView || pView == pPaper || pView->parentView() != pPaper)
            continue;
        double left = 0, top = 0, right = 0, bottom = 0;
        pView->screenRect(left, top, right, bottom);
        if (pick.x >= left && pick.x <= right && pick.y >= top && pick.y <= bottom)
            views.push_back(pView);
    }
    return views;
}

} // namespace

BOOL CEditObject::FindHyperlink(OdGsView* pView, OdDbObjectId layoutId, const CRect& rcPick, CString& strName,
                                CString& strText)
{
    m_ptHyperlinkPick.x = (rcPick.left + rcPick.right) / 2;
    m_ptHyperlinkPick.y = (rcPick.top + rcPick.bottom) / 2;
    if (!pView)
        return FALSE;
    OdString name, text;
    try
    {
        EntityIdList selection;
        SelectObject(pView, layoutId, rcPick, selection);
        OdDbBlockWalk walk(kPointerWalkBudget);
        OdDbBlockWalk::Join join(walk);
        bool bFound = FirstHyperlink(selection, pView, m_ptHyperlinkPick, walk, name, text);
        // A paper-space layout shows model space through its viewports: look there under the same box.
        if (!bFound && m_pView && m_pView->m_pDb && !m_pView->m_pDb->getTILEMODE())
        {
            for (OdGsView* pViewport : ViewportsUnder(pView, m_ptHyperlinkPick))
            {
                EntityIdList inViewport;
                SelectObject(pViewport, OdDbObjectId(), rcPick, inViewport);
                if ((bFound = FirstHyperlink(inViewport, pViewport, m_ptHyperlinkPick, walk, name, text)))
                    break;
            }
        }
        if (!bFound)
            return FALSE;
    }
    catch (const OdError&)
    {
        // A drawing the kit cannot walk offers no hyperlink.
        return FALSE;
    }
    catch (const std::exception&)
    {
        return FALSE;
    }
    strName = FromKitString(name);
    strText = FromKitString(text);
    return TRUE;
}
