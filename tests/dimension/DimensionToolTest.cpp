// The dimension tool on the test view's window: which markups it edits, grip picks, a drag from press to release
// with the mouse captured, a drag whose mouse goes elsewhere, and a reset that leaves other tools' flags alone.
#include "DimensionTestView.h"

#include "markup/KVRectangle.h"

class DimensionTool : public DimensionView
{
protected:
    void SetUp() override
    {
        DimensionView::SetUp();
        m_dim.m_pView = &m_view;
        PlaceLinear(m_dim, {200, 300}, {400, 300}, {200, 200}, {400, 200}, {300, 195}, 1);
    }
    void TearDown() override
    {
        m_tool.Reset();
        m_view.m_nDimMode = -1;
        if (::GetCapture())
            ::ReleaseCapture();
    }
    // As the controller does when the cursor comes over the markup.
    void Hover(int x, int y)
    {
        m_tool.Reset();
        m_tool.m_pEntity = &m_dim;
        m_tool.m_nState = CKVDrawMarkDim::EditStateOf(&m_dim);
        m_view.m_nDimMode = m_tool.PickGrip(x, y);
    }

    CKVMDLinear m_dim;
    CKVDrawMarkDim& m_tool = m_view.m_drawMarkDim;
};

TEST_F(DimensionTool, EditsTheThreeDimensionKindsOnly)
{
    CKVMDLinear linear;
    CKVMDAngler angular;
    CKVMDRadius radius;
    CKVMarkerRect rect;
    EXPECT_EQ(CKVDrawMarkDim::EditStateOf(&linear), 4);
    EXPECT_EQ(CKVDrawMarkDim::EditStateOf(&angular), 5);
    EXPECT_EQ(CKVDrawMarkDim::EditStateOf(&radius), 6);
    EXPECT_EQ(CKVDrawMarkDim::EditStateOf(&rect), 0);
    EXPECT_EQ(CKVDrawMarkDim::EditStateOf(nullptr), 0);
    // Idle, the tool takes no press even with a markup.
    m_tool.m_pEntity = &m_dim;
    m_tool.m_nState = 0;
    EXPECT_EQ(m_tool.OnLButtonDown(MK_LBUTTON, 200, 300), 0);
    EXPECT_FALSE(m_tool.m_bDragging);
    EXPECT_EQ(m_tool.OnRButtonDown(), 0);
}

TEST_F(DimensionTool, GripPickSetsTheViewsGripState)
{
    Hover(400, 200);
    EXPECT_EQ(m_view.m_nDimMode, 5);
    EXPECT_EQ(m_dim.GripIndex, 4);
    Hover(300, 250);
    EXPECT_EQ(m_view.m_nDimMode, -1);
    EXPECT_EQ(m_dim.GripIndex, -1);
}

TEST_F(DimensionTool, ResetLeavesAnArmedMeasureAlone)
{
    const BOOL bBusy = m_view.m_bToolBusy;
    m_view.m_bToolBusy = TRUE;
    Hover(200, 300);
    m_tool.Reset();
    EXPECT_TRUE(m_view.m_bToolBusy);
    EXPECT_EQ(m_tool.m_pEntity, nullptr);
    EXPECT_EQ(m_tool.m_nState, 0);
    m_view.m_bToolBusy = bBusy;
}

