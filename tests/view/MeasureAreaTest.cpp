// The measure and area tools driven by mouse messages: the measure dialog's points, distance and unit name, the
// area report after the right button, and how a zoom in between hands the button back.
#include "SnapDrawing.h"

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "dialogs.h"
#include "support/ModalScript.h"

namespace {

using snapdrawing::Shapes;
using snapdrawing::Square;
using testsupport::ModalScript;

// The buffer starts zeroed, so a control that is not there reads as an empty string. Text beyond
// 255 characters is cut.
std::string ItemText(HWND hDlg, int nID)
{
    char buf[256] = {};
    GetDlgItemTextA(hDlg, nID, buf, sizeof buf);
    return buf;
}

// What the measure dialog showed.
struct MeasureShown
{
    // Stays false if no dialog came up, so tests assert it before they look at the strings.
    bool shown = false;
    std::string unit, distance, startX, startY, startZ, endX, endY, endZ;
};

// The returned step holds a reference to out and runs later, while the dialog is open. The
// caller's object must therefore outlive the script.
ModalScript::Step ReadMeasure(MeasureShown& out)
{
    return [&out](HWND hDlg) {
        out.shown = true;
        out.unit = ItemText(hDlg, IDC_MEASURE_UNIT);
        out.distance = ItemText(hDlg, IDC_MEASURE_DISTANCE);
        out.startX = ItemText(hDlg, IDC_MEASURE_START_X);
        out.startY = ItemText(hDlg, IDC_MEASURE_START_Y);
        out.startZ = ItemText(hDlg, IDC_MEASURE_START_Z);
        out.endX = ItemText(hDlg, IDC_MEASURE_END_X);
        out.endY = ItemText(hDlg, IDC_MEASURE_END_Y);
        out.endZ = ItemText(hDlg, IDC_MEASURE_END_Z);
    };
}

// Message boxes answered at once, their texts kept.
std::vector<std::string> g_messages;
// Takes the place of the real message box, which would wait for a user and block the test. The
// hook is a plain function without an object behind it, hence the list at namespace scope.
int RecordMessage(LPCTSTR lpszText, UINT /*nType*/)
{
    g_messages.push_back(lpszText ? lpszText : "");
    return IDOK;
}

// Fixture that drives the view's tools by messages. It puts its message hook on top of the base
// window: the base is set up first and torn down last, so the hook is in place only while the view
// exists.
class Tools : public snapdrawing::ViewWindow
{
protected:
    void SetUp() override
    {
        ViewWindow::SetUp();
        g_messages.clear();
        // The earlier hook is kept, because TearDown must hand it back for the tests that follow.
        m_previousHook = AfxSetMessageBoxHook(RecordMessage);
    }
    void TearDown() override
    {
        AfxSetMessageBoxHook(m_previousHook);
        ViewWindow::TearDown();
    }
    void Open(const OdDbDatabasePtr& db)
    {
        ASSERT_EQ(m_view.OpenDatabase(db), 1);
        // UpdateWindow has the pending paint done at once, so the drawing is on screen before the
        // first click is sent.
        UpdateWindow(m_view.m_hWnd);
    }

    // Two clicks of the measure tool with the dialog read and closed by OK.
    MeasureShown Measure(POINT first, POINT second)
    {
        MeasureShown shown;
        m_view.StartMeasure();
        Click(first);
        // The pointer first moves near the second point, as a real mouse would, so the rubber line
        // is live before the click.
        Send(WM_MOUSEMOVE, 0, Offset(second, -10, -10));
        // The script must exist before the second click. That click opens the modal dialog and
        // returns only after it closes, so nothing later could reach the dialog.
        ModalScript script({ReadMeasure(shown), testsupport::Click(IDOK)});
        Click(second);
        EXPECT_FALSE(script.TimedOut());
        return shown;
    }

    AFX_MESSAGEBOX_HOOK m_previousHook = nullptr;
};

} // namespace

