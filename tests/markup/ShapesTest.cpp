// The rounded rectangle, ellipse, cloud and text box: their text boxes, grips and file elements, and the pixels of
// their frames, fills and leaders in a memory bitmap.
#include "MarkupTestView.h"

#include <float.h>

#include <functional>

#include "markup/KVMarkerCirRect.h"
#include "markup/KVMarkerCloud.h"
#include "markup/KVMarkerEllipse.h"
#include "markup/KVMarkerText.h"
#include "markup/KVRectangle.h"
#include "markup/XmlNode.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kGrey = RGB(0xA0, 0xA0, 0xA0);

enum ShapeKind
{
    kCirRect,
    kEllipse,
    kCloud,
    kText,
};
const char* const kKindNames[] = {"rounded rectangle", "ellipse", "cloud", "text box"};

std::unique_ptr<CKVMarker> MakeShape(int nKind)
{
    switch (nKind)
    {
    case kCirRect: return std::make_unique<CKVMarkerCirRect>();
    case kEllipse: return std::make_unique<CKVMarkerEllipse>();
    case kCloud: return std::make_unique<CKVMarkerCloud>();
    default: return std::make_unique<CKVMarkerText>();
    }
}

// Division by zero and invalid operations trap while it lives: nothing may rely on them being masked.
class FloatTraps
{
public:
    FloatTraps()
    {
        _clearfp();
        m_old = _controlfp(0, 0);
        _controlfp(m_old & ~(_EM_ZERODIVIDE | _EM_INVALID), _MCW_EM);
    }
    ~FloatTraps()
    {
        _clearfp();
        _controlfp(m_old, _MCW_EM);
    }
    FloatTraps(const FloatTraps&) = delete;
    FloatTraps& operator=(const FloatTraps&) = delete;

private:
    unsigned m_old;
};

struct Probe
{
    POINT p;
    COLORREF c;
};

class ShapeView : public MarkupTestView
{
protected:
    // A shape of the kind on this view with the box (l, t)-(r, b) and the tip, filled green.
    CKVMarker& Shape(int nKind, RECT box, POINT tip)
    {
        m_shape = MakeShape(nKind);
        m_shape->m_pView = &m_view;
        m_shape->SetBoxFromDevice(box.left, box.top, box.right, box.bottom);
        if (nKind != kText)
            m_shape->m_ptMark = World(tip.x, tip.y);
        m_shape->m_crFill = kGreen;
        return *m_shape;
    }
    RECT TextBox() const { return m_shape->GetTextBoxDeviceRect(); }
    void ExpectRect(const RECT& r, LONG l, LONG t, LONG rt, LONG b)
    {
        EXPECT_EQ(r.left, l);
        EXPECT_EQ(r.top, t);
        EXPECT_EQ(r.right, rt);
        EXPECT_EQ(r.bottom, b);
    }
    // Whether any pixel of the colour lies in [x0, x1] x [y0, y1].
    bool Has(COLORREF c, int x0, int y0, int x1, int y1)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (m_canvas.At(x, y) == c)
                    return true;
        return false;
    }
    bool RedNear(POINT p, int r = 2) { return Has(kRed, p.x - r, p.y - r, p.x + r, p.y + r); }
    void ExpectProbes(const std::vector<Probe>& probes)
    {
        for (const Probe& pr : probes)
            EXPECT_EQ(m_canvas.At(pr.p.x, pr.p.y), pr.c) << pr.p.x << "," << pr.p.y;
    }

    std::unique_ptr<CKVMarker> m_shape;
    DibCanvas m_canvas{640, 480};
};

} // namespace

