// CKVMarkerEllipse: the elliptical callout: the ellipse inscribed in the box, opened towards the tip with two lines
// from the opening to the tip, and a text box inscribed in the ellipse.
#pragma once

#include "markup/KVMarker.h"

class CKVMarkerEllipse : public CKVMarker
{
    DECLARE_DYNCREATE(CKVMarkerEllipse)
public:
    CKVMarkerEllipse();
    ~CKVMarkerEllipse() override = default;

    int DrawOn(CKVCanvas& canvas, BOOL bDraw) override;
    void ReadXml(const CXmlNode& node) override;
    void WriteXml(CString& strText) const override;
    // The ellipse, open towards the tip, and the two leader lines; closed while the tip is inside.
    void DrawShape(CKVCanvas& canvas, BOOL bDraw) override;
    void FillShape(CKVCanvas& canvas) override;
    BOOL GetFilledRect(RECT& rc) const override;
    // The open ellipse and both leader lines for the pixel corners and tip, wherever the tip is.
    void DrawOutlineAt(CKVCanvas& canvas, POINT tl, POINT tr, POINT br, POINT bl, POINT m) override;

    // The pixel box TL-BR, the gap ends E1 and E2 either side of the direction to the tip M; TRUE when the tip lies
    // on or outside the ellipse, so that a leader is drawn.
    BOOL GetEllipseLeader(POINT& tl, POINT& br, POINT& e1, POINT& e2, POINT& m) const;

    double m_dLineWidth = 0.0;
    double m_dBordSpace = 2.0; // kept and saved only

protected:
    // The text box whose corners lie on the ellipse, at least 0.7 of the half axis out along the longer axis.
    void LayoutTextBox(POINT lo, POINT hi) override;
};
