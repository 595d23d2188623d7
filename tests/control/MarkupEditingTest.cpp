// Markups edited in the control's window with posted mouse and key messages: a text box placed by a click and typed
// into in place, saved and edited again by a double click; the property sheet from the context menu restyling a
// markup through its controls; rotations moving the boxed markups with the drawing.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>

#include "TestFiles.h"
#include "control/QuillonApp.h"
#include "control/QuillonCtrl.h"
#include "markup/KVInPlaceEdit.h"
#include "markup/KVMarkerCirRect.h"
#include "markup/KVMarkerCloud.h"
#include "markup/KVMarkerEllipse.h"
#include "markup/KVMarkerText.h"
#include "markup/KVRectangle.h"
#include "markupprops.h"
#include "support/ModalScript.h"
#include "ui/ColourPicker.h"

using testsupport::ModalScript;

namespace {

class WindowedCtrl : public CQuillonCtrl
{
public:
    BOOL CreateIn(HWND hParent, const CRect& rc) { return CreateControlWindow(hParent, rc); }
    using CQuillonCtrl::Rotate;
    using CQuillonCtrl::SaveMarkupFile;
    using CQuillonCtrl::SetDwgFile;
};

struct ComHolder
{
    WindowedCtrl* p;
    ComHolder() : p(new WindowedCtrl) { p->GetControllingUnknown()->AddRef(); }
    ~ComHolder() { p->GetControllingUnknown()->Release(); }
};

void Pump()
{
    MSG msg;
    for (int i = 0; i < 3; ++i)
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
}

std::string ReadText(const std::string& path)
{
    const std::vector<BYTE> bytes = ReadWholeFile(path.c_str());
    return std::string(bytes.begin(), bytes.end());
}

// The visible child dialog (a page) of the sheet.
HWND ShownPage(HWND hDlg)
{
    for (HWND h = ::GetWindow(hDlg, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (testsupport::ClassOf(h) == "#32770" && ::IsWindowVisible(h))
            return h;
    return nullptr;
}

void ClickAt(HWND hWnd, CPoint pt)
{
    ::SendMessageA(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    ::SendMessageA(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
}

// Chooses the second item of the context menu that is up: the markup menu's "Property".
void CALLBACK ChooseProperty(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    if (HWND hMenu = ::FindWindowA("#32768", nullptr))
    {
        ::PostMessageA(hMenu, WM_KEYDOWN, VK_DOWN, 0);
        ::PostMessageA(hMenu, WM_KEYDOWN, VK_DOWN, 0);
        ::PostMessageA(hMenu, WM_KEYDOWN, VK_RETURN, 0);
    }
}

int g_nRefusals = 0;
int CountRefusal(LPCTSTR, UINT)
{
    ++g_nRefusals;
    return IDOK;
}

class MarkupEditing : public ::testing::Test
{
protected:
    // The kit's modules, the display device's among them.
    static void SetUpTestSuite() { theApp.InitInstance(); }
    static void TearDownTestSuite() { theApp.ExitInstance(); }

    void SetUp() override
    {
        OleInitialize(nullptr);
        m_hParent = CreateWindowA("STATIC", "container", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 820, 620, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_ctrl.p->CreateIn(m_hParent, CRect(0, 0, 800, 600)));
        char path[MAX_PATH];
        GetFullPathNameA(QUILLON_SOURCE_DIR "/samples/plan.dxf", MAX_PATH, path, nullptr);
        m_ctrl.p->SetDwgFile(path);
        ASSERT_TRUE(View().m_pDb);
        View().m_bContextMenu = TRUE;
        char dir[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        m_strFile = std::string(dir) + "quillon_markup_editing.mrk";
        DeleteFileA(m_strFile.c_str());
        Pump();
    }
    void TearDown() override
    {
        m_ctrl.p->DestroyWindow();
        DestroyWindow(m_hParent);
        DeleteFileA(m_strFile.c_str());
        AfxSetMessageBoxHook(nullptr);
        OleUninitialize();
    }
    CDwgCtrl& View() { return m_ctrl.p->m_dwgCtrl; }
    HWND ViewWnd() { return View().GetSafeHwnd(); }
    void Post(UINT message, WPARAM flags, int x, int y)
    {
        ::PostMessageA(ViewWnd(), message, flags, MAKELPARAM(x, y));
        Pump();
    }
    void Click(int x, int y)
    {
        Post(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
        Post(WM_LBUTTONUP, 0, x, y);
    }
    // Posted to the window with the focus one key at a time, as the keyboard would: characters, and Enter as its
    // key (translated into its character by the message loop).
    void Type(const char* text)
    {
        HWND hFocus = ::GetFocus();
        for (const char* c = text; *c; ++c)
        {
            if (*c == '\n')
            {
                ::PostMessageA(hFocus, WM_KEYDOWN, VK_RETURN, 1);
                ::PostMessageA(hFocus, WM_KEYUP, VK_RETURN, 0xC0000001);
            }
            else
                ::PostMessageA(hFocus, WM_CHAR, static_cast<BYTE>(*c), 1);
            Pump();
        }
    }
    std::string Saved()
    {
        m_ctrl.p->SaveMarkupFile(m_strFile.c_str());
        return ReadText(m_strFile);
    }
    CKVMarker* Marker(int i) { return DYNAMIC_DOWNCAST(CKVMarker, View().m_markups.GetAt(i)); }
    // A text box placed with the toolbar command and a click at (x, y), its editor ended by a click away.
    CKVMarker* PlaceText(int x, int y, const char* text)
    {
        ::SendMessageA(m_ctrl.p->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(1159, 0), 0);
        Click(x, y);
        Type(text);
        Click(700, 560);
        return Marker(View().m_markups.GetCount() - 1);
    }

    HWND m_hParent = nullptr;
    ComHolder m_ctrl;
    std::string m_strFile;
};

} // namespace

TEST_F(MarkupEditing, ATextBoxIsTypedInPlaceSavedAndEditedAgainByDoubleClick)
{
    ::SendMessageA(m_ctrl.p->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(1159, 0), 0);
    Click(100, 80);
    ASSERT_EQ(View().m_markups.GetCount(), 1);
    CKVMarker* text = Marker(0);
    ASSERT_TRUE(text && text->IsKindOf(RUNTIME_CLASS(CKVMarkerText)));
    CKVInPlaceEdit* pEdit = View().m_drawMarker.m_pEdit;
    ASSERT_NE(pEdit, nullptr);
    EXPECT_EQ(::GetFocus(), pEdit->GetSafeHwnd());
    EXPECT_TRUE(View().m_bDialogUp) << "hot keys are off while the editor is open";
    // Moving the mouse over the view activates the control but leaves the keys with the editor.
    Post(WM_MOUSEMOVE, 0, 500, 400);
    EXPECT_EQ(::GetFocus(), pEdit->GetSafeHwnd());

    // Enter makes a new line, and the control's pre-translation leaves Tab to the editor.
    Type("Hi\nthere");
    MSG tab = {pEdit->GetSafeHwnd(), WM_KEYDOWN, VK_TAB, 1, 0, {0, 0}};
    EXPECT_TRUE(m_ctrl.p->PreTranslateMessage(&tab));
    Pump();
    Click(600, 500);
    EXPECT_EQ(View().m_drawMarker.m_pEdit, nullptr);
    EXPECT_FALSE(View().m_bDialogUp);
    EXPECT_STREQ(text->m_strContent, "Hi\r\nthere\t");
    std::string file = Saved();
    EXPECT_NE(file.find("<CKVMarkerText><KVMarkerIN>"), std::string::npos);
    EXPECT_NE(file.find("<MarkContent>Hi$&a&$there\t</MarkContent>"), std::string::npos) << file;

    // A double click in the box opens the editor on the text again; ending it untouched changes nothing.
    Post(WM_LBUTTONDBLCLK, MK_LBUTTON, 150, 100);
    pEdit = View().m_drawMarker.m_pEdit;
    ASSERT_NE(pEdit, nullptr);
    CString shown;
    pEdit->GetWindowText(shown);
    EXPECT_STREQ(shown, "Hi\r\nthere\t");
    Click(600, 500);
    EXPECT_EQ(Saved(), file);

    Post(WM_LBUTTONDBLCLK, MK_LBUTTON, 150, 100);
    Type("< ");
    Click(600, 500);
    file = Saved();
    EXPECT_NE(file.find("<MarkContent>&lt; Hi$&a&$there\t</MarkContent>"), std::string::npos) << file;
    EXPECT_EQ(View().m_markups.GetCount(), 1);
}

TEST_F(MarkupEditing, EachShapeIsDraggedOutFromItsToolbarCommandAndPainted)
{
    struct
    {
        UINT command;
        CRuntimeClass* cls;
        POINT onFrame; // a pixel of the frame for the box (200, 150)-(440, 330)
    } cases[] = {
        {1161, RUNTIME_CLASS(CKVMarkerCirRect), {320, 150}},
        {1162, RUNTIME_CLASS(CKVMarkerEllipse), {200, 240}},
        {1163, RUNTIME_CLASS(CKVMarkerCloud), {320, 150}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cls->m_lpszClassName);
        View().DeleteAllMarkups(FALSE);
        ::SendMessageA(m_ctrl.p->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
        Post(WM_LBUTTONDOWN, MK_LBUTTON, 200, 150);
        Post(WM_MOUSEMOVE, MK_LBUTTON, 300, 250);
        Post(WM_MOUSEMOVE, MK_LBUTTON, 440, 330);
        Post(WM_LBUTTONUP, 0, 440, 330);
        ASSERT_EQ(View().m_markups.GetCount(), 1);
        CKVMarker* shape = Marker(0);
        ASSERT_NE(shape, nullptr);
        EXPECT_TRUE(shape->IsKindOf(c.cls));
        EXPECT_NE(View().m_drawMarker.m_pEdit, nullptr) << "a new shape opens its editor";
        Type("note");
        Click(760, 580);
        EXPECT_STREQ(shape->m_strContent, "note");
        // Painted in the default shape style: its frame in the line colour.
        ::InvalidateRect(ViewWnd(), nullptr, TRUE);
        ::UpdateWindow(ViewWnd());
        HDC hdc = ::GetDC(ViewWnd());
        bool framed = false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                framed |= ::GetPixel(hdc, c.onFrame.x + dx, c.onFrame.y + dy) == View().m_defShapeStyle.crLine;
        ::ReleaseDC(ViewWnd(), hdc);
        EXPECT_TRUE(framed);
    }
}

TEST_F(MarkupEditing, TheEditorGoesSafelyWithItsMarkupsAndTheView)
{
    // The markups are freed under an open editor: the text still goes into its markup first.
    ::SendMessageA(m_ctrl.p->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(1159, 0), 0);
    Click(100, 80);
    Type("gone");
    View().DeleteAllMarkups(FALSE);
    EXPECT_EQ(View().m_drawMarker.m_pEdit, nullptr);
    EXPECT_EQ(View().m_markups.GetCount(), 0);

    // Another drawing opened, and the view closed, with an editor open.
    PlaceText(100, 80, "one");
    ::SendMessageA(m_ctrl.p->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(1159, 0), 0);
    Click(300, 300);
    ASSERT_NE(View().m_drawMarker.m_pEdit, nullptr);
    char path[MAX_PATH];
    GetFullPathNameA(QUILLON_SOURCE_DIR "/samples/plan.dxf", MAX_PATH, path, nullptr);
    m_ctrl.p->SetDwgFile(path);
    EXPECT_EQ(View().m_drawMarker.m_pEdit, nullptr);
    ::SendMessageA(m_ctrl.p->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(1159, 0), 0);
    Click(300, 300);
    ASSERT_NE(View().m_drawMarker.m_pEdit, nullptr);
    // TearDown destroys the control's window, and with it the view's, before the view ends the edit.
}

TEST_F(MarkupEditing, ThePropertySheetFromTheContextMenuRestylesTheMarkup)
{
    CKVMarker* text = PlaceText(100, 80, "styled");
    ASSERT_NE(text, nullptr);
    ASSERT_STREQ(text->m_strFontName, "Arial");
    const COLORREF chosen = CColourPopup::GetTableColour(3);
    ASSERT_NE(text->m_crText, chosen);
    CString font;
    g_nRefusals = 0;
    AfxSetMessageBoxHook(CountRefusal);

    ModalScript script({
        // The second tab, by a click on it.
        [](HWND hDlg) {
            HWND hTab = ::GetDlgItem(hDlg, IDC_MARKER_TAB);
            RECT rc;
            TabCtrl_GetItemRect(hTab, 1, &rc);
            ClickAt(hTab, CPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
        },
        // A height that is not a whole number above 0 is refused, and the sheet stays open.
        [](HWND hDlg) {
            HWND hPage = ShownPage(hDlg);
            ::SetDlgItemTextA(hPage, IDC_MARKER_TEXTHEIGHT, "0");
            ::PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
        },
        [&](HWND hDlg) {
            EXPECT_EQ(g_nRefusals, 1);
            HWND hPage = ShownPage(hDlg);
            ASSERT_NE(hPage, nullptr);
            EXPECT_EQ(::GetDlgItem(hPage, IDC_MARKER_TEXTHEIGHT), ::GetFocus());
            ::SetDlgItemTextA(hPage, IDC_MARKER_TEXTHEIGHT, "30");
            // Another font, picked in the list.
            HWND hFont = ::GetDlgItem(hPage, IDC_MARKER_FONT);
            const int n = int(::SendMessageA(hFont, CB_GETCOUNT, 0, 0));
            ASSERT_GE(n, 1);
            const int pick = n > 1 ? 1 : 0;
            ::SendMessageA(hFont, CB_SETCURSEL, pick, 0);
            ::SendMessageA(hPage, WM_COMMAND, MAKEWPARAM(IDC_MARKER_FONT, CBN_SELCHANGE), LPARAM(hFont));
            char name[LF_FACESIZE] = {};
            ::SendMessageA(hFont, CB_GETLBTEXT, pick, LPARAM(name));
            font = name;
            // The text colour from the picker's popup.
            HWND hPicker = ::GetDlgItem(hPage, IDC_MARKER_TEXTCOLOR);
            ::SendMessageA(hPicker, BM_CLICK, 0, 0);
            auto* pPicker = dynamic_cast<CColourPicker*>(CWnd::FromHandlePermanent(hPicker));
            ASSERT_NE(pPicker, nullptr);
            auto* pPopup = dynamic_cast<CColourPopup*>(CWnd::FromHandlePermanent(pPicker->GetPopupWindow()));
            ASSERT_NE(pPopup, nullptr);
            const CRect cell = pPopup->GetCellRect(3);
            const CPoint pt((cell.left + cell.right) / 2 + pPopup->GetMargin(),
                            (cell.top + cell.bottom) / 2 + pPopup->GetMargin());
            pPopup->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
            pPopup->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
            ::SendMessageA(hPage, WM_COMMAND, MAKEWPARAM(IDC_MARKER_KEEPGLOBAL, BN_CLICKED), 0);
        },
        [](HWND hDlg) { ::PostMessageA(hDlg, WM_COMMAND, IDOK, 0); },
    });
    ::SetTimer(nullptr, 0, 150, ChooseProperty);
    ::SendMessageA(ViewWnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(150, 100));
    ::SendMessageA(ViewWnd(), WM_RBUTTONUP, 0, MAKELPARAM(150, 100));
    Pump();
    EXPECT_TRUE(script.AllStepsRan());
    EXPECT_FALSE(script.TimedOut());
    EXPECT_FALSE(View().m_bDialogUp);

    EXPECT_EQ(text->m_nTextHeightPx, 30);
    EXPECT_NEAR(text->WorldLengthToDevice(text->m_dTextHeight), 30, 1);
    EXPECT_STREQ(text->m_strFontName, font);
    EXPECT_EQ(text->m_crText, chosen);
    EXPECT_STREQ(text->m_strContent, "styled");
    EXPECT_TRUE(View().m_bMarkupsModified);
    // Kept as the style of later text boxes; later shapes keep theirs.
    EXPECT_EQ(View().m_defTextStyle.nTextHeight, 30);
    EXPECT_EQ(View().m_defTextStyle.crText, chosen);
    EXPECT_EQ(View().m_defShapeStyle.nTextHeight, 15);
    // The markup is painted in its new colour.
    ::UpdateWindow(ViewWnd());
    HDC hdc = ::GetDC(ViewWnd());
    int inColour = 0;
    for (int y = 80; y < 140; ++y)
        for (int x = 100; x < 320; ++x)
            inColour += ::GetPixel(hdc, x, y) == chosen;
    ::ReleaseDC(ViewWnd(), hdc);
    EXPECT_GT(inColour, 20);
}

TEST_F(MarkupEditing, AnUntouchedSheetKeepsAFontTheListLacks)
{
    CKVMarker* text = PlaceText(100, 80, "kept");
    ModalScript script({[](HWND hDlg) { ::PostMessageA(hDlg, WM_COMMAND, IDOK, 0); }});
    ::SetTimer(nullptr, 0, 150, ChooseProperty);
    ::SendMessageA(ViewWnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(150, 100));
    ::SendMessageA(ViewWnd(), WM_RBUTTONUP, 0, MAKELPARAM(150, 100));
    Pump();
    EXPECT_TRUE(script.AllStepsRan());
    EXPECT_STREQ(text->m_strFontName, "Arial");
    EXPECT_EQ(text->m_nTextHeightPx, 18);
}

TEST_F(MarkupEditing, RotationsMoveTheBoxedMarkupsWithTheDrawing)
{
    // A rectangle dragged out with the toolbar command.
    ::SendMessageA(m_ctrl.p->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(1160, 0), 0);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 300, 200);
    Post(WM_MOUSEMOVE, MK_LBUTTON, 380, 240);
    Post(WM_MOUSEMOVE, MK_LBUTTON, 420, 260);
    Post(WM_LBUTTONUP, 0, 420, 260);
    Click(700, 560);
    ASSERT_EQ(View().m_markups.GetCount(), 1);
    CKVMarker* rect = Marker(0);
    ASSERT_TRUE(rect && rect->IsKindOf(RUNTIME_CLASS(CKVMarkerRect)));
    const CKVGePoint w1 = rect->m_ptBoxMin, w2 = rect->m_ptBoxMax;

    // Where the drawing puts the corners' points after a quarter turn, and the box there after the relayout.
    auto expectFollowed = [&](const char* what) {
        SCOPED_TRACE(what);
        POINT p1 = {0, 0}, p2 = {0, 0}, lo = {0, 0}, hi = {0, 0};
        View().TransPtPaperToPix(w1, p1);
        View().TransPtPaperToPix(w2, p2);
        View().TransPtPaperToPix(rect->m_ptBoxMin, lo);
        View().TransPtPaperToPix(rect->m_ptBoxMax, hi);
        EXPECT_EQ(lo.x, std::min(p1.x, p2.x));
        EXPECT_EQ(lo.y, std::max(p1.y, p2.y));
        EXPECT_EQ(hi.x, std::max(p1.x, p2.x));
        EXPECT_EQ(hi.y, std::min(p1.y, p2.y));
        // A quarter turn swaps the box's width and height on the screen.
        EXPECT_NEAR(hi.x - lo.x, 60, 1);
        EXPECT_NEAR(lo.y - hi.y, 120, 1);
    };

    ModalScript script({[](HWND hDlg) { ::PostMessageA(hDlg, WM_COMMAND, IDOK, 0); }});
    ::SendMessageA(m_ctrl.p->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(1154, 0), 0);
    EXPECT_TRUE(script.AllStepsRan());
    expectFollowed("by dialog");

    // The automation member turns another quarter, and the box is laid out again.
    const CKVGePoint v1 = rect->m_ptBoxMin, v2 = rect->m_ptBoxMax;
    m_ctrl.p->Rotate(90.0f);
    POINT a = {0, 0}, b = {0, 0}, lo = {0, 0}, hi = {0, 0};
    View().TransPtPaperToPix(v1, a);
    View().TransPtPaperToPix(v2, b);
    View().TransPtPaperToPix(rect->m_ptBoxMin, lo);
    View().TransPtPaperToPix(rect->m_ptBoxMax, hi);
    EXPECT_EQ(lo.x, std::min(a.x, b.x));
    EXPECT_EQ(hi.y, std::min(a.y, b.y));
    EXPECT_NEAR(hi.x - lo.x, 120, 1);
}
