/*
 * Holds a polyline as world points and turns it into pixels anew at each draw. AddVertex and
 * ReadXml fill the vertex list; DrawOn, HitTest, GetDeviceBounds and WriteXml walk it in order.
 * HitTest reports through SetHighlight, which redraws at once when the state changes, so the flag
 * DrawOn reads has to be stored before that draw.
 */
#include "markup/KVRedLine.h"

#include <cstdlib>

#include "framework/DC.h"
#include "markup/KVCanvas.h"
#include "markup/KVFieldExchange.h"
#include "markup/XmlNode.h"
#include "view/DwgCtrl.h"

IMPLEMENT_DYNCREATE(CKVRedLine, CKVEntity)

namespace {

const int kHitPixels = 10;

// The polyline two pixels wide with a one-pixel pen: the line and its copy one pixel across it, down beside a flat
// segment and right beside a steep one. A wide pen would draw the same at several times the cost. The copy goes
// after the line's points in pix.
void DrawTwoPixelsWide(CKVCanvas& canvas, std::vector<POINT>& pix, const KVPen& pen)
{
    const size_t n = pix.size();
    pix.resize(2 * n);
    for (size_t i = 0; i < n; ++i)
    {
        // A vertex is shifted by the segment that arrives at it, the first by the segment that
        // leaves it, so n must be at least 2, which DrawOn ensures. The points (0,0), (10,3),
        // (12,20) get the copy (0,1), (10,4), (13,20).
        const POINT a = pix[i == 0 ? 0 : i - 1], b = pix[i == 0 ? 1 : i];
        const bool flat = std::abs(b.x - a.x) >= std::abs(b.y - a.y);
        pix[n + i] = pix[i];
        (flat ? pix[n + i].y : pix[n + i].x) += 1;
    }
    canvas.Polyline(pix.data(), static_cast<int>(n), pen);
    canvas.Polyline(pix.data() + n, static_cast<int>(n), pen);
}

} // namespace

void CKVRedLine::AddVertex(int x, int y)
{
    CKVGePoint pt;
    DeviceToWorld(x, y, pt);
    m_arrVertices.push_back(pt);
}

int CKVRedLine::Draw(CDC* pDC, BOOL bDraw)
{
    return DrawThroughCanvas(pDC, bDraw);
}

int CKVRedLine::DrawOn(CKVCanvas& canvas, BOOL)
{
    if (!canvas.IsDrawable() || m_arrVertices.size() < 2)
        return 1;
    std::vector<POINT> pix;
    // Room for the copy beside the line too.
    pix.reserve(2 * m_arrVertices.size());
    pix.resize(m_arrVertices.size(), POINT{0, 0});
    for (size_t i = 0; i < m_arrVertices.size(); ++i)
        WorldToDevice(m_arrVertices[i], pix[i]);
    // Black wins over the highlight colour, but the pen's second value and the single stroke below
    // still follow the highlight.
    const COLORREF cr = m_bBlack ? RGB(0, 0, 0) : m_bHighlight ? RGB(0xFF, 0, 0xFF) : RGB(0xFF, 0, 0);
    const KVPen pen{cr, m_bHighlight != FALSE};
    if (m_bHighlight)
        canvas.Polyline(pix.data(), static_cast<int>(pix.size()), pen);
    else
        DrawTwoPixelsWide(canvas, pix, pen);
    return 1;
}

BOOL CKVRedLine::HitTest(int x, int y)
{
    // The reach is converted from pixels, so it stays the same on screen when the zoom changes. A
    // pixel midway along a long segment is a miss, however close to the line.
    const double dTolerance = DeviceLengthToWorld(kHitPixels);
    CKVGePoint pt;
    DeviceToWorld(x, y, pt);
    for (const CKVGePoint& v : m_arrVertices)
    {
        if (v.DistanceTo(pt) <= dTolerance)
        {
            SetHighlight(TRUE);
            return TRUE;
        }
    }
    SetHighlight(FALSE);
    return FALSE;
}

void CKVRedLine::SetHighlight(BOOL bHighlight)
{
    // Any non-zero value becomes TRUE; a 2 would otherwise differ from a stored TRUE and cause a
    // needless redraw.
    bHighlight = bHighlight ? TRUE : FALSE;
    if (bHighlight != m_bHighlight)
    {
        m_bHighlight = bHighlight;
        if (m_pView && m_pView->GetSafeHwnd())
        {
            CClientDC dc(m_pView);
            Draw(&dc, TRUE);
        }
    }
    m_bSelected = bHighlight;
    if (bHighlight && m_pView)
        m_pView->m_pCurRedLine = this;
}

void CKVRedLine::GetDeviceBounds(POINT& first, POINT& second)
{
    CKVGePoint lo, hi;
    // Starts from a real vertex, or the default point would be drawn into the bounds.
    if (!m_arrVertices.empty())
        lo = hi = m_arrVertices.front();
    for (const CKVGePoint& v : m_arrVertices)
        ExtendBounds(lo, hi, v);
    DeviceBoundsOf(lo, hi, first, second);
}

void CKVRedLine::ReadXml(const CXmlNode& node)
{
    // Reading replaces the line; without this a second read would append to the old vertices.
    m_arrVertices.clear();
    for (int i = 0; i < node.GetChildCount(); ++i)
    {
        const CXmlNode* pChild = node.GetChildAt(i);
        if (pChild->GetName().CompareNoCase("RLPoint") == 0)
        {
            CKVGePoint pt;
            pt.FromString(pChild->GetValue());
            m_arrVertices.push_back(pt);
        }
    }
    CKVFieldExchange fx(node);
    fx.Text("MarkLayoutName", m_strLayout);
}

void CKVRedLine::WriteXml(CString& strText) const
{
    CKVFieldExchange fx(strText);
    strText += "<KVRedLine>";
    for (const CKVGePoint& v : m_arrVertices)
    {
        CKVGePoint pt = v;
        fx.Point("RLPoint", pt);
    }
    CString layout = m_strLayout;
    fx.Text("MarkLayoutName", layout);
    strText += "</KVRedLine>";
}
