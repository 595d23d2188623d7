// Where the dimension markups are hit and grabbed, and how each grip moves them: tables of client points and the
// results expected, rotated views and degenerate shapes included.
#include "DimensionTestView.h"

#include <utility>

namespace {

const int kTolerancePx = 5; // what the controller passes

struct HitCase
{
    POINT pt;
    bool bHit;
    const char* what;
};

CKVGePoint PixelPoint(CDwgCtrl& view, double x, double y)
{
    // Takes fractions of a pixel, which a POINT cannot hold. The drag in a turned view needs them
    // to follow a slanted axis exactly.
    CKVGePoint w;
    view.TransXyPixToPaper(x, y, w);
    return w;
}

bool Finite(const CKVGePoint& p)
{
    return std::isfinite(p.m_dPtx) && std::isfinite(p.m_dPty) && std::isfinite(p.m_dPtz);
}

} // namespace

class DimensionHit : public DimensionView
{
protected:
    void ExpectHits(CKVMDimension& dim, const HitCase* pCases, size_t n)
    {
        // HitTestPoint works in drawing units, so the pixel tolerance is converted first, through
        // the markup and the view it belongs to.
        const double t = dim.DeviceLengthToWorld(kTolerancePx);
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(dim.HitTestPoint(World(pCases[i].pt.x, pCases[i].pt.y), t) != FALSE, pCases[i].bHit)
                << pCases[i].what << " " << Where(pCases[i].pt);
    }
    void ExpectPixel(const CKVGePoint& w, POINT expected, const char* what)
    {
        // Compared as whole pixels, so differences in world coordinates that do not show on the
        // screen are accepted. Tests that need more compare the points themselves.
        const POINT p = Pixel(w);
        EXPECT_EQ(p.x, expected.x) << what;
        EXPECT_EQ(p.y, expected.y) << what;
    }
};

TEST_F(DimensionHit, LinearIsHitOnItsLinesInsideItsExtentAndOnItsText)
{
    CKVMDLinear dim;
    // The text stands above the extent: its box is hit all the same.
    PlaceLinear(dim, {200, 300}, {400, 300}, {200, 200}, {400, 200}, {300, 170}, 1);
    // The dimension line runs at y 200 from x 200 to 400, with the extension lines at these two x
    // down to y 300. Against the 5 pixel tolerance, y 204 is 4 off and hit, y 208 is 8 off and
    // missed. The point at y 163 is 37 from the line, so only the text's box can answer there.
    const HitCase cases[] = {
        {{300, 200}, true, "on the dimension line"},
        {{300, 204}, true, "within the tolerance of it"},
        {{300, 208}, false, "beyond the tolerance"},
        {{450, 200}, false, "on its prolongation outside the extent"},
        {{203, 250}, true, "near the first extension line"},
        {{400, 280}, true, "on the second extension line"},
        {{300, 250}, false, "inside, on nothing"},
        {{300, 163}, true, "inside the text's box"},
        {{300, 140}, false, "above the text"},
    };
    ExpectHits(dim, cases, std::size(cases));
}

TEST_F(DimensionHit, LinearOfNoLengthIsHitAtItsPoint)
{
    CKVMDLinear dim;
    PlaceLinear(dim, {300, 300}, {300, 300}, {300, 300}, {300, 300}, {300, 300}, 0);
    // An empty text has no box that could answer in place of the collapsed lines.
    dim.TextContent = "";
    // The second point is 3 pixels away, less than the tolerance, and is still missed: the
    // tolerance applies to the lines but does not widen the extent, which has no size here.
    const HitCase cases[] = {{{300, 300}, true, "on the point"}, {{303, 300}, false, "outside the extent"}};
    ExpectHits(dim, cases, std::size(cases));
}

