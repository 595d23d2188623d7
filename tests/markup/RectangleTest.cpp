// The rectangle callout: layout from a dragged rectangle and after a file load, reshaping by its grips, and the
// fill, frame, leader and grip pixels it paints.
#include "MarkupTestView.h"

#include "markup/KVRectangle.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kBlue = RGB(0, 0, 255);

struct PixBox
{
    POINT lo, hi, tip; // lower-left, upper-right, tip
};

class RectView : public MarkupTestView
{
protected:
    void SetUp() override
    {
        MarkupTestView::SetUp();
        m_rect.m_pView = &m_view;
    }
    PixBox Box()
    {
        return {Pixel(m_rect.m_ptBoxMin), Pixel(m_rect.m_ptBoxMax), Pixel(m_rect.m_ptMark)};
    }
    void ExpectBox(POINT lo, POINT hi, POINT tip)
    {
        const PixBox b = Box();
        EXPECT_EQ(b.lo.x, lo.x);
        EXPECT_EQ(b.lo.y, lo.y);
        EXPECT_EQ(b.hi.x, hi.x);
        EXPECT_EQ(b.hi.y, hi.y);
        EXPECT_EQ(b.tip.x, tip.x);
        EXPECT_EQ(b.tip.y, tip.y);
    }
    // Places the box (100, 100)-(300, 200) with the tip at (tx, ty).
    void Place(int tx, int ty)
    {
        m_rect.SetBoxFromDevice(100, 100, 300, 200);
        m_rect.m_ptMark = World(tx, ty);
    }
    // Draws the rectangle selected once, so that its grips exist.
    void SelectAndDraw()
    {
        m_rect.SetSelected(TRUE);
        m_rect.Draw(m_canvas.DC(), TRUE);
        ASSERT_EQ(m_rect.m_grips.size(), 6u);
    }

    CKVMarkerRect m_rect;
    DibCanvas m_canvas{640, 480};
};

} // namespace

TEST(KVMarkerRect, BuiltWithoutAViewHasNoBorderSpace)
{
    CKVMarkerRect r;
    EXPECT_EQ(r.m_crLine, RGB(255, 0, 0));
    EXPECT_EQ(r.m_dBordSpace, 0.0);
    EXPECT_EQ(r.m_dLineWidth, 0.0);
    EXPECT_TRUE(r.IsKindOf(RUNTIME_CLASS(CKVMarker)));
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CKVMarkerRect)->CreateObject());
    EXPECT_NE(DYNAMIC_DOWNCAST(CKVMarkerRect, made.get()), nullptr);
    // Without a view or a device context nothing fails.
    EXPECT_EQ(r.Draw(nullptr, TRUE), 1);
    r.MoveGrip(CKVGePoint(1, 1, 0), 0);
    r.UpdateLayout();
}

TEST_F(RectView, DraggedRectangleGivesBoxTipAndTextBox)
{
    // Any two opposite corners give the same box.
    const POINT corners[][2] = {{{300, 200}, {100, 100}}, {{100, 100}, {300, 200}}, {{100, 200}, {300, 100}}};
    for (const auto& c : corners)
    {
        m_rect.SetBoxFromDevice(c[0].x, c[0].y, c[1].x, c[1].y);
        // The tip a tenth of the width in, a quarter of the height below.
        ExpectBox({100, 200}, {300, 100}, {120, 225});
        const RECT t = m_rect.GetTextBoxDeviceRect();
        EXPECT_EQ(t.left, 100);
        EXPECT_EQ(t.bottom, 200);
        EXPECT_EQ(t.right, 300);
        EXPECT_EQ(t.top, 100);
    }
    POINT first, second;
    m_rect.GetDeviceBounds(first, second);
    EXPECT_EQ(first.x, 100);
    EXPECT_EQ(first.y, 225);
    EXPECT_EQ(second.x, 300);
    EXPECT_EQ(second.y, 100);
}

TEST_F(RectView, LayoutSquaresTheBoxAndInsetsTheTextBox)
{
    // As a file gives it: corners the wrong way round and a border space of 10 pixels.
    m_rect.m_ptBoxMin = World(300, 100);
    m_rect.m_ptBoxMax = World(100, 200);
    m_rect.m_ptMark = World(500, 150);
    m_rect.m_dBordSpace = WorldLength(m_rect, 10);
    m_rect.UpdateLayout();
    ExpectBox({100, 200}, {300, 100}, {500, 150});
    const RECT t = m_rect.GetTextBoxDeviceRect();
    EXPECT_EQ(t.left, 110);
    EXPECT_EQ(t.bottom, 190);
    EXPECT_EQ(t.right, 290);
    EXPECT_EQ(t.top, 110);
}

