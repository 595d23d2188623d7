// What the three dimension markups paint into a memory bitmap: lines, arrowheads, arcs, leaders and texts, in red or
// black, for a table of shapes and views, the degenerate shapes included, and the rubber band that a second drawing
// takes away.
#include "DimensionTestView.h"

namespace {

struct LinearCase
{
    const char* name;
    POINT lead1, lead2, pos1, pos2, text;
    int nType;
    double dTextAngle;
    float fTurn; // the view is turned by this many degrees after the dimension is placed
};

const LinearCase kLinearCases[] = {
    {"horizontal", {200, 300}, {400, 300}, {200, 200}, {400, 200}, {300, 195}, 1, 0.0, 0.0f},
    {"vertical", {200, 100}, {200, 350}, {300, 100}, {300, 350}, {295, 225}, 1, 90.0, 0.0f},
    {"aligned", {150, 350}, {350, 150}, {200, 400}, {400, 200}, {304, 304}, 0, 45.0, 0.0f},
    {"horizontal in a view turned 90 degrees", {240, 300}, {400, 300}, {240, 220}, {400, 220}, {320, 215}, 1, 0.0,
     90.0f},
    {"aligned in a view turned 30 degrees", {250, 320}, {390, 180}, {290, 360}, {430, 220}, {362, 292}, 0, 45.0,
     30.0f},
};

CKVVector UnitBetween(POINT from, POINT to)
{
    return UnitVector(CKVVector(double(to.x - from.x), double(to.y - from.y)));
}

POINT Moved(POINT p, const CKVVector& u, double d)
{
    return {LONG(std::lround(p.x + u.x * d)), LONG(std::lround(p.y + u.y * d))};
}

} // namespace

TEST_F(DimensionView, LinearDrawsExtensionLinesDimensionLineArrowsAndText)
{
    for (const LinearCase& c : kLinearCases)
    {
        SCOPED_TRACE(c.name);
        CKVMDLinear dim;
        PlaceLinear(dim, c.lead1, c.lead2, c.pos1, c.pos2, c.text, c.nType, c.dTextAngle);
        ViewTurn turn(m_view, c.fTurn);
        m_canvas.Clear();
        ASSERT_EQ(dim.Draw(m_canvas.DC(), TRUE), 1);
        const POINT l1 = Pixel(dim.LeadFirPoint), l2 = Pixel(dim.LeadSecPoint);
        const POINT p1 = Pixel(dim.PosFirPoint), p2 = Pixel(dim.PosSecPoint), t = Pixel(dim.TextPoint);
        // The dimension line, away from the text.
        EXPECT_TRUE(InkNear(Along(p1, p2, 0.3), kDimRed)) << Where(Along(p1, p2, 0.3));
        // Both extension lines, and their overshoot past the dimension line by the extension length only.
        for (const auto& [lead, pos] : {std::pair{l1, p1}, std::pair{l2, p2}})
        {
            const CKVVector out = UnitBetween(lead, pos);
            EXPECT_TRUE(InkNear(Along(lead, pos, 0.5), kDimRed)) << Where(Along(lead, pos, 0.5));
            EXPECT_TRUE(InkNear(Moved(pos, out, kExtendPx - 3), kDimRed)) << Where(Moved(pos, out, kExtendPx - 3));
            EXPECT_TRUE(BlankNear(Moved(pos, out, kExtendPx + 5))) << Where(Moved(pos, out, kExtendPx + 5));
        }
        // The arrowheads are filled, more than a line would be, and a few pixels wide only.
        const CKVVector along = UnitBetween(p1, p2);
        const CKVVector across = CKVVector(along).RotateBy(kDimQuarterTurn);
        for (const auto& [tip, dir] : {std::pair{p1, along}, std::pair{p2, Scaled(along, -1.0)}})
        {
            const POINT base = Moved(tip, dir, kArrowPx - 3);
            EXPECT_GE(m_canvas.CountInk(base.x - 2, base.y - 2, base.x + 3, base.y + 3), 13) << Where(base);
            EXPECT_TRUE(BlankNear(Moved(base, across, 8), 0)) << Where(Moved(base, across, 8));
        }
        // The text about its anchor, and nothing on the origins' side of the dimension line.
        EXPECT_GT(m_canvas.CountInk(t.x - 30, t.y - 30, t.x + 30, t.y + 30), 20);
        const POINT inside = Moved(Along(p1, p2, 0.3), UnitBetween(p1, l1), 25);
        EXPECT_TRUE(BlankNear(inside, 2)) << Where(inside);
    }
}

