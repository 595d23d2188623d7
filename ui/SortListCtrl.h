// CSortListCtrl: a report-view list whose columns come from one heading string, whose rows keep
// copies of their texts, and which sorts its rows when a column heading is clicked.
#pragma once

#include "framework/Framework.h"
#include "ui/SortHeaderCtrl.h"

#include <memory>
#include <unordered_map>
#include <vector>

class CSortListCtrl : public CListCtrl {
public:
    CSortListCtrl() noexcept = default;
    // Destroys a window still attached, so its rows are freed by the list's own handler.
    ~CSortListCtrl() override;

    // Appends one left-aligned column per "name,width" pair; pairs are separated by ';' and the
    // last needs none. FALSE as soon as a column cannot be inserted (the columns added stay).
    BOOL SetHeadings(LPCTSTR lpszHeadings);
    // Appends a row with the image and one text per column (missing texts are empty, extra ones
    // ignored) and keeps copies of the texts for sorting. The row's index; -1 when the list is not
    // in report view.
    int AddItem(int nImage, const std::vector<CString>& texts);
    // Sets a cell and, in report view, the row's kept copy. FALSE when the list refuses the text.
    BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
    // Frees every row's kept texts, then deletes all rows.
    BOOL DeleteAllItems();
    // Applies the column widths stored under the application profile's "ListCtrls" section, entry
    // = the control id in decimal: a 32-bit little-endian column count, then one 32-bit width per
    // column. A record whose count differs from the columns, or that is shorter than its count
    // announces, is ignored.
    void LoadColumnInfo();
    // Sorts the rows by a column and shows the order in the header.
    void Sort(int nColumn, BOOL bAscending);
    // Attaches the embedded header to the list's header window (report view only). Runs by itself
    // from SetHeadings; call it at once after binding the list to an existing window when the
    // header is wanted before that.
    void PreSubclassWindow();

    int GetColumnCount() const noexcept { return m_nNumColumns; }
    int GetSortColumn() const noexcept { return m_nSortColumn; }
    BOOL IsSortAscending() const noexcept { return m_bSortAscending; }
    // The kept copy of a cell's text; null when the row or column has none.
    LPCTSTR GetKeptText(int nItem, int nSubItem) const;

    // The sort order of two texts of the sort column: -1, 0 or 1. The kind of comparison follows
    // from a alone: whole numbers when a is all digits (or empty), else dd/mm/yyyy dates when a
    // is one, else the locale's case-sensitive string order. Descending swaps the operands.
    static int CompareTexts(LPCTSTR a, LPCTSTR b, BOOL bAscending);

    CSortHeaderCtrl m_ctlHeader;
    int m_nNumColumns = 0;
    int m_nSortColumn = -1;
    BOOL m_bSortAscending = TRUE;

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDestroy();
    // The header's owner-drawn items: the header's control id is 0, so its drawing requests do not
    // look like a control's and are passed to it here.
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);

private:
    // One row's kept texts (one per column) and a user value; the row's data word points to it.
    struct CItemData {
        std::vector<CString> texts;
        DWORD dwUser = 0;
    };

    static int CALLBACK CompareFunction(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
    BOOL IsReportView() const;
    // The row record a data word points to; null for a word that is not one of this list's.
    const CItemData* RecordOf(DWORD_PTR dwData) const;
    void FreeItemMemory();

    // The row records, by the value of their rows' data words.
    std::unordered_map<DWORD_PTR, std::unique_ptr<CItemData>> m_rows;
};
