// The pixel canvas against GDI: the same calls on two 32-bit bitmaps, one through GDI and one through our own
// loops, leave the same pixels; and the view's paint puts the markups into the display device's frame.
#include "MarkupTestView.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "markup/KVGdiCanvas.h"
#include "markup/KVMarkerCirRect.h"
#include "markup/KVMarkerCloud.h"
#include "markup/KVMarkerEllipse.h"
#include "markup/KVMarkerText.h"
#include "markup/KVPixelCanvas.h"
#include "markup/KVRectangle.h"
#include "markup/KVRedLine.h"

namespace {

// A 32-bit bitmap with its pixels at hand, as a device context too.
class Dib32
{
public:
    // m_bits is taken from m_dib, so m_dib must stay declared before it: members are initialised
    // in the order of their declaration, not of this list.
    Dib32(int cx, int cy) : m_dib(cx, cy), m_cx(cx), m_cy(cy), m_bits(m_dib.Pixels().pBits)
    {
        // The CDC only borrows the handle that m_dib gives out, so that MFC code can draw on the
        // same bitmap.
        m_dc.Attach(m_dib.GetSafeHdc());
    }
    // Without the Detach, the CDC's destructor would delete a device context that m_dib still
    // holds.
    ~Dib32() { m_dc.Detach(); }
    // A copy would keep a pointer to the other object's pixels and attach nothing of its own, so
    // copying is ruled out.
    Dib32(const Dib32&) = delete;
    Dib32& operator=(const Dib32&) = delete;

    void Fill(uint32_t c)
    {
        // GDI queues calls per thread. Drawing still in the queue could otherwise land on top of
        // the pixels written directly here.
        GdiFlush();
        std::fill(m_bits, m_bits + size_t(m_cx) * m_cy, c);
    }
    // The same noise of every colour for the same seed.
    void Noise(unsigned seed)
    {
        GdiFlush();
        // The standard fixes the number sequence of mt19937, so a seed names one picture. A second
        // bitmap of the same size can recreate a background that has been drawn over.
        std::mt19937 rng(seed);
        for (size_t i = 0; i < size_t(m_cx) * m_cy; ++i)
            m_bits[i] = rng() & 0xFFFFFF;
    }
    // Both bitmaps must have the same size: the byte count comes from this one alone.
    void CopyFrom(const Dib32& other)
    {
        GdiFlush();
        std::memcpy(m_bits, other.m_bits, size_t(m_cx) * m_cy * 4);
    }
    // Pixels that differ from the other bitmap's (within the rectangle, when given); the first one in *pFirst.
    int Differences(const Dib32& other, POINT* pFirst = nullptr, const RECT* pWithin = nullptr) const
    {
        GdiFlush();
        const RECT all = {0, 0, m_cx, m_cy};
        // Without a rectangle the whole bitmap is compared. Either way the right and bottom edges
        // are exclusive, and the other bitmap must be at least as large as this one.
        const RECT& rc = pWithin ? *pWithin : all;
        int n = 0;
        // The rectangle is clipped to the bitmap: on 640 columns, a left of 600 and a right of 700
        // compare columns 600 to 639. An empty rectangle compares nothing and gives 0, which looks
        // the same as equal pictures.
        for (int y = std::max(rc.top, 0L); y < std::min(rc.bottom, LONG(m_cy)); ++y)
            for (int x = std::max(rc.left, 0L); x < std::min(rc.right, LONG(m_cx)); ++x)
                if ((Pixel(x, y) ^ other.Pixel(x, y)) & 0xFFFFFF)
                {
                    // The scan goes row by row, so the first difference is the leftmost one in the
                    // topmost differing row. With no difference *pFirst is left as it was, which
                    // is why callers set it beforehand.
                    if (n++ == 0 && pFirst)
                        *pFirst = {x, y};
                }
        return n;
    }
    // The colour is in the bitmap's order, 0xRRGGBB, and its top byte must be zero: the pixels are
    // masked before the comparison, c is not.
    int CountNot(uint32_t c) const
    {
        GdiFlush();
        int n = 0;
        for (size_t i = 0; i < size_t(m_cx) * m_cy; ++i)
            n += (m_bits[i] & 0xFFFFFF) != c;
        return n;
    }
    // Neither flushes GDI nor checks the range. Callers flush first and keep x and y within the
    // bitmap; row 0 is the top one, as in device coordinates.
    uint32_t Pixel(int x, int y) const { return m_bits[size_t(y) * m_cx + x]; }
    KVPixels Pixels() { return m_dib.Pixels(); }
    HDC Hdc() const { return m_dib.GetSafeHdc(); }
    CDC* DC() { return &m_dc; }

private:
    CKVDibSection m_dib;
    int m_cx, m_cy;
    uint32_t* m_bits;
    CDC m_dc;
};

// Two bitmaps with the same start, one drawn through GDI and one through the pixel canvas.
class CanvasPair
{
public:
    CanvasPair(int cx, int cy) : m_gdiDib(cx, cy), m_pixelDib(cx, cy) {}

