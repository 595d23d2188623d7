// A layout bar inside a real top-level parent window that records the bar's notifications.
#pragma once

#include "ui/CustomTabCtrl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Nine tabs, longer together than the narrow bars of the tests.
inline const std::vector<std::string> kLongRow = {"Model",    "Layout 1", "Layout 2", "Layout 3", "Layout 4",
                                                  "Layout 5", "Layout 6", "Layout 7", "Layout 8"};

class TabBarTest : public ::testing::Test {
public:
    // The notifications received by the parent since the last ClearNotes().
    static std::vector<CUSTOMTABNOTIFY>& Notes();

protected:
    static constexpr int kBarId = 477;
    static constexpr int kHeight = 18;
    static constexpr int kButtonWidth = 15;  // w = H - 3
    static constexpr int kStripWidth = 33;   // B = 2w + 3

    // One parent for the suite: destroying a shown top-level window under Wine
    // without a window manager waits for an unmap that never comes.
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Creates the bar kHeight pixels high and nWidth wide.
    void CreateBar(int nWidth);
    void Resize(int nWidth);
    void AddTabs(const std::vector<std::string>& texts);

    void LeftDown(CPoint pt);
    void LeftUp(CPoint pt);
    void LeftClick(CPoint pt) { LeftDown(pt); LeftUp(pt); }
    void DoubleClick(CPoint pt);
    void RightDown(CPoint pt);
    void MouseMove(CPoint pt, UINT nFlags = 0);

    CRect Outline(int nItem) const;
    CRect TextBox(int nItem) const;
    CPoint Centre(int nItem) const { return Outline(nItem).CenterPoint(); }
    HWND BarHwnd() const { return m_pBar->GetSafeHwnd(); }

    static std::vector<UINT> NoteCodes();
    static void ClearNotes() { Notes().clear(); }

    static HWND s_hParent;
    HWND m_hParent = nullptr;
    std::unique_ptr<CCustomTabCtrl> m_pBar;
};
