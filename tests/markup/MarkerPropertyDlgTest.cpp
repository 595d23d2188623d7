// The markup property sheet on its own: the marker types by their bitmap ids, Esc on a page, Cancel.
#include <gtest/gtest.h>

#include <windows.h>

#include "markup/MarkerPropertyDlg.h"
#include "support/ModalScript.h"

using testsupport::ModalScript;

namespace {

HWND ShownPage(HWND hDlg)
{
    for (HWND h = ::GetWindow(hDlg, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (testsupport::ClassOf(h) == "#32770" && ::IsWindowVisible(h))
            return h;
    return nullptr;
}

// The page of the tab index, shown by the tab control's own notification.
HWND ShowTab(HWND hDlg, int nIndex)
{
    HWND hTab = ::GetDlgItem(hDlg, IDC_MARKER_TAB);
    ::SendMessageA(hTab, TCM_SETCURSEL, nIndex, 0);
    NMHDR nm = {hTab, IDC_MARKER_TAB, static_cast<UINT>(TCN_SELCHANGE)};
    ::SendMessageA(hDlg, WM_NOTIFY, IDC_MARKER_TAB, reinterpret_cast<LPARAM>(&nm));
    return ShownPage(hDlg);
}

CMarkerPropertyDlg* MakeSheet(int nBmpID)
{
    auto* dlg = new CMarkerPropertyDlg;
    dlg->m_page1.m_strContent = "text";
    dlg->m_page2.m_strFontName = "Arial";
    dlg->m_page2.m_nTextHeight = 15;
    dlg->m_page2.m_nBmpID = nBmpID;
    return dlg;
}

} // namespace

TEST(MarkerPropertyDlg, MarkerTypesAreTheirBitmapIds)
{
    struct
    {
        int bmpID;
        int shownItem;
        int pickItem; // -1: nothing picked
        int afterOK;
    } cases[] = {
        {224, 0, -1, 224}, {231, 1, -1, 231}, {232, 2, 3, 233}, {233, 3, 0, 224},
        // An id that is none of the four: nothing selected, and kept unless the user picks a type.
        {999, -1, -1, 999}, {999, -1, 1, 231},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bmpID);
        std::unique_ptr<CMarkerPropertyDlg> dlg(MakeSheet(c.bmpID));
        int shown = -2;
        ModalScript script({[&](HWND hDlg) {
            HWND hType = ::GetDlgItem(ShowTab(hDlg, 1), IDC_MARKER_TYPE);
            shown = int(::SendMessageA(hType, CB_GETCURSEL, 0, 0));
            if (c.pickItem >= 0)
                ::SendMessageA(hType, CB_SETCURSEL, c.pickItem, 0);
            ::PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
        }});
        EXPECT_EQ(dlg->DoModal(), IDOK);
        EXPECT_TRUE(script.AllStepsRan());
        EXPECT_EQ(shown, c.shownItem);
        EXPECT_EQ(dlg->m_page2.m_nBmpID, c.afterOK);
        EXPECT_EQ(dlg->m_page2.m_nTextHeight, 15);
    }
}

TEST(MarkerPropertyDlg, EscOnAPageKeepsTheSheetOpenAndCancelChangesNothing)
{
    std::unique_ptr<CMarkerPropertyDlg> dlg(MakeSheet(224));
    bool stillOpen = false;
    ModalScript script({
        [](HWND hDlg) {
            HWND hPage = ShownPage(hDlg);
            ::SetWindowTextA(::GetDlgItem(hPage, IDC_MARKER_CONTENT), "changed");
            // In the single-line title edit Esc would reach the sheet's dialog keys.
            HWND hTitle = ::GetDlgItem(hPage, IDC_MARKER_TITLE);
            ::SetFocus(hTitle);
            ::PostMessageA(hTitle, WM_KEYDOWN, VK_ESCAPE, 1);
        },
        [&](HWND hDlg) {
            stillOpen = ::IsWindowVisible(hDlg) != FALSE;
            ::PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
        },
    });
    EXPECT_EQ(dlg->DoModal(), IDCANCEL);
    EXPECT_TRUE(script.AllStepsRan());
    EXPECT_TRUE(stillOpen);
    EXPECT_STREQ(dlg->m_page1.m_strContent, "text");
}