TEST_F(DimensionTool, DragRunsFromPressToReleaseWithTheMouseCaptured)
{
    Hover(200, 300);
    ASSERT_EQ(m_tool.OnLButtonDown(MK_LBUTTON, 200, 300), 1);
    EXPECT_TRUE(m_tool.m_bDragging);
    EXPECT_EQ(::GetCapture(), m_view.GetSafeHwnd());
    // With Shift or Ctrl held besides the left button the grip stays.
    EXPECT_EQ(m_tool.OnMouseMove(MK_LBUTTON | MK_SHIFT, 250, 330), 0);
    EXPECT_EQ(m_tool.OnMouseMove(MK_LBUTTON | MK_CONTROL, 250, 330), 0);
    EXPECT_EQ(Pixel(m_dim.LeadFirPoint).x, 200);
    EXPECT_EQ(m_tool.OnMouseMove(MK_LBUTTON, 250, 330), 0);
    EXPECT_EQ(Pixel(m_dim.LeadFirPoint).x, 250);
    // Released outside the window: the drag ends there, and the mouse is let go.
    ASSERT_EQ(m_tool.OnLButtonUp(0, {700, 330}), 1);
    EXPECT_FALSE(m_tool.m_bDragging);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(m_dim.GripIndex, -1);
    EXPECT_EQ(Pixel(m_dim.LeadFirPoint).x, 700);
    EXPECT_EQ(Pixel(m_dim.PosFirPoint).x, 700);
    EXPECT_EQ(Pixel(m_dim.LeadFirPoint).y, 300);
    // The extent has followed.
    EXPECT_EQ(Pixel(m_dim.m_ptMax).x, 700);
    // The markup stays in the tool until the controller resets it; a second release is not a drag.
    EXPECT_EQ(m_tool.m_pEntity, &m_dim);
    EXPECT_EQ(m_tool.OnLButtonUp(0, {100, 100}), 0);
}

TEST_F(DimensionTool, PressThatMissesEveryGripStartsNoDrag)
{
    Hover(200, 300);
    ASSERT_EQ(m_tool.OnLButtonDown(MK_LBUTTON, 300, 260), 0);
    EXPECT_FALSE(m_tool.m_bDragging);
    EXPECT_EQ(::GetCapture(), nullptr);
    m_tool.OnMouseMove(MK_LBUTTON, 320, 280);
    EXPECT_EQ(m_tool.OnLButtonUp(0, {320, 280}), 0);
    EXPECT_EQ(Pixel(m_dim.LeadFirPoint).x, 200);
    EXPECT_EQ(Pixel(m_dim.PosFirPoint).y, 200);
}

TEST_F(DimensionTool, DragEndsWhereItWasWhenAnotherWindowTakesTheMouse)
{
    Hover(400, 200);
    ASSERT_EQ(m_tool.OnLButtonDown(MK_LBUTTON, 400, 200), 1);
    m_tool.OnMouseMove(MK_LBUTTON, 400, 150);
    HWND hOther = ::CreateWindowA("STATIC", "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ::SetCapture(hOther);
    EXPECT_FALSE(m_tool.m_bDragging);
    EXPECT_EQ(m_dim.GripIndex, -1);
    EXPECT_EQ(Pixel(m_dim.PosSecPoint).y, 150);
    EXPECT_EQ(Pixel(m_dim.PosFirPoint).y, 150);
    ::ReleaseCapture();
    ::DestroyWindow(hOther);
    EXPECT_EQ(m_tool.OnLButtonUp(0, {400, 100}), 0);
    EXPECT_EQ(Pixel(m_dim.PosSecPoint).y, 150);
}

TEST_F(DimensionTool, ResetDuringADragLetsTheMouseGoWithoutTouchingTheMarkup)
{
    auto pDim = std::make_unique<CKVMDLinear>();
    CKVMDLinear* p = pDim.get();
    PlaceLinear(*p, {200, 300}, {400, 300}, {200, 200}, {400, 200}, {300, 195}, 1);
    m_tool.m_pEntity = p;
    m_tool.m_nState = 4;
    m_view.m_nDimMode = m_tool.PickGrip(300, 195);
    ASSERT_EQ(m_tool.OnLButtonDown(MK_LBUTTON, 300, 195), 1);
    // As when the markups are cleared during a drag: the markup goes first, then the tool is reset.
    pDim.reset();
    m_tool.Reset();
    EXPECT_FALSE(m_tool.m_bDragging);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(m_tool.OnMouseMove(MK_LBUTTON, 10, 10), 0);
    EXPECT_EQ(m_tool.OnLButtonUp(0, {10, 10}), 0);
}