TEST_F(Tools, MeasureBetweenTwoSnappedPointsNamesTheDrawingsUnits)
{
    // The number stored in the drawing selects the name. Values outside the known range, here 21
    // and -1, both give UnitsMax.
    struct Case
    {
        int insUnits;
        const char* unit;
    } cases[] = {
        {0, "UnitsUndefined"}, {1, "Inches"}, {4, "Millimeters"}, {6, "Meters"}, {14, "Decimeters"},
        {18, "Astronomical"}, {20, "Parsecs"}, {21, "UnitsMax"}, {-1, "UnitsMax"},
    };
    for (const Case& c : cases)
    {
        Open(Shapes::Make(c.insUnits));
        // A few pixels off both ends: the snap gives the exact end points.
        MeasureShown shown = Measure(Offset(Pixel(Shapes::LineStart()), 2, -1), Offset(Pixel(Shapes::LineEnd()), -1, 2));
        ASSERT_TRUE(shown.shown) << c.insUnits;
        EXPECT_EQ(shown.unit, c.unit) << c.insUnits;
        EXPECT_EQ(shown.distance, "100") << c.insUnits;
        EXPECT_EQ(shown.startX, "0") << c.insUnits;
        EXPECT_EQ(shown.startY, "0") << c.insUnits;
        EXPECT_EQ(shown.startZ, "0") << c.insUnits;
        EXPECT_EQ(shown.endX, "100") << c.insUnits;
        EXPECT_EQ(shown.endY, "0") << c.insUnits;
        EXPECT_EQ(shown.endZ, "0") << c.insUnits;
        // Used once per arming: the tool is off.
        EXPECT_FALSE(m_view.m_bToolBusy);
        EXPECT_FALSE(m_view.m_bRubberLine);
        // A finished measure sets both modes to -1, unlike a cancelled one, which leaves
        // m_nMeasureMode at 2.
        EXPECT_EQ(m_view.m_nOperation, -1);
        EXPECT_EQ(m_view.m_nMeasureMode, -1);
        EXPECT_EQ(m_view.m_editObject.m_nHighlight, CEditObject::kNone);
    }
}

TEST_F(Tools, MeasureGivesAUnitNameOfItsOwnTrimmedAndTheScaledDistance)
{
    Open(Shapes::Make(4));
    // A name set on the view takes precedence over the drawing's own unit, which would be
    // Millimeters for 4.
    m_view.m_strUnitName = "  feet ";
    m_view.m_dDrawingScale = 2.5;
    MeasureShown shown = Measure(Pixel(Shapes::LineStart()), Pixel(OdGePoint3d(50, 0, 0)));
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.unit, "feet");
    EXPECT_EQ(shown.distance, "125") << "the midpoint at 50, times 2.5";
    EXPECT_EQ(shown.endX, "50") << "the points themselves are not scaled";
}

TEST_F(Tools, MeasureInEmptySpaceTakesTheDrawingPointsOfThePixels)
{
    Open(Shapes::Make(4));
    POINT a = Pixel(OdGePoint3d(120, 80, 0)), b = Pixel(OdGePoint3d(125, 85, 0));
    // The expected points come from the pixels, not from 120, 80 and 125, 85, because rounding to
    // whole pixels shifts them slightly.
    CKVGePoint wa, wb;
    m_view.TransPtPixToPaper(a.x, a.y, wa);
    m_view.TransPtPixToPaper(b.x, b.y, wb);
    MeasureShown shown = Measure(a, b);
    ASSERT_TRUE(shown.shown);
    // The small tolerance shows two things: no snap moved the points, and the dialog text carries
    // enough digits.
    EXPECT_NEAR(std::stod(shown.distance), wa.DistanceTo(wb), 1e-9);
    EXPECT_NEAR(std::stod(shown.startX), wa.m_dPtx, 1e-9);
    EXPECT_NEAR(std::stod(shown.endY), wb.m_dPty, 1e-9);
}

