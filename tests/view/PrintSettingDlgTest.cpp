// The print settings dialog over the view, driven in its modal loop: the scale and its units, the pen widths and
// their line weights, Cancel, the print-window pick, Esc on a page, and the settings message.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "PrintFixture.h"
#include "print.h"
#include "support/ModalScript.h"
#include "ui/ViewPrintPreview.h"
#include "view/KVOpenDwg.h"

namespace {

using namespace printfixture;
using testsupport::Look;
using testsupport::ModalScript;

// The dialog's two pages: borderless child dialogs, known by a control of theirs (0 the scale page, 1 the pens).
HWND Page(HWND hDlg, int nIndex)
{
    // Both pages have the same window class, so a control that only one of them holds tells them
    // apart, whatever their order among the children.
    const int nMark = nIndex == 0 ? IDC_DRAWING_UNITS : IDC_PEN_LIST;
    // Passing the last window found continues the search behind it. Hidden children are found too,
    // so a page can be reached while the other tab shows.
    for (HWND h = ::FindWindowExA(hDlg, nullptr, "#32770", nullptr); h; h = ::FindWindowExA(hDlg, h, "#32770", nullptr))
        if (::GetDlgItem(h, nMark))
            return h;
    return nullptr;
}
HWND ScaleItem(HWND hDlg, int nID) { return ::GetDlgItem(Page(hDlg, 0), nID); }
HWND PenItem(HWND hDlg, int nID) { return ::GetDlgItem(Page(hDlg, 1), nID); }

std::string TextOf(HWND h)
{
    // Longer text is cut to 255 characters and still ends in a zero; a control without text gives
    // an empty string.
    char buf[256] = {};
    ::GetWindowTextA(h, buf, sizeof buf);
    return buf;
}

// The user's steps on the pages.
ModalScript::Step ClickOnPage(int nPage, int nID)
{
    // Posted, not sent: a click that closes the dialog or opens another one is handled after the
    // step has returned. The numbers are captured by value because the step runs long after this
    // call.
    return [nPage, nID](HWND hDlg) { ::PostMessageA(::GetDlgItem(Page(hDlg, nPage), nID), BM_CLICK, 0, 0); };
}
// Replaces the field's whole text. Only the pointer is kept until the step runs, so the text must
// outlive the script, as string literals do.
ModalScript::Step Type(int nID, const char* text)
{
    return [nID, text](HWND hDlg) { ::SendMessageA(ScaleItem(hDlg, nID), WM_SETTEXT, 0, LPARAM(text)); };
}
ModalScript::Step ShowTab(int nIndex)
{
    return [nIndex](HWND hDlg) {
        HWND hTab = ::GetDlgItem(hDlg, IDC_PRINT_TAB);
        ::SendMessageA(hTab, TCM_SETCURSEL, nIndex, 0);
        // TCM_SETCURSEL moves the tab without notifying the parent, so the TCN_SELCHANGE that a
        // user's click would cause is sent by hand; without it the pages would not switch.
        NMHDR nm = {hTab, UINT_PTR(IDC_PRINT_TAB), UINT(TCN_SELCHANGE)};
        ::SendMessageA(hDlg, WM_NOTIFY, IDC_PRINT_TAB, LPARAM(&nm));
    };
}
ModalScript::Step SelectPenRow(int nRow)
{
    return [nRow](HWND hDlg) {
        LVITEMA item = {};
        // Only the states named in the mask are changed. The message takes the row from its
        // wParam, so the item needs no index.
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageA(PenItem(hDlg, IDC_PEN_LIST), LVM_SETITEMSTATE, nRow, LPARAM(&item));
    };
}
ModalScript::Step ChooseWidth(const char* text)
{
    // CB_SELECTSTRING takes the first entry that begins with the text, searching from the top for
    // -1. The parent gets no CBN_SELCHANGE, and the row takes the width only when the tests click
    // IDC_PEN_MODIFY.
    return [text](HWND hDlg) {
        HWND hCombo = PenItem(hDlg, IDC_PEN_WIDTH);
        ::SendMessageA(hCombo, CB_SELECTSTRING, WPARAM(-1), LPARAM(text));
    };
}

std::string PenRowWidth(HWND hDlg, int nRow)
{
    char buf[64] = {};
    LVITEMA item = {};
    // Column 1 holds the width, shown with two decimals, such as "0.40".
    item.iSubItem = 1;
    item.pszText = buf;
    item.cchTextMax = sizeof buf;
    ::SendMessageA(PenItem(hDlg, IDC_PEN_LIST), LVM_GETITEMTEXTA, nRow, LPARAM(&item));
    return buf;
}

// The weight of the first model space entity with colour index 1, which in MakeDrawing is the
// horizontal line; -100 when there is none. Weights count hundredths of a millimetre, so a pen of
// 0.70 gives 70.
int LineWeightOfRedLine(const OdDbDatabasePtr& db)
{
    for (const OdDbObjectId& id : ModelSpace(db)->entities())
        if (auto p = id.openAs<OdDbEntity>())
            if (p->colorIndex() == 1)
                return int(p->lineWeight());
    return -100;
}

// Adds the dialog to the print fixture. The pen widths and their default switch are globals that
// outlive a test, so they are saved before each test and put back after it, even when an assertion
// ends it early.
class PrintSettingDialog : public PrintTest
{
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        // Must follow the base SetUp, which sets the flag to TRUE and so would keep Print from
        // opening the dialog.
        m_view.m_bPrintNoWindow = FALSE;
        for (int i = 0; i < 256; ++i)
            m_savedWidths[i] = g_dPenWidths[i];
        m_bSavedUseDefault = g_bUseDefaultPenWidth;
        // Starts with the pen list in use, whatever value the global had; the last test relies on
        // this when its one click turns the switch to 1.
        g_bUseDefaultPenWidth = 0;
    }
    void TearDown() override
    {
        for (int i = 0; i < 256; ++i)
            g_dPenWidths[i] = m_savedWidths[i];
        g_bUseDefaultPenWidth = m_bSavedUseDefault;
        PrintTest::TearDown();
    }
    // Runs the steps on the dialogs that the action opens.
    void Run(std::vector<ModalScript::Step> steps, const std::function<void()>& action)
    {
        // The script has to exist before the action, which does not return until the modal dialog
        // has closed; the steps run inside that call.
        ModalScript script(std::move(steps));
        action();
        EXPECT_TRUE(script.AllStepsRan()) << "the dialog closed before its script ended";
        EXPECT_FALSE(script.TimedOut()) << "the dialog stayed open after its script";
    }
    double m_savedWidths[256] = {};
    int m_bSavedUseDefault = 0;
};

