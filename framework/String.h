// CString: an ANSI (char) string with value semantics over std::string.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <cstdarg>
#include <string>
#include <type_traits>

class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(const char* psz) : m_s(psz ? psz : "") {}
    CString(const char* pch, int nLength) : m_s(pch && nLength > 0 ? std::string(pch, (size_t)nLength) : std::string()) {}
    CString(const unsigned char* psz) : CString(reinterpret_cast<const char*>(psz)) {}
    explicit CString(char ch, int nRepeat = 1) : m_s(nRepeat > 0 ? (size_t)nRepeat : 0, ch) {}
    // Wide text (also a BSTR) converted with the ANSI code page.
    CString(const wchar_t* pwsz);
    CString(const wchar_t* pwch, int nLength);
    CString(const std::string& s) : m_s(s) {}

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const char* psz) { m_s = psz ? psz : ""; return *this; }
    CString& operator=(char ch) { m_s.assign(1, ch); return *this; }
    CString& operator=(const wchar_t* pwsz) { return *this = CString(pwsz); }

    int GetLength() const noexcept { return (int)m_s.size(); }
    BOOL IsEmpty() const noexcept { return m_s.empty(); }
    void Empty() noexcept { m_s.clear(); }
    // Out-of-range indices throw std::out_of_range.
    char GetAt(int nIndex) const;
    void SetAt(int nIndex, char ch);
    // Any integer index (a template so that unsigned indices do not compete with the
    // built-in subscript of the LPCSTR conversion).
    template <class I, class = typename std::enable_if<std::is_integral<I>::value>::type>
    char operator[](I nIndex) const { return GetAt((int)nIndex); }
    operator LPCSTR() const noexcept { return m_s.c_str(); }
    LPCSTR GetString() const noexcept { return m_s.c_str(); }
    const std::string& str() const noexcept { return m_s; }

    CString& operator+=(const CString& s) { m_s += s.m_s; return *this; }
    CString& operator+=(const char* psz) { if (psz) m_s += psz; return *this; }
    CString& operator+=(char ch) { m_s += ch; return *this; }
    CString& Append(const char* psz) { return *this += psz; }
    CString& Append(const char* pch, int n) { if (pch && n > 0) m_s.append(pch, (size_t)n); return *this; }
    CString& AppendChar(char ch) { m_s += ch; return *this; }

    // strcmp / lstrcmpi semantics: negative, zero or positive.
    int Compare(const char* psz) const noexcept;
    int CompareNoCase(const char* psz) const noexcept;
    int Collate(const char* psz) const noexcept;
    int CollateNoCase(const char* psz) const noexcept;

    // Substrings clamp their arguments to the string like the Win32 framework does.
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(const char* pszCharSet) const;
    CString SpanExcluding(const char* pszCharSet) const;
    // Next token after iStart separated by any of pszTokens; iStart becomes -1 at the end.
    CString Tokenize(const char* pszTokens, int& iStart) const;

    // Searching: -1 when not found.
    int Find(char ch, int nStart = 0) const noexcept;
    int Find(const char* pszSub, int nStart = 0) const noexcept;
    int ReverseFind(char ch) const noexcept;
    int FindOneOf(const char* pszCharSet) const noexcept;

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    // Returns the number of replacements / removals.
    int Replace(char chOld, char chNew);
    int Replace(const char* pszOld, const char* pszNew);
    int Remove(char ch);
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, const char* psz);
    int Delete(int nIndex, int nCount = 1);

    CString& Trim();
    CString& Trim(char chTarget);
    CString& Trim(const char* pszTargets);
    CString& TrimLeft();
    CString& TrimLeft(char chTarget);
    CString& TrimLeft(const char* pszTargets);
    CString& TrimRight();
    CString& TrimRight(char chTarget);
    CString& TrimRight(const char* pszTargets);

    // printf-style formatting of any length.
    void Format(const char* pszFormat, ...);
    void FormatV(const char* pszFormat, va_list args);
    void AppendFormat(const char* pszFormat, ...);
    void AppendFormatV(const char* pszFormat, va_list args);
    // Format string from a string resource.
    void Format(UINT nFormatID, ...);

    // Direct buffer access: GetBuffer gives room for at least nMinBufLength characters plus a
    // terminator; ReleaseBuffer(-1) takes the length up to the first NUL.
    char* GetBuffer(int nMinBufLength);
    char* GetBuffer() { return GetBuffer(0); }
    char* GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);

    // Loads a string resource from AfxGetResourceHandle(); FALSE (and empty) when missing.
    BOOL LoadString(UINT nID);
    BOOL LoadString(HINSTANCE hInstance, UINT nID);

    // BSTR / wide conversions (ANSI code page).
    BSTR AllocSysString() const;
    BSTR SetSysString(BSTR* pbstr) const;
    std::wstring ToWide() const;

private:
    std::string m_s;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b) noexcept { return a.str() == b.str(); }
inline bool operator==(const CString& a, const char* b) noexcept { return a.Compare(b) == 0; }
inline bool operator==(const char* a, const CString& b) noexcept { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) noexcept { return !(a == b); }
inline bool operator!=(const CString& a, const char* b) noexcept { return !(a == b); }
inline bool operator!=(const char* a, const CString& b) noexcept { return !(a == b); }
inline bool operator<(const CString& a, const CString& b) noexcept { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, const char* b) noexcept { return a.Compare(b) < 0; }
inline bool operator<(const char* a, const CString& b) noexcept { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) noexcept { return a.Compare(b) > 0; }
inline bool operator<=(const CString& a, const CString& b) noexcept { return a.Compare(b) <= 0; }
inline bool operator>=(const CString& a, const CString& b) noexcept { return a.Compare(b) >= 0; }

// Raw oleaut32 entry points, bound at run time so the core library needs no import of it.
BSTR AfxSysAllocStringLen(const OLECHAR* pch, UINT cch);
void AfxSysFreeString(BSTR bstr);
UINT AfxSysStringLen(BSTR bstr);