TEST_F(Tools, RightButtonCancelsAMeasureAndAThirdClickDoesNotMeasure)
{
    Open(Shapes::Make(4));
    m_view.StartMeasure();
    Click(Pixel(Shapes::LineStart()));
    ASSERT_TRUE(m_view.m_bRubberLine);
    RightClick(Pixel(OdGePoint3d(60, 30, 0)));
    EXPECT_FALSE(m_view.m_bRubberLine);
    EXPECT_FALSE(m_view.m_bToolBusy);
    EXPECT_EQ(m_view.m_nMeasureMode, -1) << "the tool is put down fully";
    EXPECT_EQ(m_view.m_nOperation, -1);
    EXPECT_EQ(m_view.m_editObject.m_nHighlight, CEditObject::kNone);
    // Further clicks belong to no tool: no dialog comes up.
    ModalScript script({testsupport::Click(IDCANCEL)});
    Click(Pixel(Shapes::LineEnd()));
    EXPECT_FALSE(script.AllStepsRan());
}

TEST_F(Tools, RubberLineFollowsTheSnappedPixel)
{
    Open(Shapes::Make(4));
    m_view.StartMeasure();
    POINT start = Pixel(Shapes::LineStart());
    Click(start);
    // One pixel off the end, so the check on m_ptRubberEnd can tell the snapped pixel from the
    // mouse pixel.
    POINT nearEnd = Offset(Pixel(Shapes::LineEnd()), 1, 1);
    Send(WM_MOUSEMOVE, 0, nearEnd);
    // Kind 0 is a snap to an end point, and -1 means that nothing was near enough to snap to.
    EXPECT_EQ(m_view.m_nSnapKind, 0);
    EXPECT_EQ(m_view.m_ptRubberEnd.x, Pixel(Shapes::LineEnd()).x) << "the free end jumps to the snapped end";
    POINT empty = Pixel(OdGePoint3d(120, 80, 0));
    Send(WM_MOUSEMOVE, 0, empty);
    EXPECT_EQ(m_view.m_nSnapKind, -1);
    EXPECT_EQ(m_view.m_ptRubberEnd.x, empty.x);
    EXPECT_EQ(m_view.m_ptSnapPix.y, empty.y);
    // The snap cursors show the kind of the snap.
    Send(WM_MOUSEMOVE, 0, nearEnd);
    // A mouse move sent by the test does not make the system ask for a cursor, so WM_SETCURSOR is
    // sent by hand with the hit code for the client area.
    SendMessageA(m_view.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m_view.m_hWnd), MAKELPARAM(HTCLIENT, 0));
    EXPECT_EQ(GetCursor(), m_view.m_hCurSnapEnd);
    Send(WM_MOUSEMOVE, 0, Offset(Pixel(OdGePoint3d(50, 0, 0)), 1, 0));
    SendMessageA(m_view.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m_view.m_hWnd), MAKELPARAM(HTCLIENT, 0));
    EXPECT_EQ(GetCursor(), m_view.m_hCurSnapMid);
    Send(WM_MOUSEMOVE, 0, empty);
    SendMessageA(m_view.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m_view.m_hWnd), MAKELPARAM(HTCLIENT, 0));
    EXPECT_EQ(GetCursor(), m_view.m_hCurPick);
}

TEST_F(Tools, ZoomDuringAMeasureReanchorsTheRubberLineAndHandsTheButtonBack)
{
    Open(Shapes::Make(4));
    m_view.StartMeasure();
    Click(Pixel(Shapes::LineStart()));
    // The toolbar's zoom in: the rubber line restarts from the first point's new pixel.
    m_view.ZoomIn();
    // The zoom must not keep the button while a measure is under way. With no other tool armed,
    // g_bToolActive is 1 after a zoom.
    EXPECT_EQ(g_bToolActive, 0);
    POINT start = Pixel(Shapes::LineStart());
    EXPECT_EQ(m_view.m_ptRubberStart.x, start.x);
    EXPECT_EQ(m_view.m_ptRubberStart.y, start.y);
    // Both ends fall on the first point, so the line has no length until the next mouse move.
    EXPECT_EQ(m_view.m_ptRubberEnd.x, start.x);
    // The next click goes to the measure tool.
    MeasureShown shown;
    Send(WM_MOUSEMOVE, 0, Offset(Pixel(Shapes::LineEnd()), 1, 0));
    ModalScript script({ReadMeasure(shown), testsupport::Click(IDOK)});
    Click(Offset(Pixel(Shapes::LineEnd()), 1, 0));
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.distance, "100");
}

