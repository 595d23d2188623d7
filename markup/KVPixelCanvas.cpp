#include "markup/KVPixelCanvas.h"

#include <emmintrin.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// A line's minor coordinate halfway between two pixels goes back by one in these octants (bit 0: x falls, bit 1: y
// falls, bit 2: y is the major axis), as GDI's lines do.
const unsigned kTieBackOctants = 0x53;

// Fills write most of the pixels: sixteen bytes a store where the processor has the instructions.
const bool g_bSse2 = ::IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != FALSE;

// At least eight pixels: the first four and the last four by unaligned stores, those between by aligned ones; a
// few pixels are written twice with the same value rather than one at a time.
__attribute__((target("sse2"))) void FillPixelsSse2(uint32_t* p, uint32_t* end, uint32_t c)
{
    const __m128i v = _mm_set1_epi32(static_cast<int>(c));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 4), v);
    p = reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(p) + 16) & ~uintptr_t(15));
    for (; end - p >= 4; p += 4)
        _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
}

// Most runs of outlines and stamps are a few pixels long: those are written in place, without a call.
inline void FillPixels(uint32_t* p, uint32_t* end, uint32_t c)
{
    if (end - p < 8)
    {
        for (; p < end; ++p)
            *p = c;
    }
    else if (g_bSse2)
        FillPixelsSse2(p, end, c);
    else
        std::fill(p, end, c);
}

RECT NormalOf(const RECT& rc)
{
    return RECT{std::min(rc.left, rc.right), std::min(rc.top, rc.bottom), std::max(rc.left, rc.right),
                std::max(rc.top, rc.bottom)};
}

// The box of the shape's pixels with room for GDI's rounding.
RECT Inflated(const RECT& rc)
{
    return RECT{rc.left - 2, rc.top - 2, rc.right + 2, rc.bottom + 2};
}

void Include(RECT& bounds, const RECT& rc)
{
    bounds = RECT{std::min(bounds.left, rc.left), std::min(bounds.top, rc.top), std::max(bounds.right, rc.right),
                  std::max(bounds.bottom, rc.bottom)};
}

POINT Shifted(POINT p, POINT shift)
{
    return POINT{p.x + shift.x, p.y + shift.y};
}

RECT Shifted(const RECT& rc, POINT shift)
{
    return RECT{rc.left + shift.x, rc.top + shift.y, rc.right + shift.x, rc.bottom + shift.y};
}

KVRegion Shifted(const KVRegion& region, POINT shift)
{
    KVRegion moved;
    for (int i = 0; i < region.GetPartCount(); ++i)
    {
        KVRegion::Part part = region.GetPart(i);
        switch (part.nKind)
        {
        case KVRegion::Part::kRect: moved.AddRect(Shifted(part.rc, shift)); break;
        case KVRegion::Part::kRoundRect:
            moved.AddRoundRect(Shifted(part.rc, shift), part.nCornerWidth, part.nCornerHeight);
            break;
        case KVRegion::Part::kEllipse: moved.AddEllipse(Shifted(part.rc, shift)); break;
        case KVRegion::Part::kPolygon:
            for (int k = 0; k < part.nPoints; ++k)
                part.pts[k] = Shifted(part.pts[k], shift);
            moved.AddPolygon(part.pts, part.nPoints);
            break;
        }
    }
    return moved;
}

// GDI makes the regions of some narrow or sharply rounded shapes with rectangles out of order or far outside
// them, and not alike at every place: a region's stamp is kept only when it comes out well formed and the same at
// these other places too.
const POINT kRegionProbeShifts[] = {{1, 1}, {97, 41}, {613, 389}};

// The kinds of stamped calls, first in each key.
enum StampKind : long
{
    kStampRoundRect = 1,
    kStampEllipse,
    kStampArc,
    kStampPath,
    kStampRegion,
    kStampFilledEllipse,
};

} // namespace

CKVPixelCanvas::CKVPixelCanvas(const KVPixels& pixels, HDC hdc, CKVGdiCache* pGdiCache, CKVGlyphCache* pGlyphs,
                               CKVStampCache* pStamps)
    : m_pixels(pixels), m_memDC(hdc), m_gdi(&m_memDC.dc, pGdiCache), m_pGdiCache(pGdiCache), m_pGlyphs(pGlyphs),
      m_pStamps(pStamps)
{
}

CKVPixelCanvas::~CKVPixelCanvas()
{
    BeforePixels();
    if (m_pStamps)
        m_pStamps->BeginOwner(nullptr);
}

CKVCanvas& CKVPixelCanvas::Gdi()
{
    m_bGdiPending = true;
    return m_gdi;
}

void CKVPixelCanvas::BeforePixels()
{
    if (m_bGdiPending)
    {
        ::GdiFlush();
        m_bGdiPending = false;
    }
}