    // Runs the same drawing calls on both canvases and counts the pixels that differ. Afterwards
    // both bitmaps hold their drawings, so a further call without refilling Start() draws over the
    // last result.
    template <class Draw>
    int DifferencesAfter(Draw draw, POINT* pFirst = nullptr)
    {
        // Only the GDI bitmap needs preparing: its content becomes the start of the other one too.
        m_pixelDib.CopyFrom(m_gdiDib);
        {
            // The block ends this canvas before the pixel canvas begins, as both work with the
            // same m_gdiCache.
            CKVGdiCanvas gdi(m_gdiDib.DC(), &m_gdiCache);
            draw(static_cast<CKVCanvas&>(gdi));
        }
        {
            // The canvas gets the pixels and the device context of one bitmap, for its own loops
            // and for what it hands to GDI. The caches belong to the pair, so later calls meet
            // what earlier ones left in them.
            CKVPixelCanvas pixels(m_pixelDib.Pixels(), m_pixelDib.Hdc(), &m_gdiCache, &m_glyphs, &m_stamps);
            draw(static_cast<CKVCanvas&>(pixels));
        }
        return m_gdiDib.Differences(m_pixelDib, pFirst);
    }
    // The GDI side: fill it before a comparison, and find GDI's result in it afterwards.
    Dib32& Start() { return m_gdiDib; }
    Dib32& Drawn() { return m_pixelDib; }

private:
    Dib32 m_gdiDib, m_pixelDib;
    CKVGdiCache m_gdiCache;
    CKVGlyphCache m_glyphs;
    CKVStampCache m_stamps;
};

std::string Describe(const std::vector<POINT>& pts)
{
    std::string s;
    for (const POINT& p : pts)
        s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s;
}

TEST(KVPixelCanvas, LinesArePixelForPixelThoseOfGdi)
{
    CanvasPair pair(96, 96);
    std::mt19937 rng(11);
    // Reaches 24 pixels or more beyond each side of the 96-pixel bitmap, so many random lines
    // start or end outside.
    std::uniform_int_distribution<LONG> coord(-24, 120);
    std::vector<std::vector<POINT>> cases;
    // Every octant with slopes that put the minor coordinate exactly halfway between two pixels.
    for (int sx : {-1, 1})
        for (int sy : {-1, 1})
            for (int k = 1; k <= 6; ++k)
            {
                // For k = 1 and positive signs the line goes from (48,48) to (54,49). At x = 51
                // the exact y is 48.5, so the tie rule decides the pixel; the signs check that
                // rule in each direction.
                cases.push_back({{48, 48}, {48 + sx * 2 * k * 3, 48 + sy * k}});
                // The same slopes with x and y exchanged, so that y is the coordinate that
                // advances by one each step.
                cases.push_back({{48, 48}, {48 + sx * k, 48 + sy * 2 * k * 3}});
                cases.push_back({{40, 50}, {40 + sx * 2 * k, 50 + sy * k * 3}});
            }
    // Horizontal, vertical, diagonal, single steps, lines leaving the bitmap and lines from far away.
    cases.push_back({{10, 10}, {80, 10}, {80, 80}, {10, 80}, {10, 10}});
    cases.push_back({{0, 0}, {95, 95}, {0, 95}, {95, 0}});
    // GDI leaves out the end point of a thin polyline: (5,5), (6,5) and (6,6) are set and (5,7) is
    // not. Lines this short show an end point too many or too few at once.
    cases.push_back({{5, 5}, {6, 5}, {6, 6}, {5, 7}});
    // Both ends lie outside. The line enters at x = 0 with y about 48.18, and that fraction has to
    // survive clipping or later steps fall in other rows.
    cases.push_back({{-500, 30}, {600, 70}});
    cases.push_back({{30, -400}, {70, 900}});
    // Upright lines down and up across the edges, beside the bitmap, and one pixel long at its bottom.
    cases.push_back({{95, -10}, {95, 120}, {0, 120}, {0, -30}, {-5, -30}, {-5, 50}, {96, 50}, {96, 10}});
    cases.push_back({{40, 96}, {40, 95}, {40, 94}, {41, 94}, {41, 200}});
    // The same upright line both ways: going up leaves out (20,30), going down leaves out (20,80).
    cases.push_back({{20, 80}, {20, 30}});
    cases.push_back({{20, 30}, {20, 80}});
    // The differences are about 3,000,000 and 2,000,000, so their product, some 6e12, does not fit
    // 32 bits.
    cases.push_back({{-3000000, -2000000}, {90, 50}});
    // The x difference alone fits 32 bits with sign, but twice that, about 4e9, does not.
    cases.push_back({{50, 50}, {2000000000, 40}});
    for (int i = 0; i < 300; ++i)
    {
        // Two to five points, so that joints between segments are covered as well as single lines.
        std::vector<POINT> pts(2 + rng() % 4);
        for (POINT& p : pts)
            p = {coord(rng), coord(rng)};
        cases.push_back(pts);
    }
    for (const auto& pts : cases)
    {
        // The last case left GDI's drawing in the start bitmap, so each case needs a fresh
        // background.
        pair.Start().Fill(0xFFFFFF);
        const int n = pair.DifferencesAfter(
            [&](CKVCanvas& c) { c.Polyline(pts.data(), static_cast<int>(pts.size()), KVPen{RGB(200, 0, 30)}); });
        EXPECT_EQ(n, 0) << Describe(pts);
    }
    // A dotted pen goes through GDI and looks the same.
    pair.Start().Fill(0xFFFFFF);
    const POINT dotted[] = {{3, 3}, {90, 40}, {20, 90}};
    EXPECT_EQ(pair.DifferencesAfter([&](CKVCanvas& c) { c.Polyline(dotted, 3, KVPen{RGB(255, 0, 255), true}); }), 0);
    // Two untouched bitmaps would be equal too, so this makes sure that the dotted line was drawn
    // at all.
    EXPECT_GT(pair.Drawn().CountNot(0xFFFFFF), 40);
}

TEST(KVPixelCanvas, FillsAndOutlinesArePixelForPixelThoseOfGdi)
{
    CanvasPair pair(120, 100);
    std::mt19937 rng(5);
    std::uniform_int_distribution<LONG> coord(-30, 150);
    for (int i = 0; i < 400; ++i)
    {
        SCOPED_TRACE(i);
        pair.Start().Fill(0xFFFFFF);
        // Three to eight random points, so outlines may cross themselves and the rule for what
        // counts as inside matters.
        std::vector<POINT> pts(3 + rng() % 6);
        for (POINT& p : pts)
            p = {coord(rng), coord(rng)};
        if (i % 3 == 0)
        {
            // A callout: a box with a wedge to a tip, as the rectangle markup fills it.
            const LONG l = coord(rng), t = coord(rng), r = l + 1 + rng() % 90, b = t + 1 + rng() % 60;
            // The tip lies from 20 left of the box to 99 right of its left side, and 0 to 49 below
            // the bottom. At 0 the wedge is flat.
            const POINT m = {l + LONG(rng() % 120) - 20, b + LONG(rng() % 50)};
            const LONG w = r - l;
            // With l = 0 and w = 50 the wedge stands on the bottom side between x = 10 and x = 20.
            // Below a width of 5 both base points fall on l, which gives repeated points.
            pts = {m, {l + 2 * (w / 5), b}, {r, b}, {r, t}, {l, t}, {l, b}, {l + w / 5, b}};
        }
        EXPECT_EQ(pair.DifferencesAfter([&](CKVCanvas& c) {
            c.Polygon(pts.data(), static_cast<int>(pts.size()), RGB(10, 200, 40));
        }),
                  0)
            << Describe(pts);
        // The corners are left unsorted on purpose of the comparison: FillRect and AddRect below
        // also get rectangles with left beyond right or top beyond bottom. Only box is put in
        // order.
        const RECT rc = {coord(rng), coord(rng), coord(rng), coord(rng)};
        const RECT box = {std::min(rc.left, rc.right), std::min(rc.top, rc.bottom), std::max(rc.left, rc.right),
                          std::max(rc.top, rc.bottom)};
        EXPECT_EQ(pair.DifferencesAfter([&](CKVCanvas& c) {
            c.FillRect(box, RGB(0, 0, 255));
            c.FillRect(rc, RGB(0, 128, 255));
            c.Rectangle(box, KVPen{RGB(255, 0, 0)});
            // At 2 by 3 pixels the outline has no room for an inside, and at 1 by 1, below, all
            // four sides fall together.
            c.Rectangle(RECT{box.left, box.top, box.left + 2, box.top + 3}, KVPen{RGB(90, 0, 0)});
            c.Rectangle(RECT{box.left, box.top, box.left + 1, box.top + 1}, KVPen{RGB(0, 90, 0)});
        }),
                  0)
            << box.left << "," << box.top << "," << box.right << "," << box.bottom;
        KVRegion region;
        region.AddRect(rc);
        // These are the points filled as a polygon above, now as one part of a region that also
        // has a rectangle.
        region.AddPolygon(pts.data(), static_cast<int>(pts.size()));
        EXPECT_EQ(pair.DifferencesAfter([&](CKVCanvas& c) { c.FillRegion(region, RGB(120, 120, 0)); }), 0);
    }
}

TEST(KVPixelCanvas, TextIsBlendedAsGdiBlendsIt)
{
    CanvasPair pair(360, 120);
    std::string printable;
    for (int ch = 32; ch < 127; ++ch)
        printable += static_cast<char>(ch);
    // These bytes are above 0x7F and so negative where char is signed; using them as an index
    // without conversion would go wrong.
    const char latin[] = "\xC0\xE9\xF6\xFC\xDF\xA9 \xB0\xB1";
    const COLORREF colours[] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(255, 255, 255), RGB(30, 140, 220)};
    // Declared outside both loops, the height keeps growing from colour to colour: 7, 12, 17 and
    // so on up to 82, a new size for each of the 16 passes.
    int height = 7;
    for (COLORREF cr : colours)
    {
        for (int k = 0; k < 4; ++k, height += 5)
        {
            SCOPED_TRACE(height);
            LOGFONTA font = {};
            font.lfHeight = height;
            font.lfCharSet = DEFAULT_CHARSET;
            std::strcpy(font.lfFaceName, k % 2 ? "Arial" : "Times New Roman");
            // Glyph edges mix the text colour with what lies beneath. Over noise each edge pixel
            // has another background, so a wrong weight or rounding is far less likely to go
            // unnoticed than over one plain colour.
            pair.Start().Noise(unsigned(height));
            POINT first = {0, 0};
            EXPECT_EQ(pair.DifferencesAfter(
                          [&](CKVCanvas& c) {
                              // The 95 characters make rows of 32, 32 and 31. Each row starts 3
                              // pixels left of the bitmap, and at the larger heights the lower
                              // rows run past its bottom.
                              for (size_t at = 0, row = 0; at < printable.size(); at += 32, ++row)
                                  c.TextOut(font, cr, TA_BASELINE | TA_LEFT, -3, int(20 + row * (height + 2)),
                                            printable.c_str() + at, int(std::min<size_t>(32, printable.size() - at)));
                              c.TextOut(font, cr, TA_BASELINE | TA_LEFT, 200, 110, latin, int(sizeof(latin) - 1));
                          },
                          &first),
                      0)
                << "first at " << first.x << "," << first.y;
        }
    }
    // Text beyond the bitmap's edges draws only what falls inside.
    LOGFONTA font = {};
    font.lfHeight = 15;
    std::strcpy(font.lfFaceName, "Arial");
    pair.Start().Fill(0xFFFFFF);
    EXPECT_EQ(pair.DifferencesAfter([&](CKVCanvas& c) {
        // Starts 20 pixels before the right edge with the baseline at 5, so it is cut at the right
        // and at the top.
        c.TextOut(font, 0, TA_BASELINE | TA_LEFT, 340, 5, "Wide edges", 10);
        c.TextOut(font, 0, TA_BASELINE | TA_LEFT, -20000, 60, "Far left", 8);
        c.TextOut(font, 0, TA_BASELINE | TA_LEFT, 10, 20000, "Far below", 9);
    }),
              0);
}

