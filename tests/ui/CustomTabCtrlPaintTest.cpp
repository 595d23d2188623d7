// Painting of the layout bar: what reaches the window after a paint.
#include "TabBarFixture.h"

namespace {

// Paints the window now and reads pixels back from its client area.
class WindowPixels {
public:
    // RDW_UPDATENOW has the window procedure paint before the call returns, so the pixels are
    // final when the device context is opened.
    explicit WindowPixels(HWND hWnd) : m_hWnd(hWnd)
    {
        ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        m_hDC = ::GetDC(hWnd);
    }
    // The context is held for the object's whole life, so the window must outlive it.
    ~WindowPixels() { ::ReleaseDC(m_hWnd, m_hDC); }
    // GetPixel returns CLR_INVALID for a point outside the clipping region, so a probe off the
    // window does not match a system colour.
    COLORREF At(int x, int y) const { return ::GetPixel(m_hDC, x, y); }

private:
    HWND m_hWnd;
    HDC m_hDC;
};

COLORREF Sys(int nIndex) { return ::GetSysColor(nIndex); }

}  // namespace

TEST_F(TabBarTest, PaintsButtonStripTabsAndTopLine)
{
    CreateBar(400);
    AddTabs({"Model", "Layout1"});
    ASSERT_EQ(m_pBar->SetCurSel(0), 0);
    // Themed buttons take their look from the active theme, so system colours would not predict
    // their pixels.
    if (m_pBar->HasThemedButtons()) {
        GTEST_SKIP() << "these expectations are for the classic button faces";
    }
    // If the text colour equalled either background, the probes could not tell a line from the
    // area around it.
    ASSERT_NE(Sys(COLOR_BTNTEXT), Sys(COLOR_BTNFACE));
    ASSERT_NE(Sys(COLOR_BTNTEXT), Sys(COLOR_WINDOW));

    const WindowPixels px(BarHwnd());
    const CRect sel = Outline(0);
    const CRect last = Outline(1);
    struct Probe {
        const char* name;
        int x, y;
        COLORREF expected;
    };
    // Glyph probes add the column and row to the glyph's origin. In "..XXX..." column 2 is set and
    // column 6 is not; in "...XXX.." column 5 is the last one set. Tab probes are offset from the
    // reported outlines because the widths vary with the font.
    const Probe probes[] = {
        {"strip outline, left", 0, 9, Sys(COLOR_BTNTEXT)},
        {"strip outline, top", 10, 1, Sys(COLOR_BTNTEXT)},
        {"strip outline, right", kStripWidth - 1, 9, Sys(COLOR_BTNTEXT)},
        {"strip outline, bottom", 10, kHeight - 1, Sys(COLOR_BTNTEXT)},
        {"above the strip", 10, 0, Sys(COLOR_BTNFACE)},
        // Glyph 1 (left arrow) at (4, 6): its row 3 is "..XXX...".
        {"left arrow glyph pixel", 4 + 2, 6 + 3, Sys(COLOR_BTNTEXT)},
        {"left arrow glyph background", 4 + 6, 6 + 3, Sys(COLOR_BTNFACE)},
        // Glyph 2 (right arrow) at (20, 6): its row 3 is "...XXX..".
        {"right arrow glyph pixel", 20 + 5, 6 + 3, Sys(COLOR_BTNTEXT)},
        {"selected tab has no top line", sel.left + 10, 1, Sys(COLOR_WINDOW)},
        {"selected tab fill", sel.left + 3, 3, Sys(COLOR_WINDOW)},
        {"top line right of the tabs", last.right + 5, 1, Sys(COLOR_BTNTEXT)},
        {"top line at the right edge", 399, 1, Sys(COLOR_BTNTEXT)},
        {"bar face below the top line", last.right + 5, 9, Sys(COLOR_BTNFACE)},
        {"unselected tab top line", last.right - 12, 1, Sys(COLOR_BTNTEXT)},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(px.At(p.x, p.y), p.expected) << "at " << p.x << "," << p.y;
    }
}

// Without tabs the top line runs unbroken from the end of the button strip to the last pixel, 299.
TEST_F(TabBarTest, EmptyBarPaintsStripAndOneTopLine)
{
    CreateBar(300);
    HDC hDC = ::GetDC(BarHwnd());
    // A nonzero answer tells Windows that the background needs no further erasing, leaving all
    // drawing to the paint.
    EXPECT_NE(::SendMessageA(BarHwnd(), WM_ERASEBKGND, (WPARAM)hDC, 0), 0) << "the background is never erased";
    ::ReleaseDC(BarHwnd(), hDC);
    const WindowPixels px(BarHwnd());
    EXPECT_EQ(px.At(0, 9), Sys(COLOR_BTNTEXT));
    for (int x : {kStripWidth, 150, 299})
        EXPECT_EQ(px.At(x, 1), Sys(COLOR_BTNTEXT)) << x;
    EXPECT_EQ(px.At(150, 9), Sys(COLOR_BTNFACE));
}

// Each change is followed by a forced repaint in its own block, so the device context is released
// before the next change. The probed points lie on lines that must be there in that state.
TEST_F(TabBarTest, PaintsAfterEveryKindOfChange)
{
    CreateBar(150);
    AddTabs({"Model", "Layout 1", "Layout 2", "Layout 3", "Layout 4", "Layout 5"});
    ASSERT_EQ(m_pBar->SetCurSel(3), 0);
    { const WindowPixels px(BarHwnd()); EXPECT_EQ(px.At(0, 9), Sys(COLOR_BTNTEXT)); }
    LeftDown(CPoint(5, 9));  // previous button held: pressed face
    { const WindowPixels px(BarHwnd()); EXPECT_EQ(px.At(0, 9), Sys(COLOR_BTNTEXT)); }
    LeftUp(CPoint(5, 9));
    // At a width of one pixel there is no room for even the buttons. The paint only has to
    // complete, so no colour is checked.
    Resize(1);
    { const WindowPixels px(BarHwnd()); (void)px.At(0, 0); }
    // Pixel 599 is the new last column, so the top line must have grown with the window.
    Resize(600);
    { const WindowPixels px(BarHwnd()); EXPECT_EQ(px.At(599, 1), Sys(COLOR_BTNTEXT)); }
    m_pBar->DeleteAllItems();
    { const WindowPixels px(BarHwnd()); EXPECT_EQ(px.At(100, 1), Sys(COLOR_BTNTEXT)); }
    ::SendMessageA(BarHwnd(), WM_THEMECHANGED, 0, 0);
    { const WindowPixels px(BarHwnd()); EXPECT_EQ(px.At(0, 9), Sys(COLOR_BTNTEXT)); }
}
