// CCustomTabCtrl: an owner-drawn row of trapezoid tabs hanging from the top edge,
// with two scroll buttons at its left end (the control's layout bar).
//
// The owner inserts, selects and clears tabs; the user selects tabs and scrolls the
// row. Presses are reported to the parent by WM_NOTIFY with a CUSTOMTABNOTIFY record.
#pragma once

#include "framework/Framework.h"

#include <memory>
#include <vector>

// Notification codes (CUSTOMTABNOTIFY::hdr.code).
#define CTN_LEFTPRESS 1         // any left-button press in the bar, before it is processed
#define CTN_RIGHTPRESS 2        // any right-button press
#define CTN_SELECTIONCHANGED 3  // a left-button press moved the selection to another tab

// Hit-test results besides a tab index.
#define CTCHT_PREVBUTTON (-2)
#define CTCHT_NEXTBUTTON (-3)
#define CTCHT_NOWHERE (-5)

// Result codes of the item operations.
#define CTCERR_NOMEMORY (-1)
#define CTCERR_INDEXOUTOFRANGE (-2)
#define CTCERR_TEXTTOOLONG (-7)

#define CTC_MAX_TEXT 79  // longest label, in characters

// The record a notification's lParam points to; the first three fields are the
// standard notification header.
struct CUSTOMTABNOTIFY {
    NMHDR hdr;
    int nItem;                      // item index or hit code
    char szText[CTC_MAX_TEXT + 1];  // the item's text; all zero for a negative item
    DWORD dwData;                   // the item's data; 0 for a negative item
    RECT rectText;                  // the item's text box; zero for a negative item
    POINT ptHitTest;                // client pixels
    BOOL fSelected;                 // the item's selected flag; 0 for a negative item
    BOOL fHighlighted;              // always 0
};
static_assert(sizeof(CUSTOMTABNOTIFY) == 132, "CUSTOMTABNOTIFY is a 132-byte record");

// One tab, owned by the control.
class CCustomTabCtrlItem {
public:
    // How a tab is drawn and hit.
    enum Shape : BYTE {
        SHAPE_HIDDEN = 0,        // wholly left of the visible row
        SHAPE_STUB_SELECTED = 1, // the selected tab just before the first visible one
        SHAPE_STUB = 2,          // another tab just before the first visible one
        SHAPE_FULL = 3,          // a visible tab that is selected or the last one
        SHAPE_OVERLAPPED = 4,    // every other visible tab
    };

    CCustomTabCtrlItem(LPCTSTR pszText, DWORD dwData);

    // Rebuilds the region from the shape and the outline.
    void ComputeRgn();
    // Draws the tab (fill, edges, label) with pFont for the label.
    void Draw(CDC* pDC, CFont* pFont) const;
    BOOL HitTest(CPoint pt) const;

    CString m_sText;
    DWORD m_dwData = 0;
    CRect m_rect;      // outline, client pixels
    CRect m_rectText;  // label box; empty for hidden tabs and stubs
    CRgn m_rgn;        // fill and hit area
    BYTE m_bShape = SHAPE_HIDDEN;
    BOOL m_fSelected = FALSE;
};

class CCustomTabCtrl : public CWnd {
public:
    // RecalcLayout kinds.
    enum {
        LAYOUT_SCROLL_LEFT = 0,
        LAYOUT_SCROLL_RIGHT = 1,
        LAYOUT_SHOW_SELECTED = 2,
        LAYOUT_FILL = 3,
    };
    // Scroll-button states.
    enum { BTN_NONE = 0, BTN_NORMAL = 1, BTN_HOT = 2, BTN_PRESSED = 3 };

    // Fonts, glyph bitmap and the window class; throws std::runtime_error when the
    // window class cannot be registered.
    CCustomTabCtrl();
    ~CCustomTabCtrl() override;

    static BOOL RegisterWindowClass();

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // The index; -2 for an index outside 0..count, -7 for a text over 79 characters,
    // -1 when the item cannot be allocated.
    int InsertItem(int nItem, LPCTSTR pszText, DWORD dwData = 0);
    void DeleteAllItems();
    // 0, or -2. Makes the tab the first visible one (the row may then scroll back).
    int SetCurSel(int nItem);
    int GetCurSel() const { return m_nItemSelected; }
    int GetItemCount() const { return (int)m_aItems.size(); }
    int GetItemText(int nItem, CString& sText) const;
    int SetItemData(int nItem, DWORD dwData);
    // -2 previous button, -3 next button, a tab index, or -5.
    int HitTest(CPoint pt) const;
    // Deletes both fonts and makes them from lf (else the default description);
    // with fRedraw lays out again and repaints.
    void SetControlFont(const LOGFONT& lf, BOOL fRedraw = FALSE);
    void RecalcLayout(int nKind, int nItem);

    // Read-only views of the layout.
    int GetFirstVisibleIndex() const { return m_nFirstVisibleItem; }
    // Outline, label box and shape of a tab; FALSE for a bad index.
    BOOL GetItemOutline(int nItem, CRect& rect) const;
    BOOL GetItemTextBox(int nItem, CRect& rect) const;
    int GetItemShape(int nItem) const;
    int GetPrevButtonState() const { return m_nPrevState; }
    int GetNextButtonState() const { return m_nNextState; }
    BOOL HasThemedButtons() const { return m_hBmpPrev != nullptr; }

    // Set-up once the window exists: theme faces, clip-children style, first layout.
    void PreSubclassWindow();

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnThemeChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void NotifyParent(UINT nCode, int nItem, CPoint pt);
    void PressSteps(int nHit, CPoint point);
    void MeasureItems();
    void PositionItems();
    void Step(int nFirstVisible);
    void DeleteThemeImages();
    void LoadThemeFaces();
    void DrawGlyph(CDC* pDC, CPoint pt, int nGlyph, COLORREF clr);
    void DrawNineGrid(CDC* pDC, HBITMAP hBmp, BOOL fHorz, const int margins[4], int nState, const CRect& rect);
    void DrawButtons(CDC* pDC, int H, int w);
    void StopButtons();
    static CRect PrevHitBox(int w, int H) { return CRect(0, 0, w + 1, H); }
    static CRect NextHitBox(int w, int H) { return CRect(w + 1, 0, 2 * w + 3, H); }
    CRect ClientRect() const;

    std::vector<std::unique_ptr<CCustomTabCtrlItem>> m_aItems;
    int m_nItemSelected = -1;
    int m_nFirstVisibleItem = 0;
    int m_nPrevState = BTN_NONE;
    int m_nNextState = BTN_NONE;
    int m_nButtonIDDown = CTCHT_NOWHERE;  // pressed target
    DWORD m_dwLastRepeatTime = 0;
    CFont m_Font;
    CFont m_FontSelected;
    CBitmap m_bmpGlyphsMono;  // 32 x 7, four 8 x 7 glyphs
    COLORREF m_rgbGlyph[4] = {0, 0, 0, 0};
    HBITMAP m_hBmpPrev = nullptr;
    HBITMAP m_hBmpNext = nullptr;
    BOOL m_fBmpPrevHorz = FALSE;
    BOOL m_fBmpNextHorz = FALSE;
    int m_marginsPrev[4] = {0, 0, 0, 0};  // left, right, top, bottom
    int m_marginsNext[4] = {0, 0, 0, 0};
    HWND m_hWndSetUp = nullptr;  // the window PreSubclassWindow last ran for
};
