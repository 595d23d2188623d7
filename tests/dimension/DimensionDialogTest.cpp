// The dimension properties dialog, driven by a script while it runs modally over the test view: what it shows,
// what OK, Cancel and "Keep it as global setting" change, and the values it refuses without closing.
#include "DimensionTestView.h"

#include <string>
#include <vector>

#include "dimension.h"
#include "markup/XmlNode.h"
#include "support/ModalScript.h"

using testsupport::ModalScript;

namespace {

// Global because the hook is a plain function with nowhere to carry a pointer to the fixture.
// SetUp empties it, so each test counts only its own messages.
std::vector<std::string> g_messages;
// Stands in for the message box while the hook is set: the text is kept and IDOK returned at once,
// so a refused value does not stop the script behind a second modal window.
int RecordMessage(LPCTSTR text, UINT)
{
    g_messages.push_back(text);
    return IDOK;
}

HWND Page(HWND hDlg)
{
    // The page is a dialog itself, hence the dialog class name. Controls must be looked up in it:
    // GetDlgItem finds direct children only, so asking hDlg for a field of the page would give
    // null.
    return ::FindWindowExA(hDlg, nullptr, "#32770", nullptr);
}

std::string Text(HWND hWnd)
{
    // Zeroed, so a window without text reads as an empty string. Longer texts are cut at 255
    // characters.
    char buf[256] = {};
    ::GetWindowTextA(hWnd, buf, int(sizeof buf));
    return buf;
}

std::string PageText(HWND hDlg, int nID)
{
    return Text(::GetDlgItem(Page(hDlg), nID));
}

ModalScript::Step Set(int nID, std::string text)
{
    // The text is captured by value: the step runs later, inside the dialog's message loop, when
    // the argument given to Set no longer exists.
    return [nID, text](HWND hDlg) { ::SetDlgItemTextA(Page(hDlg), nID, text.c_str()); };
}

ModalScript::Step ClickOnPage(int nID)
{
    // Posted, not sent: the step returns first, and the dialog's own loop then handles the click
    // like one from the mouse.
    return [nID](HWND hDlg) { ::PostMessageA(::GetDlgItem(Page(hDlg), nID), BM_CLICK, 0, 0); };
}

} // namespace

// m_dim is the pattern and m_markup the object in the view's list that is edited. Run copies the
// first into the second, so a test changes m_dim before Run and checks the result on pDim.
class DimensionDialog : public DimensionView
{
protected:
    void SetUp() override
    {
        DimensionView::SetUp();
        g_messages.clear();
        m_previousHook = AfxSetMessageBoxHook(RecordMessage);
        PlaceLinear(m_dim, {200, 300}, {400, 300}, {200, 200}, {400, 200}, {300, 195}, 1);
        m_dim.TextContent = "20.5";
        // Sizes that three decimals and a double both hold exactly. They survive the trip through
        // the file text in Run, and the tests can compare them with EXPECT_EQ and as short strings
        // such as "0.125".
        m_dim.ArrowLen = 0.75;
        m_dim.ExtendLen = 0.125;
        m_dim.TextHeight = 2.5;
        m_dim.strFontName = "Arial";
        // The list takes ownership; m_markup only points at the object and is invalid once the
        // markups are deleted.
        m_markup = m_view.m_markups.AddTail(std::unique_ptr<CKVEntity>(new CKVMDLinear));
        m_tool.ResetDimSettings();
        m_tool.m_strFontName = "Arial";
    }
    void TearDown() override
    {
        // The hook is process-wide, so the previous one goes back before other tests run.
        AfxSetMessageBoxHook(m_previousHook);
        m_tool.ResetDimSettings();
        m_view.DeleteAllMarkups(FALSE);
    }
    // Opens the dialog on the markup of the view's list (a copy of m_dim) under the steps.
    void Run(std::vector<ModalScript::Step> steps, CKVMDLinear*& pDim)
    {
        // Handed out through a reference parameter because ASSERT_TRUE below needs a function
        // returning void. It is set before the dialog opens, so it is valid even if loading fails.
        pDim = static_cast<CKVMDLinear*>(m_markup);
        CString text;
        // Writing m_dim and reading it back overwrites the listed markup's fields, so a second Run
        // in the same test starts from m_dim again and not from what the first dialog left.
        m_dim.WriteXml(text);
        CXmlNode node;
        ASSERT_TRUE(node.Load(text));
        pDim->m_pView = &m_view;
        pDim->ReadXml(node);
        // The script must exist before the next call, which returns only when the dialog has
        // closed: the steps run inside it.
        ModalScript script(std::move(steps));
        m_tool.EditDimensionProperties(pDim);
        EXPECT_TRUE(script.AllStepsRan()) << "the dialog closed before its script ended";
        EXPECT_FALSE(script.TimedOut()) << "the dialog stayed open after its script";
        EXPECT_FALSE(m_view.m_bDialogUp);
    }

