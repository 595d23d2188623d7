// Printing into a context that tests hand over in place of a printer: a 24-bit bitmap whose pixels show where the
// drawing landed for each print area, scale and palette; and the failure of a job without a printer.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>

#include "PickFixture.h"
#include "PrintFixture.h"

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
