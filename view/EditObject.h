// CEditObject: the view's entity picker. It finds the entities that the active view shows under a small pixel box
// and snaps the cursor to an end point, a midpoint or a centre of the first suitable one, marking that entity on the
// window with a dotted red outline drawn by exclusive or. It also keeps the automation interface's entity selection
// and collects the attributes of the block references in a window.
#pragma once
#include <vector>

#include "framework/Framework.h"
#include "kit/GePoint3d.h"
#include "kit/db/DbObjectId.h"
#include "view/BlockAttData.h"

class CDwgCtrl;
class OdGsView;
class OdDbEntity;
class OdDbDatabase;
class OdGeExtents3d;
class OdDbBlockWalk;

// Entity ids in the order a selection found them.
using EntityIdList = std::vector<OdDbObjectId>;

class CEditObject
{
public:
    // Kinds of outline drawn on the window.
    enum Highlight
    {
        kNone = -1,
        kLine = 0,
        kCircle = 1,
        kArc = 2,
    };
    // Pixel distance within which a pick is near a point.
    static const int kNearPixels = 3;
    // Work of one walk under the pointer (a snap or a hyperlink test on a mouse move): small enough for every move.
    static const unsigned kPointerWalkBudget = 200000;

    CEditObject();
    virtual ~CEditObject();
    CEditObject(const CEditObject&) = delete;
    CEditObject& operator=(const CEditObject&) = delete;

    // Appends the top-level entities of the layout's block that the view shows in the pixel rectangle: a single
    // pixel picks what lies inside a 4 by 4 box around it, a larger rectangle what it touches.
    void SelectObject(OdGsView* pView, OdDbObjectId layoutId, const CRect& rcPick, EntityIdList& selection) const;
    // TRUE when an entity in the pick box offers a snap point: the view's snap kind, point and pixel are written and
    // the outline moves to that entity. FALSE leaves the view's snap fields and the outline as they were.
    BOOL SnapObject(OdGsView* pView, OdDbObjectId layoutId, const CRect& rcPick);
    // Draws the outline now on the window once more with the context's pen; with exclusive or that removes it. The
    // kind is kept.
    void EraseHighlight(CDC* pDC) const;

    // TRUE when an entity under the pick box carries a hyperlink: the first one's target and display text are written.
    BOOL FindHyperlink(OdGsView* pView, OdDbObjectId layoutId, const CRect& rcPick, CString& strName, CString& strText);

    // The entity selection: every id in m_arrSelected, once, names an entity shown highlighted.
    // Highlights and adds every entity that the view shows in the pixel rectangle (a single pixel: what lies in
    // the 4 by 4 box around it; larger: what the rectangle touches).
    void SelectInWindow(OdGsView* pView, OdDbObjectId layoutId, const CRect& rcWindow);
    // Selects (or deselects) what touches the 4 by 4 box around the point: every single-line text there, and the
    // first entity of another kind, which ends the walk and makes the result TRUE.
    BOOL SelectAtPoint(OdGsView* pView, OdDbObjectId layoutId, POINT pt, BOOL bSelect);
    // Highlights and adds the entity; nothing when the id opens no entity.
    void SelectById(OdDbObjectId id);
    // FALSE when the id is selected already.
    BOOL AddToSelection(OdDbObjectId id);
    void RemoveFromSelection(OdDbObjectId id);
    // Unhighlights every selected entity and empties the list.
    void ClearSelection();
    // Hexadecimal handle of the selected entity at the index; empty outside the list.
    CString GetSelectedHandle(int nIndex) const;
    // The union of the selected entities' extents; untouched when nothing is selected.
    void GetSelectionExtents(OdGeExtents3d& ext) const;
    // A selection made in another database than the one given is forgotten (the view opened a new drawing).
    void ForgetSelectionOutside(const OdDbDatabase* pDb);
    // Appends a record for each block reference in the rectangle that has at least one attribute.
    void CollectBlockAttributes(OdGsView* pView, OdDbObjectId layoutId, const CRect& rcWindow,
                                CBlockAttDataArray& arrBlocks) const;

    // Near: within kNearPixels, measured as a straight line.
    static BOOL IsNear(POINT a, POINT b);

    CDwgCtrl* m_pView;
    int m_nHighlight;
    // The line last tested and the line outline on the window.
    POINT m_ptLineStart, m_ptLineEnd;
    POINT m_ptLastLineStart, m_ptLastLineEnd;
    // The circle last snapped and the circle outline on the window.
    POINT m_ptCircleCenter;
    int m_nCircleRadius;
    POINT m_ptLastCircleCenter;
    int m_nLastCircleRadius;
    // The arc last tested and the arc outline on the window.
    POINT m_ptArcCenter;
    int m_nArcRadius;
    POINT m_ptArcStart, m_ptArcEnd;
    POINT m_ptLastArcCenter;
    int m_nLastArcRadius;
    POINT m_ptLastArcStart, m_ptLastArcEnd;
    // Centre of the last hyperlink pick box.
    POINT m_ptHyperlinkPick;
    // The entity selection of the automation interface.
    EntityIdList m_arrSelected;

protected:
    // Looks into block references within the walk of one pick.
    BOOL SnapEntity(const OdDbEntity* pEntity, POINT ptPick, OdDbBlockWalk& walk);
    BOOL SnapLine(POINT ptPick, const OdGePoint3d& ptStart, const OdGePoint3d& ptEnd);
    BOOL SnapCircle(POINT ptPick, const OdGePoint3d& ptCenter, double dRadius);
    BOOL SnapArc(POINT ptPick, const OdGePoint3d& ptStart, const OdGePoint3d& ptEnd, const OdGePoint3d& ptCenter);
    void HighlightLine();
    void HighlightCircle();
    void HighlightArc();

private:
    // Keeps the database of the selected ids alive while they are held.
    OdRxObjectPtr m_pSelectionDb;
    // The view's snap fields.
    void SetSnap(int nKind, const OdGePoint3d& pt, POINT pix) const;
    POINT ToPixel(const OdGePoint3d& pt) const;
    OdGePoint3d ToDrawing(POINT pix) const;
    // Pixel radius of a drawing radius at the view's scale of 3 pixels per snap tolerance.
    int PixelRadius(double dRadius) const;
    // Erases the outline on the window and draws the candidate of the given kind, which becomes the outline.
    void MoveHighlight(int nKind);
};
