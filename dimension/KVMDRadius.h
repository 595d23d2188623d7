// CKVMDRadius: the radius dimension of a circle or arc: an arrowhead with its tip on the curve, a leader to a knee,
// a level landing from the knee and, beside it, "R" and the radius in the drawing's units.
#pragma once

#include "dimension/KVMDimension.h"

class CKVMDRadius : public CKVMDimension
{
    DECLARE_DYNCREATE(CKVMDRadius)
public:
    CKVMDRadius();
    ~CKVMDRadius() override = default;

    // On the text, or within the tolerance of the leader or the landing inside the extent.
    BOOL HitTestPoint(const CKVGePoint& pt, double dTolerance) override;

    // Arrow tip, knee, landing and value text for the position pt.
    void PlaceLeader(const CKVGePoint& pt);
    // Where the radius line through a and the centre meets the level line through p, in pixels.
    CKVGePoint GetKneePoint(const CKVGePoint& a, const CKVGePoint& centre, const CKVGePoint& p) const;
    // "R" and the radius at the view's scale and precision, with the view's unit name.
    CString FormatValue() const;
    // The extent over the arrow tip, the knee and the landing's end.
    void UpdateBounds();
    // Grips: 1 the knee (everything is placed again), 2 the landing's end (level), 3 the text.
    void MoveGrip(const CKVGePoint& pt, int nGrip) override;
    int GetGripPoints(CKVGePoint* pPoints) const override;
    // Level text beside the landing: left of its anchor when the anchor lies left of the knee, else right of it.
    SIZE GetTextBox(POINT corners[4]) const override;

    CKVGePoint CenterPt;
    CKVGePoint ArrowStart; // the arrow tip, on the curve
    CKVGePoint PostionPt;  // the knee
    CKVGePoint EndArrowPt; // the landing's far end
    CKVGePoint TextPt;
    double StartAngle = 0.0; // radians, counter-clockwise on the drawing
    double EndAngle = 0.0;
    double Radius = 0.0;

protected:
    void Exchange(CKVFieldExchange& fx) override;
    void DrawFigure(CDC* pDC, BOOL bRubberBand) override;
    void DrawText(CDC* pDC) override;
    const CKVGePoint& GetTextAnchor() const override { return TextPt; }

private:
    // Whether the drawing direction from the centre lies within the measured arc's sweep.
    BOOL IsInSpan(const CKVVector& dir) const;
    BOOL IsTextLeftAligned() const;
};