bool CKVPixelCanvas::IsNear(POINT p) noexcept
{
    return std::labs(p.x) <= kMaxCoordinate && std::labs(p.y) <= kMaxCoordinate;
}

uint32_t CKVPixelCanvas::PixelOf(COLORREF cr) noexcept
{
    return (uint32_t(GetRValue(cr)) << 16) | (uint32_t(GetGValue(cr)) << 8) | GetBValue(cr);
}

void CKVPixelCanvas::Segment(POINT a, POINT b, uint32_t c)
{
    // Near points: the differences and twice them fit in a long.
    const long dx = b.x - a.x, dy = b.y - a.y;
    if (dy == 0)
    {
        Span(a.y, dx > 0 ? a.x : b.x + 1, dx > 0 ? b.x : a.x + 1, c);
        return;
    }
    if (dx == 0)
    {
        // Upright: the rows from a.y towards b.y, b.y left out; half of every box's outline.
        if (a.x < 0 || a.x >= m_pixels.nWidth)
            return;
        const long y0 = std::max(dy > 0 ? a.y : b.y + 1, 0L);
        const long y1 = std::min(dy > 0 ? b.y : a.y + 1, static_cast<long>(m_pixels.nHeight));
        const size_t stride = size_t(m_pixels.nWidth);
        uint32_t* p = m_pixels.pBits + size_t(a.x);
        for (long y = y0; y < y1; ++y)
            if (!(m_bItemCovered && IsCovered(a.x, y)))
                p[size_t(y) * stride] = c;
        return;
    }
    const bool xMajor = std::labs(dx) >= std::labs(dy);
    const unsigned octant = (dx < 0 ? 1u : 0u) | (dy < 0 ? 2u : 0u) | (xMajor ? 0u : 4u);
    const bool tieBack = (kTieBackOctants >> octant) & 1u;
    // On the major axis m and the minor axis n, step i in [0, major) is the pixel
    // (m0 + sm * i, n0 + sn * floor((2 * i * minor + major) / (2 * major))), the last point left out.
    const long major = xMajor ? std::labs(dx) : std::labs(dy), minor = xMajor ? std::labs(dy) : std::labs(dx);
    const long m0 = xMajor ? a.x : a.y, n0 = xMajor ? a.y : a.x;
    const long sm = (xMajor ? dx : dy) > 0 ? 1 : -1, sn = (xMajor ? dy : dx) > 0 ? 1 : -1;
    const long limitM = xMajor ? m_pixels.nWidth : m_pixels.nHeight;
    const unsigned long limitN = static_cast<unsigned long>(xMajor ? m_pixels.nHeight : m_pixels.nWidth);
    // Only the steps whose major coordinate lies on the buffer.
    const long first = std::max(0L, sm > 0 ? -m0 : m0 - limitM + 1);
    const long last = std::min(major, sm > 0 ? limitM - m0 : m0 + 1);
    if (first >= last)
        return;
    const long den = 2 * major, step = 2 * minor;
    long rem = major, n = n0;
    if (first > 0)
    {
        const long long num = 2LL * first * minor + major;
        rem = static_cast<long>(num % den);
        n += sn * static_cast<long>(num / den);
    }
    long m = m0 + sm * first;
    uint32_t* const bits = m_pixels.pBits;
    const long stride = m_pixels.nWidth;
    for (long i = first; i < last; ++i, m += sm)
    {
        const long at = rem == 0 && tieBack ? n - sn : n;
        if (static_cast<unsigned long>(at) < limitN &&
            !(m_bItemCovered && (xMajor ? IsCovered(m, at) : IsCovered(at, m))))
            bits[xMajor ? at * stride + m : m * stride + at] = c;
        rem += step;
        if (rem >= den)
        {
            rem -= den;
            n += sn;
        }
    }
}

void CKVPixelCanvas::Span(long y, long x0, long x1, uint32_t c)
{
    FillRows(y, y + 1, x0, x1, c);
}

void CKVPixelCanvas::AddCover(const RECT& rc, int nItem)
{
    if (!m_pixels.pBits || !IsNear({rc.left, rc.top}) || !IsNear({rc.right, rc.bottom}))
        return;
    if (m_tileCovers.empty())
    {
        m_nTileColumns = (m_pixels.nWidth + kTileSize - 1) >> kTileShift;
        m_nTileRows = (m_pixels.nHeight + kTileSize - 1) >> kTileShift;
        m_tileCovers.assign(size_t(m_nTileColumns) * size_t(m_nTileRows), -1);
    }
    // The tiles the cover holds whole.
    const long left = std::max((rc.left + kTileSize - 1) >> kTileShift, 0L);
    const long top = std::max((rc.top + kTileSize - 1) >> kTileShift, 0L);
    const long right = std::min(rc.right >> kTileShift, m_nTileColumns);
    const long bottom = std::min(rc.bottom >> kTileShift, m_nTileRows);
    for (long y = top; y < bottom; ++y)
        for (long x = left; x < right; ++x)
            m_tileCovers[size_t(y) * size_t(m_nTileColumns) + size_t(x)] = nItem;
}

