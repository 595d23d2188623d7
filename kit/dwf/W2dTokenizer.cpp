/*
 * Turns a W2D byte stream into one drawing record per call. The tokenizer checks the header, or
 * probes the first opcode when there is none, and then dispatches on single-byte, extended ASCII
 * and extended binary opcodes. Readable opcodes are first parsed into a tree of items, while
 * binary ones are read field by field. Compressed records are expanded into a new source on a
 * stack, which is read to its end before the outer one goes on. All sources share the current
 * point, because relative coordinates carry on from one record to the next. Errors are thrown and
 * leave no way to resume.
 */
#include "kit/dwf/W2dTokenizer.h"
#include "kit/OdError.h"
#include "kit/dwf/Inflate.h"
#include "kit/dwf/W2dDecompress.h"
#include <cstdlib>
#include <cstring>

// Runs before each opcode, so fields an opcode does not set hold these defaults. A caller that
// reuses one op must take what it wants to keep before asking for the next record. fullShape
// starts true because circles and ellipses may come without angles.
void W2dOp::reset() {
  kind = kEnd;
  points.clear();
  counts.clear();
  colors.clear();
  dashes.clear();
  value = radius = radius2 = 0;
  start = end = tilt = 0;
  fullShape = true;
  flag = false;
  real = 0;
  rgba = 0;
  name.clear();
  text.clear();
  hasBounds = false;
  font = W2dFont();
  urls.clear();
  matrix = {};
  imageFormat = kUnknownImage;
  columns = rows = 0;
  imageId = 0;
  data.clear();
}

namespace {

// The two failures stay apart by code: eEndOfFile when the data stops too soon, eInvalidInput when
// bytes are there but make no sense. Neither returns, so callers need no fallback value.
[[noreturn]] void truncated(const char* what) { throw OdError(eEndOfFile, std::string("W2D data ends inside ") + what); }
[[noreturn]] void damaged(const std::string& what) { throw OdError(eInvalidInput, "W2D data damaged: " + what); }

// Folds only A to Z, so the result does not depend on the locale. Returns 0 for equal strings.
int compareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int ca = (*a >= 'A' && *a <= 'Z') ? *a + 32 : *a, cb = (*b >= 'A' && *b <= 'Z') ? *b + 32 : *b;
    if (ca != cb || !ca) return ca - cb;
  }
}

bool isSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }
int hexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Bytes of a readable string as text: the streams write single-byte text in the Windows Latin page.
std::wstring windowsLatin(const std::string& s) {
  static const wchar_t k80[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                  0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  std::wstring w;
  w.reserve(s.size());
  // The unsigned type matters: as a negative char, a byte such as 0x80 would miss the range test.
  // It maps to 0x20AC, while 0xE9 lies outside the table and keeps its value.
  for (unsigned char c : s) w += c >= 0x80 && c < 0xA0 ? k80[c - 0x80] : wchar_t(c);
  return w;
}

// "0048006900" style: four hex digits per UTF-16 unit.
std::wstring fromHexUnicode(const std::string& hex) {
  std::wstring w;
  // Takes whole groups of four only, so the ten digits 0048006900 give "Hi" and the last two are
  // dropped. A character that is not a hex digit ends the text with what was read so far.
  for (size_t i = 0; i + 4 <= hex.size(); i += 4) {
    int v = 0;
    for (size_t k = 0; k < 4; ++k) {
      int h = hexValue(uint8_t(hex[i + k]));
      if (h < 0) return w;
      v = v * 16 + h;
    }
    w += wchar_t(v);
  }
  return w;
}

// The order carries meaning: a pattern's number is its position here plus one.
const char* const kLinePatternNames[] = {
    "Solid", "Dashed", "Dotted", "Dash_Dot", "Short_Dash", "Medium_Dash", "Long_Dash", "Short_Dash_X2",
    "Medium_Dash_X2", "Long_Dash_X2", "Medium_Long_Dash", "Medium_Dash_Short_Dash_Short_Dash", "Long_Dash_Short_Dash",
    "Long_Dash_Dot_Dot", "Long_Dash_Dot", "Medium_Dash_Dot_Short_Dash_Dot", "Sparse_Dot", "ISO_Dash",
    "ISO_Dash_Space", "ISO_Long_Dash_Dot", "ISO_Long_Dash_Double_Dot", "ISO_Long_Dash_Triple_Dot", "ISO_Dot",
    "ISO_Long_Dash_Short_Dash", "ISO_Long_Dash_Double_Short_Dash", "ISO_Dash_Dot", "ISO_Double_Dash_Dot",
    "ISO_Dash_Double_Dot", "ISO_Double_Dash_Double_Dot", "ISO_Dash_Triple_Dot", "ISO_Double_Dash_Triple_Dot"};

// "Dotted" stands at position 2 and gives 3. An unknown name gives 0, which no listed pattern
// uses. The bound 31 must stay in step with the table's length.
int linePatternNumber(const std::string& name) {
  for (int i = 0; i < 31; ++i)
    if (compareNoCase(name.c_str(), kLinePatternNames[i]) == 0) return i + 1;
  return 0;
}

// One element of an extended ASCII opcode's operand: a bare word, a quoted string, or a nested "(name ...)".
struct Atom {
  enum Type { kWord, kQuoted, kUnicode, kList } type = kWord;
  std::string text;  // word, string, or the list's name
  std::vector<Atom> items;

  // True only for a bare word that strtod reads to its last character, so a quoted '12' stays a
  // string.
  bool isNumber() const {
    if (type != kWord || text.empty()) return false;
    char* e = nullptr;
    std::strtod(text.c_str(), &e);
    return e && *e == 0;
  }
  double number() const { return std::strtod(text.c_str(), nullptr); }
  int64_t integer() const {
    double d = number();
    // Converting a double that int64_t cannot hold is undefined, so such values become 0. The
    // negated test catches NaN too, since its comparisons are false.
    if (!(d > -9.2e18 && d < 9.2e18)) return 0;
    return int64_t(d);
  }
  std::wstring string() const { return type == kUnicode ? fromHexUnicode(text) : windowsLatin(text); }
  // Looks at direct children only and returns the first match, or null when there is none. The
  // pointer is into items, so it lasts only as long as this atom is unchanged.
  const Atom* list(const char* name) const {
    for (const auto& a : items)
      if (a.type == kList && compareNoCase(a.text.c_str(), name) == 0) return &a;
    return nullptr;
  }
  // Every number of the element in order, nested lists included (their numeric names too).
  void numbers(std::vector<double>& out) const {
    if (type == kList) {
      // The first word of a list is taken as its name, so in (10 20 30) the 10 would be lost
      // without this. The list gives 10, 20, 30; a list with a word as its name adds only its
      // items.
      Atom n{kWord, text, {}};
      if (n.isNumber()) out.push_back(n.number());
      for (const auto& a : items) a.numbers(out);
    } else if (isNumber()) {
      out.push_back(number());
    }
  }
};

}  // namespace

