// CKVMarkerRect: the rectangular callout: an upright box in window pixels with a wedge leader to its tip,
// an optional fill, the wrapped text and six grips while selected.
#pragma once

#include "markup/KVMarker.h"

class CKVMarkerRect : public CKVMarker
{
    DECLARE_DYNCREATE(CKVMarkerRect)
public:
    CKVMarkerRect();
    ~CKVMarkerRect() override = default;

    // Fill, frame, text and grips; 0 when hidden.
    int DrawOn(CKVCanvas& canvas, BOOL bDraw) override;
    // The "KVMarkerRect" element: the marker block, "LineWidth" and "BordSpace".
    void ReadXml(const CXmlNode& node) override;
    void WriteXml(CString& strText) const override;
    // The frame with its leader wedge.
    void DrawShape(CKVCanvas& canvas, BOOL bDraw) override;
    // The polygon of the outline, or the plain box while the tip is inside.
    void FillShape(CKVCanvas& canvas) override;
    BOOL GetFilledRect(RECT& rc) const override;
    // The frame with its wedge for the pixel corners and tip; nothing while the tip is inside.
    void DrawOutlineAt(CKVCanvas& canvas, POINT tl, POINT tr, POINT br, POINT bl, POINT m) override;

    void DrawFrame(CKVCanvas& canvas);
    // One polyline from the tip round the box (open between P and Q) back to the tip.
    void DrawLeaderFrame(CKVCanvas& canvas, int nSide, POINT tl, POINT tr, POINT br, POINT bl, POINT m, POINT p,
                         POINT q);
    void DrawPlainFrame(CKVCanvas& canvas, POINT tl, POINT br);

    double m_dLineWidth = 0.0;
    double m_dBordSpace = 0.0;

protected:
    // The box inset by the border space.
    void LayoutTextBox(POINT lo, POINT hi) override;

private:
    // The frame for a leader on one of the four sides.
    void DrawWedgeFrame(CKVCanvas& canvas, const KVLeader& ld);
};
