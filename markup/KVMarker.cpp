/*
 * Holds what boxed markups have in common: their fields in XML, the text broken into lines inside
 * the text box, and the geometry of the leader that joins the box to the marked point. One
 * exchange routine serves both reading and writing, so the two cannot drift apart. Drawing first
 * derives the font from the world text height, then breaks the text if content, font or width
 * changed, then places and draws the lines. Points are kept in world coordinates and converted to
 * pixels when needed.
 */
#include "markup/KVMarker.h"

#include <algorithm>
#include <cstring>

#include "framework/DC.h"
#include "markup/KVFieldExchange.h"
#include "markup/KVCanvas.h"
#include "markup/XmlNode.h"

IMPLEMENT_DYNCREATE(CKVMarker, CKVEntity)

namespace {

// The most display lines a marker's text is broken into: a callout never shows more, and a file handed over by a
// page must not make a paint break megabytes of text into millions of lines.
const size_t kMaxTextLines = 4096;
// How many characters a line's first measurement takes; more only when they all fit.
const int kFirstMeasuredChars = 64;

} // namespace

CKVMarker::CKVMarker() : m_timeCreated(std::time(nullptr))
{
}

void CKVMarker::GetTextBox(CKVGePoint& ptMin, CKVGePoint& ptMax) const
{
    ptMin = m_ptTextMin;
    ptMax = m_ptTextMax;
}

void CKVMarker::SetTextBox(const CKVGePoint& ptMin, const CKVGePoint& ptMax)
{
    m_ptTextMin = ptMin;
    m_ptTextMax = ptMax;
}

// Nothing to draw at this level; DrawOn below puts out the text alone.
void CKVMarker::DrawShape(CKVCanvas&, BOOL)
{
}

BOOL CKVMarker::IsUprightOnScreen() const
{
    POINT a = {0, 0}, b = {0, 0};
    WorldToDevice(m_ptBoxMin, a);
    WorldToDevice(m_ptBoxMax, b);
    // Device y grows downwards, so an upright box has its minimum corner at the lower left: (10,
    // 200) and (110, 100) pass, while a mirrored or upside-down box fails.
    return a.x <= b.x && a.y >= b.y;
}

// The order of the calls is the order of the elements in the written text, and the raw tabs
// between them are part of it: two in the first group, six in the second. A new field needs one
// call here to be both read and written.
void CKVMarker::ExchangeBlock(CKVFieldExchange& fx)
{
    const char* const kTab2 = "\t\t";
    const char* const kTab6 = "\t\t\t\t\t\t";
    fx.Point("MaxPoint", m_ptBoxMax);
    fx.Raw(kTab2);
    fx.Point("MinPoint", m_ptBoxMin);
    fx.Raw(kTab2);
    fx.Point("MarkPoint", m_ptMark);
    fx.Raw(kTab2);
    fx.Point("TextMaxPoint", m_ptTextMax);
    fx.Raw(kTab2);
    fx.Point("TextMinPoint", m_ptTextMin);
    fx.Raw(kTab2);
    fx.Content("MarkContent", m_strContent);
    fx.Raw(kTab2);
    fx.Text("MarkAuthor", m_strAuthor);
    fx.Raw(kTab2);
    fx.Text("MarkTime", m_strTime);
    fx.Raw(kTab2);
    fx.Text("MarkFontName", m_strFontName);
    fx.Raw(kTab2);
    fx.Real("MarkTextHei", m_dTextHeight, 3);
    fx.Raw(kTab2);
    fx.Colour("TextColor", m_crText);
    fx.Raw(kTab2);
    fx.Colour("LineColor", m_crLine);
    fx.Raw(kTab2);
    fx.Int("IsTextMark", m_bTextMark);
    fx.Raw(kTab2);
    fx.Colour("FillColor", m_crFill);
    // The second group follows without a separator.
    fx.Int("MarkType", m_nMarkType);
    fx.Raw(kTab6);
    fx.Real("MarkDia", m_dMarkDia, 3);
    fx.Raw(kTab6);
    fx.Real("MarkLen", m_dMarkLen, 3);
    fx.Raw(kTab6);
    // The exchange takes an unsigned number, so the id goes through a copy and back: -1 is handed
    // over as 4294967295 and returns as -1.
    unsigned bmpID = static_cast<unsigned>(m_nBmpID);
    fx.UInt("MarkBmpID", bmpID);
    m_nBmpID = static_cast<int>(bmpID);
    fx.Raw(kTab6);
    fx.Int("MarkEnable", m_bMarkEnable);
    fx.Raw(kTab6);
    fx.Int("MarkHideType", m_nHideType);
    fx.Raw(kTab6);
    fx.Int("MarkTransparence", m_bTransparent);
    fx.Raw(kTab6);
    // The extent's first corner is filed as "OutMaxPt", its second as "OutMinPt".
    fx.Point("OutMaxPt", m_ptMin);
    fx.Raw(kTab6);
    fx.Point("OutMinPt", m_ptMax);
    fx.Raw(kTab6);
    fx.Text("MarkTitle", m_strTitle);
    fx.Raw(kTab6);
    fx.Text("MarkLayoutName", m_strLayout);
    // The mark type is written as held and never taken from a file.
    if (fx.IsReading())
        m_nMarkType = 0;
}

