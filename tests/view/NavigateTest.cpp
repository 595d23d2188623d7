// Pixels and drawing coordinates through the active view, and the pan and zoom steps that move it.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>

#include "SnapDrawing.h"
#include "control/QuillonApp.h"
#include "kit/OdError.h"
#include "kit/gs/DbGsManager.h"
#include "kit/gs/GsRasterDevice.h"
#include "view/DwgCtrl.h"
#include "view/KitStrings.h"

namespace {

// Fixture with a real window: the application object is started once for the suite, while each
// test gets its own container, view and freshly opened sample drawing. Tests therefore start from
// the same view position, and a pan, zoom or layout change in one cannot reach the next.
class Navigate : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { theApp.InitInstance(); }
    static void TearDownTestSuite() { theApp.ExitInstance(); }

    void SetUp() override
    {
        m_hParent = CreateWindowA("STATIC", "container", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 660, 500, nullptr,
                                  nullptr, nullptr, nullptr);
        // Attach gives m_parent the handle of a window made outside MFC, so that it can serve as
        // the parent of the view.
        m_parent.Attach(m_hParent);
        ASSERT_TRUE(m_view.CreateView(&m_parent, CRect(0, 0, 640, 480), 0));
        char path[MAX_PATH];
        GetFullPathNameA(QUILLON_SOURCE_DIR "/samples/plan.dxf", MAX_PATH, path, nullptr);
        ASSERT_EQ(m_view.OpenDrawing(path), 1);
    }
    void TearDown() override
    {
        // The child goes first. Detach then takes the handle away from m_parent, so its destructor
        // will not destroy the container a second time.
        m_view.DestroyWindow();
        m_parent.Detach();
        DestroyWindow(m_hParent);
    }

    // The pixel at which the drawing point under p is now shown.
    POINT Follow(const CKVGePoint& w)
    {
        // Starts outside the view, so a transform that writes nothing cannot pass for a valid
        // pixel.
        POINT q = {-1, -1};
        m_view.TransPtPaperToPix(w, q);
        return q;
    }

    HWND m_hParent = nullptr;
    CWnd m_parent;
    CDwgCtrl m_view;
};

} // namespace

TEST_F(Navigate, PixelsGoToTheDrawingAndBack)
{
    // Inside the window and beyond each of its edges.
    for (POINT p : {POINT{1, 1}, POINT{320, 240}, POINT{639, 10}, POINT{17, 470}, POINT{-5, -7}, POINT{-300, 700},
                    POINT{900, -40}})
    {
        CKVGePoint w;
        m_view.TransPtPixToPaper(p.x, p.y, w);
        POINT q = Follow(w);
        EXPECT_EQ(q.x, p.x);
        EXPECT_EQ(q.y, p.y);
    }
}

TEST_F(Navigate, PanMovesTheDrawingByThePixelsGiven)
{
    CKVGePoint w;
    m_view.TransPtPixToPaper(200, 150, w);
    // Positive x moves the drawing right and negative y moves it up: 200 + 25 = 225 and 150 - 10 =
    // 140.
    m_view.Pan(25, -10);
    POINT q = Follow(w);
    EXPECT_EQ(q.x, 225);
    EXPECT_EQ(q.y, 140);
}

TEST_F(Navigate, WheelZoomKeepsThePointUnderTheCursor)
{
    CKVGePoint w, corner0, corner1;
    m_view.TransPtPixToPaper(100, 300, w);
    m_view.TransPtPixToPaper(0, 0, corner0);
    m_view.TransPtPixToPaper(639, 0, corner1);
    double widthBefore = std::fabs(corner1.m_dPtx - corner0.m_dPtx);
    POINT screen = {100, 300};
    // ZoomAtCursor takes screen coordinates, as a wheel message delivers them, so the client point
    // is converted first.
    ClientToScreen(m_view.GetSafeHwnd(), &screen);
    // 120 is one notch of the wheel.
    m_view.ZoomAtCursor(screen.x, screen.y, 120);
    POINT q = Follow(w);
    EXPECT_NEAR(q.x, 100, 1);
    EXPECT_NEAR(q.y, 300, 1);
    // The corners are read again after the zoom. The check of the small delta further down relies
    // on this new corner0.
    m_view.TransPtPixToPaper(0, 0, corner0);
    m_view.TransPtPixToPaper(639, 0, corner1);
    EXPECT_NEAR(widthBefore / std::fabs(corner1.m_dPtx - corner0.m_dPtx), 1.333, 0.01);

    // A small delta does nothing.
    m_view.ZoomAtCursor(screen.x, screen.y, 60);
    m_view.TransPtPixToPaper(0, 0, corner1);
    EXPECT_DOUBLE_EQ(corner1.m_dPtx, corner0.m_dPtx);
}

