/*
 * Turns formatted multi-line text into positioned runs and decoration lines. Parser splits the
 * contents into tokens that each carry their full format; odgiLayoutMText() cuts these into atoms,
 * breaks the atoms into lines, places the lines vertically in columns, and then places each atom
 * horizontally. Widths come from the measure callback, for which odgiEstimateTextWidth() is a
 * font-free estimate. Coordinates are relative to the attachment point, with y growing upwards and
 * baselines going down.
 */
#include "kit/gs/GiMTextLayout.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr size_t kMaxGroupDepth = 64;
constexpr double kStackScale = 0.7;  // stacked parts against the line's height
constexpr size_t kMaxTokens = 200000;

// A character in these ranges may be separated from its neighbours at a line end without a blank,
// and the width estimate counts it as one em.
bool isCjk(wchar_t c) {
  unsigned u = unsigned(c);
  return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF);
}
// Decides whether two pieces may share a run. The colour counts only when both have one of their
// own, since a leftover value without hasColor has no effect.
bool sameFormat(const OdGiMTextFormat& a, const OdGiMTextFormat& b) {
  return a.font == b.font && a.shapeFont == b.shapeFont && a.bold == b.bold && a.italic == b.italic && a.height == b.height &&
         a.widthFactor == b.widthFactor && a.oblique == b.oblique && a.tracking == b.tracking && a.hasColor == b.hasColor &&
         (!a.hasColor || a.color == b.color) && a.underline == b.underline && a.overline == b.overline && a.strike == b.strike &&
         a.align == b.align;
}
bool endsWithShx(const OdString& f) {
  std::wstring w = f.str();
  if (w.size() < 4) return false;
  std::wstring e = w.substr(w.size() - 4);
  for (auto& c : e) c = wchar_t(std::towlower(c));
  return e == L".shx";
}

// Walks the string once with m_i as the shared position. Text gathers in m_text under the format
// m_fmt until flush() makes a token of it, so a handler must flush before it changes the format.
// m_s is a reference and must outlive the parser.
class Parser {
public:
  Parser(const std::wstring& s, const OdGiMTextFormat& base) : m_s(s), m_fmt(base) {}

