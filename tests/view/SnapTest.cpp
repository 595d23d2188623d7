// Snapping under the cursor: which point of which entity a pick a few pixels off finds, the tolerance that a zoom
// or an open sets, and the dotted outline that marks the snapped entity.
#include "SnapDrawing.h"

#include <string>

namespace {

using snapdrawing::Shapes;

// Opens the Shapes drawing in the view window and paints it before a test body runs. The tests
// turn a drawing point into a pixel with Pixel(), shift it by a few pixels and hand it to
// SnapToEntity or HitEntityAt. The outcome is read back from the view's members: the kind, the
// snapped point in drawing units and in pixels, and the outline kept in m_editObject. Pixel() and
// UnitsPerPixel() follow the current zoom, so a value taken before a zoom does not hold after it.
class Snap : public snapdrawing::ViewWindow
{
protected:
    void SetUp() override
    {
        ViewWindow::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone; without this check
        // the drawing would be opened in a view that has no window.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(m_view.OpenDatabase(Shapes::Make(4)), 1);
        // Paints at once, because no message loop runs here and a later GetPixel needs the drawing
        // on the screen.
        UpdateWindow(m_view.m_hWnd);
    }
};

} // namespace

TEST_F(Snap, ToleranceIsThreePixelsOfTheDrawingRightAfterTheOpen)
{
    EXPECT_NE(m_view.m_dNearest, kNoSnapTolerance);
    EXPECT_NEAR(m_view.m_dNearest, 3 * UnitsPerPixel(), 1e-9);
    // A zoom keeps it at three pixels of the new scale.
    m_view.ZoomIn();
    // UnitsPerPixel() is measured anew here, so a tolerance left over from the old scale would
    // fail.
    EXPECT_NEAR(m_view.m_dNearest, 3 * UnitsPerPixel(), 1e-9);
}

TEST_F(Snap, ToleranceIsValidAfterOpeningADrawingFile)
{
    // A second view, so the tolerance must come from opening the file and not from the fixture's
    // drawing.
    CDwgCtrl view;
    char path[MAX_PATH];
    GetFullPathNameA(QUILLON_SOURCE_DIR "/samples/plan.dxf", MAX_PATH, path, nullptr);
    ASSERT_TRUE(view.CreateView(&m_parent, CRect(0, 0, 400, 300), 0));
    ASSERT_EQ(view.OpenDrawing(path), 1);
    CKVGePoint a, b;
    view.TransPtPixToPaper(0, 0, a);
    // UnitsPerPixel() asks m_view, so this view's three pixels are measured directly, here along
    // y.
    view.TransPtPixToPaper(0, 3, b);
    EXPECT_NEAR(view.m_dNearest, a.DistanceTo(b), 1e-9);
    view.DestroyWindow();
}

