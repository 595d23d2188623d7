// The boxed markup base: selection, leader side and base points, text wrapping and placement, the editor
// rectangle and the grips.
#include "MarkupTestView.h"

#include "markup/KVGridPoint.h"
#include "markup/KVMarker.h"

TEST(KVMarker, StartsWithItsDefaults)
{
    CKVMarker m;
    EXPECT_TRUE(m.m_bMarkEnable);
    EXPECT_EQ(m.m_nTextHeightPx, 15);
    EXPECT_STREQ(m.m_strFontName, "Arial");
    EXPECT_EQ(m.m_crFill, RGB(255, 255, 255));
    EXPECT_EQ(m.m_crLine, 0x666666u);
    EXPECT_EQ(m.m_dMarkDia, 18.0);
    EXPECT_EQ(m.m_dMarkLen, 24.0);
    EXPECT_TRUE(m.m_grips.empty());
    EXPECT_TRUE(m.IsKindOf(RUNTIME_CLASS(CKVEntity)));
    m.m_nTextHeightPx = 21;
    m.BuildLogFont();
    // The pixel height goes into the font as a positive number, which GDI takes as the height of
    // the character cell.
    EXPECT_EQ(m.m_logFont.lfHeight, 21);
    EXPECT_EQ(m.m_logFont.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(m.m_logFont.lfWeight, 0);

    m.SetTimeNow();
    SYSTEMTIME st;
    GetSystemTime(&st);
    CString expected;
    // The date is in UTC, with no leading zeros and with a closing slash after the day.
    expected.Format("%d/%d/%d/", st.wYear, st.wMonth, st.wDay);
    EXPECT_STREQ(m.m_strTime, expected);
}

TEST(KVMarker, OnlyAnEnabledMarkerIsSelectedOrEdited)
{
    CKVMarker m;
    m.SetSelected(TRUE);
    EXPECT_TRUE(m.IsSelected());
    m.SetSelected(FALSE);
    EXPECT_FALSE(m.IsSelected());

    m.m_bMarkEnable = FALSE;
    m.SetSelected(TRUE);
    // The request is ignored without an error, so a caller has to ask IsSelected() to learn the
    // outcome.
    EXPECT_FALSE(m.IsSelected());
    RECT rc = {1, 2, 3, 4};
    EXPECT_FALSE(m.GetInPlaceEditorRect(rc));
    // On refusal the caller's rectangle keeps its old values and must not be used as the editor's
    // place.
    EXPECT_EQ(rc.left, 1);
}

TEST(KVGridPoint, SizesCopiesAndHitTest)
{
    EXPECT_EQ(CKVGridPoint().m_nHalfSize, 3);
    // The cast selects the constructor that takes a view. It gives half size 3, while the one that
    // takes a point gives 5.
    EXPECT_EQ(CKVGridPoint(static_cast<CDwgCtrl*>(nullptr)).m_nHalfSize, 3);
    CKVGridPoint g(CKVGePoint(1, 2, 0), nullptr);
    EXPECT_EQ(g.m_nHalfSize, 5);
    EXPECT_EQ(g.m_crGrip, RGB(0, 0, 255));
    EXPECT_FALSE(g.m_bHit);
    CKVMarker owner;
    g.SetMarker(&owner);
    g.SetHit(TRUE);
    CKVGridPoint copy(g);
    EXPECT_EQ(copy.m_nHalfSize, 5);
    // The copy points to the same marker as the original, so the marker must outlive both.
    EXPECT_EQ(copy.m_pMarker, &owner);
    EXPECT_TRUE(copy.m_bHit);
    EXPECT_EQ(copy.m_ptGrip.m_dPty, 2);
    CKVGridPoint assigned;
    assigned = g;
    EXPECT_EQ(assigned.m_nHalfSize, 5);
    EXPECT_TRUE(assigned.IsKindOf(RUNTIME_CLASS(CKVGridPoint)));
}

namespace {

class MarkerView : public MarkupTestView
{
protected:
    void SetUp() override
    {
        MarkupTestView::SetUp();
        // The marker belongs to the fixture and is not in the view's list; it needs the view only
        // for converting coordinates.
        m_marker.m_pView = &m_view;
    }
    // Box and text box from client pixels (left, top, right, bottom).
    void SetBox(int l, int t, int r, int b)
    {
        // Client y runs down and world y up, so the world minimum comes from the left bottom pixel
        // and the maximum from the right top one.
        m_marker.m_ptBoxMin = World(l, b);
        m_marker.m_ptBoxMax = World(r, t);
        m_marker.SetTextBox(m_marker.m_ptBoxMin, m_marker.m_ptBoxMax);
    }
    CKVMarker m_marker;
};

} // namespace

// The box's diagonals, extended, divide the outside into four regions. At x = 20 they pass y = 60
// and y = 240, so a tip at y = 150 lies between them and takes the left side. At x = 150 they pass
// 125 and 175, so y = 20 is above both and takes the top. The tip's half of that side then chooses
// the base points.
TEST_F(MarkerView, LeaderLeavesTheSideFacingTheTip)
{
    // Box from (100, 100) to (300, 200): w 200, h 100.
    struct Case
    {
        const char* name;
        POINT tip;
        int side;
        // The base points lie at 0.2 and 0.4 or at 0.6 and 0.8 of the side: on the 200 pixel
        // bottom edge that is 140 and 180, or 220 and 260. Their order is part of the expectation
        // and differs from side to side.
        POINT first, second;
    } cases[] = {
        {"inside", {150, 150}, kLeaderNone, {0, 0}, {0, 0}},
        {"below the middle", {200, 300}, kLeaderBottom, {260, 200}, {220, 200}},
        {"below the left half", {120, 300}, kLeaderBottom, {180, 200}, {140, 200}},
        {"left, upper half", {20, 150}, kLeaderLeft, {100, 120}, {100, 140}},
        {"left, lower half", {20, 170}, kLeaderLeft, {100, 160}, {100, 180}},
        {"above the left half", {150, 20}, kLeaderTop, {140, 100}, {180, 100}},
        {"above the right half", {290, 20}, kLeaderTop, {220, 100}, {260, 100}},
        {"right, lower half", {400, 180}, kLeaderRight, {300, 180}, {300, 160}},
        {"right, upper half", {400, 120}, kLeaderRight, {300, 140}, {300, 120}},
        // On a diagonal's extension beyond a corner: top above the box, bottom below it.
        {"beyond top-left", {0, 50}, kLeaderTop, {140, 100}, {180, 100}},
        {"beyond top-right", {400, 50}, kLeaderTop, {220, 100}, {260, 100}},
        {"beyond bottom-left", {0, 250}, kLeaderBottom, {180, 200}, {140, 200}},
        {"beyond bottom-right", {400, 250}, kLeaderBottom, {260, 200}, {220, 200}},
        // On the edge is not inside.
        {"on the bottom edge", {200, 200}, kLeaderBottom, {260, 200}, {220, 200}},
    };
    SetBox(100, 100, 300, 200);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Only the tip moves between the cases; the box stays as set before the loop.
        m_marker.m_ptMark = World(c.tip.x, c.tip.y);
        KVLeader ld;
        EXPECT_EQ(m_marker.ComputeLeader(ld), c.side);
        EXPECT_EQ(ld.nSide, c.side);
        EXPECT_EQ(ld.tl.x, 100);
        EXPECT_EQ(ld.tl.y, 100);
        EXPECT_EQ(ld.br.x, 300);
        EXPECT_EQ(ld.br.y, 200);
        EXPECT_EQ(ld.bl.x, 100);
        EXPECT_EQ(ld.bl.y, 200);
        EXPECT_EQ(ld.tr.x, 300);
        EXPECT_EQ(ld.tr.y, 100);
        EXPECT_EQ(ld.mark.x, c.tip.x);
        EXPECT_EQ(ld.mark.y, c.tip.y);
        // A sixth of the width, 200 / 6 = 33.3 cut to 33; the height gives 100 / 6 = 16.7 cut to
        // 16.
        EXPECT_EQ(ld.nCornerWidth, 33);
        EXPECT_EQ(ld.nCornerHeight, 16);
        // With no leader the base points have no meaning and are left unchecked.
        if (c.side != kLeaderNone)
        {
            EXPECT_EQ(ld.first.x, c.first.x);
            EXPECT_EQ(ld.first.y, c.first.y);
            EXPECT_EQ(ld.second.x, c.second.x);
            EXPECT_EQ(ld.second.y, c.second.y);
        }
    }
}