TEST_F(Navigate, ZoomWindowFillsTheViewWithTheRectangle)
{
    CKVGePoint center;
    // (150, 100) is the middle of the rectangle from (100, 50) to (200, 150), so it must land at
    // (320, 240), the middle of the 640 by 480 view.
    m_view.TransPtPixToPaper(150, 100, center);
    m_view.ZoomWindowIn(100, 50, 200, 150);
    POINT q = Follow(center);
    EXPECT_NEAR(q.x, 320, 1);
    EXPECT_NEAR(q.y, 240, 1);
}

TEST_F(Navigate, ZoomInAndOutUseTheirOwnFactors)
{
    // Measures how much of the drawing 600 pixels cover; zooming in makes this smaller.
    auto width = [&]() {
        CKVGePoint a, b;
        m_view.TransPtPixToPaper(0, 0, a);
        m_view.TransPtPixToPaper(600, 0, b);
        return std::fabs(b.m_dPtx - a.m_dPtx);
    };
    double w0 = width();
    m_view.ZoomIn();
    EXPECT_NEAR(w0 / width(), 1.33, 1e-6);
    double w1 = width();
    m_view.ZoomOut();
    // The factors are not inverses: 1.33 * 0.75 = 0.9975, so one step in and one step out leaves
    // the view slightly wider than before.
    EXPECT_NEAR(w1 / width(), 0.75, 1e-6);
    EXPECT_EQ(g_nToolKind, 2);
    EXPECT_EQ(g_bToolActive, 1);
}

TEST_F(Navigate, FarPointsStayAtTheEdgeOfThePixelRange)
{
    CKVGePoint a, b;
    m_view.TransPtPixToPaper(0, 0, a);
    m_view.TransPtPixToPaper(100, 0, b);
    const double unitsPerPixel = std::fabs(b.m_dPtx - a.m_dPtx) / 100.0;
    // Points 1e12 pixels away left, right, above and below.
    const double dFar = 1e12 * unitsPerPixel;
    POINT q = {};
    m_view.TransXyzPaperToPix(a.m_dPtx + dFar, a.m_dPty, 0, q);
    EXPECT_EQ(q.x, 2147483647L);
    m_view.TransXyzPaperToPix(a.m_dPtx - dFar, a.m_dPty, 0, q);
    EXPECT_EQ(q.x, -2147483647L);
    m_view.TransXyzPaperToPix(a.m_dPtx, a.m_dPty + dFar, 0, q);
    EXPECT_EQ(q.y, -2147483647L);
    m_view.TransXyzPaperToPix(a.m_dPtx, a.m_dPty - dFar, 0, q);
    EXPECT_EQ(q.y, 2147483647L);
}

TEST(NavigateWithoutDrawing, TransformsLeaveTheirOutputUnchanged)
{
    // This view has neither a window nor a drawing. The transforms must return without writing,
    // and the last two calls only have to come back.
    CDwgCtrl view;
    CKVGePoint w(1, 2, 3);
    view.TransPtPixToPaper(10, 10, w);
    EXPECT_EQ(w.m_dPtx, 1);
    POINT p = {7, 8};
    view.TransXyzPaperToPix(0, 0, 0, p);
    EXPECT_EQ(p.x, 7);
    view.ZoomAll();
    view.Pan(3, 3);
}

namespace {

WNDPROC g_viewProc = nullptr;
int g_paints = 0;

LRESULT CALLBACK CountPaints(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT)
        ++g_paints;
    return CallWindowProcA(g_viewProc, hWnd, message, wParam, lParam);
}

} // namespace