TEST(KVPixelCanvas, WhatItDoesNotDrawItselfGoesThroughGdiInOrder)
{
    CanvasPair pair(200, 160);
    pair.Start().Noise(3);
    const COLORREF fill = RGB(250, 240, 200);
    // The shapes overlap and mix direct pixel writes with GDI calls, so the result depends on the
    // order in which both reach the bitmap.
    EXPECT_EQ(pair.DifferencesAfter([&](CKVCanvas& c) {
        const POINT tri[] = {{10, 10}, {150, 30}, {40, 120}};
        c.Polygon(tri, 3, RGB(0, 200, 0));
        c.Ellipse(RECT{20, 20, 120, 90}, KVPen{RGB(255, 0, 0)}, &fill);
        c.Polyline(tri, 3, KVPen{RGB(0, 0, 255)});
        // Start and end are level with the middle of the box, (125,95), so this is exactly half of
        // the ellipse.
        c.Arc(RECT{60, 40, 190, 150}, POINT{190, 95}, POINT{60, 95}, KVPen{RGB(0, 0, 0)});
        c.RoundRect(RECT{5, 100, 100, 155}, 30, 20, KVPen{RGB(128, 0, 128)});
        KVRegion round;
        round.AddRoundRect(RECT{110, 100, 195, 155}, 20, 16);
        round.AddEllipse(RECT{90, 5, 140, 40});
        c.FillRegion(round, RGB(90, 90, 255));
        const KVPathStep path[] = {{KVPathStep::kMoveTo, {10, 150}, {}, {}, {}},
                                   {KVPathStep::kLineTo, {60, 130}, {}, {}, {}},
                                   {KVPathStep::kArcTo, {}, {50, 100, 110, 160}, {110, 130}, {80, 100}},
                                   {KVPathStep::kLineTo, {10, 150}, {}, {}, {}}};
        c.Path(path, 4, KVPen{RGB(255, 128, 0)});
        // Lies inside the filled ellipse drawn earlier. GDI output still queued at this point
        // would arrive later and cover it.
        c.FillRect(RECT{70, 60, 90, 80}, RGB(10, 10, 10));
    }),
              0);
}