TEST_F(MarkerView, DegenerateBoxesGiveALeaderCaseWithoutFailing)
{
    KVLeader ld;
    // No width: no leader whatever the tip.
    SetBox(100, 100, 100, 200);
    // One tip is beyond the box, one is on the line it has shrunk to, and one has a negative pixel
    // position.
    for (POINT tip : {POINT{300, 300}, POINT{100, 150}, POINT{-50, 10}})
    {
        m_marker.m_ptMark = World(tip.x, tip.y);
        EXPECT_EQ(m_marker.ComputeLeader(ld), kLeaderNone);
    }
    // A single point with the tip on it.
    SetBox(150, 150, 150, 150);
    m_marker.m_ptMark = World(150, 150);
    EXPECT_EQ(m_marker.ComputeLeader(ld), kLeaderNone);
    // No height: the tip below takes the bottom side.
    SetBox(100, 150, 300, 150);
    m_marker.m_ptMark = World(200, 300);
    // Both diagonals lie flat at y = 150, and the tip at y = 300 is below them.
    EXPECT_EQ(m_marker.ComputeLeader(ld), kLeaderBottom);
    // The corners stored the wrong way round are normalised.
    m_marker.m_ptBoxMin = World(300, 100);
    // The corners are set directly instead of through SetBox, with left and right as well as top
    // and bottom exchanged. The tip is still at (200, 300), so the side must again be the bottom.
    m_marker.m_ptBoxMax = World(100, 200);
    EXPECT_EQ(m_marker.ComputeLeader(ld), kLeaderBottom);
    EXPECT_EQ(ld.tl.x, 100);
    EXPECT_EQ(ld.tl.y, 100);
}