TEST_F(Navigate, ZoomAllShowsTheExtentsAsOpenedInOneFrame)
{
    CKVGePoint w;
    m_view.TransPtPixToPaper(100, 80, w);
    m_view.ZoomIn();
    m_view.ZoomIn();
    m_view.Pan(40, -25);
    ASSERT_NE(Follow(w).x, 100);

    g_paints = 0;
    g_viewProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(m_view.GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountPaints)));
    m_view.ZoomAll();
    SetWindowLongPtrA(m_view.GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_viewProc));
    EXPECT_EQ(g_paints, 1);
    POINT q = Follow(w);
    EXPECT_EQ(q.x, 100);
    EXPECT_EQ(q.y, 80);
}

TEST_F(Navigate, RotateTurnsTheViewAndAFullTurnShowsItAsBefore)
{
    CKVGePoint right;
    // 100 pixels to the right of the centre at (320, 240).
    m_view.TransPtPixToPaper(420, 240, right);
    m_view.Rotate(90.0f);
    POINT q = Follow(right);
    // A quarter turn puts a point beside the centre above or below it.
    EXPECT_NEAR(q.x, 320, 1);
    // The absolute value accepts either direction of turning.
    EXPECT_NEAR(std::abs(q.y - 240), 100, 1);
    // Rotation adds to the current one: 90 + 270 makes a full turn and brings the point back.
    m_view.Rotate(270.0f);
    q = Follow(right);
    EXPECT_NEAR(q.x, 420, 1);
    EXPECT_NEAR(q.y, 240, 1);
    m_view.Rotate(360.0f);
    q = Follow(right);
    EXPECT_NEAR(q.x, 420, 1);
    EXPECT_NEAR(q.y, 240, 1);
}

TEST_F(Navigate, SwitchingLayoutsRebuildsTheDeviceAndKeepsTheNameAskedFor)
{
    m_view.SwitchLayout("Sheet");
    EXPECT_STREQ(static_cast<const char*>(m_view.m_strCurLayout), "Sheet");
    ASSERT_TRUE(m_view.m_pDevice);
    EXPECT_EQ(FromKitString(m_view.m_pDb->findActiveLayout()).CompareNoCase("Sheet"), 0);

    // A layout the drawing does not have: the kit refuses it, the name stays.
    EXPECT_THROW(m_view.SwitchLayout("Nowhere"), OdError);
    EXPECT_STREQ(static_cast<const char*>(m_view.m_strCurLayout), "Nowhere");
    EXPECT_EQ(FromKitString(m_view.m_pDb->findActiveLayout()).CompareNoCase("Sheet"), 0);

    // A valid name after the refusal must still work, so the failed switch has not left the view
    // stuck.
    m_view.SwitchLayout("Model");
    EXPECT_EQ(FromKitString(m_view.m_pDb->findActiveLayout()).CompareNoCase("Model"), 0);
}

using snapdrawing::UnitsPerPixel;

TEST_F(Navigate, ZoomWindowKeepsTheRectangleToTheClientArea)
{
    struct Case
    {
        const char* how;
        CRect asked, zoomed;
    } cases[] = {
        {"inside", {100, 50, 200, 150}, {100, 50, 200, 150}},
        {"over the left and top", {-60, -40, 200, 150}, {0, 0, 200, 150}},
        {"over the right and bottom", {500, 300, 900, 700}, {500, 300, 640, 480}},
        {"over every side", {-100, -100, 1000, 1000}, {0, 0, 640, 480}},
        {"given from the lower right", {200, 150, 100, 50}, {100, 50, 200, 150}},
    };
    for (const Case& c : cases)
    {
        m_view.ZoomExtents();
        CKVGePoint centre;
        m_view.TransXyPixToPaper((c.zoomed.left + c.zoomed.right) / 2, (c.zoomed.top + c.zoomed.bottom) / 2, centre);
        double before = UnitsPerPixel(m_view);
        m_view.ZoomWindowIn(static_cast<short>(c.asked.left), static_cast<short>(c.asked.top),
                            static_cast<short>(c.asked.right), static_cast<short>(c.asked.bottom));
        POINT q = Follow(centre);
        EXPECT_NEAR(q.x, 320, 1) << c.how;
        EXPECT_NEAR(q.y, 240, 1) << c.how;
        double factor = std::min(640.0 / c.zoomed.Width(), 480.0 / c.zoomed.Height());
        EXPECT_NEAR(before / UnitsPerPixel(m_view), factor, 1e-6) << c.how;
    }
    // A rectangle without width changes nothing.
    double before = UnitsPerPixel(m_view);
    m_view.ZoomWindowIn(100, 50, 100, 150);
    EXPECT_DOUBLE_EQ(UnitsPerPixel(m_view), before);
}

