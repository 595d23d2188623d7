/*
 * Implements an ANSI string whose whole state is one std::string, with Win32 calls for case
 * mapping, resources and code-page conversion. Substring and search methods read m_s and return
 * new values, while the editing methods change it in place and hand back the string, a count or
 * the new length. Formatting runs through AppendFormatV, and wide text passes through WideToAnsi
 * on the way in and ToWide on the way out. Code that writes through GetBuffer must call
 * ReleaseBuffer afterwards so that the length matches the text again. BSTR work goes through
 * oleaut32 functions looked up at run time.
 */
#include "framework/String.h"
#include "framework/WinApp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// strchr also matches the set's terminator, so NUL is ruled out first; otherwise an embedded NUL
// would count as a member of every set. A null set has no members.
bool InSet(char ch, const char* set) noexcept { return set && ch != '\0' && std::strchr(set, ch) != nullptr; }
// Covers space and the codes 9 to 13 (tab, line feed, vertical tab, form feed, carriage return).
// Unlike isspace it ignores the locale and accepts negative char values.
bool IsBlank(char ch) noexcept { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

std::string WideToAnsi(const wchar_t* pwch, int nLength)
{
    // The conversion call rejects a length of 0, so empty input is answered here. A negative
    // length means the text is NUL-terminated.
    if (!pwch || nLength == 0) return std::string();
    int n = ::WideCharToMultiByte(CP_ACP, 0, pwch, nLength, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string s((size_t)n, '\0');
    ::WideCharToMultiByte(CP_ACP, 0, pwch, nLength, &s[0], n, nullptr, nullptr);
    // With a negative length the count includes the terminator: L"abc" gives n = 4, and dropping
    // the last NUL leaves 3 characters.
    if (nLength < 0 && !s.empty() && s.back() == '\0') s.pop_back();
    return s;
}

// oleaut32 bound on first use.
struct OleAut {
    BSTR(WINAPI* alloc)(const OLECHAR*, UINT) = nullptr;
    void(WINAPI* free)(BSTR) = nullptr;
    UINT(WINAPI* len)(BSTR) = nullptr;
    OleAut()
    {
        // The library is not freed again, because the pointers taken from it are used for the rest
        // of the process.
        HMODULE h = ::LoadLibraryA("oleaut32.dll");
        if (!h) return;
        alloc = reinterpret_cast<decltype(alloc)>(reinterpret_cast<void*>(::GetProcAddress(h, "SysAllocStringLen")));
        free = reinterpret_cast<decltype(free)>(reinterpret_cast<void*>(::GetProcAddress(h, "SysFreeString")));
        len = reinterpret_cast<decltype(len)>(reinterpret_cast<void*>(::GetProcAddress(h, "SysStringLen")));
    }
};
const OleAut& GetOleAut()
{
    // A function-local static is built once, even when several threads arrive together. A failed
    // load is remembered too and not retried.
    static const OleAut api;
    return api;
}

}  // namespace

BSTR AfxSysAllocStringLen(const OLECHAR* pch, UINT cch)
{
    const OleAut& api = GetOleAut();
    // Null means that oleaut32 is unavailable or the allocation failed; AllocSysString turns
    // either into std::bad_alloc.
    return api.alloc ? api.alloc(pch, cch) : nullptr;
}

void AfxSysFreeString(BSTR bstr)
{
    const OleAut& api = GetOleAut();
    if (bstr && api.free) api.free(bstr);
}

UINT AfxSysStringLen(BSTR bstr)
{
    const OleAut& api = GetOleAut();
    return bstr && api.len ? api.len(bstr) : 0;
}

CString::CString(const wchar_t* pwsz) : m_s(WideToAnsi(pwsz, -1)) {}
// Zero and negative lengths give an empty string here, so -1 does not mean NUL-terminated as it
// does inside WideToAnsi.
CString::CString(const wchar_t* pwch, int nLength) : m_s(nLength > 0 ? WideToAnsi(pwch, nLength) : std::string()) {}

char CString::GetAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetLength()) throw std::out_of_range("CString::GetAt: index outside the string");
    return m_s[(size_t)nIndex];
}

