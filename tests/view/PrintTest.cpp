// Printing into a context that tests hand over in place of a printer: a 24-bit bitmap whose pixels show where the
// drawing landed for each print area, scale and palette; and the failure of a job without a printer.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>

#include "PickFixture.h"
#include "PrintFixture.h"
#include "kit/db/DbHatch.h"

namespace {

using namespace printfixture;

TEST_F(PrintTest, ExtentsFillThePageInColour)
{
    m_view.m_nPrintType = 1;
    m_view.Print();
    EXPECT_EQ(g_nPrinterAsked, 1);
    EXPECT_TRUE(m_view.m_strLastError.IsEmpty());
    RECT red = m_page.Box(IsRed);
    ASSERT_GE(red.right, 0) << "no red pixel";
    // The drawing is twice as wide as high: its width fills the page up to the margin.
    int w = m_page.Width();
    EXPECT_NEAR(red.right - red.left, w / 1.02, w * 0.03);
    // The other line is black on the white paper and crosses the red one in the middle.
    RECT ink = m_page.Box([](COLORREF c) { return IsBlack(c); });
    ASSERT_GE(ink.right, 0);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, (red.left + red.right) / 2.0, 3);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, red.top, 3);
    EXPECT_EQ(m_view.m_pPrintDevice.get(), nullptr) << "the printer device lives only for the pass";
}

TEST_F(PrintTest, BlackAndWhitePrintsTheRedLineBlack)
{
    m_view.m_bPrintBlackAndWhite = TRUE;
    m_view.Print();
    EXPECT_EQ(m_page.Count(IsRed), 0);
    RECT black = m_page.Box(IsBlack);
    ASSERT_GE(black.right, 0);
    EXPECT_NEAR(black.right - black.left, m_page.Width() / 1.02, m_page.Width() * 0.03);
    // Nothing but black and white on the page.
    EXPECT_EQ(m_page.Count([](COLORREF c) { return IsInk(c) && !IsBlack(c); }), 0);
}

TEST_F(PrintTest, FixedScaleSetsThePlottedSize)
{
    // Drawing units per plotted millimetre, and the red line's expected plotted width in pixels.
    const double kScales[] = {1.0, 2.0};
    for (double scale : kScales)
    {
        PageBitmap page;
        g_hPageDc = page.Dc();
        m_view.m_bPrintScaleToFit = FALSE;
        m_view.m_dPrintScale = scale;
        m_view.Print();
        RECT red = page.Box(IsRed);
        ASSERT_GE(red.right, 0) << scale;
        // The page holds the extents at the scale exactly, with no margin.
        double expected = 100 * PixelsPerMM() / scale;
        EXPECT_NEAR(red.right - red.left, expected, expected * 0.01 + 2) << scale;
    }
    g_hPageDc = m_page.Dc();
}

TEST_F(PrintTest, CurrentViewPrintsWhatTheWindowShows)
{
    // The view shows x from 0 to 160 around y 0: the red line covers the page from its left edge to 100 / 160.
    OdGsView* pView = m_view.GetActiveView();
    ASSERT_NE(pView, nullptr);
    pView->setView(OdGePoint3d(80, 0, 1), OdGePoint3d(80, 0, 0), OdGeVector3d(0, 1, 0), 160, 120);
    m_view.RedrawNow();
    m_view.m_nPrintType = 0;
    m_view.Print();
    RECT red = m_page.Box(IsRed);
    ASSERT_GE(red.right, 0);
    // The page takes the window's 4:3 shape; the view's 160 units span its width.
    double pageW = std::min<double>(m_page.Width(), m_page.Height() * 4.0 / 3.0);
    EXPECT_NEAR(red.left, 0, pageW * 0.02 + 2);
    EXPECT_NEAR(red.right - red.left, pageW * 100 / 160, pageW * 0.03);
    EXPECT_NEAR(red.top, pageW * 3 / 4 / 2, pageW * 0.03);
}