void CKVMarker::ReadXml(const CXmlNode& node)
{
    CKVFieldExchange fx(node);
    ExchangeBlock(fx);
}

void CKVMarker::WriteXml(CString& strText) const
{
    CKVFieldExchange fx(strText);
    strText += "<KVMarkerIN>";
    // Writing only reads the fields.
    const_cast<CKVMarker*>(this)->ExchangeBlock(fx);
    strText += "</KVMarkerIN>";
}

void CKVMarker::WriteShapeXml(CString& strText, const char* pszElement, double dLineWidth,
                              const double* pdBordSpace) const
{
    CString block;
    // The qualified name calls this class's version even if a derived class has its own WriteXml.
    // The common block is built apart and then nested inside the shape's element.
    CKVMarker::WriteXml(block);
    CKVFieldExchange fx(strText);
    strText += "<";
    strText += pszElement;
    strText += ">";
    strText += block;
    strText += "\t\t";
    fx.Real("LineWidth", dLineWidth, 2);
    // A null pointer means that the shape has no such field, and the element is left out.
    if (pdBordSpace)
    {
        // A local copy, since the exchange needs a variable it could also write to.
        double dBordSpace = *pdBordSpace;
        strText += "\t\t";
        fx.Real("BordSpace", dBordSpace, 2);
    }
    strText += "</";
    strText += pszElement;
    strText += ">";
}

void CKVMarker::ReadShapeXml(const CXmlNode& node, double& dLineWidth, double* pdBordSpace)
{
    for (int i = 0; i < node.GetChildCount(); ++i)
    {
        const CXmlNode* pChild = node.GetChildAt(i);
        // The name is matched without regard to case. If several children match, each is read in
        // turn over the one before; if none does, the common fields keep their values.
        if (pChild->GetName().CompareNoCase("KVMarkerIN") == 0)
            CKVMarker::ReadXml(*pChild);
    }
    CKVFieldExchange fx(node);
    fx.Real("LineWidth", dLineWidth, 2);
    if (pdBordSpace)
        fx.Real("BordSpace", *pdBordSpace, 2);
}

void CKVMarker::BuildLogFont()
{
    // The whole structure is cleared first because LinesBrokenFor compares fonts byte by byte. The
    // face name stays empty here; DrawOn fills it in afterwards.
    m_logFont = LOGFONTA{};
    m_logFont.lfHeight = m_nTextHeightPx;
    m_logFont.lfCharSet = DEFAULT_CHARSET;
}

void CKVMarker::SetTimeNow()
{
    SYSTEMTIME st;
    ::GetSystemTime(&st);
    // The date is in UTC, without leading zeros and with a closing slash: month 3 and day 5 end
    // the string as 3/5/.
    m_strTime.Format("%d/%d/%d/", st.wYear, st.wMonth, st.wDay);
}