void CString::SetAt(int nIndex, char ch)
{
    if (nIndex < 0 || nIndex >= GetLength()) throw std::out_of_range("CString::SetAt: index outside the string");
    m_s[(size_t)nIndex] = ch;
}

// Byte order by strcmp, so case counts and the comparison ends at the first NUL. The three methods
// below use the locale's ordering instead. All four take null as an empty string.
int CString::Compare(const char* psz) const noexcept { return std::strcmp(m_s.c_str(), psz ? psz : ""); }
int CString::CompareNoCase(const char* psz) const noexcept { return ::lstrcmpiA(m_s.c_str(), psz ? psz : ""); }
int CString::Collate(const char* psz) const noexcept { return ::lstrcmpA(m_s.c_str(), psz ? psz : ""); }
int CString::CollateNoCase(const char* psz) const noexcept { return ::lstrcmpiA(m_s.c_str(), psz ? psz : ""); }

// A negative start is counted as 0, so the length asked for is the whole string.
CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength() - std::max(nFirst, 0)); }

CString CString::Mid(int nFirst, int nCount) const
{
    if (nFirst < 0) nFirst = 0;
    if (nCount < 0) nCount = 0;
    if (nFirst >= GetLength()) return CString();
    // Comparing with the remaining length avoids the overflow that nFirst + nCount could cause. On
    // "hello", Mid(3, 10) has 2 characters left and returns "lo".
    if (nCount > GetLength() - nFirst) nCount = GetLength() - nFirst;
    return CString(m_s.substr((size_t)nFirst, (size_t)nCount));
}

CString CString::Left(int nCount) const { return Mid(0, nCount); }

CString CString::Right(int nCount) const
{
    if (nCount <= 0) return CString();
    if (nCount >= GetLength()) return *this;
    return CString(m_s.substr(m_s.size() - (size_t)nCount));
}

CString CString::SpanIncluding(const char* pszCharSet) const
{
    size_t n = 0;
    while (n < m_s.size() && InSet(m_s[n], pszCharSet)) ++n;
    return CString(m_s.substr(0, n));
}

CString CString::SpanExcluding(const char* pszCharSet) const
{
    size_t n = 0;
    while (n < m_s.size() && !InSet(m_s[n], pszCharSet)) ++n;
    return CString(m_s.substr(0, n));
}

// Skips leading separators, so empty tokens are not returned. On "a,,b" with "," and iStart 0, the
// calls return "a" (iStart 2), "b" (iStart 4), then an empty string with iStart -1. Loop until
// iStart is negative, since the last token still leaves it at 0 or above.
CString CString::Tokenize(const char* pszTokens, int& iStart) const
{
    if (iStart < 0) return CString();
    size_t i = (size_t)iStart;
    while (i < m_s.size() && InSet(m_s[i], pszTokens)) ++i;
    if (i >= m_s.size()) {
        iStart = -1;
        return CString();
    }
    size_t j = i;
    while (j < m_s.size() && !InSet(m_s[j], pszTokens)) ++j;
    // Steps over the separator that ended the token; at the end of the text there is none to step
    // over.
    iStart = (int)(j < m_s.size() ? j + 1 : j);
    return CString(m_s.substr(i, j - i));
}

int CString::Find(char ch, int nStart) const noexcept
{
    if (nStart < 0) nStart = 0;
    if (nStart >= GetLength()) return -1;
    size_t p = m_s.find(ch, (size_t)nStart);
    return p == std::string::npos ? -1 : (int)p;
}

int CString::Find(const char* pszSub, int nStart) const noexcept
{
    if (!pszSub) return -1;
    if (nStart < 0) nStart = 0;
    // A start equal to the length is allowed, unlike in the character search, so an empty pszSub
    // is found at the very end.
    if (nStart > GetLength()) return -1;
    size_t p = m_s.find(pszSub, (size_t)nStart);
    return p == std::string::npos ? -1 : (int)p;
}

int CString::ReverseFind(char ch) const noexcept
{
    size_t p = m_s.rfind(ch);
    return p == std::string::npos ? -1 : (int)p;
}