TEST_F(DimensionView, MonochromeDrawsBlackAndDeletedDrawsNothing)
{
    CKVMDLinear dim;
    PlaceLinear(dim, {200, 300}, {400, 300}, {200, 200}, {400, 200}, {300, 195}, 1);
    dim.m_bMonochrome = TRUE;
    ASSERT_EQ(dim.Draw(m_canvas.DC(), TRUE), 1);
    EXPECT_TRUE(InkNear({260, 200}, kDimBlack, 0));
    EXPECT_TRUE(InkNear({200, 250}, kDimBlack, 0));
    for (int y = 0; y < 480; y += 3)
        for (int x = 0; x < 640; x += 3)
            ASSERT_NE(m_canvas.At(x, y), kDimRed) << Where({x, y});

    m_canvas.Clear();
    CKVMDAngler angular;
    PlaceAngular(angular, {320, 300}, 0.0, 45.0, 100);
    CKVMDRadius radius;
    PlaceRadius(radius, {320, 240}, 0.0, 3.14159265358979, 80);
    radius.PlaceLeader(World(420, 140));
    for (CKVMDimension* p : {static_cast<CKVMDimension*>(&dim), static_cast<CKVMDimension*>(&angular),
                             static_cast<CKVMDimension*>(&radius)})
    {
        p->SetDeleted(TRUE);
        p->m_bSelected = TRUE;
        EXPECT_EQ(p->Draw(m_canvas.DC(), TRUE), 0);
        p->DrawRubberBand(m_canvas.DC());
    }
    EXPECT_EQ(m_canvas.CountInk(0, 0, 640, 480), 0);
}

TEST_F(DimensionView, LinearOriginOnItsDimensionLineRunsTheExtensionUpTheDrawing)
{
    // Each origin lies on its dimension-line end: the extension line runs a quarter turn from the origins' line,
    // which on the drawing is upwards, so upwards on the screen.
    CKVMDLinear dim;
    PlaceLinear(dim, {200, 300}, {400, 300}, {200, 300}, {400, 300}, {300, 290}, 0);
    ASSERT_EQ(dim.Draw(m_canvas.DC(), TRUE), 1);
    EXPECT_TRUE(InkNear({200, 300 - (kExtendPx - 3)}, kDimRed, 0));
    EXPECT_TRUE(BlankNear({200, 300 + kExtendPx}, 1));
    EXPECT_TRUE(InkNear({400, 300 - (kExtendPx - 3)}, kDimRed, 0));
}

TEST_F(DimensionView, DegenerateLinearDrawsWithoutFailing)
{
    // Every point on one pixel, and sizes of nothing: arrows point along x, nothing is infinite.
    CKVMDLinear dim;
    PlaceLinear(dim, {300, 300}, {300, 300}, {300, 300}, {300, 300}, {300, 300}, 0);
    dim.ArrowLen = 0.0;
    dim.ExtendLen = 0.0;
    EXPECT_EQ(dim.Draw(m_canvas.DC(), TRUE), 1);
    EXPECT_LT(m_canvas.CountInk(0, 0, 640, 480), 200);
    EXPECT_EQ(m_canvas.CountInk(0, 0, 250, 480), 0);
}