TEST_F(RectView, EachGripReshapesWhatItStandsFor)
{
    struct Case
    {
        const char* name;
        int grip;
        POINT to;
        POINT lo, hi, tip;
    } cases[] = {
        {"lower-left", 0, {50, 250}, {50, 250}, {300, 100}, {200, 300}},
        {"upper-left", 1, {50, 50}, {50, 200}, {300, 50}, {200, 300}},
        {"upper-right", 2, {350, 60}, {100, 200}, {350, 60}, {200, 300}},
        {"lower-right", 3, {350, 250}, {100, 250}, {350, 100}, {200, 300}},
        {"centre", 4, {230, 130}, {130, 180}, {330, 80}, {230, 280}},
        {"tip", 5, {400, 400}, {100, 200}, {300, 100}, {400, 400}},
        // Past the opposite corner the box turns over and is normalised again.
        {"lower-left past upper-right", 0, {400, 50}, {300, 100}, {400, 50}, {200, 300}},
        {"upper-right past lower-left", 2, {20, 260}, {20, 260}, {100, 200}, {200, 300}},
        {"index too large", 6, {0, 0}, {100, 200}, {300, 100}, {200, 300}},
        {"negative index", -1, {0, 0}, {100, 200}, {300, 100}, {200, 300}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Place(200, 300);
        SelectAndDraw();
        m_rect.MoveGrip(World(c.to.x, c.to.y), c.grip);
        ExpectBox(c.lo, c.hi, c.tip);
        // The text box follows the box.
        const RECT t = m_rect.GetTextBoxDeviceRect();
        EXPECT_EQ(t.left, c.lo.x);
        EXPECT_EQ(t.bottom, c.lo.y);
        EXPECT_EQ(t.right, c.hi.x);
        EXPECT_EQ(t.top, c.hi.y);
    }
}

TEST_F(RectView, GripsFollowTheGeometryAndGoWithTheSelection)
{
    Place(200, 300);
    SelectAndDraw();
    const POINT expected[6] = {{100, 200}, {100, 100}, {300, 100}, {300, 200}, {200, 150}, {200, 300}};
    for (int i = 0; i < 6; ++i)
    {
        const POINT p = m_rect.m_grips[i].GetDevicePoint();
        EXPECT_EQ(p.x, expected[i].x) << i;
        EXPECT_EQ(p.y, expected[i].y) << i;
        EXPECT_EQ(m_rect.m_grips[i].m_pMarker, &m_rect);
        EXPECT_EQ(m_rect.m_grips[i].m_nHalfSize, 3);
    }
    // A rebuild keeps a grip's hit state.
    m_rect.m_grips[2].SetHit(TRUE);
    m_rect.MoveGrip(World(250, 150), 4);
    m_rect.Draw(m_canvas.DC(), TRUE);
    EXPECT_TRUE(m_rect.m_grips[2].m_bHit);
    EXPECT_EQ(m_rect.m_grips[4].GetDevicePoint().x, 250);
    // The hit grip is outlined in red, the others in blue: grip 0 at (150, 200), grip 2 at (350, 100).
    EXPECT_EQ(m_canvas.At(147, 203), kWhite); // the square ends one pixel short of +3
    EXPECT_EQ(m_canvas.At(147, 201), kBlue);
    EXPECT_EQ(m_canvas.At(352, 98), kRed);

    // Deselected and drawn: no grips, and a grip drag does nothing.
    m_rect.SetSelected(FALSE);
    m_rect.Draw(m_canvas.DC(), TRUE);
    EXPECT_TRUE(m_rect.m_grips.empty());
    m_rect.MoveGrip(World(10, 10), 0);
    ExpectBox({150, 200}, {350, 100}, {250, 300});
}

TEST_F(RectView, PaintsFillThenFrameWithTheLeaderWedge)
{
    Place(200, 300); // below the middle: the wedge leaves the bottom side between x 220 and 260
    m_rect.m_crFill = kGreen;
    EXPECT_EQ(m_rect.Draw(m_canvas.DC(), TRUE), 1);
    struct
    {
        POINT p;
        COLORREF c;
    } cases[] = {
        {{200, 150}, kGreen}, // inside
        {{150, 100}, kRed},   // top side
        {{100, 150}, kRed},   // left side
        {{300, 150}, kRed},   // right side
        {{150, 200}, kRed},   // bottom side outside the wedge
        {{240, 200}, kGreen}, // the bottom side is open in the wedge
        {{240, 230}, kGreen}, // inside the wedge
        {{200, 300}, kRed},   // the tip
        {{150, 250}, kWhite}, // beside the wedge
        {{310, 150}, kWhite}, // outside the box
        {{99, 150}, kWhite},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_canvas.At(c.p.x, c.p.y), c.c) << c.p.x << "," << c.p.y;
    // The wedge's edges run from the base points to the tip: (220, 200)-(200, 300) passes (210, 250).
    EXPECT_EQ(m_canvas.CountInk(205, 250, 216, 251) > 0, true);
    EXPECT_NE(m_canvas.At(210, 250), kWhite);
}

TEST_F(RectView, TipInsideGivesAPlainRectangle)
{
    Place(150, 150);
    m_rect.m_crFill = kGreen;
    m_rect.Draw(m_canvas.DC(), TRUE);
    EXPECT_EQ(m_canvas.At(100, 100), kRed);
    EXPECT_EQ(m_canvas.At(299, 199), kRed); // the outline ends one pixel short of the lower-right corner
    EXPECT_EQ(m_canvas.At(300, 150), kWhite);
    EXPECT_EQ(m_canvas.At(200, 200), kWhite);
    EXPECT_EQ(m_canvas.At(150, 150), kGreen);
    EXPECT_EQ(m_canvas.At(200, 250), kWhite);
    EXPECT_EQ(m_canvas.CountInk(0, 201, 640, 480), 0);
}

TEST_F(RectView, FillFollowsTransparencyAndTheEnabledFlag)
{
    struct
    {
        const char* name;
        BOOL transparent, enabled;
        COLORREF inside;
    } cases[] = {
        {"filled", FALSE, TRUE, kGreen},
        {"transparent", TRUE, TRUE, kWhite},
        {"disabled", FALSE, FALSE, RGB(0xA0, 0xA0, 0xA0)},
        {"disabled transparent", TRUE, FALSE, kWhite},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_canvas.Clear();
        Place(200, 300);
        m_rect.m_crFill = kGreen;
        m_rect.m_bTransparent = c.transparent;
        m_rect.m_bMarkEnable = c.enabled;
        m_rect.Draw(m_canvas.DC(), TRUE);
        EXPECT_EQ(m_canvas.At(200, 150), c.inside);
        EXPECT_EQ(m_canvas.At(240, 230), c.inside);
        EXPECT_EQ(m_canvas.At(150, 100), kRed);
    }
}

TEST_F(RectView, HiddenDrawsNothingButRedrawStillPaints)
{
    Place(200, 300);
    m_rect.m_crFill = kGreen;
    m_rect.m_nHideType = 1;
    EXPECT_EQ(m_rect.Draw(m_canvas.DC(), TRUE), 0);
    EXPECT_EQ(m_canvas.CountInk(90, 90, 310, 310), 0);

    // Redraw turns the pixel height into drawing units first.
    m_rect.m_nTextHeightPx = 20;
    m_rect.Redraw(m_canvas.DC());
    EXPECT_EQ(m_canvas.At(200, 150), kGreen);
    EXPECT_EQ(m_canvas.At(150, 100), kRed);
    EXPECT_NEAR(m_rect.WorldLengthToDevice(m_rect.m_dTextHeight), 20, 1);
}

TEST_F(RectView, TextIsDrawnInsideTheBoxOverTheFill)
{
    Place(200, 300);
    m_rect.m_crFill = kGreen;
    m_rect.m_crText = RGB(0, 0, 0);
    m_rect.m_dTextHeight = WorldLength(m_rect, 15);
    m_rect.m_strContent = "HHHH";
    m_rect.Draw(m_canvas.DC(), TRUE);
    int black = 0;
    for (int y = 101; y < 116; ++y)
        for (int x = 101; x < 160; ++x)
            black += m_canvas.At(x, y) == RGB(0, 0, 0);
    EXPECT_GT(black, 10);
}

TEST_F(RectView, DegenerateBoxesDrawWithoutFailing)
{
    struct
    {
        const char* name;
        RECT box;
        POINT tip;
    } cases[] = {
        {"a point", {150, 150, 150, 150}, {150, 150}},
        {"a point, tip away", {150, 150, 150, 150}, {300, 300}},
        {"no width", {150, 100, 150, 200}, {300, 300}},
        {"no height", {100, 150, 300, 150}, {200, 300}},
        {"tip on a corner", {100, 100, 300, 200}, {100, 100}},
        {"tip far away", {100, 100, 300, 200}, {200000, -200000}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_canvas.Clear();
        m_rect.SetBoxFromDevice(c.box.left, c.box.top, c.box.right, c.box.bottom);
        m_rect.m_ptMark = World(c.tip.x, c.tip.y);
        m_rect.m_strContent = "text";
        m_rect.m_dTextHeight = WorldLength(m_rect, 12);
        m_rect.SetSelected(TRUE);
        EXPECT_EQ(m_rect.Draw(m_canvas.DC(), TRUE), 1);
        m_rect.UpdateLayout();
        for (int i = 0; i < 6; ++i)
            m_rect.MoveGrip(World(160, 160), i);
        m_rect.Redraw(m_canvas.DC());
    }
}