bool CKVPixelCanvas::BeginItem(int nItem, const void* pOwner, const RECT* pBounds)
{
    if (m_pStamps)
        m_pStamps->BeginOwner(pOwner);
    m_nItem = nItem;
    m_bItemCovered = false;
    if (m_tileCovers.empty())
        return false;
    if (!pBounds)
    {
        m_bItemCovered = true;
        return false;
    }
    bool bAll = false;
    CoveredTiles(*pBounds, m_bItemCovered, bAll);
    return bAll;
}

void CKVPixelCanvas::CoveredTiles(const RECT& rc, bool& bSome, bool& bAll) const
{
    const long left = std::max(rc.left, 0L) >> kTileShift, top = std::max(rc.top, 0L) >> kTileShift;
    const long right = std::min((std::min(rc.right, long(m_pixels.nWidth)) + kTileSize - 1) >> kTileShift,
                                m_nTileColumns);
    const long bottom = std::min((std::min(rc.bottom, long(m_pixels.nHeight)) + kTileSize - 1) >> kTileShift,
                                 m_nTileRows);
    bSome = false;
    bAll = left < right && top < bottom;
    // Done once a tile of each kind is seen.
    for (long y = top; y < bottom && (bAll || !bSome); ++y)
    {
        const int* covers = &m_tileCovers[size_t(y) * size_t(m_nTileColumns)];
        for (long x = left; x < right; ++x)
        {
            const bool bCovered = covers[x] > m_nItem;
            bSome |= bCovered;
            bAll &= bCovered;
        }
    }
}

bool CKVPixelCanvas::Hides(const RECT& rc) const
{
    if (!m_bItemCovered)
        return false;
    bool bSome = false, bAll = false;
    CoveredTiles(rc, bSome, bAll);
    return bAll;
}

void CKVPixelCanvas::FillNormalRect(const RECT& rc, uint32_t c)
{
    FillRows(rc.top, rc.bottom, rc.left, rc.right, c);
}

void CKVPixelCanvas::FillRows(long yTop, long yEnd, long x0, long x1, uint32_t c)
{
    yTop = std::max(yTop, 0L);
    yEnd = std::min(yEnd, static_cast<long>(m_pixels.nHeight));
    x0 = std::max(x0, 0L);
    x1 = std::min(x1, static_cast<long>(m_pixels.nWidth));
    if (yTop >= yEnd || x0 >= x1)
        return;
    const size_t stride = size_t(m_pixels.nWidth);
    if (!m_bItemCovered)
    {
        for (long y = yTop; y < yEnd; ++y)
        {
            uint32_t* row = m_pixels.pBits + size_t(y) * stride;
            FillPixels(row + x0, row + x1, c);
        }
        return;
    }
    // The tiles under a later cover are left out: that item fills them over. The rows of one band of tiles leave
    // out the same tiles, so the open stretches are found once a band.
    for (long yBand = yTop; yBand < yEnd;)
    {
        const long yBandEnd = std::min(yEnd, ((yBand >> kTileShift) + 1) << kTileShift);
        const int* covers = &m_tileCovers[size_t(yBand >> kTileShift) * size_t(m_nTileColumns)];
        for (long x = x0; x < x1;)
        {
            long end = ((x >> kTileShift) + 1) << kTileShift;
            if (covers[x >> kTileShift] > m_nItem)
            {
                x = end;
                continue;
            }
            while (end < x1 && covers[end >> kTileShift] <= m_nItem)
                end += kTileSize;
            end = std::min(end, x1);
            for (long y = yBand; y < yBandEnd; ++y)
            {
                uint32_t* row = m_pixels.pBits + size_t(y) * stride;
                FillPixels(row + x, row + end, c);
            }
            x = end;
        }
        yBand = yBandEnd;
    }
}