int CString::FindOneOf(const char* pszCharSet) const noexcept
{
    if (!pszCharSet || !*pszCharSet) return -1;
    size_t p = m_s.find_first_of(pszCharSet);
    return p == std::string::npos ? -1 : (int)p;
}

CString& CString::MakeUpper()
{
    // The call takes a character count, so embedded NULs do not stop the conversion.
    if (!m_s.empty()) ::CharUpperBuffA(&m_s[0], (DWORD)m_s.size());
    return *this;
}

CString& CString::MakeLower()
{
    if (!m_s.empty()) ::CharLowerBuffA(&m_s[0], (DWORD)m_s.size());
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

int CString::Replace(char chOld, char chNew)
{
    int n = 0;
    for (char& c : m_s)
        if (c == chOld) c = chNew, ++n;
    return n;
}

int CString::Replace(const char* pszOld, const char* pszNew)
{
    // An empty search text would match at every position without advancing, so it is refused.
    if (!pszOld || !*pszOld) return 0;
    const size_t oldLen = std::strlen(pszOld);
    const std::string repl = pszNew ? pszNew : "";
    std::string out;
    int n = 0;
    size_t pos = 0;
    for (;;) {
        size_t hit = m_s.find(pszOld, pos);
        if (hit == std::string::npos) break;
        out.append(m_s, pos, hit - pos);
        out += repl;
        // The search resumes behind the match and never looks at inserted text, so a replacement
        // containing pszOld cannot loop. Replacing "aa" by "b" in "aaa" gives "ba" and returns 1.
        pos = hit + oldLen;
        ++n;
    }
    if (n) {
        out.append(m_s, pos, std::string::npos);
        m_s.swap(out);
    }
    return n;
}

int CString::Remove(char ch)
{
    size_t before = m_s.size();
    m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
    return (int)(before - m_s.size());
}

int CString::Insert(int nIndex, char ch)
{
    // Positions outside the string are moved to the nearer end: a negative index inserts at the
    // front, one past the length appends.
    nIndex = std::max(0, std::min(nIndex, GetLength()));
    m_s.insert((size_t)nIndex, 1, ch);
    return GetLength();
}

int CString::Insert(int nIndex, const char* psz)
{
    nIndex = std::max(0, std::min(nIndex, GetLength()));
    if (psz) m_s.insert((size_t)nIndex, psz);
    return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
    if (nIndex < 0) nIndex = 0;
    // erase limits nCount to what is left, so a large count cuts everything from nIndex on.
    if (nCount > 0 && nIndex < GetLength()) m_s.erase((size_t)nIndex, (size_t)nCount);
    return GetLength();
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_s.size() && IsBlank(m_s[i])) ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    size_t n = m_s.size();
    while (n > 0 && IsBlank(m_s[n - 1])) --n;
    m_s.resize(n);
    return *this;
}