TEST_F(PrintSettingDialog, ScaleInInchesAndAPenWidthApplyOnPrint)
{
    // Known starting values: fitting is on, so the first click on its box turns it off and enables
    // the plotted field.
    m_view.m_bPrintScaleToFit = TRUE;
    m_view.m_bPrintInMM = TRUE;
    m_view.m_dPrintScale = 0.18;
    Run({Look([](HWND hDlg) {
             EXPECT_EQ(TextOf(hDlg), "Print Setting");
             EXPECT_EQ(TextOf(ScaleItem(hDlg, IDC_DRAWING_UNITS)), "0.18");
             EXPECT_EQ(TextOf(ScaleItem(hDlg, IDC_PLOTTED)), "1");
             EXPECT_FALSE(::IsWindowEnabled(ScaleItem(hDlg, IDC_PLOTTED))) << "scaled to fit";
             EXPECT_FALSE(::IsWindowVisible(Page(hDlg, 1)));
         }),
         ClickOnPage(0, IDC_SCALE_TO_FIT), ClickOnPage(0, IDC_SCALE_INCHES),
         Look([](HWND hDlg) {
             EXPECT_TRUE(::IsWindowEnabled(ScaleItem(hDlg, IDC_PLOTTED)));
             EXPECT_EQ(TextOf(ScaleItem(hDlg, IDC_PLOTTED_LABEL)), "Plotted Inches");
             // Only the label and the formula change, not the numbers.
             EXPECT_EQ(TextOf(ScaleItem(hDlg, IDC_DRAWING_UNITS)), "0.18");
         }),
         Type(IDC_DRAWING_UNITS, "4.572"), ShowTab(1),
         Look([](HWND hDlg) {
             EXPECT_TRUE(::IsWindowVisible(Page(hDlg, 1)));
             EXPECT_FALSE(::IsWindowVisible(Page(hDlg, 0)));
             EXPECT_EQ(PenRowWidth(hDlg, 1), "0.40");
         }),
         SelectPenRow(1), ChooseWidth("0.70"), ClickOnPage(1, IDC_PEN_MODIFY),
         Look([](HWND hDlg) { EXPECT_EQ(PenRowWidth(hDlg, 1), "0.70"); }), testsupport::Click(IDOK)},
        [this] { m_view.Print(); });
    EXPECT_FALSE(m_view.m_bPrintScaleToFit);
    EXPECT_FALSE(m_view.m_bPrintInMM);
    // 4.572 drawing units to 1 plotted inch are 4.572 / 25.4 = 0.18 units per millimetre: the
    // scale is kept per millimetre even when it is entered in inches.
    EXPECT_NEAR(m_view.m_dPrintScale, 0.18, 1e-12);
    EXPECT_DOUBLE_EQ(g_dPenWidths[1], 0.70);
    EXPECT_DOUBLE_EQ(g_dPenWidths[2], m_savedWidths[2]);
    EXPECT_EQ(LineWeightOfRedLine(m_view.m_pDb), 70);
    EXPECT_EQ(g_nPrinterAsked, 1);
    EXPECT_GT(m_page.Count(IsRed), 0);
}

