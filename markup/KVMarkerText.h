// CKVMarkerText: the text-box markup: a box of wrapped text with an outline and an optional fill, without a leader;
// its mark point is always the box's centre, and it has five grips.
#pragma once

#include "markup/KVMarker.h"

class CKVMarkerText : public CKVMarker
{
    DECLARE_DYNCREATE(CKVMarkerText)
public:
    CKVMarkerText();
    ~CKVMarkerText() override = default;

    int DrawOn(CKVCanvas& canvas, BOOL bDraw) override;
    void ReadXml(const CXmlNode& node) override;
    void WriteXml(CString& strText) const override;
    // Five new grips: the corners and the centre; the text box has no tip to drag.
    void RebuildGrips() override;
    // The box outline.
    void DrawShape(CKVCanvas& canvas, BOOL bDraw) override;
    void FillShape(CKVCanvas& canvas) override;
    BOOL GetFilledRect(RECT& rc) const override;
    void DrawOutlineAt(CKVCanvas& canvas, POINT tl, POINT tr, POINT br, POINT bl, POINT m) override;

    double m_dLineWidth = 0.0;
    double m_dBordSpace = 0.0;

protected:
    // The mark point is always the centre of the box.
    void LayoutFromDevice(POINT a, POINT b, POINT t) override;
    void LayoutTextBox(POINT lo, POINT hi) override;
};
