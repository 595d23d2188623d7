/*
 * Parses a strict subset of XML into an element tree and answers lookups on it by name.
 * odParseDwfXml() checks the size, then a Parser moves one cursor forward through the text:
 * document() finds the root and element() calls itself for children. Malformed input throws, so a
 * caller gets a complete tree or none. Document types are skipped unread, so the five predefined
 * entities and numeric references are the ones understood.
 */
#include "kit/dwf/DwfXml.h"
#include "kit/OdError.h"
#include <cstring>

namespace {

[[noreturn]] void bad(const std::string& what) { throw OdError(eInvalidInput, "XML: " + what); }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Names are defined by what ends them. A colon is allowed, so prefixes stay part of the name, and
// so are the bytes of non-ASCII letters.
bool isNameChar(char c) {
  return !isSpace(c) && c != '=' && c != '>' && c != '/' && c != '<' && c != '"' && c != '\'' && c != '?' && c != '!';
}

// Zero, surrogates and values past 0x10FFFF have no valid encoding here and throw. Example: 0xE9
// takes two bytes, 0xC3 0xA9.
void appendUtf8(std::string& s, unsigned long cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) bad("invalid character reference");
  if (cp < 0x80) s += char(cp);
  else if (cp < 0x800) { s += char(0xC0 | (cp >> 6)); s += char(0x80 | (cp & 0x3F)); }
  else if (cp < 0x10000) { s += char(0xE0 | (cp >> 12)); s += char(0x80 | ((cp >> 6) & 0x3F)); s += char(0x80 | (cp & 0x3F)); }
  else { s += char(0xF0 | (cp >> 18)); s += char(0x80 | ((cp >> 12) & 0x3F)); s += char(0x80 | ((cp >> 6) & 0x3F)); s += char(0x80 | (cp & 0x3F)); }
}

class Parser {
public:
  // Keeps pointers into the caller's text, which must outlive the parser; the tree holds its own
  // copies.
  Parser(const char* p, size_t n, const DwfXmlLimits& l) : m_p(p), m_end(p + n), m_limits(l) {}

  std::unique_ptr<DwfXmlElement> document() {
    // Skips a UTF-8 byte order mark, which would otherwise count as text before the root.
    if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0) m_p += 3;
    std::unique_ptr<DwfXmlElement> root;
    // Goes on after the root has been read, so trailing comments pass while trailing text or a
    // second root is refused.
    for (;;) {
      skipSpace();
      if (m_p >= m_end) break;
      if (*m_p != '<') bad("text outside the root element");
      if (skipMarkup()) continue;
      if (root) bad("second root element");
      root = element(0);
    }
    if (!root) bad("no root element");
    return root;
  }