TEST_F(Navigate, ZoomWinDrawingUnitZoomsToItsWindowAlsoOutsideTheView)
{
    struct Case
    {
        const char* how;
        POINT from, to; // pixels of the drawing window's corners before the zoom
    } cases[] = {
        {"inside the view", {100, 50}, {200, 150}},
        {"partly outside", {-50, 100}, {50, 200}},
        {"wholly outside", {-300, -200}, {-200, -100}},
        {"beyond 16-bit pixels", {40000, 40000}, {40100, 40100}},
    };
    for (const Case& c : cases)
    {
        m_view.ZoomExtents();
        CKVGePoint a, b, centre;
        m_view.TransXyPixToPaper(c.from.x, c.from.y, a);
        m_view.TransXyPixToPaper(c.to.x, c.to.y, b);
        m_view.TransXyPixToPaper((c.from.x + c.to.x) / 2.0, (c.from.y + c.to.y) / 2.0, centre);
        double before = UnitsPerPixel(m_view);
        m_view.ZoomWinDrawingUnit(a.m_dPtx, a.m_dPty, a.m_dPtz, b.m_dPtx, b.m_dPty, b.m_dPtz);
        POINT q = Follow(centre);
        EXPECT_NEAR(q.x, 320, 1) << c.how;
        EXPECT_NEAR(q.y, 240, 1) << c.how;
        EXPECT_NEAR(before / UnitsPerPixel(m_view), 4.8, 1e-3) << c.how << ": 100 by 100 pixels fill 480";
    }
}

TEST_F(Navigate, ViewportOfTheScreenViewIsTheClientArea)
{
    CRect rc = m_view.GetViewportRect(m_view.GetActiveView());
    EXPECT_EQ(rc, CRect(0, 0, 640, 480));
    EXPECT_TRUE(m_view.GetViewportRect(nullptr).IsRectEmpty());
}

TEST_F(Navigate, PanViewByPixelsMovesThePrinterViewOnlyWithItsFlag)
{
    // Without a printer device the flag moves nothing.
    CKVGePoint w;
    m_view.TransPtPixToPaper(200, 150, w);
    m_view.PanViewByPixels(25, -10, TRUE);
    POINT q = Follow(w);
    EXPECT_EQ(q.x, 200);
    EXPECT_EQ(q.y, 150);

    // A second device over the same drawing stands for the printer's.
    OdSmartPtr<OdGsRasterDevice> printer = odMake<OdGsRasterDevice>();
    m_view.m_pPrintDevice = OdDbGsManager::setupActiveLayoutViews(printer.get(), m_view.m_pGiCtx.get());
    ASSERT_TRUE(m_view.m_pPrintDevice);
    m_view.m_pPrintDevice->onSize(OdGsDCRect(0, 800, 600, 0));
    OdGsView* pPrint = m_view.GetPrintView();
    ASSERT_NE(pPrint, nullptr);
    OdGePoint3d p = pPrint->deviceToWorldMatrix() * OdGePoint3d(300, 200, 0);
    m_view.PanViewByPixels(25, -10, TRUE);
    OdGePoint3d moved = pPrint->worldToDeviceMatrix() * p;
    EXPECT_NEAR(moved.x, 325, 1e-6);
    EXPECT_NEAR(moved.y, 190, 1e-6);
    q = Follow(w);
    EXPECT_EQ(q.x, 200) << "the screen stays";
    EXPECT_EQ(q.y, 150);
    m_view.PanViewByPixels(25, -10, FALSE);
    q = Follow(w);
    EXPECT_EQ(q.x, 225);
    EXPECT_EQ(q.y, 140);
    m_view.m_pPrintDevice = OdGsDevicePtr();
}

TEST_F(Navigate, RedrawAllTellsTheDeviceTheWindowSizeAgain)
{
    m_view.m_pDevice->onSize(OdGsDCRect(0, 100, 50, 0));
    EXPECT_EQ(m_view.RedrawAll(0), 0);
    const OdGsDCRect& rc = m_view.m_pDevice->outputRect();
    EXPECT_EQ(rc.m_min.x, 0);
    EXPECT_EQ(rc.m_max.x, 640);
    EXPECT_EQ(rc.m_min.y, 480);
    EXPECT_EQ(rc.m_max.y, 0);
}
