#include "markup/KVGlyphCache.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "markup/KVGdiCache.h"

namespace {

const uint32_t kWhite = 0xFFFFFF;

// floor(n / d) == (n * ReciprocalOf(d)) >> 24 for every n below 2^16 and d from 1 to 255: the error of the
// reciprocal stays below 2^-8, less than the distance 1/d of any fraction n/d from the next integer.
uint32_t ReciprocalOf(uint32_t d)
{
    return d ? (1u << 24) / d + 1 : 0;
}

uint32_t Divide(uint32_t n, uint32_t reciprocal)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(n) * reciprocal) >> 24);
}

uint32_t Channel(uint32_t pixel, int i)
{
    return (pixel >> (8 * i)) & 0xFF;
}

// The glyph drawn at the origin on a background of one colour, as the scratch's pixels.
void DrawOnScratch(const CKVDibSection& scratch, unsigned char ch, POINT origin, uint32_t background,
                   std::vector<uint32_t>& out)
{
    const KVPixels& px = scratch.Pixels();
    const size_t n = size_t(px.nWidth) * size_t(px.nHeight);
    ::GdiFlush();
    std::fill_n(px.pBits, n, background);
    const char text[1] = {static_cast<char>(ch)};
    ::TextOutA(scratch.GetSafeHdc(), origin.x, origin.y, text, 1);
    ::GdiFlush();
    out.assign(px.pBits, px.pBits + n);
}

} // namespace

CKVGlyphCache::CKVGlyphCache()
{
    CPINFO info = {};
    m_bSingleByte = ::GetCPInfo(CP_ACP, &info) && info.MaxCharSize == 1;
}

CKVGlyphCache::~CKVGlyphCache() = default;

CKVGlyphCache::Face* CKVGlyphCache::FaceOf(const LOGFONTA& font, COLORREF cr)
{
    auto same = [&](const Face& f) {
        return f.cr == cr && std::memcmp(&f.font, &font, offsetof(LOGFONTA, lfFaceName)) == 0 &&
               std::strncmp(f.font.lfFaceName, font.lfFaceName, LF_FACESIZE) == 0;
    };
    if (m_pLastFace && same(*m_pLastFace))
        return m_pLastFace;
    for (const auto& f : m_faces)
        if (same(*f))
            return m_pLastFace = f.get();
    auto face = std::make_unique<Face>();
    face->font = font;
    face->cr = cr;
    for (int i = 0; i < 3; ++i)
    {
        const uint32_t t = Channel(cr, 2 - i); // COLORREF holds red in its low byte, the pixels blue
        face->text[i] = static_cast<uint8_t>(t);
        face->above[i] = ReciprocalOf(255 - t);
        face->below[i] = ReciprocalOf(t);
    }
    m_faces.push_back(std::move(face));
    return m_pLastFace = m_faces.back().get();
}

