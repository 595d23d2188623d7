// CKVMDAngler: the angular dimension between two lines of the drawing: an arc about their intersection with an
// arrowhead at each end, extension lines from the lines out past the arc's ends, and its text beside the arc's
// middle, turned along it.
#pragma once

#include "dimension/KVMDimension.h"

class CKVMDAngler : public CKVMDimension
{
    DECLARE_DYNCREATE(CKVMDAngler)
public:
    CKVMDAngler();
    ~CKVMDAngler() override = default;

    // On the text, on the arc within its sweep, or on an extension line.
    BOOL HitTestPoint(const CKVGePoint& pt, double dTolerance) override;

    // Grips: 1, 2 the arc's ends (each slides along its ray, the other follows to the same radius), 3 the text.
    void MoveGrip(const CKVGePoint& pt, int nGrip) override;
    int GetGripPoints(CKVGePoint* pPoints) const override;
    // The text beside the middle of the arc, turned along it so that it reads from left to right.
    void PlaceText();
    // Whether c lies in the counter-clockwise sweep from a to b.
    static BOOL IsVectorBetween(const CKVVector& a, const CKVVector& b, const CKVVector& c);
    // ArcRadius and the extension lines' origins, from the stored points at the view's scale.
    void UpdateGeometry();

    CKVGePoint FirEdgeStart; // first line: the end nearer the vertex
    CKVGePoint FirEdgeEnd;
    CKVGePoint SecEdgeStart;
    CKVGePoint SecEdgeEnd;
    CKVGePoint InterPt;      // the vertex
    CKVGePoint FirstPos;     // the arc's ends, on the first and the second line
    CKVGePoint SectPos;
    CKVGePoint TextPos;
    double ArcRadius = 0.0;  // not saved: derived from the points
    CKVGePoint FirExtOrigin; // where the extension lines start; not saved
    CKVGePoint SecExtOrigin;

protected:
    void Exchange(CKVFieldExchange& fx) override;
    void DrawFigure(CDC* pDC, BOOL bRubberBand) override;
    const CKVGePoint& GetTextAnchor() const override { return TextPos; }

private:
    // Where the arrowheads stand in pixels: tips on the arc's ends, bases along the tangent inside the arc.
    struct Arrows
    {
        POINT tip1, base1, tip2, base2;
        CKVVector half1, half2; // from a base to one corner of its arrowhead
    };
    Arrows ComputeArrows() const;
    // The radius of the arc through the arrow bases, whose world points it gives.
    double ArcThroughBases(const Arrows& arrows, CKVGePoint& w1, CKVGePoint& w2) const;
    // The origin of an extension line to the arc end on the line from edgeStart to edgeEnd; FALSE when the end
    // lies on the line's segment and needs no extension line.
    static BOOL ExtensionOrigin(const CKVGePoint& edgeStart, const CKVGePoint& edgeEnd, const CKVGePoint& arcEnd,
                                CKVGePoint& origin);
    // ExtendLen pixels past the arc end on the extension line from origin.
    CKVGePoint GetExtLineEnd(const CKVGePoint& origin, const CKVGePoint& arcEnd) const;
    void DrawExtLines(CDC* pDC);
    void DrawArc(CDC* pDC);
    // Slides the arc end along its ray to the projection of pt, and the other end to the same radius.
    void MoveArcEnd(const CKVGePoint& pt, CKVGePoint& moved, const CKVGePoint& movedEdgeStart,
                    const CKVGePoint& movedEdgeEnd, CKVGePoint& other, const CKVGePoint& otherEdgeStart,
                    const CKVGePoint& otherEdgeEnd);
};