TEST(KVPixelCanvas, ArcsEllipsesAndRoundedShapesCopiedFromGdiMatchItWhereverTheyLie)
{
    CanvasPair pair(160, 120);
    std::mt19937 rng(23);
    // A size of 1 gives shapes one pixel wide or high, and the corners may be larger than the
    // shape. The values of angle are pixel offsets for the arcs' start and end points, not
    // degrees.
    std::uniform_int_distribution<LONG> size(1, 70), corner(0, 40), angle(-60, 130);
    const COLORREF fill = RGB(250, 240, 200);
    for (int i = 0; i < 60; ++i)
    {
        SCOPED_TRACE(i);
        const LONG w = size(rng), h = size(rng);
        const POINT start = {angle(rng), angle(rng)}, end = {angle(rng), angle(rng)};
        const int cw = corner(rng), ch = corner(rng);
        const bool flipped = i % 5 == 0;
        // One shape of each kind at the place given, with the box's corners swapped now and then.
        auto draw = [&](CKVCanvas& c, POINT at) {
            const RECT rc = flipped ? RECT{at.x + w, at.y + h, at.x, at.y} : RECT{at.x, at.y, at.x + w, at.y + h};
            // Every point moves along with the place, so a shape keeps its exact form from place
            // to place and what was cached for it can be used again.
            const POINT s = {at.x + start.x, at.y + start.y}, e = {at.x + end.x, at.y + end.y};
            c.Arc(rc, s, e, KVPen{RGB(200, 0, 0)});
            c.Ellipse(rc, KVPen{RGB(0, 0, 160)}, i % 2 ? &fill : nullptr);
            c.RoundRect(rc, cw, ch, KVPen{RGB(0, 120, 0)});
            KVRegion area;
            area.AddEllipse(rc);
            const POINT quad[4] = {s, {at.x + w / 2, at.y}, {at.x + w / 2, at.y + h / 2}, e};
            area.AddPolygon(quad, 4);
            // Width and height are exchanged here, so the region also holds a box of the other
            // proportions, set off by 5 pixels.
            area.AddRoundRect(RECT{at.x + 5, at.y + 5, at.x + 5 + h, at.y + 5 + w}, cw, ch);
            c.FillRegion(area, RGB(90, 90, 255));
            const KVPathStep path[] = {{KVPathStep::kMoveTo, s, {}, {}, {}},
                                       {KVPathStep::kArcTo, {}, rc, e, s},
                                       {KVPathStep::kLineTo, {at.x + w, at.y}, {}, {}, {}}};
            c.Path(path, 3, KVPen{RGB(255, 128, 0)});
        };
        // Inside, across every edge, just within the top-left and bottom-right corners with the stamp's margin, and
        // the same places again once the shapes are known.
        const POINT places[] = {{20, 15}, {21, 16}, {110, 90}, {-20, 40}, {60, -30},
                                {150, 110}, {6, 6}, {154 - w, 114 - h}, {20, 15}, {110, 90}};
        // The pair outlives this loop and the outer one, so its caches carry over from place to
        // place and from one set of shapes to the next.
        for (const POINT& at : places)
        {
            pair.Start().Noise(unsigned(i));
            POINT first = {0, 0};
            EXPECT_EQ(pair.DifferencesAfter([&](CKVCanvas& c) { draw(c, at); }, &first), 0)
                << "at " << at.x << "," << at.y << ": first at " << first.x << "," << first.y;
        }
    }
}