class W2dTokenizer::Impl {
public:
  // One level of input. The outer stream leaves owned empty and points at the caller's buffer,
  // which must outlive the tokenizer; expanded streams keep their bytes in owned.
  struct Source {
    const uint8_t* data = nullptr;
    size_t size = 0, pos = 0;
    std::vector<uint8_t> owned;
  };

  Impl(const uint8_t* data, size_t size, const Limits& limits) : m_limits(limits) {
    auto s = std::make_unique<Source>();
    s->data = data;
    s->size = size;
    m_sources.push_back(std::move(s));
  }

  Limits m_limits;
  // A stack: the last source is the one being read, the first is the original stream and is not
  // popped.
  std::vector<std::unique_ptr<Source>> m_sources;
  // Where the last point was. Relative coordinates add to it, so points have to be decoded in
  // stream order, even ones the drawing will not use.
  W2dPoint m_current;
  // Bytes expanded by all compressed records so far, so that the limit holds for their sum and not
  // for each one alone.
  size_t m_expanded = 0;
  // Points at the owner's count. It is used without a null test, so it must be set before next()
  // runs.
  size_t* m_skipped = nullptr;
  bool m_ended = false;
  // Lets the probe in the constructor tell a stream that properly ends at once from one that
  // yields nothing.
  bool m_endOpcode = false;  // the stream ended with its end opcode

  Source& src() { return *m_sources.back(); }
  size_t left() { return src().size - src().pos; }
  const uint8_t* here() { return src().data + src().pos; }
  // Throws before the position moves, so callers can test a whole block once and then read it
  // piece by piece.
  void need(size_t n, const char* what) { if (left() < n) truncated(what); }

  uint8_t u8(const char* what) { need(1, what); return src().data[src().pos++]; }
  uint16_t u16(const char* what) {
    need(2, what);
    const uint8_t* p = here();
    src().pos += 2;
    // Multi-byte values are little-endian, put together byte by byte, so neither the host's byte
    // order nor alignment matters.
    return uint16_t(p[0] | (p[1] << 8));
  }
  int16_t s16(const char* what) { return int16_t(u16(what)); }
  uint32_t u32(const char* what) {
    need(4, what);
    const uint8_t* p = here();
    src().pos += 4;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
  }
  int32_t s32(const char* what) { return int32_t(u32(what)); }
  // Binary counts: a zero byte means that a 16-bit count of the number above 255 follows.
  uint32_t count(const char* what) {
    // The byte 05 gives 5; the bytes 00 02 00 give 2 + 256 = 258. A count read this way is
    // therefore at least 1.
    uint32_t c = u8(what);
    if (c == 0) c = uint32_t(u16(what)) + 256;
    return c;
  }
  // Moves the current point and returns it, so each point in a list is relative to the one before.
  // The 64-bit sum has room for long chains of 32-bit steps.
  W2dPoint rel(int64_t dx, int64_t dy) {
    m_current.x += dx;
    m_current.y += dy;
    return m_current;
  }
  W2dPoint absolute(int64_t x, int64_t y) {
    m_current = {x, y};
    return m_current;
  }
  void rel16(std::vector<W2dPoint>& pts, uint32_t n, const char* what) {
    // Tested for the whole list before reserve(), so a count larger than the data can hold fails
    // without claiming memory for it.
    need(size_t(n) * 4, what);
    pts.reserve(pts.size() + n);
    for (uint32_t i = 0; i < n; ++i) {
      int16_t x = s16(what), y = s16(what);
      pts.push_back(rel(x, y));
    }
  }
  void rel32(std::vector<W2dPoint>& pts, uint32_t n, const char* what) {
    need(size_t(n) * 8, what);
    pts.reserve(pts.size() + n);
    for (uint32_t i = 0; i < n; ++i) {
      int32_t x = s32(what), y = s32(what);
      pts.push_back(rel(x, y));
    }
  }

  // --- readable operands of single-byte opcodes
  void skipSpace() { while (left() && isSpace(*here())) ++src().pos; }
  int64_t asciiInt(const char* what) {
    skipSpace();
    bool neg = false;
    if (left() && (*here() == '-' || *here() == '+')) { neg = *here() == '-'; ++src().pos; }
    if (!left()) truncated(what);
    if (!isDigit(*here())) damaged(std::string("a number expected in ") + what);
    int64_t v = 0;
    while (left() && isDigit(*here())) {
      // Digits stop counting once the value reaches 2^40, which leaves it far below the int64_t
      // limit. The remaining digits are still consumed, or they would be read as the next operand.
      if (v < int64_t(1) << 40) v = v * 10 + (*here() - '0');
      ++src().pos;
    }
    return neg ? -v : v;
  }
  // Reads "x,y" with blanks allowed before each number and before the comma. Unlike rel(), it sets
  // the current point outright, and relative opcodes that follow start from there.
  W2dPoint asciiPoint(const char* what) {
    int64_t x = asciiInt(what);
    skipSpace();
    if (!left()) truncated(what);
    if (*here() != ',') damaged(std::string("a comma expected in ") + what);
    ++src().pos;
    int64_t y = asciiInt(what);
    return absolute(x, y);
  }
  void asciiPoints(std::vector<W2dPoint>& pts, int64_t n, const char* what) {
    if (n < 0) damaged(std::string("negative count in ") + what);
    // Each point takes at least three bytes ("0,0"); a larger count cannot be in the data.
    if (uint64_t(n) > left() / 3 + 1) truncated(what);
    pts.reserve(size_t(n));
    for (int64_t i = 0; i < n; ++i) pts.push_back(asciiPoint(what));
  }

  // --- strings of binary opcodes
  std::wstring binaryString(const char* what) {
    // The first byte picks the form: a single quote for escaped text, a double quote for Unicode,
    // anything else for a bare word.
    if (!left()) truncated(what);
    uint8_t c = *here();
    if (c == '\'') {
      ++src().pos;
      std::string s;
      for (;;) {
        uint8_t b = u8(what);
        if (b == '\'') break;
        if (b == '\\') b = u8(what);
        s += char(b);
      }
      return windowsLatin(s);
    }
    if (c == '"') {
      ++src().pos;
      // Hex digits up to the closing quote, or a 32-bit character count and UTF-16 units.
      size_t n = 0;
      while (n < left() && hexValue(here()[n]) >= 0) ++n;
      // Only hex digits in groups of four right before a closing quote count as the hex form. The
      // bytes 02 00 00 00 begin with no hex digit, so they fall through and are read as a count of
      // 2.
      if (n < left() && here()[n] == '"' && n % 4 == 0) {
        std::string hex(reinterpret_cast<const char*>(here()), n);
        src().pos += n + 1;
        return fromHexUnicode(hex);
      }
      uint32_t chars = u32(what);
      need(size_t(chars) * 2, what);
      std::wstring w;
      w.reserve(chars);
      for (uint32_t i = 0; i < chars; ++i) w += wchar_t(u16(what));
      return w;
    }
    // A bare word stops before the blank or parenthesis, which stays unread, and may be empty.
    std::string s;
    while (left() && !isSpace(*here()) && *here() != '(' && *here() != ')') s += char(u8(what));
    return windowsLatin(s);
  }

