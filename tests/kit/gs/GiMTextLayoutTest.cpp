// Multi-line text: inline codes into formatted pieces, line breaking, attachment, stacks and columns.
#include "GsTestSupport.h"
#include "kit/gs/GiMTextLayout.h"
#include "kit/gs/GiVectorizer.h"
#include <cmath>

namespace {

// Every character one height wide, so that widths are easy to state.
double monospace(const OdGiMTextFormat& f, const std::wstring& s) { return double(s.size()) * f.height * f.widthFactor; }

// The pointers refer to elements of the vector passed in, so it must be a named object that
// outlives the result and isn't resized meanwhile. Stacks pass the filter with plain text because
// a stack carries its upper part in the same text field; paragraph and column break tokens are
// left out.
std::vector<const OdGiMTextToken*> textTokens(const std::vector<OdGiMTextToken>& all) {
  std::vector<const OdGiMTextToken*> out;
  for (const auto& t : all)
    if (t.kind == OdGiMTextToken::kText || t.kind == OdGiMTextToken::kStack) out.push_back(&t);
  return out;
}

TEST(GiMTextParse, InlineCodesGiveFormattedPieces) {
  OdGiMTextFormat base;
  // A base height other than 1 tells the two height codes apart: \H2.5; gives 2.5 whatever the
  // base is, while \H1.5x; multiplies it, 1.5 * 2 = 3.
  base.height = 2;
  struct Case {
    const char* what;
    const wchar_t* contents;
    const wchar_t* text;  // of the last piece
    std::function<bool(const OdGiMTextToken&)> check;
  };
  // \Q takes degrees but the format holds radians, so \Q15; is expected as 15 * deg, about 0.2618.
  const double deg = 3.14159265358979323846 / 180;
  // Several rows depend on where a piece ends. In {\C1invidunt} the number stops at the first
  // character that is not a digit, and the letters stay text. The escape rows compare the whole
  // string with one piece, so an escaped character must join its neighbours and not start a piece
  // of its own.
  const Case cases[] = {
      {"TrueType font with bold", L"\\fArial|b1|i0|c0|p34;X", L"X", [](const OdGiMTextToken& t) { return t.fmt.font == OdString(L"Arial") && t.fmt.bold && !t.fmt.italic && !t.fmt.shapeFont; }},
      {"shape font", L"\\Fromans|c0;X", L"X", [](const OdGiMTextToken& t) { return t.fmt.font == OdString(L"romans") && t.fmt.shapeFont; }},
      {"shape font by file name", L"\\ftxt.shx;X", L"X", [](const OdGiMTextToken& t) { return t.fmt.shapeFont; }},
      {"absolute height", L"\\H2.5;X", L"X", [](const OdGiMTextToken& t) { return t.fmt.height == 2.5; }},
      {"relative height", L"\\H1.5x;X", L"X", [](const OdGiMTextToken& t) { return t.fmt.height == 3; }},
      {"width factor", L"\\W0.8;X", L"X", [](const OdGiMTextToken& t) { return std::fabs(t.fmt.widthFactor - 0.8) < 1e-12; }},
      {"oblique", L"\\Q15;X", L"X", [&](const OdGiMTextToken& t) { return std::fabs(t.fmt.oblique - 15 * deg) < 1e-12; }},
      {"tracking", L"\\T2;X", L"X", [](const OdGiMTextToken& t) { return t.fmt.tracking == 2; }},
      {"colour index", L"\\C1;X", L"X", [](const OdGiMTextToken& t) { return t.fmt.hasColor && t.fmt.color == OdGiColor::index(1); }},
      {"colour by layer", L"\\C1;\\C256;X", L"X", [](const OdGiMTextToken& t) { return !t.fmt.hasColor; }},
      {"true colour, red in the low byte", L"\\c255;X", L"X", [](const OdGiMTextToken& t) { return t.fmt.hasColor && t.fmt.color == OdGiColor::rgb(0xFF0000); }},
      {"number without its semicolon", L"{\\C1invidunt}", L"invidunt", [](const OdGiMTextToken& t) { return t.fmt.color == OdGiColor::index(1); }},
      {"group restores", L"{\\C3;a}b", L"b", [](const OdGiMTextToken& t) { return !t.fmt.hasColor; }},
      {"underline on", L"\\LX", L"X", [](const OdGiMTextToken& t) { return t.fmt.underline; }},
      {"underline off", L"\\LX\\lY", L"Y", [](const OdGiMTextToken& t) { return !t.fmt.underline; }},
      {"overline and strike", L"\\O\\KX", L"X", [](const OdGiMTextToken& t) { return t.fmt.overline && t.fmt.strike; }},
      {"alignment in the line", L"\\A1;X", L"X", [](const OdGiMTextToken& t) { return t.fmt.align == 1; }},
      {"escapes", L"a\\\\b\\{c\\}", L"a\\b{c}", [](const OdGiMTextToken&) { return true; }},
      {"non-breaking space", L"a\\~b", L"a\u00A0b", [](const OdGiMTextToken&) { return true; }},
      {"unicode escape and degree", L"5\\U+00B0%%d", L"5\u00B0\u00B0", [](const OdGiMTextToken&) { return true; }},
      {"stack with a bar", L"\\S1/2;", L"1", [](const OdGiMTextToken& t) { return t.kind == OdGiMTextToken::kStack && t.lower == L"2" && t.stackType == L'/'; }},
      {"tolerance stack", L"\\S+0.1^ -0.2;", L"+0.1", [](const OdGiMTextToken& t) { return t.stackType == L'^' && t.lower == L"-0.2"; }},
      {"diagonal stack", L"\\S3#4;", L"3", [](const OdGiMTextToken& t) { return t.stackType == L'#' && t.lower == L"4"; }},
  };
  for (const auto& c : cases) {
    // Kept in a local because the next line takes pointers into it; passing the call's result
    // straight to textTokens would leave them dangling.
    auto all = odgiParseMText(OdString(c.contents), base);
    auto toks = textTokens(all);
    // This has to stop the test, as back() on an empty vector is undefined. Looking at the last
    // piece is what lets a row test state left by earlier codes: in {\C3;a}b it is b, read after
    // the group has closed.
    ASSERT_FALSE(toks.empty()) << c.what;
    EXPECT_EQ(toks.back()->text, std::wstring(c.text)) << c.what;
    EXPECT_TRUE(c.check(*toks.back())) << c.what;
  }
}

TEST(GiMTextParse, ParagraphsAndTheirProperties) {
  OdGiMTextFormat base;
  // Two \P and one \N part four words, and four paragraph tokens are expected, so the column break
  // also divides paragraphs besides giving its own kColumnBreak token. The \p code stands after
  // the word two, yet must still reach that word's paragraph.
  auto toks = odgiParseMText(OdString(L"one\\Ptwo\\pxqc,i1,l2;\\Pthree\\Nfour"), base);
  std::vector<const OdGiMTextToken*> paras;
  int breaks = 0;
  for (const auto& t : toks) {
    if (t.kind == OdGiMTextToken::kParagraph) paras.push_back(&t);
    if (t.kind == OdGiMTextToken::kColumnBreak) ++breaks;
  }
  // Fatal, because the checks below index up to the third entry.
  ASSERT_EQ(paras.size(), 4u);
  EXPECT_EQ(paras[0]->para.alignment, 0);
  EXPECT_EQ(paras[1]->para.alignment, 2);  // \p applies to the paragraph it is in
  EXPECT_EQ(paras[1]->para.indent, 1);
  EXPECT_EQ(paras[1]->para.left, 2);
  EXPECT_EQ(paras[2]->para.alignment, 2);  // and to those that follow
  EXPECT_EQ(breaks, 1);
}

TEST(GiMTextLayout, WrapsAtBlanksByTheReferenceWidth) {
  OdGiMTextLayoutParams p;
  p.base.height = 1;
  // With characters one unit wide, "aa bb" takes 5 and fits in 5.5, while adding " cc" would need
  // 8. Likewise "cc" cannot take the long word after it, and "e" cannot follow on that word's
  // line.
  p.width = 5.5;
  auto lay = odgiLayoutMText(OdString(L"aa bb cc dddddddd e"), p, monospace);
  ASSERT_EQ(lay.lineCount, 4);  // "aa bb" | "cc" | "dddddddd" (too long, kept whole) | "e"
  ASSERT_EQ(lay.runs.size(), 4u);
  // The blank at the break belongs to neither line, while the blank inside the line stays in the
  // run, so a line with one format gives one run.
  EXPECT_EQ(lay.runs[0].text, L"aa bb");
  EXPECT_EQ(lay.runs[1].text, L"cc");
  EXPECT_EQ(lay.runs[2].text, L"dddddddd");
  EXPECT_NEAR(lay.runs[0].origin.y, -1, 1e-12);          // the first line's top on the insertion point
  // Run origins lie on the baseline: the second is at -1 - 1.667 = -2.667.
  EXPECT_NEAR(lay.runs[1].origin.y, -1 - 5.0 / 3, 1e-12);  // lines 5/3 of the height apart
  for (const auto& r : lay.runs) EXPECT_NEAR(r.origin.x, 0, 1e-12);
  // no reference width: no wrapping
  p.width = 0;
  // All 19 characters stay on one line, since a width of zero means unlimited and not a line with
  // no room.
  EXPECT_EQ(odgiLayoutMText(OdString(L"aa bb cc dddddddd e"), p, monospace).lineCount, 1);
}

TEST(GiMTextLayout, AttachmentPointsPlaceTheBlock) {
  struct Case { int att; double x, y; };
  // one line "abcd", 4 wide and 1 high: its baseline start relative to the insertion point
  const Case cases[] = {{1, 0, -1}, {2, -2, -1}, {3, -4, -1}, {4, 0, -0.5}, {5, -2, -0.5}, {6, -4, -0.5}, {7, 0, 0}, {8, -2, 0}, {9, -4, 0}};
  // The numbers go along rows from the top left. The column sets x to 0, -2 or -4 (none, half or
  // all of the width 4) and the row sets y. Attachment 6 is right and middle: x = -4, and y = -0.5
  // puts the one-unit-high line evenly about the point.
  for (const auto& c : cases) {
    OdGiMTextLayoutParams p;
    p.base.height = 1;
    p.attachment = c.att;
    auto lay = odgiLayoutMText(OdString(L"abcd"), p, monospace);
    ASSERT_EQ(lay.runs.size(), 1u) << c.att;
    EXPECT_NEAR(lay.runs[0].origin.x, c.x, 1e-12) << c.att;
    EXPECT_NEAR(lay.runs[0].origin.y, c.y, 1e-12) << c.att;
  }
  // centred attachment centres each line in the reference width
  OdGiMTextLayoutParams p;
  p.base.height = 1;
  p.attachment = 2;
  // The reference width is centred on the insertion point and spans -5 to 5. Centring each line in
  // it starts "ab" at -1 and "abcd" at -2, so the shorter line is not aligned with the longer
  // one's start.
  p.width = 10;
  auto lay = odgiLayoutMText(OdString(L"ab\\Pabcd"), p, monospace);
  ASSERT_EQ(lay.runs.size(), 2u);
  EXPECT_NEAR(lay.runs[0].origin.x, -1, 1e-12);
  EXPECT_NEAR(lay.runs[1].origin.x, -2, 1e-12);
}

TEST(GiMTextLayout, JustifiedLinesFillTheWidthExceptTheLast) {
  OdGiMTextLayoutParams p;
  p.base.height = 1;
  // "aa bb cc" needs 8, so the first line breaks after "bb" with 2.5 to spare. That goes into its
  // one gap, which grows from 1 to 3.5 and puts "bb" at 5.5, ending at 7.5.
  p.width = 7.5;
  auto lay = odgiLayoutMText(OdString(L"\\pxqj;aa bb cc dd"), p, monospace);
  // A stretched blank splits the line into separately placed runs, whereas the unjustified last
  // line keeps its blank and remains a single run.
  ASSERT_EQ(lay.runs.size(), 3u);  // "aa", "bb" pushed to the right edge, then the last line as it is
  EXPECT_EQ(lay.runs[0].text, L"aa");
  EXPECT_EQ(lay.runs[1].text, L"bb");
  EXPECT_NEAR(lay.runs[1].origin.x + lay.runs[1].width, 7.5, 1e-12);
  EXPECT_EQ(lay.runs[2].text, L"cc dd");
  EXPECT_NEAR(lay.runs[2].origin.x, 0, 1e-12);
}

TEST(GiMTextLayout, StacksHeightsColoursAndDecorations) {
  OdGiMTextLayoutParams p;
  p.base.height = 1;
  // The group sets a double height and a colour for Y alone; the stack and the U after it must see
  // the base format again. The run indices below rely on a stack giving its upper part first and
  // then its lower.
  auto lay = odgiLayoutMText(OdString(L"x\\S1/2;{\\H2x;\\C5;Y}\\S3^4;\\LU"), p, monospace);
  // x, 1, 2, Y, 3, 4, U
  ASSERT_EQ(lay.runs.size(), 7u);
  EXPECT_EQ(lay.runs[1].text, L"1");
  EXPECT_EQ(lay.runs[2].text, L"2");
  // The parts of a stack are set at 0.7 of the height of the text around them, here 0.7 * 1.
  EXPECT_NEAR(lay.runs[1].fmt.height, 0.7, 1e-12);
  EXPECT_GT(lay.runs[1].origin.y, lay.runs[2].origin.y);  // numerator above the denominator
  EXPECT_EQ(lay.runs[3].text, L"Y");
  EXPECT_EQ(lay.runs[3].fmt.height, 2);
  EXPECT_TRUE(lay.runs[3].fmt.hasColor);
  EXPECT_EQ(lay.runs[3].fmt.color, OdGiColor::index(5));
  // The closing brace dropped \C5, so U is back to having no colour of its own.
  EXPECT_FALSE(lay.runs[6].fmt.hasColor);
  // the line is as high as its tallest piece: the baseline drops to -2
  EXPECT_NEAR(lay.runs[0].origin.y, -2, 1e-12);
  // lines: the bar of 1/2 (none for the tolerance 3^4) and the underline of U
  ASSERT_EQ(lay.lines.size(), 2u);
  EXPECT_NEAR(lay.lines[0].a.y, lay.lines[0].b.y, 1e-12);
  EXPECT_GT(lay.lines[0].a.y, lay.runs[2].origin.y);
  EXPECT_LT(lay.lines[1].a.y, lay.runs[6].origin.y);  // under U's baseline
  // The underline is as long as the advance of the one character it covers.
  EXPECT_NEAR(lay.lines[1].b.x - lay.lines[1].a.x, 1, 1e-12);
}

TEST(GiMTextLayout, StaticColumnsFlowByHeightAndBreaks) {
  OdGiMTextLayoutParams p;
  p.base.height = 1;
  p.columnType = 1;
  p.columnCount = 3;
  p.columnWidth = 4;
  p.columnGutter = 1;
  // A third line would have its baseline at 1 + 2 * 5/3 = 4.33, beyond the height of 3, so "c"
  // must start the second column.
  p.rectHeight = 3;  // two lines: baselines at 1 and 2.67 below the top
  auto lay = odgiLayoutMText(OdString(L"a\\Pb\\Pc\\Pd\\Ne"), p, monospace);
  ASSERT_EQ(lay.runs.size(), 5u);
  // Columns are one width plus one gutter apart, 4 + 1 = 5. The second column is already full
  // after "d", so the \N there must move "e" on by one column and not by two.
  const double x[] = {0, 0, 5, 5, 10};
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(lay.runs[i].origin.x, x[i], 1e-12) << i;
  EXPECT_NEAR(lay.runs[2].origin.y, -1, 1e-12);  // each column starts at the top
  EXPECT_NEAR(lay.runs[4].origin.y, -1, 1e-12);  // after the column break
  EXPECT_EQ(lay.columnsUsed, 3);
  // Three columns and the two gutters between them: 3 * 4 + 2 * 1 = 14.
  EXPECT_NEAR(lay.width, 14, 1e-12);
}

TEST(GiMTextLayout, HostileContentsNeverCrash) {
  const wchar_t* fixed[] = {L"\\", L"\\S", L"\\S1/", L"{{{{{{", L"}}}}a", L"\\H", L"\\Hx;", L"\\H-1;a", L"\\pt1,2,3,", L"\\U+",
                            L"\\U+zzzz", L"\\M+", L"\\f", L"\\fArial|", L"\\c99999999999;", L"\\Q1e308;x", L"\\T0;x", L"\\W1e300;x",
                            L"\\pxi-1e9,l1e9;x y", L"%%", L"%%%"};
  OdGiMTextLayoutParams p;
  p.base.height = 1;
  // The narrow width keeps line breaking active, so that huge widths and indents pass through it
  // too.
  p.width = 3;
  // The strings cut codes off before their arguments or semicolon, close groups that were not
  // opened, and give numbers near or past the range of their type. No particular layout is
  // expected, just finite positions for whatever runs come out.
  for (const wchar_t* c : fixed) {
    auto lay = odgiLayoutMText(OdString(c), p, monospace);
    for (const auto& r : lay.runs) EXPECT_TRUE(std::isfinite(r.origin.x) && std::isfinite(r.origin.y)) << OdString(c).toUtf8();
  }
  // Made up mostly of backslashes, braces, code letters and separators, so random strings often
  // form partial codes that plain letters would seldom give.
  const wchar_t alphabet[] = L"\\{}SPHWfFpCcAQTLlOoKkN~^/#;0123x.i,lqt |ab";
  // A fixed start value makes the strings the same in each run, so a failing round can be
  // repeated.
  uint32_t seed = 7;
  // Columns are switched on here, so the random strings go through column flow as well as
  // wrapping.
  p.columnType = 1;
  p.columnCount = 2;
  p.columnWidth = 4;
  p.rectHeight = 3;
  for (int round = 0; round < 2000; ++round) {
    std::wstring s;
    for (int k = 0; k < 40; ++k) {
      seed = seed * 1664525u + 1013904223u;
      // The index comes from the upper bits because the lowest bits of such a generator repeat
      // after a few steps. The - 1 leaves out the literal's closing null, which would otherwise
      // become a character of the string.
      s += alphabet[(seed >> 16) % (sizeof(alphabet) / sizeof(wchar_t) - 1)];
    }
    (void)odgiLayoutMText(OdString(s), p, monospace);
  }
}

TEST(GiMTextVectorizer, RunsKeepTheirColoursAndPlacement) {
  auto db = OdDbDatabase::createWithDefaults();
  auto ms = db->getModelSpaceId().openAs<OdDbBlockTableRecord>();
  auto m = odMake<OdDbMText>();
  // The colour change splits the first line into two primitives, and the blank after the brace
  // goes with the second of them.
  m->contents = L"{\\C1;red} plain\\Psecond";
  m->textHeight = 2;
  m->location = OdGePoint3d(100, 50, 0);
  m->attachment = OdDbMText::kBottomLeft;
  OdDbObjectId id = ms->appendOdDbEntity(m);
  OdGiDisplayList list;
  OdGiVectorizer v(*db, list);
  v.vectorizeBlock(db->getModelSpaceId());
  auto prims = list.primitivesOf(id);
  ASSERT_EQ(prims.size(), 3u);  // "red", " plain", "second"
  for (auto* p : prims) ASSERT_EQ(p->kind, OdGiPrimitive::kText);
  EXPECT_EQ(list.styleOf(*prims[0]).color, OdGiColor::index(1));
  // The piece outside the group falls back to the entity's own colour, which resolves to index 7
  // here.
  EXPECT_EQ(list.styleOf(*prims[1]).color, OdGiColor::index(7));
  const OdGiTextRun first = list.text(prims[0]->text());
  const OdGiTextRun second = list.text(prims[2]->text());
  EXPECT_EQ(second.text, L"second");
  EXPECT_NEAR(second.origin.y, 50, 1e-9);                 // bottom attachment: the last baseline on the point
  // The first baseline is one line spacing above the last: 5/3 of the text height 2, or 3.33,
  // giving 53.33.
  EXPECT_NEAR(first.origin.y, 50 + 2 * 5.0 / 3, 1e-9);
  EXPECT_NEAR(first.origin.x, 100, 1e-9);
  // The text height is carried as the length of the up direction, so yDir is not a unit vector.
  EXPECT_NEAR(first.yDir.length(), 2, 1e-9);
}

}  // namespace