TEST_F(PrintSettingDialog, CancelAppliesNothing)
{
    const int weightBefore = LineWeightOfRedLine(m_view.m_pDb);
    // Modify has already changed the row in the dialog when Cancel comes, so this also checks that
    // the list edits a copy and not the global widths.
    Run({ClickOnPage(0, IDC_SCALE_TO_FIT), ClickOnPage(0, IDC_BLACK_AND_WHITE), Type(IDC_DRAWING_UNITS, "7"),
         ShowTab(1), SelectPenRow(1), ChooseWidth("2.11"), ClickOnPage(1, IDC_PEN_MODIFY), testsupport::Click(IDCANCEL)},
        [this] { EXPECT_EQ(m_view.PrintWithSettings(0), 0); });
    EXPECT_TRUE(m_view.m_bPrintScaleToFit);
    EXPECT_FALSE(m_view.m_bPrintBlackAndWhite);
    EXPECT_DOUBLE_EQ(m_view.m_dPrintScale, 0.18);
    EXPECT_DOUBLE_EQ(g_dPenWidths[1], m_savedWidths[1]);
    EXPECT_EQ(LineWeightOfRedLine(m_view.m_pDb), weightBefore);
    EXPECT_EQ(g_nPrinterAsked, 0);
}

// Global because the message box hook is a plain function pointer and cannot carry a capture.
std::vector<std::string> g_messageBoxes;
int RecordMessageBox(LPCTSTR text, UINT)
{
    g_messageBoxes.push_back(text);
    // Answers at once in place of a real box, which would wait for a user in a modal loop of its
    // own.
    return IDOK;
}

