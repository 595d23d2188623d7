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

    // Invalidates the shape's window area and draws it again; a hidden shape is drawn too.
    void Redraw(CDC* pDC) override;
    // Fill, frame, text and grips; 0 when hidden.
    int Draw(CDC* pDC, BOOL bDraw) override;
    // The box corners and the tip in pixels, without margin.
    void GetDeviceBounds(POINT& first, POINT& second) override;
    void MoveGrip(const CKVGePoint& pt, int nIndex) override;
    void RebuildGrips() override;
    // Squares the box to the screen and recomputes the text box.
    void UpdateLayout() override;
    // The "KVMarkerRect" element: the marker block, "LineWidth" and "BordSpace".
    void ReadXml(const CXmlNode& node) override;
    void WriteXml(CString& strText) const override;

    // Sets box, tip and text box from two opposite client corners of a dragged rectangle.
    void SetBoxFromDevice(int x1, int y1, int x2, int y2) override;
    // The callout outline with its wedge for the corners and tip given; nothing while the tip is inside the box.
    void DrawOutlineAt(CDC* pDC, POINT tl, POINT tr, POINT br, POINT bl, POINT m) override;
    void DrawFrame(CDC* pDC);
    // One polyline from the tip round the box (open between P and Q) back to the tip.
    void DrawLeaderFrame(CDC* pDC, int nSide, POINT tl, POINT tr, POINT br, POINT bl, POINT m, POINT p, POINT q);
    void DrawPlainFrame(CDC* pDC, POINT tl, POINT br);
    void FillShape(CDC* pDC);
    void DrawGrips(CDC* pDC);

    double m_dLineWidth = 0.0;
    double m_dBordSpace = 0.0;

private:
    // Normalises the pixel corners a, b, stores them and the tip t, and insets the text box.
    void LayoutFromDevice(POINT a, POINT b, POINT t);
};