class PixelCanvasView : public MarkupTestView
{
protected:
    void TearDown() override { m_view.DeleteAllMarkups(FALSE); }

    // Takes box and tip in device pixels. The view's list ends up owning the shape; the returned
    // reference holds until the markup is deleted, and callers use it to change flags before
    // drawing.
    template <class Shape>
    Shape& Add(RECT box, POINT tip)
    {
        auto shape = std::make_unique<Shape>();
        Shape& s = *shape;
        // Must come first: the conversions from pixels to drawing units below go through the view.
        s.m_pView = &m_view;
        s.SetBoxFromDevice(box.left, box.top, box.right, box.bottom);
        CKVGePoint w;
        m_view.TransPtPixToPaper(tip.x, tip.y, w);
        // Set after the box, because SetBoxFromDevice places a tip of its own: for a rectangle
        // from (100,100) to (300,200) that is (120,225).
        s.m_ptMark = w;
        s.m_strLayout = m_view.m_strCurLayout;
        // The small surplus keeps the height just above 15 pixels, so that rounding down on the
        // way back gives 15 and not 14.
        s.m_dTextHeight = s.DeviceLengthToWorld(15) * 1.0001;
        s.m_strContent = "Callout\r\nwith two lines and a wrapped third";
        s.m_crFill = RGB(255, 255, 200);
        m_view.m_markups.AddTail(std::move(shape));
        return s;
    }
    CKVRedLine& AddLine(std::initializer_list<POINT> pts)
    {
        auto line = std::make_unique<CKVRedLine>();
        CKVRedLine& l = *line;
        l.m_pView = &m_view;
        for (const POINT& p : pts)
            l.AddVertex(p.x, p.y);
        l.m_strLayout = m_view.m_strCurLayout;
        m_view.m_markups.AddTail(std::move(line));
        return l;
    }
    // The paint test relies on this set: it takes the first markup added for a CKVMarkerRect and
    // expects a red line starting at (30,420). Keep both when adding shapes.
    void AddOneOfEach()
    {
        Add<CKVMarkerRect>({20, 20, 140, 90}, {60, 140});
        // This tip lies inside the box, so the rectangle has no leader wedge.
        Add<CKVMarkerRect>({160, 20, 280, 90}, {200, 50}).m_bTransparent = TRUE;
        Add<CKVMarkerCirRect>({300, 20, 420, 90}, {480, 60}).m_bMarkEnable = FALSE;
        Add<CKVMarkerEllipse>({440, 20, 600, 110}, {520, 170});
        Add<CKVMarkerCloud>({20, 200, 200, 300}, {250, 380}).m_bSelected = TRUE;
        Add<CKVMarkerText>({260, 200, 400, 260}, {0, 0}).m_bSelected = TRUE;
        CKVMarkerRect& selected = Add<CKVMarkerRect>({430, 220, 560, 300}, {400, 330});
        selected.m_bSelected = TRUE;
        selected.m_crText = RGB(0, 0, 255);
        AddLine({{30, 420}, {90, 400}, {160, 450}, {250, 410}});
        AddLine({{300, 420}, {350, 380}, {420, 460}}).m_bHighlight = TRUE;
        // Far away on the screen and partly off it.
        Add<CKVMarkerRect>({600, 400, 700, 470}, {-100000000, 900000000});
        AddLine({{620, 10}, {3000000, 200}});
        AddLine({{590, 300}, {700, 445}});
    }
};