  std::vector<OdGiMTextToken> run() {
    // The output starts with a paragraph token, so paragraphProps() has one to update even at the
    // very start of the text.
    paragraph();
    size_t n = m_s.size();
    for (size_t& i = m_i; i < n && m_out.size() < kMaxTokens; ++i) {
      wchar_t c = m_s[i];
      // A group saves the format and its closing brace restores it. Groups nested deeper than 64
      // are only counted, so that their closing braces do not pop the formats of outer groups.
      if (c == L'{') { flush(); if (m_groups.size() < kMaxGroupDepth) m_groups.push_back(m_fmt); else ++m_ignoredGroups; continue; }
      if (c == L'}') {
        flush();
        if (m_ignoredGroups) --m_ignoredGroups;
        else if (!m_groups.empty()) { m_fmt = m_groups.back(); m_groups.pop_back(); }
        continue;
      }
      if (c == L'\t') { flush(); token(OdGiMTextToken::kTab); continue; }
      if (c == L'\n') { flush(); paragraph(); continue; }
      if (c == L'\r') continue;
      // "%%d" becomes a degree sign, "%%p" plus-minus, "%%c" a diameter sign and "%%%" a percent
      // sign; any other letter leaves the percent signs as text.
      if (c == L'%' && i + 2 < n && m_s[i + 1] == L'%') {
        wchar_t k = wchar_t(std::towlower(m_s[i + 2]));
        if (k == L'd') { m_text += L'\x00B0'; i += 2; continue; }
        if (k == L'p') { m_text += L'\x00B1'; i += 2; continue; }
        if (k == L'c') { m_text += L'\x2300'; i += 2; continue; }
        if (k == L'%') { m_text += L'%'; i += 2; continue; }
      }
      if (c != L'\\' || i + 1 >= n) { m_text += c; continue; }
      // From here m_i stands on the code letter. Each handler leaves it on the last character it
      // used, and the loop's increment steps past that.
      wchar_t k = m_s[++i];
      switch (k) {
        case L'P': case L'X': flush(); paragraph(); break;
        // The break token comes before the paragraph token; the layout relies on this order to
        // mark the next paragraph's first line.
        case L'N': flush(); token(OdGiMTextToken::kColumnBreak); paragraph(); break;
        case L'~': m_text += L'\x00A0'; break;
        case L'\\': case L'{': case L'}': m_text += k; break;
        case L'L': flush(); m_fmt.underline = true; break;
        case L'l': flush(); m_fmt.underline = false; break;
        case L'O': flush(); m_fmt.overline = true; break;
        case L'o': flush(); m_fmt.overline = false; break;
        case L'K': flush(); m_fmt.strike = true; break;
        case L'k': flush(); m_fmt.strike = false; break;
        case L'f': case L'F': font(k == L'F'); break;
        case L'H': case L'W': {
          bool rel = false;
          double v = number(&rel);
          // The argument is already consumed here, so a bad number vanishes from the text without
          // changing the format.
          if (!(v > 0) || !std::isfinite(v)) break;
          flush();
          double& f = k == L'H' ? m_fmt.height : m_fmt.widthFactor;
          // With a height of 2.5, "\H0.7x;" gives 1.75, while "\H0.7;" gives 0.7.
          double nv = rel ? f * v : v;
          if (nv > 1e-9 && nv < 1e9) f = nv;
          break;
        }
        // Degrees are stored as radians, so 15 becomes about 0.262. A missing number is NaN and
        // fails the test.
        case L'Q': { double v = number(nullptr); if (std::isfinite(v) && std::fabs(v) < 85) { flush(); m_fmt.oblique = v * kPi / 180; } break; }
        case L'T': { double v = number(nullptr); if (v > 0 && v < 100) { flush(); m_fmt.tracking = v; } break; }
        case L'A': { double v = number(nullptr); if (v >= 0 && v <= 2) { flush(); m_fmt.align = int(v); } break; }
        case L'C': {
          double v = number(nullptr);
          flush();
          int idx = int(v);
          if (idx >= 1 && idx <= 255) { m_fmt.hasColor = true; m_fmt.color = OdGiColor::index(idx); }
          else m_fmt.hasColor = false;  // by layer or by block: the entity's colour
          break;
        }
        case L'c': {
          double v = number(nullptr);
          if (!(v >= 0) || v > 16777215) break;
          flush();
          uint32_t bgr = uint32_t(v);  // stored blue-green-red, red in the low byte
          m_fmt.hasColor = true;
          // The outer bytes swap places: 255 becomes 0xFF0000, and 16711680 becomes 0x0000FF.
          m_fmt.color = OdGiColor::rgb(((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF));
          break;
        }
        case L'S': stack(); break;
        case L'p': paragraphProps(); break;
        case L'U':
          // Expects a plus sign and four hexadecimal digits: "\U+00B0" adds a degree sign. If the
          // digits do not parse to their end, the letter U stays as text.
          if (i + 5 < n && m_s[i + 1] == L'+') {
            wchar_t* e = nullptr;
            std::wstring hex = m_s.substr(i + 2, 4);
            unsigned long u = std::wcstoul(hex.c_str(), &e, 16);
            if (e && *e == 0) { m_text += wchar_t(u); i += 5; break; }
          }
          m_text += k;
          break;
        case L'M':
          // The plus sign and the five characters after it are replaced by one question mark.
          if (i + 6 < n && m_s[i + 1] == L'+') { m_text += L'?'; i += 6; }
          break;
        default: break;  // unknown code: the letter is dropped
      }
    }
    flush();
    return std::move(m_out);
  }

private:
  // Ends the pending text with the format in force so far. Empty text makes no token, so handlers
  // may call this freely.
  void flush() {
    if (m_text.empty()) return;
    OdGiMTextToken t;
    t.kind = OdGiMTextToken::kText;
    t.text = std::move(m_text);
    t.fmt = m_fmt;
    m_out.push_back(std::move(t));
    m_text.clear();
  }
  void token(OdGiMTextToken::Kind k) {
    OdGiMTextToken t;
    t.kind = k;
    t.fmt = m_fmt;
    m_out.push_back(std::move(t));
  }
  // The new paragraph inherits the properties last set. Its place is kept as an index, because
  // m_out may reallocate as it grows.
  void paragraph() {
    token(OdGiMTextToken::kParagraph);
    m_out.back().para = m_para;
    m_current = m_out.size() - 1;
  }
  // The argument of a code, up to ';' (consumed) or the end.
  std::wstring argument() {
    size_t start = m_i + 1, e = m_s.find(L';', start);
    if (e == std::wstring::npos) e = m_s.size();
    // Without a semicolon the position lands at the end of the string, which also ends the loop in
    // run().
    m_i = e;
    return m_s.substr(start, e - start);
  }
  // A number after a code; a trailing 'x' marks it relative; a ';' after it is consumed.
  double number(bool* relative) {
    // A sign is accepted only as the first character. For "0.7x;" the result is 0.7 with relative
    // set, and the semicolon is skipped.
    size_t j = m_i + 1, n = m_s.size();
    std::string digits;
    while (j < n && digits.size() < 32 && (std::iswdigit(m_s[j]) || m_s[j] == L'.' || ((m_s[j] == L'-' || m_s[j] == L'+') && digits.empty()))) digits += char(m_s[j++]);
    bool rel = false;
    if (j < n && (m_s[j] == L'x' || m_s[j] == L'X')) { rel = true; ++j; }
    if (j < n && m_s[j] == L';') ++j;
    // If nothing matched, this leaves m_i where it was.
    m_i = j - 1;
    if (relative) *relative = rel;
    // NaN fails the callers' range comparisons, so a code without a number leaves sizes and angles
    // alone.
    if (digits.empty()) return std::nan("");
    return std::atof(digits.c_str());
  }
  // "Arial|b1|i0" gives the face Arial, bold and upright. Both flags are cleared first, so a name
  // without flags ends an earlier bold or italic.
  void font(bool shape) {
    std::wstring a = argument();
    flush();
    std::wstring name = a.substr(0, a.find(L'|'));
    m_fmt.font = OdString(name);
    m_fmt.shapeFont = shape || endsWithShx(m_fmt.font);
    m_fmt.bold = m_fmt.italic = false;
    size_t p = a.find(L'|');
    while (p != std::wstring::npos) {
      size_t q = a.find(L'|', p + 1);
      std::wstring f = a.substr(p + 1, q == std::wstring::npos ? std::wstring::npos : q - p - 1);
      if (f.size() >= 2 && f[0] == L'b') m_fmt.bold = f[1] == L'1';
      if (f.size() >= 2 && f[0] == L'i') m_fmt.italic = f[1] == L'1';
      p = q;
    }
  }
  // Makes one token of a stacked pair: "1/2;" gives text "1", lower "2" and type '/'. With no
  // separator everything stays in text.
  void stack() {
    // up to an unescaped ';'; "\;" is a semicolon of the text
    std::wstring a;
    size_t j = m_i + 1, n = m_s.size();
    for (; j < n && m_s[j] != L';'; ++j) {
      if (m_s[j] == L'\\' && j + 1 < n) { a += m_s[++j]; continue; }
      a += m_s[j];
    }
    // At the end of an unterminated stack the position stays on the last character, so run() stops
    // after it.
    m_i = j < n ? j : n - 1;
    flush();
    OdGiMTextToken t;
    t.kind = OdGiMTextToken::kStack;
    t.fmt = m_fmt;
    size_t sep = a.find_first_of(L"^/#");
    if (sep == std::wstring::npos) { t.text = a; }
    else { t.text = a.substr(0, sep); t.lower = a.substr(sep + 1); t.stackType = a[sep]; }
    // a tolerance stack written "1^ 2" keeps its parts without the separating blank
    if (t.stackType == L'^' && !t.lower.empty() && t.lower[0] == L' ') t.lower.erase(0, 1);
    m_out.push_back(std::move(t));
  }
  // Reads comma-separated properties whose numbers are multiples of the current text height: with
  // height 2.5, "i-2,l3,t4,8" gives an indent of -5, a left margin of 7.5 and tab stops at 10 and
  // 20.
  void paragraphProps() {
    std::wstring a = argument();
    double h = m_fmt.height;
    OdGiMTextParagraph& p = m_para;
    bool inTabs = false;
    size_t pos = 0;
    // After the last item pos becomes one more than the size, which ends the loop.
    while (pos <= a.size()) {
      size_t c = a.find(L',', pos);
      std::wstring item = a.substr(pos, c == std::wstring::npos ? std::wstring::npos : c - pos);
      pos = c == std::wstring::npos ? a.size() + 1 : c + 1;
      if (!item.empty() && item[0] == L'x') item.erase(0, 1);  // the extended-properties flag
      if (item.empty()) continue;
      wchar_t k = item[0];
      std::wstring v = item.substr(1);
      bool reset = v == L"*";
      auto num = [&](const std::wstring& s) { return std::wcstod(s.c_str(), nullptr) * h; };
      // Bare numbers continue the tab list only directly after a 't' item; elsewhere they are
      // ignored.
      if (std::iswdigit(k) || k == L'.' || k == L'-') {  // a further tab stop
        if (inTabs && p.tabs.size() < 64) p.tabs.push_back(num(item));
        continue;
      }
      inTabs = false;
      switch (k) {
        case L'i': p.indent = reset ? 0 : num(v); break;
        case L'l': p.left = reset ? 0 : num(v); break;
        case L'r': p.right = reset ? 0 : num(v); break;
        case L'q':
          p.alignment = reset ? 0 : v == L"l" ? 1 : v == L"c" ? 2 : v == L"r" ? 3 : v == L"j" ? 4 : v == L"d" ? 5 : p.alignment;
          break;
        case L't':
          p.tabs.clear();
          if (!reset && !v.empty()) p.tabs.push_back(num(v));
          inTabs = !reset;
          break;
        default: break;  // x (extended), spacing: not kept
      }
    }
    // The token of the current paragraph was emitted before its properties were read, so it is
    // updated here. Later paragraphs get them from m_para.
    if (m_current < m_out.size()) m_out[m_current].para = m_para;
  }

  const std::wstring& m_s;
  size_t m_i = 0;
  OdGiMTextFormat m_fmt;
  OdGiMTextParagraph m_para;
  std::vector<OdGiMTextFormat> m_groups;
  size_t m_ignoredGroups = 0;
  std::wstring m_text;
  std::vector<OdGiMTextToken> m_out;
  size_t m_current = 0;
};

// One unit of a line: a piece of a word, a run of blanks, a stack or a tab.
struct Atom {
  enum Kind { kWord, kSpace, kStack, kTab } kind = kWord;
  // Points into the layout's token vector, which must therefore stay unchanged while atoms exist.
  const OdGiMTextToken* token = nullptr;
  std::wstring text;
  double width = 0, height = 0;
  double x = 0;  // in the line, once placed
};
// left is the margin including any first-line indent, avail the room after both margins, and width
// the sum of the atoms placed so far.
struct Line {
  std::vector<Atom> atoms;
  double width = 0, height = 0, left = 0, avail = 0;
  const OdGiMTextParagraph* para = nullptr;
  bool columnBreakBefore = false, lastOfParagraph = false;
  double baseline = 0, x0 = 0;
  int column = 0;
};

// The extra room matches what the layout draws: two side pads of 0.05 of the height, plus 0.25 for
// the slanted bar of a '#' stack, whose parts stand side by side. Other stacks are as wide as
// their wider part.
double stackWidth(const OdGiMTextToken& t, const OdGiMTextMeasure& measure) {
  OdGiMTextFormat f = t.fmt;
  f.height *= kStackScale;
  double a = measure(f, t.text), b = measure(f, t.lower);
  if (t.stackType == L'#') return a + b + t.fmt.height * 0.35;
  return std::max(a, b) + t.fmt.height * 0.1;
}
}  // namespace