void CKVPixelCanvas::FillPolygon(const POINT* pts, int nPoints, uint32_t c)
{
    // GDI's scan conversion: an edge crosses the rows from its top up to its bottom, its bottom row left out, at
    // x = top.x + ceil(k * dx / dy) on the k-th row; each row fills from the first crossing up to the second, from
    // the third up to the fourth, and so on.
    m_edges.clear();
    for (int i = 0; i < nPoints; ++i)
    {
        POINT a = pts[i], b = pts[i + 1 == nPoints ? 0 : i + 1];
        if (a.y == b.y)
            continue;
        if (a.y > b.y)
            std::swap(a, b);
        Edge e;
        e.yTop = a.y;
        e.yEnd = b.y;
        e.dy = b.y - a.y;
        const long dx = b.x - a.x;
        e.dq = dx / e.dy;
        e.dr = dx % e.dy;
        if (e.dr < 0)
        {
            e.dr += e.dy;
            --e.dq;
        }
        e.x = a.x;
        e.r = 0;
        m_edges.push_back(e);
    }
    if (m_edges.empty())
        return;
    std::sort(m_edges.begin(), m_edges.end(), [](const Edge& a, const Edge& b) { return a.yTop < b.yTop; });
    long yEnd = 0;
    for (const Edge& e : m_edges)
        yEnd = std::max(yEnd, e.yEnd);
    yEnd = std::min(yEnd, static_cast<long>(m_pixels.nHeight));
    const long yFirst = std::max(m_edges.front().yTop, 0L);
    // Edges that began above the buffer start at its first row.
    for (Edge& e : m_edges)
    {
        if (e.yTop >= yFirst)
            break;
        const long long n = (long long)(yFirst - e.yTop) * (e.dq * (long long)e.dy + e.dr);
        const long long q = n >= 0 ? (n + e.dy - 1) / e.dy : -((-n) / e.dy);
        e.x = static_cast<long>(e.x + q);
        e.r = static_cast<long>(q * e.dy - n);
        e.yTop = yFirst;
    }
    // The edges that cross the row, kept as indices; each row takes those that begin on it.
    m_active.clear();
    size_t next = 0;
    for (long y = yFirst; y < yEnd; ++y)
    {
        while (next < m_edges.size() && m_edges[next].yTop == y)
            m_active.push_back(next++);
        size_t nActive = 0;
        m_xs.clear();
        for (size_t k = 0; k < m_active.size(); ++k)
        {
            Edge& e = m_edges[m_active[k]];
            if (y >= e.yEnd)
                continue;
            m_active[nActive++] = m_active[k];
            m_xs.push_back(e.x);
            e.x += e.dq;
            e.r -= e.dr;
            if (e.r < 0)
            {
                e.r += e.dy;
                ++e.x;
            }
        }
        m_active.resize(nActive);
        // A few crossings a row: sorted in place.
        for (size_t i = 1; i < m_xs.size(); ++i)
            for (size_t k = i; k > 0 && m_xs[k] < m_xs[k - 1]; --k)
                std::swap(m_xs[k], m_xs[k - 1]);
        for (size_t i = 0; i + 1 < m_xs.size(); i += 2)
            Span(y, m_xs[i], m_xs[i + 1], c);
        // While only upright edges cross the rows and none begins or ends, the rows below fill the same: a box's
        // sides are most of a callout's rows.
        long yStop = next < m_edges.size() ? m_edges[next].yTop : yEnd;
        bool bUpright = !m_active.empty();
        for (size_t k = 0; bUpright && k < m_active.size(); ++k)
        {
            const Edge& e = m_edges[m_active[k]];
            bUpright = e.dq == 0 && e.dr == 0;
            yStop = std::min(yStop, e.yEnd);
        }
        if (bUpright)
        {
            yStop = std::min(yStop, yEnd);
            for (size_t i = 0; i + 1 < m_xs.size(); i += 2)
                FillRows(y + 1, yStop, m_xs[i], m_xs[i + 1], c);
            y = std::max(y, yStop - 1);
            continue;
        }
        if (m_active.empty() && next == m_edges.size())
            break;
        // Rows between edges cross nothing.
        if (m_active.empty() && m_edges[next].yTop > y + 1)
            y = m_edges[next].yTop - 1;
    }
}

void CKVPixelCanvas::Polyline(const POINT* pts, int nPoints, const KVPen& pen)
{
    if (nPoints < 2)
        return;
    bool bNear = !pen.bDotted;
    for (int i = 0; bNear && i < nPoints; ++i)
        bNear = IsNear(pts[i]);
    if (!bNear)
    {
        Gdi().Polyline(pts, nPoints, pen);
        return;
    }
    BeforePixels();
    const uint32_t c = PixelOf(pen.cr);
    for (int i = 1; i < nPoints; ++i)
        Segment(pts[i - 1], pts[i], c);
}

void CKVPixelCanvas::Polygon(const POINT* pts, int nPoints, COLORREF crFill)
{
    if (nPoints < 3)
        return;
    for (int i = 0; i < nPoints; ++i)
    {
        if (!IsNear(pts[i]))
        {
            Gdi().Polygon(pts, nPoints, crFill);
            return;
        }
    }
    BeforePixels();
    FillPolygon(pts, nPoints, PixelOf(crFill));
}

