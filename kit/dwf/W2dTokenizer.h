// The opcode stage of the W2D reader: single-byte opcodes (binary and readable operands), extended binary
// "{size opcode ... }" records and extended ASCII "(Name ...)" records, decoded into plain records with
// absolute logical coordinates. Relative coordinates accumulate from the previous point here; compressed
// sub-streams are expanded in place. Every count, size and nesting level is checked against the data left.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct W2dPoint {
  int64_t x = 0, y = 0;
  bool operator==(const W2dPoint& o) const { return x == o.x && y == o.y; }
};

// Font description (Set Font); `fields` tells which members the opcode gave.
struct W2dFont {
  enum Field : uint32_t {
    kName = 0x1, kCharset = 0x2, kPitch = 0x4, kFamily = 0x8, kStyle = 0x10, kHeight = 0x20, kRotation = 0x40,
    kWidthScale = 0x80, kSpacing = 0x100, kOblique = 0x200, kFlags = 0x400
  };
  enum Flag : uint32_t { kVertical = 0x1, kMirrorX = 0x2, kMirrorY = 0x4, kUnderscore = 0x8, kOverscore = 0x10 };
  uint32_t fields = 0;
  std::wstring name;
  int charset = 0, pitch = 0, family = 0;
  bool bold = false, italic = false;
  int64_t height = 0;
  uint32_t rotation = 0;   // 360/65536 of a degree
  uint32_t widthScale = 1024, spacing = 1024;  // 1024 = 1.0
  uint32_t oblique = 0;    // 360/65536 of a degree
  uint32_t flags = 0;
};

struct W2dUrlItem {
  int index = -1;
  std::wstring address, name;
};

struct W2dOp {
  enum Kind {
    kEnd,            // end of the stream (EndOfDWF or the end of the data)
    kLines,          // points: pairs of line end points
    kPolyline,       // points: a chain (a polygon when fill is on)
    kPolytriangle,   // points: a triangle strip
    kGouraudPolytriangle,  // points + colors (RGBA per vertex)
    kGouraudPolyline,      // points + colors
    kPolymarker,     // points
    kContour,        // counts: points per loop; points: all loops
    kCircle,         // points[0] centre; radius; start/end (360/65536 deg) unless fullShape
    kEllipse,        // points[0] centre; radius, radius2; start/end/tilt unless fullShape
    kBezier,         // points: start, then (control, control, end) per curve
    kText,           // points[0] position; text; bounds (4 points) when hasBounds
    kImage,          // points[0] lower-left, points[1] upper-right; image fields
    kColorIndex,     // value
    kColorRGBA,      // rgba
    kColorMap,       // colors
    kFill,           // flag
    kVisibility,     // flag
    kLineWeight,     // value (logical units)
    kLinePattern,    // value (pattern number), or name when value is 0
    kDashPattern,    // value (id; -1 ends it), dashes
    kLayer,          // value, name (may be empty)
    kFont,           // font
    kUrl,            // urls (empty: no link), or value (index of an earlier link) when flag is set
    kViewport,       // name; points (clip polygon; empty: no clip)
    kUnits,          // name; matrix
    kBlockRef,       // name (the block's format, e.g. Graphics, Thumbnail)
    kFillPattern,    // name
    kLineStyle,      // real (pattern scale), flag (scale given)
  };
  enum ImageFormat { kBitonal, kGroup3X, kIndexed, kMapped, kRGB, kRGBA, kJPEG, kGroup4, kPNG, kGroup4XMapped, kUnknownImage };

  Kind kind = kEnd;
  std::vector<W2dPoint> points;
  std::vector<uint32_t> counts;
  std::vector<uint32_t> colors;  // 0xAARRGGBB
  std::vector<int64_t> dashes;
  int64_t value = 0;
  int64_t radius = 0, radius2 = 0;
  uint32_t start = 0, end = 0, tilt = 0;
  bool fullShape = true;
  bool flag = false;
  double real = 0;
  uint32_t rgba = 0;  // 0xAARRGGBB
  std::wstring name;
  std::wstring text;
  bool hasBounds = false;
  std::array<W2dPoint, 4> bounds{};
  W2dFont font;
  std::vector<W2dUrlItem> urls;
  std::array<double, 16> matrix{};
  // Image
  ImageFormat imageFormat = kUnknownImage;
  uint32_t columns = 0, rows = 0;
  int64_t imageId = 0;
  std::vector<uint8_t> data;

  void reset();
};

class W2dTokenizer {
public:
  struct Limits {
    size_t maxNesting = 64;               // parentheses inside one extended ASCII opcode
    size_t maxCompressionDepth = 4;       // compressed streams inside compressed streams
    size_t maxExpandedBytes = 64u << 20;  // everything expanded from compressed streams
  };

  // Reads from data (which must outlive the tokenizer). Throws OdError(eInvalidInput) when the data does not
  // start like a W2D stream: neither the "(W2D V" / "(DWF V" header nor a readable first opcode.
  W2dTokenizer(const uint8_t* data, size_t size, const Limits& limits);
  explicit W2dTokenizer(const uint8_t* data, size_t size) : W2dTokenizer(data, size, Limits()) {}
  ~W2dTokenizer();

  // The next drawing or attribute record; opcodes of no interest are skipped. Returns false at the end.
  // Throws OdError(eEndOfFile) when the data ends inside an opcode and OdError(eInvalidInput) for damage that
  // makes the rest unreadable (an unknown single-byte opcode, a size that runs past the data).
  bool next(W2dOp& op);

  // Byte offset in the outermost data (for reports).
  size_t offset() const;
  // Opcodes skipped because they are unknown or of no interest.
  size_t skipped() const { return m_skipped; }
  // The header's version (e.g. 600 for "(W2D V06.00)", 55 for "(DWF V00.55)"); 0 when there was none.
  int version() const { return m_version; }

  class Impl;

private:
  std::unique_ptr<Impl> m_impl;
  size_t m_skipped = 0;
  int m_version = 0;
};