// The tail goes first so that TrimLeft has fewer characters to move down.
CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::TrimLeft(char chTarget)
{
    size_t i = 0;
    while (i < m_s.size() && m_s[i] == chTarget) ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimRight(char chTarget)
{
    size_t n = m_s.size();
    while (n > 0 && m_s[n - 1] == chTarget) --n;
    m_s.resize(n);
    return *this;
}

CString& CString::Trim(char chTarget) { return TrimRight(chTarget).TrimLeft(chTarget); }

CString& CString::TrimLeft(const char* pszTargets)
{
    size_t i = 0;
    while (i < m_s.size() && InSet(m_s[i], pszTargets)) ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimRight(const char* pszTargets)
{
    size_t n = m_s.size();
    while (n > 0 && InSet(m_s[n - 1], pszTargets)) --n;
    m_s.resize(n);
    return *this;
}

CString& CString::Trim(const char* pszTargets) { return TrimRight(pszTargets).TrimLeft(pszTargets); }

void CString::FormatV(const char* pszFormat, va_list args)
{
    // The old text is gone before the arguments are read, so none of them may point into this
    // string.
    m_s.clear();
    AppendFormatV(pszFormat, args);
}

void CString::AppendFormatV(const char* pszFormat, va_list args)
{
    if (!pszFormat) return;
    va_list copy;
    // Measuring consumes an argument list, so the first pass works on a copy and args stays fresh
    // for the second.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    // Covers both a formatting error and empty output; the string is left as it was.
    if (n <= 0) return;
    // The text is built in a separate buffer, with one byte for the terminator, so an argument may
    // point into this string when appending.
    std::vector<char> buf((size_t)n + 1);
    std::vsnprintf(buf.data(), buf.size(), pszFormat, args);
    m_s.append(buf.data(), (size_t)n);
}

void CString::Format(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::AppendFormat(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    AppendFormatV(pszFormat, args);
    va_end(args);
}

void CString::Format(UINT nFormatID, ...)
{
    CString fmt;
    // If the resource is missing, fmt is empty and so is the formatted result.
    fmt.LoadString(nFormatID);
    va_list args;
    va_start(args, nFormatID);
    FormatV(fmt, args);
    va_end(args);
}

char* CString::GetBuffer(int nMinBufLength)
{
    // Grows but never shrinks. GetBuffer(10) on "abc" makes GetLength() return 10 until
    // ReleaseBuffer() finds the NUL at position 3.
    if (nMinBufLength > GetLength()) m_s.resize((size_t)nMinBufLength);
    // std::string keeps a terminator after size(); &m_s[0] is valid even when empty.
    return &m_s[0];
}

char* CString::GetBufferSetLength(int nNewLength)
{
    m_s.resize((size_t)std::max(nNewLength, 0));
    return &m_s[0];
}

void CString::ReleaseBuffer(int nNewLength)
{
    // The scan is bounded by the current size, in case the caller filled the buffer without a
    // terminator.
    if (nNewLength < 0) nNewLength = (int)::strnlen(m_s.c_str(), m_s.size());
    if (nNewLength > GetLength()) nNewLength = GetLength();
    m_s.resize((size_t)nNewLength);
}

BOOL CString::LoadString(UINT nID) { return LoadString(AfxGetResourceHandle(), nID); }

BOOL CString::LoadString(HINSTANCE hInstance, UINT nID)
{
    m_s.clear();
    // A string resource holds at most 65535 characters; grow until it fits.
    for (int size = 256; size <= 65536; size *= 4) {
        std::vector<char> buf((size_t)size);
        int n = ::LoadStringA(hInstance, nID, buf.data(), size);
        if (n <= 0) return FALSE;
        // A count of size - 1 may mean the text was cut off, so 255 characters in the 256-byte
        // buffer lead to another try with 1024.
        if (n < size - 1) {
            m_s.assign(buf.data(), (size_t)n);
            return TRUE;
        }
    }
    return FALSE;
}

std::wstring CString::ToWide() const
{
    if (m_s.empty()) return std::wstring();
    int n = ::MultiByteToWideChar(CP_ACP, 0, m_s.data(), (int)m_s.size(), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring w((size_t)n, L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, m_s.data(), (int)m_s.size(), &w[0], n);
    return w;
}

// The caller owns the result and releases it with AfxSysFreeString. An empty string yields a
// zero-length BSTR, not null.
BSTR CString::AllocSysString() const
{
    std::wstring w = ToWide();
    BSTR b = AfxSysAllocStringLen(w.data(), (UINT)w.size());
    if (!b) throw std::bad_alloc();
    return b;
}

BSTR CString::SetSysString(BSTR* pbstr) const
{
    // Allocating before freeing leaves *pbstr untouched if the allocation throws. With a non-null
    // pbstr the returned value is the same BSTR as *pbstr and must be freed once.
    BSTR b = AllocSysString();
    if (pbstr) {
        AfxSysFreeString(*pbstr);
        *pbstr = b;
    }
    return b;
}

// These overloads copy the left operand and append with +=, so a null char pointer on either side
// adds nothing.
CString operator+(const CString& a, const CString& b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, const char* b) { CString r(a); r += b; return r; }
CString operator+(const char* a, const CString& b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
CString operator+(char a, const CString& b) { CString r(a); r += b; return r; }