void CKVPixelCanvas::FillRect(const RECT& rc, COLORREF crFill)
{
    if (rc.left > rc.right || rc.top > rc.bottom || !IsNear({rc.left, rc.top}) || !IsNear({rc.right, rc.bottom}))
    {
        Gdi().FillRect(rc, crFill);
        return;
    }
    BeforePixels();
    FillNormalRect(rc, PixelOf(crFill));
}

void CKVPixelCanvas::FillRegion(const KVRegion& region, COLORREF crFill)
{
    // A union in one colour is each part filled over the other; rounded parts are stamped.
    for (int i = 0; i < region.GetPartCount(); ++i)
    {
        const KVRegion::Part& part = region.GetPart(i);
        bool bNear = part.nKind == KVRegion::Part::kRect || part.nKind == KVRegion::Part::kPolygon;
        if (part.nKind == KVRegion::Part::kRect)
            bNear = IsNear({part.rc.left, part.rc.top}) && IsNear({part.rc.right, part.rc.bottom});
        for (int k = 0; bNear && part.nKind == KVRegion::Part::kPolygon && k < part.nPoints; ++k)
            bNear = IsNear(part.pts[k]);
        if (!bNear)
        {
            if (!StampRegion(region, crFill))
                Gdi().FillRegion(region, crFill);
            return;
        }
    }
    BeforePixels();
    const uint32_t c = PixelOf(crFill);
    for (int i = 0; i < region.GetPartCount(); ++i)
    {
        const KVRegion::Part& part = region.GetPart(i);
        if (part.nKind == KVRegion::Part::kRect)
        {
            // A rectangle region orders its corners.
            const RECT& r = part.rc;
            FillNormalRect(RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                                std::max(r.top, r.bottom)},
                           c);
        }
        else if (part.nPoints >= 3)
            FillPolygon(part.pts, part.nPoints, c);
    }
}

void CKVPixelCanvas::Rectangle(const RECT& rc, const KVPen& pen)
{
    if (pen.bDotted || rc.right - rc.left < 2 || rc.bottom - rc.top < 2 || !IsNear({rc.left, rc.top}) ||
        !IsNear({rc.right, rc.bottom}))
    {
        Gdi().Rectangle(rc, pen);
        return;
    }
    BeforePixels();
    const uint32_t c = PixelOf(pen.cr);
    Span(rc.top, rc.left, rc.right, c);
    Span(rc.bottom - 1, rc.left, rc.right, c);
    for (long y = std::max(rc.top + 1, 0L); y < std::min(rc.bottom - 1, static_cast<long>(m_pixels.nHeight)); ++y)
    {
        Span(y, rc.left, rc.left + 1, c);
        Span(y, rc.right - 1, rc.right, c);
    }
}

bool CKVPixelCanvas::BeginStamp(const RECT& bounds, long nKind)
{
    // Far left or above, GDI's rounding of the shape's centre could differ from the stamp's: those stay with GDI.
    if (!m_pStamps || bounds.left < 0 || bounds.top < 0 || !IsNear({bounds.right, bounds.bottom}) ||
        bounds.right - bounds.left > CKVStampCache::kMaxExtent ||
        bounds.bottom - bounds.top > CKVStampCache::kMaxExtent)
        return false;
    m_stampBounds = bounds;
    m_key.clear();
    m_key.push_back(nKind);
    return true;
}

void CKVPixelCanvas::KeyOf(POINT p)
{
    m_key.push_back(p.x - m_stampBounds.left);
    m_key.push_back(p.y - m_stampBounds.top);
}

void CKVPixelCanvas::KeyOf(const RECT& rc)
{
    KeyOf(POINT{rc.left, rc.top});
    KeyOf(POINT{rc.right, rc.bottom});
}

template <class Draw>
const CKVStampCache::Stamp& CKVPixelCanvas::MakeStamp(Draw draw)
{
    const RECT& b = m_stampBounds;
    const POINT shift = {CKVStampCache::kMargin - b.left, CKVStampCache::kMargin - b.top};
    return m_pStamps->Add(m_key, SIZE{b.right - b.left, b.bottom - b.top}, m_pGdiCache,
                          [&](CKVCanvas& scratch) { draw(scratch, shift); });
}

template <class Draw>
bool CKVPixelCanvas::Stamp(COLORREF cr, Draw draw)
{
    const CKVStampCache::Stamp* pStamp = m_pStamps->Find(m_key);
    if (!pStamp)
        pStamp = &MakeStamp(draw);
    if (!pStamp->bUsable)
        return false;
    ApplyStamp(*pStamp, cr, cr);
    return true;
}