  // --- extended ASCII opcodes
  std::string asciiName() {
    std::string n;
    while (left() && !isSpace(*here()) && *here() != '(' && *here() != ')' && *here() != '\'' && *here() != '"') {
      n += char(*here());
      ++src().pos;
      // Bounds the name, so that data which only happens to start with a parenthesis fails early.
      if (n.size() > 256) damaged("extended opcode name too long");
    }
    return n;
  }
  std::string quoted(const char* what) {
    std::string s;
    for (;;) {
      uint8_t b = u8(what);
      if (b == '\'') return s;
      if (b == '\\') b = u8(what);
      s += char(b);
    }
  }
  // Reads the items of a list whose '(' and name have been read, through its ')'.
  void parseItems(Atom& list, size_t depth) {
    // Each nested list is a recursive call, so this limit also bounds the use of the call stack.
    if (depth > m_limits.maxNesting) damaged("extended opcode nested too deeply");
    for (;;) {
      while (left() && (isSpace(*here()) || *here() == ',')) ++src().pos;
      if (!left()) truncated("an extended ASCII opcode");
      uint8_t c = *here();
      if (c == ')') { ++src().pos; return; }
      Atom a;
      if (c == '(') {
        ++src().pos;
        a.type = Atom::kList;
        a.text = asciiName();
        parseItems(a, depth + 1);
      } else if (c == '\'') {
        ++src().pos;
        a.type = Atom::kQuoted;
        a.text = quoted("a quoted string");
      } else if (c == '"') {
        ++src().pos;
        a.type = Atom::kUnicode;
        // Kept as raw digits with no escapes; string() decodes them later because the atom is
        // marked kUnicode.
        for (;;) {
          uint8_t b = u8("a Unicode string");
          if (b == '"') break;
          a.text += char(b);
        }
      } else {
        // The tests above have ruled out every delimiter for the first byte, so a word has at
        // least one character and the loop always moves on.
        while (left() && !isSpace(*here()) && *here() != ',' && *here() != '(' && *here() != ')' && *here() != '\'' &&
               *here() != '"')
          a.text += char(u8("a word"));
      }
      list.items.push_back(std::move(a));
    }
  }
  // Skips the rest of an unknown extended ASCII opcode: parentheses matched, quoted strings passed over.
  void skipAscii() {
    // Starts at 1 for the parenthesis already read. Only the depth is counted and no tree is
    // built, so the nesting limit does not apply here.
    size_t depth = 1;
    while (depth) {
      uint8_t c = u8("an extended ASCII opcode");
      if (c == '(') ++depth;
      else if (c == ')') --depth;
      else if (c == '\'') quoted("a quoted string");
    }
  }

  void push(std::vector<uint8_t> bytes) {
    // The original stream is one of the sources, so this permits maxCompressionDepth expanded
    // streams on top of it.
    if (m_sources.size() > m_limits.maxCompressionDepth) damaged("compressed streams nested too deeply");
    auto s = std::make_unique<Source>();
    s->owned = std::move(bytes);
    s->data = s->owned.data();
    s->size = s->owned.size();
    m_sources.push_back(std::move(s));
  }

  bool next(W2dOp& op);
  bool asciiOpcode(W2dOp& op);
  bool binaryOpcode(W2dOp& op);
  bool image(W2dOp& op, uint16_t code, size_t end);
  // Expands the compressed stream of n bytes at the current position and reads on inside it; the record ends
  // at end, or (0) where an unsized stream's data ends.
  void expand(uint16_t code, size_t n, size_t end);
  void text18(W2dOp& op);
  void font06(W2dOp& op);
};

