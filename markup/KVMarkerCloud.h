// CKVMarkerCloud: the cloud callout: eleven arcs drawn into the box make the cloud, and three shrinking bubbles run
// from its centre towards the tip; the text box is the cloud's inner rectangle.
#pragma once

#include "markup/KVMarker.h"

// One arc of the cloud in percent of the box (x from the left side, y from the top): the circle of radius r about
// (cx, cy), from the start point counter-clockwise to the end point.
struct KVCloudArc
{
    double r, cx, cy, endX, endY, startX, startY;
};
extern const KVCloudArc g_cloudArcs[11];

class CKVMarkerCloud : public CKVMarker
{
    DECLARE_DYNCREATE(CKVMarkerCloud)
public:
    CKVMarkerCloud();
    ~CKVMarkerCloud() override = default;

    int DrawOn(CKVCanvas& canvas, BOOL bDraw) override;
    void ReadXml(const CXmlNode& node) override;
    void WriteXml(CString& strText) const override;
    // The cloud of the stored geometry.
    void DrawShape(CKVCanvas& canvas, BOOL bDraw) override;
    // The circles, the bubbles and the inner rectangle, without outlines inside the cloud.
    void FillShape(CKVCanvas& canvas) override;
    BOOL GetFilledRect(RECT& rc) const override;
    void DrawOutlineAt(CKVCanvas& canvas, POINT tl, POINT tr, POINT br, POINT bl, POINT m) override;
    // The cloud's rubber band: DrawCloud in its rubber-band form.
    void DrawRubberBand(CDC* pDC, int x1, int y1, int x2, int y2) override;

    // The cloud outline and its bubbles: of the stored geometry (corners ignored), or, for bRubberBand, of the
    // client corners with a new shape's tip, inverted so that drawing it twice leaves the window as it was.
    void DrawCloud(CDC* pDC, int x1, int y1, int x2, int y2, BOOL bRubberBand);
    // The inner rectangle, right and bottom edges excluded.
    void FillCloudCore(CKVCanvas& canvas);

    double m_dLineWidth = 0.0;

protected:
    // The box inset by fixed percentages: the cloud's inner rectangle.
    void LayoutTextBox(POINT lo, POINT hi) override;

private:
    // The stored box's top-left and bottom-right pixels and the tip.
    void GetNormalBox(POINT& tl, POINT& br, POINT& m) const;
    // The inner rectangle of the stored box.
    RECT CoreRect() const;
    // The eleven arcs and the three bubble outlines for the box TL-BR and the tip M.
    void DrawCloudAt(CKVCanvas& canvas, POINT tl, POINT br, POINT c, POINT m);
};