TEST_F(PixelCanvasView, MarkupsOfEveryKindArePixelForPixelThoseOfGdi)
{
    AddOneOfEach();
    CanvasPair pair(640, 480);
    pair.Start().Noise(9);
    POINT first = {0, 0};
    EXPECT_EQ(pair.DifferencesAfter([&](CKVCanvas& c) { m_view.DrawMarkupsOn(c, FALSE); }, &first), 0)
        << "first at " << first.x << "," << first.y;
    // Both bitmaps of the pair have been drawn on by now, so the untouched background is made
    // again from the same seed.
    Dib32 noise(640, 480);
    noise.Noise(9);
    EXPECT_GT(noise.Differences(pair.Drawn()), 20000) << "the markups drew";
    // Drawn again with the glyphs, leaders and grips already known: the same again.
    EXPECT_EQ(pair.DifferencesAfter([&](CKVCanvas& c) { m_view.DrawMarkupsOn(c, FALSE); }), 0);
}

TEST_F(PixelCanvasView, MarkupsUnderLaterOnesAreLeftOutOnlyWhereTheyAreHidden)
{
    // The first one ends wholly under the last: still drawn while selected, for its grips follow its paint.
    CKVMarkerRect& under = Add<CKVMarkerRect>({300, 200, 340, 230}, {320, 215});
    under.m_bSelected = TRUE;
    // A pile of every kind, each partly or wholly over those before it; some transparent, some selected. (GDI makes
    // the regions of very narrow shapes wrongly, and differently at each call: none is so small.)
    std::mt19937 rng(31);
    std::uniform_int_distribution<LONG> x(-30, 600), y(-30, 440), size(60, 200), tip(-60, 60);
    // The pointers are borrowed from the view's list. The boxes are kept so that the third frame
    // can move shapes from their first position.
    std::vector<std::pair<CKVMarker*, RECT>> shapes;
    for (int i = 0; i < 120; ++i)
    {
        const LONG left = x(rng), top = y(rng), right = left + size(rng), bottom = top + size(rng) / 2 + 10;
        const RECT box = {left, top, right, bottom};
        // When i is a multiple of 3, which below means the rectangles and the clouds, the tip is
        // in the middle of the box. The other kinds get one within 60 pixels of the lower left
        // corner.
        const POINT m = {i % 3 ? left + tip(rng) : (left + right) / 2, i % 3 ? bottom + tip(rng) : (top + bottom) / 2};
        CKVMarker* pShape = nullptr;
        switch (i % 6)
        {
        case 0: pShape = &Add<CKVMarkerRect>(box, m); break;
        case 1: pShape = &Add<CKVMarkerCirRect>(box, m); break;
        case 2: pShape = &Add<CKVMarkerEllipse>(box, m); break;
        case 3: pShape = &Add<CKVMarkerCloud>(box, m); break;
        case 4: pShape = &Add<CKVMarkerText>(box, m); break;
        default: AddLine({{left, top}, {right, bottom}, {left + 5, bottom + 7}}); break;
        }
        // 7 and 11 share no factor with the 6 kinds, so over 120 passes each kind of marker is
        // transparent at times and selected at times.
        if (pShape && i % 7 == 0)
            pShape->m_bTransparent = TRUE;
        if (pShape && i % 11 == 0)
            pShape->m_bSelected = TRUE;
        if (pShape)
        {
            // Each component stays within 0 to 255, and green differs for each i, so no two of
            // these shapes share a fill and a wrong order shows up in the pixels.
            pShape->m_crFill = RGB(200 + i % 50, 255 - i, 150 + i % 100);
            shapes.emplace_back(pShape, box);
        }
    }
    // Covers the first rectangle completely: (300,200)-(340,230) lies within (250,150)-(420,300).
    // It is opaque, and its tip is inside, so it adds no wedge.
    Add<CKVMarkerRect>({250, 150, 420, 300}, {330, 220});
    CanvasPair pair(640, 480);
    // Seed 4 draws the same markups over another background, so anything kept from the first frame
    // must not carry old background pixels along.
    for (unsigned seed : {3u, 4u, 5u})
    {
        // The last frame after some shapes moved and some changed size.
        if (seed == 5u)
            for (size_t i = 0; i < shapes.size(); i += 3)
            {
                const RECT& b = shapes[i].second;
                // Even entries grow by 9 pixels and odd ones only move, so both a changed size and
                // a mere shift are tried against what earlier frames cached.
                const LONG grow = i % 2 ? 0 : 9;
                shapes[i].first->SetBoxFromDevice(b.left + 7, b.top - 5, b.right + 7 + grow, b.bottom - 5 + grow);
            }
        pair.Start().Noise(seed);
        POINT first = {0, 0};
        EXPECT_EQ(pair.DifferencesAfter([&](CKVCanvas& c) { m_view.DrawMarkupsOn(c, FALSE); }, &first), 0)
            << "frame " << seed << ": first at " << first.x << "," << first.y;
    }
    // Four corners, the middle and the tip. The grips are built while drawing, so the list would
    // be empty had the covered rectangle been skipped entirely.
    EXPECT_EQ(under.m_grips.size(), 6u);
}