TEST_F(PrintSettingDialog, AFixedScaleOfNoSizeIsRefusedAndTheDialogStaysForCancel)
{
    struct Case
    {
        const char* plotted;
        const char* units;
        // The field expected to get the focus: the one whose value is zero or negative.
        int focused;
    } cases[] = {{"0", "1", IDC_PLOTTED}, {"-2", "1", IDC_PLOTTED}, {"1", "0", IDC_DRAWING_UNITS}};
    for (const Case& c : cases)
    {
        g_messageBoxes.clear();
        AFX_MESSAGEBOX_HOOK previous = AfxSetMessageBoxHook(RecordMessageBox);
        // The pen is changed before the refused OK, so a dialog that stored the widths before
        // checking the scale would fail the test. Each round starts from fitting on again, since
        // the round before was cancelled.
        Run({ClickOnPage(0, IDC_SCALE_TO_FIT), Type(IDC_PLOTTED, c.plotted), Type(IDC_DRAWING_UNITS, c.units),
             ShowTab(1), SelectPenRow(1), ChooseWidth("2.11"), ClickOnPage(1, IDC_PEN_MODIFY), ShowTab(0),
             testsupport::Click(IDOK),
             Look([&c](HWND hDlg) {
                 EXPECT_TRUE(::IsWindowVisible(hDlg)) << c.plotted << " " << c.units;
                 EXPECT_EQ(::GetFocus(), ScaleItem(hDlg, c.focused)) << c.plotted << " " << c.units;
             }),
             testsupport::Click(IDCANCEL)},
            [this] { EXPECT_EQ(m_view.PrintWithSettings(0), 0); });
        AfxSetMessageBoxHook(previous);
        EXPECT_EQ(g_messageBoxes.size(), 1u) << c.plotted << " " << c.units;
        EXPECT_TRUE(m_view.m_bPrintScaleToFit);
        EXPECT_DOUBLE_EQ(m_view.m_dPrintScale, 0.18);
        EXPECT_DOUBLE_EQ(g_dPenWidths[1], m_savedWidths[1]) << "the pen widths of a dialog that was cancelled";
        EXPECT_EQ(g_nPrinterAsked, 0);
    }
}

TEST_F(PrintSettingDialog, SelectPrintAreaArmsThePickAndTheSecondClickPrintsTheWindow)
{
    // The corners span 50 by 50 drawing units, a square window around the middle of the red line.
    POINT a = Pixel(OdGePoint3d(25, 25, 0));
    POINT b = Pixel(OdGePoint3d(75, -25, 0));
    Run({ClickOnPage(0, IDC_PRINT_WINDOW),
         Look([](HWND hDlg) { EXPECT_TRUE(::IsWindowEnabled(ScaleItem(hDlg, IDC_SELECT_PRINT_AREA))); }),
         ClickOnPage(0, IDC_SELECT_PRINT_AREA)},
        [this] { m_view.Print(); });
    EXPECT_TRUE(m_view.m_bPrintAreaPick);
    EXPECT_EQ(m_view.m_nPrintType, 2);
    EXPECT_EQ(g_nPrinterAsked, 0);
    // The second click opens the dialog again with the window's corners in drawing units.
    Run({Look([](HWND hDlg) {
             // The corners went through whole pixels and back, so they match only to about half a
             // unit.
             EXPECT_NEAR(std::stod(TextOf(ScaleItem(hDlg, IDC_PRINT_FROM_X))), 25, 0.5);
             EXPECT_NEAR(std::stod(TextOf(ScaleItem(hDlg, IDC_PRINT_TO_Y))), -25, 0.5);
         }),
         testsupport::Click(IDOK)},
        [&] {
            Click(a);
            // This click returns only after the dialog it opens has closed, so it has to run
            // inside the script.
            Click(b);
        });
    EXPECT_FALSE(m_view.m_bPrintAreaPick);
    EXPECT_EQ(g_nPrinterAsked, 1);
    RECT red = m_page.Box(IsRed);
    // Box leaves right at -1 when no pixel is red.
    ASSERT_GE(red.right, 0);
    // The square window fills the page's shorter side. The red line runs from 0 to 100 and is cut
    // at 25 and 75, so it should reach from pixel 0 to that side.
    double side = std::min(m_page.Width(), m_page.Height());
    EXPECT_NEAR(red.left, 0, side * 0.03 + 2);
    EXPECT_NEAR(red.right, side, side * 0.03 + 2);
}