void CKVPixelCanvas::ApplyStamp(const CKVStampCache::Stamp& stamp, COLORREF cr, COLORREF crFill)
{
    BeforePixels();
    const RECT& b = m_stampBounds;
    const uint32_t c = PixelOf(cr), f = PixelOf(crFill);
    // Runs lie within the stamp's margin around its bounds: a stamp wholly on the buffer is written run by run
    // without clipping; under later covers, a run of one row on two tiles at most that are both open is written
    // whole, the others go by the bands of tiles.
    const long m = CKVStampCache::kMargin;
    const bool bInside =
        b.left >= m && b.top >= m && b.right + m <= m_pixels.nWidth && b.bottom + m <= m_pixels.nHeight;
    const size_t stride = size_t(m_pixels.nWidth);
    uint32_t* const corner = bInside ? m_pixels.pBits + size_t(b.top) * stride + size_t(b.left) : nullptr;
    auto write = [&](const CKVStampCache::Run& run, uint32_t colour) {
        const long y = b.top + run.dy, x0 = b.left + run.dx, x1 = x0 + run.n - 1;
        if (!bInside || run.nRows != 1)
        {
            FillRows(y, y + run.nRows, x0, x1 + 1, colour);
            return;
        }
        if (m_bItemCovered)
        {
            const int* covers = &m_tileCovers[size_t(y >> kTileShift) * size_t(m_nTileColumns)];
            if ((x1 >> kTileShift) - (x0 >> kTileShift) > 1 || covers[x0 >> kTileShift] > m_nItem ||
                covers[x1 >> kTileShift] > m_nItem)
            {
                FillRows(y, y + 1, x0, x1 + 1, colour);
                return;
            }
        }
        uint32_t* const p = corner + ptrdiff_t(run.dy) * ptrdiff_t(stride) + run.dx;
        FillPixels(p, p + run.n, colour);
    };
    for (const CKVStampCache::Run& run : stamp.fillRuns)
        write(run, f);
    for (const CKVStampCache::Run& run : stamp.runs)
        write(run, c);
}

bool CKVPixelCanvas::StampRegion(const KVRegion& region, COLORREF crFill)
{
    if (region.GetPartCount() == 0)
        return false;
    RECT bounds = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    for (int i = 0; i < region.GetPartCount(); ++i)
    {
        const KVRegion::Part& part = region.GetPart(i);
        if (part.nKind != KVRegion::Part::kPolygon)
        {
            if (!IsNear({part.rc.left, part.rc.top}) || !IsNear({part.rc.right, part.rc.bottom}))
                return false;
            Include(bounds, NormalOf(part.rc));
        }
        for (int k = 0; part.nKind == KVRegion::Part::kPolygon && k < part.nPoints; ++k)
        {
            if (!IsNear(part.pts[k]))
                return false;
            Include(bounds, RECT{part.pts[k].x, part.pts[k].y, part.pts[k].x, part.pts[k].y});
        }
    }
    if (bounds.left > bounds.right || !BeginStamp(Inflated(bounds), kStampRegion))
        return false;
    for (int i = 0; i < region.GetPartCount(); ++i)
    {
        const KVRegion::Part& part = region.GetPart(i);
        KeyOf(part.nKind);
        if (part.nKind == KVRegion::Part::kPolygon)
        {
            KeyOf(part.nPoints);
            for (int k = 0; k < part.nPoints; ++k)
                KeyOf(part.pts[k]);
        }
        else
        {
            KeyOf(part.rc);
            if (part.nKind == KVRegion::Part::kRoundRect)
            {
                KeyOf(part.nCornerWidth);
                KeyOf(part.nCornerHeight);
            }
        }
    }
    // GDI's own rectangles of the region, which FillRgn fills. Well formed, they are the same wherever the region
    // lies; a region with any beyond the parts' bounds or out of order is GDI's to fill each time.
    const CKVStampCache::Stamp* pStamp = m_pStamps->Find(m_key);
    if (!pStamp)
        pStamp = &m_pStamps->Put(m_key, RegionStamp(region));
    if (!pStamp->bUsable)
        return false;
    ApplyStamp(*pStamp, crFill, crFill);
    return true;
}

CKVStampCache::Stamp CKVPixelCanvas::RegionStamp(const KVRegion& region) const
{
    std::vector<RECT> rects, elsewhere;
    CKVStampCache::Stamp stamp;
    if (!WellFormedRectsOf(region, rects))
        return stamp;
    for (const POINT shift : kRegionProbeShifts)
    {
        if (!WellFormedRectsOf(Shifted(region, shift), elsewhere) || elsewhere.size() != rects.size())
            return stamp;
        for (size_t i = 0; i < rects.size(); ++i)
        {
            const RECT moved = Shifted(rects[i], shift);
            if (!::EqualRect(&elsewhere[i], &moved))
                return stamp;
        }
    }
    const RECT& b = m_stampBounds;
    for (const RECT& r : rects)
    {
        if (r.left < b.left || r.top < b.top || r.right > b.right || r.bottom > b.bottom)
            return stamp;
        // One run for all the rows of a rectangle: the fill finds the open cover tiles once for each band of them.
        stamp.runs.push_back(CKVStampCache::Run{
            static_cast<int16_t>(r.top - b.top), static_cast<int16_t>(r.left - b.left),
            static_cast<int16_t>(r.right - r.left), static_cast<int16_t>(r.bottom - r.top)});
    }
    stamp.bUsable = true;
    return stamp;
}