// Loops until an opcode yields a record, passing over those that only change the reader's state.
// Returns false once the outer stream or its end opcode is reached, and keeps returning false
// after that.
bool W2dTokenizer::Impl::next(W2dOp& op) {
  for (;;) {
    op.reset();
    if (m_ended) return false;
    while (left() && isSpace(*here())) ++src().pos;
    if (!left()) {
      // An expanded stream that runs out hands back to the one around it, whose position already
      // lies behind the compressed record.
      if (m_sources.size() == 1) { m_ended = true; return false; }
      m_sources.pop_back();
      continue;
    }
    uint8_t c = u8("an opcode");
    switch (c) {
      case '(':
        if (asciiOpcode(op)) return true;
        // asciiOpcode() returns false both for skipped opcodes and for the end of the stream;
        // m_ended tells them apart.
        if (m_ended) return false;
        continue;
      case '{':
        // False means either a record passed over or a compressed one just pushed. In the second
        // case the next round reads from inside the expanded data.
        if (binaryOpcode(op)) return true;
        continue;
      // Lines
      case 'L': op.kind = W2dOp::kLines; op.points.push_back(asciiPoint("a line")); op.points.push_back(asciiPoint("a line")); return true;
      case 'l': op.kind = W2dOp::kLines; rel32(op.points, 2, "a line"); return true;
      // Many drawing opcodes come in three widths: a readable one, one with 32-bit coordinates and
      // one with 16-bit coordinates. All fill the same kind of record, so users of op need not
      // know which was read.
      case 0x0C: op.kind = W2dOp::kLines; rel16(op.points, 2, "a line"); return true;
      // The count is of lines, with two points each, in a plain byte: here a zero means no lines,
      // not a longer count.
      case 0x8C: op.kind = W2dOp::kLines; rel16(op.points, 2 * uint32_t(u8("a multiline")), "a multiline"); return true;
      // Polylines, polytriangles, polymarkers
      case 'P': case 'T': case 'M': {
        op.kind = c == 'P' ? W2dOp::kPolyline : c == 'T' ? W2dOp::kPolytriangle : W2dOp::kPolymarker;
        asciiPoints(op.points, asciiInt("a point list"), "a point list");
        return true;
      }
      case 'p': case 't': case 'm': {
        op.kind = c == 'p' ? W2dOp::kPolyline : c == 't' ? W2dOp::kPolytriangle : W2dOp::kPolymarker;
        rel32(op.points, count("a point list"), "a point list");
        return true;
      }
      case 0x10: case 0x14: case 0x8D: {
        op.kind = c == 0x10 ? W2dOp::kPolyline : c == 0x14 ? W2dOp::kPolytriangle : W2dOp::kPolymarker;
        rel16(op.points, count("a point list"), "a point list");
        return true;
      }
      case 'w': {  // textured polytriangle: drawn as a plain one
        op.kind = W2dOp::kPolytriangle;
        rel32(op.points, count("a textured polytriangle"), "a textured polytriangle");
        return true;
      }
      // Gouraud shaded polytriangles and polylines
      case 0x07: case 'g': case 0x11: case 'q': {
        op.kind = (c == 0x07 || c == 'g') ? W2dOp::kGouraudPolytriangle : W2dOp::kGouraudPolyline;
        bool wide = c == 'g' || c == 'q';
        uint32_t n = count("a Gouraud point list");
        // Covers the points and their four colour bytes together: 8 + 4 when wide, 4 + 4
        // otherwise. The reads below therefore cannot run out and pass an empty label.
        need(size_t(n) * (wide ? 12 : 8), "a Gouraud point list");
        op.points.reserve(n);
        op.colors.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
          int64_t x = wide ? s32("") : s16(""), y = wide ? s32("") : s16("");
          op.points.push_back(rel(x, y));
          uint8_t r = u8(""), g = u8(""), b = u8(""), a = u8("");
          // The stream gives red, green, blue, alpha; records hold 0xAARRGGBB, as the colour maps
          // do.
          op.colors.push_back(uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b);
        }
        return true;
      }
      // Contour sets
      case 'k': case 0x0B: {
        op.kind = W2dOp::kContour;
        uint32_t loops = count("a contour set");
        uint64_t total = 0;
        // All the counts come first, then the points of all loops in one relative chain, so a
        // loop's first point is relative to the last point of the loop before.
        for (uint32_t i = 0; i < loops; ++i) {
          uint32_t n = count("a contour set");
          op.counts.push_back(n);
          total += n;
        }
        // A point takes at least four bytes, so a larger total cannot be present. The test is done
        // in 64 bits, before the total is narrowed for the calls below.
        if (total > left()) truncated("a contour set");
        if (c == 'k') rel32(op.points, uint32_t(total), "a contour set");
        else rel16(op.points, uint32_t(total), "a contour set");
        return true;
      }
      // Circles and arcs
      case 'R': {
        op.kind = W2dOp::kCircle;
        op.points.push_back(asciiPoint("a circle"));
        op.radius = asciiInt("a circle");
        return true;
      }
      case 'r': {
        op.kind = W2dOp::kCircle;
        rel32(op.points, 1, "a circle");
        op.radius = u32("a circle");
        return true;
      }
      case 0x12: {
        op.kind = W2dOp::kCircle;
        rel16(op.points, 1, "a circle");
        op.radius = u16("a circle");
        return true;
      }
      case 0x92: {
        op.kind = W2dOp::kCircle;
        rel32(op.points, 1, "an arc");
        op.radius = u32("an arc");
        op.start = u16("an arc");
        op.end = u16("an arc");
        // Equal angles mean the whole circle, not an arc of no length.
        op.fullShape = op.start == op.end;
        return true;
      }
      // Ellipses
      case 'E': {
        op.kind = W2dOp::kEllipse;
        op.points.push_back(asciiPoint("an ellipse"));
        // asciiPoint() always moves the current point, so the centre is put aside and restored
        // once the radii are read.
        W2dPoint saved = m_current;
        W2dPoint radii = asciiPoint("an ellipse");
        m_current = saved;  // the radii are no point
        op.radius = radii.x;
        op.radius2 = radii.y;
        return true;
      }
      case 'e': {
        op.kind = W2dOp::kEllipse;
        rel32(op.points, 1, "an ellipse");
        op.radius = u32("an ellipse");
        op.radius2 = u32("an ellipse");
        op.start = u16("an ellipse");
        op.end = u16("an ellipse");
        op.tilt = u16("an ellipse");
        op.fullShape = op.start == op.end;
        return true;
      }
      // Bezier curves
      case 'b': {
        op.kind = W2dOp::kBezier;
        uint32_t n = count("a Bezier curve");
        // One start point, then three points for each curve: n = 2 gives 7 points.
        rel32(op.points, 1 + 3 * n, "a Bezier curve");
        return true;
      }
      // Text
      case 'x': {
        op.kind = W2dOp::kText;
        rel32(op.points, 1, "a text");
        op.text = binaryString("a text");
        return true;
      }
      case 0x18: text18(op); return true;
      case 0x06: font06(op); return true;
      // Colour
      case 'C': op.kind = W2dOp::kColorIndex; op.value = asciiInt("a colour"); return true;
      case 'c': op.kind = W2dOp::kColorIndex; op.value = u8("a colour"); return true;
      case 0x03: {
        op.kind = W2dOp::kColorRGBA;
        uint8_t r = u8("a colour"), g = u8("a colour"), b = u8("a colour"), a = u8("a colour");
        op.rgba = uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
        return true;
      }
      // Attributes
      case 'F': op.kind = W2dOp::kFill; op.flag = true; return true;
      case 'f': op.kind = W2dOp::kFill; op.flag = false; return true;
      case 'V': op.kind = W2dOp::kVisibility; op.flag = true; return true;
      case 'v': op.kind = W2dOp::kVisibility; op.flag = false; return true;
      case 0x17: op.kind = W2dOp::kLineWeight; op.value = s32("a line weight"); return true;
      case 0xAC: op.kind = W2dOp::kLayer; op.value = count("a layer"); return true;
      case 0xCC: op.kind = W2dOp::kLinePattern; op.value = count("a line pattern"); return true;
      case 'O': {
        uint32_t x = u32("a current point"), y = u32("a current point");
        m_current = {x, y};
        continue;
      }
      // Nodes, markers: read and passed over
      case 'N': u32("a node"); continue;
      case 'n': u16("a node"); continue;
      case 0x0E: continue;
      case 'G': case 'S': asciiInt("a marker attribute"); continue;
      case 0x87: u16("a marker glyph"); continue;
      case 's': u32("a marker size"); continue;
      // An unknown single-byte opcode cannot be skipped, since nothing tells where its operands
      // end. Unknown extended opcodes can, because they carry a size or a closing parenthesis.
      default: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "unknown opcode 0x%02X", unsigned(c));
        damaged(buf);
      }
    }
  }
}

