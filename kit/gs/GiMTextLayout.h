// Multi-line text: its inline formatting codes parsed into formatted pieces, and the pieces laid out
// into lines (word wrap by the reference width, paragraph alignment and indents, stacked fractions,
// columns) placed by the attachment point. The result is in the text's own plane: x along its
// direction, y up, the origin at the insertion point.
#pragma once
#include "kit/GePoint2d.h"
#include "kit/OdString.h"
#include "kit/gs/GiDisplayList.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A font name shared by every piece of a text that uses it: copying a format never copies a long name.
class OdGiMTextFont {
public:
  OdGiMTextFont() = default;
  OdGiMTextFont(const OdString& name) : m_name(name.isEmpty() ? nullptr : std::make_shared<const OdString>(name)) {}
  const OdString& name() const {
    static const OdString none;
    return m_name ? *m_name : none;
  }
  operator const OdString&() const { return name(); }
  bool isEmpty() const { return !m_name; }
  bool operator==(const OdGiMTextFont& o) const { return m_name == o.m_name || name() == o.name(); }
  bool operator!=(const OdGiMTextFont& o) const { return !(*this == o); }

private:
  std::shared_ptr<const OdString> m_name;
};

struct OdGiMTextFormat {
  OdGiMTextFont font;       // font of the piece; empty: the entity's text style
  bool shapeFont = false;   // named as a shape font (\F, or a file name ending .shx)
  bool bold = false, italic = false;
  double height = 1;        // capital height, drawing units
  double widthFactor = 1;
  double oblique = 0;       // radians
  double tracking = 1;      // spacing factor between characters
  bool hasColor = false;    // else the entity's colour
  OdGiColor color;
  bool underline = false, overline = false, strike = false;
  int align = 0;            // within the line: 0 bottom, 1 middle, 2 top
};

struct OdGiMTextParagraph {
  double indent = 0, left = 0, right = 0;  // first-line indent, left and right indents (drawing units)
  int alignment = 0;                       // 0 from the attachment, 1 left, 2 centre, 3 right, 4 justified, 5 distributed
  std::vector<double> tabs;                // tab stops from the left edge (drawing units)
};

// One element of parsed text.
struct OdGiMTextToken {
  enum Kind { kText, kStack, kTab, kParagraph, kColumnBreak };
  Kind kind = kText;
  std::wstring text;   // text; a stack's upper part
  std::wstring lower;  // a stack's lower part
  wchar_t stackType = L'/';  // '/' bar, '#' diagonal bar, '^' no bar (tolerances)
  OdGiMTextFormat fmt;
  OdGiMTextParagraph para;  // kParagraph: the properties of the paragraph that follows
};

// Parses the contents; base gives the format outside every group. The first token is a kParagraph
// carrying the first paragraph's properties.
std::vector<OdGiMTextToken> odgiParseMText(const OdString& contents, const OdGiMTextFormat& base);

struct OdGiMTextRun {
  std::wstring text;
  OdGiMTextFormat fmt;   // height already that of the run (stacks smaller)
  OdGePoint2d origin;    // baseline start
  double width = 0;
};

struct OdGiMTextLine {  // underline, overline, strike-through, stack bars
  OdGePoint2d a, b;
  OdGiMTextFormat fmt;
};

struct OdGiMTextLayoutParams {
  OdGiMTextFormat base;
  double width = 0;               // reference width; 0: no wrapping
  double rectHeight = 0;          // defined height
  int attachment = 1;             // 1..9
  int direction = 1;              // 1 left to right, 3 top to bottom
  int lineSpacingStyle = 1;       // 1 at least, 2 exact
  double lineSpacingFactor = 1;
  int columnType = 0, columnCount = 0;  // 0 none, 1 static, 2 dynamic
  double columnWidth = 0, columnGutter = 0;
  std::vector<double> columnHeights;
  size_t maxRuns = 20000;
};

// Width of a text in a format (its height and width factor applied).
using OdGiMTextMeasure = std::function<double(const OdGiMTextFormat&, const std::wstring&)>;
// The em of a TrueType face against the text height: CAD heights are those of the capitals, which
// devices take as the face's ascent less its internal leading (the common proportional face's ratio).
constexpr double kOdGiTrueTypeEmPerHeight = 2048.0 / 1614.0;
// A width estimate for proportional fonts, from the common proportional face's advances.
double odgiEstimateTextWidth(const OdGiMTextFormat& fmt, const std::wstring& text);

struct OdGiMTextLayout {
  std::vector<OdGiMTextRun> runs;
  std::vector<OdGiMTextLine> lines;
  double width = 0, height = 0;   // of the laid-out block
  int lineCount = 0, columnsUsed = 0;
};

OdGiMTextLayout odgiLayoutMText(const OdString& contents, const OdGiMTextLayoutParams& params,
                                const OdGiMTextMeasure& measure = odgiEstimateTextWidth);
