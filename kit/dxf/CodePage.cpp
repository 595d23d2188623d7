/*
 * Turns the bytes of a DXF string into wide text. odDecodeDxfString passes plain ASCII straight
 * through; other text is decoded as UTF-8 or by odDecodeBytes, and then its backslash and caret
 * escapes are replaced. odDecodeBytes tries a single-byte table, then the multi-byte decoder held
 * in g_decoder, and at last takes each byte as Latin-1. That decoder is one pointer for the whole
 * process, so a replacement has to be installed before the strings that need it are read.
 */
#include "kit/dxf/CodePage.h"
#include <cctype>
#include <string>
#if !defined(_WIN32)
#include <iconv.h>
#include <cerrno>
#endif

namespace {

#if !defined(_WIN32)
const char* iconvName(int cp) {
  switch (cp) {
    case 932: return "CP932";
    case 936: return "GBK";
    case 949: return "CP949";
    case 950: return "BIG5";
    case 1361: return "JOHAB";
    default: return nullptr;
  }
}

bool iconvDecode(int codePage, std::string_view in, std::wstring& out) {
  const char* name = iconvName(codePage);
  if (!name) return false;
  iconv_t cd = iconv_open("UTF-32LE", name);
  if (cd == (iconv_t)-1) return false;
  std::string src(in);
  char* ip = src.data();
  size_t il = src.size();
  // Room for one four-byte character per input byte, and one more, so a single round normally
  // does; should it not, E2BIG leads to another round that fills the buffer from its start.
  std::string buf(4 * (il + 1), '\0');
  while (il > 0) {
    char* op = buf.data();
    size_t ol = buf.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    size_t produced = size_t(op - buf.data()) / 4;
    for (size_t i = 0; i < produced; ++i) {
      const unsigned char* b = reinterpret_cast<const unsigned char*>(buf.data()) + 4 * i;
      out += wchar_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    }
    if (r == size_t(-1)) {
      if (errno == E2BIG) continue;
      // Invalid or truncated sequence: one replacement character, skip one byte.
      out += wchar_t(0xFFFD);
      ++ip;
      --il;
      // Puts the converter back into its initial state, so the bytes after the bad one are read
      // afresh.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return true;
}
OdMultiByteDecoder g_decoder = &iconvDecode;
#else
OdMultiByteDecoder g_decoder = nullptr;
#endif

int hexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

bool hex4(const std::wstring& s, size_t at, uint32_t& v) {
  if (at + 4 > s.size()) return false;
  v = 0;
  for (size_t i = 0; i < 4; ++i) {
    int d = hexDigit(s[at + i]);
    if (d < 0) return false;
    v = (v << 4) | uint32_t(d);
  }
  return true;
}

int mifCodePage(wchar_t n) {
  switch (n) {
    case L'1': return 932;
    case L'2': return 950;
    case L'3': return 949;
    case L'4': return 1361;
    case L'5': return 936;
    default: return 0;
  }
}

}  // namespace

// Null is accepted: odDecodeBytes then falls back to Latin-1 for pages without a table.
void odSetMultiByteDecoder(OdMultiByteDecoder decoder) { g_decoder = decoder; }

int odCodePageFromDxfName(std::string_view name) {
  std::string n;
  for (char c : name) if (c != ' ' && c != '\r' && c != '\t') n += char(std::toupper(static_cast<unsigned char>(c)));
  if (n == "UTF8" || n == "UTF-8") return 65001;
  if (n == "ISO8859-1" || n == "ISO_8859-1") return 1252;
  if (n.rfind("ANSI_", 0) == 0 || n.rfind("DOS", 0) == 0) {
    size_t i = n.find_first_of("0123456789");
    if (i != std::string::npos) {
      int v = 0;
      // The bound ends a long run of digits before v can overflow; v stays below 1000000.
      for (; i < n.size() && std::isdigit(static_cast<unsigned char>(n[i])) && v < 100000; ++i) v = v * 10 + (n[i] - '0');
      if (n.rfind("DOS", 0) == 0) {
        if (v == 932) return 932;
        if (v == 936) return 936;
        if (v == 949) return 949;
        if (v == 950) return 950;
        return 1252;  // OEM pages: their letters agree with 1252 closely enough for names
      }
      return v;
    }
  }
  if (n == "BIG5") return 950;
  if (n == "GB2312") return 936;
  if (n == "KSC5601") return 949;
  if (n == "JOHAB") return 1361;
  return 1252;
}

std::wstring odDecodeBytes(std::string_view bytes, int codePage) {
  std::wstring out;
  bool ascii = true;
  for (char c : bytes) if (static_cast<unsigned char>(c) >= 0x80) { ascii = false; break; }
  if (ascii) { out.assign(bytes.begin(), bytes.end()); return out; }
  if (codePage == 65001) return OdString::fromUtf8(bytes).str();
  if (const uint16_t* t = odSingleByteTable(codePage)) {
    out.reserve(bytes.size());
    for (char c : bytes) {
      unsigned char b = static_cast<unsigned char>(c);
      out += b < 0x80 ? wchar_t(b) : wchar_t(t[b - 0x80]);
    }
    return out;
  }
  if (g_decoder && g_decoder(codePage, bytes, out)) return out;
  // A decoder that failed may have left part of its output behind.
  out.clear();
  // No table and no decoder: Latin-1.
  for (char c : bytes) out += wchar_t(static_cast<unsigned char>(c));
  return out;
}

OdString odDecodeDxfString(std::string_view raw, int codePage, bool utf8) {
  // Plain ASCII without escapes, the usual case: widened in one pass, no decoding.
  std::wstring w(raw.size(), L'\0');
  size_t i = 0;
  for (; i < raw.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(raw[i]);
    if (b >= 0x80 || b == '\\' || b == '^') break;
    w[i] = wchar_t(b);
  }
  if (i == raw.size()) return OdString(std::move(w));
  std::wstring s = utf8 ? OdString::fromUtf8(raw).str() : odDecodeBytes(raw, codePage);
  if (s.find(L'\\') == std::wstring::npos && s.find(L'^') == std::wstring::npos) return OdString(std::move(s));
  std::wstring out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    wchar_t c = s[i];
    // Needs seven characters, the last hex digit being at i + 6: \U+00B0 gives U+00B0, the degree
    // sign. If a digit is wrong, the text stays as written.
    if (c == L'\\' && i + 6 < s.size() && (s[i + 1] == L'U' || s[i + 1] == L'u') && s[i + 2] == L'+') {
      uint32_t v;
      if (hex4(s, i + 3, v)) {
        out += wchar_t(v);
        i += 6;
        continue;
      }
    }
    if (c == L'\\' && i + 7 < s.size() && (s[i + 1] == L'M' || s[i + 1] == L'm') && s[i + 2] == L'+') {
      int cp = mifCodePage(s[i + 3]);
      uint32_t v;
      if (cp && hex4(s, i + 4, v)) {
        // \M+182A0 selects page 932 by its digit 1 and holds the bytes 82 A0, which are decoded
        // together to U+3042. A value below 256 is a single byte, so its zero high byte is left
        // out.
        char b[2] = {char(v >> 8), char(v & 0xFF)};
        std::wstring w = (v >> 8) ? odDecodeBytes(std::string_view(b, 2), cp) : odDecodeBytes(std::string_view(b + 1, 1), cp);
        if (w.empty()) out += wchar_t(0xFFFD); else out += w;
        i += 7;
        continue;
      }
    }
    if (c == L'^' && i + 1 < s.size()) {
      wchar_t n = s[i + 1];
      if (n == L' ') { out += L'^'; ++i; continue; }
      // ^J gives 74 - 64 = 10, a line feed. A caret before a character outside this range is kept
      // as it is.
      if (n >= L'@' && n <= L'_') { out += wchar_t(n - L'@'); ++i; continue; }
    }
    out += c;
  }
  return OdString(std::move(out));
}
