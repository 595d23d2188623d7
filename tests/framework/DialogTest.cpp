/*
 * Runs real dialogs, built from templates in memory, to check how data moves between members and
 * controls. CDataDlg has a member for each kind of exchange: UpdateData(FALSE) fills the controls
 * and UpdateData(TRUE) reads them back and validates. A message box hook records the text of each
 * refusal, so no box blocks the run. Modal tests steer the dialog by posting commands from
 * OnInitDialog, and the last tests cover a child page's keys and a missing template.
 */
#include "framework/Controls.h"
#include "framework/DataExchange.h"
#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "framework/WinApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a DLGTEMPLATE with its items in memory.
class TemplateBuilder {
public:
    // Writes the header fields in the order Windows reads them. DS_SETFONT is forced because the
    // point size and font name are written below, and Windows looks for them only when that style
    // is set.
    TemplateBuilder(DWORD style, short cx, short cy, const char* title)
    {
        AddDword(style | DS_SETFONT);
        AddDword(0);             // extended style
        // An index and not a pointer, because the vector may move its storage as items are added.
        m_countAt = m_words.size();
        Add(0);                  // item count, patched later
        Add(0); Add(0); Add(cx); Add(cy);
        Add(0);                  // no menu
        Add(0);                  // default class
        AddText(title);
        Add(8);                  // point size
        AddText("MS Shell Dlg");
    }
    // cls: 0x0080 button, 0x0081 edit, 0x0082 static, 0x0085 combo box.
    void Item(WORD cls, WORD id, DWORD style, short x, short y, short cx, short cy, const char* text = "")
    {
        // Each item must start on a DWORD boundary. After 25 words, for example, one zero word is
        // added and the item starts at word 26.
        if (m_words.size() % 2) Add(0);  // DWORD alignment
        AddDword(style | WS_CHILD | WS_VISIBLE);
        AddDword(0);
        Add(x); Add(y); Add(cx); Add(cy);
        Add(id);
        // 0xFFFF says that the next word is the number of a predefined class and not the start of
        // a class name.
        Add(0xFFFF); Add(cls);
        AddText(text);
        Add(0);                  // no creation data
        ++m_words[m_countAt];
    }
    // Points into the vector, so it is valid only while the builder lives and no further item is
    // added.
    LPCDLGTEMPLATE Get() const { return reinterpret_cast<LPCDLGTEMPLATE>(m_words.data()); }

private:
    void Add(WORD w) { m_words.push_back(w); }
    void Add(short s) { m_words.push_back((WORD)s); }
    void Add(int i) { m_words.push_back((WORD)i); }
    // Low word first, which is how a DWORD lies in memory on Windows.
    void AddDword(DWORD d) { Add((WORD)LOWORD(d)); Add((WORD)HIWORD(d)); }
    // Widens each byte to one UTF-16 unit and adds the closing zero. This is right for the plain
    // ASCII texts used here.
    void AddText(const char* s)
    {
        while (*s) Add((WORD)(unsigned char)*s++);
        Add(0);
    }
    std::vector<WORD> m_words;
    size_t m_countAt = 0;
};

// The radio buttons must have consecutive ids, 1010 to 1012, because CheckRadioButton is given
// them as a range.
enum : WORD { kEditDouble = 1001, kEditInt = 1002, kEditText = 1003, kCheck = 1004, kRadio1 = 1010, kRadio2, kRadio3, kCombo = 1020 };

TemplateBuilder MakeTemplate()
{
    TemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 200, 140, "Data");
    t.Item(0x0081, kEditDouble, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 5, 5, 100, 12);
    t.Item(0x0081, kEditInt, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 5, 20, 100, 12);
    t.Item(0x0081, kEditText, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 5, 35, 100, 12);
    t.Item(0x0080, kCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 5, 50, 60, 10, "check");
    // WS_GROUP starts the radio group here, and the same style on the combo box ends it. The radio
    // exchange counts its index inside this group.
    t.Item(0x0080, kRadio1, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 5, 62, 40, 10, "90");
    t.Item(0x0080, kRadio2, BS_AUTORADIOBUTTON, 50, 62, 40, 10, "180");
    t.Item(0x0080, kRadio3, BS_AUTORADIOBUTTON, 95, 62, 40, 10, "270");
    // The height of 60 includes the opened list, not just the closed box.
    t.Item(0x0085, kCombo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 5, 75, 100, 60);
    t.Item(0x0080, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 110, 120, 40, 14, "OK");
    t.Item(0x0080, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 155, 120, 40, 14, "Cancel");
    return t;
}

