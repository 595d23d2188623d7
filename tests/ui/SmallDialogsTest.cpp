// The measure, password and rotate dialogs on their own templates, driven in their modal loops.
#include <gtest/gtest.h>

#include "framework/Framework.h"
#include "ui/MeasureDlg.h"
#include "ui/PasswordDlg.h"
#include "ui/RotateDlg.h"
#include "support/ModalScript.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::Click;
using testsupport::ClassOf;
using testsupport::Look;
using testsupport::ModalScript;
using testsupport::ShownDialog;

// The dialog templates are linked into the program under test.
bool TemplatesLinked()
{
    // Looks the templates up where MFC loads them from, so a success here means the dialogs below
    // can be created as well.
    return ::FindResourceA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDD_MEASURE_DIALOG), MAKEINTRESOURCEA(5)) &&
           ::FindResourceA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDD_PASSWORD_DIALOG), MAKEINTRESOURCEA(5)) &&
           ::FindResourceA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDD_ROTATE_DIALOG), MAKEINTRESOURCEA(5));
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, and inside a helper
// it would leave only the helper while the test ran on.
#define REQUIRE_TEMPLATES() \
    if (!TemplatesLinked()) GTEST_SKIP() << "resources/dialogs.rc is not linked into this test program"

std::string WindowText(HWND hWnd)
{
    // The zeroed buffer makes a null or textless window read as an empty string. Texts longer than
    // 1023 characters are cut, which is ample for the 259 characters of the longest one read here.
    char buf[1024] = {};
    ::GetWindowTextA(hWnd, buf, int(sizeof buf));
    return buf;
}

// A missing control gives a null handle and therefore an empty text, so the caller sees a failed
// comparison rather than a crash.
std::string ItemText(HWND hDlg, int nID) { return WindowText(::GetDlgItem(hDlg, nID)); }

// Runs dlg modally under the steps; the end code.
INT_PTR RunModal(CDialog& dlg, std::vector<ModalScript::Step> steps)
{
    // The script must be in place before DoModal, which does not return until the dialog has
    // closed.
    ModalScript script(std::move(steps));
    const INT_PTR result = dlg.DoModal();
    // These are EXPECT checks because the ASSERT forms return without a value and do not compile
    // in a function that has a result.
    EXPECT_TRUE(script.AllStepsRan()) << "the dialog closed before its script ended";
    EXPECT_FALSE(script.TimedOut()) << "the dialog stayed open after its script";
    return result;
}

// Steps the user takes.
ModalScript::Step Type(int nID, std::string text)
{
    // The id and text are captured by value because the step runs inside the modal loop, long
    // after this function has returned.
    return [nID, text](HWND hDlg) {
        HWND hCtrl = ::GetDlgItem(hDlg, nID);
        // The cast through unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9
        // must arrive as 0xE9, not as a huge WPARAM. The characters are posted, so the edit
        // handles them as typing and applies its text limit.
        for (char c : text) ::PostMessageA(hCtrl, WM_CHAR, WPARAM(static_cast<unsigned char>(c)), 1);
    };
}
ModalScript::Step Replace(int nID, std::string text)
{
    // Sets the whole text at once and replaces what was there. Unlike typed characters, text set
    // this way is not held back by the edit's length limit, which the password limit test depends
    // on.
    return [nID, text](HWND hDlg) { ::SetDlgItemTextA(hDlg, nID, text.c_str()); };
}
ModalScript::Step PressKey(int nID, UINT vk)
{
    // The key is posted so that it passes through the dialog's message loop, where Enter is turned
    // into a press of the default button. A sent message would go straight to the control and skip
    // that. The last parameters are the usual ones for one press and its release.
    return [nID, vk](HWND hDlg) {
        HWND hCtrl = ::GetDlgItem(hDlg, nID);
        ::SetFocus(hCtrl);
        ::PostMessageA(hCtrl, WM_KEYDOWN, vk, 1);
        ::PostMessageA(hCtrl, WM_KEYUP, vk, 0xC0000001);
    };
}