TEST_F(MarkerView, PointInBoxIsStrictlyInsideTheBoxOnly)
{
    SetBox(100, 100, 300, 200);
    // Gives the marker a leader, so that the points below the box test that only the box itself
    // counts.
    m_marker.m_ptMark = World(200, 300);
    struct
    {
        POINT p;
        BOOL in;
    } cases[] = {
        {{150, 150}, TRUE}, {{101, 101}, TRUE},   {{299, 199}, TRUE},   {{100, 150}, FALSE},
        {{300, 150}, FALSE}, {{200, 100}, FALSE}, {{200, 200}, FALSE},  {{240, 250}, FALSE}, // on the leader
        {{200, 300}, FALSE}, {{50, 50}, FALSE},   {{400, 150}, FALSE},
    };
    // Columns 101 to 299 and rows 101 to 199 are inside; a point at 100, 200 or 300 on an edge is
    // not.
    for (const auto& c : cases)
        EXPECT_EQ(m_marker.IsPointInBox(c.p.x, c.p.y), c.in) << c.p.x << "," << c.p.y;
}

TEST_F(MarkerView, EditorRectangleIsTheTextBoxTwoPixelsLower)
{
    m_marker.SetTextBox(World(110, 190), World(290, 110));
    RECT t = m_marker.GetTextBoxDeviceRect();
    EXPECT_EQ(t.left, 110);
    EXPECT_EQ(t.bottom, 190);
    EXPECT_EQ(t.right, 290);
    EXPECT_EQ(t.top, 110);
    RECT rc = {};
    ASSERT_TRUE(m_marker.GetInPlaceEditorRect(rc));
    EXPECT_EQ(rc.left, 110);
    // 110 + 2, and the bottom moves from 190 to 192 with it, so the editor keeps the text box's
    // height of 80 pixels.
    EXPECT_EQ(rc.top, 112);
    EXPECT_EQ(rc.right, 290);
    EXPECT_EQ(rc.bottom, 192);
    // A text box stored the wrong way round still gives a normalised rectangle.
    m_marker.SetTextBox(World(290, 110), World(110, 190));
    ASSERT_TRUE(m_marker.GetInPlaceEditorRect(rc));
    EXPECT_EQ(rc.left, 110);
    EXPECT_EQ(rc.top, 112);
    EXPECT_EQ(rc.right, 290);
    EXPECT_EQ(rc.bottom, 192);
}