TEST_F(DimensionHit, AngularIsHitOnItsArcBeforeItWasEverDrawn)
{
    // As a markup file gives it: the arc radius and the extension origins are not stored.
    const POINT v = {320, 260};
    CKVMDAngler dim;
    PlaceAngular(dim, v, 0.0, 90.0, 100, 140, 200);
    // Cleared to put the object in the state it has after loading. The hit test has to work these
    // values out itself and may not rely on an earlier Draw.
    dim.ArcRadius = 0.0;
    dim.FirExtOrigin = dim.SecExtOrigin = CKVGePoint();
    // The arc ends are 100 pixels from the vertex, but the arc is expected a little further out,
    // at the hypotenuse of 100 and the arrow's length.
    const POINT onArc = Pixel(At(v, 45.0, std::hypot(100.0, double(kArrowPx))));
    // The offsets run diagonally, straight away from the vertex: 3 and 3 make about 4.2 pixels,
    // within the tolerance, 8 and 8 about 11.3, beyond it. The point at 200 degrees has nearly the
    // right radius but lies outside the sweep from 0 to 90.
    const HitCase cases[] = {
        {onArc, true, "on the arc"},
        {{onArc.x + 3, onArc.y - 3}, true, "near the arc"},
        {{onArc.x + 8, onArc.y - 8}, false, "beyond it"},
        {Pixel(At(v, 200.0, 100.0)), false, "at the radius outside the sweep"},
        {{v.x + 120, v.y}, true, "on the level extension line"},
        {{v.x + 120, v.y + 4}, true, "within the tolerance of it"},
        {{v.x + 160, v.y}, false, "on the line past the extension's origin"},
        {{v.x, v.y - 140}, false, "on the second line, whose arc end needs no extension line"},
    };
    ExpectHits(dim, cases, std::size(cases));
}

TEST_F(DimensionHit, RadiusIsHitOnLeaderLandingAndText)
{
    CKVMDRadius dim;
    PlaceRadius(dim, {320, 240}, 0.0, 3.14159265358979, 80);
    // Only the x counts: PlaceLeader sets the landing's end to the height of the knee, here 120.
    // It has to be set before that call.
    dim.EndArrowPt = World(480, 0);
    dim.PlaceLeader(World(420, 120));
    // Raised 60 pixels above the landing, so that a hit on the text cannot come from the landing
    // and the other way round.
    dim.TextPt = World(484, 60);
    const POINT a = Pixel(dim.ArrowStart);
    // The leader runs from the tip to the knee at (420, 120), the landing from there to (480,
    // 120). Six pixels below the landing is one more than the tolerance allows, and (500, 120) is
    // level with it but 20 pixels past its end.
    const HitCase cases[] = {
        {Along(a, {420, 120}, 0.5), true, "on the leader"},
        {{450, 120}, true, "on the landing"},
        {{450, 126}, false, "below the landing"},
        {{500, 120}, false, "on the landing's prolongation outside the extent"},
        {{500, 52}, true, "on the text"},
        {{320, 240}, false, "at the centre"},
    };
    ExpectHits(dim, cases, std::size(cases));
}

TEST_F(DimensionHit, RadiusOfNoSizeIsHitAtItsPoint)
{
    CKVMDRadius dim;
    PlaceRadius(dim, {320, 240}, 0.0, 3.14159265358979, 0);
    dim.ArrowStart = dim.PostionPt = dim.EndArrowPt = World(320, 240);
    // Moved well away, so that its box does not cover the point under test.
    dim.TextPt = World(100, 100);
    // As with the linear dimension of no length, the extent gets no margin: one pixel off is
    // already a miss.
    const HitCase cases[] = {{{320, 240}, true, "on the point"}, {{321, 240}, false, "off the point"}};
    ExpectHits(dim, cases, std::size(cases));
}