// The style of item nItemID as written in an extended dialog template, 0 when not found.
// (Controls adjust their own style when created: edits trade the border for a client edge,
// list boxes drop a scroll bar they do not need.)
DWORD TemplateItemStyle(UINT nDialogID, DWORD nItemID)
{
    // Walks the raw template bytes: a fixed header, three variable-length texts, an optional font
    // block, then the items one after another. No item can be reached without stepping over all
    // those before it.
    const HINSTANCE hInst = AfxGetResourceHandle();
    const HRSRC hRes = ::FindResourceA(hInst, MAKEINTRESOURCEA(nDialogID), MAKEINTRESOURCEA(5));
    if (!hRes) return 0;
    const BYTE* const base = static_cast<const BYTE*>(::LockResource(::LoadResource(hInst, hRes)));
    const size_t size = ::SizeofResource(hInst, hRes);
    size_t at = 0;
    // Reads outside the resource yield 0 instead of touching foreign memory, so a short template
    // ends the walk with a plain "not found". Building the value from single bytes also removes
    // any need for alignment.
    auto word = [&](size_t off) -> WORD { return off + 2 <= size ? WORD(base[off] | base[off + 1] << 8) : 0; };
    auto dword = [&](size_t off) -> DWORD { return DWORD(word(off)) | DWORD(word(off + 2)) << 16; };
    // Advances the shared position past one field. An empty text is just its terminator and takes
    // 2 bytes, while the ordinal form takes 4.
    auto skipText = [&]() {  // a zero-terminated UTF-16 text or 0xFFFF and an ordinal
        if (word(at) == 0xFFFF) { at += 4; return; }
        while (at + 2 <= size && word(at) != 0) at += 2;
        at += 2;
    };
    // Only the extended template layout starts with version 1 and the 0xFFFF signature. The
    // offsets used below do not fit the older layout, so that one is reported as not found.
    if (!base || word(0) != 1 || word(2) != 0xFFFF) return 0;
    const DWORD style = dword(12);
    const WORD count = word(16);
    // The fixed part ends after the item count at 16 and four 2-byte position and size values: 18
    // + 8 = 26.
    at = 26;
    skipText();  // menu
    skipText();  // class
    skipText();  // title
    // The font block exists only with this style. Its 6 bytes are point size, weight, italic flag
    // and character set, followed by the face name. Skipping it wrongly would shift every item.
    if (style & DS_SETFONT) {
        at += 6;
        skipText();
    }
    for (WORD i = 0; i < count && at < size; ++i) {
        // Each item starts on a 4-byte boundary counted from the start of the template, so a
        // header ending at 26 puts the first item at 28.
        at = (at + 3) & ~size_t(3);
        const DWORD itemStyle = dword(at + 8);
        const DWORD id = dword(at + 20);
        // The fixed part of an item is 24 bytes, with the style at 8 and the id in the last four.
        at += 24;
        skipText();  // class
        skipText();  // title
        // The creation data is a 2-byte size followed by that many bytes; the size does not count
        // itself.
        at += 2 + word(at);
        // The first match wins, so the result is meaningful only for ids that are unique in their
        // dialog.
        if (id == nItemID) return itemStyle;
    }
    return 0;
}

// The hook is a plain function pointer and cannot carry state, so the texts are collected in a
// global.
std::vector<std::string> g_messages;
// Stands in for the message box. Returning at once as if OK had been pressed keeps a real box from
// opening and waiting for a user in the middle of a script.
int RecordMessage(LPCTSTR text, UINT)
{
    g_messages.push_back(text);
    return IDOK;
}

// Routes message boxes into g_messages for the length of one test and puts the former hook back
// afterwards, so other tests in the program are not affected.
class SmallDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list outlives each test, so it is emptied here; otherwise a message from an earlier
        // test would count in this one.
        g_messages.clear();
        m_previousHook = AfxSetMessageBoxHook(RecordMessage);
    }
    void TearDown() override { AfxSetMessageBoxHook(m_previousHook); }
    AFX_MESSAGEBOX_HOOK m_previousHook = nullptr;
};

} // namespace

// ---- templates ----