TEST_F(MarkerView, GripIsHitCloserThanItsHalfSize)
{
    // Made from the view, so its half size is 3 and not the 5 of a grip made from a point.
    CKVGridPoint g(&m_view);
    g.SetPoint(World(200, 200), &m_view);
    struct
    {
        int x, y;
        // The distance must be below 3 on both axes: 2 pixels away is a hit, 3 pixels away is not.
        BOOL hit;
    } cases[] = {{200, 200, TRUE}, {202, 198, TRUE}, {198, 202, TRUE}, {203, 200, FALSE},
                 {197, 200, FALSE}, {200, 203, FALSE}, {200, 197, FALSE}, {260, 260, FALSE}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(g.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
        // HitTest also stores its answer in the grip. The first miss follows a hit, so this shows
        // that a miss clears the earlier state.
        EXPECT_EQ(g.m_bHit, c.hit);
    }
}

TEST_F(MarkerView, GripDrawsItsOutlineInTheColourOfItsState)
{
    DibCanvas canvas(640, 480);
    CKVGridPoint g(&m_view);
    g.SetPoint(World(200, 200), &m_view);
    struct
    {
        BOOL hit, active;
        // Being hit outranks being active: a hit grip is red in both cases, and blue needs an
        // active grip that is not hit.
        COLORREF colour;
    } cases[] = {{FALSE, TRUE, RGB(0, 0, 255)}, {TRUE, TRUE, RGB(255, 0, 0)}, {TRUE, FALSE, RGB(255, 0, 0)}};
    for (const auto& c : cases)
    {
        canvas.Clear();
        g.SetHit(c.hit);
        g.Draw(canvas.DC(), c.active);
        // The outline runs from 200 - 3 = 197 to 202. GDI leaves out the right and bottom edge of
        // a rectangle, so 203 stays white.
        EXPECT_EQ(canvas.At(197, 200), c.colour);
        EXPECT_EQ(canvas.At(202, 197), c.colour);
        EXPECT_EQ(canvas.At(200, 202), c.colour);
        // Outlined, not filled.
        EXPECT_EQ(canvas.At(200, 200), RGB(255, 255, 255));
        EXPECT_EQ(canvas.At(203, 200), RGB(255, 255, 255));
    }
    // Inactive: dotted black, so some of the side is black and some is not drawn.
    canvas.Clear();
    g.SetHit(FALSE);
    g.Draw(canvas.DC(), FALSE);
    // Counts along the top side only. Where the dots fall is left open, so one black pixel is
    // enough.
    int black = 0;
    for (int x = 197; x <= 202; ++x)
        black += canvas.At(x, 197) == RGB(0, 0, 0);
    EXPECT_GT(black, 0);
    EXPECT_EQ(canvas.CountInk(198, 198, 202, 202), 0);
}

namespace {

// The text that a run of lines gives back when joined (the separators are not kept).
CString Joined(const std::vector<CString>& lines, size_t from, size_t to)
{
    // Takes the lines from index from up to but not including to, and stops at the end of the
    // vector if to is too large.
    CString s;
    for (size_t i = from; i < to && i < lines.size(); ++i)
        s += lines[i];
    return s;
}

int TextWidth(HDC hdc, const CString& s)
{
    SIZE sz = {0, 0};
    // Measures with the font selected into the context at that moment, so a caller has to select
    // the marker's font first.
    GetTextExtentPoint32A(hdc, s, s.GetLength(), &sz);
    return sz.cx;
}

} // namespace

TEST_F(MarkerView, TextWrapsToTheBoxWidthAndKeepsEmptyLines)
{
    DibCanvas canvas(640, 480);
    SetBox(100, 100, 300, 400);
    // The height is stored in world units and Draw works out the pixels from it, so the test goes
    // the other way to get 15 pixels.
    m_marker.m_dTextHeight = WorldLength(m_marker, 15);
    const CString para = "The quick brown fox jumps over the lazy dog once again and again";
    // Both kinds of line break are used, and the pair in the middle encloses an empty line that
    // must survive.
    m_marker.m_strContent = para + "\r\n\r\nEnd\nLast";
    ASSERT_EQ(m_marker.Draw(canvas.DC(), TRUE), 1);
    EXPECT_EQ(m_marker.m_nTextHeightPx, 15);
    EXPECT_EQ(m_marker.m_logFont.lfHeight, 15);
    EXPECT_STREQ(m_marker.m_logFont.lfFaceName, "Arial");

    const auto& lines = m_marker.m_arrLines;
    ASSERT_GE(lines.size(), 5u);
    // The last three lines are the empty one, End and Last; all before them come from the
    // paragraph.
    const size_t paraLines = lines.size() - 3;
    EXPECT_GE(paraLines, 2u); // the paragraph is wider than 200 pixels
    // Joining gives back the exact paragraph, so wrapping drops no spaces and adds nothing.
    EXPECT_STREQ(Joined(lines, 0, paraLines), para);
    EXPECT_TRUE(lines[paraLines].IsEmpty());
    EXPECT_STREQ(lines[paraLines + 1], "End");
    EXPECT_STREQ(lines[paraLines + 2], "Last");

    // Each wrapped line is narrower than the box, and one more character would reach it.
    LOGFONTA lf = m_marker.m_logFont;
    // Built from the marker's own font description, so the widths measured here are comparable
    // with those used for wrapping.
    HFONT font = CreateFontIndirectA(&lf);
    HDC hdc = canvas.DC()->GetSafeHdc();
    HGDIOBJ old = SelectObject(hdc, font);
    for (size_t i = 0; i < paraLines; ++i)
    {
        EXPECT_LT(TextWidth(hdc, lines[i]), 200) << i;
        // The last piece ends with the paragraph, not because of the width, so the second check
        // does not apply to it.
        if (i + 1 < paraLines)
            EXPECT_GE(TextWidth(hdc, lines[i] + lines[i + 1].Left(1)), 200) << i;
    }
    // The font must be out of the device context before it is deleted, so the old one is selected
    // back first.
    SelectObject(hdc, old);
    DeleteObject(font);

    // Baselines one text height apart, starting one below the top, at the left of the text box.
    ASSERT_EQ(m_marker.m_arrLinePos.size(), lines.size());
    for (size_t k = 0; k < lines.size(); ++k)
    {
        POINT p = Pixel(m_marker.m_arrLinePos[k]);
        EXPECT_EQ(p.x, 100);
        // The first baseline is at 115, the second at 130, and the empty line takes its 15 pixels
        // like the others.
        EXPECT_EQ(p.y, 100 + 15 * int(k + 1));
    }
    // The empty line draws nothing in its band.
    const int emptyBase = 100 + 15 * int(paraLines + 1);
    // The band begins 11 pixels above the empty line's baseline, which is 4 below the baseline
    // before it. That leaves room for the descenders of the line above.
    EXPECT_EQ(canvas.CountInk(100, emptyBase - 11, 300, emptyBase + 1), 0);
    EXPECT_GT(canvas.CountInk(100, 100, 300, 100 + 16), 0);
}

TEST_F(MarkerView, LinesBelowTheTextBoxAreNotDrawn)
{
    DibCanvas canvas(640, 480);
    // 100 pixels high: baselines at 115 ... 190 fall inside, 205 and later do not.
    SetBox(100, 100, 300, 200);
    m_marker.m_dTextHeight = WorldLength(m_marker, 15);
    m_marker.m_strContent = "1\n2\n3\n4\n5\n6\nHHHH\nHHHH\nHHHH";
    m_marker.m_crText = RGB(0, 0, 0);
    m_marker.Draw(canvas.DC(), TRUE);
    // Lines that do not fit are still kept in the array; only the drawing leaves them out.
    EXPECT_EQ(m_marker.m_arrLines.size(), 9u);
    EXPECT_GT(canvas.CountInk(100, 176, 300, 191), 0); // line 6 at baseline 190
    EXPECT_EQ(canvas.CountInk(100, 194, 300, 260), 0);
    EXPECT_EQ(canvas.CountInk(0, 0, 100, 480), 0);
}

TEST_F(MarkerView, AHugeTextIsBrokenIntoABoundedNumberOfLines)
{
    DibCanvas canvas(640, 480);
    SetBox(100, 100, 140, 400);
    m_marker.m_dTextHeight = WorldLength(m_marker, 15);
    // Tens of thousands of line breaks, then one long piece in a narrow box: each would give more lines than any
    // callout shows, and breaking them line by line over the whole rest cost minutes.
    CString breaks;
    for (int i = 0; i < 20000; ++i)
        breaks += "x\n";
    m_marker.m_strContent = breaks;
    m_marker.Draw(canvas.DC(), TRUE);
    ASSERT_EQ(m_marker.m_arrLines.size(), 4096u);
    EXPECT_STREQ(m_marker.m_arrLines[4095], "x");

    CString words;
    for (int i = 0; i < 8000; ++i)
        words += "word ";
    m_marker.m_strContent = words;
    m_marker.Draw(canvas.DC(), TRUE);
    const auto& lines = m_marker.m_arrLines;
    ASSERT_EQ(lines.size(), 4096u);
    // The lines are the text from its start, each narrower than the box.
    const CString shown = Joined(lines, 0, lines.size());
    EXPECT_STREQ(shown, words.Left(shown.GetLength()));
    EXPECT_GT(canvas.CountInk(100, 100, 140, 116), 0);
}

TEST_F(MarkerView, ACharacterWiderThanTheBoxDropsTheRestOfItsLine)
{
    DibCanvas canvas(640, 480);
    m_marker.m_dTextHeight = WorldLength(m_marker, 15);
    m_marker.m_strContent = "iWii\nWide\nii";
    // Measure the glyphs first, to size the box between an "i" and a "W".
    m_marker.m_nTextHeightPx = 15;
    m_marker.BuildLogFont();
    // The measuring takes place before the first Draw, so the face name is put into the font
    // description by hand.
    lstrcpynA(m_marker.m_logFont.lfFaceName, "Arial", LF_FACESIZE);
    HFONT font = CreateFontIndirectA(&m_marker.m_logFont);
    HDC hdc = canvas.DC()->GetSafeHdc();
    HGDIOBJ old = SelectObject(hdc, font);
    const int wi = TextWidth(hdc, "ii"), wW = TextWidth(hdc, "W");
    SelectObject(hdc, old);
    DeleteObject(font);
    // The test needs a width that holds "ii" but not "W"; a font without that gap would make the
    // results below meaningless.
    ASSERT_LT(wi + 1, wW);
    // One pixel more than "ii", because a line has to be narrower than the box and not just equal
    // to it.
    const int width = wi + 1;
    SetBox(100, 100, 100 + width, 300);

    m_marker.Draw(canvas.DC(), TRUE);
    const auto& lines = m_marker.m_arrLines;
    // Three lines of content give two. The drop ends at the line break, so the "ii" after "Wide"
    // is placed as usual.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_STREQ(lines[0], "i"); // "W" cannot be placed: "Wii" is dropped
    EXPECT_STREQ(lines[1], "ii"); // "Wide" gives no line at all
}

TEST_F(MarkerView, DrawingWithoutAContextOrContentIsHarmless)
{
    SetBox(100, 100, 300, 200);
    m_marker.m_dTextHeight = WorldLength(m_marker, 12);
    m_marker.m_strContent = "text";
    EXPECT_EQ(m_marker.Draw(nullptr, TRUE), 1);
    // Even without a device context the pixel height is worked out from the world height, so only
    // the text output is skipped.
    EXPECT_EQ(m_marker.m_nTextHeightPx, 12);

    DibCanvas canvas(640, 480);
    m_marker.m_strContent = "";
    EXPECT_EQ(m_marker.Draw(canvas.DC(), TRUE), 1);
    // Empty content leaves no lines at all, not a single empty one.
    EXPECT_TRUE(m_marker.m_arrLines.empty());
    // A zero-size text box draws nothing.
    SetBox(150, 150, 150, 150);
    m_marker.m_strContent = "abc\r\ndef";
    EXPECT_EQ(m_marker.Draw(canvas.DC(), TRUE), 1);
    // Checks the whole canvas, so neither text nor a trace of the box may appear anywhere.
    EXPECT_EQ(canvas.CountInk(0, 0, 640, 480), 0);
    // A face name longer than the font's field is cut.
    m_marker.m_strFontName = "A face name that is much longer than thirty-one characters";
    EXPECT_EQ(m_marker.Draw(canvas.DC(), TRUE), 1);
    // The font's field holds 32 characters including the closing zero, which leaves 31 for the
    // name.
    EXPECT_EQ(strlen(m_marker.m_szFaceName), 31u);
}