TEST(KVMarkerShapes, BuiltWithTheirDefaultsAndCreatedByClass)
{
    struct
    {
        CRuntimeClass* cls;
        double bordSpace;
    } cases[] = {{RUNTIME_CLASS(CKVMarkerCirRect), 0.0},
                 {RUNTIME_CLASS(CKVMarkerEllipse), 2.0},
                 {RUNTIME_CLASS(CKVMarkerCloud), -1.0},
                 {RUNTIME_CLASS(CKVMarkerText), 0.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cls->m_lpszClassName);
        std::unique_ptr<CObject> made(c.cls->CreateObject());
        auto* m = DYNAMIC_DOWNCAST(CKVMarker, made.get());
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->IsKindOf(c.cls));
        EXPECT_FALSE(m->IsKindOf(RUNTIME_CLASS(CKVMarkerRect)));
        EXPECT_EQ(m->m_crLine, kRed);
        if (auto* e = DYNAMIC_DOWNCAST(CKVMarkerEllipse, m))
            EXPECT_EQ(e->m_dBordSpace, c.bordSpace);
        if (auto* t = DYNAMIC_DOWNCAST(CKVMarkerText, m))
            EXPECT_EQ(t->m_dBordSpace, c.bordSpace);
        if (auto* r = DYNAMIC_DOWNCAST(CKVMarkerCirRect, m))
            EXPECT_EQ(r->m_dBordSpace, c.bordSpace);
        // Without a view or a device context nothing fails.
        EXPECT_EQ(m->Draw(nullptr, TRUE), 1);
        m->UpdateLayout();
        m->MoveGrip(CKVGePoint(1, 1, 0), 0);
    }
}

TEST_F(ShapeView, EllipseTextBoxIsInscribedInTheEllipse)
{
    struct
    {
        const char* name;
        RECT box;
        RECT text; // left, top, right, bottom in pixels
    } cases[] = {
        // a 100, b 50, c 86, e about 25.5.
        {"wide", {100, 100, 300, 200}, {114, 124, 286, 175}},
        {"tall", {100, 100, 200, 300}, {125, 114, 175, 286}},
        // c = 0.7 a = 70, e = sqrt(5100).
        {"circle", {100, 100, 300, 300}, {130, 128, 270, 271}},
        // The focal distance 264 is below 280, so c = 280; e about 214.2; the products pass 32 bits.
        {"large", {0, 0, 800, 600}, {120, 85, 680, 514}},
        {"a point", {150, 150, 150, 150}, {150, 150, 150, 150}},
        {"one pixel", {150, 150, 151, 151}, {150, 150, 151, 151}},
        {"one pixel wide", {100, 100, 101, 200}, {100, 100, 100, 200}},
        {"one pixel high", {100, 100, 200, 101}, {100, 100, 200, 100}},
    };
    FloatTraps traps;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Shape(kEllipse, c.box, {0, 0});
        ExpectRect(TextBox(), c.text.left, c.text.top, c.text.right, c.text.bottom);
    }
}

TEST_F(ShapeView, CloudAndTextBoxesFollowTheirOwnRules)
{
    // The cloud's inner rectangle: 18.89 % in at the left, 25.86 % at the right, 20.31 % at the top, 18.69 % at
    // the bottom.
    Shape(kCloud, {100, 100, 300, 200}, {0, 0});
    ExpectRect(TextBox(), 137, 120, 249, 182);

    // A text box at a click: the mark point is the centre, the text box is the box.
    CKVMarker& text = Shape(kText, {50, 60, 270, 120}, {0, 0});
    ExpectRect(TextBox(), 50, 60, 270, 120);
    EXPECT_EQ(Pixel(text.m_ptMark).x, 160);
    EXPECT_EQ(Pixel(text.m_ptMark).y, 90);
    // Laid out again (here with its corners the wrong way round, as after a rotation), a border space read from a
    // file insets it on every side; the mark point stays the centre.
    static_cast<CKVMarkerText&>(text).m_dBordSpace = WorldLength(text, 5);
    std::swap(text.m_ptBoxMin, text.m_ptBoxMax);
    text.m_ptMark = World(0, 0);
    text.UpdateLayout();
    ExpectRect(TextBox(), 55, 65, 265, 115);
    EXPECT_EQ(Pixel(text.m_ptMark).x, 160);

    // The rounded rectangle insets like the rectangle.
    CKVMarker& round = Shape(kCirRect, {100, 100, 300, 200}, {200, 300});
    ExpectRect(TextBox(), 100, 100, 300, 200);
    static_cast<CKVMarkerCirRect&>(round).m_dBordSpace = WorldLength(round, 4);
    std::swap(round.m_ptBoxMin, round.m_ptBoxMax);
    round.UpdateLayout();
    ExpectRect(TextBox(), 104, 104, 296, 196);
}