bool CKVPixelCanvas::WellFormedRectsOf(const KVRegion& region, std::vector<RECT>& rects)
{
    rects.clear();
    HRGN hRgn = CreateRegionOf(region);
    if (!hRgn)
        return false;
    std::vector<char> data(::GetRegionData(hRgn, 0, nullptr));
    const bool bRead = !data.empty() && ::GetRegionData(hRgn, static_cast<DWORD>(data.size()),
                                                        reinterpret_cast<RGNDATA*>(data.data())) != 0;
    ::DeleteObject(hRgn);
    if (!bRead)
        return false;
    const RGNDATA& rd = *reinterpret_cast<const RGNDATA*>(data.data());
    const RECT* pRects = reinterpret_cast<const RECT*>(rd.Buffer);
    if (sizeof(RGNDATAHEADER) + size_t(rd.rdh.nCount) * sizeof(RECT) > data.size())
        return false;
    rects.assign(pRects, pRects + rd.rdh.nCount);
    // Rectangles in bands from the top, left to right within a band, none overlapping: what GDI clips a region
    // by assumes it; a region that is not so (a narrow ellipse's can be) is filled differently wherever the clip
    // cuts it.
    for (size_t i = 0; i < rects.size(); ++i)
    {
        const RECT& r = rects[i];
        if (r.left >= r.right || r.top >= r.bottom)
            return false;
        if (i > 0)
        {
            const RECT& p = rects[i - 1];
            const bool bSameBand = r.top == p.top && r.bottom == p.bottom && r.left > p.right;
            if (!bSameBand && r.top < p.bottom)
                return false;
        }
    }
    return true;
}

bool CKVPixelCanvas::StampPath(const KVPathStep* steps, int nSteps, const KVPen& pen)
{
    // A path that does not begin with a move starts from the device context's current position.
    if (pen.bDotted || nSteps <= 0 || steps[0].nKind != KVPathStep::kMoveTo)
        return false;
    RECT bounds = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    for (int i = 0; i < nSteps; ++i)
    {
        const KVPathStep& s = steps[i];
        if (s.nKind == KVPathStep::kArcTo)
        {
            if (!IsNear({s.rc.left, s.rc.top}) || !IsNear({s.rc.right, s.rc.bottom}) || !IsNear(s.start) ||
                !IsNear(s.end))
                return false;
            Include(bounds, NormalOf(s.rc));
        }
        else
        {
            if (!IsNear(s.pt))
                return false;
            Include(bounds, RECT{s.pt.x, s.pt.y, s.pt.x, s.pt.y});
        }
    }
    if (!BeginStamp(Inflated(bounds), kStampPath))
        return false;
    for (int i = 0; i < nSteps; ++i)
    {
        const KVPathStep& s = steps[i];
        KeyOf(s.nKind);
        if (s.nKind == KVPathStep::kArcTo)
        {
            KeyOf(s.rc);
            KeyOf(s.start);
            KeyOf(s.end);
        }
        else
            KeyOf(s.pt);
    }
    return Stamp(pen.cr, [&](CKVCanvas& c, POINT shift) {
        std::vector<KVPathStep> moved(steps, steps + nSteps);
        for (KVPathStep& s : moved)
        {
            if (s.nKind != KVPathStep::kArcTo)
                s.pt = Shifted(s.pt, shift);
            else
            {
                s.rc = Shifted(s.rc, shift);
                s.start = Shifted(s.start, shift);
                s.end = Shifted(s.end, shift);
            }
        }
        c.Path(moved.data(), nSteps, KVPen{CKVStampCache::kInk});
    });
}

void CKVPixelCanvas::RoundRect(const RECT& rc, int nCornerWidth, int nCornerHeight, const KVPen& pen)
{
    if (!pen.bDotted && IsNear({rc.left, rc.top}) && BeginStamp(Inflated(NormalOf(rc)), kStampRoundRect))
    {
        KeyOf(rc);
        KeyOf(nCornerWidth);
        KeyOf(nCornerHeight);
        if (Stamp(pen.cr, [&](CKVCanvas& c, POINT shift) {
                c.RoundRect(Shifted(rc, shift), nCornerWidth, nCornerHeight, KVPen{CKVStampCache::kInk});
            }))
            return;
    }
    Gdi().RoundRect(rc, nCornerWidth, nCornerHeight, pen);
}

