/*
 * Creates the standard controls by window class name and implements the wrappers that need more
 * than a plain message, such as preparing a buffer, unpacking coordinates or filling in a
 * structure header. Owner-draw messages take a separate path: OnChildNotify receives them and
 * calls the matching virtual, whose default does nothing useful until a derived class overrides
 * it.
 */
#include "framework/Controls.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

void COwnerDrawControl::DrawItem(LPDRAWITEMSTRUCT) {}
void COwnerDrawControl::MeasureItem(LPMEASUREITEMSTRUCT) {}
// Zero means the two items rank equal, so sorting needs an override.
int COwnerDrawControl::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void COwnerDrawControl::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL COwnerDrawControl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // TRUE reports the message as handled; a comparison replaces it with the ordering from
    // CompareItem.
    LRESULT r = TRUE;
    switch (message) {
    case WM_DRAWITEM: DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); break;
    case WM_MEASUREITEM: MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); break;
    case WM_COMPAREITEM: r = CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam)); break;
    case WM_DELETEITEM: DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)); break;
    default: return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    }
    // The caller may pass no result pointer.
    if (pResult) *pResult = r;
    return TRUE;
}

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}

int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const
{
    if (!lpszBuffer || nMaxLength <= 0) return 0;
    // EM_GETLINE reads the buffer's capacity from its first WORD, so a smaller buffer cannot carry
    // the request and yields an empty string.
    if (nMaxLength < (int)sizeof(WORD)) {
        lpszBuffer[0] = '\0';
        return 0;
    }
    *reinterpret_cast<WORD*>(lpszBuffer) = (WORD)std::min(nMaxLength, 0xFFFF);
    int n = (int)SendMessage(EM_GETLINE, (WPARAM)nIndex, (LPARAM)lpszBuffer);
    // The control adds no terminator. A line that fills the buffer exactly stays unterminated, so
    // callers should rely on the returned count.
    if (n < nMaxLength) lpszBuffer[n] = '\0';
    return n;
}

CPoint CEdit::PosFromChar(UINT nChar) const
{
    LRESULT r = SendMessage(EM_POSFROMCHAR, nChar, 0);
    // Scrolled-out characters have negative coordinates, so each half is sign-extended: 0xFFF6
    // becomes -10, not 65526.
    return CPoint((short)LOWORD(r), (short)HIWORD(r));
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    rString.Empty();
    int n = GetLBTextLen(nIndex);
    // Covers an empty item (0) and an invalid index (CB_ERR, -1); rString is already empty.
    if (n <= 0) return;
    SendMessage(CB_GETLBTEXT, (WPARAM)nIndex, (LPARAM)rString.GetBuffer(n + 1));
    rString.ReleaseBuffer();
}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CListBox::GetText(int nIndex, CString& rString) const
{
    rString.Empty();
    int n = GetTextLen(nIndex);
    if (n <= 0) return;
    // The extra character is room for the terminating null, which GetTextLen does not count.
    SendMessage(LB_GETTEXT, (WPARAM)nIndex, (LPARAM)rString.GetBuffer(n + 1));
    rString.ReleaseBuffer();
}

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const
{
    DWORD r = (DWORD)SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
    // The high word is nonzero when the point lies outside the client area; the low word then
    // still names the nearest item.
    bOutside = HIWORD(r) != 0;
    return LOWORD(r);
}

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("SCROLLBAR", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask)
{
    // Sets the header fields here so callers need not; the system rejects a structure with a wrong
    // cbSize.
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo);
}