TEST_F(ShapeView, GripsReshapeEachShape)
{
    struct
    {
        const char* name;
        int kind, grip;
        POINT to;
        RECT box;  // left, top, right, bottom afterwards
        POINT tip; // afterwards
    } cases[] = {
        {"ellipse corner", kEllipse, 0, {50, 250}, {50, 100, 300, 250}, {200, 300}},
        {"ellipse tip", kEllipse, 5, {400, 400}, {100, 100, 300, 200}, {400, 400}},
        {"cloud centre", kCloud, 4, {230, 130}, {130, 80, 330, 180}, {230, 280}},
        {"rounded past the opposite corner", kCirRect, 0, {400, 50}, {300, 50, 400, 100}, {200, 300}},
        // The text box has no tip: the mark point follows the centre, and there is no grip 5.
        {"text corner", kText, 2, {400, 60}, {100, 60, 400, 200}, {250, 130}},
        {"text centre", kText, 4, {230, 130}, {130, 80, 330, 180}, {230, 130}},
        {"text past the opposite corner", kText, 0, {400, 50}, {300, 50, 400, 100}, {350, 75}},
        {"text has no tip grip", kText, 5, {400, 400}, {100, 100, 300, 200}, {200, 150}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CKVMarker& m = Shape(c.kind, {100, 100, 300, 200}, {200, 300});
        m.SetSelected(TRUE);
        m.Draw(m_canvas.DC(), TRUE);
        ASSERT_EQ(m.m_grips.size(), c.kind == kText ? 5u : 6u);
        m.MoveGrip(World(c.to.x, c.to.y), c.grip);
        const POINT lo = Pixel(m.m_ptBoxMin), hi = Pixel(m.m_ptBoxMax), tip = Pixel(m.m_ptMark);
        ExpectRect({lo.x, hi.y, hi.x, lo.y}, c.box.left, c.box.top, c.box.right, c.box.bottom);
        EXPECT_EQ(tip.x, c.tip.x);
        EXPECT_EQ(tip.y, c.tip.y);
    }
}

TEST_F(ShapeView, TextBoxGripsAreTheCornersAndTheCentre)
{
    CKVMarker& m = Shape(kText, {100, 100, 300, 200}, {0, 0});
    m.SetSelected(TRUE);
    m.Draw(m_canvas.DC(), TRUE);
    const POINT expected[5] = {{100, 200}, {100, 100}, {300, 100}, {300, 200}, {200, 150}};
    ASSERT_EQ(m.m_grips.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(m.m_grips[i].GetDevicePoint().x, expected[i].x) << i;
        EXPECT_EQ(m.m_grips[i].GetDevicePoint().y, expected[i].y) << i;
        EXPECT_EQ(m.m_grips[i].m_pMarker, &m);
    }
    m.SetSelected(FALSE);
    m.Draw(m_canvas.DC(), TRUE);
    EXPECT_TRUE(m.m_grips.empty());
}

// Every shape with its tip inside: the fill colour follows transparency and the enabled flag, and a hidden shape
// draws nothing from Draw but still from Redraw.
TEST_F(ShapeView, FillFollowsTransparencyEnabledAndHidden)
{
    struct
    {
        const char* name;
        BOOL transparent, enabled;
        int hide;
        COLORREF inside;
    } cases[] = {
        {"filled", FALSE, TRUE, 0, kGreen},
        {"transparent", TRUE, TRUE, 0, kWhite},
        {"disabled", FALSE, FALSE, 0, kGrey},
        {"hidden", FALSE, TRUE, 1, kWhite},
    };
    for (int kind = kCirRect; kind <= kText; ++kind)
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(kKindNames[kind]) + ", " + c.name);
            m_canvas.Clear();
            CKVMarker& m = Shape(kind, {100, 100, 300, 220}, {200, 160});
            m.m_bTransparent = c.transparent;
            m.m_bMarkEnable = c.enabled;
            m.m_nHideType = c.hide;
            EXPECT_EQ(m.Draw(m_canvas.DC(), TRUE), c.hide ? 0 : 1);
            // Away from the cloud's bubbles, which gather on a tip at the centre.
            EXPECT_EQ(m_canvas.At(160, 150), c.inside);
            EXPECT_EQ(m_canvas.At(240, 190), c.inside);
            if (c.hide)
            {
                EXPECT_EQ(m_canvas.CountInk(0, 0, 640, 480), 0);
                m.Redraw(m_canvas.DC());
                EXPECT_EQ(m_canvas.At(240, 190), kGreen);
            }
            else
            {
                // The frame is drawn in every case, and nothing lies outside the box: no leader.
                EXPECT_GT(m_canvas.CountInk(90, 90, 311, 231) - m_canvas.CountInk(110, 110, 291, 211), 0);
                EXPECT_EQ(m_canvas.CountInk(0, 232, 640, 480), 0);
                EXPECT_EQ(m_canvas.CountInk(312, 0, 640, 480), 0);
            }
        }
}

