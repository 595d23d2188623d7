// CKVMDLinear: the linear dimension: two extension lines from two origins on the drawing, a dimension line between
// them with an arrowhead at each end, and its text above the line. Aligned, or horizontal or vertical.
#pragma once

#include "dimension/KVMDimension.h"

class CKVMDLinear : public CKVMDimension
{
    DECLARE_DYNCREATE(CKVMDLinear)
public:
    CKVMDLinear();
    ~CKVMDLinear() override = default;

    // On the text, or within the tolerance of one of the three lines inside the extent.
    BOOL HitTestPoint(const CKVGePoint& pt, double dTolerance) override;
    // The extent follows the points read.
    void ReadXml(const CXmlNode& node) override;

    // The extent over the five points, in x and y.
    void UpdateBounds();
    // Grips: 1, 2 the origins (along the measured direction), 3, 4 the dimension-line ends (the line moves along the
    // extension lines, with the text), 5 the text.
    void MoveGrip(const CKVGePoint& pt, int nGrip) override;
    int GetGripPoints(CKVGePoint* pPoints) const override;
    // The bounds follow the moved grip.
    void EndGripDrag(const CKVGePoint& pt) override;

    // The end of an extension line: ExtendLen beyond the dimension-line end D, away from the origin O.
    CKVGePoint GetExtLineEnd(const CKVGePoint& ptDimEnd, const CKVGePoint& ptOrigin) const;

    CKVGePoint LeadFirPoint;
    CKVGePoint LeadSecPoint;
    CKVGePoint PosFirPoint;
    CKVGePoint PosSecPoint;
    CKVGePoint TextPoint;
    int LinerType = 0; // 0 aligned; any other value horizontal or vertical

protected:
    void Exchange(CKVFieldExchange& fx) override;
    void DrawFigure(CDC* pDC, BOOL bRubberBand) override;
    const CKVGePoint& GetTextAnchor() const override { return TextPoint; }

private:
    // The dimension line between the arrow bases and the two arrowheads.
    void DrawDimLine(CDC* pDC);
    // The pixel direction from the origin O to the dimension-line end D; when they share a pixel, the origins' line
    // turned a quarter on the drawing.
    CKVVector ExtensionDirection(POINT ptDimEnd, POINT ptOrigin) const;
    // The pixel direction of the drawing's x or y axis as the view shows it.
    CKVVector ScreenAxis(BOOL bYAxis) const;
};