TEST_F(DimensionView, GripsShowAsSquaresWhileSelectedAndTheDraggedOneRed)
{
    CKVMDLinear dim;
    PlaceLinear(dim, {200, 300}, {400, 300}, {200, 200}, {400, 200}, {300, 150}, 1);
    dim.m_bSelected = TRUE;
    dim.GripIndex = 2;
    ASSERT_EQ(dim.Draw(m_canvas.DC(), TRUE), 1);
    // A square of half size 5 round each grip: blue, and red round the one being dragged.
    EXPECT_EQ(m_canvas.At(195, 300), RGB(0, 0, 255));
    EXPECT_EQ(m_canvas.At(395, 300), kDimRed);
    EXPECT_EQ(m_canvas.At(404, 198), RGB(0, 0, 255));
    EXPECT_EQ(m_canvas.At(195, 196), RGB(0, 0, 255));
    m_canvas.Clear();
    dim.m_bSelected = FALSE;
    dim.Draw(m_canvas.DC(), TRUE);
    EXPECT_TRUE(BlankNear({195, 300}, 0));
}

TEST_F(DimensionView, RubberBandIsTakenAwayByDrawingItAgain)
{
    CKVMDLinear linear;
    PlaceLinear(linear, {200, 300}, {400, 300}, {200, 200}, {400, 200}, {300, 195}, 1);
    CKVMDAngler angular;
    PlaceAngular(angular, {320, 300}, 0.0, 60.0, 100);
    CKVMDRadius radius;
    PlaceRadius(radius, {320, 240}, 0.0, 3.14159265358979, 80);
    radius.EndArrowPt = World(480, 100);
    radius.PlaceLeader(World(420, 100));
    radius.TextPt = World(430, 100);
    for (CKVMDimension* p : {static_cast<CKVMDimension*>(&linear), static_cast<CKVMDimension*>(&angular),
                             static_cast<CKVMDimension*>(&radius)})
    {
        SCOPED_TRACE(p->GetRuntimeClass()->m_lpszClassName);
        p->m_bSelected = TRUE;
        m_canvas.Clear();
        p->DrawRubberBand(m_canvas.DC());
        // Inverted on white: black, with the text's box in place of the text and no grips.
        const int nInk = m_canvas.CountInk(0, 0, 640, 480);
        EXPECT_GT(nInk, 150);
        int nBlack = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                nBlack += m_canvas.At(x, y) == kDimBlack;
        EXPECT_EQ(nBlack, nInk);
        p->DrawRubberBand(m_canvas.DC());
        EXPECT_EQ(m_canvas.CountInk(0, 0, 640, 480), 0);
    }
}

namespace {

struct AngularCase
{
    const char* name;
    double a1, a2;        // screen angles of the two lines, degrees
    int nRadius;          // pixels
    double inside;        // a screen angle within the sweep
    double outside;       // one outside it
};

const AngularCase kAngularCases[] = {
    {"acute", 0.0, 45.0, 100, 22.5, -30.0},
    {"right", 30.0, 120.0, 90, 75.0, 200.0},
    {"reflex", 0.0, 270.0, 80, 135.0, 315.0},
};

} // namespace

TEST_F(DimensionView, AngularArcRunsOverTheMeasuredSweepBetweenItsArrows)
{
    const POINT v = {320, 260};
    for (const AngularCase& c : kAngularCases)
    {
        SCOPED_TRACE(c.name);
        CKVMDAngler dim;
        PlaceAngular(dim, v, c.a1, c.a2, c.nRadius);
        m_canvas.Clear();
        ASSERT_EQ(dim.Draw(m_canvas.DC(), TRUE), 1);
        // The arc passes through the arrow bases, a little outside the arc ends' radius.
        const double r = std::hypot(double(c.nRadius), double(kArrowPx));
        const POINT onArc = Pixel(At(v, c.inside, r));
        EXPECT_TRUE(InkNear(onArc, kDimRed, 2)) << Where(onArc);
        const POINT offArc = Pixel(At(v, c.outside, r));
        EXPECT_TRUE(BlankNear(offArc, 3)) << Where(offArc);
        // Arrowheads at both ends; the ends lie on their line segments, so no extension line there.
        EXPECT_TRUE(InkNear(Pixel(dim.FirstPos), kDimRed, 2));
        EXPECT_TRUE(InkNear(Pixel(dim.SectPos), kDimRed, 2));
        EXPECT_TRUE(BlankNear(Pixel(At(v, c.a1, c.nRadius + kExtendPx + 6)), 1));
        // The text beside the middle of the arc.
        const POINT t = Pixel(dim.TextPos);
        EXPECT_GT(m_canvas.CountInk(t.x - 25, t.y - 25, t.x + 25, t.y + 25), 10);
        EXPECT_NEAR(std::hypot(double(t.x - v.x), double(t.y - v.y)), c.nRadius + kTextPx, 2.0);
    }
}