TEST_F(ShapeView, RoundedRectangleLeavesTheSideFacingTheTip)
{
    // Box (100, 100)-(300, 220): corner ellipses 33 x 20, straight sides ending 16 and 10 pixels from the corners.
    struct
    {
        const char* name;
        POINT tip;
        std::vector<Probe> probes;
        POINT gap, edge; // a pixel of the side in the gap (not red) and one of the side out of it (red)
    } cases[] = {
        {"tip inside", {200, 160}, {{{200, 160}, kGreen}, {{101, 101}, kWhite}, {{200, 240}, kWhite}},
         {0, 0}, {200, 100}},
        {"below the middle", {200, 320}, {{{232, 240}, kGreen}, {{150, 260}, kWhite}, {{240, 219}, kGreen}},
         {240, 220}, {150, 219}},
        {"above the left half", {150, 0}, {{{160, 90}, kGreen}, {{250, 60}, kWhite}, {{160, 101}, kGreen}},
         {160, 100}, {250, 100}},
        {"left", {0, 160}, {{{80, 142}, kGreen}, {{50, 200}, kWhite}}, {100, 136}, {100, 190}},
        {"right", {400, 160}, {{{320, 180}, kGreen}, {{350, 120}, kWhite}}, {300, 184}, {300, 130}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_canvas.Clear();
        CKVMarker& m = Shape(kCirRect, {100, 100, 300, 220}, c.tip);
        m.Draw(m_canvas.DC(), TRUE);
        ExpectProbes(c.probes);
        EXPECT_TRUE(RedNear(c.edge, 1));
        if (c.gap.x)
        {
            EXPECT_FALSE(RedNear(c.gap, 3)) << "the side is open between the base points";
            EXPECT_TRUE(RedNear(c.tip, 1)) << "the leader reaches the tip";
        }
        // The corners are rounded: the box corner itself stays clear.
        EXPECT_EQ(m_canvas.At(100, 100), kWhite);
        EXPECT_EQ(m_canvas.At(299, 219), kWhite);
    }
}

TEST_F(ShapeView, RoundedRectangleNarrowerThanSixPixelsHasSquareCorners)
{
    CKVMarker& m = Shape(kCirRect, {100, 100, 105, 200}, {300, 150});
    m.m_bTransparent = TRUE;
    m.Draw(m_canvas.DC(), TRUE);
    EXPECT_EQ(m_canvas.At(100, 120), kRed);
    EXPECT_TRUE(RedNear({300, 150}, 1));
}

TEST_F(ShapeView, EllipseOpensTowardsTheTip)
{
    // Box (100, 100)-(300, 200), centre (200, 150).
    struct
    {
        const char* name;
        POINT tip;
        BOOL leader;
        POINT gap;      // on the ellipse where the gap faces the tip: no red
        POINT onLeader; // on a leader line
        std::vector<Probe> probes;
    } cases[] = {
        {"right", {400, 150}, TRUE, {299, 150}, {350, 145}, {{{320, 150}, kGreen}, {{320, 130}, kWhite}}},
        {"above", {200, 0}, TRUE, {200, 100}, {190, 50}, {{{200, 80}, kGreen}, {{160, 80}, kWhite}}},
        {"below left", {0, 300}, TRUE, {120, 180}, {50, 257}, {{{80, 220}, kGreen}}},
        {"inside", {210, 160}, FALSE, {0, 0}, {0, 0}, {{{200, 150}, kGreen}, {{350, 150}, kWhite}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_canvas.Clear();
        auto& e = static_cast<CKVMarkerEllipse&>(Shape(kEllipse, {100, 100, 300, 200}, c.tip));
        POINT tl, br, e1, e2, m;
        EXPECT_EQ(e.GetEllipseLeader(tl, br, e1, e2, m), c.leader);
        ExpectRect({tl.x, tl.y, br.x, br.y}, 100, 100, 300, 200);
        e.Draw(m_canvas.DC(), TRUE);
        ExpectProbes(c.probes);
        EXPECT_EQ(m_canvas.At(200, 150), kGreen);
        EXPECT_TRUE(RedNear({100, 150}, 1)) << "the far side of the ellipse";
        if (c.leader)
        {
            EXPECT_FALSE(RedNear(c.gap, 2));
            EXPECT_TRUE(RedNear(c.onLeader, 2));
            EXPECT_TRUE(RedNear(c.tip, 1));
        }
        else
        {
            EXPECT_TRUE(RedNear({300, 150}, 1)) << "closed";
        }
    }
}

TEST_F(ShapeView, EllipseLeaderTestNeverDivides)
{
    auto& e = static_cast<CKVMarkerEllipse&>(Shape(kEllipse, {100, 100, 300, 200}, {200, 200}));
    POINT tl, br, e1, e2, m;
    FloatTraps traps;
    // Exactly on the ellipse: a leader; just inside: none.
    EXPECT_TRUE(e.GetEllipseLeader(tl, br, e1, e2, m));
    e.m_ptMark = World(200, 199);
    EXPECT_FALSE(e.GetEllipseLeader(tl, br, e1, e2, m));
    // A box without height or width has no inside: every tip, the centre too, gets a leader.
    const RECT flat[] = {{100, 150, 300, 150}, {150, 100, 150, 200}, {150, 150, 150, 150}};
    for (const RECT& box : flat)
    {
        e.SetBoxFromDevice(box.left, box.top, box.right, box.bottom);
        e.m_ptMark = World((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        EXPECT_TRUE(e.GetEllipseLeader(tl, br, e1, e2, m));
        e.UpdateLayout();
    }
}

TEST_F(ShapeView, CloudOutlineBubblesAndFill)
{
    // Box (100, 100)-(300, 200), tip (60, 260): bubbles about (99, 229), (79, 244) and the tip, 40 x 20, 20 x 10
    // and 10 x 4 pixels.
    struct
    {
        const char* name;
        BOOL transparent;
        COLORREF inside;
    } cases[] = {{"filled", FALSE, kGreen}, {"transparent", TRUE, kWhite}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_canvas.Clear();
        CKVMarker& m = Shape(kCloud, {100, 100, 300, 200}, {60, 260});
        m.m_bTransparent = c.transparent;
        m.Draw(m_canvas.DC(), TRUE);
        // Row 0 runs over the top of the box from (238, 115) to (160, 116).
        EXPECT_TRUE(RedNear({200, 100}, 1));
        EXPECT_EQ(m_canvas.At(200, 150), c.inside);
        EXPECT_EQ(m_canvas.At(101, 101), kWhite) << "the cloud is inside its box";
        // The bubbles: outlined, filled like the cloud.
        EXPECT_TRUE(RedNear({79, 229}, 1));
        EXPECT_TRUE(RedNear({119, 229}, 1));
        EXPECT_EQ(m_canvas.At(99, 229), c.inside);
        EXPECT_TRUE(RedNear({69, 244}, 1));
        EXPECT_TRUE(RedNear({60, 258}, 1));
        EXPECT_EQ(m_canvas.At(80, 210), kWhite) << "between the first bubble and the cloud";
        // Inside the cloud the circles that make it leave no outline: the last row's circle passes (254, 150),
        // inside row 9's and beside the inner rectangle.
        EXPECT_FALSE(RedNear({254, 150}, 2));
        EXPECT_EQ(m_canvas.At(254, 150), c.inside);
    }
}

TEST_F(ShapeView, CloudRubberBandDrawnTwiceLeavesTheWindowAsItWas)
{
    CKVMarkerCloud cloud;
    cloud.m_pView = &m_view;
    cloud.DrawCloud(m_canvas.DC(), 300, 220, 100, 100, TRUE);
    EXPECT_GT(m_canvas.CountInk(0, 0, 640, 480), 200);
    // A band dragged the other way round draws the same outline, and erases it.
    cloud.DrawCloud(m_canvas.DC(), 100, 100, 300, 220, TRUE);
    EXPECT_EQ(m_canvas.CountInk(0, 0, 640, 480), 0);
    EXPECT_EQ(GetROP2(m_canvas.DC()->GetSafeHdc()), R2_COPYPEN);
}

TEST_F(ShapeView, OutlinesForGripDragsFollowTheGivenCorners)
{
    for (int kind = kCirRect; kind <= kText; ++kind)
    {
        SCOPED_TRACE(kKindNames[kind]);
        m_canvas.Clear();
        CKVMarker& m = Shape(kind, {10, 10, 20, 20}, {15, 15});
        // Corners and a tip that the markup does not hold; drawn twice by inversion, the outline goes again.
        SetROP2(m_canvas.DC()->GetSafeHdc(), R2_NOT);
        m.DrawOutlineAt(m_canvas.DC(), {100, 100}, {300, 100}, {300, 220}, {100, 220}, {200, 320});
        const int ink = m_canvas.CountInk(0, 0, 640, 480);
        EXPECT_GT(ink, 200);
        EXPECT_EQ(m_canvas.CountInk(0, 0, 90, 480), 0);
        EXPECT_EQ(m_canvas.CountInk(0, 250, 640, 480) > 0, kind != kText) << "the leader, for all but the text box";
        m.DrawOutlineAt(m_canvas.DC(), {100, 100}, {300, 100}, {300, 220}, {100, 220}, {200, 320});
        EXPECT_EQ(m_canvas.CountInk(0, 0, 640, 480), 0);
        SetROP2(m_canvas.DC()->GetSafeHdc(), R2_COPYPEN);
    }
}

TEST_F(ShapeView, TextBoxDrawsItsOutlineAndTextWithoutALeader)
{
    CKVMarker& m = Shape(kText, {100, 100, 320, 160}, {0, 0});
    m.m_crText = RGB(0, 0, 0);
    m.m_dTextHeight = WorldLength(m, 15);
    m.m_strContent = "HHHH";
    m.Draw(m_canvas.DC(), TRUE);
    ExpectProbes({{{100, 130}, kRed},
                  {{320, 130}, kRed},
                  {{200, 100}, kRed},
                  {{200, 160}, kRed},
                  {{250, 140}, kGreen},
                  {{321, 130}, kWhite},
                  {{200, 161}, kWhite}});
    int black = 0;
    for (int y = 101; y < 116; ++y)
        for (int x = 101; x < 160; ++x)
            black += m_canvas.At(x, y) == RGB(0, 0, 0);
    EXPECT_GT(black, 10);
}

TEST_F(ShapeView, EmptyAndTinyBoxesDrawWithoutFailing)
{
    const RECT boxes[] = {{150, 150, 150, 150}, {150, 150, 151, 151}, {150, 100, 150, 200}, {100, 150, 300, 150}};
    const POINT tips[] = {{150, 150}, {300, 300}, {-200000, 200000}};
    for (int kind = kCirRect; kind <= kText; ++kind)
        for (const RECT& box : boxes)
            for (POINT tip : tips)
            {
                SCOPED_TRACE(kKindNames[kind]);
                m_canvas.Clear();
                CKVMarker* p = nullptr;
                {
                    // The layouts, from a dragged box and after a rotation, divide by nothing.
                    FloatTraps traps;
                    p = &Shape(kind, box, tip);
                    std::swap(p->m_ptBoxMin, p->m_ptBoxMax);
                    p->UpdateLayout();
                }
                CKVMarker& m = *p;
                m.m_strContent = "text";
                m.m_dTextHeight = WorldLength(m, 12);
                m.SetSelected(TRUE);
                EXPECT_EQ(m.Draw(m_canvas.DC(), TRUE), 1);
                for (int i = 0; i < 6; ++i)
                    m.MoveGrip(World(160, 160), i);
                m.Redraw(m_canvas.DC());
            }
}

TEST(KVMarkerLeader, FarTipsPickTheirSideWithoutOverflow)
{
    // Products of these differences pass 32 bits.
    const POINT a = {-50000, -50000}, b = {50000, 50000};
    struct
    {
        POINT tip;
        int side;
    } cases[] = {{{1000000000, 0}, kLeaderRight},  {{-1000000000, 0}, kLeaderLeft},
                 {{0, 1000000000}, kLeaderBottom}, {{0, -1000000000}, kLeaderTop},
                 {{1000000000, 999999000}, kLeaderRight}};
    for (const auto& c : cases)
    {
        KVLeader ld;
        EXPECT_EQ(CKVMarker::ComputeLeaderAt(a, b, c.tip, ld), c.side) << c.tip.x << "," << c.tip.y;
    }
}

TEST(KVMarkerShapes, FileElementsCarryLineWidthAndBorderSpace)
{
    struct
    {
        CRuntimeClass* cls;
        const char* element;
        bool hasBordSpace;
    } cases[] = {{RUNTIME_CLASS(CKVMarkerRect), "KVMarkerRect", true},
                 {RUNTIME_CLASS(CKVMarkerCirRect), "KVMarkerCirRect", true},
                 {RUNTIME_CLASS(CKVMarkerEllipse), "KVMarkerEllipse", true},
                 {RUNTIME_CLASS(CKVMarkerCloud), "KVMarkerCloud", false},
                 {RUNTIME_CLASS(CKVMarkerText), "CKVMarkerText", true}};
    // The width and the border space of whichever class it is.
    auto fields = [](CKVMarker* m) -> std::pair<double*, double*> {
        if (auto* p = DYNAMIC_DOWNCAST(CKVMarkerRect, m))
            return {&p->m_dLineWidth, &p->m_dBordSpace};
        if (auto* p = DYNAMIC_DOWNCAST(CKVMarkerCirRect, m))
            return {&p->m_dLineWidth, &p->m_dBordSpace};
        if (auto* p = DYNAMIC_DOWNCAST(CKVMarkerEllipse, m))
            return {&p->m_dLineWidth, &p->m_dBordSpace};
        if (auto* p = DYNAMIC_DOWNCAST(CKVMarkerText, m))
            return {&p->m_dLineWidth, &p->m_dBordSpace};
        return {&static_cast<CKVMarkerCloud*>(m)->m_dLineWidth, nullptr};
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.element);
        std::unique_ptr<CObject> src(c.cls->CreateObject()), dst(c.cls->CreateObject());
        auto* from = static_cast<CKVMarker*>(src.get());
        auto* to = static_cast<CKVMarker*>(dst.get());
        *fields(from).first = 1.5;
        if (c.hasBordSpace)
            *fields(from).second = 2.25;
        CString text;
        from->WriteXml(text);
        const CString head = CString("<") + c.element + ">";
        const CString tail = c.hasBordSpace ? CString("\t\t<LineWidth>1.50</LineWidth>\t\t<BordSpace>2.25</BordSpace></") +
                                                  c.element + ">"
                                            : CString("\t\t<LineWidth>1.50</LineWidth></") + c.element + ">";
        EXPECT_STREQ(text.Left(head.GetLength()), head);
        EXPECT_STREQ(text.Right(tail.GetLength()), tail);

        CXmlNode node;
        ASSERT_NE(node.Load(text), nullptr);
        to->ReadXml(node);
        EXPECT_EQ(*fields(to).first, 1.5);
        if (c.hasBordSpace)
            EXPECT_EQ(*fields(to).second, 2.25);

        // Field names in any case; a border space given to a cloud is skipped.
        CString lower;
        lower.Format("<x><linewidth>3</linewidth><bordspace>4</bordspace><Other>9</Other></x>");
        ASSERT_NE(node.Load(lower), nullptr);
        to->ReadXml(node);
        EXPECT_EQ(*fields(to).first, 3.0);
        if (c.hasBordSpace)
            EXPECT_EQ(*fields(to).second, 4.0);
    }
}
