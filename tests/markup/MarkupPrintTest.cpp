// Markups on the printed page: drawn where the drawing puts them when the print settings ask for them, in black
// for black-and-white prints, and not at all otherwise.
#include "view/PrintFixture.h"

#include "markup/KVRectangle.h"
#include "markup/KVRedLine.h"

namespace {

using printfixture::PageBitmap;

const COLORREF kFill = RGB(0, 0xC0, 0);
const COLORREF kFrame = RGB(0, 0, 0xFF);

bool IsFill(COLORREF c)
{
    return c == kFill;
}
bool IsFrame(COLORREF c)
{
    return c == kFrame;
}

class MarkupPrint : public printfixture::PrintTest
{
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        m_view.m_nPrintType = 1;
        auto rect = std::make_unique<CKVMarkerRect>();
        rect->m_pView = &m_view;
        rect->m_ptBoxMin = CKVGePoint(60, -20, 0);
        rect->m_ptBoxMax = CKVGePoint(90, -5, 0);
        rect->m_ptMark = CKVGePoint(70, -10, 0); // inside: a plain box
        rect->m_crFill = kFill;
        rect->m_crLine = kFrame;
        rect->m_strLayout = m_view.m_strCurLayout;
        m_view.m_markups.AddTail(std::move(rect));
    }
};

} // namespace

TEST_F(MarkupPrint, MarkupsArePrintedOnlyWhenAskedFor)
{
    m_view.Print();
    ASSERT_TRUE(m_view.m_strLastError.IsEmpty()) << m_view.m_strLastError.str();
    EXPECT_EQ(m_page.Count(IsFill), 0);

    PageBitmap again;
    printfixture::g_hPageDc = again.Dc();
    m_view.m_bPrintMarkup = TRUE;
    m_view.Print();
    const RECT fill = again.Box(IsFill);
    ASSERT_GE(fill.right, 0) << "no markup on the page";
    EXPECT_GT(again.Count(IsFrame), 0);
    // On the page the box lies where the drawing puts it: right of the middle line, below the red one.
    const RECT red = again.Box(printfixture::IsRed);
    EXPECT_GT(fill.left, (red.left + red.right) / 2);
    EXPECT_GT(fill.top, red.bottom);
    EXPECT_LT(fill.right, red.right);
    EXPECT_FALSE(m_view.m_bPrinting);
}

TEST_F(MarkupPrint, BlackAndWhiteDrawsTheMarkupLinesBlack)
{
    m_view.m_bPrintMarkup = TRUE;
    m_view.m_bPrintBlackAndWhite = TRUE;
    m_view.Print();
    EXPECT_GT(m_page.Count(IsFill), 0) << "fills keep their colour";
    EXPECT_EQ(m_page.Count(IsFrame), 0);
    CKVMarkerRect* rect = DYNAMIC_DOWNCAST(CKVMarkerRect, m_view.m_markups.GetAt(0));
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->m_crLine, kFrame) << "the colours come back after the print";
}
