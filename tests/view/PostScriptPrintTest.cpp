// Printing on a real printer driver: Wine's PostScript driver writing each job to a file. The job is read back
// from its operators: one page, the drawing as vectors and texts, the print areas, black and white, a fixed scale.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "PrintFixture.h"
#include "kit/db/DbCurves.h"
#include "kit/db/DbTexts.h"
#include "print.h"
#include "support/ModalScript.h"
#include "support/PsPrinter.h"

namespace {

using testsupport::PostScriptJob;

const char kPrinterName[] = "Quillon PostScript";

std::string OutputPath()
{
    return std::string(QUILLON_BINARY_DIR) + "/tests/view/postscript_print.ps";
}

// A red line from (0, 0) to (100, 0), a line of the layer's colour up the middle, a true-colour line and a text.
OdDbDatabasePtr MakeDrawing()
{
    OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
    OdDbBlockTableRecordPtr ms = snapdrawing::ModelSpace(db);
    auto red = odMake<OdDbLine>();
    red->start = OdGePoint3d(0, 0, 0);
    red->end = OdGePoint3d(100, 0, 0);
    red->setColorIndex(1);
    ms->appendOdDbEntity(red);
    snapdrawing::AddLine(ms, OdGePoint3d(50, -25, 0), OdGePoint3d(50, 25, 0));
    printfixture::AddTrueColourLine(ms, OdGePoint3d(0, 25, 0), OdGePoint3d(100, 25, 0), 0x1428C8);
    auto text = odMake<OdDbText>();
    text->position = OdGePoint3d(10, 5, 0);
    text->height = 5;
    text->text = L"Quillon";
    ms->appendOdDbEntity(text);
    return db;
}

class PostScriptPrintTest : public snapdrawing::ViewWindow
{
protected:
    static void SetUpTestSuite()
    {
        snapdrawing::ViewWindow::SetUpTestSuite();
        s_strInstallError = testsupport::InstallPsPrinter(kPrinterName, OutputPath());
    }
    static void TearDownTestSuite()
    {
        testsupport::RemovePrinter(kPrinterName);
        ::DeleteFileA(testsupport::WindowsPath(OutputPath()).c_str());
        snapdrawing::ViewWindow::TearDownTestSuite();
    }
    void SetUp() override
    {
        snapdrawing::ViewWindow::SetUp();
        ASSERT_EQ(s_strInstallError, "");
        ASSERT_EQ(m_view.OpenDatabase(MakeDrawing()), 1);
        m_view.m_bPrintNoWindow = TRUE;
        m_view.m_bUseDefaultPrint = TRUE;
    }
    PostScriptJob Print()
    {
        const std::string path = testsupport::WindowsPath(OutputPath());
        ::DeleteFileA(path.c_str());
        m_view.Print();
        EXPECT_EQ(std::string(m_view.m_strLastError), "");
        m_strText = testsupport::ReadText(path);
        return PostScriptJob::Parse(m_strText);
    }
    // The drawing points of a pixel rectangle's corners.
    void TransPixels(const RECT& rc, CKVGePoint& from, CKVGePoint& to)
    {
        m_view.TransPtPixToPaper(rc.left, rc.top, from);
        m_view.TransPtPixToPaper(rc.right, rc.bottom, to);
    }
    std::string m_strText;
    static inline std::string s_strInstallError;
};

TEST_F(PostScriptPrintTest, OnePageOfVectorsAndTexts)
{
    PostScriptJob job = Print();
    EXPECT_EQ(job.pages, 1);
    EXPECT_NE(job.glyphs.find("Quillon"), std::string::npos) << job.glyphs;
    EXPECT_TRUE(job.HasInk());
    EXPECT_TRUE(job.HasColour());
    EXPECT_EQ(job.images, 0) << "the page went to the printer as a picture";
    // The lines and the text, not a page-sized picture: a few kilobytes of operators and one embedded font.
    EXPECT_LT(job.bytes, 64u * 1024u);
}

TEST_F(PostScriptPrintTest, ExtentsCurrentViewAndWindowPrintDifferentPages)
{
    m_view.m_nPrintType = 1;
    PostScriptJob extents = Print();
    // The view shows x from 40 to 60 only: the drawing comes out much larger than its extents print.
    OdGsView* pView = m_view.GetActiveView();
    ASSERT_NE(pView, nullptr);
    pView->setView(OdGePoint3d(50, 0, 1), OdGePoint3d(50, 0, 0), OdGeVector3d(0, 1, 0), 20, 15);
    m_view.RedrawNow();
    m_view.m_nPrintType = 0;
    PostScriptJob current = Print();
    // The window from (25, 25) to (75, -25).
    m_view.m_nPrintType = 2;
    m_view.m_rcPrintArea = {Pixel(OdGePoint3d(25, 25, 0)).x, Pixel(OdGePoint3d(25, 25, 0)).y,
                            Pixel(OdGePoint3d(75, -25, 0)).x, Pixel(OdGePoint3d(75, -25, 0)).y};
    TransPixels(m_view.m_rcPrintArea, m_view.m_ptPrintFrom, m_view.m_ptPrintTo);
    PostScriptJob window = Print();
    for (const PostScriptJob* job : {&extents, &current, &window})
    {
        EXPECT_EQ(job->pages, 1);
        ASSERT_TRUE(job->HasInk());
    }
    // The 100 units of the red line: the page's width at the extents, five times it in the current view, twice
    // the side of the square page in the window.
    EXPECT_NEAR(current.Width() / extents.Width(), 100.0 / 20 * 1.02, 0.2);
    EXPECT_NEAR(window.Width() / window.Height(), 2, 0.05);
    EXPECT_GT(window.Width(), extents.Width() * 1.5);
    EXPECT_LT(window.Width(), current.Width() * 0.6);
}

TEST_F(PostScriptPrintTest, BlackAndWhiteLeavesNoColour)
{
    m_view.m_bPrintBlackAndWhite = TRUE;
    PostScriptJob job = Print();
    EXPECT_EQ(job.pages, 1);
    EXPECT_FALSE(job.colours.empty());
    EXPECT_FALSE(job.HasColour()) << m_strText.substr(0, 4000);
    EXPECT_NE(job.glyphs.find("Quillon"), std::string::npos) << job.glyphs;
}

TEST_F(PostScriptPrintTest, EachJobTakesANewDefaultPrinterContextAndDeletesTheOldOne)
{
    Print();
    const HDC first = m_view.m_hPrinterDC;
    ASSERT_NE(first, nullptr);
    Print();
    EXPECT_NE(m_view.m_hPrinterDC, nullptr);
    EXPECT_EQ(::GetObjectType(first), 0u);
}

TEST_F(PostScriptPrintTest, CancelledPrintDialogIsReportedAsAFailure)
{
    // No printer remembered and none asked by default: the system print dialog asks, and the user cancels.
    m_view.m_bUseDefaultPrint = FALSE;
    m_view.m_bPrinterChosen = FALSE;
    const std::string path = testsupport::WindowsPath(OutputPath());
    ::DeleteFileA(path.c_str());
    testsupport::ModalScript script({testsupport::Click(IDCANCEL)});
    EXPECT_FALSE(m_view.PrintJob());
    EXPECT_TRUE(script.AllStepsRan());
    EXPECT_EQ(std::string(m_view.m_strLastError), "Printing was cancelled.");
    EXPECT_FALSE(m_view.m_bPrinterChosen);
    EXPECT_EQ(::GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "something was printed";
}

TEST_F(PostScriptPrintTest, TheScreensTrueTypeFillComesBackAfterThePage)
{
    m_view.SetFillTrueTypeFont(FALSE);
    PostScriptJob job = Print();
    EXPECT_NE(job.glyphs.find("Quillon"), std::string::npos) << job.glyphs;
    EXPECT_FALSE(theApp.m_openDwg.m_services.getTEXTFILL());
    m_view.SetFillTrueTypeFont(TRUE);
}

TEST_F(PostScriptPrintTest, LandscapeTurnsTheDefaultPrintersPage)
{
    m_view.m_nPrintLandscape = 2;
    PostScriptJob landscape = Print();
    EXPECT_NE(m_strText.find("%%Orientation: Landscape"), std::string::npos);
    m_view.m_nPrintLandscape = 1;
    Print();
    EXPECT_NE(m_strText.find("%%Orientation: Portrait"), std::string::npos);
    EXPECT_EQ(landscape.pages, 1);
}

TEST_F(PostScriptPrintTest, PrintSetupChoosesThePrinterThroughTheSystemDialog)
{
    m_view.m_bPrintNoWindow = FALSE;
    m_view.m_bUseDefaultPrint = FALSE;
    m_view.m_bPrinterChosen = FALSE;
    const std::string path = testsupport::WindowsPath(OutputPath());
    ::DeleteFileA(path.c_str());
    {
        // The settings, their Print Setup, the system dialog's OK, then Print.
        testsupport::ModalScript script({testsupport::Click(IDC_PRINT_SETUP),
                                         [](HWND hDlg) {
                                             char title[64] = {};
                                             ::GetWindowTextA(hDlg, title, sizeof title);
                                             EXPECT_STRNE(title, "Print Setting") << "no system dialog";
                                             ::PostMessageA(::GetDlgItem(hDlg, IDOK), BM_CLICK, 0, 0);
                                         },
                                         testsupport::Click(IDOK)});
        EXPECT_EQ(m_view.PrintWithSettings(0), 1);
        EXPECT_TRUE(script.AllStepsRan());
    }
    EXPECT_TRUE(m_view.m_bPrinterChosen);
    EXPECT_NE(m_view.m_hPrinterDC, nullptr);
    EXPECT_NE(theApp.m_hDevNames, nullptr) << "the choice became the application's printer";
    PostScriptJob job = PostScriptJob::Parse(testsupport::ReadText(path));
    EXPECT_EQ(job.pages, 1);
}

TEST_F(PostScriptPrintTest, FixedScaleOfAPaperSpaceLayout)
{
    // The sample's sheet: a border of 400 by 277 millimetres around its viewport and title.
    ASSERT_EQ(m_view.OpenDrawing(testsupport::WindowsPath(QUILLON_SOURCE_DIR "/samples/plan.dxf").c_str()), 1);
    m_view.SwitchLayout("Sheet");
    m_view.m_bPrintNoWindow = TRUE;
    m_view.m_bUseDefaultPrint = TRUE;
    m_view.m_bPrintScaleToFit = FALSE;
    m_view.m_nPrintType = 1;
    const HDC hdc = m_view.CreateDefaultPrinterDC();
    ASSERT_NE(hdc, nullptr);
    const double pixelsPerMM = double(::GetDeviceCaps(hdc, HORZRES)) / ::GetDeviceCaps(hdc, HORZSIZE);
    ::DeleteDC(hdc);
    for (double scale : {4.0, 2.5})
    {
        m_view.m_dPrintScale = scale;
        PostScriptJob job = Print();
        EXPECT_EQ(job.pages, 1);
        ASSERT_TRUE(job.HasInk());
        EXPECT_NEAR(job.Width(), 400 / scale * pixelsPerMM, 400 / scale * pixelsPerMM * 0.01) << scale;
        EXPECT_NEAR(job.Height(), 277 / scale * pixelsPerMM, 277 / scale * pixelsPerMM * 0.01) << scale;
        // At the page's top-left corner.
        EXPECT_NEAR(job.minX, 0, 3);
        EXPECT_NEAR(job.minY, 0, 3);
    }
}

} // namespace