TEST_F(PrintTest, PickedWindowPrintsTheWindow)
{
    // The window from (25, 25) to (75, -25): the red line crosses the whole square page in its middle.
    m_view.m_nPrintType = 2;
    POINT a = Pixel(OdGePoint3d(25, 25, 0));
    POINT b = Pixel(OdGePoint3d(75, -25, 0));
    m_view.m_bPrintAreaPick = TRUE;
    m_view.m_nPrintAreaClicks = 0;
    Click(a);
    EXPECT_TRUE(m_view.m_bPrintAreaPick);
    EXPECT_EQ(g_nPrinterAsked, 0);
    Click(b);
    EXPECT_FALSE(m_view.m_bPrintAreaPick);
    EXPECT_EQ(m_view.m_rcPrintArea.left, a.x);
    EXPECT_EQ(m_view.m_rcPrintArea.bottom, b.y);
    EXPECT_EQ(g_nPrinterAsked, 1);
    RECT red = m_page.Box(IsRed);
    ASSERT_GE(red.right, 0);
    double side = std::min(m_page.Width(), m_page.Height());
    EXPECT_NEAR(red.left, 0, side * 0.03 + 2);
    EXPECT_NEAR(red.right, side, side * 0.03 + 2);
    EXPECT_NEAR(red.top, side / 2, side * 0.03 + 2);
    RECT black = m_page.Box(IsBlack);
    ASSERT_GE(black.right, 0);
    EXPECT_NEAR((black.left + black.right) / 2.0, side / 2, side * 0.03 + 2);
}

TEST_F(PrintTest, NoPrinterFailsWithTheReason)
{
    g_hPageDc = nullptr;
    m_view.Print();
    EXPECT_EQ(g_nPrinterAsked, 1);
    EXPECT_STREQ(static_cast<const char*>(m_view.m_strLastError), "The print port is invalid.");
    EXPECT_FALSE(m_view.m_bPrinterChosen);
    EXPECT_EQ(m_view.m_pPrintDevice.get(), nullptr);
}

TEST_F(PrintTest, ADrawingBeyondTheLimitsOfItsDisplayPrintsInPartAndSaysSo)
{
    ASSERT_EQ(m_view.OpenDatabase(snapdrawing::BeyondTheDisplayLimits()), 1);
    m_view.Print();
    EXPECT_STREQ(static_cast<const char*>(m_view.m_strLastError),
                 "The page holds the drawing in part: it exceeds the memory or work limit of its display");
    EXPECT_GT(m_page.Count(IsInk), m_page.Width()) << "what fits is printed";
}

TEST_F(PrintTest, NothingHappensWithoutADrawing)
{
    m_view.OpenDatabase(OdDbDatabasePtr());
    m_view.m_pDb = OdDbDatabasePtr();
    m_view.Print();
    EXPECT_EQ(g_nPrinterAsked, 0);
}

// The control's ways into a print: the automation methods Print and PrintA, and the toolbar's command.
class PrintControlTest : public pickfixture::PickControl
{
protected:
    void SetUp() override
    {
        pickfixture::PickControl::SetUp();
        ASSERT_EQ(View().OpenDatabase(MakeDrawing()), 1);
        View().m_bPrintNoWindow = TRUE;
        g_hPageDc = m_page.Dc();
        g_nPrinterAsked = 0;
        PrinterHook hook;
        hook.pfnPrinterDC = &PageDc;
        hook.bNoSpooler = true;
        m_oldHook = SetPrinterHook(hook);
    }
    void TearDown() override
    {
        SetPrinterHook(m_oldHook);
        g_hPageDc = nullptr;
        pickfixture::PickControl::TearDown();
    }
    PageBitmap m_page;
    PrinterHook m_oldHook;
};

TEST_F(PrintControlTest, AutomationAndCommandPrint)
{
    const DISPID kPrint = 34, kPrintA = 38;
    EXPECT_EQ(Method(kPrint), S_OK);
    EXPECT_EQ(g_nPrinterAsked, 1);
    EXPECT_GT(m_page.Count(IsRed), 0);
    EXPECT_EQ(Method(kPrintA), S_OK);
    EXPECT_EQ(g_nPrinterAsked, 2);
    ::SendMessageA(Ctrl().m_hWnd, WM_COMMAND, MAKEWPARAM(1149, 0), 0);
    EXPECT_EQ(g_nPrinterAsked, 3);
}