void CKVPixelCanvas::Ellipse(const RECT& rc, const KVPen& pen, const COLORREF* pcrFill)
{
    if (!pen.bDotted && IsNear({rc.left, rc.top}) &&
        BeginStamp(Inflated(NormalOf(rc)), pcrFill ? kStampFilledEllipse : kStampEllipse))
    {
        KeyOf(rc);
        if (pcrFill ? StampFilledEllipse(rc, pen.cr, *pcrFill)
                    : Stamp(pen.cr, [&](CKVCanvas& c, POINT shift) {
                          c.Ellipse(Shifted(rc, shift), KVPen{CKVStampCache::kInk}, nullptr);
                      }))
            return;
    }
    Gdi().Ellipse(rc, pen, pcrFill);
}

bool CKVPixelCanvas::StampFilledEllipse(const RECT& rc, COLORREF cr, COLORREF crFill)
{
    const CKVStampCache::Stamp* pStamp = m_pStamps->Find(m_key);
    if (!pStamp)
    {
        // GDI fills the inside as the ellipse's region: where that region is not well formed, the inside is drawn
        // differently at other places.
        KVRegion inside;
        inside.AddEllipse(rc);
        if (!RegionStamp(inside).bUsable)
            pStamp = &m_pStamps->Put(m_key, CKVStampCache::Stamp{});
        else
        {
            pStamp = &MakeStamp([&](CKVCanvas& c, POINT shift) {
                const COLORREF ink = CKVStampCache::kFillInk;
                c.Ellipse(Shifted(rc, shift), KVPen{CKVStampCache::kInk}, &ink);
            });
        }
    }
    if (!pStamp->bUsable)
        return false;
    ApplyStamp(*pStamp, cr, crFill);
    return true;
}

void CKVPixelCanvas::Arc(const RECT& rc, POINT start, POINT end, const KVPen& pen)
{
    if (!pen.bDotted && IsNear({rc.left, rc.top}) && IsNear(start) && IsNear(end) &&
        BeginStamp(Inflated(NormalOf(rc)), kStampArc))
    {
        KeyOf(rc);
        KeyOf(start);
        KeyOf(end);
        if (Stamp(pen.cr, [&](CKVCanvas& c, POINT shift) {
                c.Arc(Shifted(rc, shift), Shifted(start, shift), Shifted(end, shift), KVPen{CKVStampCache::kInk});
            }))
            return;
    }
    Gdi().Arc(rc, start, end, pen);
}

void CKVPixelCanvas::Path(const KVPathStep* steps, int nSteps, const KVPen& pen)
{
    bool bLines = !pen.bDotted && nSteps > 0 && steps[0].nKind == KVPathStep::kMoveTo;
    for (int i = 0; bLines && i < nSteps; ++i)
        bLines = steps[i].nKind != KVPathStep::kArcTo && IsNear(steps[i].pt);
    if (!bLines)
    {
        if (!StampPath(steps, nSteps, pen))
            Gdi().Path(steps, nSteps, pen);
        return;
    }
    BeforePixels();
    const uint32_t c = PixelOf(pen.cr);
    POINT current = steps[0].pt;
    for (int i = 1; i < nSteps; ++i)
    {
        if (steps[i].nKind == KVPathStep::kLineTo)
            Segment(current, steps[i].pt, c);
        current = steps[i].pt;
    }
}

void CKVPixelCanvas::TextOut(const LOGFONTA& font, COLORREF cr, UINT nAlign, int x, int y, const char* text,
                             int nLength)
{
    if (m_pGlyphs && nAlign == (TA_BASELINE | TA_LEFT))
    {
        BeforePixels();
        if (m_pGlyphs->TextOut(m_pixels, font, cr, x, y, text, nLength, m_pGdiCache, this))
            return;
    }
    Gdi().TextOut(font, cr, nAlign, x, y, text, nLength);
}

BOOL CKVPixelCanvas::GetTextExtents(const LOGFONTA& font, const char* text, int nLength, INT* pExtents, SIZE& size)
{
    return m_gdi.GetTextExtents(font, text, nLength, pExtents, size);
}

BOOL CKVPixelCanvas::GetClipBox(RECT& rc)
{
    rc = RECT{0, 0, m_pixels.nWidth, m_pixels.nHeight};
    return TRUE;
}

BOOL CKVPixelCanvas::IsDrawable() const
{
    return m_pixels.pBits != nullptr;
}

CDC* CKVPixelCanvas::GetDC()
{
    m_bGdiPending = true;
    return &m_memDC.dc;
}