TEST_F(Tools, PanDragDuringAMeasureIsLentTheButtonForOneDrag)
{
    Open(Shapes::Make(4));
    m_view.StartMeasure();
    Click(Pixel(Shapes::LineStart()));
    m_view.PanByMouse();
    // The pan owns the button from here until the button is released, whereas a zoom step gives it
    // back at once.
    ASSERT_EQ(g_bToolActive, 1);
    POINT from = {400, 300}, to = {430, 320};
    Send(WM_LBUTTONDOWN, MK_LBUTTON, from);
    Send(WM_MOUSEMOVE, MK_LBUTTON, to);
    // The release ends the loan. Its key state is 0, since the button is no longer down.
    Send(WM_LBUTTONUP, 0, to);
    EXPECT_EQ(g_bToolActive, 0);
    EXPECT_EQ(g_nToolKind, 6);
    EXPECT_TRUE(m_view.m_bRubberLine) << "the first point is kept";
    POINT start = Pixel(Shapes::LineStart());
    // Whole-pixel rounding during the drag can leave the start one pixel from the newly computed
    // place.
    EXPECT_NEAR(m_view.m_ptRubberStart.x, start.x, 1) << "the rubber line starts at the moved first point";
    EXPECT_NEAR(m_view.m_ptRubberStart.y, start.y, 1);
    MeasureShown shown;
    Send(WM_MOUSEMOVE, 0, Pixel(Shapes::LineEnd()));
    ModalScript script({ReadMeasure(shown), testsupport::Click(IDOK)});
    Click(Pixel(Shapes::LineEnd()));
    ASSERT_TRUE(shown.shown);
    // Moving the view changes pixels, not drawing coordinates, so the distance is still 100.
    EXPECT_EQ(shown.distance, "100");
}

TEST_F(Tools, AreaOfASquareClosedWithTheRightButton)
{
    Open(Square::Make(6));
    SetFourPixelsPerUnit();
    m_view.StartArea();
    // Clicks a pixel or two off the corners snap onto the corners' pixels.
    const int offsets[4][2] = {{1, 1}, {-2, 1}, {1, -1}, {0, 2}};
    for (int i = 0; i < 4; ++i)
        Click(Offset(Pixel(Square::Corner(i)), offsets[i][0], offsets[i][1]));
    EXPECT_EQ(m_view.m_area.m_arrPoints.GetSize(), 4);
    // The right button closes the polygon and adds no vertex of its own; a fifth point at 100, 80
    // would change both figures.
    RightClick(Pixel(OdGePoint3d(100, 80, 0)));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "The drawing units : Meters \nThe area is\t 100.000000\nperimeter is\t 40.000000");
    EXPECT_FALSE(m_view.m_bAreaActive);
    EXPECT_FALSE(m_view.m_bToolBusy);
    EXPECT_EQ(m_view.m_nMeasureMode, -1);
    // The list is emptied after a successful report, so the next area starts afresh.
    EXPECT_EQ(m_view.m_area.m_arrPoints.GetSize(), 0);
}