TEST_F(SmallDialogs, TemplatesHaveTheirCaptionSizeFontAndControls)
{
    REQUIRE_TEMPLATES();
    struct Control {
        int id;
        const char* cls;
        // All bits of styleSet must be present and all bits of styleClear absent; a 0 in either
        // one checks nothing.
        DWORD styleSet;
        DWORD styleClear;
    };
    struct Case {
        UINT id;
        const char* caption;
        // Size in dialog units, as a template states it; it is converted to pixels before the
        // comparison.
        int cx, cy;
        const char* face;
        std::vector<Control> controls;
        // Texts that some child window must show, in any order. They are matched exactly, so " X:"
        // and "X:" need two different labels.
        std::vector<const char*> texts;
    };
    // Edits turn their border into a client edge; combo boxes hand their scroll bar to the list.
    const DWORD kEdit = ES_AUTOHSCROLL;
    const Case cases[] = {
        {IDD_MEASURE_DIALOG, "Measure Dialog", 282, 155, "Arial",
         {{IDC_MEASURE_DISTANCE, "Edit", kEdit, ES_READONLY},
          {IDC_MEASURE_START_X, "Edit", kEdit, ES_READONLY},
          {IDC_MEASURE_START_Y, "Edit", kEdit, ES_READONLY},
          {IDC_MEASURE_START_Z, "Edit", kEdit, ES_READONLY},
          {IDC_MEASURE_END_X, "Edit", kEdit, ES_READONLY},
          {IDC_MEASURE_END_Y, "Edit", kEdit, ES_READONLY},
          {IDC_MEASURE_END_Z, "Edit", kEdit, ES_READONLY},
          {IDC_MEASURE_UNIT, "Static", 0, 0},
          {IDOK, "Button", BS_DEFPUSHBUTTON, 0},
          {IDCANCEL, "Button", 0, BS_DEFPUSHBUTTON}},
         {"Distance", "Start Point", "End Point", " X:", "X:", "Y:", "Z:", "OK", "Cancel"}},
        {IDD_PASSWORD_DIALOG, "Password", 316, 105, "MS Shell Dlg",
         {{IDC_PASSWORD_DWGNAME, "Static", 0, 0},
          {IDC_PASSWORD_EDIT, "Edit", kEdit | ES_PASSWORD, ES_READONLY},
          {IDOK, "Button", BS_DEFPUSHBUTTON, 0},
          {IDCANCEL, "Button", 0, BS_DEFPUSHBUTTON}},
         {"password for the drawing:", "OK", "Cancel"}},
        {IDD_ROTATE_DIALOG, "Rotate", 187, 100, "Arial",
         {{IDC_ROTATE_ANGLE, "ComboBox", CBS_DROPDOWNLIST, CBS_SORT},
          {IDOK, "Button", BS_DEFPUSHBUTTON, 0},
          {IDCANCEL, "Button", 0, BS_DEFPUSHBUTTON}},
         {"Rotate Angle", "OK", "Cancel"}},
    };
    for (const Case& c : cases) {
        // A plain CDialog runs none of the initialisation of the real dialog classes, so what is
        // seen comes from the template alone. It is created modeless, which leaves this loop free
        // to inspect it.
        CDialog dlg;
        ASSERT_TRUE(dlg.Create(c.id)) << c.caption;
        const HWND h = dlg.m_hWnd;
        EXPECT_EQ(WindowText(h), c.caption);
        // Dialog units scale with the dialog's font, so the expected pixels are computed through
        // the live window. The result is compared with the client area because a template's size
        // excludes the caption and frame.
        RECT expected = {0, 0, c.cx, c.cy};
        ::MapDialogRect(h, &expected);
        RECT client = {};
        ::GetClientRect(h, &client);
        EXPECT_EQ(client.right, expected.right) << c.caption;
        EXPECT_EQ(client.bottom, expected.bottom) << c.caption;
        LOGFONTA lf = {};
        // A dialog without a font of its own returns a null handle, for which GetObject fails. The
        // face name is the one requested, so "MS Shell Dlg" compares as written whatever font is
        // drawn for it.
        ASSERT_TRUE(::GetObjectA(HFONT(::SendMessageA(h, WM_GETFONT, 0, 0)), sizeof lf, &lf)) << c.caption;
        EXPECT_STREQ(lf.lfFaceName, c.face) << c.caption;
        // The answer carries the default button's id in its low word and a "has default" mark in
        // the high word, so both parts are compared at once.
        EXPECT_EQ(dlg.GetDefID(), DWORD(MAKELONG(IDOK, DC_HASDEFID))) << c.caption;
        for (const Control& ctl : c.controls) {
            const HWND hCtl = ::GetDlgItem(h, ctl.id);
            // Fatal, since the checks that follow need a valid handle.
            ASSERT_NE(hCtl, nullptr) << c.caption << " control " << ctl.id;
            EXPECT_EQ(ClassOf(hCtl), ctl.cls) << c.caption << " control " << ctl.id;
            const DWORD style = DWORD(::GetWindowLongA(hCtl, GWL_STYLE));
            // Compared with the whole mask, not with zero: CBS_DROPDOWNLIST is 3, and an editable
            // drop-down with style 2 would pass a test for any common bit.
            EXPECT_EQ(style & ctl.styleSet, ctl.styleSet) << c.caption << " control " << ctl.id;
            EXPECT_EQ(style & ctl.styleClear, 0u) << c.caption << " control " << ctl.id;
            const DWORD written = TemplateItemStyle(c.id, DWORD(ctl.id));
            if (ClassOf(hCtl) == "Edit") {
                EXPECT_TRUE(written & WS_BORDER) << c.caption << " control " << ctl.id;
            }
            if (ClassOf(hCtl) == "ComboBox") {
                EXPECT_TRUE(written & WS_VSCROLL) << c.caption << " control " << ctl.id;
            }
        }
        std::vector<std::string> shown;
        // The table has no ids for plain labels, so they are found by gathering the text of every
        // direct child.
        for (HWND hChild = ::GetWindow(h, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
            shown.push_back(WindowText(hChild));
        for (const char* text : c.texts)
            EXPECT_NE(std::find(shown.begin(), shown.end(), text), shown.end()) << c.caption << ": " << text;
        // The window must go before its CDialog leaves scope at the end of the pass.
        dlg.DestroyWindow();
    }
    // The password dialog is stored under the Chinese (PRC) language.
    EXPECT_NE(::FindResourceExA(AfxGetResourceHandle(), MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(IDD_PASSWORD_DIALOG),
                                MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)),
              nullptr);
}

// ---- measure ----

TEST_F(SmallDialogs, MeasureShowsNumbersWithFifteenDigitsAndTheUnit)
{
    REQUIRE_TEMPLATES();
    CMeasureDlg dlg;
    dlg.m_strUnit = "mm";
    dlg.m_dDistance = 1.0 / 3;
    dlg.m_dStartX = 2.5;
    dlg.m_dStartY = -1;
    dlg.m_dStartZ = 0;
    dlg.m_dEndX = 1e20;
    dlg.m_dEndY = 1.5e-20;
    dlg.m_dEndZ = 12345.678;
    // These are the texts a format with 15 significant digits gives: 1/3 shows fifteen threes,
    // trailing zeros are dropped, and 1e20 switches to exponent form because it has more than 15
    // digits before the point.
    std::vector<std::pair<int, std::string>> shown = {
        {IDC_MEASURE_DISTANCE, "0.333333333333333"}, {IDC_MEASURE_START_X, "2.5"},
        {IDC_MEASURE_START_Y, "-1"},                 {IDC_MEASURE_START_Z, "0"},
        {IDC_MEASURE_END_X, "1e+20"},                {IDC_MEASURE_END_Y, "1.5e-20"},
        {IDC_MEASURE_END_Z, "12345.678"},            {IDC_MEASURE_UNIT, "mm"},
    };
    // The controls exist only while the dialog is open, so their texts are copied out in a step
    // and compared after it has closed.
    std::vector<std::pair<int, std::string>> seen;
    const INT_PTR result = RunModal(dlg, {Look([&](HWND h) {
                                              for (const auto& s : shown) seen.push_back({s.first, ItemText(h, s.first)});
                                          }),
                                          Click(IDCANCEL)});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(seen, shown);
}

TEST_F(SmallDialogs, MeasureOkAndCancelBothJustClose)
{
    REQUIRE_TEMPLATES();
    struct Case {
        int button;
        INT_PTR result;
    } cases[] = {{IDOK, IDOK}, {IDCANCEL, IDCANCEL}};
    for (const Case& c : cases) {
        // The values are exact in binary and short in decimal, so a trip through the edits and
        // back changes nothing and plain equality is valid.
        CMeasureDlg dlg;
        dlg.m_dDistance = 2.5;
        dlg.m_dStartX = -4;
        dlg.m_dEndZ = 0.125;
        EXPECT_EQ(RunModal(dlg, {Click(c.button)}), c.result);
        EXPECT_EQ(dlg.m_dDistance, 2.5);
        EXPECT_EQ(dlg.m_dStartX, -4.0);
        EXPECT_EQ(dlg.m_dEndZ, 0.125);
        // The object can outlive its window; after DoModal it must no longer hold a handle.
        EXPECT_EQ(dlg.m_hWnd, nullptr);
    }
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(SmallDialogs, MeasureOkReadsTheEditsBack)
{
    REQUIRE_TEMPLATES();
    CMeasureDlg dlg;
    // The distance is emptied first because typed characters are added to the text already there.
    // The start Z text has a space on each side to show that they do not spoil the number. Enter
    // in an edit acts as OK.
    const INT_PTR result =
        RunModal(dlg, {Replace(IDC_MEASURE_DISTANCE, ""), Type(IDC_MEASURE_DISTANCE, "7.25"),
                       Replace(IDC_MEASURE_START_Z, " -3 "), PressKey(IDC_MEASURE_DISTANCE, VK_RETURN)});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_dDistance, 7.25);
    EXPECT_EQ(dlg.m_dStartZ, -3.0);
}

TEST_F(SmallDialogs, MeasureRefusesTextThatIsNoNumberAndStaysOpen)
{
    REQUIRE_TEMPLATES();
    CMeasureDlg dlg;
    dlg.m_dEndX = 1.5;
    bool openAfterOk = false;
    HWND focusAfterOk = nullptr, badEdit = nullptr;
    // The look comes between OK and Cancel: it sees the state left by the refused OK, and the
    // Cancel is then needed to end the modal loop.
    const INT_PTR result = RunModal(dlg, {Replace(IDC_MEASURE_END_X, "abc"), Click(IDOK),
                                          Look([&](HWND h) {
                                              openAfterOk = ::IsWindowVisible(h) != FALSE;
                                              focusAfterOk = ::GetFocus();
                                              badEdit = ::GetDlgItem(h, IDC_MEASURE_END_X);
                                          }),
                                          Click(IDCANCEL)});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(focusAfterOk, badEdit);
    // Comparing the whole list checks the wording and also that exactly one message appeared.
    EXPECT_EQ(g_messages, std::vector<std::string>{"Please enter a number."});
    // A refused text must not reach the member, and Cancel does not read the edits either, so the
    // starting value survives.
    EXPECT_EQ(dlg.m_dEndX, 1.5);
}

// ---- password ----

TEST_F(SmallDialogs, PasswordShowsTheDrawingAndReturnsWhatWasTyped)
{
    REQUIRE_TEMPLATES();
    CPasswordDlg dlg;
    dlg.m_strDwgName = "C:\\Drawings\\Site survey 2024\\block B - level 3 (revised).dwg";
    std::string name;
    // The name is read first, while the dialog is open. The typed text contains a space, which
    // must come through as part of the password.
    const INT_PTR result = RunModal(dlg, {Look([&](HWND h) { name = ItemText(h, IDC_PASSWORD_DWGNAME); }),
                                          Type(IDC_PASSWORD_EDIT, "s3cret pass"),
                                          PressKey(IDC_PASSWORD_EDIT, VK_RETURN)});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(name, dlg.m_strDwgName.GetString());
    EXPECT_EQ(dlg.m_password, OdString(L"s3cret pass"));
}

TEST_F(SmallDialogs, PasswordOutsideAsciiIsReadInTheOemCodePage)
{
    REQUIRE_TEMPLATES();
    // Bytes that the ANSI page keeps through the edit and that the OEM page reads otherwise.
    const std::string typed = "p\x82\xE9";
    wchar_t expected[16] = {};
    // A length of -1 makes the call convert the terminator too, so three characters give 4.
    ASSERT_EQ(::MultiByteToWideChar(CP_OEMCP, 0, typed.c_str(), -1, expected, 16), 4);
    // The expected text comes from the system's own conversion; on page 437 it is also held
    // against literal characters, as a check that does not depend on that call.
    if (::GetOEMCP() == 437) {
        EXPECT_STREQ(expected, L"p\u00E9\u0398");
    }

    CPasswordDlg dlg;
    EXPECT_EQ(RunModal(dlg, {Type(IDC_PASSWORD_EDIT, typed), Click(IDOK)}), IDOK);
    EXPECT_EQ(dlg.m_password, OdString(expected));
    // Where both pages are the same the two readings agree, so the difference can be demanded only
    // when they are not.
    if (::GetOEMCP() != ::GetACP()) {
        wchar_t ansi[16] = {};
        ::MultiByteToWideChar(CP_ACP, 0, typed.c_str(), -1, ansi, 16);
        EXPECT_NE(dlg.m_password, OdString(ansi));
    }
}

TEST_F(SmallDialogs, PasswordEmptyOrCancelled)
{
    REQUIRE_TEMPLATES();
    struct Case {
        const char* name;
        std::vector<ModalScript::Step> steps;
        INT_PTR result;
    };
    // Both cases must leave the password empty, but the end code differs: an empty password is
    // accepted with OK, while Cancel throws away the "abc" that was typed.
    const Case cases[] = {
        {"OK with nothing typed", {PressKey(IDC_PASSWORD_EDIT, VK_RETURN)}, IDOK},
        {"Cancel after typing", {Type(IDC_PASSWORD_EDIT, "abc"), Click(IDCANCEL)}, IDCANCEL},
    };
    for (const Case& c : cases) {
        CPasswordDlg dlg;
        EXPECT_EQ(RunModal(dlg, c.steps), c.result) << c.name;
        EXPECT_TRUE(dlg.m_password.isEmpty()) << c.name;
    }
}

TEST_F(SmallDialogs, PasswordHoldsAtMost259Characters)
{
    REQUIRE_TEMPLATES();
    // Typing stops at the limit.
    CPasswordDlg dlg;
    size_t shownLength = 0;
    // Of 300 posted characters the edit keeps 259. The length is read from the open dialog to show
    // that the limit acts while typing, not only when the password is taken.
    EXPECT_EQ(RunModal(dlg, {Type(IDC_PASSWORD_EDIT, std::string(300, 'k')),
                             Look([&](HWND h) { shownLength = ItemText(h, IDC_PASSWORD_EDIT).size(); }),
                             Click(IDOK)}),
              IDOK);
    EXPECT_EQ(shownLength, 259u);
    EXPECT_EQ(dlg.m_password, OdString(std::wstring(259, L'k')));

    // Text put into the edit past its limit is cut, and the password keeps its end.
    CPasswordDlg pasted;
    EXPECT_EQ(RunModal(pasted, {Replace(IDC_PASSWORD_EDIT, std::string(400, 'q')), Click(IDOK)}), IDOK);
    EXPECT_EQ(pasted.m_password, OdString(std::wstring(259, L'q')));
}

// Calls the static conversion directly, so it needs neither a window nor the templates.
TEST(PasswordConversion, CutsAtTheLimitAndAtAZero)
{
    struct Case {
        CString typed;
        std::wstring expected;
    } cases[] = {
        {"", L""},
        {"abc", L"abc"},
        {CString(std::string(259, 'x')), std::wstring(259, L'x')},
        {CString(std::string(260, 'x')), std::wstring(259, L'x')},
        {CString(std::string(5000, 'y')), std::wstring(259, L'y')},
    };
    // The lengths sit on both sides of the limit: 259 passes whole, 260 loses one character and
    // 5000 is far beyond it.
    for (const Case& c : cases) {
        const OdString got = CPasswordDlg::ConvertPassword(c.typed);
        EXPECT_EQ(got.str(), c.expected) << c.typed.GetLength();
        // A cut result must still end with a zero right after its last character.
        EXPECT_EQ(got.c_str()[got.getLength()], L'\0');
    }
    // An embedded zero ends the password.
    EXPECT_EQ(CPasswordDlg::ConvertPassword(CString("ab\0cd", 5)).str(), L"ab");
}

// ---- rotate ----

TEST_F(SmallDialogs, RotateListsItsAnglesAndStartsAtNinety)
{
    REQUIRE_TEMPLATES();
    CRotateDlg dlg;
    std::vector<std::string> items;
    // Neither a valid index nor CB_ERR, so a step that failed to run cannot look like a result.
    int selected = -2;
    EXPECT_EQ(RunModal(dlg, {Look([&](HWND h) {
                                 HWND combo = ::GetDlgItem(h, IDC_ROTATE_ANGLE);
                                 const int n = int(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
                                 for (int i = 0; i < n; ++i) {
                                     // CB_GETLBTEXT takes no buffer size, so the buffer must be
                                     // larger than the longest item; the expected ones need 4
                                     // bytes.
                                     char buf[32] = {};
                                     ::SendMessageA(combo, CB_GETLBTEXT, i, LPARAM(buf));
                                     items.push_back(buf);
                                 }
                                 selected = int(::SendMessageA(combo, CB_GETCURSEL, 0, 0));
                             }),
                             Click(IDCANCEL)}),
              IDCANCEL);
    EXPECT_EQ(items, (std::vector<std::string>{"90", "180", "270"}));
    EXPECT_EQ(selected, 0);
}

TEST_F(SmallDialogs, RotateAngleFollowsThePositionOfTheChoice)
{
    REQUIRE_TEMPLATES();
    struct Case {
        const char* name;
        std::vector<ModalScript::Step> steps;
        INT_PTR result;
        double angle;
    };
    // Positions 0, 1 and 2 stand for 90, 180 and 270. The list opens at 0, so one Down gives 180
    // and End gives 270. Cancel leaves the angle at 0 whatever was chosen.
    const Case cases[] = {
        {"confirmed untouched", {PressKey(IDC_ROTATE_ANGLE, VK_RETURN)}, IDOK, 90},
        {"one down", {PressKey(IDC_ROTATE_ANGLE, VK_DOWN), Click(IDOK)}, IDOK, 180},
        {"to the end", {PressKey(IDC_ROTATE_ANGLE, VK_END), PressKey(IDC_ROTATE_ANGLE, VK_RETURN)}, IDOK, 270},
        // The angle comes from the position, not from the item's text.
        {"renamed item",
         {[](HWND h) {
              // The list goes from 90, 180, 270 to 90, 45, 180, 270 and, with index 2 deleted, to
              // 90, 45, 270. Position 1 now reads "45" but must still yield 180.
              HWND combo = ::GetDlgItem(h, IDC_ROTATE_ANGLE);
              ::SendMessageA(combo, CB_INSERTSTRING, 1, LPARAM("45"));
              ::SendMessageA(combo, CB_DELETESTRING, 2, 0);
              ::SendMessageA(combo, CB_SETCURSEL, 1, 0);
          },
          Click(IDOK)},
         IDOK, 180},
        {"cancelled after a choice", {PressKey(IDC_ROTATE_ANGLE, VK_END), Click(IDCANCEL)}, IDCANCEL, 0},
    };
    for (const Case& c : cases) {
        CRotateDlg dlg;
        EXPECT_EQ(RunModal(dlg, c.steps), c.result) << c.name;
        EXPECT_EQ(dlg.m_dAngle, c.angle) << c.name;
    }
}

TEST(DialogInitialData, RecordsAreBoundsCheckedAndUnaligned)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
    // The menu argument of a child window is its control id; the records below address the combo
    // as 7 and the list box as 8.
    const HWND combo = ::CreateWindowA("ComboBox", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 100, host.m_hWnd,
                                       HMENU(7), nullptr, nullptr);
    const HWND list = ::CreateWindowA("ListBox", "", WS_CHILD, 0, 0, 100, 100, host.m_hWnd, HMENU(8), nullptr, nullptr);
    ASSERT_TRUE(combo && list);

    // Appends one record: a 2-byte id, a 2-byte command and a 4-byte length, low byte first, then
    // the data. The length is passed separately from the bytes so that a record can state a false
    // one.
    auto record = [](std::vector<BYTE>& out, WORD id, WORD command, DWORD length, const std::string& bytes) {
        const BYTE head[8] = {BYTE(id), BYTE(id >> 8), BYTE(command), BYTE(command >> 8),
                              BYTE(length), BYTE(length >> 8), BYTE(length >> 16), BYTE(length >> 24)};
        out.insert(out.end(), head, head + 8);
        out.insert(out.end(), bytes.begin(), bytes.end());
    };
    auto items = [](HWND h, UINT countMsg, UINT textMsg) {
        std::vector<std::string> v;
        const int n = int(::SendMessageA(h, countMsg, 0, 0));
        for (int i = 0; i < n; ++i) {
            char buf[64] = {};
            ::SendMessageA(h, textMsg, i, LPARAM(buf));
            v.push_back(buf);
        }
        return v;
    };

    std::vector<BYTE> data;
    record(data, 7, DIALOG_INIT_CB_ADDSTRING, 2, std::string("a\0", 2));  // odd length: the next record is unaligned
    // Starts at offset 10, not a multiple of 4. The byte after "bcd" is the 8 of the next record's
    // id, so reading past the stated length would show up as an extra character.
    record(data, 7, DIALOG_INIT_CB_ADDSTRING, 3, "bcd");                   // no terminator within its length
    record(data, 8, 0x0401, 3, std::string("li\0", 3));                  // a list box item
    record(data, 7, 0x7777, 2, std::string("z\0", 2));                   // an unknown command is skipped
    record(data, 99, DIALOG_INIT_CB_ADDSTRING, 2, std::string("n\0", 2)); // no such control
    std::vector<BYTE> overrun = data;
    // With a false length the start of the next record is unknown, so reading must stop here: the
    // well-formed "w" after it must not appear in the combo.
    record(overrun, 7, DIALOG_INIT_CB_ADDSTRING, 0x7FFFFFF0, "xyz");        // length past the end
    record(overrun, 7, DIALOG_INIT_CB_ADDSTRING, 2, std::string("w\0", 2));
    CRotateDlg::ApplyInitialData(host.m_hWnd, overrun.data(), overrun.size());
    EXPECT_EQ(items(combo, CB_GETCOUNT, CB_GETLBTEXT), (std::vector<std::string>{"a", "bcd"}));
    EXPECT_EQ(items(list, LB_GETCOUNT, LB_GETTEXT), (std::vector<std::string>{"li"}));

    // Cut anywhere: only the records that end inside the data are applied.
    for (size_t cut = 0; cut < data.size(); ++cut) {
        ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
        // The part gets its own buffer of exactly the cut size, so the bytes that were cut off are
        // not lying behind it.
        std::vector<BYTE> part(data.begin(), data.begin() + cut);
        CRotateDlg::ApplyInitialData(host.m_hWnd, part.data(), part.size());
        // The first combo record ends at 8 + 2 = 10 and the second at 10 + 8 + 3 = 21. The later
        // records add nothing to the combo, so the count stays at 2.
        const LRESULT complete = cut < 10 ? 0 : cut < 21 ? 1 : 2;
        EXPECT_EQ(::SendMessageA(combo, CB_GETCOUNT, 0, 0), complete) << cut;
    }
    // A null pointer with a non-zero size must simply return without being read.
    CRotateDlg::ApplyInitialData(host.m_hWnd, nullptr, 10);
    // Destroying the host takes both child controls with it.
    host.DestroyWindow();
}