// The view's window as its last paint left it; the part that is on the screen.
RECT CaptureWindow(HWND hWnd, Dib32& dib)
{
    // RDW_UPDATENOW paints before the call returns; otherwise the copy below could still read the
    // previous frame.
    RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC hdc = GetDC(hWnd);
    RECT shown = {0, 0, 0, 0};
    // Pixels of the window that are off the screen or covered cannot be read back reliably, so the
    // caller compares only within this box.
    GetClipBox(hdc, &shown);
    BitBlt(dib.Hdc(), 0, 0, 640, 480, hdc, 0, 0, SRCCOPY);
    ReleaseDC(hWnd, hdc);
    GdiFlush();
    return shown;
}

TEST_F(PixelCanvasView, PaintPutsTheMarkupsIntoTheFrameAsGdiWouldDrawThemOverIt)
{
    Dib32 expected(640, 480), shown(640, 480);
    // Must run before the markups are added: it captures the bare frame on which the expected
    // picture is then built.
    CaptureWindow(m_view.m_hWnd, expected);
    AddOneOfEach();
    // The markups drawn over the bare frame on the side, through GDI.
    m_view.DrawMarkups(expected.DC(), FALSE);
    const RECT onScreen = CaptureWindow(m_view.m_hWnd, shown);
    // With the window hidden or mostly covered, the comparison below would have little or nothing
    // to look at and would pass without proof.
    EXPECT_GT(onScreen.bottom - onScreen.top, 400);
    POINT first = {0, 0};
    EXPECT_EQ(shown.Differences(expected, &first, &onScreen), 0) << "first at " << first.x << "," << first.y;

    // A device without a back buffer leaves the markups to the window after its frame.
    ASSERT_TRUE(m_view.m_pDevice);
    m_view.m_pDevice->properties().putAt(L"DoubleBufferEnabled", OdGsVariant(false));
    Dib32 direct(640, 480);
    CaptureWindow(m_view.m_hWnd, direct);
    // Put back straight after the capture, before the checks, so that the device does not keep the
    // changed setting.
    m_view.m_pDevice->properties().putAt(L"DoubleBufferEnabled", OdGsVariant(true));
    const POINT tip = Pixel(static_cast<CKVMarkerRect*>(m_view.m_markups.GetAt(0))->m_ptMark);
    // Red is 0xFF0000 in the bitmap, whereas the COLORREF RGB(255, 0, 0) has the value 0x0000FF.
    EXPECT_EQ(direct.Pixel(tip.x, tip.y) & 0xFFFFFF, 0xFF0000u) << "the first callout's leader";
    EXPECT_EQ(direct.Pixel(30, 420) & 0xFFFFFF, 0xFF0000u) << "the red line";
}

} // namespace