private:
  void skipSpace() { while (m_p < m_end && isSpace(*m_p)) ++m_p; }
  bool startsWith(const char* s) const {
    size_t n = std::strlen(s);
    return size_t(m_end - m_p) >= n && std::memcmp(m_p, s, n) == 0;
  }
  void skipPast(const char* s) {
    size_t n = std::strlen(s);
    for (; size_t(m_end - m_p) >= n; ++m_p)
      if (std::memcmp(m_p, s, n) == 0) { m_p += n; return; }
    bad(std::string("unterminated markup, missing ") + s);
  }
  // Declarations, processing instructions, comments and document types; true when one was skipped.
  bool skipMarkup() {
    if (startsWith("<?")) { skipPast("?>"); return true; }
    if (startsWith("<!--")) { skipPast("-->"); return true; }
    if (startsWith("<!DOCTYPE")) {
      int depth = 0;
      for (; m_p < m_end; ++m_p) {
        // A '>' inside the brackets closes an inner declaration, not the document type, hence the
        // depth count.
        if (*m_p == '[') ++depth;
        else if (*m_p == ']') --depth;
        else if (*m_p == '>' && depth <= 0) { ++m_p; return true; }
      }
      bad("unterminated document type");
    }
    return false;
  }
  std::string name() {
    const char* s = m_p;
    while (m_p < m_end && isNameChar(*m_p)) ++m_p;
    if (m_p == s) bad("name expected");
    return std::string(s, m_p);
  }
  void decodeInto(std::string& out, const char* s, const char* e) {
    while (s < e) {
      if (*s != '&') { out += *s++; continue; }
      const char* semi = static_cast<const char*>(std::memchr(s, ';', size_t(e - s)));
      // Allows up to 11 characters between '&' and ';', enough for "#x10FFFF", and keeps a stray
      // '&' from pairing with a distant semicolon.
      if (!semi || semi - s > 12) bad("unterminated reference");
      std::string ref(s + 1, semi);
      if (ref == "lt") out += '<';
      else if (ref == "gt") out += '>';
      else if (ref == "amp") out += '&';
      else if (ref == "quot") out += '"';
      else if (ref == "apos") out += '\'';
      else if (ref.size() > 1 && ref[0] == '#') {
        bool hex = ref[1] == 'x' || ref[1] == 'X';
        const char* digits = ref.c_str() + (hex ? 2 : 1);
        if (!*digits) bad("empty character reference");
        unsigned long v = 0;
        for (const char* d = digits; *d; ++d) {
          int dv;
          if (*d >= '0' && *d <= '9') dv = *d - '0';
          else if (hex && *d >= 'a' && *d <= 'f') dv = *d - 'a' + 10;
          else if (hex && *d >= 'A' && *d <= 'F') dv = *d - 'A' + 10;
          else bad("bad character reference");
          v = v * (hex ? 16 : 10) + unsigned(dv);
          // Tested after every digit, so a long run of digits cannot overflow v.
          if (v > 0x10FFFF) bad("character reference out of range");
        }
        appendUtf8(out, v);
      } else {
        bad("unknown entity &" + ref + ";");
      }
      s = semi + 1;
    }
  }

  // Expects the cursor on '<' and leaves it just past the element's end. The root has depth 0, so
  // a maxDepth of 3 allows depths 0 to 2; this bounds the recursion.
  std::unique_ptr<DwfXmlElement> element(size_t depth) {
    if (depth >= m_limits.maxDepth) bad("elements nested too deeply");
    if (++m_count > m_limits.maxElements) bad("too many elements");
    ++m_p;  // '<'
    auto el = std::make_unique<DwfXmlElement>();
    el->name = name();
    for (;;) {
      skipSpace();
      if (m_p >= m_end) bad("unterminated start tag");
      if (*m_p == '/') {
        if (m_end - m_p < 2 || m_p[1] != '>') bad("bad empty-element tag");
        m_p += 2;
        return el;
      }
      if (*m_p == '>') { ++m_p; break; }
      // Throws when no name starts here, so a stray character cannot keep the loop in place.
      std::string an = name();
      skipSpace();
      if (m_p >= m_end || *m_p != '=') bad("attribute without a value");
      ++m_p;
      skipSpace();
      if (m_p >= m_end || (*m_p != '"' && *m_p != '\'')) bad("attribute value not quoted");
      char q = *m_p++;
      const char* s = m_p;
      while (m_p < m_end && *m_p != q) {
        if (*m_p == '<') bad("'<' in an attribute value");
        ++m_p;
      }
      if (m_p >= m_end) bad("unterminated attribute value");
      std::string value;
      // Decoded after the closing quote has been found, so a &quot; inside the value does not end
      // it.
      decodeInto(value, s, m_p);
      ++m_p;
      el->attributes.emplace_back(std::move(an), std::move(value));
    }
    // Content up to the matching end tag.
    for (;;) {
      const char* s = m_p;
      while (m_p < m_end && *m_p != '<') ++m_p;
      // Text around children is joined into one string: "a<b/>c" gives "ac", and the child's
      // position in it is lost.
      decodeInto(el->text, s, m_p);
      if (m_p >= m_end) bad("element " + el->name + " is not closed");
      if (startsWith("</")) {
        m_p += 2;
        std::string end = name();
        skipSpace();
        if (m_p >= m_end || *m_p != '>') bad("bad end tag");
        ++m_p;
        // Compares full names, so the prefix has to match too.
        if (end != el->name) bad("end tag " + end + " closes " + el->name);
        return el;
      }
      if (startsWith("<![CDATA[")) {
        m_p += 9;
        const char* c = m_p;
        skipPast("]]>");
        // Copied without decoding, so '&' stays as it is; the 3 takes off the "]]>" already
        // passed.
        el->text.append(c, m_p - 3);
        continue;
      }
      if (skipMarkup()) continue;
      // Whatever is left must be a child; other "<!" markup fails in name(), as '!' cannot start
      // one.
      el->children.push_back(element(depth + 1));
    }
  }

  const char* m_p;
  const char* m_end;
  DwfXmlLimits m_limits;
  size_t m_count = 0;
};

std::string localOf(const std::string& n) {
  size_t c = n.find(':');
  return c == std::string::npos ? n : n.substr(c + 1);
}

}  // namespace

std::string DwfXmlElement::localName() const { return localOf(name); }

// An exact match wins over a prefixed one, even if it comes later. The pointer refers into this
// element and is valid as long as its attributes are unchanged.
const std::string* DwfXmlElement::attribute(const std::string& n) const {
  for (const auto& a : attributes)
    if (a.first == n) return &a.second;
  for (const auto& a : attributes)
    if (localOf(a.first) == n) return &a.second;
  return nullptr;
}

// The fallback covers a missing attribute; one that is present but empty gives an empty string.
std::string DwfXmlElement::attributeOr(const std::string& n, const std::string& fallback) const {
  const std::string* v = attribute(n);
  return v ? *v : fallback;
}

// Looks at direct children, not deeper ones; the pointers stay owned by this element.
std::vector<const DwfXmlElement*> DwfXmlElement::childrenNamed(const std::string& local) const {
  std::vector<const DwfXmlElement*> out;
  for (const auto& c : children)
    if (c->localName() == local) out.push_back(c.get());
  return out;
}

const DwfXmlElement* DwfXmlElement::firstChild(const std::string& local) const {
  for (const auto& c : children)
    if (c->localName() == local) return c.get();
  return nullptr;
}

std::unique_ptr<DwfXmlElement> odParseDwfXml(const char* data, size_t size, const DwfXmlLimits& limits) {
  // Null with size 0 passes this test and then fails in document() for lack of a root.
  if (!data && size) bad("no data");
  if (size > limits.maxSize) bad("document too large");
  Parser p(data, size, limits);
  return p.document();
}