RECT CKVMarker::GetTextBoxDeviceRect() const
{
    POINT lo = {0, 0}, hi = {0, 0};
    WorldToDevice(m_ptTextMin, lo);
    WorldToDevice(m_ptTextMax, hi);
    // Not put in order: in a turned or mirrored view left may exceed right, or top exceed bottom.
    // GetInPlaceEditorRect and DrawOn therefore sort the edges or take the absolute width
    // themselves.
    return RECT{lo.x, hi.y, hi.x, lo.y};
}

BOOL CKVMarker::GetInPlaceEditorRect(RECT& rc) const
{
    if (!m_bMarkEnable)
        return FALSE;
    const RECT t = GetTextBoxDeviceRect();
    rc.left = std::min(t.left, t.right);
    rc.right = std::max(t.left, t.right);
    // Top and bottom both move down by 2 pixels, so the height stays that of the text box.
    rc.top = std::min(t.top, t.bottom) + 2;
    rc.bottom = std::max(t.top, t.bottom) + 2;
    return TRUE;
}

BOOL CKVMarker::IsPointInBox(int x, int y) const
{
    CKVGePoint w;
    DeviceToWorld(x, y, w);
    POINT p = {x, y}, lo = {0, 0}, hi = {0, 0};
    // The pixel goes to world coordinates and back, so it has passed through the same conversion
    // as the corners it is compared with. The comparison is strict: a point on the edge is
    // outside. It relies on a box that is upright on screen.
    WorldToDevice(w, p);
    WorldToDevice(m_ptBoxMin, lo);
    WorldToDevice(m_ptBoxMax, hi);
    // m_ptBoxMin gives left and bottom, m_ptBoxMax right and top.
    return (p.x > lo.x && p.x < hi.x && p.y > hi.y && p.y < lo.y) ? TRUE : FALSE;
}

int CKVMarker::ComputeLeader(KVLeader& ld) const
{
    POINT a = {0, 0}, b = {0, 0}, m = {0, 0};
    WorldToDevice(m_ptBoxMin, a);
    WorldToDevice(m_ptBoxMax, b);
    WorldToDevice(m_ptMark, m);
    return ComputeLeaderAt(a, b, m, ld);
}

// Works on device points alone. The two diagonals of the box, drawn on without end, cut the plane
// into four sectors, and the one holding the mark names the side the leader leaves from. The
// leader's foot, from first to second, takes a fifth of that side.
int CKVMarker::ComputeLeaderAt(POINT a, POINT b, POINT m, KVLeader& ld)
{
    // Sorting the corners makes the rest independent of how the view is turned or mirrored.
    const LONG left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const LONG top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    ld.tl = {left, top};
    ld.tr = {right, top};
    ld.br = {right, bottom};
    ld.bl = {left, bottom};
    ld.mark = m;
    const POINT TL = ld.tl, TR = ld.tr, BR = ld.br, BL = ld.bl, M = ld.mark;
    const int w = TR.x - BL.x, h = BL.y - TL.y;
    ld.nCornerWidth = w / 6;
    ld.nCornerHeight = h / 6;
    ld.first = ld.second = {0, 0};

    const bool inside = TL.x < M.x && M.x < TR.x && TL.y < M.y && M.y < BL.y;
    // A mark inside the box needs no leader, while one on the edge still gets one. The width test
    // also keeps the divisions below from dividing by zero.
    if (inside || TL.x == BR.x)
        return ld.nSide = kLeaderNone;

    // The y of each diagonal at M.x (products before the division; 64-bit so far tips cannot overflow).
    using i64 = long long;
    const i64 d1 = TL.y + (i64(TL.y) - BR.y) * (i64(M.x) - TL.x) / (i64(TL.x) - BR.x);
    const i64 d2 = BL.y + (i64(BL.y) - TR.y) * (i64(M.x) - BL.x) / (i64(BL.x) - TR.x);
    const bool leftHalf = M.x < (BL.x + TR.x) / 2;
    const bool lowerHalf = M.y > (BL.y + TL.y) / 2;
    // For a box from (0, 0) to (300, 100) and a mark at (400, 150), d1 is 133 and d2 is -33, so
    // the side is the bottom; the mark is in the right half, and the foot runs from x 180 to 240.
    // A mark exactly on a diagonal goes to the bottom or top, because the left and right cases
    // exclude equality.
    if (M.y >= d1 && M.y >= d2)
    {
        ld.nSide = kLeaderBottom;
        ld.second = {BL.x + (leftHalf ? w / 5 : 3 * w / 5), BR.y};
        ld.first = {ld.second.x + w / 5, BR.y};
    }
    else if (M.y > d1 && M.y < d2)
    {
        ld.nSide = kLeaderLeft;
        // The foot begins one fifth or three fifths along the side, whichever half is nearer the
        // mark. On the left and top, first has the smaller coordinate; on the bottom and right,
        // second has it.
        ld.first = {TL.x, TL.y + (lowerHalf ? 3 * h / 5 : h / 5)};
        ld.second = {TL.x, ld.first.y + h / 5};
    }
    else if (M.y <= d1 && M.y <= d2)
    {
        ld.nSide = kLeaderTop;
        ld.first = {BL.x + (leftHalf ? w / 5 : 3 * w / 5), TR.y};
        ld.second = {ld.first.x + w / 5, TR.y};
    }
    else
    {
        ld.nSide = kLeaderRight;
        const bool upperHalf = M.y < (BL.y + TL.y) / 2;
        // With the same box and a mark at (400, 50), the mark is not in the upper half, so second
        // is at y 60 and first at y 80.
        ld.second = {BR.x, TL.y + (upperHalf ? h / 5 : 3 * h / 5)};
        ld.first = {BR.x, ld.second.y + h / 5};
    }
    return ld.nSide;
}