std::vector<OdGiMTextToken> odgiParseMText(const OdString& contents, const OdGiMTextFormat& base) {
  return Parser(contents.str(), base).run();
}

double odgiEstimateTextWidth(const OdGiMTextFormat& fmt, const std::wstring& text) {
  // advances of the common proportional face (thousandths of its em) for the printable ASCII range
  static const unsigned short kAscii[95] = {
      278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // ' ' .. '/'
      556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // '0' .. '?'
      1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // '@' .. 'O'
      667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,   // 'P' .. '_'
      333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,   // '`' .. 'o'
      556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};      // 'p' .. '~'
  double w = 0;
  for (wchar_t c : text) {
    double e;
    if (c >= L' ' && c <= L'~') e = kAscii[c - L' '] / 1000.0;
    else if (c == L'\x00A0') e = 0.278;
    else if (isCjk(c)) e = 1.0;
    else if (c < L' ') e = 0;
    else if (std::iswupper(c)) e = 0.7;
    else e = 0.556;
    w += e;
  }
  double tracking = fmt.tracking > 0 ? fmt.tracking : 1;
  return w * kOdGiTrueTypeEmPerHeight * fmt.height * fmt.widthFactor * (fmt.bold ? 1.07 : 1.0) * tracking;
}

OdGiMTextLayout odgiLayoutMText(const OdString& contents, const OdGiMTextLayoutParams& prm, const OdGiMTextMeasure& measure) {
  OdGiMTextLayout out;
  std::vector<OdGiMTextToken> tokens = odgiParseMText(contents, prm.base);
  const double baseH = prm.base.height > 0 ? prm.base.height : 1;
  const bool columns = prm.columnType > 0 && prm.columnWidth > 0;
  // Zero means no width limit: lines then end only with their paragraph.
  const double refWidth = columns ? prm.columnWidth : (prm.width > 0 ? prm.width : 0);

  // paragraphs into lines
  std::vector<Line> lines;
  size_t i = 0;
  // Carries a column break over to the first line of the paragraph that follows it.
  bool breakPending = false;
  while (i < tokens.size()) {
    const OdGiMTextToken& pt = tokens[i];
    if (pt.kind == OdGiMTextToken::kColumnBreak) { breakPending = true; ++i; continue; }
    const OdGiMTextParagraph* para = pt.kind == OdGiMTextToken::kParagraph ? &pt.para : nullptr;
    static const OdGiMTextParagraph kNone;
    if (!para) para = &kNone;
    double paraH = pt.fmt.height;
    if (pt.kind == OdGiMTextToken::kParagraph) ++i;
    // atoms of the paragraph, grouped into segments that may not be broken
    std::vector<std::vector<Atom>> segs(1);
    auto newSeg = [&] { if (!segs.back().empty()) segs.emplace_back(); };
    for (; i < tokens.size() && tokens[i].kind != OdGiMTextToken::kParagraph && tokens[i].kind != OdGiMTextToken::kColumnBreak; ++i) {
      const OdGiMTextToken& t = tokens[i];
      if (t.kind == OdGiMTextToken::kTab) { newSeg(); Atom a; a.kind = Atom::kTab; a.token = &t; a.height = t.fmt.height; segs.back().push_back(a); newSeg(); continue; }
      if (t.kind == OdGiMTextToken::kStack) {
        Atom a; a.kind = Atom::kStack; a.token = &t; a.width = stackWidth(t, measure); a.height = t.fmt.height;
        // A stack sticks to the word before it, so a whole number and its fraction are not parted;
        // only a blank before it allows a break.
        if (!segs.back().empty() && segs.back().back().kind == Atom::kSpace) newSeg();
        segs.back().push_back(a);
        continue;
      }
      const std::wstring& s = t.text;
      size_t k = 0;
      while (k < s.size()) {
        Atom a;
        a.token = &t;
        a.height = t.fmt.height;
        if (s[k] == L' ') {
          size_t e = s.find_first_not_of(L' ', k);
          if (e == std::wstring::npos) e = s.size();
          a.kind = Atom::kSpace;
          a.text = s.substr(k, e - k);
          k = e;
        } else if (isCjk(s[k])) {
          if (!segs.back().empty()) newSeg();
          a.text = s.substr(k, 1);
          ++k;
        } else {
          size_t e = k;
          while (e < s.size() && s[e] != L' ' && !isCjk(s[e])) ++e;
          if (!segs.back().empty() && segs.back().back().kind == Atom::kSpace) newSeg();
          a.text = s.substr(k, e - k);
          k = e;
        }
        a.width = measure(t.fmt, a.text);
        bool cjk = a.kind == Atom::kWord && a.text.size() == 1 && isCjk(a.text[0]);
        segs.back().push_back(std::move(a));
        // Closing the segment right away allows a break after the character as well.
        if (cjk) newSeg();
      }
    }
    // greedy breaking
    Line cur;
    // The indent applies to a paragraph's first line only, and a negative sum is raised to 0.
    // Starting with the paragraph's own height gives an empty paragraph a line of its own.
    auto start = [&](bool first) {
      cur = Line();
      cur.para = para;
      cur.left = para->left + (first ? para->indent : 0);
      cur.left = std::max(0.0, cur.left);
      cur.avail = refWidth > 0 ? refWidth - cur.left - para->right : 1e300;
      cur.height = paraH;
    };
    start(true);
    cur.columnBreakBefore = breakPending;
    breakPending = false;
    // Finds the next stop to the right of x, measured from the box edge rather than the margin.
    // Past the explicit stops, one follows every four text heights: at height 2.5, x = 23 leads to
    // 30.
    auto tabStop = [&](double x, double h) {
      for (double t : para->tabs) if (t > x + 1e-9) return t;
      double step = 4 * h;
      return (std::floor(x / step) + 1) * step;
    };
    for (auto& seg : segs) {
      if (seg.empty()) continue;
      double wordW = 0, tailW = 0;
      // Blanks are kept out of the fitting test, so a word still fits when only its trailing blank
      // would stick out.
      for (const auto& a : seg) (a.kind == Atom::kSpace ? tailW : wordW) += a.width;
      if (seg.front().kind == Atom::kTab) wordW = tabStop(cur.width + cur.left, seg.front().height) - (cur.width + cur.left);
      bool hasContent = !cur.atoms.empty();
      // An empty line accepts any segment, so a word wider than the box gets a line of its own and
      // overhangs instead of being split.
      if (hasContent && cur.width + wordW > cur.avail + 1e-9) {
        // trailing blanks of the broken line do not count
        while (!cur.atoms.empty() && cur.atoms.back().kind == Atom::kSpace) { cur.width -= cur.atoms.back().width; cur.atoms.pop_back(); }
        lines.push_back(std::move(cur));
        start(false);
        // The tab's width depends on where it starts, so it is worked out again for the new line.
        if (seg.front().kind == Atom::kTab) wordW = tabStop(cur.left, seg.front().height) - cur.left;
      }
      for (auto& a : seg) {
        if (a.kind == Atom::kTab) a.width = wordW;
        a.x = cur.width;
        cur.width += a.width;
        cur.height = std::max(cur.height, a.height);
        cur.atoms.push_back(a);
      }
    }
    // Blanks at the paragraph's end are removed too; otherwise they would shift centred and
    // right-aligned text.
    while (!cur.atoms.empty() && cur.atoms.back().kind == Atom::kSpace) { cur.width -= cur.atoms.back().width; cur.atoms.pop_back(); }
    cur.lastOfParagraph = true;
    lines.push_back(std::move(cur));
    // Checked after each paragraph, so the count can pass the limit by the lines of one paragraph.
    if (lines.size() > 20000) break;
  }

  // vertical placement, with columns
  const double factor = prm.lineSpacingFactor > 0.1 && prm.lineSpacingFactor < 10 ? prm.lineSpacingFactor : 1;
  // A column uses its own height if one is given, else the rectangle's, else it is unlimited.
  auto columnHeight = [&](int c) {
    if (!columns) return 1e300;
    if (size_t(c) < prm.columnHeights.size() && prm.columnHeights[size_t(c)] > 0) return prm.columnHeights[size_t(c)];
    return prm.rectHeight > 0 ? prm.rectHeight : 1e300;
  };
  int column = 0;
  double y = 0, maxDepth = 0;
  bool firstInColumn = true;
  for (auto& l : lines) {
    // Style 2 spaces lines evenly by the base height; otherwise the tallest piece in the line
    // decides.
    double lh = prm.lineSpacingStyle == 2 ? baseH : l.height;
    // Tests the depth the next baseline would reach: from y = -20 with a step of 5 it is 25, too
    // deep for a column of 24. A column's first line skips the test, so an undersized column still
    // takes one line.
    if (!firstInColumn && columns && (l.columnBreakBefore || -(y - factor * 5.0 / 3.0 * lh) > columnHeight(column) + 1e-9)) {
      // With a fixed number of columns the last one takes the overflow; only an explicit break
      // goes beyond it.
      if (prm.columnType != 1 || prm.columnCount <= 0 || column + 1 < prm.columnCount || l.columnBreakBefore) {
        ++column;
        firstInColumn = true;
        y = 0;
      }
    }
    if (firstInColumn) {
      // The first baseline lies one line height down, without the spacing factor, so the text
      // starts at the top of the box.
      l.baseline = -lh;
    } else {
      l.baseline = y - factor * 5.0 / 3.0 * lh;
    }
    y = l.baseline;
    firstInColumn = false;
    l.column = column;
    maxDepth = std::max(maxDepth, -l.baseline);
  }
  out.columnsUsed = lines.empty() ? 0 : column + 1;
  out.lineCount = int(lines.size());

  // horizontal placement
  double maxW = 0;
  for (const auto& l : lines) maxW = std::max(maxW, l.width + l.left + (l.para ? l.para->right : 0));
  double boxW = refWidth > 0 ? refWidth : maxW;
  int att = std::max(1, std::min(9, prm.attachment));
  // Attachments run row by row from the top left: 5 gives column 1 and row 1, the middle centre.
  int acol = (att - 1) % 3, arow = (att - 1) / 3;
  double totalW = columns ? (out.columnsUsed - 1) * (prm.columnWidth + prm.columnGutter) + prm.columnWidth : boxW;
  // A fixed column count reserves its full width even when some columns stay empty.
  if (columns && prm.columnType == 1 && prm.columnCount > out.columnsUsed)
    totalW = (prm.columnCount - 1) * (prm.columnWidth + prm.columnGutter) + prm.columnWidth;
  double totalH = maxDepth;
  if (columns && prm.rectHeight > totalH) totalH = prm.rectHeight;
  // Moves the box so that the attachment point falls on the origin: centre shifts it left by half
  // its width, bottom raises it by its full height.
  double dx = acol == 0 ? 0 : acol == 1 ? -totalW / 2 : -totalW;
  double dy = arow == 0 ? 0 : arow == 1 ? totalH / 2 : totalH;
  out.width = columns ? totalW : maxW;
  out.height = totalH;

  for (auto& l : lines) {
    // Without an alignment of its own, a paragraph follows the attachment: columns 0, 1 and 2
    // become left, centre and right.
    int align = l.para && l.para->alignment ? l.para->alignment : acol + 1;
    // This is negative for an overhanging word, which a centred line then lets stick out equally
    // on both sides.
    double free = boxW - l.left - (l.para ? l.para->right : 0) - l.width;
    double x0 = l.left;
    if (align == 2) x0 += free / 2;
    else if (align == 3) x0 += free;
    x0 += l.column * (prm.columnWidth + prm.columnGutter) + dx;
    double base = l.baseline + dy;
    double lineH = prm.lineSpacingStyle == 2 ? baseH : l.height;
    // Offsets are fractions of the piece's own height from its baseline; a piece without width
    // gets no lines.
    auto decorate = [&](const OdGiMTextFormat& f, double xa, double xb, double yb) {
      if (xb <= xa) return;
      if (f.underline) out.lines.push_back({OdGePoint2d(xa, yb - 0.2 * f.height), OdGePoint2d(xb, yb - 0.2 * f.height), f});
      if (f.overline) out.lines.push_back({OdGePoint2d(xa, yb + 1.2 * f.height), OdGePoint2d(xb, yb + 1.2 * f.height), f});
      if (f.strike) out.lines.push_back({OdGePoint2d(xa, yb + 0.5 * f.height), OdGePoint2d(xb, yb + 0.5 * f.height), f});
    };
    // justified lines (all but a paragraph's last) share the free room among their blanks;
    // distributed lines among every gap between pieces
    double stretch = 0, shift = 0;
    if ((align == 4 && !l.lastOfParagraph) || align == 5) {
      size_t gaps = 0;
      for (size_t k = 0; k < l.atoms.size(); ++k) gaps += align == 5 ? (k > 0) : l.atoms[k].kind == Atom::kSpace;
      // With 6 units free and 3 runs of blanks, each run grows by 2.
      if (gaps && free > 0 && refWidth > 0) stretch = free / double(gaps);
    }
    for (size_t k = 0; k < l.atoms.size(); ++k) {
      const Atom& a = l.atoms[k];
      // Tested before each atom, so a stack or a spaced word can still add its runs just past the
      // limit.
      if (out.runs.size() >= prm.maxRuns) break;
      if (stretch > 0 && align == 5 && k > 0) shift += stretch;
      const OdGiMTextFormat& f = a.token->fmt;
      // Small text in a taller line is centred or raised to the top: height 3 in a line of 5 moves
      // up by 1 or 2.
      double yoff = f.align == 1 ? (lineH - f.height) / 2 : f.align == 2 ? lineH - f.height : 0;
      double x = x0 + a.x + shift, yb = base + yoff;
      if (stretch > 0 && align == 4 && a.kind == Atom::kSpace) {
        shift += stretch;
        decorate(f, x, x + a.width + stretch, yb);
        continue;  // blanks of a justified line are room, not text
      }
      if (a.kind == Atom::kTab) { decorate(f, x, x + a.width, yb); continue; }
      if (a.kind == Atom::kStack) {
        const OdGiMTextToken& t = *a.token;
        OdGiMTextFormat sf = f;
        sf.height = f.height * kStackScale;
        // The parts carry no decoration of their own; decorate() draws it once across the whole
        // stack below.
        sf.underline = sf.overline = sf.strike = false;
        double wu = measure(sf, t.text), wl = measure(sf, t.lower);
        double pad = f.height * 0.05;
        if (t.stackType == L'#') {
          out.runs.push_back({t.text, sf, OdGePoint2d(x + pad, yb + f.height * 0.45), wu});
          double sx = x + pad + wu;
          out.lines.push_back({OdGePoint2d(sx, yb - 0.1 * f.height), OdGePoint2d(sx + f.height * 0.25, yb + f.height * 1.1), sf});
          out.runs.push_back({t.lower, sf, OdGePoint2d(sx + f.height * 0.25, yb - f.height * 0.1), wl});
        } else {
          // Taking off the two pads leaves the width of the wider part. The parts of a fraction
          // are centred over this width, others start at its left edge.
          double w = a.width - 2 * pad;
          bool bar = t.stackType == L'/';
          double ux = bar ? x + pad + (w - wu) / 2 : x + pad, lx = bar ? x + pad + (w - wl) / 2 : x + pad;
          if (!t.text.empty()) out.runs.push_back({t.text, sf, OdGePoint2d(ux, yb + f.height * 0.65), wu});
          if (!t.lower.empty()) out.runs.push_back({t.lower, sf, OdGePoint2d(lx, yb - f.height * 0.35), wl});
          if (bar) out.lines.push_back({OdGePoint2d(x + pad, yb + f.height * 0.5), OdGePoint2d(x + pad + w, yb + f.height * 0.5), sf});
        }
        decorate(f, x, x + a.width, yb);
        continue;
      }
      // join with the previous run when the format is the same and it ends here
      std::wstring text = a.text;
      // Only now, with the lines broken, may a non-breaking space become an ordinary blank.
      for (auto& ch : text) if (ch == L'\x00A0') ch = L' ';
      // With tracking other than 1, each character becomes a run placed after the measured width
      // of the one before.
      if (f.tracking != 1 && text.size() > 1) {
        double cx = x;
        for (wchar_t ch : text) {
          std::wstring one(1, ch);
          double w = measure(f, one);
          out.runs.push_back({one, f, OdGePoint2d(cx, yb), w});
          cx += w;
        }
      } else if (!out.runs.empty() && sameFormat(out.runs.back().fmt, f) && std::fabs(out.runs.back().origin.y - yb) < 1e-12 &&
                 std::fabs(out.runs.back().origin.x + out.runs.back().width - x) < 1e-9 * std::max(1.0, std::fabs(x))) {
        out.runs.back().text += text;
        out.runs.back().width += a.width;
      } else {
        out.runs.push_back({text, f, OdGePoint2d(x, yb), a.width});
      }
      // Drawn for blanks too, so an underline runs on between words even where a blank-only run is
      // removed below.
      decorate(f, x, x + a.width, yb);
    }
  }
  // drop runs of blanks only
  out.runs.erase(std::remove_if(out.runs.begin(), out.runs.end(),
                                [](const OdGiMTextRun& r) { return r.text.find_first_not_of(L' ') == std::wstring::npos; }),
                 out.runs.end());
  return out;
}