    CKVMDLinear m_dim;
    CKVEntity* m_markup = nullptr;
    CKVDrawMarkDim& m_tool = m_view.m_drawMarkDim;
    AFX_MESSAGEBOX_HOOK m_previousHook = nullptr;
};

TEST_F(DimensionDialog, ShowsTheMarkupsOwnValuesAndCancelChangesNothing)
{
    CKVMDLinear* pDim = nullptr;
    Run({[&](HWND hDlg) {
             EXPECT_EQ(Text(hDlg), "Dimension Properties");
             // The tab control belongs to the dialog, not to the page, so it is looked up in hDlg
             // directly.
             HWND hTab = ::GetDlgItem(hDlg, IDC_DIM_TAB);
             char buf[32] = {};
             TCITEMA item = {};
             item.mask = TCIF_TEXT;
             item.pszText = buf;
             item.cchTextMax = int(sizeof buf);
             ::SendMessageA(hTab, TCM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
             EXPECT_STREQ(buf, "Geometry");
             EXPECT_TRUE(::IsWindowVisible(Page(hDlg)));
             EXPECT_EQ(PageText(hDlg, IDC_DIM_TEXT), "20.5");
             EXPECT_EQ(PageText(hDlg, IDC_DIM_TEXT_HEIGHT), "2.5");
             EXPECT_EQ(PageText(hDlg, IDC_DIM_ARROW_SIZE), "0.75");
             EXPECT_EQ(PageText(hDlg, IDC_DIM_EXTENSION), "0.125");
             // Modal to the window that holds the control: its owner is disabled while it is up.
             HWND hOwner = ::GetWindow(hDlg, GW_OWNER);
             // A dialog is owned by a top-level window, so the owner is the root above the view
             // and not the view itself.
             EXPECT_EQ(hOwner, ::GetAncestor(m_view.GetSafeHwnd(), GA_ROOT));
             EXPECT_FALSE(::IsWindowEnabled(hOwner));
             EXPECT_TRUE(m_view.m_bDialogUp);
         },
         Set(IDC_DIM_TEXT, "changed"), testsupport::Click(IDCANCEL)},
        pDim);
    // The script typed "changed" before Cancel, so these values show that typing alone writes
    // nothing to the markup.
    EXPECT_EQ(pDim->TextContent, "20.5");
    EXPECT_EQ(pDim->TextHeight, 2.5);
    EXPECT_EQ(m_tool.m_dDimArrowLen, CKVDrawMarkDim::kDefaultArrowLen);
}

TEST_F(DimensionDialog, OkChangesTheMarkupAndKeepsTheToolsSettingsUnlessAsked)
{
    CKVMDLinear* pDim = nullptr;
    // An extension of 0 is accepted here, while RefusedValuesKeepTheDialogOpenOnTheirField has a
    // text height of 0 refused.
    Run({Set(IDC_DIM_TEXT, "21"), Set(IDC_DIM_TEXT_HEIGHT, "3.25"), Set(IDC_DIM_ARROW_SIZE, "1"),
         Set(IDC_DIM_EXTENSION, "0"), testsupport::Click(IDOK)},
        pDim);
    EXPECT_EQ(pDim->TextContent, "21");
    EXPECT_EQ(pDim->TextHeight, 3.25);
    EXPECT_EQ(pDim->ArrowLen, 1.0);
    EXPECT_EQ(pDim->ExtendLen, 0.0);
    // The font's device height has to follow the new world height, or the text would be drawn at
    // its old size until something else rebuilt the font.
    EXPECT_EQ(pDim->TextFont.lfHeight, pDim->WorldLengthToDevice(3.25));
    EXPECT_EQ(m_tool.m_dDimArrowLen, CKVDrawMarkDim::kDefaultArrowLen);
    EXPECT_EQ(m_tool.m_dDimTextHei, CKVDrawMarkDim::kDefaultTextHei);
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(DimensionDialog, KeptAsGlobalTheSizesGoToTheToolAndItsFileSettings)
{
    CKVMDLinear* pDim = nullptr;
    Run({Set(IDC_DIM_TEXT_HEIGHT, "4"), Set(IDC_DIM_ARROW_SIZE, "0.6"), Set(IDC_DIM_EXTENSION, "0.3"),
         ClickOnPage(IDC_DIM_KEEP_GLOBAL), testsupport::Click(IDOK)},
        pDim);
    EXPECT_EQ(pDim->TextHeight, 4.0);
    EXPECT_EQ(m_tool.m_dDimTextHei, 4.0);
    EXPECT_EQ(m_tool.m_dDimArrowLen, 0.6);
    EXPECT_EQ(m_tool.m_dDimExtend, 0.3);
    EXPECT_EQ(m_tool.m_strFontName, "Arial");
    CString text;
    m_tool.WriteDimSettingsXml(text);
    // The settings are written with three decimals, so 0.6 becomes 0.600 and 4 becomes 4.000. Two
    // tabs part the fields, with none after the last one.
    EXPECT_STREQ(text, "<KVDIMSetting><DIMExtend>0.300</DIMExtend>\t\t<DIMArrowLen>0.600</DIMArrowLen>\t\t"
                       "<DIMTextHei>4.000</DIMTextHei></KVDIMSetting>");
}

TEST_F(DimensionDialog, RefusedValuesKeepTheDialogOpenOnTheirField)
{
    CKVMDLinear* pDim = nullptr;
    auto stillOpen = [&](int nField) {
        // nField is captured by value because it is a parameter of the outer lambda and is gone
        // when the step runs.
        return [&, nField](HWND hDlg) {
            EXPECT_TRUE(::IsWindowVisible(hDlg));
            // GetFocus knows only the calling thread's focus, so this check relies on the step
            // running on the dialog's thread.
            EXPECT_EQ(::GetFocus(), ::GetDlgItem(Page(hDlg), nField));
        };
    };
    Run({Set(IDC_DIM_ARROW_SIZE, "abc"), testsupport::Click(IDOK), stillOpen(IDC_DIM_ARROW_SIZE),
         Set(IDC_DIM_ARROW_SIZE, "-1"), testsupport::Click(IDOK), stillOpen(IDC_DIM_ARROW_SIZE),
         Set(IDC_DIM_ARROW_SIZE, "2"), Set(IDC_DIM_TEXT_HEIGHT, "0"), testsupport::Click(IDOK),
         stillOpen(IDC_DIM_TEXT_HEIGHT), Set(IDC_DIM_TEXT_HEIGHT, "1.5"), testsupport::Click(IDOK)},
        pDim);
    // One message for each refused OK: "abc", "-1" and the text height 0. The last OK adds none.
    EXPECT_EQ(g_messages.size(), 3u);
    EXPECT_EQ(pDim->ArrowLen, 2.0);
    EXPECT_EQ(pDim->TextHeight, 1.5);
}

TEST_F(DimensionDialog, EscOnThePageDoesNotCloseTheDialog)
{
    CKVMDLinear* pDim = nullptr;
    Run({[](HWND hDlg) {
             // Posted to the edit, so the key passes through the message loop, where dialog keys
             // are translated. A sent message would go straight to the edit and miss that
             // handling.
             HWND hEdit = ::GetDlgItem(Page(hDlg), IDC_DIM_TEXT);
             ::SetFocus(hEdit);
             ::PostMessageA(hEdit, WM_KEYDOWN, VK_ESCAPE, 1);
             ::PostMessageA(hEdit, WM_KEYUP, VK_ESCAPE, 0xC0000001);
         },
         [](HWND hDlg) { EXPECT_TRUE(::IsWindowVisible(hDlg)); }, Set(IDC_DIM_TEXT, "after Esc"),
         testsupport::Click(IDOK)},
        pDim);
    EXPECT_EQ(pDim->TextContent, "after Esc");
}

TEST_F(DimensionDialog, AFontTheListLacksIsKeptUnlessAnotherIsPicked)
{
    // Set on the pattern, so both runs below start with a face the combo cannot select.
    m_dim.strFontName = "Quillon Missing Face";
    CKVMDLinear* pDim = nullptr;
    Run({testsupport::Click(IDOK)}, pDim);
    EXPECT_EQ(pDim->strFontName, "Quillon Missing Face");

    std::string picked;
    Run({[&](HWND hDlg) {
             HWND hCombo = ::GetDlgItem(Page(hDlg), IDC_DIM_FONT);
             // The system may list no font of the combo's character set: the pick is the same with one of ours.
             if (::SendMessageA(hCombo, CB_GETCOUNT, 0, 0) == 0)
                 ::SendMessageA(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Courier New"));
             // At least 1 after the fallback above, so n - 1 is a valid index. CB_SETCURSEL sends
             // no CBN_SELCHANGE; that is why the notification is sent by hand afterwards.
             const int n = int(::SendMessageA(hCombo, CB_GETCOUNT, 0, 0));
             ::SendMessageA(hCombo, CB_SETCURSEL, n - 1, 0);
             char buf[LF_FACESIZE] = {};
             ::SendMessageA(hCombo, CB_GETLBTEXT, n - 1, reinterpret_cast<LPARAM>(buf));
             picked = buf;
             ::SendMessageA(Page(hDlg), WM_COMMAND, MAKEWPARAM(IDC_DIM_FONT, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(hCombo));
         },
         testsupport::Click(IDOK)},
        pDim);
    EXPECT_EQ(std::string(static_cast<LPCSTR>(pDim->strFontName)), picked);
}

TEST_F(DimensionDialog, AMarkupClearedWhileTheDialogIsUpIsNotTouched)
{
    CKVMDLinear* pDim = nullptr;
    // From the first step on, pDim and m_markup point at a deleted object, so the test may look
    // only at the list.
    Run({[&](HWND) { m_view.DeleteAllMarkups(FALSE); }, Set(IDC_DIM_TEXT, "late"), testsupport::Click(IDOK)},
        pDim);
    // The markup is gone: nothing to check on it, and nothing crashed.
    EXPECT_TRUE(m_view.m_markups.IsEmpty());
}

TEST_F(DimensionDialog, AMarkupMadeMeanwhileWhereTheEditedOneWasIsNotTouched)
{
    // The markups were cleared and another one came to lie where the edited one was: it has another id.
    CKVMDLinear* pDim = nullptr;
    // Changing the id of the same object stands in for a new markup at the old address: a
    // comparison of pointers alone would accept it. The object is still alive, so its text can be
    // checked afterwards.
    Run({[&](HWND) { m_markup->SetEntityID(m_markup->GetEntityID() + 1); }, Set(IDC_DIM_TEXT, "late"),
         testsupport::Click(IDOK)},
        pDim);
    EXPECT_EQ(pDim->TextContent, "20.5");
}
