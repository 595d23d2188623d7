// CKVRedLine: a free-hand line drawn over the drawing, a polyline of world points in red, 2 pixels wide; dotted
// magenta while highlighted.
#pragma once

#include <vector>

#include "markup/KVEntity.h"

class CKVRedLine : public CKVEntity
{
    DECLARE_DYNCREATE(CKVRedLine)
public:
    CKVRedLine() = default;
    ~CKVRedLine() override = default;

    // The client pixel taken to the world and appended.
    void AddVertex(int x, int y);
    // The segments between consecutive vertices; returns 1.
    int Draw(CDC* pDC, BOOL bDraw) override;
    int DrawOn(CKVCanvas& canvas, BOOL bDraw) override;
    // Hit when a vertex lies within 10 pixels' world length of the pixel; highlights or unhighlights the line.
    BOOL HitTest(int x, int y);
    // Stores the state and draws the line again at once when it changed; the view remembers a highlighted line.
    void SetHighlight(BOOL bHighlight);
    // The bounds of the vertices in pixels; with no vertices, the pixel of the world origin.
    void GetDeviceBounds(POINT& first, POINT& second) override;
    // The "KVRedLine" element: one "RLPoint" per vertex, then "MarkLayoutName".
    void ReadXml(const CXmlNode& node) override;
    void WriteXml(CString& strText) const override;

    std::vector<CKVGePoint> m_arrVertices;
    BOOL m_bBlack = FALSE;     // drawn black (one monochrome draw)
    BOOL m_bHighlight = FALSE; // mirrored into m_bSelected
};
