// First stage of DXF reading: the file as a sequence of group-code/value tags, ASCII or binary.
// Tags point into the caller's buffer (no copies); numbers are converted on demand.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct DxfTag {
  enum Type : uint8_t { kString, kReal, kInt, kBinaryChunk };
  int code = 0;
  Type type = kString;
  std::string_view raw;  // ASCII: the value line; binary: string or chunk bytes
  double real = 0;       // binary reals
  int64_t integer = 0;   // binary integers
  size_t position = 0;   // ASCII: line number of the group code; binary: byte offset

  // Numeric value; false when the text is no number (ASCII) or the tag has no number (binary strings).
  bool toReal(double& v) const;
  bool toInt(int64_t& v) const;
  // Hexadecimal handle value of the text (codes 5, 105, 320-369, 390-399, 480, 1005).
  bool toHandle(uint64_t& v) const;
  // The value text with surrounding blanks removed (names, keywords).
  std::string_view trimmed() const;
  bool is(int c, std::string_view value) const { return code == c && trimmed() == value; }
};

// The value type a group code carries in binary DXF.
DxfTag::Type dxfCodeType(int code);

class DxfTagReader {
public:
  // Raised for tags that cannot be read at all (a group code that is no number, a value cut off).
  struct FormatError {
    std::string message;
    size_t position;
  };

  DxfTagReader(const uint8_t* data, size_t size);
  bool isBinary() const { return m_binary; }
  // Next tag; false at the end of the data. Throws FormatError for a malformed tag; after that the
  // reader has skipped the bad pair (ASCII) or to the end (binary), so reading may go on.
  bool next(DxfTag& tag);
  size_t offset() const { return m_pos; }
  size_t size() const { return m_size; }

private:
  bool nextAscii(DxfTag& tag);
  bool nextBinary(DxfTag& tag);
  bool line(std::string_view& out);

  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
  size_t m_line = 0;
  bool m_binary = false;
  int m_codeBytes = 2;  // binary: 1 for R12 files, 2 for later
};