void W2dTokenizer::Impl::text18(W2dOp& op) {
  op.kind = W2dOp::kText;
  rel32(op.points, 1, "a text");
  op.text = binaryString("a text");
  // Overscore and underscore positions: a count one above their number, each position a byte (0: 16 bits follow).
  for (int k = 0; k < 2; ++k) {
    uint32_t n = count("a text");
    // Starts at 1 because the count is one too high: a count of 1 has no positions, a count of 3
    // has two.
    for (uint32_t i = 1; i < n; ++i)
      if (u8("a text") == 0) u16("a text");
  }
  // Bounding box: four points, each relative to the one before.
  std::vector<W2dPoint> b;
  rel32(b, 4, "a text");
  for (int i = 0; i < 4; ++i) op.bounds[size_t(i)] = b[size_t(i)];
  op.hasBounds = true;
  uint32_t n = count("a text");
  for (uint32_t i = 1; i < n; ++i)
    if (u8("a text") == 0) u16("a text");
}

void W2dTokenizer::Impl::font06(W2dOp& op) {
  op.kind = W2dOp::kFont;
  W2dFont& f = op.font;
  // Each bit says that a field is present. Present fields follow in exactly the order of these
  // tests, so reordering the lines would misread the stream. The bits stay in the record to show
  // which values were really given.
  f.fields = u16("a font");
  if (f.fields & W2dFont::kName) f.name = binaryString("a font");
  if (f.fields & W2dFont::kCharset) f.charset = u8("a font");
  if (f.fields & W2dFont::kPitch) f.pitch = u8("a font");
  if (f.fields & W2dFont::kFamily) f.family = u8("a font");
  if (f.fields & W2dFont::kStyle) {
    uint8_t s = u8("a font");
    f.bold = (s & 1) != 0;
    f.italic = (s & 2) != 0;
  }
  if (f.fields & W2dFont::kHeight) f.height = u32("a font");
  if (f.fields & W2dFont::kRotation) f.rotation = u16("a font");
  if (f.fields & W2dFont::kWidthScale) f.widthScale = u16("a font");
  if (f.fields & W2dFont::kSpacing) f.spacing = u16("a font");
  if (f.fields & W2dFont::kOblique) f.oblique = u16("a font");
  if (f.fields & W2dFont::kFlags) f.flags = u32("a font");
}

bool W2dTokenizer::Impl::binaryOpcode(W2dOp& op) {
  // Counts the bytes after itself: the two-byte code, the data and the closing brace. A colour map
  // with one entry has size 2 + 1 + 4 + 1 = 8.
  uint32_t size = u32("an extended binary opcode");
  if (size == 0) {
    // A writer that could not tell the size: only a compressed stream can be read on, up to its end code.
    uint16_t code = u16("an extended binary opcode");
    if (code != 0x0010 && code != 0x0011 && code != 0x0123) damaged("extended binary opcode without a size");
    expand(code, left(), 0);
    return false;
  }
  // Code and brace alone take 3 bytes. This also keeps the length passed to expand() below from
  // wrapping under zero.
  if (size < 3) damaged("extended binary opcode too short");
  if (size > left()) truncated("an extended binary opcode");
  size_t end = src().pos + size;  // one past the closing brace
  uint16_t code = u16("an extended binary opcode");
  bool produced = false;
  switch (code) {
    case 0x0001: {
      op.kind = W2dOp::kColorMap;
      uint32_t n = u8("a colour map");
      // The count is a single byte, so a full map of 256 colours is written as 0.
      if (n == 0) n = 256;
      need(size_t(n) * 4, "a colour map");
      for (uint32_t i = 0; i < n; ++i) {
        uint8_t r = u8(""), g = u8(""), b = u8(""), a = u8("");
        op.colors.push_back(uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b);
      }
      produced = true;
      break;
    }
    case 0x0002: case 0x0003: case 0x0004: case 0x0005: case 0x0006: case 0x0007: case 0x0008: case 0x0009:
    case 0x000C: case 0x000D:
      produced = image(op, code, end);
      break;
    case 0x0010: case 0x0011: case 0x0123:
      expand(code, end - src().pos - 1, end);
      return false;
    default:
      // The size is known, so an unknown record is only counted and then jumped over through end.
      ++*m_skipped;
      break;
  }
  // The readers above check against the end of the source, not of the record, so an overrun shows
  // only here. Unread bytes before end are passed over.
  if (src().pos > end) damaged("extended binary opcode longer than its size");
  src().pos = end;
  return produced;
}

void W2dTokenizer::Impl::expand(uint16_t code, size_t n, size_t end) {
  std::vector<uint8_t> out;
  // What is left of the total allowance; the min() keeps the unsigned subtraction from wrapping.
  size_t limit = m_limits.maxExpandedBytes - std::min(m_limits.maxExpandedBytes, m_expanded);
  size_t used = code == 0x0011 ? odInflateZlib(here(), n, limit, out) : odW2dExpandRuns(here(), n, limit, out);
  m_expanded += out.size();
  if (end) {
    // A sized record continues at its known end. For an unsized one, the number of bytes the
    // decoder used is the only guide, and the closing brace is taken if it is there.
    src().pos = end;
  } else {
    src().pos += used;
    if (left() && *here() == '}') ++src().pos;
  }
  // Must come last: after the push, src() is the expanded stream, so the outer position has to be
  // final by now.
  push(std::move(out));  // read on inside the expanded stream, then after the record
}

bool W2dTokenizer::Impl::image(W2dOp& op, uint16_t code, size_t end) {
  op.kind = W2dOp::kImage;
  switch (code) {
    case 0x0002: op.imageFormat = W2dOp::kBitonal; break;
    case 0x0003: op.imageFormat = W2dOp::kGroup3X; break;
    case 0x0004: op.imageFormat = W2dOp::kIndexed; break;
    case 0x0005: op.imageFormat = W2dOp::kMapped; break;
    case 0x0006: op.imageFormat = W2dOp::kRGB; break;
    case 0x0007: op.imageFormat = W2dOp::kRGBA; break;
    case 0x0008: op.imageFormat = W2dOp::kJPEG; break;
    case 0x0009: op.imageFormat = W2dOp::kGroup4; break;
    case 0x000C: op.imageFormat = W2dOp::kPNG; break;
    default: op.imageFormat = W2dOp::kGroup4XMapped; break;
  }
  op.columns = u16("an image");
  op.rows = u16("an image");
  // Two opposite corners, the second relative to the first.
  rel32(op.points, 2, "an image");
  op.imageId = s32("an image");
  auto colorMap = [&](uint32_t n) {
    need(size_t(n) * 4, "an image colour map");
    for (uint32_t i = 0; i < n; ++i) {
      uint8_t r = u8(""), g = u8(""), b = u8(""), a = u8("");
      op.colors.push_back(uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b);
    }
  };
  size_t body = end - 1;  // the closing brace ends the data
  if (code == 0x0002 || code == 0x0003 || code == 0x0005) {
    // Bitonal, Group 3X and mapped images bring their own colours, counted by one byte in which 0
    // stands for 256.
    uint32_t n = u8("an image colour map");
    colorMap(n == 0 ? 256 : n);
  } else if (code == 0x0009 || code == 0x000D) {
    // A 32-bit colour map size (with its entries) may stand before the data size: take the layout that
    // fills the record exactly.
    if (body >= src().pos + 8) {
      const uint8_t* p = here();
      uint32_t first = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
      // If the first number, taken as the data size, ends exactly at the brace, there is no colour
      // map. With 104 bytes before the brace, a first value of 100 fits, since 4 + 100 = 104; any
      // other value is taken as a map size.
      if (size_t(src().pos) + 4 + first != body) {
        uint32_t n = u32("an image colour map");
        if (n > 256) damaged("image colour map too large");
        colorMap(n);
      }
    }
  }
  uint32_t dataSize = u32("an image");
  // Once the position has passed body the room counts as 0, where a plain subtraction would wrap
  // to a huge number.
  if (dataSize > body - std::min(body, src().pos)) truncated("an image's data");
  op.data.assign(here(), here() + dataSize);
  src().pos += dataSize;
  return true;
}