TEST_F(Snap, PicksAFewPixelsOffFindTheCharacteristicPoints)
{
    // An arc length divided by the radius gives the angle: at 0.25 units per pixel, 4.5 pixels are
    // 1.125 units, or about 0.056 radians on the radius of 20.
    const double dUnit = UnitsPerPixel();
    // 4.5 pixels along the arc's circle past its end: not near the end, but the pick box still touches the arc.
    const double beyond = M_PI / 2 + 4.5 * dUnit / Shapes::kArcRadius;
    // The pick pixel as an offset from the pixel of a drawing point; what it snaps to.
    struct Case
    {
        const char* what;
        OdGePoint3d around;
        int dx, dy;
        bool snaps;
        // 0 for an end, 1 for a centre, 2 for a midpoint, -1 where nothing snaps.
        int kind;
        OdGePoint3d snapped;
        OdGePoint3d from, to; // a midpoint's line
    } cases[] = {
        {"line start", Shapes::LineStart(), 2, 1, true, 0, Shapes::LineStart()},
        {"line end", Shapes::LineEnd(), -1, 2, true, 0, Shapes::LineEnd()},
        {"2 pixels beyond the line end, in line", Shapes::LineEnd(), 2, 0, true, 0, Shapes::LineEnd()},
        {"line midpoint", OdGePoint3d(50, 0, 0), 2, -2, true, 2, OdGePoint3d(50, 0, 0), Shapes::LineStart(),
         Shapes::LineEnd()},
        {"4 pixels off the midpoint, on the line", OdGePoint3d(50, 0, 0), 4, 0, false, -1, OdGePoint3d()},
        {"small circle's centre", Shapes::SmallCenter(), 1, 1, true, 1, Shapes::SmallCenter()},
        {"centre of a circle whose outline is far from the box", Shapes::CircleCenter(), 0, 0, false, -1,
         OdGePoint3d()},
        {"2 pixels outside the circle", Shapes::CircleCenter() + OdGeVector3d(Shapes::kCircleRadius + 2 * dUnit, 0, 0),
         0, 0, true, 1, Shapes::CircleCenter()},
        {"arc start", Shapes::ArcStart(), 1, -2, true, 0, Shapes::ArcStart()},
        {"arc end", Shapes::ArcEnd(), -2, 1, true, 0, Shapes::ArcEnd()},
        {"on the arc's circle just beyond its end", Shapes::ArcCenter() + OdGeVector3d(std::cos(beyond), std::sin(beyond), 0) * Shapes::kArcRadius,
         0, 0, true, 1, Shapes::ArcCenter()},
        {"polyline's straight piece", OdGePoint3d(40, 120, 0), 1, 1, true, 2, OdGePoint3d(40, 120, 0),
         Shapes::PolyStart(), Shapes::PolyCorner()},
        {"polyline's arc piece", Shapes::PolyBulge(), 0, 0, false, -1, OdGePoint3d()},
        {"line of a block in a block", Shapes::NestedEnd(), 1, 2, true, 0, Shapes::NestedEnd()},
        {"short line's start pixel", Shapes::ShortStart(), 0, 0, true, 0, Shapes::ShortStart()},
        {"empty drawing", OdGePoint3d(120, 90, 0), 0, 0, false, -1, OdGePoint3d()},
    };
    for (const Case& c : cases)
    {
        // Clears the kind of the previous case, so a failed snap can be seen to leave it alone.
        m_view.m_nSnapKind = -1;
        POINT pick = Offset(Pixel(c.around), c.dx, c.dy);
        // SnapToEntity moves the point it is given; pick keeps the original for comparison.
        POINT pt = pick;
        BOOL snapped = m_view.SnapToEntity(pt);
        EXPECT_EQ(snapped != FALSE, c.snaps) << c.what;
        if (!c.snaps)
        {
            EXPECT_EQ(pt.x, pick.x) << c.what << ": a failed snap leaves the point";
            EXPECT_EQ(m_view.m_nSnapKind, -1) << c.what;
            continue;
        }
        EXPECT_EQ(m_view.m_nSnapKind, c.kind) << c.what;
        EXPECT_NEAR(m_view.m_ptSnap.x, c.snapped.x, 1e-9) << c.what;
        EXPECT_NEAR(m_view.m_ptSnap.y, c.snapped.y, 1e-9) << c.what;
        EXPECT_NEAR(m_view.m_ptSnap.z, c.snapped.z, 1e-9) << c.what;
        POINT expected = Pixel(c.snapped);
        if (c.kind == 2)
        {
            // A midpoint's pixel is halfway between the end pixels, in whole pixels.
            POINT a = Pixel(c.from), b = Pixel(c.to);
            // The division drops the half: ends at x 100 and 305 give 202, which may differ from
            // the pixel of the drawing's own midpoint.
            expected = POINT{(a.x + b.x) / 2, (a.y + b.y) / 2};
        }
        EXPECT_EQ(m_view.m_ptSnapPix.x, expected.x) << c.what;
        EXPECT_EQ(m_view.m_ptSnapPix.y, expected.y) << c.what;
        EXPECT_EQ(pt.x, expected.x) << c.what << ": the point moves to the snapped pixel";
        EXPECT_EQ(pt.y, expected.y) << c.what;
    }
}

