/*
 * Runs tab bar tests against a bar inside a real parent window and keeps what the bar reports. The
 * parent is shared by the suite, while each test gets a new bar object whose window comes with
 * CreateBar. The mouse helpers send their messages straight to that window, so they are handled
 * before the helper returns. Notifications to the parent are copied by its window procedure into
 * one static vector, which is cleared before and after each test.
 */
#include "TabBarFixture.h"

namespace {

const char kParentClass[] = "QuillonTabBarTestParent";

LRESULT CALLBACK ParentProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The pointer is valid only during the call, so the structure is copied. Every WM_NOTIFY with
    // data is read as a CUSTOMTABNOTIFY, so a child that sends another structure must not be added
    // to this parent.
    if (message == WM_NOTIFY && lParam) {
        const auto* pNote = reinterpret_cast<const CUSTOMTABNOTIFY*>(lParam);
        EXPECT_EQ((WPARAM)pNote->hdr.idFrom, wParam);
        TabBarTest::Notes().push_back(*pNote);
        return 0;
    }
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
}

void RegisterParentClass()
{
    WNDCLASSA wc{};
    HINSTANCE hInst = ::GetModuleHandleA(nullptr);
    // The class lasts for the whole process, and registering it twice would fail.
    if (::GetClassInfoA(hInst, kParentClass, &wc))
        return;
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = hInst;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kParentClass;
    ::RegisterClassA(&wc);
}

// Negative coordinates survive as 16-bit values: -3 becomes FFFD.
LPARAM Pack(CPoint pt) { return MAKELPARAM((WORD)(short)pt.x, (WORD)(short)pt.y); }

}  // namespace

std::vector<CUSTOMTABNOTIFY>& TabBarTest::Notes()
{
    static std::vector<CUSTOMTABNOTIFY> notes;
    return notes;
}

std::vector<UINT> TabBarTest::NoteCodes()
{
    std::vector<UINT> codes;
    for (const auto& n : Notes())
        codes.push_back(n.hdr.code);
    return codes;
}

HWND TabBarTest::s_hParent = nullptr;

void TabBarTest::SetUpTestSuite()
{
    RegisterParentClass();
    s_hParent = ::CreateWindowExA(0, kParentClass, "tab bar test", WS_POPUP | WS_VISIBLE, 0, 0, 700, 120,
                                  nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
}

void TabBarTest::TearDownTestSuite()
{
    if (s_hParent)
        ::DestroyWindow(s_hParent);
    s_hParent = nullptr;
}

void TabBarTest::SetUp()
{
    m_hParent = s_hParent;
    ASSERT_NE(m_hParent, nullptr);
    m_pBar = std::make_unique<CCustomTabCtrl>();
    ClearNotes();
}

void TabBarTest::TearDown()
{
    // The bar goes first, so notifications sent while it is destroyed are cleared too.
    m_pBar.reset();
    ClearNotes();
}

void TabBarTest::CreateBar(int nWidth)
{
    ASSERT_TRUE(m_pBar->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, nWidth, kHeight), CWnd::FromHandle(m_hParent),
                               kBarId));
    CRect rc;
    ::GetClientRect(BarHwnd(), &rc);
    ASSERT_EQ(rc.Width(), nWidth);
    ASSERT_EQ(rc.Height(), kHeight);
}

void TabBarTest::Resize(int nWidth)
{
    ::MoveWindow(BarHwnd(), 0, 0, nWidth, kHeight, TRUE);
}

void TabBarTest::AddTabs(const std::vector<std::string>& texts)
{
    for (const auto& text : texts)
        ASSERT_GE(m_pBar->InsertItem(m_pBar->GetItemCount(), text.c_str()), 0);
}

void TabBarTest::LeftDown(CPoint pt) { ::SendMessageA(BarHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Pack(pt)); }
void TabBarTest::LeftUp(CPoint pt) { ::SendMessageA(BarHwnd(), WM_LBUTTONUP, 0, Pack(pt)); }
void TabBarTest::RightDown(CPoint pt) { ::SendMessageA(BarHwnd(), WM_RBUTTONDOWN, MK_RBUTTON, Pack(pt)); }
void TabBarTest::MouseMove(CPoint pt, UINT nFlags) { ::SendMessageA(BarHwnd(), WM_MOUSEMOVE, nFlags, Pack(pt)); }

void TabBarTest::DoubleClick(CPoint pt)
{
    ::SendMessageA(BarHwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, Pack(pt));
    // In Windows the double-click message takes the place of the second press, and a release still
    // follows it.
    LeftUp(pt);
}

CRect TabBarTest::Outline(int nItem) const
{
    CRect rc;
    EXPECT_TRUE(m_pBar->GetItemOutline(nItem, rc)) << "item " << nItem;
    return rc;
}

CRect TabBarTest::TextBox(int nItem) const
{
    CRect rc;
    EXPECT_TRUE(m_pBar->GetItemTextBox(nItem, rc)) << "item " << nItem;
    return rc;
}