void CKVGlyphCache::Render(Face& face, unsigned char ch, Glyph& glyph, CKVGdiCache* pGdiCache)
{
    glyph.bRendered = true;
    const int h = face.font.lfHeight;
    // Room for a glyph reaching a height above and below the baseline, and two heights on from the pen.
    const int nWidth = 3 * h + 16, nHeight = 2 * h + 16;
    const POINT origin = {h + 8, h + 8};
    // Of the glyph's size exactly, so that nothing drawn can lie beyond what is read back.
    if (!m_scratch || m_scratch->Pixels().nWidth != nWidth || m_scratch->Pixels().nHeight != nHeight)
    {
        m_scratch.reset();
        m_scratch = std::make_unique<CKVDibSection>(nWidth, nHeight);
    }
    if (!m_scratch->IsReady())
        return;
    HDC hdc = m_scratch->GetSafeHdc();
    const KVGdiObject font = CKVGdiCache::FontOf(pGdiCache, face.font);
    if (!font.hObject)
        return;
    const HGDIOBJ hOldFont = ::SelectObject(hdc, font.hObject);
    ::SetTextColor(hdc, face.cr);
    ::SetBkMode(hdc, TRANSPARENT);
    ::SetTextAlign(hdc, TA_BASELINE | TA_LEFT);
    const char text[1] = {static_cast<char>(ch)};
    SIZE size = {0, 0};
    const BOOL bMeasured = ::GetTextExtentPoint32A(hdc, text, 1, &size);
    std::vector<uint32_t> onWhite, onBlack;
    DrawOnScratch(*m_scratch, ch, origin, kWhite, onWhite);
    DrawOnScratch(*m_scratch, ch, origin, 0, onBlack);
    ::SelectObject(hdc, hOldFont);
    if (font.bOwned)
        ::DeleteObject(font.hObject);
    if (!bMeasured)
        return;

    glyph.nAdvance = size.cx;
    glyph.pixels.clear();
    for (int y = 0; y < nHeight; ++y)
    {
        for (int x = 0; x < nWidth; ++x)
        {
            const size_t i = size_t(y) * size_t(nWidth) + size_t(x);
            const uint32_t w = onWhite[i] & kWhite, b = onBlack[i] & kWhite;
            if (w == kWhite && b == 0)
                continue;
            // A glyph cut by the edge of the scratch, or blended in a way the copies could not repeat, is left to
            // GDI.
            if (x == 0 || y == 0 || x == nWidth - 1 || y == nHeight - 1)
                return;
            for (int c = 0; c < 3; ++c)
                if (Channel(w, c) < face.text[c] || Channel(b, c) > face.text[c])
                    return;
            // No blend yet: ~0 is no 24-bit colour.
            glyph.pixels.push_back(
                {static_cast<int16_t>(x - origin.x), static_cast<int16_t>(y - origin.y), w, b, ~0u, 0});
        }
    }
    glyph.box = RECT{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    for (const Pixel& p : glyph.pixels)
        glyph.box = RECT{std::min(glyph.box.left, LONG(p.dx)), std::min(glyph.box.top, LONG(p.dy)),
                         std::max(glyph.box.right, LONG(p.dx) + 1), std::max(glyph.box.bottom, LONG(p.dy) + 1)};
    if (glyph.pixels.empty())
        glyph.box = RECT{0, 0, 0, 0};
    glyph.bUsable = true;
    m_nPixels += glyph.pixels.size();
}

CKVGlyphCache::Glyph* CKVGlyphCache::GlyphOf(Face& face, unsigned char ch, CKVGdiCache* pGdiCache)
{
    Glyph& glyph = face.glyphs[ch];
    if (!glyph.bRendered)
        Render(face, ch, glyph, pGdiCache);
    return glyph.bUsable ? &glyph : nullptr;
}

void CKVGlyphCache::Blend(const Face& face, Glyph& glyph, const KVPixels& pixels, int x, int y)
{
    const uint32_t textPixel = (uint32_t(face.text[2]) << 16) | (uint32_t(face.text[1]) << 8) | face.text[0];
    for (Pixel& p : glyph.pixels)
    {
        const int px = x + p.dx, py = y + p.dy;
        if (px < 0 || py < 0 || px >= pixels.nWidth || py >= pixels.nHeight)
            continue;
        uint32_t& dst = pixels.pBits[size_t(py) * size_t(pixels.nWidth) + size_t(px)];
        if (p.onWhite == textPixel && p.onBlack == textPixel)
        {
            dst = textPixel;
            continue;
        }
        const uint32_t under = dst & 0xFFFFFF;
        if (under == p.lastUnder)
        {
            dst = p.lastBlended;
            continue;
        }
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c)
        {
            const uint32_t d = Channel(dst, c), t = face.text[c];
            uint32_t v = t;
            if (d > t)
                v = t + Divide((d - t) * (Channel(p.onWhite, c) - t), face.above[c]);
            else if (d < t)
                v = t - Divide((t - d) * (t - Channel(p.onBlack, c)), face.below[c]);
            out |= v << (8 * c);
        }
        p.lastUnder = under;
        p.lastBlended = out;
        dst = out;
    }
}

BOOL CKVGlyphCache::TextOut(const KVPixels& pixels, const LOGFONTA& font, COLORREF cr, int x, int y,
                            const char* text, int nLength, CKVGdiCache* pGdiCache, const KVHiddenPixels* pHidden)
{
    if (!m_bSingleByte || !pixels.pBits || (cr >> 24) != 0 || font.lfHeight <= 0 || font.lfHeight > kMaxHeight ||
        font.lfEscapement != 0 || font.lfOrientation != 0)
        return FALSE;
    if (nLength <= 0)
        return TRUE;
    if (m_nPixels > kMaxPixels)
    {
        m_faces.clear();
        m_pLastFace = nullptr;
        m_nPixels = 0;
    }
    Face* pFace = FaceOf(font, cr);
    // Every glyph first: a text is drawn whole by the cache or whole by GDI.
    Glyph* stack[64];
    std::vector<Glyph*> heap;
    Glyph** glyphs = stack;
    if (nLength > 64)
    {
        heap.resize(size_t(nLength));
        glyphs = heap.data();
    }
    for (int i = 0; i < nLength; ++i)
        if (!(glyphs[i] = GlyphOf(*pFace, static_cast<unsigned char>(text[i]), pGdiCache)))
            return FALSE;
    // Glyphs reach at most a scratch's size from their pen position: far ones are only counted on.
    const long long reach = 3LL * kMaxHeight + 16;
    if (y < -reach || y > pixels.nHeight + reach)
        return TRUE;
    long long pen = x;
    for (int i = 0; i < nLength && pen < pixels.nWidth + reach; ++i)
    {
        const RECT& box = glyphs[i]->box;
        if (pen > -reach &&
            !(pHidden && box.left < box.right &&
              pHidden->Hides(RECT{LONG(pen) + box.left, y + box.top, LONG(pen) + box.right, y + box.bottom})))
            Blend(*pFace, *glyphs[i], pixels, static_cast<int>(pen), y);
        pen += glyphs[i]->nAdvance;
    }
    return TRUE;
}