TEST_F(DimensionView, AngularExtensionLineRunsFromTheNearerSegmentEndPastTheArc)
{
    const POINT v = {320, 260};
    struct Case
    {
        const char* name;
        int r1, r2; // the first segment, pixels from the vertex
        int from;   // where its extension line starts; 0 for none
    } cases[] = {{"arc end on the segment", 20, 180, 0},
                 {"arc end beyond the segment", 20, 60, 60},
                 {"arc end behind the segment", 140, 200, 140}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CKVMDAngler dim;
        PlaceAngular(dim, v, 0.0, 90.0, 100, c.r1, c.r2);
        m_canvas.Clear();
        dim.Draw(m_canvas.DC(), TRUE);
        // The first line lies along +x from the vertex; the arc end is at x + 100.
        if (c.from == 0)
        {
            EXPECT_TRUE(BlankNear({v.x + 80, v.y}, 1));
            EXPECT_TRUE(BlankNear({v.x + 100 + kExtendPx + 4, v.y}, 1));
            EXPECT_TRUE(BlankNear({v.x + 100 - kExtendPx - 4, v.y}, 1));
        }
        else
        {
            const int mid = (c.from + 100) / 2;
            EXPECT_TRUE(InkNear({v.x + mid, v.y}, kDimRed, 0)) << mid;
            // It runs on past the arc end by the extension length, away from where it starts.
            const int past = c.from > 100 ? -1 : 1;
            EXPECT_TRUE(InkNear({v.x + 100 + past * (kExtendPx - 2), v.y}, kDimRed, 0));
            EXPECT_TRUE(BlankNear({v.x + 100 + past * (kExtendPx + 4), v.y}, 0));
        }
        const CKVGePoint origin = c.from == 0 ? dim.FirstPos : At(v, 0.0, c.from);
        EXPECT_LT(dim.FirExtOrigin.DistanceTo(origin), WorldLength(dim, 1));
    }
}

TEST_F(DimensionView, AngularArrowsWithoutRoomDrawNoArc)
{
    // The chord between the arrow bases is shorter than two arrows: the arrowheads alone.
    const POINT v = {320, 260};
    CKVMDAngler dim;
    PlaceAngular(dim, v, 0.0, 30.0, 20, 5, 180);
    dim.Draw(m_canvas.DC(), TRUE);
    EXPECT_TRUE(InkNear(Pixel(dim.FirstPos), kDimRed, 1));
    const double r = std::hypot(20.0, double(kArrowPx));
    EXPECT_TRUE(BlankNear(Pixel(At(v, 15.0, r)), 0));
}

