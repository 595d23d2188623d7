// The print preview: opened by the control's command 1150, it shows the page as the printer gets it, pages and
// zooms, and closes back to the control without ending the container's message loop.
#include <gtest/gtest.h>

#include <windows.h>

#include "PickFixture.h"
#include "PrintFixture.h"
#include "framework/PrintPreview.h"
#include "ui/ViewPrintPreview.h"

namespace {

using namespace printfixture;

const char kPreviewTitle[] = "Halvern Quillon Preview";

// The preview's bar button with the id, in the frame.
HWND BarButton(HWND hFrame, UINT nID) { return ::GetDlgItem(hFrame, int(nID)); }

// Reddish pixels of the window's client area inside the rectangle, read from the screen.
int RedPixelsIn(HWND hWnd, const RECT& rc)
{
    HDC hdc = ::GetDC(hWnd);
    int n = 0;
    for (int y = rc.top; y < rc.bottom; y += 1)
        for (int x = rc.left; x < rc.right; x += 1)
        {
            COLORREF c = ::GetPixel(hdc, x, y);
            n += c != CLR_INVALID && IsRed(c) ? 1 : 0;
        }
    ::ReleaseDC(hWnd, hdc);
    return n;
}

// True when a quit message waits in this thread's queue (and leaves it there).
bool QuitQueued()
{
    MSG msg;
    return ::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

class PrintPreviewTest : public pickfixture::PickControl
{
protected:
    void SetUp() override
    {
        pickfixture::PickControl::SetUp();
        ASSERT_EQ(View().OpenDatabase(MakeDrawing()), 1);
        // The remembered printer: a memory page, so no system dialog asks for one.
        View().SetPrinterDC(m_page.Dc(), FALSE);
        View().m_bPrinterChosen = TRUE;
        View().m_nPrintFromPage = View().m_nPrintToPage = -1;
        m_hMain = ::CreateWindowA("STATIC", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                  nullptr, nullptr);
        m_main.Attach(m_hMain);
        theApp.m_pMainWnd = &m_main;
    }
    void TearDown() override
    {
        if (View().m_pPreview)
            View().m_pPreview->ClosePreview();
        View().SetPrinterDC(nullptr, FALSE);
        theApp.m_pMainWnd = nullptr;
        m_main.Detach();
        ::DestroyWindow(m_hMain);
        pickfixture::PickControl::TearDown();
    }
    HWND Frame() const { return ::FindWindowA(nullptr, kPreviewTitle); }

    PageBitmap m_page;
    HWND m_hMain = nullptr;
    CWnd m_main;
};

TEST_F(PrintPreviewTest, CommandOpensThePageAndCloseGoesBackToTheControl)
{
    ::SendMessageA(Ctrl().m_hWnd, WM_COMMAND, MAKEWPARAM(1150, 0), 0);
    HWND hFrame = Frame();
    ASSERT_NE(hFrame, nullptr);
    EXPECT_TRUE(::IsWindowVisible(hFrame));
    EXPECT_TRUE(::IsZoomed(hFrame));
    EXPECT_FALSE(::IsWindowVisible(m_hMain)) << "the main window hides while the preview shows";
    EXPECT_EQ(theApp.m_pMainWnd, View().m_pPreview.get());
    // The pass is open: the printer device lives until the preview ends.
    EXPECT_NE(View().m_pPrintDevice.get(), nullptr);
    EXPECT_EQ(View().m_pDb->header().lwDisplay, 1);
    pickfixture::Pump();
    ::UpdateWindow(hFrame);
    const CRect page = View().m_pPreview->GetPageRect();
    ASSERT_GT(page.Width(), 50);
    EXPECT_GT(RedPixelsIn(hFrame, page), 20) << "the red line shows on the previewed page";

    // Zoom in and out through the bar.
    ::SendMessageA(BarButton(hFrame, CPrintPreview::ID_PREVIEW_ZOOM_IN), BM_CLICK, 0, 0);
    EXPECT_EQ(View().m_pPreview->GetZoom(), 1);
    EXPECT_GT(View().m_pPreview->GetPageRect().Width(), page.Width() * 3 / 2);
    ::SendMessageA(BarButton(hFrame, CPrintPreview::ID_PREVIEW_ZOOM_OUT), BM_CLICK, 0, 0);
    EXPECT_EQ(View().m_pPreview->GetZoom(), 0);
    // One page: no paging.
    EXPECT_FALSE(::IsWindowEnabled(BarButton(hFrame, CPrintPreview::ID_PREVIEW_NEXT)));
    EXPECT_FALSE(::IsWindowEnabled(BarButton(hFrame, CPrintPreview::ID_PREVIEW_PREV)));

    ::PostMessageA(BarButton(hFrame, CPrintPreview::ID_PREVIEW_CLOSE), BM_CLICK, 0, 0);
    pickfixture::Pump();
    EXPECT_FALSE(::IsWindow(hFrame));
    EXPECT_EQ(Frame(), nullptr) << "no frame is left behind";
    EXPECT_FALSE(QuitQueued()) << "closing the preview ended the container's loop";
    EXPECT_TRUE(::IsWindowVisible(m_hMain));
    EXPECT_EQ(theApp.m_pMainWnd, &m_main);
    EXPECT_TRUE(::IsWindow(Ctrl().m_hWnd));
    EXPECT_EQ(View().m_pPrintDevice.get(), nullptr);
    EXPECT_EQ(View().m_pDb->header().lwDisplay, 0) << "the drawing's own lineweight display comes back";
}

TEST_F(PrintPreviewTest, TheFramesCloseBoxAndANewDrawingEndThePassToo)
{
    for (int round = 0; round < 2; ++round)
    {
        View().PrintPreview();
        HWND hFrame = Frame();
        ASSERT_NE(hFrame, nullptr) << round;
        if (round == 0)
            ::PostMessageA(hFrame, WM_CLOSE, 0, 0);
        else
            View().OpenDatabase(MakeDrawing());
        pickfixture::Pump();
        EXPECT_EQ(Frame(), nullptr) << round;
        EXPECT_FALSE(QuitQueued()) << round;
        EXPECT_EQ(View().m_pPrintDevice.get(), nullptr) << round;
        EXPECT_TRUE(::IsWindowVisible(m_hMain)) << round;
    }
}

TEST_F(PrintPreviewTest, PrintFromThePreviewClosesItAndPrints)
{
    int nPrinted = 0;
    g_hPageDc = m_page.Dc();
    g_nPrinterAsked = 0;
    PrinterHook hook;
    hook.pfnPrinterDC = &PageDc;
    hook.bNoSpooler = true;
    PrinterHook old = SetPrinterHook(hook);
    View().PrintPreview();
    HWND hFrame = Frame();
    ASSERT_NE(hFrame, nullptr);
    ::PostMessageA(BarButton(hFrame, CPrintPreview::ID_PREVIEW_PRINT), BM_CLICK, 0, 0);
    pickfixture::Pump();
    nPrinted = g_nPrinterAsked;
    SetPrinterHook(old);
    g_hPageDc = nullptr;
    EXPECT_EQ(Frame(), nullptr);
    EXPECT_EQ(nPrinted, 1);
    EXPECT_TRUE(View().m_strLastError.IsEmpty()) << static_cast<const char*>(View().m_strLastError);
}

} // namespace
