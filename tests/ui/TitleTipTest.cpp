// The title tip: where it shows and how large, its double green rule, and the rules by which it hides and hands
// the pointer, presses and keys on to the windows underneath.
#include "ui/TitleTip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const char kParentClass[] = "QuillonTitleTipTestParent";

void RegisterParentClass()
{
    WNDCLASSA wc{};
    HINSTANCE hInst = ::GetModuleHandleA(nullptr);
    if (::GetClassInfoA(hInst, kParentClass, &wc))
        return;
    // The default procedure suffices, because the tests take the parent's posted messages from its
    // queue with Drain instead of letting it handle them.
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = hInst;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kParentClass;
    ::RegisterClassA(&wc);
}

// The casts through short keep negative coordinates in their 16 bits: -6 is packed as FFFA and
// Unpack reads it back as -6, where an unsigned reading would give 65530.
LPARAM Pack(POINT pt)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(pt.x)), static_cast<WORD>(static_cast<short>(pt.y)));
}

POINT Unpack(LPARAM lParam)
{
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// The extent of " text " in 13-pixel Arial, as a screen device context measures it.
SIZE Measure(const char* pszText)
{
    HDC hdc = ::GetDC(nullptr);
    // The sizes expected in the tests hold only if this font and the space on either side of the
    // text match what the tip uses.
    HFONT hFont = ::CreateFontA(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "Arial");
    HGDIOBJ hOld = ::SelectObject(hdc, hFont);
    std::string s = std::string(" ") + pszText + " ";
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(hdc, s.c_str(), static_cast<int>(s.size()), &size);
    ::SelectObject(hdc, hOld);
    ::DeleteObject(hFont);
    ::ReleaseDC(nullptr, hdc);
    return size;
}

class TitleTip : public ::testing::Test
{
protected:
    // One parent and one tip for the suite: destroying a shown top-level window under Wine without a window
    // manager waits for an unmap that never comes.
    static void SetUpTestSuite()
    {
        // The result of the creation is only recorded in s_bCreated here; SetUp asserts it, so
        // every test of the fixture fails plainly if the tip has no window.
        RegisterParentClass();
        s_hParent = ::CreateWindowExA(0, kParentClass, "title tip test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 40,
                                      400, 300, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
        s_parent = std::make_unique<CWnd>();
        s_parent->Attach(s_hParent);
        s_tip = std::make_unique<CKVTitleTip>();
        s_bCreated = s_tip->Create(s_parent.get());
    }
    static void TearDownTestSuite()
    {
        // The tip goes before its parent. Detach parts the wrapper from the window, so the handle
        // is left for the explicit DestroyWindow at the end.
        s_tip->Hide();
        s_tip.reset();
        s_parent->Detach();
        s_parent.reset();
        ::DestroyWindow(s_hParent);
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_bCreated);
        ::SetForegroundWindow(s_hParent);
        ::SetFocus(s_hParent);
        // Show displays nothing when there is no keyboard focus, as one test here checks by
        // clearing it, so each test must start with the focus set again.
        ASSERT_NE(::GetFocus(), nullptr);
        Drain();
    }
    void TearDown() override
    {
        // The tip is shared, and a Show while it is still up changes only its title, so a tip left
        // up would spoil the place and size in the next test.
        Tip().Hide();
        Drain();
    }

    static CKVTitleTip& Tip() { return *s_tip; }
    static HWND TipHwnd() { return s_tip->GetSafeHwnd(); }
    // Messages posted to the parent since the last drain, in order.
    static std::vector<MSG> Drain()
    {
        std::vector<MSG> posted;
        MSG msg;
        // Only posted messages for the parent are collected, not input or paint messages. The
        // second loop stops after 1000, so a window that keeps asking to be painted cannot hold
        // the test forever.
        while (::PeekMessageA(&msg, s_hParent, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE))
            posted.push_back(msg);
        // Everything else of the thread is handled, so no leftover reaches the next test.
        for (int i = 0; i < 1000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
            ::DispatchMessageA(&msg);
        return posted;
    }
    static const MSG* Find(const std::vector<MSG>& posted, UINT message, POINT pt)
    {
        for (const MSG& m : posted)
        {
            POINT p = Unpack(m.lParam);
            if (m.message == message && p.x == pt.x && p.y == pt.y)
                return &m;
        }
        return nullptr;
    }
    static POINT ParentToScreen(POINT pt)
    {
        ::ClientToScreen(s_hParent, &pt);
        return pt;
    }
    static POINT TipToScreen(POINT pt)
    {
        ::ClientToScreen(TipHwnd(), &pt);
        return pt;
    }
    static POINT ScreenToParent(POINT pt)
    {
        ::ScreenToClient(s_hParent, &pt);
        return pt;
    }

    static HWND s_hParent;
    static std::unique_ptr<CWnd> s_parent;
    static std::unique_ptr<CKVTitleTip> s_tip;
    static BOOL s_bCreated;
};

HWND TitleTip::s_hParent = nullptr;
std::unique_ptr<CWnd> TitleTip::s_parent;
std::unique_ptr<CKVTitleTip> TitleTip::s_tip;
BOOL TitleTip::s_bCreated = FALSE;

// In the parent's client coordinates, 100 wide and 20 high.
const CRect kLink(50, 60, 150, 80);

} // namespace

TEST_F(TitleTip, TheWindowIsAHiddenTopMostToolPopupWithABorder)
{
    EXPECT_FALSE(::IsWindowVisible(TipHwnd()));
    EXPECT_FALSE(Tip().IsShown());
    DWORD style = static_cast<DWORD>(::GetWindowLongA(TipHwnd(), GWL_STYLE));
    DWORD exStyle = static_cast<DWORD>(::GetWindowLongA(TipHwnd(), GWL_EXSTYLE));
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_TRUE(style & WS_BORDER);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    char name[64] = {};
    ::GetClassNameA(TipHwnd(), name, sizeof(name));
    EXPECT_STREQ(name, "CKVTitleTip");
}

TEST_F(TitleTip, ShowsAtTheLinkCornerShiftedByTheMarginAndSizedByTheTextAlone)
{
    // The links range from much smaller than the text to much larger, so a tip size taken from the
    // link would show up.
    struct Case
    {
        const char* text;
        int margin;
        CRect link;
    } cases[] = {
        {"a", 5, kLink},
        {"GotoLayout:Layout1", 5, kLink},
        {"http://example.com/a/rather/long/address/of/a/page.html", 5, CRect(10, 20, 20, 25)},
        {"..\\plans\\floor 2.dwg", 8, CRect(0, 0, 300, 100)},
    };
    for (const Case& c : cases)
    {
        Tip().Show(c.link, c.text, "", c.margin);
        SIZE size = Measure(c.text);
        POINT corner = ParentToScreen(c.link.TopLeft());
        CRect rc;
        ::GetWindowRect(TipHwnd(), &rc);
        EXPECT_TRUE(::IsWindowVisible(TipHwnd())) << c.text;
        EXPECT_TRUE(Tip().IsShown()) << c.text;
        EXPECT_STREQ(Tip().GetTitle(), c.text);
        EXPECT_EQ(rc.left, corner.x + c.margin) << c.text;
        EXPECT_EQ(rc.top, corner.y) << c.text;
        // With a margin of 5 the window is 10 wider and 17 higher than the text; the link's own
        // size has no part in it.
        EXPECT_EQ(rc.Width(), size.cx + 2 * c.margin) << c.text;
        EXPECT_EQ(rc.Height(), size.cy + 2 + 3 * c.margin) << c.text;
        // The hover rectangle covers the link widened by one pixel right, m above and two pixels below.
        CRect hover = Tip().GetHoverRect();
        // The hover rectangle is kept in the tip's client coordinates, so both corners go to the
        // screen before they are compared with the link.
        POINT hoverTopLeft = TipToScreen(hover.TopLeft()), hoverBottomRight = TipToScreen(hover.BottomRight());
        EXPECT_EQ(hoverTopLeft.x, corner.x) << c.text;
        EXPECT_EQ(hoverTopLeft.y, corner.y - c.margin) << c.text;
        EXPECT_EQ(hoverBottomRight.x, corner.x + c.link.Width() + 1) << c.text;
        EXPECT_EQ(hoverBottomRight.y, corner.y + c.link.Height() + 2) << c.text;
        Tip().Hide();
        EXPECT_FALSE(::IsWindowVisible(TipHwnd())) << c.text;
        EXPECT_FALSE(Tip().IsShown()) << c.text;
    }
}

TEST_F(TitleTip, DrawsTheTextAboveTwoGreenRules)
{
    const char* text = "Layout1";
    // No messages are handled between this call and the pixel reads, so Show must have painted the
    // tip by the time it returns.
    Tip().Show(kLink, text, "", 5);
    SIZE size = Measure(text);
    HDC hdc = ::GetDC(TipHwnd());
    // With a margin of 5 the rules lie at cy + 8 and cy + 11, from x = 5 to x = cx + 5.
    const COLORREF green = RGB(0, 255, 0);
    // The first and last pixel of each rule, with one next to the start and one in the middle; the
    // rules cover x from 5 up to but not including cx + 5.
    for (int x : {5, 6, static_cast<int>(size.cx) / 2, static_cast<int>(size.cx) + 4})
    {
        EXPECT_EQ(::GetPixel(hdc, x, size.cy + 8), green) << "x " << x;
        EXPECT_EQ(::GetPixel(hdc, x, size.cy + 11), green) << "x " << x;
        EXPECT_NE(::GetPixel(hdc, x, size.cy + 9), green) << "x " << x;
        EXPECT_NE(::GetPixel(hdc, x, size.cy + 10), green) << "x " << x;
    }
    EXPECT_NE(::GetPixel(hdc, 4, size.cy + 8), green);
    EXPECT_NE(::GetPixel(hdc, size.cx + 5, size.cy + 8), green);
    // The text is drawn in the default (dark) colour somewhere on its line.
    bool bInk = false;
    for (int y = 5; y < size.cy + 5 && !bInk; ++y)
        for (int x = 5; x < size.cx + 5 && !bInk; ++x)
            bInk = ::GetPixel(hdc, x, y) == RGB(0, 0, 0);
    EXPECT_TRUE(bInk);
    ::ReleaseDC(TipHwnd(), hdc);
}

TEST_F(TitleTip, ShowingAgainWhileUpOnlyChangesTheTitle)
{
    Tip().Show(kLink, "a", "", 5);
    CRect before;
    ::GetWindowRect(TipHwnd(), &before);
    Tip().Show(CRect(200, 150, 300, 170), "a much longer text than before", "", 5);
    CRect after;
    ::GetWindowRect(TipHwnd(), &after);
    EXPECT_EQ(after, before);
    EXPECT_STREQ(Tip().GetTitle(), "a much longer text than before");
    // Hidden and shown again, it takes the new text's size and place.
    Tip().Hide();
    Tip().Show(CRect(200, 150, 300, 170), "a much longer text than before", "", 5);
    ::GetWindowRect(TipHwnd(), &after);
    // The link's left edge of 200 plus the margin of 5 gives 205.
    EXPECT_EQ(after.left, ParentToScreen(POINT{205, 150}).x);
    EXPECT_EQ(after.Width(), Measure("a much longer text than before").cx + 10);
}

TEST_F(TitleTip, WithoutKeyboardFocusShowsNothingButKeepsTheTitle)
{
    ::SetFocus(nullptr);
    ASSERT_EQ(::GetFocus(), nullptr);
    Tip().Show(kLink, "no focus", "", 5);
    EXPECT_FALSE(::IsWindowVisible(TipHwnd()));
    EXPECT_FALSE(Tip().IsShown());
    EXPECT_STREQ(Tip().GetTitle(), "no focus");
}

TEST_F(TitleTip, PointerMovesInsideTheHoverRectangleKeepItUpAndOutsideHandTheMoveOn)
{
    const int m = 5;
    // The tip's client area starts one border pixel inside the window, which is itself 5 right of
    // the link. Seen from there the hover rectangle runs from -6 to 95 across and from -6 to 21
    // down, right and bottom excluded, so 94 and 20 are the last positions that keep the tip up.
    struct Case
    {
        POINT at; // in the tip's client coordinates
        bool staysUp;
    } cases[] = {
        {{-m - 1, -m - 1}, true},
        {{0, 0}, true},
        {{kLink.Width() - m - 1, kLink.Height()}, true},
        {{-m - 2, 0}, false},
        {{0, -m - 2}, false},
        {{kLink.Width() - m, 0}, false},
        {{0, kLink.Height() + 1}, false},
    };
    for (const Case& c : cases)
    {
        Tip().Show(kLink, "link", "", m);
        ASSERT_TRUE(Tip().IsShown());
        // Taken while the tip is still up; the parent must get the move at this same screen point.
        POINT screen = TipToScreen(c.at);
        // Clears what showing the tip has left in the queue, so that Find looks only at messages
        // that follow the move.
        Drain();
        ::SendMessageA(TipHwnd(), WM_MOUSEMOVE, MK_SHIFT, Pack(c.at));
        std::vector<MSG> posted = Drain();
        EXPECT_EQ(Tip().IsShown() != FALSE, c.staysUp) << c.at.x << "," << c.at.y;
        EXPECT_EQ(::IsWindowVisible(TipHwnd()) != FALSE, c.staysUp) << c.at.x << "," << c.at.y;
        const MSG* pMove = Find(posted, WM_MOUSEMOVE, ScreenToParent(screen));
        if (c.staysUp)
            EXPECT_EQ(pMove, nullptr) << c.at.x << "," << c.at.y;
        else
        {
            ASSERT_NE(pMove, nullptr) << c.at.x << "," << c.at.y;
            EXPECT_EQ(pMove->wParam, static_cast<WPARAM>(MK_SHIFT));
        }
        Tip().Hide();
    }
}

// A press can come to the tip in two ways, through PreTranslateMessage or straight to its window
// procedure, and the inner loop checks that both hide the tip and pass the press on.
TEST_F(TitleTip, PressesOnTheTipReachTheWindowUnderneathAtTheSameScreenPoint)
{
    struct Case
    {
        UINT down, ncDown;
    } cases[] = {
        {WM_LBUTTONDOWN, WM_NCLBUTTONDOWN},
        {WM_RBUTTONDOWN, WM_NCRBUTTONDOWN},
        {WM_MBUTTONDOWN, WM_NCMBUTTONDOWN},
    };
    for (const Case& c : cases)
        for (bool bFiltered : {true, false})
        {
            // Over the parent's client area: the press arrives in its client coordinates.
            Tip().Show(kLink, "link", "", 5);
            // For the link at 50, 60 this is the parent's client point 59, 63: the margin of 5 and
            // the border of 1 add to x, and the border alone adds to y.
            POINT at = {3, 2};
            POINT screen = TipToScreen(at);
            Drain();
            if (bFiltered)
            {
                MSG msg = {};
                msg.hwnd = TipHwnd();
                msg.message = c.down;
                msg.wParam = MK_LBUTTON;
                msg.lParam = Pack(at);
                // A true result marks the message as taken, so the caller does not dispatch it as
                // well.
                EXPECT_TRUE(Tip().PreTranslateMessage(&msg));
            }
            else
                ::SendMessageA(TipHwnd(), c.down, MK_LBUTTON, Pack(at));
            std::vector<MSG> posted = Drain();
            EXPECT_FALSE(Tip().IsShown());
            EXPECT_FALSE(::IsWindowVisible(TipHwnd()));
            EXPECT_NE(Find(posted, c.down, ScreenToParent(screen)), nullptr) << c.down << " filtered " << bFiltered;

            // Over the parent's caption: a non-client press with the hit-test code, in screen coordinates.
            Tip().Show(CRect(50, -12, 150, 8), "link", "", 5);
            screen = TipToScreen(at);
            // The link starts 12 pixels above the client area, so the point lies at -12 + 1 + 2 =
            // -9, on the frame of the parent rather than in its client area.
            ASSERT_LT(ScreenToParent(screen).y, 0);
            // The parent is asked which part of it lies there, and its answer is what the
            // non-client message must carry as wParam.
            LRESULT nHit = ::SendMessageA(s_hParent, WM_NCHITTEST, 0, Pack(screen));
            ASSERT_NE(nHit, HTCLIENT);
            Drain();
            if (bFiltered)
            {
                MSG msg = {};
                msg.hwnd = TipHwnd();
                msg.message = c.down;
                msg.lParam = Pack(at);
                EXPECT_TRUE(Tip().PreTranslateMessage(&msg));
            }
            else
                ::SendMessageA(TipHwnd(), c.down, 0, Pack(at));
            posted = Drain();
            // Non-client mouse messages carry screen coordinates, so the point is not converted
            // this time.
            const MSG* pNc = Find(posted, c.ncDown, screen);
            ASSERT_NE(pNc, nullptr) << c.down << " filtered " << bFiltered;
            EXPECT_EQ(pNc->wParam, static_cast<WPARAM>(nHit));
            EXPECT_FALSE(Tip().IsShown());
        }
}

TEST_F(TitleTip, KeysHideTheTipAndReachTheParentUnchanged)
{
    for (UINT message : {static_cast<UINT>(WM_KEYDOWN), static_cast<UINT>(WM_SYSKEYDOWN)})
    {
        Tip().Show(kLink, "link", "", 5);
        Drain();
        MSG msg = {};
        msg.hwnd = TipHwnd();
        msg.message = message;
        msg.wParam = 'Z';
        msg.lParam = 0x002C0001;
        EXPECT_TRUE(Tip().PreTranslateMessage(&msg));
        std::vector<MSG> posted = Drain();
        EXPECT_FALSE(Tip().IsShown());
        bool bArrived = false;
        // A key message carries no point, so Find cannot be used; message, wParam and lParam must
        // all arrive as they were.
        for (const MSG& m : posted)
            bArrived = bArrived || (m.message == message && m.wParam == 'Z' && m.lParam == 0x002C0001);
        EXPECT_TRUE(bArrived) << message;
    }
}

TEST_F(TitleTip, MessagesOfOtherWindowsAreNotTaken)
{
    Tip().Show(kLink, "link", "", 5);
    MSG msg = {};
    msg.hwnd = s_hParent;
    msg.message = WM_LBUTTONDOWN;
    // The same press addressed to the tip would hide it and return true; here the window handle
    // alone makes the difference.
    EXPECT_FALSE(Tip().PreTranslateMessage(&msg));
    EXPECT_TRUE(Tip().IsShown());
}