// Reads one opcode from its name through the closing parenthesis. Returns true with op filled, or
// false when there is nothing to hand on, which includes the end opcode.
bool W2dTokenizer::Impl::asciiOpcode(W2dOp& op) {
  std::string name = asciiName();
  auto is = [&](const char* n) { return compareNoCase(name.c_str(), n) == 0; };
  static const char* const kKnown[] = {"EndOfDWF", "Color", "ColorMap", "Layer", "LineWeight", "LinePattern",
                                       "DashPattern", "LineStyle", "Font", "Text", "Circle", "Ellipse", "Contour",
                                       "Bezier", "Gouraud", "GourLine", "Image", "Group4PNGImage", "Viewport",
                                       "Units", "URL", "BlockRef", "FillPattern", "Background"};
  bool known = false;
  for (const char* k : kKnown) known = known || is(k);
  if (!known) {
    skipAscii();
    ++*m_skipped;
    return false;
  }
  if (is("EndOfDWF")) {
    skipAscii();
    // Ends everything at once, also when the opcode stands inside an expanded stream with outer
    // data still to come.
    m_ended = m_endOpcode = true;
    return false;
  }
  Atom a;
  a.type = Atom::kList;
  a.text = name;
  // The whole operand is read before it is interpreted, so the position is already behind the
  // closing parenthesis in all the branches below.
  parseItems(a, 1);
  const auto& it = a.items;
  std::vector<double> nums;
  // Two views of the same operand: nums is the flat list of numbers, however they are nested, and
  // it keeps the items in place. A circle with operand 10,20 5 gives nums 10, 20, 5.
  a.numbers(nums);
  auto num = [&](size_t i) -> int64_t {
    // A missing number is damage, so optional values must be tested through nums.size() before
    // they are asked for.
    if (i >= nums.size()) damaged("too few numbers in (" + name);
    double d = nums[i];
    return d > -9.2e18 && d < 9.2e18 ? int64_t(d) : 0;
  };
  auto pts = [&](size_t first, size_t n, std::vector<W2dPoint>& out) {
    // Points are pairs from index first on, so n points need 2n numbers. Each goes through
    // absolute(), which leaves the current point at the last one.
    if (first + 2 * n > nums.size()) damaged("too few points in (" + name);
    out.reserve(out.size() + n);
    for (size_t i = 0; i < n; ++i) out.push_back(absolute(num(first + 2 * i), num(first + 2 * i + 1)));
  };
  // Takes red, green, blue, alpha from i on and keeps the low 8 bits of each, so a value out of
  // range cannot spill into its neighbour.
  auto rgbaAt = [&](size_t i) {
    return uint32_t(num(i + 3) & 255) << 24 | uint32_t(num(i) & 255) << 16 | uint32_t(num(i + 1) & 255) << 8 |
           uint32_t(num(i + 2) & 255);
  };
  if (is("Background")) return false;
  if (is("Color")) {
    // Four numbers are a direct colour; fewer are read as an index into the colour map.
    if (nums.size() >= 4) { op.kind = W2dOp::kColorRGBA; op.rgba = rgbaAt(0); }
    else { op.kind = W2dOp::kColorIndex; op.value = num(0); }
    return true;
  }
  if (is("ColorMap")) {
    op.kind = W2dOp::kColorMap;
    size_t n = size_t(std::max<int64_t>(0, num(0)));
    if (1 + 4 * n > nums.size()) damaged("too few colours in (ColorMap");
    for (size_t i = 0; i < n; ++i) op.colors.push_back(rgbaAt(1 + 4 * i));
    return true;
  }
  if (is("Layer")) {
    op.kind = W2dOp::kLayer;
    op.value = num(0);
    // The name is optional; without it the record carries only the number.
    if (it.size() > 1) op.name = it[1].string();
    return true;
  }
  if (is("LineWeight")) { op.kind = W2dOp::kLineWeight; op.value = num(0); return true; }
  if (is("LinePattern")) {
    op.kind = W2dOp::kLinePattern;
    if (!it.empty()) {
      op.name = it[0].string();
      // An unknown pattern name gives 0, but the name itself stays in the record.
      op.value = linePatternNumber(it[0].text);
    }
    return true;
  }
  if (is("DashPattern")) {
    op.kind = W2dOp::kDashPattern;
    op.value = num(0);
    // The first number identifies the pattern; the rest are its dash values.
    for (size_t i = 1; i < nums.size(); ++i) op.dashes.push_back(num(i));
    return true;
  }
  if (is("LineStyle")) {
    op.kind = W2dOp::kLineStyle;
    // The flag says that a scale was given, because real is 0 after a reset and could not show it.
    if (const Atom* s = a.list("LinePatternScale"))
      if (!s->items.empty() && s->items[0].isNumber()) { op.real = s->items[0].number(); op.flag = true; }
    return true;
  }
  if (is("FillPattern")) {
    op.kind = W2dOp::kFillPattern;
    if (!it.empty()) op.name = it[0].string();
    return true;
  }
  if (is("BlockRef")) {
    op.kind = W2dOp::kBlockRef;
    if (!it.empty()) op.name = it[0].string();
    return true;
  }
  if (is("Font")) {
    op.kind = W2dOp::kFont;
    W2dFont& f = op.font;
    auto sub = [&](const char* n) -> const Atom* {
      const Atom* s = a.list(n);
      // An empty list counts as absent, so the users of sub() may take items[0] without a test.
      return s && !s->items.empty() ? s : nullptr;
    };
    auto subInt = [&](const char* n, uint32_t bit, auto set) {
      if (const Atom* s = sub(n))
        if (s->items[0].isNumber()) { f.fields |= bit; set(s->items[0].integer()); }
    };
    if (const Atom* s = sub("Name")) { f.fields |= W2dFont::kName; f.name = s->items[0].string(); }
    // Looked up without sub() on purpose of meaning: an empty style list is still a statement,
    // namely neither bold nor italic, and sets the field bit.
    if (const Atom* s = a.list("Style")) {
      f.fields |= W2dFont::kStyle;
      for (const auto& w : s->items) {
        if (compareNoCase(w.text.c_str(), "bold") == 0) f.bold = true;
        if (compareNoCase(w.text.c_str(), "italic") == 0) f.italic = true;
      }
    }
    subInt("Height", W2dFont::kHeight, [&](int64_t v) { f.height = v; });
    // Keeps the low 16 bits, the width the binary font record has, so -1 becomes 65535.
    subInt("Rotation", W2dFont::kRotation, [&](int64_t v) { f.rotation = uint32_t(v) & 0xFFFF; });
    subInt("Widthscale", W2dFont::kWidthScale, [&](int64_t v) { f.widthScale = uint32_t(v); });
    subInt("Spacing", W2dFont::kSpacing, [&](int64_t v) { f.spacing = uint32_t(v); });
    subInt("Oblique", W2dFont::kOblique, [&](int64_t v) { f.oblique = uint32_t(v) & 0xFFFF; });
    subInt("Flags", W2dFont::kFlags, [&](int64_t v) { f.flags = uint32_t(v); });
    return true;
  }
  if (is("Text")) {
    op.kind = W2dOp::kText;
    // Uses the items and not nums, because the string must be the third element and its place
    // matters.
    if (it.size() < 3 || !it[0].isNumber() || !it[1].isNumber()) damaged("(Text without position and string");
    op.points.push_back(absolute(it[0].integer(), it[1].integer()));
    op.text = it[2].string();
    if (const Atom* b = a.list("Bounds")) {
      std::vector<double> bn;
      b->numbers(bn);
      // Four corners need eight numbers; with fewer the bounds are ignored and the text is kept.
      // The corners are stored directly, so the current point stays at the text's position.
      if (bn.size() >= 8) {
        op.hasBounds = true;
        for (size_t i = 0; i < 4; ++i) op.bounds[i] = {int64_t(bn[2 * i]), int64_t(bn[2 * i + 1])};
      }
    }
    return true;
  }
  if (is("Circle")) {
    op.kind = W2dOp::kCircle;
    pts(0, 1, op.points);
    op.radius = num(2);
    // The angles are optional and taken only as a pair; without them fullShape keeps its default
    // of true.
    if (nums.size() >= 5) {
      op.start = uint32_t(num(3)) & 0xFFFF;
      op.end = uint32_t(num(4)) & 0xFFFF;
      op.fullShape = op.start == op.end;
    }
    return true;
  }
  if (is("Ellipse")) {
    op.kind = W2dOp::kEllipse;
    pts(0, 1, op.points);
    op.radius = num(2);
    op.radius2 = num(3);
    if (nums.size() >= 6) {
      op.start = uint32_t(num(4)) & 0xFFFF;
      op.end = uint32_t(num(5)) & 0xFFFF;
      op.fullShape = op.start == op.end;
    }
    if (nums.size() >= 7) op.tilt = uint32_t(num(6)) & 0xFFFF;
    return true;
  }
  if (is("Contour")) {
    op.kind = W2dOp::kContour;
    size_t loops = size_t(std::max<int64_t>(0, num(0)));
    if (loops + 1 > nums.size()) damaged("too few counts in (Contour");
    size_t total = 0;
    for (size_t i = 0; i < loops; ++i) {
      int64_t n = num(1 + i);
      // No single count can exceed the amount of numbers present, which keeps the sum small enough
      // for the exact test in pts(). Two loops of 3 and 4 points need 1 + 2 + 14 = 17 numbers.
      if (n < 0 || uint64_t(n) > nums.size()) damaged("bad count in (Contour");
      op.counts.push_back(uint32_t(n));
      total += size_t(n);
    }
    pts(1 + loops, total, op.points);
    return true;
  }
  if (is("Bezier")) {
    op.kind = W2dOp::kBezier;
    int64_t n = num(0);
    // Bounds n before it is multiplied by 3; pts() then checks the exact need.
    if (n < 0 || uint64_t(n) > nums.size()) damaged("bad count in (Bezier");
    pts(1, 1 + 3 * size_t(n), op.points);
    return true;
  }
  if (is("Gouraud") || is("GourLine")) {
    op.kind = is("Gouraud") ? W2dOp::kGouraudPolytriangle : W2dOp::kGouraudPolyline;
    int64_t n = num(0);
    if (n < 0 || uint64_t(n) * 6 + 1 > nums.size()) damaged("bad count in (" + name);
    for (size_t i = 0; i < size_t(n); ++i) {
      // Each vertex takes six numbers, x y r g b a, after the count. The second one has its point
      // at 7 and 8 and its colour from 9 on.
      op.points.push_back(absolute(num(1 + 6 * i), num(2 + 6 * i)));
      op.colors.push_back(rgbaAt(3 + 6 * i));
    }
    return true;
  }
  if (is("Image") || is("Group4PNGImage")) {
    op.kind = W2dOp::kImage;
    if (it.size() < 7) damaged("(" + name + " too short");
    // Compared as raw text. A name that matches none of the table leaves the format at
    // kUnknownImage, and the record is still returned.
    std::string fmt = it[0].text;
    struct { const char* n; W2dOp::ImageFormat f; } const kFormats[] = {
        {"bitonal", W2dOp::kBitonal}, {"group 3X", W2dOp::kGroup3X}, {"indexed", W2dOp::kIndexed},
        {"mapped", W2dOp::kMapped}, {"RGB", W2dOp::kRGB}, {"RGBA", W2dOp::kRGBA}, {"JPEG", W2dOp::kJPEG},
        {"PNG", W2dOp::kPNG}, {"Group4", W2dOp::kGroup4}, {"Group4X_Mapped", W2dOp::kGroup4XMapped}};
    for (const auto& k : kFormats)
      if (compareNoCase(fmt.c_str(), k.n) == 0) op.imageFormat = k.f;
    op.imageId = it[1].integer();
    op.columns = uint32_t(it[2].integer());
    op.rows = uint32_t(it[3].integer());
    op.points.push_back(absolute(it[4].integer(), it[5].integer()));
    if (it.size() < 8) damaged("(" + name + " too short");
    op.points.push_back(absolute(it[6].integer(), it[7].integer()));
    for (size_t i = 8; i < it.size(); ++i) {
      const Atom& s = it[i];
      if (s.type != Atom::kList) continue;
      if (compareNoCase(s.text.c_str(), "Colormap") == 0) {
        std::vector<double> cn;
        s.numbers(cn);
        // Starts at 1 to pass over the list's own count, and takes only complete groups of four.
        for (size_t k = 1; k + 3 < cn.size(); k += 4)
          op.colors.push_back(uint32_t(int64_t(cn[k + 3]) & 255) << 24 | uint32_t(int64_t(cn[k]) & 255) << 16 |
                              uint32_t(int64_t(cn[k + 1]) & 255) << 8 | uint32_t(int64_t(cn[k + 2]) & 255));
      } else if (Atom{Atom::kWord, s.text, {}}.isNumber()) {
        std::string hex;
        // Words are joined before pairing, so line breaks may fall anywhere in the hex data, even
        // between the two digits of a byte.
        for (const auto& w : s.items) hex += w.text;
        op.data.reserve(hex.size() / 2);
        // The digits 4D give 4 * 16 + 13 = 77. A single digit left at the end is dropped.
        for (size_t k = 0; k + 1 < hex.size(); k += 2) {
          int h = hexValue(uint8_t(hex[k])), l = hexValue(uint8_t(hex[k + 1]));
          if (h < 0 || l < 0) damaged("bad hex digit in image data");
          op.data.push_back(uint8_t(h * 16 + l));
        }
      }
    }
    return true;
  }
  if (is("Viewport")) {
    op.kind = W2dOp::kViewport;
    if (!it.empty() && it[0].type != Atom::kList) op.name = it[0].string();
    if (const Atom* c = a.list("Contour")) {
      std::vector<double> cn;
      c->numbers(cn);
      if (cn.size() >= 2) {
        size_t loops = size_t(std::max(0.0, cn[0]));
        size_t first = size_t(std::max(0.0, cn[1]));
        // The list holds the loop count, one count per loop, then the points. With 2 loops, base
        // is 3, and only the first loop's points are taken from there. They do not move the
        // current point.
        size_t base = 1 + loops;
        if (loops >= 1 && base + 2 * first <= cn.size())
          for (size_t i = 0; i < first; ++i) op.points.push_back({int64_t(cn[base + 2 * i]), int64_t(cn[base + 2 * i + 1])});
      }
    } else if (it.size() >= 2 && it[1].isNumber()) {
      // The form without a contour list: name, point count, then the coordinates from the third
      // item on. A count larger than the items allow leaves the points empty.
      size_t n = size_t(std::max<int64_t>(0, it[1].integer()));
      if (2 + 2 * n <= it.size())
        for (size_t i = 0; i < n; ++i) op.points.push_back({it[2 + 2 * i].integer(), it[3 + 2 * i].integer()});
    }
    return true;
  }
  if (is("Units")) {
    op.kind = W2dOp::kUnits;
    if (!it.empty() && it[0].type != Atom::kList) op.name = it[0].string();
    std::vector<double> m;
    for (size_t i = 1; i < it.size(); ++i) it[i].numbers(m);
    // A matrix is taken only when complete; otherwise it stays all zero from the reset. The loop
    // above starts at 1 so that the unit name is not searched for numbers.
    if (m.size() == 16)
      for (size_t i = 0; i < 16; ++i) op.matrix[i] = m[i];
    return true;
  }
  if (is("URL")) {
    op.kind = W2dOp::kUrl;
    if (it.size() == 1 && it[0].type != Atom::kList) {
      // A lone number refers to a link by its index and sets flag. A lone string is a link without
      // an index, marked -1, whose address also serves as its name. An empty string leaves urls
      // empty.
      if (it[0].isNumber()) { op.flag = true; op.value = it[0].integer(); }
      else if (!it[0].text.empty()) op.urls.push_back({-1, it[0].string(), it[0].string()});
      return true;
    }
    for (const auto& l : it) {
      if (l.type != Atom::kList) continue;
      W2dUrlItem u;
      // Each link is a list whose name is the index, followed by the address and, optionally, a
      // display name.
      u.index = int(Atom{Atom::kWord, l.text, {}}.integer());
      if (!l.items.empty()) u.address = l.items[0].string();
      if (l.items.size() > 1) u.name = l.items[1].string();
      op.urls.push_back(std::move(u));
    }
    return true;
  }
  return false;
}

