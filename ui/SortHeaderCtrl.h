// CSortHeaderCtrl: the header of a sortable list; draws a small 3-D triangle in the sorted column.
#pragma once

#include "framework/Framework.h"

class CSortHeaderCtrl : public CHeaderCtrl {
public:
    CSortHeaderCtrl() noexcept = default;

    // Remembers the sorted column and its order, makes that item owner-drawn and repaints.
    void SetSortArrow(int nColumn, BOOL bAscending);

    int GetSortColumn() const noexcept { return m_nSortColumn; }
    BOOL IsSortAscending() const noexcept { return m_bSortAscending; }

    // Draws an owner-drawn item: its text, and the triangle when it is the sorted column.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    int m_nSortColumn = -1;
    BOOL m_bSortAscending = TRUE;
};