TEST_F(Snap, WithoutADrawingNothingSnaps)
{
    // This view has neither a window nor a database, so both calls must return before they need
    // one.
    CDwgCtrl view;
    POINT pt = {10, 10};
    EXPECT_FALSE(view.SnapToEntity(pt));
    EXPECT_FALSE(view.HitEntityAt(10, 10));
    EXPECT_FALSE(view.m_bPickDirty);
}

TEST_F(Snap, OutlineFollowsTheSnappedEntityAndAZoomLeavesNothingToErase)
{
    POINT lineStart = Pixel(Shapes::LineStart()), circleCenter = Pixel(Shapes::CircleCenter());
    HDC hdc = GetDC(m_view.m_hWnd);
    COLORREF before = GetPixel(hdc, lineStart.x, lineStart.y);

    ASSERT_TRUE(m_view.HitEntityAt(lineStart.x + 1, lineStart.y));
    EXPECT_TRUE(m_view.m_bPickDirty);
    EXPECT_EQ(m_view.m_editObject.m_nHighlight, CEditObject::kLine);
    EXPECT_EQ(m_view.m_editObject.m_ptLastLineStart.x, lineStart.x);
    // Exclusive or with red turns a black pixel red and a white one cyan, so the expected colour
    // depends on what was there before.
    EXPECT_EQ(GetPixel(hdc, lineStart.x, lineStart.y), before ^ RGB(255, 0, 0)) << "red by exclusive or";

    POINT onCircle = Pixel(Shapes::CircleCenter() + OdGeVector3d(0, Shapes::kCircleRadius, 0));
    ASSERT_TRUE(m_view.HitEntityAt(onCircle.x, onCircle.y));
    EXPECT_EQ(m_view.m_editObject.m_nHighlight, CEditObject::kCircle);
    EXPECT_EQ(m_view.m_editObject.m_ptLastCircleCenter.x, circleCenter.x);
    // m_dNearest spans three pixels, so 3 / m_dNearest is pixels per unit: with 0.75, the radius
    // 15 becomes 60 pixels, and the 0.5 rounds to the nearest.
    EXPECT_EQ(m_view.m_editObject.m_nLastCircleRadius,
              static_cast<int>(Shapes::kCircleRadius * 3 / m_view.m_dNearest + 0.5));
    // Drawing the first outline a second time by exclusive or brings the old colour back.
    EXPECT_EQ(GetPixel(hdc, lineStart.x, lineStart.y), before) << "only the second outline stays";

    // A failed snap leaves the outline where it is.
    EXPECT_FALSE(m_view.HitEntityAt(Pixel(OdGePoint3d(120, 90, 0)).x, Pixel(OdGePoint3d(120, 90, 0)).y));
    EXPECT_EQ(m_view.m_editObject.m_nHighlight, CEditObject::kCircle);

    // A zoom while the measure tool runs: the redraw wiped the outline, nothing is left to erase.
    m_view.StartMeasure();
    m_view.ZoomIn();
    // Were the outline still recorded, the next erase would draw it onto the fresh picture instead
    // of removing it.
    EXPECT_EQ(m_view.m_editObject.m_nHighlight, CEditObject::kNone);
    ReleaseDC(m_view.m_hWnd, hdc);
}

// The limit is inclusive and measured along the diagonal: (2, 2) is 2.83 away and passes, (3, 1)
// is 3.16 away and fails, though neither of its offsets exceeds 3.
TEST(EditObject, NearIsWithinThreePixelsInAStraightLine)
{
    struct Case
    {
        POINT a, b;
        bool close;
    } cases[] = {
        {{0, 0}, {3, 0}, true}, {{0, 0}, {0, -3}, true}, {{0, 0}, {2, 2}, true},
        {{0, 0}, {3, 1}, false}, {{0, 0}, {4, 0}, false}, {{10, 10}, {8, 12}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CEditObject::IsNear(c.a, c.b) != FALSE, c.close) << c.b.x << "," << c.b.y;
}
