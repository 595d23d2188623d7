// The view's two window picks that the automation interface arms and waits for: the block-attribute pick and the
// entity-selection pick, with the selection's queries and the zoom to the selected entities.
#include "view/DwgCtrl.h"

#include <cmath>
#include <cstdlib>

#include "kit/db/DbDictionary.h"
#include "kit/db/DbHandle.h"

namespace {

// Takes the corners in any order: (50, 10) and (20, 40) give left 20, top 10, right 50, bottom 40.
CRect NormalizedWindow(POINT a, POINT b)
{
    return CRect(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The waiting loop of both picks

CDwgCtrl::PickWait CDwgCtrl::WaitForPick(BOOL CDwgCtrl::*pmArmed, BOOL bEscClearsSelection)
{
    // The view may go while a message is dispatched: its destruction clears this, and nothing of it is touched.
    PickLoopGuard guard;
    guard.pOuter = m_pPickLoop;
    m_pPickLoop = &guard;
    PickWait result = kPickEnded;
    MSG msg;
    for (;;)
    {
        BOOL bGot = ::GetMessageA(&msg, nullptr, 0, 0);
        if (bGot == 0)
        {
            // The outer loop must see the quit message too; the pick stays armed.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            if (!guard.bAlive)
                return kPickQuit;
            result = kPickQuit;
            break;
        }
        if (!guard.bAlive)
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
            return kPickEnded;
        }
        if (bGot == -1)
        {
            this->*pmArmed = FALSE;
            break;
        }
        if (msg.message == WM_CLOSE)
        {
            // A window is asked to close: the pick ends and the request goes on to its window from the outer loop.
            this->*pmArmed = FALSE;
            ::PostMessageA(msg.hwnd, WM_CLOSE, msg.wParam, msg.lParam);
            break;
        }
        // Every message taken is processed, also the one during which the pick ends.
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
        if (!guard.bAlive)
            return kPickEnded;
        if (bEscClearsSelection && this->*pmArmed && msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
        {
            this->*pmArmed = FALSE;
            m_editObject.ClearSelection();
            RedrawNow();
        }
        if (!(this->*pmArmed))
            break;
    }
    m_pPickLoop = guard.pOuter;
    return result;
}

// ---------------------------------------------------------------------------------------------------------------
// Block attributes

short CDwgCtrl::ExtractBlockAttByWindow()
{
    if (!m_pDb)
        return -1;
    if (m_bBlockAttPick)
        return 1;
    m_bBlockAttPick = TRUE;
    m_nPickClicks = 0;
    m_arrBlockAtts.RemoveAll();
    m_curBlockAtt.Clear();
    ::SetCursor(m_hCurZoom);
    return WaitForPick(&CDwgCtrl::m_bBlockAttPick, FALSE) == kPickQuit ? 0 : 1;
}

void CDwgCtrl::EndBlockAttPick()
{
    ErasePickRect();
    m_bBlockAttPick = FALSE;
}

void CDwgCtrl::ErasePickRect()
{
    // Once the first corner is taken the rectangle follows the mouse from it; drawn to that corner it is empty.
    if ((m_bBlockAttPick || m_bSelectPick) && m_nPickClicks > 0)
        DrawXorPickRect(m_ptPickFrom, m_ptLastRubber);
    m_ptLastRubber = m_ptPickFrom;
}

void CDwgCtrl::FinishBlockAttPick()
{
    // Cleared before the drawing is tested, so the waiting loop is released even when nothing can
    // be collected.
    m_bBlockAttPick = FALSE;
    if (!m_pDb)
        return;
    m_editObject.CollectBlockAttributes(GetActiveView(), ActiveLayoutId(), NormalizedWindow(m_ptPickFrom, m_ptPickTo),
                                        m_arrBlockAtts);
}

int CDwgCtrl::GetExtractBlocksCount() const
{
    return static_cast<int>(m_arrBlockAtts.GetSize());
}

// Valid indexes run from 0 to the count less one. A bad index returns 0 and leaves the current
// block as it was.
int CDwgCtrl::SetCurBlockIndex(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_arrBlockAtts.GetSize())
        return 0;
    m_curBlockAtt = m_arrBlockAtts[nIndex];
    return 1;
}

CString CDwgCtrl::GetCurBlkName() const
{
    return m_curBlockAtt.GetBlockName();
}

int CDwgCtrl::GetCurBlockValuesCount() const
{
    return m_curBlockAtt.GetCount();
}

BOOL CDwgCtrl::GetCurBlockDataValueByIndex(int nIndex, CString& strTag, CString& strValue) const
{
    return m_curBlockAtt.GetAttribute(nIndex, strTag, strValue);
}

CString CDwgCtrl::GetCurBlkTagByIndex(int nIndex) const
{
    CString strTag, strValue;
    // A failed lookup gives an empty string. A caller that must tell this from an empty tag can
    // use GetCurBlockDataValueByIndex, which also returns the lookup's result.
    if (!m_curBlockAtt.GetAttribute(nIndex, strTag, strValue))
        return CString();
    return strTag;
}

CString CDwgCtrl::GetCurBlkValueByIndex(int nIndex) const
{
    CString strTag, strValue;
    if (!m_curBlockAtt.GetAttribute(nIndex, strTag, strValue))
        return CString();
    return strValue;
}

// ---------------------------------------------------------------------------------------------------------------
// Entity selection

void CDwgCtrl::SelectEntityBegin()
{
    if (!m_pDb)
        return;
    if (m_bSelectPick)
        return;
    m_editObject.ForgetSelectionOutside(m_pDb.get());
    m_bSelectPick = TRUE;
    m_nPickClicks = 0;
    m_arrBlockAtts.RemoveAll();
    m_curBlockAtt.Clear();
    ::SetCursor(m_hCurPick);
    WaitForPick(&CDwgCtrl::m_bSelectPick, TRUE);
}

void CDwgCtrl::EndSelectPick()
{
    ErasePickRect();
    m_bSelectPick = FALSE;
}

void CDwgCtrl::SelectEntityEnd()
{
    EndSelectPick();
}

void CDwgCtrl::ClearSelectEntities()
{
    EndSelectPick();
    m_editObject.ForgetSelectionOutside(m_pDb.get());
    m_editObject.ClearSelection();
    RedrawNow();
}

int CDwgCtrl::GetSelectEntCount()
{
    m_editObject.ForgetSelectionOutside(m_pDb.get());
    return static_cast<int>(m_editObject.m_arrSelected.size());
}

CString CDwgCtrl::GetHandleByIndex(int nIndex)
{
    m_editObject.ForgetSelectionOutside(m_pDb.get());
    return m_editObject.GetSelectedHandle(nIndex);
}

void CDwgCtrl::ZoomByEntity()
{
    m_editObject.ForgetSelectionOutside(m_pDb.get());
    if (m_editObject.m_arrSelected.empty())
        return;
    OdGeExtents3d ext;
    m_editObject.GetSelectionExtents(ext);
    // Entities that give no extents at all leave nothing to zoom to.
    if (!ext.isValidExtents())
        return;
    // A flat or point-like selection has no area to zoom to, so a side shorter than one unit is
    // widened around its middle to a quarter of the other side.
    double x0 = ext.minPoint().x, y0 = ext.minPoint().y, z0 = ext.minPoint().z;
    double x1 = ext.maxPoint().x, y1 = ext.maxPoint().y, z1 = ext.maxPoint().z;
    if (std::fabs(x0 - x1) < 1)
    {
        // x from 10 to 10 with y from 0 to 80 gives m = 10 and d / 8 = 10, so x becomes 0 to 20.
        // With no height either, x becomes 8 to 12.
        double m = (x0 + x1) / 2, d = y1 - y0;
        x0 = d != 0 ? m - d / 8 : m - 2;
        x1 = d != 0 ? m + d / 8 : m + 2;
    }
    if (std::fabs(y0 - y1) < 1)
    {
        // Uses x as already widened: for a single point at y = 0 the width is 4 by now, so y
        // becomes -0.5 to 0.5.
        double m = (y0 + y1) / 2, d = x1 - x0;
        y0 = d != 0 ? m - d / 8 : m - 2;
        y1 = d != 0 ? m + d / 8 : m + 2;
    }
    // Which corner comes first does not matter, since ZoomToPixelRect normalizes the rectangle.
    ZoomWinDrawingUnit(x0, y1, z0, x1, y0, z1);
}

// Returns 0 once the entity is handed to the selection, and -1 for every refusal: no drawing, a
// malformed or unknown handle, an object that does not open, or one outside the active layout.
short CDwgCtrl::AppendSelectedEnt(const CString& strHandle)
{
    if (!m_pDb)
        return -1;
    m_editObject.ForgetSelectionOutside(m_pDb.get());
    OdDbHandle handle;
    if (!OdDbHandle::parse(static_cast<const char*>(strHandle), handle))
        return -1;
    OdDbObjectId id = m_pDb->getObjectId(handle);
    if (id.isNull())
        return -1;
    try
    {
        OdDbObjectPtr pObject = id.openObject();
        if (!pObject)
            return -1;
        OdDbLayoutPtr pLayout = ActiveLayoutId().openAs<OdDbLayout>();
        // The owner must be the active layout's own block record, so an entity of another layout,
        // or one inside a block definition, is refused.
        if (!pLayout || pObject->ownerId() != pLayout->getBlockTableRecordId())
            return -1;
    }
    catch (const OdError&)
    {
        return -1;
    }
    m_editObject.SelectById(id);
    return 0;
}

void CDwgCtrl::ZoomWinDrawingUnit(double x1, double y1, double z1, double x2, double y2, double z2)
{
    if (!m_pDb)
        return;
    OdGsView* pView = GetActiveView();
    if (!pView)
        return;
    // The window in drawing units is zoomed to as it is: a part outside the view is neither cut to 16 bits nor
    // clamped to the client area, which would zoom to another window.
    OdGeMatrix3d toDevice = pView->worldToDeviceMatrix();
    OdGePoint3d a = toDevice * OdGePoint3d(x1, y1, z1), b = toDevice * OdGePoint3d(x2, y2, z2);
    auto pixel = [](double v) {
        const double kFar = 1e9;
        if (!(v > -kFar))
            v = -kFar;
        if (!(v < kFar))
            v = kFar;
        return static_cast<int>(std::floor(v + 0.5));
    };
    ZoomToPixelRect(CRect(pixel(a.x), pixel(a.y), pixel(b.x), pixel(b.y)));
    RedrawNow();
}

// ---------------------------------------------------------------------------------------------------------------
// The picks' mouse handling

void CDwgCtrl::PickButtonDown(POINT pt)
{
    ++m_nPickClicks;
    if (m_nPickClicks == 1)
    {
        m_ptPickFrom = m_ptPickTo = m_ptLastRubber = pt;
        return;
    }
    if (!m_bBlockAttPick)
        return;
    // The second corner of the block-attribute window ends that pick; the rectangle goes from where it was drawn.
    ErasePickRect();
    m_ptPickTo = pt;
    FinishBlockAttPick();
}

void CDwgCtrl::SelectPickButtonUp(UINT nFlags, POINT pt)
{
    m_ptPickTo = pt;
    if (std::abs(pt.x - m_ptPickFrom.x) < 2 && std::abs(pt.y - m_ptPickFrom.y) < 2)
    {
        m_nPickClicks = 0;
        SelectPickPoint(nFlags, pt);
        return;
    }
    ErasePickRect();
    m_nPickClicks = 2;
    SelectPickWindow();
    m_ptPickFrom = m_ptPickTo;
    m_ptLastRubber = m_ptPickTo;
    RedrawNow();
}

void CDwgCtrl::PickMouseMove(POINT pt)
{
    if (m_nPickClicks == 1)
    {
        // Drawing the old frame again in exclusive-or removes it; then the new one is drawn and
        // remembered for the next move.
        DrawXorPickRect(m_ptPickFrom, m_ptLastRubber);
        DrawXorPickRect(m_ptPickFrom, pt);
        m_ptLastRubber = pt;
    }
    else if (m_nPickClicks == 2)
    {
        DrawXorPickRect(m_ptPickFrom, m_ptPickTo);
        m_nPickClicks = 0;
    }
}

void CDwgCtrl::SelectPickPoint(UINT nFlags, POINT pt)
{
    m_editObject.ForgetSelectionOutside(m_pDb.get());
    // Shift turns the last argument to FALSE. The view is redrawn only when the call reports
    // success.
    if (m_editObject.SelectAtPoint(GetActiveView(), ActiveLayoutId(), pt, (nFlags & MK_SHIFT) ? FALSE : TRUE))
        RedrawNow();
}

void CDwgCtrl::SelectPickWindow()
{
    m_editObject.ForgetSelectionOutside(m_pDb.get());
    // The corners are sorted first, so the direction of the drag makes no difference to what is
    // selected.
    m_editObject.SelectInWindow(GetActiveView(), ActiveLayoutId(), NormalizedWindow(m_ptPickFrom, m_ptPickTo));
}