TEST_F(DimensionView, DegenerateAngularDrawsWithoutFailing)
{
    const POINT v = {320, 260};
    struct Case
    {
        const char* name;
        double a2;
        int nRadius;
    } cases[] = {{"angle of 0", 0.0, 100}, {"arc ends on the vertex", 45.0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CKVMDAngler dim;
        PlaceAngular(dim, v, 0.0, c.a2, c.nRadius);
        m_canvas.Clear();
        EXPECT_EQ(dim.Draw(m_canvas.DC(), TRUE), 1);
        EXPECT_TRUE(std::isfinite(dim.ArcRadius));
        EXPECT_TRUE(std::isfinite(dim.TextAngle));
        EXPECT_TRUE(std::isfinite(dim.TextPos.m_dPtx) && std::isfinite(dim.TextPos.m_dPty));
        // No whole circle where the sweep is nothing.
        EXPECT_TRUE(BlankNear({v.x - 100, v.y}, 2));
    }
}

TEST_F(DimensionView, RadiusDrawsArrowLeaderLandingAndTextOnTheLandingSide)
{
    const POINT c = {320, 240};
    struct Case
    {
        const char* name;
        POINT knee;   // the position given
        int endX;     // the landing's end
        int textX;    // the text anchor
        bool bLeft;   // the text is left-aligned on its anchor
    } cases[] = {
        {"outside the circle, text to the right", {420, 120}, 480, 484, true},
        {"outside the circle, text to the left", {220, 120}, 160, 156, false},
        {"inside the circle", {350, 210}, 400, 404, true},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        CKVMDRadius dim;
        PlaceRadius(dim, c, 0.0, 3.14159265358979, 80);
        dim.EndArrowPt = World(k.endX, 0);
        dim.PlaceLeader(World(k.knee.x, k.knee.y));
        dim.TextPt = World(k.textX, k.knee.y);
        m_canvas.Clear();
        ASSERT_EQ(dim.Draw(m_canvas.DC(), TRUE), 1);
        const POINT a = Pixel(dim.ArrowStart), kn = Pixel(dim.PostionPt), e = Pixel(dim.EndArrowPt);
        // The tip on the circle, towards the knee.
        EXPECT_NEAR(std::hypot(double(a.x - c.x), double(a.y - c.y)), 80.0, 1.5);
        EXPECT_EQ(kn.y, k.knee.y);
        EXPECT_EQ(e.x, k.endX);
        EXPECT_EQ(e.y, k.knee.y);
        EXPECT_TRUE(InkNear(Along(a, kn, 0.6), kDimRed, 1)) << Where(Along(a, kn, 0.6));
        EXPECT_TRUE(InkNear(Along(kn, e, 0.5), kDimRed, 0));
        EXPECT_TRUE(InkNear(Along(a, kn, 4.0 / std::hypot(double(kn.x - a.x), double(kn.y - a.y)), 0, 0), kDimRed, 1));
        // "R" and the radius beside the anchor, on the side away from the knee.
        const int nText = k.bLeft ? m_canvas.CountInk(k.textX + 2, k.knee.y - 25, k.textX + 70, k.knee.y - 2)
                                  : m_canvas.CountInk(k.textX - 70, k.knee.y - 25, k.textX - 2, k.knee.y - 2);
        EXPECT_GT(nText, 20);
        const int nBeside = k.bLeft ? m_canvas.CountInk(k.textX - 12, k.knee.y - 14, k.textX - 2, k.knee.y - 5)
                                    : m_canvas.CountInk(k.textX + 2, k.knee.y - 14, k.textX + 12, k.knee.y - 5);
        EXPECT_EQ(nBeside, 0);
    }
}

TEST_F(DimensionView, RadiusOfLessThanAPixelDrawsWithoutFailing)
{
    CKVMDRadius dim;
    PlaceRadius(dim, {320, 240}, 0.0, 3.14159265358979, 0);
    dim.Radius = 1e-9;
    dim.EndArrowPt = World(400, 0);
    dim.PlaceLeader(World(360, 200));
    EXPECT_EQ(Pixel(dim.ArrowStart).x, 320);
    EXPECT_EQ(Pixel(dim.ArrowStart).y, 240);
    EXPECT_EQ(dim.Draw(m_canvas.DC(), TRUE), 1);
    EXPECT_TRUE(InkNear(Along({320, 240}, {360, 200}, 0.5), kDimRed, 1));
}
