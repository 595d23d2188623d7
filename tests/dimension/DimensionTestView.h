// Dimension markups placed by client pixels on the test view, and what their pixels on a memory canvas show.
#pragma once

#include <cmath>
#include <string>

#include "dimension/KVMDAngler.h"
#include "dimension/KVMDLinear.h"
#include "dimension/KVMDRadius.h"
#include "markup/MarkupTestView.h"

const COLORREF kDimRed = RGB(255, 0, 0);
const COLORREF kDimBlack = RGB(0, 0, 0);
const COLORREF kDimWhite = RGB(255, 255, 255);

// Pixel sizes every test dimension is given.
const int kArrowPx = 12;
const int kExtendPx = 8;
const int kTextPx = 16;

class DimensionView : public MarkupTestView
{
protected:
    // The style of every test dimension in pixels of the current view.
    void Style(CKVMDimension& dim, const char* pszText = "12.5")
    {
        dim.m_pView = &m_view;
        dim.m_strLayout = "Model";
        dim.ArrowLen = WorldLength(dim, kArrowPx);
        dim.ExtendLen = WorldLength(dim, kExtendPx);
        dim.TextHeight = WorldLength(dim, kTextPx);
        dim.TextContent = pszText;
        dim.InitFont();
    }
    void PlaceLinear(CKVMDLinear& dim, POINT lead1, POINT lead2, POINT pos1, POINT pos2, POINT text, int nType,
                     double dTextAngle = 0.0)
    {
        Style(dim);
        dim.LeadFirPoint = World(lead1.x, lead1.y);
        dim.LeadSecPoint = World(lead2.x, lead2.y);
        dim.PosFirPoint = World(pos1.x, pos1.y);
        dim.PosSecPoint = World(pos2.x, pos2.y);
        dim.TextPoint = World(text.x, text.y);
        dim.LinerType = nType;
        dim.TextAngle = dTextAngle;
        dim.InitFont();
    }
    // Lines from the vertex at the screen angles a1 and a2 (degrees, counter-clockwise), the first segment from r1
    // to r2 pixels out, the second from 20 to 180; the arc at nRadius pixels.
    void PlaceAngular(CKVMDAngler& dim, POINT vertex, double a1, double a2, int nRadius, int r1 = 20, int r2 = 180)
    {
        Style(dim, "45");
        dim.InterPt = World(vertex.x, vertex.y);
        dim.FirEdgeStart = At(vertex, a1, r1);
        dim.FirEdgeEnd = At(vertex, a1, r2);
        dim.SecEdgeStart = At(vertex, a2, 20);
        dim.SecEdgeEnd = At(vertex, a2, 180);
        dim.FirstPos = At(vertex, a1, nRadius);
        dim.SectPos = At(vertex, a2, nRadius);
        dim.PlaceText();
    }
    // A circle arc about the centre from a1 to a2 (radians), nRadius pixels, with a landing 60 pixels long.
    void PlaceRadius(CKVMDRadius& dim, POINT centre, double a1, double a2, int nRadius)
    {
        Style(dim, "");
        dim.CenterPt = World(centre.x, centre.y);
        dim.Radius = WorldLength(dim, nRadius);
        dim.StartAngle = a1;
        dim.EndAngle = a2;
    }
    // The world point at a screen angle (degrees, counter-clockwise) and pixel distance from a pixel.
    CKVGePoint At(POINT from, double dDegrees, double dPixels)
    {
        const double a = dDegrees * 3.14159265358979323846 / 180.0;
        CKVGePoint w;
        m_view.TransXyPixToPaper(from.x + dPixels * std::cos(a), from.y - dPixels * std::sin(a), w);
        return w;
    }
    // The pixel at fraction t from a to b, moved by (dx, dy).
    static POINT Along(POINT a, POINT b, double t, double dx = 0, double dy = 0)
    {
        return {LONG(std::lround(a.x + (b.x - a.x) * t + dx)), LONG(std::lround(a.y + (b.y - a.y) * t + dy))};
    }
    // Whether a pixel of the colour lies within n pixels of p.
    bool InkNear(POINT p, COLORREF cr, int n = 1)
    {
        for (int y = p.y - n; y <= p.y + n; ++y)
            for (int x = p.x - n; x <= p.x + n; ++x)
                if (m_canvas.At(x, y) == cr)
                    return true;
        return false;
    }
    bool BlankNear(POINT p, int n = 1)
    {
        for (int y = p.y - n; y <= p.y + n; ++y)
            for (int x = p.x - n; x <= p.x + n; ++x)
                if (m_canvas.At(x, y) != kDimWhite)
                    return false;
        return true;
    }
    static std::string Where(POINT p)
    {
        return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
    }

    DibCanvas m_canvas{640, 480};
};

// Turns the view for the scope of the object.
class ViewTurn
{
public:
    ViewTurn(CDwgCtrl& view, float fDegrees) : m_view(view), m_fDegrees(fDegrees)
    {
        if (m_fDegrees != 0.0f)
            m_view.Rotate(m_fDegrees);
    }
    ~ViewTurn()
    {
        if (m_fDegrees != 0.0f)
            m_view.Rotate(-m_fDegrees);
    }
    ViewTurn(const ViewTurn&) = delete;
    ViewTurn& operator=(const ViewTurn&) = delete;

private:
    CDwgCtrl& m_view;
    float m_fDegrees;
};
