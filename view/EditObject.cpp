/*
 * Turns a pixel pick into entity ids, and a pick near a line, circle or arc into a snap point with
 * an outline. SelectObject gathers the ids through a reactor; SnapObject opens them in that order
 * and SnapEntity looks for the first shape that passes its test. The shape tests write the
 * candidate pixel fields first and, on success, the view's snap fields. MoveHighlight then erases
 * the old outline, draws the candidate and copies it to the "last" fields. That order matters,
 * because exclusive or removes an outline only when the same pixels are drawn again.
 */
#include "view/EditObject.h"

#include <cmath>
#include <exception>
#include <unordered_set>
#include <utility>

#include "kit/db/DbBlockReference.h"
#include "kit/db/DbBlockWalk.h"
#include "kit/db/DbCurves.h"
#include "kit/db/DbDictionary.h"
#include "kit/db/DbPolylines.h"
#include "kit/gs/GsView.h"
#include "view/DwgCtrl.h"

namespace {

// Owners nest; a damaged drawing whose entities own each other must not make the climb endless.
const int kMaxNesting = OdDbBlockWalk::kMaxDepth;

// Attributes each entity the view reports to its outermost owner entity below the layout's block, once.
class SelectionReactor : public OdGsSelectionReactor
{
public:
    // The list is held by reference and only appended to, so it must outlive the reactor and may
    // already hold ids.
    SelectionReactor(EntityIdList& selection, OdDbObjectId layoutId, OdDbObjectId blockId)
        : m_selection(selection), m_layoutId(layoutId), m_blockId(blockId)
    {
    }

    bool selected(const OdDbObjectId& id, OdGsView* /*view*/) override
    {
        OdDbObjectId current = id;
        for (int depth = 0; depth < kMaxNesting && !current.isNull(); ++depth)
        {
            // An id met before has had its climb done, so its outermost owner is already dealt
            // with. In an ownership loop, A to B to A, the third step ends here and nothing is
            // added.
            if (m_reported.count(current.stub()))
                return true;
            OdDbObjectPtr pObject = current.openObject();
            if (!pObject)
                break;
            OdDbObjectId owner = pObject->ownerId();
            if (owner.isNull() || owner == m_blockId)
                break;
            OdDbObjectPtr pOwner = owner.openObject();
            // An owner that does not open or is no entity ends the climb, which is also what stops
            // it when the block id is null.
            if (!pOwner || !pOwner->isEntity())
                break;
            // Steps on the way up are marked too, so a second part of the same owner stops early
            // and adds no duplicate.
            m_reported.insert(current.stub());
            current = owner;
        }
        // After a climb cut off by the depth limit, the owner reached so far is the one reported.
        if (current.isNull() || !m_reported.insert(current.stub()).second)
            return true;
        if (current != m_layoutId)
            m_selection.push_back(current);
        return true;
    }

private:
    EntityIdList& m_selection;
    OdDbObjectId m_layoutId;
    OdDbObjectId m_blockId;
    std::unordered_set<OdDbStub*> m_reported;
};

// The outline of a circle or arc: its bounding square in pixels.
CRect CircleBox(POINT center, int nRadius)
{
    // Centre (50, 40) with radius 10 gives the box 40, 30, 60, 50.
    return CRect(center.x - nRadius, center.y - nRadius, center.x + nRadius, center.y + nRadius);
}

void DrawOutline(HDC hdc, int nKind, POINT a, POINT b, POINT center, int nRadius)
{
    switch (nKind)
    {
    case CEditObject::kLine:
        ::MoveToEx(hdc, a.x, a.y, nullptr);
        ::LineTo(hdc, b.x, b.y);
        break;
    case CEditObject::kCircle:
    {
        // Ellipse also fills its inside with the current brush; the null brush leaves only the
        // outline, so the drawing within is not altered.
        HGDIOBJ hOldBrush = ::SelectObject(hdc, ::GetStockObject(NULL_BRUSH));
        CRect box = CircleBox(center, nRadius);
        ::Ellipse(hdc, box.left, box.top, box.right, box.bottom);
        ::SelectObject(hdc, hOldBrush);
        break;
    }
    case CEditObject::kArc:
    {
        // The direction decides which of the two arcs between a and b is drawn. It is state of the
        // device context, so the old value is put back. Both points only give the angles and need
        // not lie exactly on the rounded circle.
        int nOldDirection = ::SetArcDirection(hdc, AD_COUNTERCLOCKWISE);
        CRect box = CircleBox(center, nRadius);
        ::Arc(hdc, box.left, box.top, box.right, box.bottom, a.x, a.y, b.x, b.y);
        ::SetArcDirection(hdc, nOldDirection);
        break;
    }
    default:
        break;
    }
}

} // namespace

