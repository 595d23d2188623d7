// Wide string of the kit, with conversions from and to narrow encodings.
#pragma once
#include <string>
#include <string_view>
#include <cstdarg>

class OdString {
public:
  OdString() = default;
  OdString(const wchar_t* s) : m_s(s ? s : L"") {}
  OdString(const wchar_t* s, size_t n) : m_s(s, n) {}
  OdString(std::wstring s) : m_s(std::move(s)) {}
  // Narrow text is taken as UTF-8; bytes that are not valid UTF-8 are taken as Latin-1.
  OdString(const char* s) : m_s(fromUtf8(s ? std::string_view(s) : std::string_view()).m_s) {}
  OdString(const std::string& s) : m_s(fromUtf8(s).m_s) {}

  static OdString fromUtf8(std::string_view s);
  std::string toUtf8() const;

  const wchar_t* c_str() const { return m_s.c_str(); }
  operator const wchar_t*() const { return m_s.c_str(); }
  const std::wstring& str() const { return m_s; }
  std::wstring& str() { return m_s; }
  int getLength() const { return static_cast<int>(m_s.size()); }
  bool isEmpty() const { return m_s.empty(); }
  void empty() { m_s.clear(); }
  wchar_t getAt(int i) const { return (i >= 0 && i < getLength()) ? m_s[size_t(i)] : L'\0'; }

  int compare(const OdString& o) const { return m_s.compare(o.m_s); }
  // Case-insensitive comparison (simple per-character folding, enough for table names).
  int iCompare(const OdString& o) const;
  bool operator==(const OdString& o) const { return m_s == o.m_s; }
  bool operator!=(const OdString& o) const { return m_s != o.m_s; }
  bool operator<(const OdString& o) const { return m_s < o.m_s; }
  OdString& operator+=(const OdString& o) { m_s += o.m_s; return *this; }
  OdString& operator+=(wchar_t c) { m_s += c; return *this; }
  friend OdString operator+(OdString a, const OdString& b) { a += b; return a; }

  OdString& makeUpper();
  OdString& makeLower();
  int find(wchar_t c, int start = 0) const;
  int find(const OdString& s, int start = 0) const;
  int reverseFind(wchar_t c) const;
  OdString left(int n) const;
  OdString right(int n) const;
  OdString mid(int start, int n = -1) const;
  OdString& trimLeft();
  OdString& trimRight();

  OdString& format(const wchar_t* fmt, ...);

private:
  std::wstring m_s;
};

// Narrow string of the kit (bytes, no encoding attached).
using OdAnsiString = std::string;

// Folding used for case-insensitive names: ASCII and Latin-1 letters, Greek and Cyrillic.
wchar_t odFoldCase(wchar_t c);