TEST_F(DimensionHit, GripPickTakesTheLowestGripWithinThreePixels)
{
    CKVMDLinear dim;
    // Grip 2 and grip 4 two pixels apart.
    PlaceLinear(dim, {200, 300}, {400, 300}, {200, 200}, {400, 298}, {300, 195}, 0);
    // Grips 1 and 2 are the origins, 3 and 4 the ends of the dimension line, 5 the text. At (400,
    // 299) grips 2 and 4 are both one pixel away and the lower number wins. At (400, 296) grip 2
    // is 4 pixels off, out of reach, so grip 4 is taken.
    struct Case
    {
        POINT pt;
        int nGrip;
    } cases[] = {{{200, 300}, 1}, {{202, 301}, 1}, {{204, 300}, -1}, {{400, 299}, 2},
                 {{400, 296}, 4}, {{200, 200}, 3}, {{300, 195}, 5}, {{300, 250}, -1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(dim.PickGrip(c.pt.x, c.pt.y) != FALSE, c.nGrip != -1) << Where(c.pt);
        // A miss has to reset the index to -1. The point (204, 300) follows a successful pick of
        // grip 1, so an index left over from that would show here.
        EXPECT_EQ(dim.GripIndex, c.nGrip) << Where(c.pt);
    }
    CKVMDAngler angular;
    PlaceAngular(angular, {320, 260}, 0.0, 90.0, 100);
    EXPECT_TRUE(angular.PickGrip(420, 260));
    EXPECT_EQ(angular.GripIndex, 1);
    // One pixel below the second arc end, which stands at (320, 160).
    EXPECT_TRUE(angular.PickGrip(320, 161));
    EXPECT_EQ(angular.GripIndex, 2);
    // Without a view there is no way from pixels to the drawing, so the pick must fail cleanly
    // instead of using the null pointer.
    CKVMDLinear noView;
    EXPECT_FALSE(noView.PickGrip(0, 0));
    EXPECT_EQ(noView.GripIndex, -1);
}

TEST_F(DimensionHit, LinearGripsMoveAlongWhatTheyStandFor)
{
    // Each origin moves only along the direction measured: dragging grip 1 from (200, 300) to
    // (230, 330) gives (230, 300), and its dimension-line end follows to (230, 200). The line
    // itself moves only across that direction and takes both ends and the text along: grip 3
    // dragged to (260, 170) shifts them up by 30, so the text goes from y 195 to 165.
    struct Case
    {
        const char* name;
        int nType;
        POINT pos2;      // the second dimension-line end (the first is (200, 200))
        int nGrip;
        POINT to;        // dragged from the grip to here
        POINT lead1, lead2, pos1, pos2After, text; // pixels afterwards
    } cases[] = {
        {"horizontal, first origin", 1, {400, 200}, 1, {230, 330}, {230, 300}, {400, 300}, {230, 200}, {400, 200},
         {300, 195}},
        {"horizontal, second origin", 1, {400, 200}, 2, {380, 250}, {200, 300}, {380, 300}, {200, 200}, {380, 200},
         {300, 195}},
        {"dimension line", 1, {400, 200}, 3, {260, 170}, {200, 300}, {400, 300}, {200, 170}, {400, 170}, {300, 165}},
        {"dimension line by its second end", 1, {400, 200}, 4, {350, 230}, {200, 300}, {400, 300}, {200, 230},
         {400, 230}, {300, 225}},
        {"text", 1, {400, 200}, 5, {250, 150}, {200, 300}, {400, 300}, {200, 200}, {400, 200}, {250, 150}},
        {"aligned, first origin along the origins' line", 0, {400, 200}, 1, {230, 330}, {230, 300}, {400, 300},
         {230, 200}, {400, 200}, {300, 195}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CKVMDLinear dim;
        PlaceLinear(dim, {200, 300}, {400, 300}, {200, 200}, c.pos2, {300, 195}, c.nType);
        CKVGePoint pts[CKVMDimension::kMaxGrips];
        dim.GetGripPoints(pts);
        // Grip numbers start at 1, the array at 0.
        const POINT from = Pixel(pts[c.nGrip - 1]);
        // Asserted, because without a picked grip the drag and every check after it would mean
        // nothing.
        ASSERT_TRUE(dim.PickGrip(from.x, from.y));
        ASSERT_EQ(dim.GripIndex, c.nGrip);
        // A stop halfway, as a real drag has many. The end result must depend on the last position
        // only; if the steps added up, the origin would land beyond the point expected.
        dim.DragGrip(World((from.x + c.to.x) / 2, (from.y + c.to.y) / 2));
        dim.EndGripDrag(World(c.to.x, c.to.y));
        // Ending the drag lets go of the grip, so a later move cannot drag it by mistake.
        EXPECT_EQ(dim.GripIndex, -1);
        ExpectPixel(dim.LeadFirPoint, c.lead1, "first origin");
        ExpectPixel(dim.LeadSecPoint, c.lead2, "second origin");
        ExpectPixel(dim.PosFirPoint, c.pos1, "first dimension-line end");
        ExpectPixel(dim.PosSecPoint, c.pos2After, "second dimension-line end");
        ExpectPixel(dim.TextPoint, c.text, "text");
        // Moving a linear dimension does not measure it again: its text stays as it was, unlike
        // the radius dimension's when its knee is dragged.
        EXPECT_EQ(dim.TextContent, "12.5");
        EXPECT_EQ(dim.TextAngle, 0.0);
        // The bounds follow the grips.
        EXPECT_TRUE(dim.HitTestPoint(World(c.pos1.x + 40, c.pos1.y), dim.DeviceLengthToWorld(kTolerancePx)));
    }
}

TEST_F(DimensionHit, HorizontalDimensionStaysHorizontalOnTheDrawingInATurnedView)
{
    struct Case
    {
        const char* name;
        POINT lead1, lead2, pos1, pos2, text;
        double dTextAngle;
        bool bVertical;
        float fTurn;
    } cases[] = {
        {"horizontal, turned 90", {240, 300}, {400, 300}, {240, 220}, {400, 220}, {320, 215}, 0.0, false, 90.0f},
        {"horizontal, turned 30", {240, 300}, {400, 300}, {240, 220}, {400, 220}, {320, 215}, 0.0, false, 30.0f},
        {"horizontal, turned -45", {240, 300}, {400, 300}, {240, 220}, {400, 220}, {320, 215}, 0.0, false, -45.0f},
        {"vertical, turned 60", {200, 120}, {200, 330}, {300, 120}, {300, 330}, {295, 225}, 90.0, true, 60.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CKVMDLinear dim;
        // Placed before the view is turned, because the positions are pixels of the level view.
        // Placed afterwards, the dimension itself would be slanted on the drawing.
        PlaceLinear(dim, c.lead1, c.lead2, c.pos1, c.pos2, c.text, 1, c.dTextAngle);
        const CKVGePoint lead = dim.LeadFirPoint, pos = dim.PosFirPoint;
        ViewTurn turn(m_view, c.fTurn);
        // Dragged 30 pixels along the drawing axis of the dimension line as the screen shows it, and 20 across.
        const double px = dim.DeviceLengthToWorld(1);
        // A second point 100 pixels further along the drawing's axis shows where that axis points
        // on the screen. The long distance keeps the rounding to whole pixels from bending the
        // direction much.
        CKVGePoint ahead = lead;
        (c.bVertical ? ahead.m_dPty : ahead.m_dPtx) += 100 * px;
        const POINT from = Pixel(lead), to100 = Pixel(ahead);
        const CKVVector axis = UnitVector(CKVVector(double(to100.x - from.x), double(to100.y - from.y)));
        // RotateBy is applied to a copy, since axis is still needed unrotated below.
        const CKVVector perp = CKVVector(axis).RotateBy(kDimQuarterTurn);
        ASSERT_TRUE(dim.PickGrip(from.x, from.y));
        // The 20 pixels across must be dropped. They are measured on the turned screen, so a drag
        // that worked with screen x and y instead of the drawing's axis would carry part of them
        // into the result.
        dim.EndGripDrag(PixelPoint(m_view, from.x + 30 * axis.x + 20 * perp.x, from.y + 30 * axis.y + 20 * perp.y));
        // The origin and its dimension-line end move along that axis only.
        const double along = c.bVertical ? dim.LeadFirPoint.m_dPty - lead.m_dPty : dim.LeadFirPoint.m_dPtx - lead.m_dPtx;
        const double across = c.bVertical ? dim.LeadFirPoint.m_dPtx - lead.m_dPtx : dim.LeadFirPoint.m_dPty - lead.m_dPty;
        const double posAcross = c.bVertical ? dim.PosFirPoint.m_dPtx - pos.m_dPtx : dim.PosFirPoint.m_dPty - pos.m_dPty;
        // The slack of 1.5 pixels covers the rounding of the grip's position and of the axis
        // direction.
        EXPECT_NEAR(along, 30 * px, 1.5 * px);
        EXPECT_NEAR(across, 0.0, px);
        EXPECT_NEAR(posAcross, 0.0, px);
    }
}

TEST_F(DimensionHit, GripDragsKeepPointsOffThePixelGridWhereTheyLie)
{
    // A vertical dimension from a file lies between pixels. Dragging an origin along it and back must neither
    // pull the points onto whole pixels nor let the dimension-line ends part in x, or the next drag would take
    // the dimension for a horizontal one.
    for (float fTurn : {0.0f, 30.0f})
    {
        SCOPED_TRACE(fTurn);
        CKVMDLinear dim;
        PlaceLinear(dim, {200, 120}, {200, 330}, {300, 120}, {300, 330}, {295, 225}, 1, 90.0);
        const double px = dim.DeviceLengthToWorld(1);
        // All four points get the same shift, so the dimension stays exactly vertical while none
        // of them falls on a whole pixel.
        for (CKVGePoint* p : {&dim.LeadFirPoint, &dim.LeadSecPoint, &dim.PosFirPoint, &dim.PosSecPoint})
        {
            p->m_dPtx += 0.37 * px;
            p->m_dPty += 0.29 * px;
        }
        struct Points
        {
            CKVGePoint LeadFirPoint, LeadSecPoint, PosFirPoint, PosSecPoint;
        };
        const Points before = {dim.LeadFirPoint, dim.LeadSecPoint, dim.PosFirPoint, dim.PosSecPoint};
        ViewTurn turn(m_view, fTurn);
        CKVGePoint ahead = dim.LeadFirPoint;
        ahead.m_dPty += 100 * px;
        const POINT from = Pixel(dim.LeadFirPoint), to100 = Pixel(ahead);
        // A quarter of the 100 pixel step, cut to whole pixels because a mouse moves in those.
        // Turned by 30 degrees, the step of about 50 by 87 becomes 12 by 21, some 24.2 pixels long
        // instead of 25, which is why the check along the line allows 1.5.
        const int dx = (to100.x - from.x) / 4, dy = (to100.y - from.y) / 4;
        ASSERT_TRUE(dim.PickGrip(from.x, from.y));
        dim.EndGripDrag(World(from.x + dx, from.y + dy));
        // Across the line nothing may move at all, so the limit is a millionth of a pixel, far
        // below what rounding to the pixel grid would cause.
        EXPECT_NEAR(dim.LeadFirPoint.m_dPtx, before.LeadFirPoint.m_dPtx, 1e-6 * px);
        // The two ends must keep the same x: that is what marks the dimension as vertical for the
        // next drag.
        EXPECT_NEAR(dim.PosFirPoint.m_dPtx, dim.PosSecPoint.m_dPtx, 1e-6 * px);
        EXPECT_NEAR(dim.PosFirPoint.m_dPty - before.PosFirPoint.m_dPty, 25 * px, 1.5 * px);

        const POINT back = Pixel(dim.LeadFirPoint);
        ASSERT_TRUE(dim.PickGrip(back.x, back.y));
        // The exact reverse of the first drag, from a newly picked grip. The points return to
        // their old places only if a drag is applied as the difference between two mouse
        // positions. Setting the point to the mouse position would lose the 0.37 and 0.29 of a
        // pixel.
        dim.EndGripDrag(World(back.x - dx, back.y - dy));
        for (const auto& [got, was] : {std::make_pair(dim.LeadFirPoint, before.LeadFirPoint),
                                       std::make_pair(dim.PosFirPoint, before.PosFirPoint),
                                       std::make_pair(dim.LeadSecPoint, before.LeadSecPoint),
                                       std::make_pair(dim.PosSecPoint, before.PosSecPoint)})
        {
            EXPECT_NEAR(got.m_dPtx, was.m_dPtx, 1e-6 * px);
            EXPECT_NEAR(got.m_dPty, was.m_dPty, 1e-6 * px);
        }
    }
}

TEST_F(DimensionHit, AngularArcEndsSlideOnTheirRaysAndTheTextFollows)
{
    const POINT v = {320, 260};
    CKVMDAngler dim;
    // The arc ends are at (420, 260) on the level ray and at (320, 160) on the upright one.
    PlaceAngular(dim, v, 0.0, 90.0, 100);
    dim.TextContent = "90";
    // Grip 1 out to 150 pixels, dragged a little off its ray.
    ASSERT_TRUE(dim.PickGrip(420, 260));
    // Only the distance along the ray counts: (470, 250) is 150 pixels out, so the end goes to
    // (470, 260). The other end takes the same radius on its own ray, 260 - 150 = 110.
    dim.EndGripDrag(World(470, 250));
    ExpectPixel(dim.FirstPos, {470, 260}, "first arc end");
    ExpectPixel(dim.SectPos, {320, 110}, "second arc end at the same radius");
    // The text stands on the bisector at 45 degrees, kTextPx outside the arc ends' radius, and its
    // angle is 270 + 45 = 315. Pixel y grows downwards, hence v.y - t.y.
    const POINT t = Pixel(dim.TextPos);
    EXPECT_NEAR(t.x - v.x, (150 + kTextPx) * std::cos(3.14159265358979 / 4), 1.5);
    EXPECT_NEAR(v.y - t.y, (150 + kTextPx) * std::sin(3.14159265358979 / 4), 1.5);
    EXPECT_NEAR(dim.TextAngle, 315.0, 0.5);
    // Sliding the arc changes its radius but not the angle measured, so the text is left alone.
    EXPECT_EQ(dim.TextContent, "90");
    // Grip 2 back in to 60 pixels.
    ASSERT_TRUE(dim.PickGrip(320, 110));
    // 60 pixels up the second ray; the 10 pixels sideways are ignored.
    dim.EndGripDrag(World(330, 200));
    ExpectPixel(dim.SectPos, {320, 200}, "second arc end");
    ExpectPixel(dim.FirstPos, {380, 260}, "first arc end at the same radius");
    // Grip 3 moves the text freely.
    const POINT tp = Pixel(dim.TextPos);
    ASSERT_TRUE(dim.PickGrip(tp.x, tp.y));
    dim.EndGripDrag(World(100, 100));
    ExpectPixel(dim.TextPos, {100, 100}, "text");
}

TEST_F(DimensionHit, AngularGripDraggedOntoTheVertexStaysFiniteAndComesBack)
{
    const POINT v = {320, 260};
    CKVMDAngler dim;
    PlaceAngular(dim, v, 0.0, 90.0, 100);
    ASSERT_TRUE(dim.PickGrip(420, 260));
    // At the vertex the arc's radius is 0, and a direction taken from vertex to arc end has no
    // length. Normalizing it without a guard would put NaN into the points and from there into the
    // file.
    dim.EndGripDrag(dim.InterPt);
    for (const CKVGePoint* p : {&dim.FirstPos, &dim.SectPos, &dim.TextPos})
        EXPECT_TRUE(Finite(*p));
    EXPECT_TRUE(std::isfinite(dim.TextAngle));
    // Drawing works out the arc's radius, so it has to cope with the collapsed shape as well.
    dim.Draw(m_canvas.DC(), TRUE);
    EXPECT_TRUE(std::isfinite(dim.ArcRadius));
    CString text;
    dim.WriteXml(text);
    EXPECT_EQ(text.Find("nan"), -1) << (LPCSTR)text;
    EXPECT_EQ(text.Find("inf"), -1) << (LPCSTR)text;
    // Dragged out again, the arc end follows its own line.
    ASSERT_TRUE(dim.PickGrip(v.x, v.y));
    // Both arc ends lie on the vertex now, and the lowest number is picked.
    ASSERT_EQ(dim.GripIndex, 1);
    // The ray can no longer be read from the arc end, which coincides with the vertex, so it must
    // come from the measured edge. The end lands 80 pixels out on the level ray, and the other one
    // 80 up at y 180.
    dim.EndGripDrag(World(400, 255));
    ExpectPixel(dim.FirstPos, {400, 260}, "first arc end");
    ExpectPixel(dim.SectPos, {320, 180}, "second arc end");
}

TEST_F(DimensionHit, RadiusKneeGripPlacesLeaderLandingAndValueAgain)
{
    const POINT c = {320, 240};
    CKVMDRadius dim;
    PlaceRadius(dim, c, 0.0, 3.14159265358979, 80);
    dim.EndArrowPt = World(480, 0);
    dim.PlaceLeader(World(420, 120));
    dim.TextPt = World(484, 120);
    // A text no measurement gives, so it shows whether the value is written again.
    dim.TextContent = "edited";
    const CKVGePoint centre = dim.CenterPt;
    // Within the sweep: the tip on the circle towards the knee, the knee where dragged.
    ASSERT_TRUE(dim.PickGrip(420, 120));
    // The knee is 80 pixels right of the centre and 80 above it, a direction of 45 degrees and so
    // within the sweep from 0 to pi. The tip goes 80 pixels from the centre that way. The landing
    // drops from y 120 to 160, and the text goes down with it by the same 40.
    dim.EndGripDrag(World(400, 160));
    const POINT a = Pixel(dim.ArrowStart);
    EXPECT_NEAR(std::hypot(a.x - c.x, a.y - c.y), 80.0, 1.5);
    EXPECT_NEAR(std::atan2(double(c.y - a.y), double(a.x - c.x)), std::atan2(80.0, 80.0), 0.02);
    ExpectPixel(dim.PostionPt, {400, 160}, "knee");
    ExpectPixel(dim.EndArrowPt, {480, 160}, "landing end at the knee's height");
    ExpectPixel(dim.TextPt, {484, 160}, "text along with the landing");
    // The value is written again from the radius, whatever the text was.
    EXPECT_EQ(dim.TextContent, dim.FormatValue());
    // Outside the sweep, below the centre and nearer its end: the tip on that end; the radius line is level, so the
    // knee stands on it at the position's x.
    ASSERT_TRUE(dim.PickGrip(400, 160));
    // About 207 degrees, outside the sweep, some 27 from its end at 180 and much further from its
    // start. The tip is held at the end, and the knee keeps its x of 200 but takes the centre's
    // height.
    dim.EndGripDrag(World(200, 300));
    // Checked against the radius and not in pixels: the tip must lie on the arc's end itself, not
    // just look as if it did.
    EXPECT_NEAR(dim.ArrowStart.m_dPtx, centre.m_dPtx - dim.Radius, dim.Radius * 1e-9);
    EXPECT_NEAR(dim.ArrowStart.m_dPty, centre.m_dPty, dim.Radius * 1e-9);
    ExpectPixel(dim.PostionPt, {200, 240}, "knee on the radius line");
    // Nearer the start, the knee meets the start's radius line at the position's height.
    ASSERT_TRUE(dim.PickGrip(200, 240));
    // About 18 degrees below the start of the sweep, so this time the tip goes to the start, on
    // the right of the centre.
    dim.EndGripDrag(World(500, 300));
    EXPECT_NEAR(dim.ArrowStart.m_dPtx, centre.m_dPtx + dim.Radius, dim.Radius * 1e-9);
    ExpectPixel(dim.PostionPt, {500, 240}, "knee on the level radius line");
    // Dragged about and back where it started: the measured centre never moved.
    ASSERT_TRUE(dim.PickGrip(500, 240));
    dim.DragGrip(World(300, 250));
    dim.EndGripDrag(World(420, 120));
    // Compared exactly, because the centre must not be worked out again at all: even tiny errors
    // would add up over many drags.
    EXPECT_EQ(dim.CenterPt.m_dPtx, centre.m_dPtx);
    EXPECT_EQ(dim.CenterPt.m_dPty, centre.m_dPty);
}

TEST_F(DimensionHit, RadiusLandingAndTextGripsMoveOnlySideways)
{
    CKVMDRadius dim;
    PlaceRadius(dim, {320, 240}, 0.0, 3.14159265358979, 80);
    dim.EndArrowPt = World(480, 0);
    dim.PlaceLeader(World(420, 120));
    // Four pixels right of the landing's end and three above it, so neither grip is within reach
    // of a pick on the other.
    dim.TextPt = World(484, 117);
    dim.TextContent = "kept";
    ASSERT_TRUE(dim.PickGrip(480, 120));
    ASSERT_EQ(dim.GripIndex, 2);
    // Of the 40 pixels right and 30 down only the first count, and the text goes along from 484 to
    // 524. The knee stays, so the landing just grows longer.
    dim.EndGripDrag(World(520, 150));
    ExpectPixel(dim.EndArrowPt, {520, 120}, "landing end");
    ExpectPixel(dim.TextPt, {524, 117}, "text");
    ExpectPixel(dim.PostionPt, {420, 120}, "knee");
    EXPECT_EQ(dim.TextContent, "kept");
    ASSERT_TRUE(dim.PickGrip(524, 117));
    ASSERT_EQ(dim.GripIndex, 3);
    // Unlike the landing's end, the text goes where it is dropped, in both directions, and takes
    // nothing with it.
    dim.EndGripDrag(World(300, 400));
    ExpectPixel(dim.TextPt, {300, 400}, "text");
}

TEST_F(DimensionHit, RadiusSpanCoversACircleAndNothingOfAnEmptyArc)
{
    const POINT c = {320, 240};
    // The angles are in radians, counterclockwise on the drawing, so a point below the centre on
    // the screen has an angle above pi. An end smaller than the start means that the arc passes
    // through 0: from 5.5 to 0.5 it contains (400, 250), at about 6.16, but not (240, 240), at pi.
    struct Case
    {
        const char* name;
        double a1, a2;
        POINT to;
        bool bWithin;
    } cases[] = {
        {"circle from 0 to 2 pi", 0.0, 2.0 * 3.14159265358979, {320, 340}, true},
        {"circle as a file gives it", 0.0, 6.283, {400, 241}, true},
        {"empty arc, off its direction", 1.0, 1.0, {320, 140}, false},
        {"arc across the x axis", 5.5, 0.5, {400, 250}, true},
        {"arc across the x axis, outside", 5.5, 0.5, {240, 240}, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        CKVMDRadius dim;
        PlaceRadius(dim, c, k.a1, k.a2, 80);
        dim.PlaceLeader(World(k.to.x, k.to.y));
        // Within the span the knee is where it was put; outside, on the radius line to an arc end.
        const POINT knee = Pixel(dim.PostionPt);
        // An empty arc must not be taken for a full circle, although start and end coincide in
        // both. With 1.0 to 1.0, a knee asked for straight above the centre is moved to the radius
        // line at 1.0.
        EXPECT_EQ(knee.x == k.to.x && knee.y == k.to.y, k.bWithin) << Where(knee);
        EXPECT_TRUE(Finite(dim.ArrowStart));
    }
}

TEST_F(DimensionHit, RadiusValueFollowsTheViewsPrecisionScaleAndUnit)
{
    // The number is the radius times the drawing's scale: 12.5 times 2 with no decimals gives 25.
    // Precisions of 7 and -1 both give four decimals. Blanks around the unit are dropped, and a
    // unit of nothing but blanks or a tab adds no space after the number.
    struct Case
    {
        int nPrecision;
        double dScale;
        const char* pszUnit;
        const char* pszText;
    } cases[] = {
        {2, 1.0, " mm ", "R12.50 mm"}, {2, 1.0, "", "R12.50"}, {7, 1.0, "", "R12.5000"}, {0, 2.0, "in", "R25 in"},
        {-1, 1.0, "\t", "R12.5000"},   {3, 0.5, "m", "R6.250 m"},
    };
    // The settings belong to the view, so they are kept here and put back after the loop. The
    // checks inside are EXPECT, which does not leave the test early, so the restoring lines are
    // reached even after a mismatch.
    const int nPrecision = m_view.m_nPrecision;
    const double dScale = m_view.m_dDrawingScale;
    const CString strUnit = m_view.m_strUnitName;
    for (const Case& c : cases)
    {
        m_view.m_nPrecision = c.nPrecision;
        m_view.m_dDrawingScale = c.dScale;
        m_view.m_strUnitName = c.pszUnit;
        CKVMDRadius dim;
        // FormatValue takes precision, scale and unit from this view, so it is set although
        // nothing is drawn.
        dim.m_pView = &m_view;
        dim.Radius = 12.5;
        EXPECT_EQ(dim.FormatValue(), c.pszText);
    }
    m_view.m_nPrecision = nPrecision;
    m_view.m_dDrawingScale = dScale;
    m_view.m_strUnitName = strUnit;
}