// With kNone as the kind, the first erase draws nothing. The view pointer starts null, and
// snapping is refused until it is set.
CEditObject::CEditObject()
    : m_pView(nullptr), m_nHighlight(kNone), m_ptLineStart{0, 0}, m_ptLineEnd{0, 0}, m_ptLastLineStart{0, 0},
      m_ptLastLineEnd{0, 0}, m_ptCircleCenter{0, 0}, m_nCircleRadius(0), m_ptLastCircleCenter{0, 0},
      m_nLastCircleRadius(0), m_ptArcCenter{0, 0}, m_nArcRadius(0), m_ptArcStart{0, 0}, m_ptArcEnd{0, 0},
      m_ptLastArcCenter{0, 0}, m_nLastArcRadius(0), m_ptLastArcStart{0, 0}, m_ptLastArcEnd{0, 0},
      m_ptHyperlinkPick{0, 0}
{
}

CEditObject::~CEditObject()
{
}

BOOL CEditObject::IsNear(POINT a, POINT b)
{
    // Offsets of (2, 2) measure about 2.83 and are near; (3, 1) measures about 3.16 and is not.
    double dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy) <= kNearPixels;
}

void CEditObject::SelectObject(OdGsView* pView, OdDbObjectId layoutId, const CRect& rcPick,
                               EntityIdList& selection) const
{
    if (!pView)
        return;
    OdDbObjectId blockId;
    try
    {
        if (OdDbLayoutPtr pLayout = layoutId.openAs<OdDbLayout>())
            blockId = pLayout->getBlockTableRecordId();
    }
    catch (const OdError&)
    {
        // No block to attribute entities to: each goes to its outermost owner entity.
    }
    SelectionReactor reactor(selection, layoutId, blockId);
    if (rcPick.left == rcPick.right && rcPick.top == rcPick.bottom)
    {
        // The pick (100, 50) becomes the corners (102, 48) and (98, 52).
        OdGsDCPoint corners[2] = {OdGsDCPoint(rcPick.left + 2, rcPick.top - 2),
                                  OdGsDCPoint(rcPick.left - 2, rcPick.top + 2)};
        pView->select(corners, 2, &reactor, OdGsView::kWindow);
        return;
    }
    // Puts the larger x in the first corner, as in the single pixel case: a rectangle from 10 to
    // 30 goes in as 30, then 10. Top and bottom keep their order.
    long left = rcPick.left, right = rcPick.right;
    if (left < right)
        std::swap(left, right);
    OdGsDCPoint corners[2] = {OdGsDCPoint(left, rcPick.top), OdGsDCPoint(right, rcPick.bottom)};
    pView->select(corners, 2, &reactor, OdGsView::kCrossing);
}

BOOL CEditObject::SnapObject(OdGsView* pView, OdDbObjectId layoutId, const CRect& rcPick)
{
    // Both views are needed: pView does the selecting, while m_pView converts coordinates and
    // receives the snap. The helpers below use m_pView without testing it again.
    if (!m_pView || !pView)
        return FALSE;
    POINT pick = {(rcPick.left + rcPick.right) / 2, (rcPick.top + rcPick.bottom) / 2};
    try
    {
        EntityIdList selection;
        SelectObject(pView, layoutId, rcPick, selection);
        // One walk serves the whole selection, so its budget limits the pick as a whole and not
        // each entity.
        OdDbBlockWalk walk(kPointerWalkBudget);
        OdDbBlockWalk::Join join(walk);
        for (const OdDbObjectId& id : selection)
        {
            OdDbEntityPtr pEntity = id.openAs<OdDbEntity>();
            if (pEntity && SnapEntity(pEntity.get(), pick, walk))
                return TRUE;
        }
    }
    catch (const OdError&)
    {
        // A drawing the kit cannot walk offers no snap.
    }
    catch (const std::exception&)
    {
    }
    return FALSE;
}