void CKVMarker::WrapPiece(CKVCanvas& canvas, const CString& piece, int nWidth)
{
    const char* text = piece;
    const int len = piece.GetLength();
    if (len == 0)
    {
        // An empty piece still takes a line, so blank lines in the text keep their height.
        m_arrLines.push_back(piece);
        return;
    }
    std::vector<INT> extents;
    int start = 0;
    while (m_arrLines.size() < kMaxTextLines)
    {
        // The shortest prefix of the rest that reaches the width, or none. The rest is measured in chunks that
        // double until one holds that prefix, so a long text costs about its own length, not its length per line.
        const int rest = len - start;
        // With 200 characters left, the chunks are 64, 128 and then 200, since doubling again
        // would pass the end.
        int chunk = std::min(rest, kFirstMeasuredChars);
        int fits = -1; // characters before the one that reaches the width
        while (fits < 0)
        {
            extents.resize(static_cast<size_t>(chunk));
            SIZE sz = {0, 0};
            if (!canvas.GetTextExtents(m_logFont, text + start, chunk, extents.data(), sz))
                return;
            int n = 0;
            // The extents are running totals. At a width of 100 and 10 pixels per character, the
            // tenth reaches 100 and is refused, so nine fit. Breaks fall between any two
            // characters, not only at spaces.
            while (n < chunk && extents[static_cast<size_t>(n)] < nWidth)
                ++n;
            if (n < chunk)
                fits = n;
            else if (chunk == rest)
                break;
            else
                chunk = chunk > rest - chunk ? rest : 2 * chunk;
        }
        if (fits < 0)
        {
            m_arrLines.push_back(piece.Mid(start));
            return;
        }
        if (fits == 0)
            return; // even one character is too wide: the rest of the piece is dropped
        m_arrLines.push_back(piece.Mid(start, fits));
        // fits is smaller than the chunk, so at least one character is left for the next round.
        start += fits;
    }
}

// True when m_arrLines can be used again. Anything else that comes to influence the breaks must be
// added to this key and to where DrawOn stores it.
bool CKVMarker::LinesBrokenFor(int nWidth) const
{
    return m_brokenFor.nWidth == nWidth && m_brokenFor.strContent == m_strContent &&
           std::memcmp(&m_brokenFor.font, &m_logFont, sizeof(LOGFONTA)) == 0;
}