// A global because the hook is a plain function and has no object to write to.
std::vector<std::string> g_messages;

// Stands in for the message box and answers as if the user had pressed OK.
int RecordMessage(LPCTSTR text, UINT)
{
    g_messages.push_back(text);
    return IDOK;
}

class CDataDlg : public CDialog {
public:
    double m_d = 0;
    int m_i = 5;
    CString m_s;
    int m_check = 0;
    int m_radio = 0;
    CString m_combo;
    CEdit m_edit;
    int m_initCount = 0;
    // Run from OnInitDialog (modal tests drive the dialog from inside its loop).
    void (*m_onInit)(CDataDlg&) = nullptr;

    BOOL OnInitDialog() override
    {
        // Counted before the base call, because the base runs the first exchange and
        // DoDataExchange fills the combo box only when the count is 1.
        ++m_initCount;
        BOOL r = CDialog::OnInitDialog();
        // Runs after the controls have been filled, so text set by the hook is not overwritten by
        // the first exchange.
        if (m_onInit) m_onInit(*this);
        return r;
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        // The combo box needs its entries before DDX_CBString can select one. The count check
        // keeps later refreshes from adding them twice.
        if (pDX->m_bSaveAndValidate == FALSE && m_initCount == 1) {
            CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(kCombo));
            if (combo->GetCount() == 0) {
                combo->AddString("Arial");
                combo->AddString("Courier");
            }
        }
        DDX_Control(pDX, kEditText, m_edit);
        DDX_Text(pDX, kEditDouble, m_d);
        DDX_Text(pDX, kEditInt, m_i);
        // Each range or length check directly follows the exchange of the same control, so that a
        // refusal moves the focus to the right one.
        DDV_MinMaxInt(pDX, m_i, 0, 10);
        DDX_Text(pDX, kEditText, m_s);
        DDV_MaxChars(pDX, m_s, 8);
        DDX_Check(pDX, kCheck, m_check);
        DDX_Radio(pDX, kRadio1, m_radio);
        DDX_CBString(pDX, kCombo, m_combo);
    }
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_messages.clear();
        previousHook = AfxSetMessageBoxHook(RecordMessage);
    }
    void TearDown() override
    {
        // After a modal run, or if the dialog was never opened, the handle is null and there is
        // nothing to destroy.
        if (dlg.m_hWnd) dlg.DestroyWindow();
        AfxSetMessageBoxHook(previousHook);
    }
    void Open()
    {
        ASSERT_TRUE(dlg.CreateIndirect(tpl.Get()));
        ASSERT_NE(dlg.m_hWnd, nullptr);
    }
    CString Text(int id)
    {
        CString s;
        dlg.GetDlgItemText(id, s);
        return s;
    }
    // A member, so the template memory outlives the dialog that is created from it.
    TemplateBuilder tpl = MakeTemplate();
    CDataDlg dlg;
    AFX_MESSAGEBOX_HOOK previousHook = nullptr;
};

}  // namespace

// With 15 digits 0.1 shows as 0.1, where 17 digits would reveal its binary rounding. One third
// shows fifteen threes, and small values switch to an exponent.
TEST_F(DialogTest, DoublesShowFifteenSignificantDigits)
{
    struct Case { double value; const char* shown; };
    const Case cases[] = {{0.1, "0.1"}, {1.0 / 3, "0.333333333333333"}, {-2.5e-9, "-2.5e-09"}, {1234567.0, "1234567"}};
    Open();
    for (const Case& c : cases) {
        dlg.m_d = c.value;
        ASSERT_TRUE(dlg.UpdateData(FALSE));
        EXPECT_EQ(Text(kEditDouble), c.shown);
    }
}