W2dTokenizer::W2dTokenizer(const uint8_t* data, size_t size, const Limits& limits)
    : m_impl(std::make_unique<Impl>(data, size, limits)) {
  m_impl->m_skipped = &m_skipped;
  if (!data || size == 0) throw OdError(eInvalidInput, "empty W2D stream");
  // The header is exactly 12 bytes, with the two-digit version parts at 6 and 9. The size test
  // comes first, since the comparisons read up to byte 11.
  if (size >= 12 && (std::memcmp(data, "(W2D V", 6) == 0 || std::memcmp(data, "(DWF V", 6) == 0) && data[11] == ')') {
    int major = (data[6] - '0') * 10 + (data[7] - '0');
    int minor = (data[9] - '0') * 10 + (data[10] - '0');
    if (!isDigit(data[6]) || !isDigit(data[7]) || !isDigit(data[9]) || !isDigit(data[10]))
      throw OdError(eInvalidInput, "bad W2D header");
    if (data[1] == 'D' && major >= 6) throw OdError(eInvalidInput, "a DWF package, not a W2D stream");
    // Major times 100 plus minor: V06.00 gives 600, V00.55 gives 55.
    m_version = major * 100 + minor;
    m_impl->src().pos = 12;
    return;
  }
  // No header: the data must begin with a readable opcode.
  W2dTokenizer::Impl probe(data, size, limits);
  // The probe counts into a variable of its own, so the opcode it tries is not counted twice when
  // the real reading starts again at byte 0.
  size_t dummy = 0;
  probe.m_skipped = &dummy;
  W2dOp op;
  bool produced = false;
  try {
    produced = probe.next(op);
  } catch (const OdError&) {
    // Whatever went wrong in the first opcode, the caller gets the one code that means the data is
    // not W2D.
    throw OdError(eInvalidInput, "not a W2D stream");
  }
  // No record is still acceptable if an extended opcode was skipped or the end opcode was found,
  // since both show that the data was understood.
  if (!produced && dummy == 0 && !probe.m_endOpcode) throw OdError(eInvalidInput, "not a W2D stream");
}

W2dTokenizer::~W2dTokenizer() = default;

bool W2dTokenizer::next(W2dOp& op) { return m_impl->next(op); }

// Position in the original stream. While an expanded stream is being read, it stays just behind
// the compressed record in the outer data.
size_t W2dTokenizer::offset() const { return m_impl->m_sources.front()->pos; }
