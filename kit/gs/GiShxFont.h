// Compiled shape files: plain shape files (linetype shapes and 8-bit fonts), Unicode fonts and big
// fonts. A shape is interpreted into stroke polylines in shape units, arcs flattened. Every byte read is
// bounds-checked; subshape recursion, the position stack and the work per shape are limited, so a
// damaged file gives fewer strokes, never a crash or a hang.
#pragma once
#include "kit/GePoint2d.h"
#include "kit/OdString.h"
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class OdDbDatabase;

class OdGiShxFont {
public:
  enum Kind { kShapes, kUnifont, kBigFont };
  struct Glyph {
    std::vector<std::vector<OdGePoint2d>> strokes;  // shape units; the pen starts at the origin
    OdGeVector2d advance;                           // where the pen ends
  };

  // Null (with a reason) when the bytes are no compiled shape file or hold no readable shape.
  static std::shared_ptr<OdGiShxFont> parse(std::vector<uint8_t> bytes, std::string* error = nullptr);

  Kind kind() const { return m_kind; }
  // A font carries its description as shape 0 (name, height above and below the baseline).
  bool isFont() const { return m_index.count(0) != 0; }
  const OdString& fontName() const { return m_fontName; }
  // Height of capitals in shape units (the scale of a text height); 1 for plain shape files.
  double above() const { return m_above; }
  double below() const { return m_below; }
  size_t shapeCount() const { return m_index.size(); }
  bool has(uint32_t code) const { return code != 0 && m_index.count(code) != 0; }
  // The strokes of a shape (interpreted once, then kept); null when the file has no such shape.
  // Vertical text runs the commands marked for it, which horizontal text skips.
  const Glyph* glyph(uint32_t code, bool vertical = false) const;
  // The font describes vertical as well as horizontal characters.
  bool hasVertical() const { return m_modes == 2; }
  // Big fonts: the bytes that begin a two-byte character.
  bool isLeadByte(unsigned byte) const;
  // Shape code of a character: the character itself for Unicode fonts; for 8-bit fonts the character
  // or its byte in the given single-byte code page, or, for the degree, plus-minus and diameter signs,
  // the shapes 127-129 that fonts keep for them; for big fonts the double-byte code of the character in
  // the given code page. 0 when the font lacks it.
  uint32_t codeOf(wchar_t c, int codePage = 0) const;
  std::vector<uint32_t> codes() const;

  // Work limits of one shape.
  static constexpr int kMaxSubshapeDepth = 8;
  static constexpr int kMaxStack = 16;
  static constexpr size_t kMaxCommands = 20000;

private:
  struct Entry { uint32_t begin = 0, end = 0, name = 0; };  // command bytes [begin, end), the name before
  class Interpreter;
  bool addEntry(uint32_t code, size_t defBegin, size_t defEnd);
  void readFontInfo();

  std::vector<uint8_t> m_data;
  Kind m_kind = kShapes;
  std::map<uint32_t, Entry> m_index;
  std::vector<std::pair<unsigned, unsigned>> m_leadRanges;
  OdString m_fontName;
  double m_above = 1, m_below = 0;
  int m_modes = 0;
  mutable std::mutex m_mutex;
  mutable std::unordered_map<uint32_t, std::unique_ptr<Glyph>> m_glyphs, m_verticalGlyphs;
  mutable std::map<int, std::unordered_map<wchar_t, uint32_t>> m_bigMaps;  // per code page
};

class OdDbHostAppServices;

// Fonts loaded once per process, by resolved path.
class OdGiShxFontCache {
public:
  // The host services whose findFile (with the font hints) locates shape fonts, and whose system
  // services read them; they must outlive the fonts' use. Without them the kit's own search is used:
  // the name as given, then the drawing's folder.
  static void setHostServices(OdDbHostAppServices* services);
  static OdDbHostAppServices* hostServices();
  // Loads the file (through the database's host services when it has them); null when missing or damaged.
  static std::shared_ptr<const OdGiShxFont> load(const OdString& path, const OdDbDatabase* db = nullptr);
  // A font named by a text style or a linetype ("romans", "romans.shx", "gbcbig.shx") found through the
  // database's host services with the given search hint; null when not found or not a shape file.
  static std::shared_ptr<const OdGiShxFont> find(const OdString& name, const OdDbDatabase& db, int hint);
  // True when a style's font file names a TrueType font (.ttf, .ttc, .otf).
  static bool isTrueTypeName(const OdString& name);
  static void clear();
  // Held around every call of the kit into host services from a vectoriser (file searches, font reads): display
  // lists are built on several threads at once, and a host's services need not be safe for that.
  static std::recursive_mutex& hostCalls();
};