BOOL CEditObject::SnapEntity(const OdDbEntity* pEntity, POINT ptPick, OdDbBlockWalk& walk)
{
    // Each entity counts as a visit, pieces of block references included; once the walk refuses,
    // nothing further snaps.
    if (!pEntity || !walk.visit())
        return FALSE;
    if (const OdDbLine* pLine = dynamic_cast<const OdDbLine*>(pEntity))
    {
        if (!SnapLine(ptPick, pLine->startPoint(), pLine->endPoint()))
            return FALSE;
        // Must follow the successful test directly, since the next SnapLine call overwrites the
        // candidate it draws.
        HighlightLine();
        return TRUE;
    }
    if (dynamic_cast<const OdDbPolyline*>(pEntity) || dynamic_cast<const OdDb3dPolyline*>(pEntity) ||
        dynamic_cast<const OdDb2dPolyline*>(pEntity))
    {
        // Only the straight pieces offer snap points.
        OdRxObjectPtrArray pieces;
        if (pEntity->explode(pieces) != eOk)
            return FALSE;
        for (const OdRxObjectPtr& piece : pieces)
        {
            // Pieces that are not lines, such as the arcs of bulged segments, are passed over.
            const OdDbLine* pLine = dynamic_cast<const OdDbLine*>(piece.get());
            if (pLine && SnapLine(ptPick, pLine->startPoint(), pLine->endPoint()))
            {
                HighlightLine();
                return TRUE;
            }
        }
        return FALSE;
    }
    if (const OdDbCircle* pCircle = dynamic_cast<const OdDbCircle*>(pEntity))
    {
        if (!SnapCircle(ptPick, pCircle->getCenter(), pCircle->getRadius()))
            return FALSE;
        HighlightCircle();
        return TRUE;
    }
    if (const OdDbArc* pArc = dynamic_cast<const OdDbArc*>(pEntity))
    {
        if (!SnapArc(ptPick, pArc->startPoint(), pArc->endPoint(), pArc->center))
            return FALSE;
        HighlightArc();
        return TRUE;
    }
    // Pieces come back to this method with the same walk, so nested references draw on the same
    // budget.
    if (const OdDbBlockReference* pRef = dynamic_cast<const OdDbBlockReference*>(pEntity))
        return walk.explodeReference(*pRef, [&](const OdDbEntityPtr& pPiece) {
            return SnapEntity(pPiece.get(), ptPick, walk) != FALSE;
        });
    return FALSE;
}

BOOL CEditObject::SnapLine(POINT ptPick, const OdGePoint3d& ptStart, const OdGePoint3d& ptEnd)
{
    POINT s = ToPixel(ptStart), e = ToPixel(ptEnd);
    // Stored before the test, so a line that fails still replaces the candidate; the outline on
    // the window is kept in the "last" fields.
    m_ptLineStart = s;
    m_ptLineEnd = e;
    POINT m = {(s.x + e.x) / 2, (s.y + e.y) / 2};
    // The order sets the priority: on a line so short that several points are near, the start
    // wins, then the end, then the midpoint. The snap kind is 0 for an end, 2 for a midpoint and 1
    // for a centre.
    if (IsNear(ptPick, s))
        SetSnap(0, ptStart, s);
    else if (IsNear(ptPick, e))
        SetSnap(0, ptEnd, e);
    else if (IsNear(ptPick, m))
        SetSnap(2,
                OdGePoint3d((ptStart.x + ptEnd.x) / 2, (ptStart.y + ptEnd.y) / 2, (ptStart.z + ptEnd.z) / 2), m);
    else
        return FALSE;
    return TRUE;
}

BOOL CEditObject::SnapCircle(POINT ptPick, const OdGePoint3d& ptCenter, double dRadius)
{
    POINT c = ToPixel(ptCenter);
    OdGePoint3d q = ToDrawing(ptPick);
    m_ptCircleCenter = c;
    m_nCircleRadius = PixelRadius(dRadius);
    double dTolerance = m_pView->m_dNearest;
    // Picking the rim also snaps to the centre. With radius 10 and tolerance 0.5, a pick 10.4 from
    // the centre counts and one at 11 does not. The negated comparison makes a NaN distance fail.
    if (!IsNear(ptPick, c) && !(std::fabs(q.distanceTo(ptCenter) - dRadius) <= dTolerance))
        return FALSE;
    SetSnap(1, ptCenter, c);
    return TRUE;
}

BOOL CEditObject::SnapArc(POINT ptPick, const OdGePoint3d& ptStart, const OdGePoint3d& ptEnd,
                          const OdGePoint3d& ptCenter)
{
    double dTolerance = m_pView->m_dNearest;
    OdGePoint3d q = ToDrawing(ptPick);
    // No radius is passed in, so it is taken from the start point.
    double r = ptStart.distanceTo(ptCenter);
    double d = q.distanceTo(ptCenter);
    POINT s = ToPixel(ptStart), e = ToPixel(ptEnd), c = ToPixel(ptCenter);
    m_ptArcStart = s;
    m_ptArcEnd = e;
    m_ptArcCenter = c;
    m_nArcRadius = PixelRadius(r);
    if (IsNear(ptPick, s))
        SetSnap(0, ptStart, s);
    else if (IsNear(ptPick, e))
        SetSnap(0, ptEnd, e);
    else if (IsNear(ptPick, c) || std::fabs(d - r) <= dTolerance)
        // The whole circle of the arc counts; its sweep plays no part.
        SetSnap(1, ptCenter, c);
    else
        return FALSE;
    return TRUE;
}

