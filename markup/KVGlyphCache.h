// CKVGlyphCache: the glyphs of markup texts for drawing into a 32-bit pixel buffer without a GDI call per text.
// Each glyph of a font in a colour is drawn once by GDI, on white and on black; from those two pictures every later
// copy is blended onto whatever lies beneath, channel by channel, the way GDI blends its smoothed glyphs: a channel
// above the text colour moves towards it as far as it moved on white, a channel below it as far as on black.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "markup/KVDibSection.h"

class CKVGdiCache;

// Parts of the pixels that need not be drawn: what is drawn there is covered over later.
class KVHiddenPixels
{
public:
    // Whether every pixel of rc is hidden.
    virtual bool Hides(const RECT& rc) const = 0;

protected:
    ~KVHiddenPixels() = default;
};

class CKVGlyphCache
{
public:
    CKVGlyphCache();
    ~CKVGlyphCache();
    CKVGlyphCache(const CKVGlyphCache&) = delete;
    CKVGlyphCache& operator=(const CKVGlyphCache&) = delete;

    // Draws the text with its baseline's left end at (x, y), as TextOutA draws it on a transparent background,
    // but for glyphs wholly within pHidden (when given); FALSE (and nothing drawn) when the cache cannot: a font too
    // large to keep, a multi-byte code page, a glyph that GDI draws differently alone.
    BOOL TextOut(const KVPixels& pixels, const LOGFONTA& font, COLORREF cr, int x, int y, const char* text,
                 int nLength, CKVGdiCache* pGdiCache, const KVHiddenPixels* pHidden = nullptr);

    // Fonts taller than this go through GDI.
    static const int kMaxHeight = 128;
    // Glyph pixels kept before the cache starts again (about 12 bytes each).
    static const size_t kMaxPixels = 400000;

private:
    struct Pixel
    {
        int16_t dx, dy;     // from the pen position on the baseline
        uint32_t onWhite, onBlack;
        // The last blend of this pixel: texts mostly lie on their box's one fill colour.
        uint32_t lastUnder, lastBlended;
    };
    struct Glyph
    {
        bool bRendered = false;
        bool bUsable = false;
        int nAdvance = 0;
        std::vector<Pixel> pixels;
        RECT box = {0, 0, 0, 0}; // of the pixels, from the pen position

    };
    struct Face
    {
        LOGFONTA font;
        COLORREF cr;
        // Per channel (blue, green, red), the reciprocals that divide by 255 - t and by t exactly.
        uint32_t above[3], below[3];
        uint8_t text[3];
        Glyph glyphs[256];
    };

    Face* FaceOf(const LOGFONTA& font, COLORREF cr);
    Glyph* GlyphOf(Face& face, unsigned char ch, CKVGdiCache* pGdiCache);
    void Render(Face& face, unsigned char ch, Glyph& glyph, CKVGdiCache* pGdiCache);
    static void Blend(const Face& face, Glyph& glyph, const KVPixels& pixels, int x, int y);

    std::vector<std::unique_ptr<Face>> m_faces;
    Face* m_pLastFace = nullptr;
    size_t m_nPixels = 0;
    // The bitmap single glyphs are drawn on.
    std::unique_ptr<CKVDibSection> m_scratch;
    bool m_bSingleByte;
};