TEST_F(Tools, AreaReportScalesByTheDrawingScaleAndNamesItsOwnUnit)
{
    Open(Square::Make(6));
    SetFourPixelsPerUnit();
    // The scale applies to lengths, so the perimeter doubles from 40 to 80 while the area grows by
    // its square, from 100 to 400.
    m_view.m_dDrawingScale = 2;
    m_view.m_strUnitName = "cubits";
    m_view.StartArea();
    for (int i = 0; i < 4; ++i)
        Click(Pixel(Square::Corner(i)));
    RightClick(Pixel(OdGePoint3d(100, 80, 0)));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "The drawing units : cubits \nThe area is\t 400.000000\nperimeter is\t 80.000000");
}

TEST_F(Tools, AreaWithTwoVerticesIsAnInputErrorAndKeepsItsEdge)
{
    Open(Square::Make(6));
    SetFourPixelsPerUnit();
    m_view.StartArea();
    Click(Pixel(Square::Corner(0)));
    Click(Pixel(Square::Corner(1)));
    // Two vertices enclose nothing, so the right button ends the tool with an error text in place
    // of a report.
    RightClick(Pixel(OdGePoint3d(100, 80, 0)));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "Input point error");
    EXPECT_FALSE(m_view.m_bToolBusy);
    EXPECT_EQ(m_view.m_nMeasureMode, -1);
    EXPECT_EQ(m_view.m_area.m_arrPoints.GetSize(), 2) << "kept until the tool is armed again";
    // The edge is drawn on every paint in thick red.
    m_view.RedrawNow();
    POINT a = Pixel(Square::Corner(0)), b = Pixel(Square::Corner(1));
    HDC hdc = GetDC(m_view.m_hWnd);
    // The edge is horizontal on screen, so its middle lies at a.y. Halfway along, the pixel is
    // well away from both corners.
    EXPECT_EQ(GetPixel(hdc, (a.x + b.x) / 2, a.y), RGB(255, 0, 0));
    ReleaseDC(m_view.m_hWnd, hdc);
    // Arming the tool is what drops the vertices left over from the failed attempt.
    m_view.StartArea();
    EXPECT_EQ(m_view.m_area.m_arrPoints.GetSize(), 0);
}

TEST_F(Tools, AreaEdgesFollowAZoomAndTheVertexIsTheClickedPixelsPoint)
{
    Open(Square::Make(6));
    SetFourPixelsPerUnit();
    m_view.StartArea();
    Click(Pixel(Square::Corner(0)));
    Click(Pixel(Square::Corner(1)));
    m_view.ZoomOut();
    EXPECT_EQ(g_bToolActive, 0) << "the next click goes to the area tool again";
    POINT last = Pixel(Square::Corner(1));
    EXPECT_EQ(m_view.m_ptRubberStart.x, last.x) << "the rubber line restarts from the last vertex";
    EXPECT_EQ(m_view.m_ptRubberStart.y, last.y);
    // The pixel is computed after the zoom, because the corner now appears at another place in the
    // window.
    Click(Pixel(Square::Corner(2)));
    EXPECT_EQ(m_view.m_area.m_arrPoints.GetSize(), 3);
    // These pixels are also taken anew; an edge left at its old place would miss the tested pixel.
    POINT a = Pixel(Square::Corner(0)), b = Pixel(Square::Corner(1));
    HDC hdc = GetDC(m_view.m_hWnd);
    EXPECT_EQ(GetPixel(hdc, (a.x + b.x) / 2, a.y), RGB(255, 0, 0)) << "the edge was drawn again at its new place";
    ReleaseDC(m_view.m_hWnd, hdc);
}

namespace {

// The pixels of the window along the segment from a to b.
std::vector<COLORREF> PixelsAlong(HWND hWnd, POINT a, POINT b)
{
    std::vector<COLORREF> out;
    HDC hdc = GetDC(hWnd);
    const int n = 64;
    for (int i = 0; i <= n; ++i)
        out.push_back(GetPixel(hdc, a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n));
    ReleaseDC(hWnd, hdc);
    return out;
}

} // namespace