void CEditObject::SetSnap(int nKind, const OdGePoint3d& pt, POINT pix) const
{
    m_pView->m_nSnapKind = nKind;
    m_pView->m_ptSnap = pt;
    m_pView->m_ptSnapPix = pix;
}

POINT CEditObject::ToPixel(const OdGePoint3d& pt) const
{
    POINT pix = {0, 0};
    m_pView->TransXyzPaperToPix(pt.x, pt.y, pt.z, pix);
    return pix;
}

OdGePoint3d CEditObject::ToDrawing(POINT pix) const
{
    CKVGePoint pt;
    m_pView->TransPtPixToPaper(pix.x, pix.y, pt);
    return pt.ToGePoint3d();
}

int CEditObject::PixelRadius(double dRadius) const
{
    double dTolerance = m_pView->m_dNearest;
    // Also catches a NaN tolerance and avoids dividing by zero.
    if (!(dTolerance > 0))
        return 0;
    // The half rounds to the nearest pixel: radius 10 at tolerance 0.5 gives 60.5, cut to 60.
    double dPixels = dRadius * kNearPixels / dTolerance + 0.5;
    // A radius beyond what a device can draw is drawn as large as it can be.
    if (!(dPixels < 1e8))
        return 100000000;
    return static_cast<int>(dPixels);
}

void CEditObject::EraseHighlight(CDC* pDC) const
{
    if (!pDC || !pDC->GetSafeHdc())
        return;
    // Uses the "last" fields, because tests made since the outline was drawn may have changed the
    // candidates. The context needs the pen and exclusive or mode the outline was drawn with; a
    // second call brings it back.
    switch (m_nHighlight)
    {
    case kLine: DrawOutline(pDC->GetSafeHdc(), kLine, m_ptLastLineStart, m_ptLastLineEnd, POINT{0, 0}, 0); break;
    case kCircle:
        DrawOutline(pDC->GetSafeHdc(), kCircle, POINT{0, 0}, POINT{0, 0}, m_ptLastCircleCenter, m_nLastCircleRadius);
        break;
    case kArc:
        DrawOutline(pDC->GetSafeHdc(), kArc, m_ptLastArcStart, m_ptLastArcEnd, m_ptLastArcCenter, m_nLastArcRadius);
        break;
    default: break;
    }
}

void CEditObject::MoveHighlight(int nKind)
{
    HWND hWnd = m_pView ? m_pView->GetSafeHwnd() : nullptr;
    if (hWnd)
    {
        CClientDC dc(m_pView);
        HDC hdc = dc.GetSafeHdc();
        // A dotted pen has to be one pixel wide; GDI draws wider ones solid.
        HPEN hPen = ::CreatePen(PS_DOT, 1, RGB(255, 0, 0));
        HGDIOBJ hOldPen = ::SelectObject(hdc, hPen);
        int nOldMode = ::SetROP2(hdc, R2_XORPEN);
        int nOldBk = ::SetBkMode(hdc, TRANSPARENT);
        // Comes after the pen and modes are set, and before the kind and "last" fields change, so
        // it repeats the old outline exactly.
        EraseHighlight(&dc);
        switch (nKind)
        {
        case kLine: DrawOutline(hdc, kLine, m_ptLineStart, m_ptLineEnd, POINT{0, 0}, 0); break;
        case kCircle: DrawOutline(hdc, kCircle, POINT{0, 0}, POINT{0, 0}, m_ptCircleCenter, m_nCircleRadius); break;
        case kArc: DrawOutline(hdc, kArc, m_ptArcStart, m_ptArcEnd, m_ptArcCenter, m_nArcRadius); break;
        default: break;
        }
        ::SetBkMode(hdc, nOldBk);
        ::SetROP2(hdc, nOldMode);
        ::SelectObject(hdc, hOldPen);
        ::DeleteObject(hPen);
    }
    // Only now may the candidate replace the record of the old outline, which the erase above
    // still had to read.
    switch (nKind)
    {
    case kLine:
        m_ptLastLineStart = m_ptLineStart;
        m_ptLastLineEnd = m_ptLineEnd;
        break;
    case kCircle:
        m_ptLastCircleCenter = m_ptCircleCenter;
        m_nLastCircleRadius = m_nCircleRadius;
        break;
    case kArc:
        m_ptLastArcCenter = m_ptArcCenter;
        m_nLastArcRadius = m_nArcRadius;
        m_ptLastArcStart = m_ptArcStart;
        m_ptLastArcEnd = m_ptArcEnd;
        break;
    default: break;
    }
    m_nHighlight = nKind;
}

void CEditObject::HighlightLine()
{
    MoveHighlight(kLine);
}

void CEditObject::HighlightCircle()
{
    MoveHighlight(kCircle);
}

void CEditObject::HighlightArc()
{
    MoveHighlight(kArc);
}