TEST_F(PrintSettingDialog, PrintPreviewAppliesTheSettingsAndOpensThePreviewInsteadOfPrinting)
{
    // A printer remembered, so that the preview asks for none.
    m_view.SetPrinterDC(m_page.Dc(), FALSE);
    m_view.m_bPrinterChosen = TRUE;
    m_view.m_nPrintFromPage = m_view.m_nPrintToPage = -1;
    Run({ClickOnPage(0, IDC_BLACK_AND_WHITE), testsupport::Click(IDC_PRINT_PREVIEW)},
        [this] { EXPECT_EQ(m_view.PrintWithSettings(0), 0); });
    EXPECT_TRUE(m_view.m_bPrintBlackAndWhite);
    EXPECT_EQ(g_nPrinterAsked, 0) << "nothing printed";
    HWND hFrame = ::FindWindowA(nullptr, "Halvern Quillon Preview");
    ASSERT_NE(hFrame, nullptr);
    EXPECT_TRUE(::IsWindowVisible(hFrame));
    ASSERT_TRUE(m_view.m_pPreview);
    m_view.m_pPreview->ClosePreview();
    EXPECT_FALSE(::IsWindow(hFrame));
    // Takes the page's context away from the view before m_page deletes it.
    m_view.SetPrinterDC(nullptr, FALSE);
}

TEST_F(PrintSettingDialog, EscOnAPageKeepsTheDialogAndTheMessageOpensItWhateverPrintNoWindow)
{
    m_view.m_bPrintNoWindow = TRUE;
    Run({[](HWND hDlg) {
             // Posted keys pass through the modal loop, where dialog handling can turn Esc into a
             // cancel; sent ones would go straight to the edit field and test nothing.
             HWND hEdit = ScaleItem(hDlg, IDC_DRAWING_UNITS);
             ::SetFocus(hEdit);
             ::PostMessageA(hEdit, WM_KEYDOWN, VK_ESCAPE, 0);
             ::PostMessageA(hEdit, WM_KEYUP, VK_ESCAPE, 0);
         },
         Look([this](HWND hDlg) {
             EXPECT_TRUE(::IsWindowVisible(hDlg));
             // Modal to the control's window.
             EXPECT_EQ(::GetWindow(hDlg, GW_OWNER), ::GetAncestor(m_view.m_hWnd, GA_ROOT));
             // A modal dialog disables its owner while it is open.
             EXPECT_FALSE(::IsWindowEnabled(::GetAncestor(m_view.m_hWnd, GA_ROOT)));
         }),
         testsupport::Click(IDCANCEL)},
        [this] { ::SendMessageA(m_view.m_hWnd, kPrintSettingsMessage, 0, 0); });
    EXPECT_EQ(g_nPrinterAsked, 0);
}

TEST_F(PrintSettingDialog, PenRowSelectsItsStandardWidthOrNone)
{
    // 0.13 is one of the 24 widths in the combo box and 0.57 is not, so row 4 must clear the
    // selection that row 3 made. Both are set before the dialog opens, and TearDown restores them.
    g_dPenWidths[3] = 0.13;
    g_dPenWidths[4] = 0.57;
    Run({ShowTab(1), SelectPenRow(3),
         Look([](HWND hDlg) {
             HWND hCombo = PenItem(hDlg, IDC_PEN_WIDTH);
             EXPECT_EQ(TextOf(hCombo), "0.13");
             EXPECT_EQ(::SendMessageA(hCombo, CB_GETCOUNT, 0, 0), 24);
         }),
         SelectPenRow(4),
         Look([](HWND hDlg) { EXPECT_EQ(::SendMessageA(PenItem(hDlg, IDC_PEN_WIDTH), CB_GETCURSEL, 0, 0), CB_ERR); }),
         ClickOnPage(1, IDC_PEN_USE_DEFAULT),
         Look([](HWND hDlg) { EXPECT_FALSE(::IsWindowEnabled(PenItem(hDlg, IDC_PEN_LIST))); }), testsupport::Click(IDOK)},
        [this] { m_view.Print(); });
    EXPECT_EQ(g_bUseDefaultPenWidth, 1);
}

} // namespace