void CKVMarker::BreakLines(CKVCanvas& canvas, int nWidth)
{
    m_arrLines.clear();
    const std::string& text = m_strContent.str();
    // Pieces end at each carriage-return line-feed pair, and at each line feed once the rest holds no pair.
    size_t pos = 0;
    // Once no pair is left, the search for pairs stops for good; otherwise every later line would
    // scan the whole rest again. For a, LF, b, CR LF, c, LF, d, the pieces are "a LF b", "c" and
    // "d".
    bool bPairs = true;
    while (m_arrLines.size() < kMaxTextLines)
    {
        size_t at = std::string::npos, sepLen = 2;
        if (bPairs)
            bPairs = (at = text.find("\r\n", pos)) != std::string::npos;
        if (!bPairs)
        {
            at = text.find('\n', pos);
            sepLen = 1;
        }
        if (at == std::string::npos)
            break;
        WrapPiece(canvas, m_strContent.Mid(static_cast<int>(pos), static_cast<int>(at - pos)), nWidth);
        pos = at + sepLen;
    }
    // The rest after the last separator. A text that ends in a separator gets no extra empty line.
    if (pos < text.size() && m_arrLines.size() < kMaxTextLines)
        WrapPiece(canvas, m_strContent.Mid(static_cast<int>(pos)), nWidth);
}

// Fills m_arrLinePos with one baseline per line, in the same order. It needs the pixel height that
// DrawOn sets beforehand, and runs at every drawing because the view may have moved while the line
// breaks stayed valid.
void CKVMarker::PlaceLines()
{
    m_arrLinePos.clear();
    POINT lo = {0, 0}, hi = {0, 0};
    WorldToDevice(m_ptTextMin, lo);
    WorldToDevice(m_ptTextMax, hi);
    const int gap = WorldLengthToDevice(m_dLineGap);
    int y = hi.y;
    for (size_t i = 0; i < m_arrLines.size(); ++i)
    {
        // The height is added before the position is stored, since it is a baseline: from a top of
        // 100, with height 12 and gap 3, the lines stand at 115, 130 and 145.
        y += m_nTextHeightPx;
        y += gap;
        CKVGePoint w;
        DeviceToWorld(lo.x, y, w);
        m_arrLinePos.push_back(w);
    }
}

int CKVMarker::Draw(CDC* pDC, BOOL bDraw)
{
    return DrawThroughCanvas(pDC, bDraw);
}

int CKVMarker::DrawOn(CKVCanvas& canvas, BOOL)
{
    m_nTextHeightPx = WorldLengthToDevice(m_dTextHeight);
    BuildLogFont();
    // Clearing the buffer leaves no remains of a longer earlier name, which would make equal fonts
    // compare as different. The copy stops one short to keep the closing zero.
    std::memset(m_szFaceName, 0, sizeof(m_szFaceName));
    std::strncpy(m_szFaceName, m_strFontName, sizeof(m_szFaceName) - 1);
    std::memcpy(m_logFont.lfFaceName, m_szFaceName, sizeof(m_logFont.lfFaceName));
    // The font is ready by now, so m_logFont is up to date even when nothing can be drawn.
    if (!canvas.IsDrawable())
        return 1;
    m_dLineHeightPx = m_logFont.lfHeight;

    const RECT box = GetTextBoxDeviceRect();
    const int nWidth = std::abs(box.right - box.left);
    if (!LinesBrokenFor(nWidth))
    {
        BreakLines(canvas, nWidth);
        m_brokenFor = {m_strContent, m_logFont, nWidth};
    }
    PlaceLines();

    const LONG top = std::min(box.top, box.bottom), bottom = std::max(box.top, box.bottom);
    // From the last line to the first, so where lines overlap the earlier one lies on top.
    for (size_t i = m_arrLines.size(); i-- > 0;)
    {
        const CString& line = m_arrLines[i];
        if (line.IsEmpty() || i >= m_arrLinePos.size())
            continue;
        POINT p = {0, 0};
        WorldToDevice(m_arrLinePos[i], p);
        // The baseline decides alone: in a box from 100 to 140, baselines 115 and 130 are drawn
        // and 145 is left out. Descenders of the last line may still reach below the box.
        if (p.y > top && p.y < bottom)
            canvas.TextOut(m_logFont, m_crText, TA_BASELINE | TA_LEFT, p.x, p.y, line, line.GetLength());
    }
    return 1;
}
