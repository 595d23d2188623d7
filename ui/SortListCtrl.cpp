/*
 * A report list that sorts when a column header is clicked and can restore saved column widths.
 * Row texts are kept twice, in the control and in a CItemData record whose address is the row's
 * item data and its key in m_rows. Sorting compares the records, so text changes must go through
 * this class's SetItemText. SetHeadings must run before AddItem, because the column count fixes
 * how many texts a record holds. The records are freed when the rows are cleared or the window is
 * destroyed.
 */
#include "ui/SortListCtrl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kProfileSection[] = "ListCtrls";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Every character is a decimal digit; an empty text counts.
bool IsNumber(const char* psz)
{
    for (; *psz; ++psz)
        if (!IsDigit(*psz)) return false;
    return true;
}

// Two digits, '/', two digits, '/', four digits.
bool IsDate(const char* psz)
{
    if (std::strlen(psz) != 10) return false;
    for (int i = 0; i < 10; ++i) {
        const bool ok = (i == 2 || i == 5) ? psz[i] == '/' : IsDigit(psz[i]);
        if (!ok) return false;
    }
    return true;
}

// Decimal conversion of the leading number; saturates instead of overflowing.
long ToNumber(const char* psz)
{
    return std::strtol(psz, nullptr, 10);
}

int Sign(long d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// Compares instead of subtracting, since the difference of two saturated values could overflow.
int NumberCompare(const char* a, const char* b)
{
    const long x = ToNumber(a), y = ToNumber(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// The number of the characters at [nFirst, nFirst + nCount), clipped to the text.
long FieldOf(const std::string& s, size_t nFirst, size_t nCount)
{
    return nFirst < s.size() ? ToNumber(s.substr(nFirst, nCount).c_str()) : 0;
}

// Year, then month, then day.
int DateCompare(const char* a, const char* b)
{
    const std::string x(a), y(b);
    // Offset and length of the year, month and day in "dd/mm/yyyy". For 20/01/2020 and 05/03/2021
    // the years differ, so the result is -1 and the day is not looked at.
    const size_t fields[][2] = {{6, 4}, {3, 2}, {0, 2}};
    for (const auto& f : fields) {
        const int d = Sign(FieldOf(x, f[0], f[1]) - FieldOf(y, f[0], f[1]));
        if (d) return d;
    }
    return 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CSortListCtrl, CListCtrl)
    ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
    ON_WM_DESTROY()
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CSortListCtrl::~CSortListCtrl()
{
    // Destroying the window here lets OnDestroy run while the records and header member still
    // exist.
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CSortListCtrl::IsReportView() const
{
    return m_hWnd && ::IsWindow(m_hWnd) && (GetStyle() & LVS_TYPEMASK) == LVS_REPORT;
}

void CSortListCtrl::PreSubclassWindow()
{
    // Can be called repeatedly: it does nothing once the header is attached, or while the list is
    // not in report view.
    if (m_ctlHeader.m_hWnd || !IsReportView()) return;
    const HWND hHeader = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (hHeader) m_ctlHeader.SubclassWindow(hHeader);
}

BOOL CSortListCtrl::SetHeadings(LPCTSTR lpszHeadings)
{
    PreSubclassWindow();
    const std::string headings(lpszHeadings ? lpszHeadings : "");
    size_t start = 0;
    for (;;) {
        // For "Layer Name,240;Layer State,100" the first pass finds the comma at 10 and the
        // semicolon at 14, reads width 240 and continues at 15. The last heading needs no
        // semicolon: start then lies past the end and the next search fails.
        const size_t comma = headings.find(',', start);
        if (comma == std::string::npos) break;
        const std::string name = headings.substr(start, comma - start);
        size_t semicolon = headings.find(';', comma + 1);
        if (semicolon == std::string::npos) semicolon = headings.size();
        const int nWidth = int(ToNumber(headings.substr(comma + 1, semicolon - comma - 1).c_str()));
        start = semicolon + 1;
        if (!m_hWnd || !::IsWindow(m_hWnd)) return FALSE;
        // On failure the columns already inserted stay and remain counted.
        if (InsertColumn(m_nNumColumns, name.c_str(), LVCFMT_LEFT, nWidth) == -1) return FALSE;
        ++m_nNumColumns;
    }
    return TRUE;
}

int CSortListCtrl::AddItem(int nImage, const std::vector<CString>& texts)
{
    if (!IsReportView()) return -1;
    auto text = [&texts](int nColumn) -> CString {
        // Columns beyond the given texts are left empty.
        return size_t(nColumn) < texts.size() ? texts[size_t(nColumn)] : CString();
    };
    const int nItem = InsertItem(GetItemCount(), text(0), nImage);
    if (nItem < 0) return -1;
    auto record = std::make_unique<CItemData>();
    record->texts.reserve(size_t(m_nNumColumns));
    for (int nColumn = 0; nColumn < m_nNumColumns; ++nColumn) {
        record->texts.push_back(text(nColumn));
        // The base version is called because the record is not yet in m_rows, where this class's
        // SetItemText would look for it.
        if (nColumn > 0) CListCtrl::SetItemText(nItem, nColumn, record->texts.back());
    }
    const DWORD_PTR dwData = reinterpret_cast<DWORD_PTR>(record.get());
    CListCtrl::SetItemData(nItem, dwData);
    // Moving the unique_ptr leaves the record at the same address, so the key and the item data
    // stay valid.
    m_rows[dwData] = std::move(record);
    return nItem;
}

BOOL CSortListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    if (!CListCtrl::SetItemText(nItem, nSubItem, lpszText)) return FALSE;
    if (IsReportView()) {
        auto it = m_rows.find(CListCtrl::GetItemData(nItem));
        // A row without a record, or a column added after the row, changes in the control alone.
        if (it != m_rows.end() && nSubItem >= 0 && size_t(nSubItem) < it->second->texts.size())
            it->second->texts[size_t(nSubItem)] = lpszText;
    }
    return TRUE;
}

const CSortListCtrl::CItemData* CSortListCtrl::RecordOf(DWORD_PTR dwData) const
{
    // Looks the value up instead of casting it to a pointer, so item data with no record, such as
    // 0, gives null.
    auto it = m_rows.find(dwData);
    return it != m_rows.end() ? it->second.get() : nullptr;
}

// The result points into the record, so it must not be used after that text changes or the row is
// freed.
LPCTSTR CSortListCtrl::GetKeptText(int nItem, int nSubItem) const
{
    const CItemData* record = RecordOf(CListCtrl::GetItemData(nItem));
    if (!record || nSubItem < 0 || size_t(nSubItem) >= record->texts.size()) return nullptr;
    return record->texts[size_t(nSubItem)];
}

void CSortListCtrl::FreeItemMemory()
{
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        const int nCount = GetItemCount();
        // Clears the item data before the records go, so no row is left holding the address of a
        // freed record.
        for (int i = 0; i < nCount; ++i) CListCtrl::SetItemData(i, 0);
    }
    m_rows.clear();
}

BOOL CSortListCtrl::DeleteAllItems()
{
    FreeItemMemory();
    return CListCtrl::DeleteAllItems();
}

void CSortListCtrl::OnDestroy()
{
    FreeItemMemory();
    CListCtrl::OnDestroy();
}

void CSortListCtrl::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // A header sends its draw requests to its parent, this list, so they are passed on to the
    // header object here.
    if (lpDrawItemStruct && m_ctlHeader.m_hWnd && lpDrawItemStruct->hwndItem == m_ctlHeader.m_hWnd) {
        m_ctlHeader.DrawItem(lpDrawItemStruct);
        return;
    }
    CListCtrl::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

void CSortListCtrl::LoadColumnInfo()
{
    PreSubclassWindow();
    CWinApp* pApp = AfxGetApp();
    if (!pApp || !m_hWnd) return;
    const HKEY hKey = pApp->GetSectionKey(kProfileSection);
    if (!hKey) return;
    char entry[16];
    // The value's name is the list's control id in decimal.
    std::snprintf(entry, sizeof entry, "%d", GetDlgCtrlID());
    std::vector<BYTE> data;
    DWORD dwType = 0, dwSize = 0;
    // A record holds at most one width per possible header item: refuse anything far larger.
    const DWORD kMaxSize = 4 + 4 * 4096;
    // The first query gets the type and size, the second the bytes. The buffer is then cut to the
    // size actually returned.
    if (::RegQueryValueExA(hKey, entry, nullptr, &dwType, nullptr, &dwSize) == ERROR_SUCCESS && dwType == REG_BINARY &&
        dwSize > 0 && dwSize <= kMaxSize) {
        data.resize(dwSize);
        if (::RegQueryValueExA(hKey, entry, nullptr, &dwType, data.data(), &dwSize) != ERROR_SUCCESS ||
            dwType != REG_BINARY)
            data.clear();
        else
            data.resize(dwSize);
    }
    ::RegCloseKey(hKey);
    if (data.empty()) return;

    auto readInt = [&data](size_t at) {
        // Assembles a little-endian 32-bit value byte by byte, so the position needs no alignment.
        return int32_t(uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                       uint32_t(data[at + 3]) << 24);
    };
    const HWND hHeader = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    const int nColumns = hHeader ? int(::SendMessageA(hHeader, HDM_GETITEMCOUNT, 0, 0)) : 0;
    if (data.size() >= 4) {
        const int32_t nCount = readInt(0);
        // The data is a count followed by that many widths, so three columns take 16 bytes. Widths
        // saved for a different number of columns are ignored.
        if (nCount == nColumns && data.size() >= 4 + 4 * size_t(nCount)) {
            for (int i = 0; i < nCount; ++i) SetColumnWidth(i, readInt(4 + 4 * size_t(i)));
        }
    }
    if (hHeader) ::InvalidateRect(hHeader, nullptr, TRUE);
}

void CSortListCtrl::Sort(int nColumn, BOOL bAscending)
{
    // Column and direction must be stored before SortItems, because CompareFunction reads them
    // from the list.
    m_nSortColumn = nColumn;
    m_bSortAscending = bAscending;
    PreSubclassWindow();
    if (m_ctlHeader.m_hWnd) m_ctlHeader.SetSortArrow(nColumn, bAscending);
    SortItems(&CSortListCtrl::CompareFunction, reinterpret_cast<DWORD_PTR>(this));
}

void CSortListCtrl::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    const int nColumn = reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem;
    // A newly clicked column starts ascending; clicking the sorted column again reverses it.
    const BOOL bAscending = nColumn != m_nSortColumn || !m_bSortAscending;
    Sort(nColumn, bAscending);
    *pResult = 0;
}

int CALLBACK CSortListCtrl::CompareFunction(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    // The first two parameters are the item data of the rows and the third is the list passed by
    // Sort. A missing record or column compares as empty text.
    const CSortListCtrl* pList = reinterpret_cast<const CSortListCtrl*>(lParamSort);
    auto textOf = [pList](LPARAM lParam) -> LPCTSTR {
        const CItemData* record = pList->RecordOf(DWORD_PTR(lParam));
        const int nColumn = pList->m_nSortColumn;
        if (!record || nColumn < 0 || size_t(nColumn) >= record->texts.size()) return "";
        return record->texts[size_t(nColumn)];
    };
    return CompareTexts(textOf(lParam1), textOf(lParam2), pList->m_bSortAscending);
}

int CSortListCtrl::CompareTexts(LPCTSTR a, LPCTSTR b, BOOL bAscending)
{
    if (!a) a = "";
    if (!b) b = "";
    // Descending order comes from swapping the operands: the numbers 9 and 10 give -1 ascending
    // and 1 descending.
    const char* x = bAscending ? a : b;
    const char* y = bAscending ? b : a;
    if (IsNumber(a)) return NumberCompare(x, y);
    if (!IsDate(a)) return Sign(::lstrcmpA(x, y));
    return DateCompare(x, y);
}
