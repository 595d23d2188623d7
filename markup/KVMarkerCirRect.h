// CKVMarkerCirRect: the rounded-rectangle callout: the rectangle callout with corners rounded by quarter ellipses
// of a sixth of the box, its leader wedge cut into the rounded outline.
#pragma once

#include "markup/KVMarker.h"

class CKVMarkerCirRect : public CKVMarker
{
    DECLARE_DYNCREATE(CKVMarkerCirRect)
public:
    CKVMarkerCirRect();
    ~CKVMarkerCirRect() override = default;

    int DrawOn(CKVCanvas& canvas, BOOL bDraw) override;
    void ReadXml(const CXmlNode& node) override;
    void WriteXml(CString& strText) const override;
    // The rounded frame with its leader.
    void DrawShape(CKVCanvas& canvas, BOOL bDraw) override;
    // The rounded area, the leader quadrilateral and a strip over the open side.
    void FillShape(CKVCanvas& canvas) override;
    BOOL GetFilledRect(RECT& rc) const override;
    void DrawOutlineAt(CKVCanvas& canvas, POINT tl, POINT tr, POINT br, POINT bl, POINT m) override;

    // One path from P to the tip, to Q, then counter-clockwise round the rounded box back to where it began.
    void DrawLeaderFrame(CKVCanvas& canvas, int nSide, POINT tl, POINT tr, POINT br, POINT bl, POINT m, int w6,
                         int h6, POINT p, POINT q);
    void DrawPlainFrame(CKVCanvas& canvas, POINT tl, POINT br, int w6, int h6);

    double m_dLineWidth = 0.0;
    double m_dBordSpace = 0.0;

protected:
    void LayoutTextBox(POINT lo, POINT hi) override;

private:
    // The frame of a computed leader: plain while the tip is inside, else with the wedge.
    void DrawLeaderCase(CKVCanvas& canvas, const KVLeader& ld);
};