TEST(PrintPenWidth, StandardWidthsWithinAHundredthOfAMillimetre)
{
    struct Case
    {
        double mm;
        int weight;
    } cases[] = {{0, 0}, {0.05, 5}, {0.25, 25}, {0.525, 53}, {0.45, 0}, {1.58, 158}, {2.11, 211}, {3.0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CDwgCtrl::PenWidthToLineWeight(c.mm), c.weight) << c.mm;
}

} // namespace

namespace {

TEST(PrintArithmetic, PageTakesTheClientAreasShape)
{
    struct Case
    {
        CRect page;
        long cx, cy;
        CRect expected;
    } cases[] = {
        {{0, 0, 1000, 1000}, 400, 300, {0, 0, 1000, 750}},   // wider than the page: the bottom moves up
        {{0, 0, 2000, 1000}, 400, 300, {0, 0, 1334, 1000}},  // narrower: the right side moves in
        {{0, 0, 1000, 750}, 400, 300, {0, 0, 1000, 750}},    // the same shape
        {{0, 0, 1000, 1000}, 400, 0, {0, 0, 1000, 1000}},    // a zero-height control changes nothing
        {{0, 0, 1000, 1000}, 0, 300, {0, 0, 1000, 1000}},
        {{0, 0, 1000, 0}, 400, 300, {0, 0, 1000, 0}},        // nor does an empty page
    };
    for (const Case& c : cases)
    {
        CRect page = c.page;
        CDwgCtrl::FitPageToAspect(page, c.cx, c.cy);
        EXPECT_EQ(page, c.expected) << c.cx << "x" << c.cy << " on " << c.page.right << "x" << c.page.bottom;
    }
}

TEST(PrintArithmetic, PageTakesThePrintWindowsShape)
{
    struct Case
    {
        RECT area;
        CRect expected;
    } cases[] = {
        {{10, 10, 110, 60}, {0, 0, 1000, 500}},  // twice as wide as high
        {{110, 60, 10, 10}, {0, 0, 1000, 500}},  // corners in any order
        {{10, 10, 60, 110}, {0, 0, 500, 1000}},  // twice as high as wide
        {{10, 10, 10, 60}, {0, 0, 1000, 1000}},  // no width: the page stays
        {{10, 10, 60, 10}, {0, 0, 1000, 1000}},  // no height
    };
    for (const Case& c : cases)
    {
        CRect page(0, 0, 1000, 1000);
        CDwgCtrl::FitPageToWindow(page, c.area);
        EXPECT_EQ(page, c.expected) << c.area.left << "," << c.area.top << " " << c.area.right << "," << c.area.bottom;
    }
}

TEST(PrintArithmetic, FixedScaleSizesThePageFromTheExtents)
{
    const double kNaN = std::nan("");
    struct Case
    {
        double dx, dy, pixelsPerMM, scale;
        BOOL ok;
        CRect expected;
    } cases[] = {
        {100, 50, 10, 2, TRUE, {0, 0, 500, 250}},
        {100, 50, 10, 0.5, TRUE, {0, 0, 2000, 1000}},
        {100, 0, 10, 2, TRUE, {0, 0, 500, 1}},          // a flat drawing still has a page a pixel high
        {1e12, 1e12, 10, 1, TRUE, {0, 0, 1 << 25, 1 << 25}},  // held at some metres of paper
        {100, 50, 10, 0, FALSE, {0, 0, 7, 7}},          // a scale of 0 or below never divides
        {100, 50, 10, -2, FALSE, {0, 0, 7, 7}},
        {100, 50, 10, kNaN, FALSE, {0, 0, 7, 7}},
        {100, 50, 0, 2, FALSE, {0, 0, 7, 7}},           // nor does a page without a size in millimetres
        {kNaN, 50, 10, 2, FALSE, {0, 0, 7, 7}},
    };
    for (const Case& c : cases)
    {
        CRect page(0, 0, 7, 7);
        EXPECT_EQ(CDwgCtrl::ScalePageToExtents(page, c.dx, c.dy, c.pixelsPerMM, c.scale), c.ok) << c.dx << " " << c.scale;
        EXPECT_EQ(page, c.expected) << c.dx << " " << c.scale;
    }
}

// The view's own remembered printer and its pass, without a real job.
TEST_F(PrintTest, ReplacedAndLastPrinterContextsAreDeleted)
{
    HDC first = ::CreateCompatibleDC(nullptr), second = ::CreateCompatibleDC(nullptr);
    m_view.SetPrinterDC(first, TRUE);
    m_view.SetPrinterDC(second, TRUE);
    EXPECT_EQ(::GetObjectType(first), 0u) << "the replaced context was not deleted";
    EXPECT_EQ(::GetObjectType(second), DWORD(OBJ_MEMDC));
    {
        CDwgCtrl other;
        other.SetPrinterDC(::CreateCompatibleDC(nullptr), TRUE);
        first = other.m_hPrinterDC;
    }
    EXPECT_EQ(::GetObjectType(first), 0u) << "the view's last context outlived it";
    // A context the test hook lends stays its owner's.
    m_view.Print();
    EXPECT_EQ(m_view.m_hPrinterDC, m_page.Dc());
    EXPECT_EQ(::GetObjectType(second), 0u);
    m_view.Print();
    EXPECT_EQ(::GetObjectType(m_page.Dc()), DWORD(OBJ_MEMDC));
}

TEST_F(PrintTest, LineweightDisplayComesBackAsItWas)
{
    for (int before : {0, 1})
    {
        m_view.m_pDb->header().lwDisplay = before;
        m_view.Print();
        EXPECT_EQ(m_view.m_pDb->header().lwDisplay, before);
        // A pass that drew no page.
        CDC dc;
        CPrintInfo info;
        m_view.BeginPrinting(&dc, &info);
        EXPECT_EQ(m_view.m_pDb->header().lwDisplay, 1);
        m_view.EndPrinting(&dc, &info);
        EXPECT_EQ(m_view.m_pDb->header().lwDisplay, before);
    }
}

TEST_F(PrintTest, DegenerateSizesPrintTheExtents)
{
    // A zero-height control printing its current view, a fixed scale of 0 and below, a print window without width.
    struct Case
    {
        const char* what;
        int printType;
        BOOL scaleToFit;
        double scale;
        int controlHeight;
        RECT area;
    } cases[] = {
        {"zero-height control", 0, TRUE, 1, 0, {0, 0, 0, 0}},
        {"scale 0", 1, FALSE, 0, 480, {0, 0, 0, 0}},
        {"scale -3", 1, FALSE, -3, 480, {0, 0, 0, 0}},
        {"window without width", 2, TRUE, 1, 480, {100, 50, 100, 300}},
    };
    for (const Case& c : cases)
    {
        PageBitmap page;
        g_hPageDc = page.Dc();
        m_view.MoveWindow(0, 0, 640, c.controlHeight);
        m_view.m_nPrintType = c.printType;
        m_view.m_bPrintScaleToFit = c.scaleToFit;
        m_view.m_dPrintScale = c.scale;
        m_view.m_rcPrintArea = c.area;
        if (c.printType == 2)
        {
            m_view.TransPtPixToPaper(c.area.left, c.area.top, m_view.m_ptPrintFrom);
            m_view.TransPtPixToPaper(c.area.right, c.area.bottom, m_view.m_ptPrintTo);
        }
        m_view.Print();
        EXPECT_TRUE(m_view.m_strLastError.IsEmpty()) << c.what;
        RECT red = page.Box(IsRed);
        ASSERT_GE(red.right, 0) << c.what;
        EXPECT_GT(red.right - red.left, page.Width() / 2) << c.what;
    }
    g_hPageDc = m_page.Dc();
}

TEST_F(PrintTest, TransformsAndPansFollowThePrinterViewWhilePrinting)
{
    CDC dc;
    dc.m_hDC = dc.m_hAttribDC = m_page.Dc();
    CPrintInfo info;
    info.m_rectDraw.SetRect(0, 0, m_page.Width(), m_page.Height());
    m_view.BeginPrinting(&dc, &info);
    m_view.PrintPage(&dc, &info);
    ASSERT_NE(m_view.GetPrintView(), nullptr);
    EXPECT_EQ(m_view.GetViewportRect(m_view.GetPrintView()), info.m_rectDraw);
    // The red line's right end: where the page shows it while printing, where the screen shows it otherwise.
    const RECT red = m_page.Box(IsRed);
    POINT onScreen = Pixel(OdGePoint3d(100, 0, 0));
    POINT onPage = {-1, -1};
    m_view.m_bPrinting = TRUE;
    m_view.TransXyzPaperToPix(100, 0, 0, onPage);
    CKVGePoint back;
    m_view.TransPtPixToPaper(onPage.x, onPage.y, back);
    m_view.m_bPrinting = FALSE;
    EXPECT_NEAR(onPage.x, red.right, 3);
    EXPECT_NEAR(onPage.y, (red.top + red.bottom) / 2.0, 3);
    EXPECT_NEAR(back.m_dPtx, 100, 0.5);
    EXPECT_EQ(Pixel(OdGePoint3d(100, 0, 0)).x, onScreen.x);
    EXPECT_NE(onPage.x, onScreen.x);
    // A pan on the printer's view moves the page's picture only.
    m_view.PanViewByPixels(40, 0, TRUE);
    POINT moved = {-1, -1};
    m_view.m_bPrinting = TRUE;
    m_view.TransXyzPaperToPix(100, 0, 0, moved);
    m_view.m_bPrinting = FALSE;
    EXPECT_EQ(moved.x, onPage.x + 40);
    EXPECT_EQ(Pixel(OdGePoint3d(100, 0, 0)).x, onScreen.x);
    m_view.EndPrinting(&dc, &info);
    dc.m_hDC = dc.m_hAttribDC = nullptr;
    EXPECT_EQ(m_view.GetPrintView(), nullptr);
}

TEST_F(PrintTest, BlackAndWhitePrintsTrueColoursAndGradientsBlackToo)
{
    AddTrueColourLine(ModelSpace(m_view.m_pDb), OdGePoint3d(0, 20, 0), OdGePoint3d(100, 20, 0), 0x20C040);
    // A gradient from yellow to cyan over the strip from y 5 to 15.
    auto gradient = odMake<OdDbHatch>();
    gradient->gradient = true;
    gradient->solidFill = true;
    gradient->gradientName = L"LINEAR";
    OdCmColor yellow, cyan;
    yellow.setRGB(0xFFFF00);
    cyan.setRGB(0x00FFFF);
    gradient->gradientColors = {yellow, cyan};
    OdDbHatch::Loop loop;
    loop.flags = OdDbHatch::kPolyline | OdDbHatch::kExternal;
    loop.points = {{0, 5}, {100, 5}, {100, 15}, {0, 15}};
    gradient->loops = {loop};
    ModelSpace(m_view.m_pDb)->appendOdDbEntity(gradient);
    m_view.m_pGiCtx->invalidate();
    for (BOOL bBlackAndWhite : {FALSE, TRUE})
    {
        PageBitmap page;
        g_hPageDc = page.Dc();
        m_view.m_bPrintBlackAndWhite = bBlackAndWhite;
        m_view.Print();
        const int coloured = page.Count([](COLORREF c) { return IsInk(c) && !IsBlack(c); });
        if (bBlackAndWhite)
            EXPECT_EQ(coloured, 0);
        else
            EXPECT_GT(coloured, page.Width() * page.Height() / 100) << "the gradient in its colours";
        EXPECT_GT(page.Count(IsBlack), 0);
    }
    g_hPageDc = m_page.Dc();
}

TEST_F(PrintTest, TrueTypeTextPrintsFilledWhateverTheScreenShows)
{
    ASSERT_EQ(m_view.OpenDatabase(snapdrawing::TrueTypeTextDrawing()), 1);
    int printed[2] = {};
    for (BOOL bFill : {TRUE, FALSE})
    {
        PageBitmap page;
        g_hPageDc = page.Dc();
        m_view.SetFillTrueTypeFont(bFill);
        m_view.Print();
        printed[bFill] = page.Count(IsRed);
        EXPECT_EQ(theApp.m_openDwg.m_services.getTEXTFILL(), bFill != FALSE) << "the screen's flag comes back";
    }
    m_view.SetFillTrueTypeFont(TRUE);
    g_hPageDc = m_page.Dc();
    EXPECT_GT(printed[TRUE], m_page.Width() * m_page.Height() / 50) << "the text fills a good part of the page";
    EXPECT_EQ(printed[FALSE], printed[TRUE]) << "an outlined screen prints the text filled all the same";
}

} // namespace