TEST_F(DialogTest, InitialExchangeFillsTheControls)
{
    dlg.m_d = 0.1;
    dlg.m_i = 7;
    dlg.m_s = "name";
    dlg.m_check = 1;
    // The radio value is a zero-based index in the group, so 1 checks the second button, kRadio2.
    dlg.m_radio = 1;
    dlg.m_combo = "Cour";
    Open();
    EXPECT_EQ(dlg.m_initCount, 1);
    EXPECT_EQ(Text(kEditDouble), "0.1");
    EXPECT_EQ(Text(kEditInt), "7");
    EXPECT_EQ(Text(kEditText), "name");
    EXPECT_EQ(dlg.IsDlgButtonChecked(kCheck), (UINT)BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(kRadio1), (UINT)BST_UNCHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(kRadio2), (UINT)BST_CHECKED);
    EXPECT_EQ(Text(kCombo), "Courier");  // prefix selects the first match
    // The exchange attached m_edit to the real window, so looking up the handle finds the member
    // object itself and no temporary wrapper.
    EXPECT_EQ(CWnd::FromHandlePermanent(dlg.GetDlgItem(kEditText)->m_hWnd), &dlg.m_edit);
    // The length check also limits typing in the field when the dialog is filled.
    EXPECT_EQ(dlg.m_edit.GetLimitText(), 8u);
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(DialogTest, SavingReadsEveryControl)
{
    Open();
    // Blanks around a number are accepted, and -0 in the next field reads as the integer 0.
    dlg.SetDlgItemText(kEditDouble, "  2.5 ");
    dlg.SetDlgItemText(kEditInt, "-0");
    dlg.SetDlgItemText(kEditText, "abc");
    dlg.CheckDlgButton(kCheck, BST_CHECKED);
    dlg.CheckRadioButton(kRadio1, kRadio3, kRadio3);
    dlg.SendDlgItemMessage(kCombo, CB_SETCURSEL, 0);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_DOUBLE_EQ(dlg.m_d, 2.5);
    EXPECT_EQ(dlg.m_i, 0);
    EXPECT_EQ(dlg.m_s, "abc");
    EXPECT_EQ(dlg.m_check, 1);
    EXPECT_EQ(dlg.m_radio, 2);
    EXPECT_EQ(dlg.m_combo, "Arial");
    EXPECT_TRUE(g_messages.empty());
}

// Each case makes one control invalid and expects one message, with the focus moved to that
// control. 99999999999 has only digits but does not fit in an int, while 12 is an integer but lies
// outside 0 to 10.
TEST_F(DialogTest, RefusedTextReportsAndFocusesTheControl)
{
    struct Case { int id; const char* text; const char* message; };
    const Case cases[] = {
        {kEditDouble, "abc", "Please enter a number."},
        {kEditDouble, "", "Please enter a number."},
        {kEditDouble, "1.5.2", "Please enter a number."},
        {kEditInt, "4.5", "Please enter an integer."},
        {kEditInt, "99999999999", "Please enter an integer."},
        {kEditInt, "12", "Enter an integer between 0 and 10."},
        {kEditText, "123456789", "Enter no more than 8 characters."},
    };
    Open();
    for (const Case& c : cases) {
        ASSERT_TRUE(dlg.UpdateData(FALSE));  // back to valid values
        // Set after the controls were filled, so the member differs from any number in the text.
        // If 1.5.2 were read as far as 1.5, the value would no longer be 0.25.
        dlg.m_d = 0.25;
        ::SetWindowTextA(::GetDlgItem(dlg.m_hWnd, c.id), c.text);
        // The nine characters got past the limit of 8 because that limit holds for typing and not
        // for text set by the program.
        g_messages.clear();
        // Puts the focus elsewhere first, so that finding it on the refused control proves it was
        // moved there.
        dlg.GetDlgItem(kCheck)->SetFocus();
        EXPECT_FALSE(dlg.UpdateData(TRUE)) << c.text;
        ASSERT_EQ(g_messages.size(), 1u) << c.text;
        EXPECT_EQ(g_messages[0], c.message);
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(dlg.m_hWnd, c.id)) << c.text;
        if (c.id == kEditDouble) EXPECT_EQ(dlg.m_d, 0.25) << "value kept for " << c.text;
        // A value can already be stored when its check refuses it. If 12 stayed in m_i, the next
        // round would be refused for the integer before it reached the text.
        dlg.m_i = 5;
        dlg.m_s = "";
    }
}

