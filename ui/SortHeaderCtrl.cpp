/*
 * Paints list header items itself so that the sorted column can carry a triangle. SetSortArrow
 * records the column and direction, marks the item owner-drawn and invalidates the header;
 * DrawItem later reads those two fields to choose label space and triangle shape.
 */
#include "ui/SortHeaderCtrl.h"

namespace {

void Line(HDC hDC, const POINT* pts, int nCount)
{
    ::MoveToEx(hDC, pts[0].x, pts[0].y, nullptr);
    for (int i = 1; i < nCount; ++i) ::LineTo(hDC, pts[i].x, pts[i].y);
}

} // namespace

void CSortHeaderCtrl::SetSortArrow(int nColumn, BOOL bAscending)
{
    m_nSortColumn = nColumn;
    m_bSortAscending = bAscending;

    HDITEMA item = {};
    item.mask = HDI_FORMAT;
    // The current format is read first so that adding the owner-draw flag keeps the alignment
    // bits. Columns sorted earlier keep the flag, and DrawItem paints them without a triangle.
    if (SendMessage(HDM_GETITEMA, WPARAM(nColumn), LPARAM(&item))) {
        item.fmt |= HDF_OWNERDRAW;
        SendMessage(HDM_SETITEMA, WPARAM(nColumn), LPARAM(&item));
    }
    Invalidate();
}

void CSortHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (!lpDrawItemStruct) return;
    const HDC hDC = lpDrawItemStruct->hDC;
    const RECT rcItem = lpDrawItemStruct->rcItem;
    const int nItem = int(lpDrawItemStruct->itemID);
    // Saves the clip region, text colour and background mode, which are changed below and restored
    // at the end.
    const int nSaved = ::SaveDC(hDC);

    ::IntersectClipRect(hDC, rcItem.left, rcItem.top, rcItem.right, rcItem.bottom);
    ::FillRect(hDC, &rcItem, ::GetSysColorBrush(COLOR_3DFACE));

    char text[256] = {};
    HDITEMA item = {};
    item.mask = HDI_TEXT | HDI_FORMAT;
    item.pszText = text;
    item.cchTextMax = 255;
    SendMessage(HDM_GETITEMA, WPARAM(nItem), LPARAM(&item));
    text[255] = '\0';

    UINT uFormat = DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX | DT_END_ELLIPSIS;
    if ((item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER)
        uFormat |= DT_CENTER;
    else if ((item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT)
        uFormat |= DT_RIGHT;
    else
        uFormat |= DT_LEFT;

    RECT rcLabel = rcItem;
    // A pressed item's label shifts one pixel right; lowering the top by two moves the vertically
    // centred text down by one.
    if (lpDrawItemStruct->itemState & ODS_SELECTED) {
        rcLabel.left += 1;
        rcLabel.right += 1;
        rcLabel.top += 2;
    }

    const bool bSorted = nItem == m_nSortColumn;
    // A quarter of the item's height is the unit for margins and triangle. In an item 100 wide and
    // 20 high, o is 5, and the sorted label runs from 5 to 80 instead of 95.
    const int o = (rcItem.bottom - rcItem.top) / 4;
    if (bSorted) rcLabel.right -= 3 * o;
    rcLabel.left += o;
    rcLabel.right -= o;
    if (rcLabel.right - rcLabel.left > 0) {
        ::SetBkMode(hDC, TRANSPARENT);
        ::SetTextColor(hDC, ::GetSysColor(COLOR_BTNTEXT));
        ::DrawTextA(hDC, text, -1, &rcLabel, uFormat);
    }

    if (bSorted) {
        const HPEN hLight = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_3DHILIGHT));
        const HPEN hDark = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_3DSHADOW));
        const int R = rcItem.right, B = rcItem.bottom;
        // The old pen is kept because a pen must be deselected before it can be deleted.
        const HGDIOBJ hOld = ::SelectObject(hDC, hLight);
        if (m_bSortAscending) {
            // With o = 5 and B = 20, the apex is at (R - 10, 5) and the base lies at y = 14.
            // LineTo leaves out its end pixel, so end points may lie one step further.
            const POINT light[] = {{R - 2 * o, o}, {R - o, B - o - 1}, {R - 3 * o - 2, B - o - 1}};
            Line(hDC, light, 3);
            ::SelectObject(hDC, hDark);
            const POINT dark[] = {{R - 3 * o - 1, B - o - 1}, {R - 2 * o, o - 1}};
            Line(hDC, dark, 2);
        } else {
            const POINT light[] = {{R - o - 1, o}, {R - 2 * o - 1, B - o}};
            Line(hDC, light, 2);
            ::SelectObject(hDC, hDark);
            const POINT dark[] = {{R - 2 * o - 2, B - o}, {R - 3 * o - 1, o}, {R - o - 1, o}};
            Line(hDC, dark, 3);
        }
        ::SelectObject(hDC, hOld);
        ::DeleteObject(hLight);
        ::DeleteObject(hDark);
    }

    ::RestoreDC(hDC, nSaved);
}
