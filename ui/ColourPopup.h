// CColourPopup: a borderless pop-up palette of 40 named colours with an "Automatic" box above them and a
// "More Colours..." box below them that opens the system colour dialog. It holds the mouse capture while it is
// up, reports every change of the current cell and the end of the choice to the window that opened it, and
// deletes itself when its window is gone.
#pragma once
#include "framework/Framework.h"

#include <commctrl.h>

// Sent (never posted) from the popup to its picker and from the picker to its parent; wParam is a colour.
#define CPM_COLOURCHANGED (WM_USER + 1001)
#define CPM_PALETTEOPENED (WM_USER + 1002)
#define CPM_PALETTECLOSED (WM_USER + 1003)
#define CPM_COLOURCHOSEN (WM_USER + 1004)
#define CPM_CHOICECANCELLED (WM_USER + 1005)

#ifndef CLR_DEFAULT
#define CLR_DEFAULT 0xFF000000L
#endif

class CColourPopup : public CWnd
{
public:
    // Cell codes besides the colour indices 0..39.
    enum { kNoCell = -1, kCustomBox = -2, kDefaultBox = -3 };
    static constexpr int kColumns = 8;

    // Creates and shows a popup with its top-left corner at ptScreen for pParentWnd. The window owns the object:
    // it is deleted when the window is destroyed. Null when the window cannot be made (nothing is left behind).
    static CColourPopup* Open(CPoint ptScreen, COLORREF crColour, CWnd* pParentWnd, LPCTSTR lpszDefaultText,
                              LPCTSTR lpszCustomText);
    ~CColourPopup() override;

    // The fixed colour table.
    static int GetTableSize();
    static COLORREF GetTableColour(int nIndex);
    static const char* GetTableName(int nIndex);

    // Layout and state, in client pixels.
    CRect GetCellRect(int nIndex) const;
    const CRect& GetDefaultBoxRect() const { return m_rectDefaultText; }
    const CRect& GetCustomBoxRect() const { return m_rectCustomText; }
    const CRect& GetPlacement() const { return m_rectWindow; }
    int GetBoxSize() const { return m_nBoxSize; }
    int GetMargin() const { return m_nMargin; }
    int GetRows() const { return m_nNumRows; }
    int GetCurrentCell() const { return m_nCurrentSel; }
    int GetChosenCell() const { return m_nChosenColourSel; }
    COLORREF GetCurrentColour() const { return m_crColour; }
    BOOL HasTooltips() const { return m_hToolTip != nullptr; }
    // The cell a client point falls in, by the rules of pointer moves; kNoCell when none.
    int HitTest(CPoint ptClient) const;

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    CColourPopup();
    BOOL Create(CPoint ptScreen, COLORREF crColour, CWnd* pParentWnd, LPCTSTR lpszDefaultText,
                LPCTSTR lpszCustomText);
    void PostNcDestroy() override;

    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    DECLARE_MESSAGE_MAP()

private:
    void SetWindowSize();
    void CreateToolTips();
    void FindCellFromColour(COLORREF crColour);
    void ChangeSelection(int nIndex);
    void EndSelection(UINT nMessage);
    void DrawCell(CDC* pDC, int nIndex);
    void DrawBox(CDC* pDC, BOOL bDefault);
    int GetRow(int nIndex) const;
    int GetColumn(int nIndex) const;
    int GetIndex(int nRow, int nColumn) const;
    BOOL IsColourCell(int nIndex) const { return nIndex >= 0 && nIndex < m_nNumColours; }
    // The first of the custom box, the default box and cell 0 that exists (moves that fall off the grid
    // forwards); the second orders the default box, the custom box, the last colour (moves backwards).
    int ForwardFallback() const;
    int BackwardFallback() const;

    int m_nNumColours;
    int m_nNumColumns;
    int m_nNumRows;
    int m_nBoxSize;
    int m_nMargin;
    int m_nCurrentSel;
    int m_nChosenColourSel;
    CString m_strDefaultText;
    CString m_strCustomText;
    CRect m_rectCustomText;
    CRect m_rectDefaultText;
    CRect m_rectWindow;
    CFont m_font;
    CPalette m_palette;
    COLORREF m_crInitialColour;
    COLORREF m_crColour;
    HWND m_hToolTip;
    CWnd* m_pParent;
    BOOL m_bChildWindowVisible;
};
