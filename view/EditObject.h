// CEditObject: the view's entity picker. It finds the entities that the active view shows under a small pixel box
// and snaps the cursor to an end point, a midpoint or a centre of the first suitable one, marking that entity on the
// window with a dotted red outline drawn by exclusive or.
#pragma once
#include <vector>

#include "framework/Framework.h"
#include "kit/GePoint3d.h"
#include "kit/db/DbObjectId.h"

class CDwgCtrl;
class OdGsView;
class OdDbEntity;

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
    BOOL SnapEntity(const OdDbEntity* pEntity, POINT ptPick, int nDepth);
    BOOL SnapLine(POINT ptPick, const OdGePoint3d& ptStart, const OdGePoint3d& ptEnd);
    BOOL SnapCircle(POINT ptPick, const OdGePoint3d& ptCenter, double dRadius);
    BOOL SnapArc(POINT ptPick, const OdGePoint3d& ptStart, const OdGePoint3d& ptEnd, const OdGePoint3d& ptCenter);
    void HighlightLine();
    void HighlightCircle();
    void HighlightArc();

private:
    // The view's snap fields.
    void SetSnap(int nKind, const OdGePoint3d& pt, POINT pix) const;
    POINT ToPixel(const OdGePoint3d& pt) const;
    OdGePoint3d ToDrawing(POINT pix) const;
    // Pixel radius of a drawing radius at the view's scale of 3 pixels per snap tolerance.
    int PixelRadius(double dRadius) const;
    // Erases the outline on the window and draws the candidate of the given kind, which becomes the outline.
    void MoveHighlight(int nKind);
};