TEST_F(DialogTest, ModalOkEndsWithIdOk)
{
    dlg.InitModalIndirect(tpl.Get());
    dlg.m_onInit = [](CDataDlg& d) {
        d.SetDlgItemText(kEditDouble, "3.75");
        // Posted and not sent: the command waits in the queue until OnInitDialog is done and the
        // modal loop runs.
        d.PostMessage(WM_COMMAND, IDOK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(dlg.m_d, 3.75);
    // The window is gone once DoModal returns, but the members keep the values that OK saved.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(DialogTest, ModalOkWithBadTextKeepsTheDialogOpen)
{
    dlg.InitModalIndirect(tpl.Get());
    dlg.m_d = 1.0;
    dlg.m_onInit = [](CDataDlg& d) {
        d.SetDlgItemText(kEditDouble, "abc");
        d.PostMessage(WM_COMMAND, IDOK);      // refused: the dialog stays
        d.PostMessage(WM_COMMAND, IDCANCEL);  // then closes
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Exactly one message: OK validated and was refused, while Cancel closed without validating.
    EXPECT_EQ(g_messages, std::vector<std::string>{"Please enter a number."});
    EXPECT_EQ(dlg.m_d, 1.0);
}

namespace {
// A borderless child page: Esc reaches OnCancel through pre-translation, and stays open.
class CPage : public CDialog {
public:
    int cancels = 0;
    int oks = 0;
    int index = 1;
    // Neither override calls the base class, so the keys are only counted and the page stays open.
    void OnCancel() override { ++cancels; }
    void OnOK() override { ++oks; }

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_CBIndex(pDX, kCombo, index); }
};
}  // namespace

TEST_F(DialogTest, ChildPageGetsDialogKeys)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    // A child page without a caption. DS_CONTROL makes it work as a control inside another window.
    TemplateBuilder page(WS_CHILD | WS_VISIBLE | DS_CONTROL, 150, 80, "");
    page.Item(0x0081, kEditText, WS_BORDER | WS_TABSTOP, 5, 5, 80, 12);
    page.Item(0x0085, kCombo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 5, 20, 80, 60);
    CPage p;
    ASSERT_TRUE(p.CreateIndirect(page.Get(), &host));
    EXPECT_EQ(::GetParent(p.m_hWnd), host.m_hWnd);
    EXPECT_FALSE(p.IsModal());
    CComboBox* combo = static_cast<CComboBox*>(p.GetDlgItem(kCombo));
    combo->AddString("zero");
    combo->AddString("one");
    // The combo box was still empty during the first exchange, so the page is filled again now
    // that index 1 has an entry.
    ASSERT_TRUE(p.UpdateData(FALSE));
    EXPECT_EQ(combo->GetCurSel(), 1);
    combo->SetCurSel(0);
    ASSERT_TRUE(p.UpdateData(TRUE));
    EXPECT_EQ(p.index, 0);

    // The keys go to the edit control, not to the page, so they reach OnCancel and OnOK only if
    // the message pump offers them to the dialog first.
    HWND edit = ::GetDlgItem(p.m_hWnd, kEditText);
    ::SetFocus(edit);
    ::PostMessage(edit, WM_KEYDOWN, VK_ESCAPE, 1);
    ::PostMessage(edit, WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_TRUE(AfxPumpMessage());
    ASSERT_TRUE(AfxPumpMessage());
    // The two calls above each take one message from the queue. This one handles whatever is left,
    // so the counts are final when they are read.
    AfxPumpWaitingMessages();
    EXPECT_EQ(p.cancels, 1);
    EXPECT_EQ(p.oks, 1);
    EXPECT_TRUE(::IsWindowVisible(p.m_hWnd));
    // The page is destroyed before its host, while its parent window still exists.
    p.DestroyWindow();
    host.DestroyWindow();
}

// No template with this id is in the test program, so DoModal returns -1 instead of waiting in a
// loop without a window.
TEST_F(DialogTest, MissingTemplateFailsModal)
{
    CDialog missing(0x7FF0);
    EXPECT_EQ(missing.DoModal(), -1);
}