TEST_F(Tools, RightButtonCancelTakesTheRubberLineAwayAndLeavesAPanToolAllItsDrags)
{
    Open(Shapes::Make(4));
    POINT start = Pixel(OdGePoint3d(120, 80, 0)), end = Pixel(OdGePoint3d(170, 110, 0));
    std::vector<COLORREF> clean = PixelsAlong(m_view.m_hWnd, start, end);
    m_view.StartMeasure();
    Click(start);
    Send(WM_MOUSEMOVE, 0, end);
    ASSERT_NE(PixelsAlong(m_view.m_hWnd, start, end), clean) << "the rubber line is drawn";
    RightClick(end);
    EXPECT_EQ(PixelsAlong(m_view.m_hWnd, start, end), clean) << "and gone with the tool";
    // A pan tool armed next keeps panning drag after drag: no measure waits under it.
    m_view.PanByMouse();
    for (int i = 0; i < 2; ++i)
    {
        Send(WM_LBUTTONDOWN, MK_LBUTTON, POINT{300, 200});
        Send(WM_MOUSEMOVE, MK_LBUTTON, POINT{320, 210});
        Send(WM_LBUTTONUP, 0, POINT{320, 210});
        EXPECT_EQ(g_bToolActive, 1) << i;
        EXPECT_EQ(g_nToolKind, 0) << i;
    }
}

TEST_F(Tools, TheSnapOutlineAndRubberLineLeaveNoGhostAfterARepaint)
{
    Open(Shapes::Make(4));
    POINT lineStart = Pixel(Shapes::LineStart()), lineEnd = Pixel(Shapes::LineEnd());
    m_view.StartMeasure();
    POINT first = Pixel(OdGePoint3d(120, 80, 0));
    Click(first);
    // The line snaps: its outline is drawn, and the rubber line runs to its end.
    Send(WM_MOUSEMOVE, 0, Offset(lineEnd, 1, 1));
    ASSERT_EQ(m_view.m_editObject.m_nHighlight, CEditObject::kLine);
    // An ordinary repaint wipes both.
    m_view.RedrawNow();
    std::vector<COLORREF> line = PixelsAlong(m_view.m_hWnd, lineStart, lineEnd);
    std::vector<COLORREF> rubber = PixelsAlong(m_view.m_hWnd, first, lineEnd);
    // The circle snaps next: moving the outline and the rubber line redraws neither of the old ones.
    OdGePoint3d onCircle(Shapes::CircleCenter().x + Shapes::kCircleRadius, Shapes::CircleCenter().y, 0);
    Send(WM_MOUSEMOVE, 0, Offset(Pixel(onCircle), 1, 0));
    ASSERT_EQ(m_view.m_editObject.m_nHighlight, CEditObject::kCircle);
    EXPECT_EQ(PixelsAlong(m_view.m_hWnd, lineStart, lineEnd), line) << "no outline is left on the line";
    std::vector<COLORREF> now = PixelsAlong(m_view.m_hWnd, first, lineEnd);
    // The new rubber line starts at the same point; only the far part of the old one is compared.
    EXPECT_EQ(std::vector<COLORREF>(now.begin() + 32, now.end()), std::vector<COLORREF>(rubber.begin() + 32, rubber.end()))
        << "no old rubber line is left";
}

TEST_F(Tools, AreaReportHasFullStopsWhateverTheLocale)
{
    const char* previous = setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    // A locale whose decimal separator is a comma.
    const char* german = setlocale(LC_NUMERIC, "German_Germany.1252");
    if (!german)
        german = setlocale(LC_NUMERIC, "de-DE");
    if (!german)
        GTEST_SKIP() << "no German locale";
    char probe[32];
    snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5") << "the locale has a comma";
    Open(Square::Make(6));
    SetFourPixelsPerUnit();
    m_view.StartArea();
    for (int i = 0; i < 4; ++i)
        Click(Pixel(Square::Corner(i)));
    RightClick(Pixel(OdGePoint3d(100, 80, 0)));
    setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "The drawing units : Meters \nThe area is\t 100.000000\nperimeter is\t 40.000000");
}
