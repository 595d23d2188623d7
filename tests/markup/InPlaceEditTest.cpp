// The in-place text editor: where it opens, what typing, Enter, Tab and Esc do, what ending it writes into the
// markup, and that it outlives its window safely.
#include "MarkupTestView.h"

#include "markup/KVInPlaceEdit.h"
#include "markup/KVMarkerText.h"

namespace {

class InPlaceEdit : public MarkupTestView
{
protected:
    void SetUp() override
    {
        MarkupTestView::SetUp();
        m_text.m_pView = &m_view;
        m_text.SetBoxFromDevice(100, 100, 320, 160);
        m_text.m_nTextHeightPx = 18;
        m_text.BuildLogFont();
    }
    CKVInPlaceEdit* Open()
    {
        CKVInPlaceEdit* p = m_text.OpenInPlaceEditor(&m_view, TRUE);
        EXPECT_NE(p, nullptr);
        return p;
    }
    static void Type(CKVInPlaceEdit* p, const char* text)
    {
        for (const char* c = text; *c; ++c)
            p->SendMessage(WM_CHAR, static_cast<BYTE>(*c), 1);
    }
    static void Key(CKVInPlaceEdit* p, UINT message, UINT vk)
    {
        MSG msg = {p->GetSafeHwnd(), message, vk, 1, 0, {0, 0}};
        EXPECT_TRUE(p->PreTranslateMessage(&msg));
    }
    static CString TextOf(CKVInPlaceEdit* p)
    {
        CString s;
        p->GetWindowText(s);
        return s;
    }

    CKVMarkerText m_text;
};

} // namespace

TEST_F(InPlaceEdit, OpensOverTheTextBoxWithTheMarkupsTextAndFont)
{
    m_text.m_strContent = "first\r\nsecond";
    CKVInPlaceEdit* p = Open();
    ASSERT_NE(p, nullptr);
    CRect rc;
    p->GetWindowRect(&rc);
    m_view.ScreenToClient(&rc);
    EXPECT_EQ(rc.left, 100);
    EXPECT_EQ(rc.top, 102);
    EXPECT_EQ(rc.right, 320);
    EXPECT_EQ(rc.bottom, 162);
    EXPECT_EQ(::GetDlgCtrlID(p->GetSafeHwnd()), 211);
    EXPECT_EQ(::GetParent(p->GetSafeHwnd()), m_view.GetSafeHwnd());
    EXPECT_EQ(::GetFocus(), p->GetSafeHwnd());
    EXPECT_STREQ(TextOf(p), "first\r\nsecond");
    LOGFONTA lf = {};
    ::GetObjectA(reinterpret_cast<HGDIOBJ>(p->SendMessage(WM_GETFONT, 0, 0)), sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, 18);
    const LONG style = ::GetWindowLongA(p->GetSafeHwnd(), GWL_STYLE);
    EXPECT_TRUE(style & ES_MULTILINE);
    EXPECT_TRUE(style & ES_WANTRETURN);
    p->EndEdit();

    // A disabled marker opens none.
    m_text.m_bMarkEnable = FALSE;
    EXPECT_EQ(m_text.OpenInPlaceEditor(&m_view, TRUE), nullptr);
}

TEST_F(InPlaceEdit, EndingWithoutTypingLeavesTheTextAsItWas)
{
    const char* const texts[] = {"", "note", "two\r\nlines", "a lone\nline feed"};
    for (const char* text : texts)
    {
        m_text.m_strContent = text;
        for (int i = 0; i < 3; ++i)
            Open()->EndEdit();
        EXPECT_STREQ(m_text.m_strContent, text);
    }
}

TEST_F(InPlaceEdit, TypedLinesTabAndEscGoIntoTheEdit)
{
    m_text.m_strContent = "";
    CKVInPlaceEdit* p = Open();
    Type(p, "Hi\rthere");
    // Tab and the arrows reach the edit itself.
    Key(p, WM_KEYDOWN, VK_TAB);
    Type(p, "\t!");
    EXPECT_STREQ(TextOf(p), "Hi\r\nthere\t!");
    // Alt with a key is swallowed.
    MSG sys = {p->GetSafeHwnd(), WM_SYSCHAR, 'x', 1, 0, {0, 0}};
    EXPECT_TRUE(p->PreTranslateMessage(&sys));
    p->EndEdit();
    EXPECT_STREQ(m_text.m_strContent, "Hi\r\nthere\t!");

    // Esc puts back the text the edit began with and gives the view the focus; the edit goes on until it is ended.
    p = Open();
    Type(p, " more");
    Key(p, WM_KEYDOWN, VK_ESCAPE);
    EXPECT_STREQ(TextOf(p), "Hi\r\nthere\t!");
    EXPECT_EQ(::GetFocus(), m_view.GetSafeHwnd());
    Key(p, WM_KEYUP, VK_ESCAPE);
    p->EndEdit();
    EXPECT_STREQ(m_text.m_strContent, "Hi\r\nthere\t!");
}

TEST_F(InPlaceEdit, GrowsWithItsText)
{
    m_text.m_strContent = "";
    CKVInPlaceEdit* p = Open();
    CRect before;
    p->GetWindowRect(&before);
    for (int i = 0; i < 8; ++i)
        Type(p, "line\r");
    CRect after;
    p->GetWindowRect(&after);
    EXPECT_EQ(after.Width(), before.Width());
    EXPECT_EQ(after.top, before.top);
    EXPECT_GT(after.Height(), before.Height());
    p->EndEdit();
    EXPECT_EQ(m_text.m_strContent.GetLength(), 8 * 6);
}

TEST_F(InPlaceEdit, AWindowThatWentFirstLeavesTheMarkupAlone)
{
    m_text.m_strContent = "kept";
    CKVInPlaceEdit* p = Open();
    Type(p, " typed");
    // The window goes with its parent before the holder ends the edit.
    ::DestroyWindow(p->GetSafeHwnd());
    EXPECT_FALSE(p->IsOpen());
    m_text.m_strContent = "changed meanwhile";
    p->EndEdit();
    EXPECT_STREQ(m_text.m_strContent, "changed meanwhile");
}
